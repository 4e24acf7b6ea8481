/*
 * Keeps a block of measured points in memory and converts it to and from a big-endian packet and a
 * flat host-order image. The base class owns the header, the point array and both conversions; the
 * sweep class adds copying and a view of each point with its phase in degrees. allocate has to
 * make the array before points can be added or read in, and it fixes the expected count, which
 * drives the size methods until a read or a copy replaces it. The header's count says how many
 * slots hold points, so an incomplete block has a count below the expected one.
 */
#include "qtx/source/SweepDataset.h"

#include <cstring>
#include <new>

#include "common/util/Complex.h"
#include "qtx/source/QuantityMath.h"

namespace {

// Offsets of the packet header fields.
constexpr int SWEEP_PKT_STATUS = 0;
constexpr int SWEEP_PKT_TIMESTAMP = 4;
constexpr int SWEEP_PKT_RESERVED_WORD = 16;
constexpr int SWEEP_PKT_INFO_WORD = 20;
constexpr int SWEEP_PKT_INFO_A = 24;
constexpr int SWEEP_PKT_INFO_B = 25;
constexpr int SWEEP_PKT_COUNT = 26;
constexpr int SWEEP_PKT_UNITS = 28;
// The nine words start at 31 in the packet but at 32 in DsHeader, because the pad byte is not
// sent. The end byte moves behind the points, so the reserved bytes follow the words directly: 31
// + 18 = 49.
constexpr int SWEEP_PKT_RESERVED_BYTES = 49;

}  // namespace

DsDataset::DsDataset() = default;

// A capacity of 0 or less, or a failed allocation, leaves the dataset without a point array;
// serialize, toRaw and addPoint then refuse to work.
DsDataset::DsDataset(int capacity)
{
    allocate(capacity);
}

DsDataset::~DsDataset() = default;

// Writes the points held, but asks for room for the expected ones as well. With 300 expected and
// 10 held, the buffer must have 55 + 18 * 300 = 5455 bytes although only 55 + 18 * 10 = 235 are
// written.
int DsDataset::serialize(uint8_t* buf, int max)
{
    if (buf == nullptr || !p_points_) {
        return 0;
    }
    const int n = header_.count;
    const int written = HEADER_PACKET_SIZE + POINT_PACKET_SIZE * n + 1;
    if (max < size() || max < written) {
        return 0;
    }
    putBE32(buf + SWEEP_PKT_STATUS, header_.status);
    writeTimestamp(buf + SWEEP_PKT_TIMESTAMP, MC_TIMESTAMP_SIZE, &header_.timestamp);
    putBE32(buf + SWEEP_PKT_RESERVED_WORD, header_.reservedWord);
    putBE32(buf + SWEEP_PKT_INFO_WORD, header_.infoWord);
    buf[SWEEP_PKT_INFO_A] = header_.infoByteA;
    buf[SWEEP_PKT_INFO_B] = header_.infoByteB;
    putBE16(buf + SWEEP_PKT_COUNT, header_.count);
    std::memcpy(buf + SWEEP_PKT_UNITS, header_.units, sizeof header_.units);
    // The result can be ignored: the checks above ensure an array and at least 55 bytes, so the 18
    // bytes at 31 fit.
    writeWords(buf, max, WORDS_PACKET_OFFSET);
    std::memcpy(buf + SWEEP_PKT_RESERVED_BYTES, header_.reservedBytes, sizeof header_.reservedBytes);
    uint8_t* p_out = buf + HEADER_PACKET_SIZE;
    for (int i = 0; i < n; ++i, p_out += POINT_PACKET_SIZE) {
        const DsPoint& pt = p_points_[i];
        // The two pad bytes of DsPoint are left out, which makes a point 18 bytes here against 20
        // in memory. The floats therefore start at 6, not 8.
        putBE32(p_out, pt.x);
        p_out[4] = pt.attnV;
        p_out[5] = pt.attnI;
        putBEFloat(p_out + 6, pt.value1);
        putBEFloat(p_out + 10, pt.value2);
        putBEFloat(p_out + 14, pt.value3);
    }
    *p_out = header_.endByte;
    return written;
}

int DsDataset::deserialize(const uint8_t* buf, int len)
{
    // The minimum length only makes the count at offset 26 readable; the full length can be
    // checked once the count is known.
    if (buf == nullptr || len < MIN_PACKET_LENGTH) {
        return 0;
    }
    const int n = getBE16(buf + SWEEP_PKT_COUNT);
    const int needed = HEADER_PACKET_SIZE + POINT_PACKET_SIZE * n + 1;
    // Both checks come before the first write to a member, so a refused packet leaves the old
    // content whole. A count above 0 that passes also implies that the array exists.
    if (len < needed || n > capacity_) {
        return 0;
    }
    // The received count becomes the expected one, so size and getRawSize now describe this
    // packet. Slots from n on keep their earlier values.
    expectedCount_ = static_cast<uint16_t>(n);
    header_.status = getBE32(buf + SWEEP_PKT_STATUS);
    readTimestamp(buf + SWEEP_PKT_TIMESTAMP, MC_TIMESTAMP_SIZE, &header_.timestamp);
    header_.reservedWord = getBE32(buf + SWEEP_PKT_RESERVED_WORD);
    header_.infoWord = getBE32(buf + SWEEP_PKT_INFO_WORD);
    header_.infoByteA = buf[SWEEP_PKT_INFO_A];
    header_.infoByteB = buf[SWEEP_PKT_INFO_B];
    header_.count = static_cast<uint16_t>(n);
    std::memcpy(header_.units, buf + SWEEP_PKT_UNITS, sizeof header_.units);
    readWords(buf, len, WORDS_PACKET_OFFSET);
    std::memcpy(header_.reservedBytes, buf + SWEEP_PKT_RESERVED_BYTES, sizeof header_.reservedBytes);
    const uint8_t* p_in = buf + HEADER_PACKET_SIZE;
    for (int i = 0; i < n; ++i, p_in += POINT_PACKET_SIZE) {
        DsPoint& pt = p_points_[i];
        pt.x = getBE32(p_in);
        pt.attnV = p_in[4];
        pt.attnI = p_in[5];
        pt.value1 = getBEFloat(p_in + 6);
        pt.value2 = getBEFloat(p_in + 10);
        pt.value3 = getBEFloat(p_in + 14);
    }
    header_.endByte = *p_in;
    return needed;
}

// Based on the expected count, so the answer stays the same while addPoint fills the block.
int DsDataset::size()
{
    return HEADER_PACKET_SIZE + POINT_PACKET_SIZE * expectedCount_ + 1;
}

void DsDataset::setDefaults()
{
    clear();
}

bool DsDataset::isValid()
{
    return header_.count != 0;
}

bool DsDataset::equals(const MCObject&)
{
    return false;
}

// Copies header and points byte for byte, padding included, so the image suits only readers with
// the same byte order and layout. Room for the expected count is required: with 300 expected and
// 10 held, 6056 bytes are asked for and 256 written.
int DsDataset::toRaw(uint8_t* buf, int len) const
{
    if (buf == nullptr || !p_points_) {
        return 0;
    }
    const int n = calcSize(header_.count);
    if (len < getRawSize() || len < n) {
        return 0;
    }
    std::memcpy(buf, &header_, HEADER_RAW_SIZE);
    std::memcpy(buf + HEADER_RAW_SIZE, p_points_.get(), static_cast<size_t>(POINT_RAW_SIZE) * header_.count);
    return n;
}

int DsDataset::fromRaw(const uint8_t* buf, int slotLen)
{
    // A slot larger than this dataset could ever fill belongs to a pool sized for bigger datasets.
    if (buf == nullptr || !p_points_ || slotLen < HEADER_RAW_SIZE || slotLen > calcSize(capacity_)) {
        return 0;
    }
    // The count is needed before anything is overwritten, and memcpy reads it from a buffer of any
    // alignment. The slot check above has ensured that the 56 header bytes are there.
    uint16_t n = 0;
    std::memcpy(&n, buf + offsetof(DsHeader, count), sizeof n);
    if (n > capacity_ || calcSize(n) > slotLen) {
        return 0;
    }
    // Brings the count along with the other fields, so header and points agree once the points are
    // copied below.
    std::memcpy(&header_, buf, HEADER_RAW_SIZE);
    expectedCount_ = n;
    std::memcpy(p_points_.get(), buf + HEADER_RAW_SIZE, static_cast<size_t>(POINT_RAW_SIZE) * n);
    return calcSize(n);
}

int DsDataset::getRawSize() const
{
    return calcSize(expectedCount_);
}

bool DsDataset::isEqualTo(const DsDataset&) const
{
    return false;
}

bool DsDataset::operator==(const DsDataset& other) const
{
    return isEqualTo(other);
}

// The array only ever grows. After allocate(300), allocate(100) keeps the 300 slots and sets the
// expected count to 100; the content is cleared either way.
bool DsDataset::allocate(int n)
{
    if (n < 0) {
        n = 0;
    } else if (n > MAX_POINTS) {
        n = MAX_POINTS;
    }
    if (capacity_ < n) {
        // The new array is made before any member changes, so running out of memory leaves the
        // dataset as it was. Its points are uninitialised until clear zeroes them.
        std::unique_ptr<DsPoint[]> p_new(new (std::nothrow) DsPoint[static_cast<size_t>(n)]);
        if (!p_new) {
            return false;
        }
        p_points_ = std::move(p_new);
        capacity_ = static_cast<uint16_t>(n);
    }
    expectedCount_ = static_cast<uint16_t>(n);
    clear();
    return true;
}

void DsDataset::clear()
{
    header_ = DsHeader{};
    if (p_points_) {
        std::memset(p_points_.get(), 0, sizeof(DsPoint) * capacity_);
    }
}

// The limit is the capacity, not the expected count, so a block may take more points than were
// expected when the array is larger.
bool DsDataset::addPoint(const DsPoint* p_point)
{
    if (p_point == nullptr || !p_points_ || header_.count >= capacity_) {
        return false;
    }
    p_points_[header_.count] = *p_point;
    ++header_.count;
    return true;
}

// Replaces the count as well, so it must match the points already stored. A caller that adds the
// points afterwards has to set the count back to 0, as copyPointsFrom does.
void DsDataset::setHeader(const DsHeader& header)
{
    header_ = header;
}

DsHeader DsDataset::getHeader() const
{
    return header_;
}

void DsDataset::setStatus(uint32_t status)
{
    header_.status = status;
}

uint32_t DsDataset::getStatus() const
{
    return header_.status;
}

void DsDataset::setTimestamp(const MCT_Timestamp& ts)
{
    header_.timestamp = ts;
}

MCT_Timestamp DsDataset::getTimestamp() const
{
    return header_.timestamp;
}

void DsDataset::setWords(const uint8_t* p_block)
{
    setWordsBlock<WORDS_BLOCK_SIZE>(header_, p_block);
}

void DsDataset::getWords(uint8_t* p_block) const
{
    getWordsBlock<WORDS_BLOCK_SIZE>(header_, p_block);
}

void DsDataset::setInfoWord(uint32_t word)
{
    header_.infoWord = word;
}

uint32_t DsDataset::getInfoWord() const
{
    return header_.infoWord;
}

void DsDataset::setInfoByteA(uint8_t value)
{
    header_.infoByteA = value;
}

uint8_t DsDataset::getInfoByteA() const
{
    return header_.infoByteA;
}

void DsDataset::setInfoByteB(uint8_t value)
{
    header_.infoByteB = value;
}

uint8_t DsDataset::getInfoByteB() const
{
    return header_.infoByteB;
}

void DsDataset::setEndByte(uint8_t value)
{
    header_.endByte = value;
}

uint8_t DsDataset::getEndByte() const
{
    return header_.endByte;
}

uint8_t DsDataset::getUnits(int i) const
{
    return i >= 0 && i < NUM_UNITS ? header_.units[i] : 0;
}

void DsDataset::setUnits(int i, uint8_t code)
{
    if (i >= 0 && i < NUM_UNITS && code <= MAX_UNITS_CODE) {
        header_.units[i] = code;
    }
}

uint16_t DsDataset::getCount() const
{
    return header_.count;
}

uint16_t DsDataset::getCapacity() const
{
    return capacity_;
}

uint16_t DsDataset::getExpectedCount() const
{
    return expectedCount_;
}

int DsDataset::writeWords(uint8_t* buf, int len, int pos) const
{
    // Subtracting on the len side keeps pos + 18 from overflowing. At pos 31 a length of 49 is
    // enough and 48 is refused.
    if (buf == nullptr || !p_points_ || pos < 0 || pos > len - WORDS_PACKET_SIZE) {
        return pos;
    }
    for (int i = 0; i < NUM_WORDS; ++i) {
        putBE16(buf + pos + 2 * i, header_.words[i]);
    }
    return pos + WORDS_PACKET_SIZE;
}

int DsDataset::readWords(const uint8_t* buf, int len, int pos)
{
    // Failure gives 0 here, while writeWords gives pos back unchanged, so the two results need
    // different checks.
    if (buf == nullptr || pos < 0 || pos > len - WORDS_PACKET_SIZE) {
        return 0;
    }
    for (int i = 0; i < NUM_WORDS; ++i) {
        header_.words[i] = getBE16(buf + pos + 2 * i);
    }
    return pos + WORDS_PACKET_SIZE;
}

bool DsDataset::copyPointsFrom(const DsDataset& other)
{
    // Without this test a self-copy would clear its own source before reading it.
    if (&other == this) {
        return p_points_ != nullptr;
    }
    // Either count of the source can be the larger one, so both must fit before anything is
    // cleared.
    if (!p_points_ || !other.p_points_ || capacity_ < other.expectedCount_ ||
        capacity_ < other.header_.count) {
        return false;
    }
    clear();
    expectedCount_ = other.expectedCount_;
    setHeader(other.header_);
    // setHeader has just brought the source's count; it goes back to 0 so that addPoint starts at
    // the first slot and counts up to the same number.
    header_.count = 0;
    for (int i = 0; i < other.header_.count; ++i) {
        addPoint(&other.p_points_[i]);
    }
    return true;
}

SweepDataset::SweepDataset() = default;

SweepDataset::SweepDataset(int capacity) : DsDataset(capacity) {}

SweepDataset::~SweepDataset() = default;

// A failed copy goes unreported here; copyData does the same work and returns the outcome.
void SweepDataset::copy(const MCObject& other)
{
    if (const auto* p_other = dynamic_cast<const SweepDataset*>(&other)) {
        copyFrom(*p_other);
    }
}

bool SweepDataset::copyData(const QTXDataset& other)
{
    const auto* p_other = dynamic_cast<const SweepDataset*>(&other);
    return p_other != nullptr && copyFrom(*p_other);
}

bool SweepDataset::copyFrom(const SweepDataset& other)
{
    return copyPointsFrom(other);
}

const DsPoint* SweepDataset::getPoint(int i)
{
    if (!p_points_ || i < 0 || i >= header_.count) {
        return nullptr;
    }
    // The views are allocated on first use, one slot for each point slot, so views of different
    // points can be held together. Growth of the main array leads to a new view array here, which
    // ends the earlier views.
    if (degCapacity_ < capacity_) {
        std::unique_ptr<DsPoint[]> p_new(new (std::nothrow) DsPoint[capacity_]);
        if (!p_new) {
            return nullptr;
        }
        p_degPoints_ = std::move(p_new);
        degCapacity_ = capacity_;
    }
    DsPoint& view = p_degPoints_[i];
    view = p_points_[i];
    // Converts from the stored radians, not from the view, so repeated calls do not convert twice:
    // a stored pi / 2 gives about 90 each time.
    view.value3 = static_cast<float>(wrapDegrees(radToDeg(p_points_[i].value3)));
    return &view;
}
