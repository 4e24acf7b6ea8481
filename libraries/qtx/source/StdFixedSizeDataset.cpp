/*
 * Turns a record's key into an array index by arithmetic, so that storing and finding a record
 * need no search. An occupied slot is one whose fundamental is not 0, and header_.count must match
 * the number of such slots. addRecord keeps that count, so deserialize and copyFrom refill the
 * array through it. Both first check the incoming records against the slot mapping and clear the
 * old content only when all of them fit.
 */
#include "qtx/source/StdFixedSizeDataset.h"

#include <cstring>

StdFixedSizeDataset::StdFixedSizeDataset() : StdDataset(NUM_SLOTS) {}

StdFixedSizeDataset::~StdFixedSizeDataset() = default;

int StdFixedSizeDataset::slotIndex(uint8_t f, uint8_t h, int8_t m, uint8_t s)
{
    if (f == 0 || s == 0 || s > MAX_STATES || m < -3 || m > 3) {
        return -1;
    }
    int tone = 0;
    if (m == 0) {
        if (h == 0 || h > 5) {
            return -1;
        }
        tone = h - 1;
    } else if (m > 0) {
        tone = 4 + m;
    } else {
        // Subtracting a negative m adds to the tone: m = -2 gives tone 9, so f 1, s 1 lands in
        // slot 9 x 4 = 36.
        tone = 7 - m;
    }
    const int index = (f - 1) * TONES_PER_FUNDAMENTAL * MAX_STATES + tone * MAX_STATES + (s - 1);
    // Fundamental 2 runs out of slots after its first harmonic: h 1, s 4 gives 47, while h 2, s 1
    // gives 48 and so -1.
    return index < NUM_SLOTS ? index : -1;
}

int StdFixedSizeDataset::slotOf(const StdRecord& rec) const
{
    const int index = slotIndex(rec.fundamental, rec.harmonic, rec.intermod, rec.state);
    // allocate can leave fewer than 48 slots, so an index that is valid for the full table may
    // still lie past this array.
    return index < capacity_ ? index : -1;
}

int StdFixedSizeDataset::serialize(uint8_t* buf, int max)
{
    if (buf == nullptr || !p_records_ || max < size()) {
        return 0;
    }
    int pos = writeHeader(buf, max);
    const int recSize = recordPacketSize();
    int written = 0;
    // Occupied slots can have gaps between them, so the scan covers the whole array but stops once
    // header_.count records are written.
    for (int i = 0; i < capacity_ && written < header_.count; ++i) {
        if (p_records_[i].fundamental != 0) {
            encodeRecord(p_records_[i], buf + pos);
            pos += recSize;
            ++written;
        }
    }
    return pos;
}

int StdFixedSizeDataset::deserialize(const uint8_t* buf, int len)
{
    if (buf == nullptr || len < MIN_PACKET_LENGTH) {
        return 0;
    }
    const int n = getBE16(buf + 4);
    if (n > capacity_ || len < packetSizeFor(n)) {
        return 0;
    }
    const int recSize = recordPacketSize();
    StdRecord rec{};
    // A trial pass that only decodes: one record without a slot ends the call before the header or
    // the array is touched.
    for (int i = 0; i < n; ++i) {
        decodeRecord(buf + HEADER_PACKET_SIZE + i * recSize, rec);
        if (rec.fundamental == 0 || slotOf(rec) < 0) {
            return 0;
        }
    }
    if (readHeader(buf, len) <= 0) {
        return 0;
    }
    std::memset(p_records_.get(), 0, sizeof(StdRecord) * capacity_);
    // addRecord counts from 0 again, so a key that appears twice in the packet is counted once.
    header_.count = 0;
    for (int i = 0; i < n; ++i) {
        decodeRecord(buf + HEADER_PACKET_SIZE + i * recSize, rec);
        addRecord(&rec);
    }
    return packetSizeFor(n);
}

int StdFixedSizeDataset::size()
{
    return packetSizeFor(header_.count);
}

bool StdFixedSizeDataset::equals(const MCObject&)
{
    return false;
}

bool StdFixedSizeDataset::operator==(const StdDataset&) const
{
    return false;
}

int StdFixedSizeDataset::toRaw(uint8_t*, int) const
{
    return 0;
}

int StdFixedSizeDataset::fromRaw(const uint8_t*, int)
{
    return 0;
}

int StdFixedSizeDataset::getRawSize() const
{
    return calcSize(capacity_);
}

bool StdFixedSizeDataset::copyFrom(const StdDataset& other)
{
    // Without this exit, clear() would wipe the very records about to be copied.
    if (&other == this) {
        return p_records_ != nullptr;
    }
    const StdRecord* p_src = other.getRecordPtr();
    if (!p_records_ || p_src == nullptr) {
        return false;
    }
    // A fixed dataset holds records in any of its slots, the appended form in its first count slots.
    const bool keyed = dynamic_cast<const StdFixedSizeDataset*>(&other) != nullptr;
    const int scan = keyed ? other.getCapacity() : other.getCount();
    for (int i = 0; i < scan; ++i) {
        if (p_src[i].fundamental != 0 && slotOf(p_src[i]) < 0) {
            return false;
        }
    }
    clear();
    expectedCount_ = other.getExpectedCount();
    header_ = other.header();
    // The rest of the header is other's, but the count has to start at 0 because addRecord raises
    // it for each slot it fills.
    header_.count = 0;
    for (int i = 0; i < scan; ++i) {
        addRecord(&p_src[i]);
    }
    return true;
}

bool StdFixedSizeDataset::allocate(int n, bool clearRecords)
{
    return StdDataset::allocate(n < NUM_SLOTS ? n : NUM_SLOTS, clearRecords);
}

bool StdFixedSizeDataset::addRecord(const StdRecord* p_rec)
{
    if (p_rec == nullptr || !p_records_ || p_rec->fundamental == 0) {
        return false;
    }
    const int index = slotOf(*p_rec);
    if (index < 0) {
        return false;
    }
    // Replacing a record leaves the count alone; only filling an empty slot raises it.
    if (p_records_[index].fundamental == 0) {
        ++header_.count;
    }
    p_records_[index] = *p_rec;
    return true;
}

StdRecord* StdFixedSizeDataset::findRecord(uint8_t f, uint8_t h, int8_t m, uint8_t s)
{
    if (!p_records_ || f == 0 || s == 0) {
        return nullptr;
    }
    const int index = slotIndex(f, h, m, s);
    if (index < 0 || index >= capacity_) {
        return nullptr;
    }
    StdRecord& rec = p_records_[index];
    // The slot may be empty, and for an intermod the index does not depend on h, so the stored key
    // is compared in full.
    if (rec.fundamental != f || rec.harmonic != h || rec.intermod != m || rec.state != s) {
        return nullptr;
    }
    return &rec;
}
