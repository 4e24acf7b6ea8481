#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "marncomm/source/MCWire.h"
#include "qtx/source/QTXDataset.h"

// Header of a sweep or time-domain dataset: the first 56 bytes of its flat image, host byte order.
struct DsHeader {
    uint32_t status;  // the receiver's status flags
    MCT_Timestamp timestamp;
    uint32_t reservedWord;  // carried unchanged
    uint32_t infoWord;  // carried unchanged
    uint8_t infoByteA;  // carried unchanged
    uint8_t infoByteB;  // carried unchanged
    uint16_t count;  // points held
    uint8_t units[3];  // units codes of values 1 to 3 (0 to 14)
    uint8_t pad0;
    uint16_t words[9];  // receiver words, carried unchanged
    uint8_t endByte;  // carried unchanged; last byte of the packet form
    uint8_t reservedBytes[5];  // carried unchanged
};
static_assert(sizeof(DsHeader) == 56, "DsHeader is the 56-byte image header");
static_assert(std::is_trivially_copyable_v<DsHeader> && std::is_standard_layout_v<DsHeader>);
static_assert(offsetof(DsHeader, timestamp) == 4 && offsetof(DsHeader, reservedWord) == 16 &&
                  offsetof(DsHeader, infoWord) == 20 && offsetof(DsHeader, infoByteA) == 24 &&
                  offsetof(DsHeader, infoByteB) == 25 && offsetof(DsHeader, count) == 26 &&
                  offsetof(DsHeader, units) == 28 && offsetof(DsHeader, words) == 32 &&
                  offsetof(DsHeader, endByte) == 50 && offsetof(DsHeader, reservedBytes) == 51,
              "DsHeader field offsets are the image layout");

// One point: 20 bytes of the flat image.
struct DsPoint {
    uint32_t x;  // sweep: frequency in Hz; time domain: time in microseconds
    uint8_t attnV;  // dB
    uint8_t attnI;  // dB
    uint8_t pad[2];
    float value1;  // sweep: RMS voltage
    float value2;  // sweep: RMS current
    float value3;  // sweep: phase in radians
};
static_assert(sizeof(DsPoint) == 20, "DsPoint is the 20-byte image point");
static_assert(std::is_trivially_copyable_v<DsPoint> && std::is_standard_layout_v<DsPoint>);
static_assert(offsetof(DsPoint, attnV) == 4 && offsetof(DsPoint, value1) == 8 &&
                  offsetof(DsPoint, value2) == 12 && offsetof(DsPoint, value3) == 16,
              "DsPoint field offsets are the image layout");

// What the sweep and the time-domain datasets share: up to 300 points, one header, one packet form and
// one flat image.
//
// Packet form (big-endian; floats as their IEEE 754 single-precision bit pattern):
//
//   offset        size     field
//   0             4        status
//   4             12       timestamp (three uint32)
//   16            4        reserved word
//   20            4        info word
//   24            1        info byte A
//   25            1        info byte B
//   26            2        count n (points that follow)
//   28            3        units codes, as stored
//   31            18       nine words
//   49            5        reserved bytes, as stored
//   54            n x 18   points: x (uint32), attnV, attnI (bytes), value 1 to 3 (float32)
//   54 + 18n      1        end byte
//
// Flat image: the 56-byte DsHeader followed by count x 20 point bytes (calcSize).
class DsDataset : public QTXDataset {
public:
    static constexpr int MAX_POINTS = 300;
    static constexpr int HEADER_RAW_SIZE = 56;
    static constexpr int POINT_RAW_SIZE = 20;
    static constexpr int HEADER_PACKET_SIZE = 54;  // before the points
    static constexpr int POINT_PACKET_SIZE = 18;
    static constexpr int NUM_WORDS = 9;
    static constexpr int WORDS_PACKET_SIZE = 18;
    static constexpr int WORDS_PACKET_OFFSET = 31;
    static constexpr int WORDS_BLOCK_SIZE = 20;  // the nine words, the end byte and the first reserved byte
    static constexpr int MIN_PACKET_LENGTH = 40;  // shorter buffers are refused before the count is read
    static constexpr int NUM_UNITS = 3;
    static constexpr uint8_t MAX_UNITS_CODE = 14;

    ~DsDataset() override;
    DsDataset(const DsDataset&) = delete;
    DsDataset& operator=(const DsDataset&) = delete;

    // MCSerializable / MCObject.
    int serialize(uint8_t* buf, int max) override;
    // Refused (0, nothing changed) for a null buffer, one below 40 bytes, one that does not hold the
    // points it announces, or more points than the capacity.
    int deserialize(const uint8_t* buf, int len) override;
    int size() override;  // 55 + 18 x expected count
    void setDefaults() override;
    bool isValid() override;  // count is not 0
    bool equals(const MCObject& other) override;  // not supported: false

    // QTXDataset.
    int toRaw(uint8_t* buf, int len) const override;  // also an incomplete dataset
    int fromRaw(const uint8_t* buf, int slotLen) override;
    int getRawSize() const override;

    // Equality is not supported: false.
    virtual bool isEqualTo(const DsDataset& other) const;
    virtual bool operator==(const DsDataset& other) const;
    // n cut to 0..300; grows the array when the capacity is below it, sets the expected count and
    // clears. False only when the memory is not there (nothing changes then).
    virtual bool allocate(int n);
    // Zeroes the header (count 0) and every point slot; the expected count stays.
    virtual void clear();
    // Appends a copy at index count; false for null, no array or a full array.
    virtual bool addPoint(const DsPoint* p_point);
    // Point i for 0 <= i < count, else null.
    virtual const DsPoint* getPoint(int i) = 0;
    virtual void setHeader(const DsHeader& header);  // all 56 bytes, the count included
    virtual DsHeader getHeader() const;
    virtual void setStatus(uint32_t status);
    virtual uint32_t getStatus() const;
    virtual void setTimestamp(const MCT_Timestamp& ts);
    virtual MCT_Timestamp getTimestamp() const;
    virtual void setWords(const uint8_t* p_block);  // the 20 bytes at image offset 32; null: nothing
    virtual void getWords(uint8_t* p_block) const;
    virtual void setInfoWord(uint32_t word);
    virtual uint32_t getInfoWord() const;
    virtual void setInfoByteA(uint8_t value);
    virtual uint8_t getInfoByteA() const;
    virtual void setInfoByteB(uint8_t value);
    virtual uint8_t getInfoByteB() const;
    virtual void setEndByte(uint8_t value);
    virtual uint8_t getEndByte() const;
    virtual uint8_t getUnits(int i) const;  // 0 <= i <= 2, else 0
    virtual void setUnits(int i, uint8_t code);  // 0 <= i <= 2 and code <= 14, else nothing
    virtual uint16_t getCount() const;
    virtual uint16_t getCapacity() const;
    virtual uint16_t getExpectedCount() const;

    // Size of the flat image of n points: 56 + 20 x n.
    static int calcSize(int n) { return HEADER_RAW_SIZE + POINT_RAW_SIZE * n; }
    DsHeader* getHeaderPtr() { return &header_; }
    const DsHeader& header() const { return header_; }
    // The stored points (radians for a sweep), null before allocate.
    DsPoint* getPointPtr() { return p_points_.get(); }
    const DsPoint* getPointPtr() const { return p_points_.get(); }
    // The nine words big-endian at pos: pos + 18, or pos unchanged when buf is null, there is no point
    // array or the 18 bytes do not lie within len.
    int writeWords(uint8_t* buf, int len, int pos) const;
    // The nine words big-endian from pos: pos + 18, or 0 when buf is null or the 18 bytes do not lie
    // within len.
    int readWords(const uint8_t* buf, int len, int pos);

protected:
    DsDataset();
    explicit DsDataset(int capacity);

    // Copies the header and the stored points of other; false, nothing changed, when either has no
    // point array or this capacity is below other's expected count or count.
    bool copyPointsFrom(const DsDataset& other);

    DsHeader header_{};
    std::unique_ptr<DsPoint[]> p_points_;
    uint16_t capacity_ = 0;
    uint16_t expectedCount_ = 0;
};

// One block of a spectral sweep: points of frequency, RMS voltage, RMS current and phase. The stored
// phase is in radians (packet form, flat image and copies alike); getPoint hands it out in degrees.
class SweepDataset : public DsDataset {
public:
    SweepDataset();
    explicit SweepDataset(int capacity);
    ~SweepDataset() override;

    void copy(const MCObject& other) override;  // copyFrom when other is a SweepDataset
    bool copyData(const QTXDataset& other) override;
    virtual bool copyFrom(const SweepDataset& other);
    // Point i for 0 <= i < count with value 3 in degrees within -180..180 (radToDeg, then wrapDegrees);
    // the stored point keeps its radians. The view stays valid until the dataset is changed or
    // destroyed; every call converts again from the stored point.
    const DsPoint* getPoint(int i) override;

    // The status word, by the name the display code reads it.
    uint32_t getSweepNum() const { return header_.status; }

private:
    std::unique_ptr<DsPoint[]> p_degPoints_;  // the degree views handed out by getPoint
    uint16_t degCapacity_ = 0;
};
