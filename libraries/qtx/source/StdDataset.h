#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "common/sys/TimeUtil.h"
#include "marncomm/source/MCWire.h"
#include "qtx/source/QTXDataset.h"

// Header of a tracking dataset: the first 68 bytes of its flat image, host byte order. The layout is the
// image that pools store, so the field offsets are fixed (checked below).
struct StdHeader {
    uint32_t status;  // the receiver's status flags; 0x400000 marks a detected transient
    uint16_t count;  // records held
    uint8_t pad0[2];
    MCT_Timestamp timestamp;  // date yyyymmdd, time hhmmss, ms x 1000 + us
    uint32_t elapsed;  // elapsed time of the measurement, ms
    uint8_t reserved[3];  // carried unchanged
    uint8_t hdrBytes[3];  // byte 1: measurements averaged into the dataset
    uint16_t step;  // process step number
    uint16_t words[9];  // receiver words, carried unchanged
    uint8_t pad1[2];
    TimeVal timeVal;  // acquisition time
    uint32_t localWord;  // kept with the dataset; never travels in the packet form
    uint16_t tailWord;  // carried unchanged
    uint8_t pad2[2];
};
static_assert(sizeof(StdHeader) == 68, "StdHeader is the 68-byte image header");
static_assert(std::is_trivially_copyable_v<StdHeader> && std::is_standard_layout_v<StdHeader>);
static_assert(offsetof(StdHeader, count) == 4 && offsetof(StdHeader, timestamp) == 8 &&
                  offsetof(StdHeader, elapsed) == 20 && offsetof(StdHeader, reserved) == 24 &&
                  offsetof(StdHeader, hdrBytes) == 27 && offsetof(StdHeader, step) == 30 &&
                  offsetof(StdHeader, words) == 32 && offsetof(StdHeader, pad1) == 50 &&
                  offsetof(StdHeader, timeVal) == 52 && offsetof(StdHeader, localWord) == 60 &&
                  offsetof(StdHeader, tailWord) == 64 && offsetof(StdHeader, pad2) == 66,
              "StdHeader field offsets are the image layout");

// One tracked tone in one pulse state: 32 bytes of the flat image. Bytes 0 to 3 are the record key.
struct StdRecord {
    uint8_t fundamental;  // from 1; 0 marks an empty record
    uint8_t harmonic;  // from 1 (the fundamental itself)
    int8_t intermod;  // intermodulation order; 0 for a harmonic
    uint8_t state;  // pulse state, from 1
    uint8_t attnV;  // dB
    uint8_t attnI;  // dB
    uint8_t pad[2];
    uint32_t frequency;  // Hz
    float voltage;  // RMS
    float current;  // RMS
    float phase;  // radians
    float relPhase;  // radians, relative to the fundamental
    uint8_t reserved[4];  // never travels in the packet form
};
static_assert(sizeof(StdRecord) == 32, "StdRecord is the 32-byte image record");
static_assert(std::is_trivially_copyable_v<StdRecord> && std::is_standard_layout_v<StdRecord>);
static_assert(offsetof(StdRecord, attnV) == 4 && offsetof(StdRecord, frequency) == 8 &&
                  offsetof(StdRecord, voltage) == 12 && offsetof(StdRecord, current) == 16 &&
                  offsetof(StdRecord, phase) == 20 && offsetof(StdRecord, relPhase) == 24 &&
                  offsetof(StdRecord, reserved) == 28,
              "StdRecord field offsets are the image layout");

// The standard tracking dataset: one measurement cycle, one record per fundamental, harmonic,
// intermodulation product and pulse state.
//
// Packet form (big-endian; floats as their IEEE 754 single-precision bit pattern):
//
//   offset  size       field
//   0       4          status
//   4       2          count n (records that follow)
//   6       12         timestamp (three uint32)
//   18      4          elapsed, ms
//   22      3          reserved group, as stored
//   25      3          header bytes 0-2, as stored
//   28      2          step
//   30      18         nine words
//   48      4          time value seconds
//   52      4          time value microseconds
//   56      2          tail word
//   58      n x 26     records: fundamental, harmonic, intermod, attnV, attnI (one byte each),
//                      frequency (uint32), voltage, current, phase, relPhase (float32), state (byte)
//
// With dataset type 37 the records are 25 bytes: the state byte does not travel (records read in that
// form get state 1, the only state such a receiver reports).
//
// Flat image: the 68-byte StdHeader followed by count x 32 record bytes (calcSize).
//
// Capacity: records the array holds. Expected count: records the dataset is meant to hold; it is
// complete when the header count reaches it.
class StdDataset : public QTXDataset {
public:
    static constexpr uint8_t TYPE_STD = 53;
    static constexpr uint8_t TYPE_SHORT_RECORDS = 37;
    static constexpr int HEADER_RAW_SIZE = 68;
    static constexpr int RECORD_RAW_SIZE = 32;
    static constexpr int HEADER_PACKET_SIZE = 58;
    static constexpr int RECORD_PACKET_SIZE = 26;
    static constexpr int SHORT_RECORD_PACKET_SIZE = 25;
    static constexpr int NUM_WORDS = 9;
    static constexpr int WORDS_PACKET_SIZE = 18;
    static constexpr int WORDS_BLOCK_SIZE = 20;  // the nine words and the two bytes after them
    static constexpr int WORDS_PACKET_OFFSET = 30;
    static constexpr int MIN_PACKET_LENGTH = 40;  // shorter buffers are refused before the count is read
    static constexpr int NUM_HDR_BYTES = 3;
    static constexpr uint32_t STATUS_TRANSIENT = 0x400000;

    // No record array: capacity 0 until allocate.
    StdDataset();
    // An empty dataset of that capacity, expected count = capacity.
    explicit StdDataset(uint16_t capacity);
    ~StdDataset() override;
    StdDataset(const StdDataset&) = delete;
    StdDataset& operator=(const StdDataset&) = delete;

    // MCSerializable / MCObject.
    int serialize(uint8_t* buf, int max) override;
    int deserialize(const uint8_t* buf, int len) override;
    int size() override;  // packet size for the expected count
    void setDefaults() override;
    bool isValid() override;  // isComplete
    void copy(const MCObject& other) override;  // copyFrom when other is a StdDataset
    bool equals(const MCObject& other) override;

    // QTXDataset.
    int toRaw(uint8_t* buf, int len) const override;
    int fromRaw(const uint8_t* buf, int slotLen) override;
    int getRawSize() const override;
    bool copyData(const QTXDataset& other) override;

    // Copies the header and the records that other holds; expected count = other's. False, nothing
    // changed, when either has no record array or this capacity is below other's expected count.
    virtual bool copyFrom(const StdDataset& other);
    // Equality is not supported: false.
    virtual bool isEqualTo(const StdDataset& other) const;
    virtual bool operator==(const StdDataset& other) const;
    // Makes room for n records (0 to 65535; the capacity never shrinks) and sets the expected count to
    // n; the records are zeroed when the array was replaced or clearRecords is set. False only for an n
    // out of range or when the memory is not there (nothing changes then).
    virtual bool allocate(int n, bool clearRecords);
    // Zeroes the header (count 0) and every record slot; the expected count stays.
    virtual void clear();
    // Appends a copy at index count; false for null, no array, fundamental 0 or a full array.
    virtual bool addRecord(const StdRecord* p_rec);
    // Overwrites slot i (0 <= i < capacity); the count stays. False outside the capacity.
    virtual bool setRecord(int i, const StdRecord& rec);
    // The first held record with that key; null when none or f is 0. The caller may write through it.
    virtual StdRecord* findRecord(uint8_t f, uint8_t h, int8_t m, uint8_t s);
    // Slot i for 0 <= i < capacity (the bound is the capacity, not the count), else null.
    virtual StdRecord* getRecord(int i);
    virtual uint16_t countByKey(uint8_t f) const;  // held records of fundamental f
    virtual uint16_t countHarmonics(uint8_t f) const;  // ... with intermod 0
    virtual uint16_t countIntermods(uint8_t f) const;  // ... with intermod not 0
    virtual uint16_t getCount() const;
    virtual bool isComplete() const;
    virtual void setHeader(const StdHeader& header);  // all 68 bytes, the count included
    virtual StdHeader* getHeaderPtr();
    virtual StdHeader getHeader() const;
    virtual void setStatus(uint32_t status);
    virtual uint32_t getStatus() const;
    virtual void setTimeVal(const TimeVal& tv);
    virtual TimeVal getTimeVal() const;
    virtual void setTimestamp(const MCT_Timestamp& ts);
    virtual MCT_Timestamp getTimestamp() const;
    virtual void setElapsedSec(int seconds);  // elapsed = seconds x 1000
    virtual int getElapsedSec() const;  // elapsed / 1000 rounded half up
    virtual void setElapsedMs(uint32_t ms);
    virtual uint32_t getElapsedMs() const;
    virtual void setHdrByte(int i, uint8_t value);  // 0 <= i <= 2, else nothing
    virtual uint8_t getHdrByte(int i) const;  // 0 <= i <= 2, else 0
    virtual void setWords(const uint8_t* p_block);  // the 20 bytes at image offset 32; null: nothing
    virtual void getWords(uint8_t* p_block) const;
    virtual void setStep(uint16_t step);
    virtual uint16_t getStep() const;
    virtual void setLocalWord(uint32_t word);
    virtual uint32_t getLocalWord() const;
    virtual void setTailWord(uint16_t word);
    virtual uint16_t getTailWord() const;
    virtual uint16_t getCapacity() const;
    virtual uint16_t getExpectedCount() const;
    // Writes the 58-byte packet header; 58, or 0 when buf is null, len is below 58 or there is no
    // record array.
    virtual int writeHeader(uint8_t* buf, int len) const;
    // Reads the packet header and checks that the buffer holds the records it announces; 58, or 0
    // (nothing changed) when buf is null, len is below 40 or the records do not fit the buffer or the
    // capacity. Sets the expected count and the header count to the announced count.
    virtual int readHeader(const uint8_t* buf, int len);
    // The nine words big-endian at pos: pos + 18, or pos unchanged when buf is null, there is no record
    // array or the 18 bytes do not lie within len.
    virtual int writeWords(uint8_t* buf, int len, int pos) const;
    // The nine words big-endian from pos: pos + 18, or 0 when buf is null or the 18 bytes do not lie
    // within len.
    virtual int readWords(const uint8_t* buf, int len, int pos);
    virtual void setExpectedCount(uint16_t n);

    // Size of the flat image of n records: 68 + 32 x n.
    static int calcSize(int n) { return HEADER_RAW_SIZE + RECORD_RAW_SIZE * n; }
    // The record array (null before allocate).
    StdRecord* getRecordPtr() { return p_records_.get(); }
    const StdRecord* getRecordPtr() const { return p_records_.get(); }
    const StdHeader& header() const { return header_; }

    // Names the acquisition code reads the header by.
    uint32_t getSeqNum() const { return header_.status; }
    void setSeqNum(uint32_t status) { header_.status = status; }
    uint16_t getStepNum() const { return header_.step; }
    uint8_t getNumAvg(int i) const { return getHdrByte(i); }

protected:
    // Packet bytes of one record in the current dataset type.
    int recordPacketSize() const;
    // Packet size of n records in the current dataset type.
    int packetSizeFor(int n) const { return HEADER_PACKET_SIZE + recordPacketSize() * n; }
    void encodeRecord(const StdRecord& rec, uint8_t* p_out) const;
    void decodeRecord(const uint8_t* p_in, StdRecord& rec) const;

    StdHeader header_{};
    std::unique_ptr<StdRecord[]> p_records_;
    uint16_t capacity_ = 0;
    uint16_t expectedCount_ = 0;
};
