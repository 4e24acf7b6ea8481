#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <type_traits>

#include "marncomm/source/MCWire.h"
#include "qtx/source/QTXDataset.h"

// Per-channel result of an arc record: a non-zero sign marks a channel that shows the transient.
struct ArcChannelInfo {
    uint32_t sign;
    uint16_t start;
    uint16_t stop;
};
static_assert(sizeof(ArcChannelInfo) == 8, "ArcChannelInfo is 8 bytes");

// Header of one arc (transient) record, 156 bytes without gaps. In memory and in the flat image the fields
// are in host byte order; the record file stores the first 140 bytes (up to and including description)
// little-endian. The layout is the file's and the image's, so the offsets are fixed (checked below).
struct ArcHeader {
    uint32_t status;  // the receiver's word; carried unchanged
    MCT_Timestamp timestamp;  // time of the event
    uint8_t aux16;  // the receiver's byte; carried unchanged
    uint8_t pwrThreshold;  // bits 0-1: power threshold choice 0-3 (1, 2, 3, 6 dB)
    uint16_t minADCLevel;  // noise threshold, tenths of a percent
    uint32_t elapsedMs;  // elapsed time, ms
    uint16_t arcId;  // identifier of the event
    uint8_t reportV;  // non-zero: transients reported on the voltage channel
    uint8_t reportI;  // non-zero: transients reported on the current channel (both 0: either)
    uint8_t aux28;  // the receiver's byte; carried unchanged
    uint8_t aux29;  // belongs to the record object: setHeader leaves it
    uint16_t count;  // samples held
    uint16_t step;  // step number
    uint16_t samplePeriod;  // units of 10 ns
    uint16_t arcLength;  // samples
    uint16_t trigDelay;  // share of the capture after the trigger, hundredths of a percent
    char description[100];  // NUL-terminated, at most 99 characters
    ArcChannelInfo voltageInfo;
    ArcChannelInfo currentInfo;
};
static_assert(sizeof(ArcHeader) == 156, "ArcHeader is the 156-byte record header");
static_assert(std::is_trivially_copyable_v<ArcHeader> && std::is_standard_layout_v<ArcHeader>);
static_assert(offsetof(ArcHeader, timestamp) == 4 && offsetof(ArcHeader, aux16) == 16 &&
                  offsetof(ArcHeader, minADCLevel) == 18 && offsetof(ArcHeader, elapsedMs) == 20 &&
                  offsetof(ArcHeader, arcId) == 24 && offsetof(ArcHeader, reportV) == 26 &&
                  offsetof(ArcHeader, aux28) == 28 && offsetof(ArcHeader, aux29) == 29 &&
                  offsetof(ArcHeader, count) == 30 && offsetof(ArcHeader, step) == 32 &&
                  offsetof(ArcHeader, samplePeriod) == 34 && offsetof(ArcHeader, arcLength) == 36 &&
                  offsetof(ArcHeader, trigDelay) == 38 && offsetof(ArcHeader, description) == 40 &&
                  offsetof(ArcHeader, voltageInfo) == 140 && offsetof(ArcHeader, currentInfo) == 148,
              "ArcHeader field offsets are the record layout");

// A sample word: bits 0-11 current-channel ADC reading, 12-15 its attenuation (steps of 6 dB), 16-27
// voltage-channel ADC reading, 28-31 its attenuation.
inline uint32_t makeArcSample(unsigned voltageADC, unsigned voltageAttn, unsigned currentADC,
                              unsigned currentAttn)
{
    return ((voltageAttn & 0xFu) << 28) | ((voltageADC & 0xFFFu) << 16) | ((currentAttn & 0xFu) << 12) |
           (currentADC & 0xFFFu);
}
inline unsigned arcSampleVoltageADC(uint32_t sample)
{
    return (sample >> 16) & 0xFFFu;
}
inline unsigned arcSampleVoltageAttn(uint32_t sample)
{
    return (sample >> 28) & 0xFu;
}
inline unsigned arcSampleCurrentADC(uint32_t sample)
{
    return sample & 0xFFFu;
}
inline unsigned arcSampleCurrentAttn(uint32_t sample)
{
    return (sample >> 12) & 0xFu;
}

// One captured arc (transient) event: the header and up to 2048 samples.
//
// Packet form (big-endian; L the description's length):
//
//   offset  size       field
//   0       4          status
//   4       12         timestamp (three uint32)
//   16      1          aux16
//   17      1          pwrThreshold
//   18      2          minADCLevel
//   20      4          elapsedMs
//   24      2          arcId
//   26      1          reportV
//   27      1          reportI
//   28      1          aux28
//   29      1          aux29
//   30      2          count n
//   32      2          step
//   34      2          samplePeriod
//   36      2          reserved (written as 0, skipped on reading)
//   38      2          arcLength
//   40      2          reserved (written as 0, skipped on reading)
//   42      2          trigDelay
//   44      L + 1      description and its NUL
//   45 + L  8          voltageInfo: sign (4), start (2), stop (2)
//   53 + L  8          currentInfo
//   61 + L  n x 4      samples, each as bits 0-15 then bits 16-31, two big-endian 16-bit words
//
// Record file: the first 140 header bytes little-endian (the channel infos are not stored), then n samples
// as little-endian 32-bit words; no magic, version or check word. Flat image: the 156-byte header, then n
// samples, host byte order (156 + 4 n bytes).
//
// The sample count never exceeds the capacity: every way in refuses or cuts what would not fit, and every
// way out refuses a header whose count (reachable through getHeader) was raised above it. The description
// is always NUL-terminated within its 100 bytes.
//
// No lock: one thread uses a record at a time.
class ArcFile : public QTXDataset {
public:
    static constexpr uint16_t MAX_SAMPLES = 2048;
    static constexpr int HEADER_SIZE = static_cast<int>(sizeof(ArcHeader));  // 156
    static constexpr int FILE_HEADER_SIZE = 140;
    static constexpr int PACKET_FIXED_SIZE = 44;
    static constexpr int CHANNEL_INFO_PACKET_SIZE = 8;
    static constexpr int SAMPLE_SIZE = 4;
    static constexpr int DESCRIPTION_SIZE = 100;

    // No sample array: capacity 0, header cleared.
    ArcFile();
    // Owns an array of min(capacity, 2048) samples; the record starts cleared.
    explicit ArcFile(uint16_t capacity);
    // Copies the header and uses the caller's array, which it does not free, with the header's count as
    // capacity (at most 2048).
    ArcFile(const ArcHeader& header, uint32_t* p_samples);
    ~ArcFile() override;
    ArcFile(const ArcFile&) = delete;
    ArcFile& operator=(const ArcFile&) = delete;

    // MCSerializable / MCObject.
    int serialize(uint8_t* buf, int max) override;
    // Reads the packet form. A refused packet (0) leaves the record as it was: a buffer shorter than the
    // form it announces, a description without its NUL, or a count above what the array can take (more
    // than 2048, or more than a caller's array holds; a record that owns its array grows it).
    int deserialize(const uint8_t* buf, int len) override;
    int size() override;
    void setDefaults() override;  // clear()
    bool isValid() override;  // count is not 0
    void copy(const MCObject& other) override;  // copyFrom when other is an ArcFile
    bool equals(const MCObject& other) override;

    // QTXDataset.
    int toRaw(uint8_t* buf, int len) const override;
    // Takes the header, then min(count, capacity) samples; 0 (nothing changed) without image or array, for
    // a slot longer than 156 + 4 x capacity, or for an image shorter than the samples it is to give.
    int fromRaw(const uint8_t* buf, int slotLen) override;
    int getRawSize() const override;
    bool copyData(const QTXDataset& other) override;

    // Needs arrays on both sides and a capacity at least other's; else false, nothing changed. Copies the
    // header (this record's aux29 and count start from 0) and the samples.
    virtual bool copyFrom(const ArcFile& other);
    // Equality is not supported (a call is a programming error): false.
    virtual bool isEqualTo(const ArcFile& other) const;
    virtual bool operator==(const ArcFile& other) const;
    // Makes room for min(n, 2048) samples (a smaller array is replaced by an owned one; a caller's array
    // is left to the caller), then clears the record. True.
    virtual bool allocate(uint16_t n);
    // Zeroes the header (count 0) and every sample of the array.
    virtual void clear();
    // False for null, without array, or when full.
    virtual bool addSample(const uint32_t* p_sample);
    // Appends min(n, free room) samples; returns how many.
    virtual int addSamples(const uint32_t* p_samples, int n);
    // Sample i, or null outside 0..count-1 or without array.
    virtual uint32_t* getSamplePtr(int i);
    // Copies min(n, count - start) samples from index start; returns how many (0 without destination or
    // array, or for start outside 0..count).
    virtual int getSamples(uint32_t* p_dest, int n, int start) const;
    // The header in place.
    virtual ArcHeader& getHeader();
    virtual const ArcHeader& getHeader() const;
    virtual void getHeader(ArcHeader& out) const;
    // Copies the header in but keeps this record's count and aux29; the description is terminated.
    virtual void setHeader(const ArcHeader& header);
    // At most 99 characters; null empties the field.
    virtual void setDescription(const char* text);
    virtual const char* getDescription() const;
    // At most size - 1 characters and a NUL into buf; returns buf (null for a null buf or a size below 1).
    virtual char* getDescription(char* buf, int size) const;

    // Replaces the record with the named file's content: InvalidFilenameIOExc for an empty name, IOExc
    // with the name when it cannot be opened, EOFIOExc with the name when it holds fewer than 140 bytes.
    // Reads at most the count the header announces, limited to 2048 (the array grows to it as allocate
    // does); a file with fewer samples gives the samples present. The channel infos come back zero. On an
    // exception the record is cleared.
    virtual void readFile(const char* fileName);
    // Writes the record file: InvalidFilenameIOExc for an empty name, IOExc with the name when it cannot
    // be created, IOExc with the name and the system's reason when a write, the flush or the close fails;
    // the incomplete file is then removed.
    virtual void writeFile(const char* fileName);
    // Writes the record file's bytes to an open stream and flushes it; false without stream or array,
    // when the count exceeds the capacity, or when a write or the flush fails.
    virtual bool writeTo(std::FILE* p_file) const;

    virtual void setStatus(const uint32_t& status) { header_.status = status; }
    virtual uint32_t getStatus() const { return header_.status; }
    virtual const MCT_Timestamp& setTimestamp(const MCT_Timestamp& ts);
    virtual MCT_Timestamp& getTimestamp(MCT_Timestamp& out) const;
    virtual void setElapsedMs(uint32_t ms) { header_.elapsedMs = ms; }
    virtual uint32_t getElapsedMs() const { return header_.elapsedMs; }
    virtual void setArcId(uint16_t id) { header_.arcId = id; }
    virtual uint16_t getArcId() const { return header_.arcId; }
    virtual void setReportV(bool report) { header_.reportV = report ? 1 : 0; }
    virtual bool isReportV() const { return header_.reportV != 0; }
    virtual void setReportI(bool report) { header_.reportI = report ? 1 : 0; }
    virtual bool isReportI() const { return header_.reportI != 0; }
    virtual void setAux28(uint8_t value) { header_.aux28 = value; }
    virtual uint8_t getAux28() const { return header_.aux28; }
    virtual void setAux29(uint8_t value) { header_.aux29 = value; }
    virtual uint8_t getAux29() const { return header_.aux29; }
    virtual void setStep(uint16_t step) { header_.step = step; }
    virtual uint16_t getStep() const { return header_.step; }
    virtual uint16_t getCount() const { return header_.count; }
    virtual uint16_t getCapacity() const { return capacity_; }
    virtual void setSamplePeriod(uint16_t period) { header_.samplePeriod = period; }
    virtual uint16_t getSamplePeriod() const { return header_.samplePeriod; }
    virtual void setArcLength(uint16_t length) { header_.arcLength = length; }
    virtual uint16_t getArcLength() const { return header_.arcLength; }
    virtual void setPwrThreshold(uint8_t value) { header_.pwrThreshold = value; }
    virtual uint8_t getPwrThreshold() const { return header_.pwrThreshold; }
    virtual uint16_t getMinADCLevel() const { return header_.minADCLevel; }
    virtual float getMinADCPercent() const { return static_cast<float>(header_.minADCLevel / 10.0); }
    virtual void setVoltageInfo(const ArcChannelInfo& info) { header_.voltageInfo = info; }
    virtual void setCurrentInfo(const ArcChannelInfo& info) { header_.currentInfo = info; }
    virtual uint32_t* getSamplesPtr() { return p_samples_; }
    virtual const uint32_t* getSamplesPtr() const { return p_samples_; }

    bool ownsSamples() const { return ownsSamples_; }

    // The record file's 140 header bytes: encode writes them little-endian, decode reads them into
    // `header` (channel infos untouched; the description terminated).
    static void encodeFileHeader(const ArcHeader& header, uint8_t* p_out);
    static void decodeFileHeader(const uint8_t* p_in, ArcHeader& header);

private:
    // The count when it fits the array, else -1.
    int validCount() const;
    int descriptionLength() const;
    void terminateDescription();
    void readFileBody(std::FILE* p_file, const char* fileName);

    ArcHeader header_{};
    uint32_t* p_samples_ = nullptr;
    uint16_t capacity_ = 0;
    bool ownsSamples_ = false;
    std::unique_ptr<uint32_t[]> ownedSamples_;  // the array when the record owns it
};
