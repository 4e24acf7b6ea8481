/*
 * Holds one measurement cycle as a header plus an array of tone records, and converts it to and
 * from a big-endian packet and a flat host-order image. Records are appended with addRecord, or
 * arrive whole through deserialize, fromRaw or copyFrom; the array must have been allocated large
 * enough beforehand, as none of these enlarges it. Two counts steer the code: header_.count says
 * how many records are held, expectedCount_ how many are meant to be held, and the dataset is
 * complete when they are equal. The inherited datasetType_ decides whether packet records carry
 * the state byte.
 */
#include "qtx/source/StdDataset.h"

#include <cstring>
#include <new>

namespace {

// Offsets of the packet header fields.
constexpr int PKT_STATUS = 0;
constexpr int PKT_COUNT = 4;
// The packet has no pad bytes, so its offsets differ from those of StdHeader: the timestamp is at
// 6 here and at 8 in the image.
constexpr int PKT_TIMESTAMP = 6;
constexpr int PKT_ELAPSED = 18;
constexpr int PKT_RESERVED = 22;
constexpr int PKT_HDR_BYTES = 25;
constexpr int PKT_STEP = 28;
constexpr int PKT_TV_SEC = 48;
constexpr int PKT_TV_USEC = 52;
constexpr int PKT_TAIL = 56;

}  // namespace

StdDataset::StdDataset()
{
    datasetType_ = TYPE_STD;
}

StdDataset::StdDataset(uint16_t capacity)
{
    datasetType_ = TYPE_STD;
    // The constructor drops the result: if the memory is not there, capacity and expected count
    // stay 0 and there is no array, which getCapacity shows.
    allocate(capacity, true);
}

StdDataset::~StdDataset() = default;

int StdDataset::recordPacketSize() const
{
    return datasetType_ == TYPE_SHORT_RECORDS ? SHORT_RECORD_PACKET_SIZE : RECORD_PACKET_SIZE;
}

// The state byte goes last, unlike in StdRecord, so the short form is simply the first 25 bytes.
// No length is passed, so the caller must have checked the room.
void StdDataset::encodeRecord(const StdRecord& rec, uint8_t* p_out) const
{
    p_out[0] = rec.fundamental;
    p_out[1] = rec.harmonic;
    p_out[2] = static_cast<uint8_t>(rec.intermod);
    p_out[3] = rec.attnV;
    p_out[4] = rec.attnI;
    putBE32(p_out + 5, rec.frequency);
    putBEFloat(p_out + 9, rec.voltage);
    putBEFloat(p_out + 13, rec.current);
    putBEFloat(p_out + 17, rec.phase);
    putBEFloat(p_out + 21, rec.relPhase);
    if (datasetType_ != TYPE_SHORT_RECORDS) {
        p_out[25] = rec.state;
    }
}

void StdDataset::decodeRecord(const uint8_t* p_in, StdRecord& rec) const
{
    rec.fundamental = p_in[0];
    rec.harmonic = p_in[1];
    // The byte is taken as two's complement: order -2 travels as 0xFE.
    rec.intermod = static_cast<int8_t>(p_in[2]);
    rec.attnV = p_in[3];
    rec.attnI = p_in[4];
    rec.frequency = getBE32(p_in + 5);
    rec.voltage = getBEFloat(p_in + 9);
    rec.current = getBEFloat(p_in + 13);
    rec.phase = getBEFloat(p_in + 17);
    rec.relPhase = getBEFloat(p_in + 21);
    rec.state = datasetType_ == TYPE_SHORT_RECORDS ? 1 : p_in[25];
}

int StdDataset::serialize(uint8_t* buf, int max)
{
    if (buf == nullptr || !p_records_) {
        return 0;
    }
    // The records written are the held ones; the buffer must hold them as well as the announced size.
    const int written = packetSizeFor(header_.count);
    // With 10 records expected, 7 held and 26-byte records, size() is 318 and written is 240. A
    // buffer of 300 is refused although the 240 bytes would fit; with 318 the call returns 240.
    if (max < size() || max < written) {
        return 0;
    }
    int pos = writeHeader(buf, max);
    const int recSize = recordPacketSize();
    for (int i = 0; i < header_.count; ++i, pos += recSize) {
        encodeRecord(p_records_[i], buf + pos);
    }
    return pos;
}

int StdDataset::deserialize(const uint8_t* buf, int len)
{
    int pos = readHeader(buf, len);
    if (pos <= 0) {
        return pos;
    }
    const int recSize = recordPacketSize();
    // readHeader has already checked that the announced records fit both the buffer and the array,
    // so the loop needs no bounds test. Slots past the new count keep their old contents.
    for (int i = 0; i < header_.count; ++i, pos += recSize) {
        decodeRecord(buf + pos, p_records_[i]);
    }
    return pos;
}

int StdDataset::size()
{
    return packetSizeFor(expectedCount_);
}

void StdDataset::setDefaults()
{
    clear();
}

bool StdDataset::isValid()
{
    return isComplete();
}

void StdDataset::copy(const MCObject& other)
{
    if (const auto* p_other = dynamic_cast<const StdDataset*>(&other)) {
        // A refusal by copyFrom goes unreported here; copyData makes the same copy and returns the
        // result.
        copyFrom(*p_other);
    }
}

bool StdDataset::equals(const MCObject& other)
{
    const auto* p_other = dynamic_cast<const StdDataset*>(&other);
    return p_other != nullptr && isEqualTo(*p_other);
}

int StdDataset::toRaw(uint8_t* buf, int len) const
{
    if (buf == nullptr || !p_records_ || !isComplete()) {
        return 0;
    }
    const int n = calcSize(header_.count);
    if (len < n) {
        return 0;
    }
    std::memcpy(buf, &header_, HEADER_RAW_SIZE);
    std::memcpy(buf + HEADER_RAW_SIZE, p_records_.get(),
                static_cast<size_t>(RECORD_RAW_SIZE) * header_.count);
    return n;
}

int StdDataset::fromRaw(const uint8_t* buf, int slotLen)
{
    // A slot larger than this dataset could ever fill belongs to a pool sized for bigger datasets.
    if (buf == nullptr || !p_records_ || slotLen < HEADER_RAW_SIZE || slotLen > calcSize(capacity_)) {
        return 0;
    }
    // The count is read on its own, before header_ is touched, so a refused image leaves the
    // dataset as it was. Using memcpy avoids any alignment demand on buf.
    uint16_t n = 0;
    std::memcpy(&n, buf + offsetof(StdHeader, count), sizeof n);
    if (n > capacity_ || calcSize(n) > slotLen) {
        return 0;
    }
    // This brings header_.count along, so with expectedCount_ set to the same n the dataset is
    // complete. Unlike the packet form, the image also restores localWord.
    std::memcpy(&header_, buf, HEADER_RAW_SIZE);
    expectedCount_ = n;
    std::memcpy(p_records_.get(), buf + HEADER_RAW_SIZE, static_cast<size_t>(RECORD_RAW_SIZE) * n);
    return calcSize(n);
}

int StdDataset::getRawSize() const
{
    return calcSize(expectedCount_);
}

bool StdDataset::copyData(const QTXDataset& other)
{
    const auto* p_other = dynamic_cast<const StdDataset*>(&other);
    return p_other != nullptr && copyFrom(*p_other);
}

bool StdDataset::copyFrom(const StdDataset& other)
{
    // Without this return, clear() would wipe the source before it is copied.
    if (&other == this) {
        return p_records_ != nullptr;
    }
    if (!p_records_ || !other.p_records_ || capacity_ < other.expectedCount_ ||
        capacity_ < other.header_.count) {
        return false;
    }
    clear();
    expectedCount_ = other.expectedCount_;
    setHeader(other.header_);
    // setHeader has just brought in other's count. It must go back to 0 because addRecord writes
    // at index count and raises it; otherwise the copies would land behind that many zeroed slots.
    header_.count = 0;
    for (int i = 0; i < other.header_.count; ++i) {
        addRecord(&other.p_records_[i]);
    }
    return true;
}

bool StdDataset::isEqualTo(const StdDataset&) const
{
    return false;
}

bool StdDataset::operator==(const StdDataset& other) const
{
    return isEqualTo(other);
}

bool StdDataset::allocate(int n, bool clearRecords)
{
    if (n < 0 || n > UINT16_MAX) {
        return false;
    }
    bool replaced = false;
    if (capacity_ < n) {
        std::unique_ptr<StdRecord[]> p_new(new (std::nothrow) StdRecord[static_cast<size_t>(n)]);
        if (!p_new) {
            return false;
        }
        p_records_ = std::move(p_new);
        capacity_ = static_cast<uint16_t>(n);
        replaced = true;
    }
    expectedCount_ = static_cast<uint16_t>(n);
    // A new array starts uninitialised and the old records are not carried over, so it is zeroed
    // whatever the caller asked. Without a replacement and with clearRecords false, header and
    // records stay: at capacity 100, allocate(20, false) changes only the expected count.
    if (replaced || clearRecords) {
        clear();
    }
    return true;
}

void StdDataset::clear()
{
    header_ = StdHeader{};
    if (p_records_) {
        // The whole capacity is zeroed, not just the held records, since getRecord and setRecord
        // reach slots past the count.
        std::memset(p_records_.get(), 0, sizeof(StdRecord) * capacity_);
    }
}

bool StdDataset::addRecord(const StdRecord* p_rec)
{
    // The limit is the capacity, not the expected count. The count can therefore pass the expected
    // count, and isComplete, which tests for equality, is then false again.
    if (p_rec == nullptr || !p_records_ || p_rec->fundamental == 0 || header_.count >= capacity_) {
        return false;
    }
    p_records_[header_.count] = *p_rec;
    ++header_.count;
    return true;
}

bool StdDataset::setRecord(int i, const StdRecord& rec)
{
    if (!p_records_ || i < 0 || i >= capacity_) {
        return false;
    }
    // A slot at or past the count stays out of findRecord, the count methods and serialize until
    // the header count includes it.
    p_records_[i] = rec;
    return true;
}

StdRecord* StdDataset::findRecord(uint8_t f, uint8_t h, int8_t m, uint8_t s)
{
    if (!p_records_ || f == 0) {
        return nullptr;
    }
    for (int i = 0; i < header_.count; ++i) {
        StdRecord& rec = p_records_[i];
        if (rec.fundamental == f && rec.harmonic == h && rec.intermod == m && rec.state == s) {
            // The pointer leads into the record array and is no longer valid once allocate
            // replaces that array.
            return &rec;
        }
    }
    return nullptr;
}

StdRecord* StdDataset::getRecord(int i)
{
    if (!p_records_ || i < 0 || i >= capacity_) {
        return nullptr;
    }
    return &p_records_[i];
}

// countHarmonics and countIntermods split this number between them. A fundamental with two
// harmonics and two products, recorded in two states, gives 3 x 2 = 6 and 2 x 2 = 4, so 10 here.
uint16_t StdDataset::countByKey(uint8_t f) const
{
    if (!p_records_ || f == 0) {
        return 0;
    }
    uint16_t n = 0;
    for (int i = 0; i < header_.count; ++i) {
        n += p_records_[i].fundamental == f ? 1 : 0;
    }
    return n;
}

uint16_t StdDataset::countHarmonics(uint8_t f) const
{
    if (!p_records_ || f == 0) {
        return 0;
    }
    uint16_t n = 0;
    for (int i = 0; i < header_.count; ++i) {
        n += p_records_[i].fundamental == f && p_records_[i].intermod == 0 ? 1 : 0;
    }
    return n;
}

uint16_t StdDataset::countIntermods(uint8_t f) const
{
    if (!p_records_ || f == 0) {
        return 0;
    }
    uint16_t n = 0;
    for (int i = 0; i < header_.count; ++i) {
        n += p_records_[i].fundamental == f && p_records_[i].intermod != 0 ? 1 : 0;
    }
    return n;
}

uint16_t StdDataset::getCount() const
{
    return header_.count;
}

bool StdDataset::isComplete() const
{
    return header_.count == expectedCount_;
}

void StdDataset::setHeader(const StdHeader& header)
{
    // The count in the new header must not exceed the capacity, because the loops over held
    // records go by it alone.
    header_ = header;
}

StdHeader* StdDataset::getHeaderPtr()
{
    return &header_;
}

StdHeader StdDataset::getHeader() const
{
    return header_;
}

void StdDataset::setStatus(uint32_t status)
{
    header_.status = status;
}

uint32_t StdDataset::getStatus() const
{
    return header_.status;
}

void StdDataset::setTimeVal(const TimeVal& tv)
{
    header_.timeVal = tv;
}

TimeVal StdDataset::getTimeVal() const
{
    return header_.timeVal;
}

void StdDataset::setTimestamp(const MCT_Timestamp& ts)
{
    header_.timestamp = ts;
}

MCT_Timestamp StdDataset::getTimestamp() const
{
    return header_.timestamp;
}

void StdDataset::setElapsedSec(int seconds)
{
    header_.elapsed = static_cast<uint32_t>(seconds) * 1000u;
}

int StdDataset::getElapsedSec() const
{
    // 1499 ms gives 1 and 1500 ms gives 2.
    return static_cast<int>(header_.elapsed / 1000.0 + 0.5);
}

void StdDataset::setElapsedMs(uint32_t ms)
{
    header_.elapsed = ms;
}

uint32_t StdDataset::getElapsedMs() const
{
    return header_.elapsed;
}

void StdDataset::setHdrByte(int i, uint8_t value)
{
    if (i >= 0 && i < NUM_HDR_BYTES) {
        header_.hdrBytes[i] = value;
    }
}

uint8_t StdDataset::getHdrByte(int i) const
{
    return i >= 0 && i < NUM_HDR_BYTES ? header_.hdrBytes[i] : 0;
}

void StdDataset::setWords(const uint8_t* p_block)
{
    setWordsBlock<WORDS_BLOCK_SIZE>(header_, p_block);
}

void StdDataset::getWords(uint8_t* p_block) const
{
    getWordsBlock<WORDS_BLOCK_SIZE>(header_, p_block);
}

void StdDataset::setStep(uint16_t step)
{
    header_.step = step;
}

uint16_t StdDataset::getStep() const
{
    return header_.step;
}

void StdDataset::setLocalWord(uint32_t word)
{
    header_.localWord = word;
}

uint32_t StdDataset::getLocalWord() const
{
    return header_.localWord;
}

void StdDataset::setTailWord(uint16_t word)
{
    header_.tailWord = word;
}

uint16_t StdDataset::getTailWord() const
{
    return header_.tailWord;
}

uint16_t StdDataset::getCapacity() const
{
    return capacity_;
}

uint16_t StdDataset::getExpectedCount() const
{
    return expectedCount_;
}

int StdDataset::writeHeader(uint8_t* buf, int len) const
{
    if (buf == nullptr || len < HEADER_PACKET_SIZE || !p_records_) {
        return 0;
    }
    putBE32(buf + PKT_STATUS, header_.status);
    // The held count travels, not the expected one. A dataset holding 7 of 10 records is therefore
    // read back with an expected count of 7 and counts as complete there.
    putBE16(buf + PKT_COUNT, header_.count);
    writeTimestamp(buf + PKT_TIMESTAMP, MC_TIMESTAMP_SIZE, &header_.timestamp);
    putBE32(buf + PKT_ELAPSED, header_.elapsed);
    std::memcpy(buf + PKT_RESERVED, header_.reserved, sizeof header_.reserved);
    std::memcpy(buf + PKT_HDR_BYTES, header_.hdrBytes, sizeof header_.hdrBytes);
    putBE16(buf + PKT_STEP, header_.step);
    writeWords(buf, len, WORDS_PACKET_OFFSET);
    putBE32(buf + PKT_TV_SEC, static_cast<uint32_t>(header_.timeVal.tv_sec));
    putBE32(buf + PKT_TV_USEC, static_cast<uint32_t>(header_.timeVal.tv_usec));
    putBE16(buf + PKT_TAIL, header_.tailWord);
    return HEADER_PACKET_SIZE;
}

int StdDataset::readHeader(const uint8_t* buf, int len)
{
    if (buf == nullptr || len < MIN_PACKET_LENGTH) {
        return 0;
    }
    const uint16_t n = getBE16(buf + PKT_COUNT);
    // The 40 bytes checked above only make the count readable. packetSizeFor is at least 58, so
    // lengths from 40 to 57 are refused here, before any field changes; 10 short records need 58 +
    // 250 = 308 bytes.
    if (len < packetSizeFor(n) || n > capacity_) {
        return 0;
    }
    expectedCount_ = n;
    header_.status = getBE32(buf + PKT_STATUS);
    header_.count = n;
    readTimestamp(buf + PKT_TIMESTAMP, MC_TIMESTAMP_SIZE, &header_.timestamp);
    header_.elapsed = getBE32(buf + PKT_ELAPSED);
    std::memcpy(header_.reserved, buf + PKT_RESERVED, sizeof header_.reserved);
    std::memcpy(header_.hdrBytes, buf + PKT_HDR_BYTES, sizeof header_.hdrBytes);
    header_.step = getBE16(buf + PKT_STEP);
    readWords(buf, len, WORDS_PACKET_OFFSET);
    // Going through int32_t restores negative values: 0xFFFFFFFF is read as -1.
    header_.timeVal.tv_sec = static_cast<int32_t>(getBE32(buf + PKT_TV_SEC));
    header_.timeVal.tv_usec = static_cast<int32_t>(getBE32(buf + PKT_TV_USEC));
    header_.tailWord = getBE16(buf + PKT_TAIL);
    return HEADER_PACKET_SIZE;
}

int StdDataset::writeWords(uint8_t* buf, int len, int pos) const
{
    // Comparing pos with len - 18 avoids forming pos + 18, which could overflow. A len of 58
    // admits positions up to 40, and a len below 18 admits none.
    if (buf == nullptr || !p_records_ || pos < 0 || pos > len - WORDS_PACKET_SIZE) {
        return pos;
    }
    for (int i = 0; i < NUM_WORDS; ++i) {
        putBE16(buf + pos + 2 * i, header_.words[i]);
    }
    return pos + WORDS_PACKET_SIZE;
}

int StdDataset::readWords(const uint8_t* buf, int len, int pos)
{
    if (buf == nullptr || pos < 0 || pos > len - WORDS_PACKET_SIZE) {
        return 0;
    }
    for (int i = 0; i < NUM_WORDS; ++i) {
        header_.words[i] = getBE16(buf + pos + 2 * i);
    }
    return pos + WORDS_PACKET_SIZE;
}

void StdDataset::setExpectedCount(uint16_t n)
{
    // Records and capacity stay as they are; only size(), getRawSize() and isComplete() answer
    // differently. addRecord cannot complete a dataset whose expected count is above the capacity.
    expectedCount_ = n;
}
