/*
 * Stores arc records in a fixed list of preallocated slots and lets several registered consumers
 * read them independently. put fills the slot at the shared write position fileList_in_ and raises
 * each registered consumer's pending count; get and getLatest copy a record out and move only that
 * consumer's own position. Slots are not reused in a circle: once the list is full, put refuses
 * records until reset. One lock covers all of this and is taken again in nested calls, so it must
 * be re-entrant.
 */
#include "qtx/source/ArcDataFIFO.h"

#include <algorithm>
#include <cassert>

// Creates no slots, so put and get return false on such an object.
ArcDataFIFO::ArcDataFIFO()
{
    CriticalSectionGuard guard(lock_);
    reset();
}

ArcDataFIFO::ArcDataFIFO(int numFiles)
{
    CriticalSectionGuard guard(lock_);
    // A negative count is treated as 0, which gives a list that refuses each put.
    const int n = std::max(numFiles, 0);
    p_fileList_ = std::make_unique<std::unique_ptr<ArcFile>[]>(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        p_fileList_[i] = std::make_unique<ArcFile>(ArcFile::MAX_SAMPLES);
    }
    numFiles_ = n;
    reset();
}

ArcDataFIFO::~ArcDataFIFO()
{
    clear();
}

ArcConsumer* ArcDataFIFO::validConsumer(ArcConsumer* p_consumer)
{
    // Compared by address first, so that a foreign pointer is never read.
    for (ArcConsumer& c : consumers_) {
        // An id of -1 marks a free entry, so a consumer that was unregistered is turned away like
        // an unknown pointer.
        if (&c == p_consumer) {
            return c.id != -1 ? &c : nullptr;
        }
    }
    return nullptr;
}

ArcConsumer* ArcDataFIFO::registerConsumer()
{
    CriticalSectionGuard guard(lock_);
    for (int i = 0; i < MAX_CONSUMERS; ++i) {
        ArcConsumer& c = consumers_[i];
        if (c.id == -1) {
            c.id = i;
            // A new consumer starts at the write position and sees only records put after it
            // registered.
            c.next = fileList_in_;
            c.pending = 0;
            ++numConsumers_;
            return &c;
        }
    }
    return nullptr;
}

bool ArcDataFIFO::unregisterConsumer(ArcConsumer* p_consumer)
{
    if (p_consumer == nullptr) {
        return false;
    }
    CriticalSectionGuard guard(lock_);
    ArcConsumer* p_c = validConsumer(p_consumer);
    if (p_c == nullptr) {
        return false;
    }
    *p_c = ArcConsumer{};
    if (numConsumers_ > 0) {
        --numConsumers_;
    }
    return true;
}

void ArcDataFIFO::syncConsumer(ArcConsumer* p_consumer)
{
    CriticalSectionGuard guard(lock_);
    if (ArcConsumer* p_c = validConsumer(p_consumer)) {
        p_c->pending = 0;
        p_c->next = fileList_in_;
    }
}

int ArcDataFIFO::getPending(ArcConsumer* p_consumer)
{
    CriticalSectionGuard guard(lock_);
    const ArcConsumer* p_c = validConsumer(p_consumer);
    return p_c != nullptr ? p_c->pending : 0;
}

bool ArcDataFIFO::put(const ArcFile& record)
{
    CriticalSectionGuard guard(lock_);
    // With 4 slots, the fifth put since the last reset returns false, whether or not consumers
    // have read the earlier records.
    if (!p_fileList_ || fileList_in_ >= numFiles_) {
        return false;
    }
    assert(p_fileList_[fileList_in_] != 0);
    // A failed copy changes neither the write position nor any pending count, so consumers never
    // learn of the record.
    if (!p_fileList_[fileList_in_]->copyFrom(record)) {
        return false;
    }
    fileList_in_ = std::min(fileList_in_ + 1, numFiles_);
    for (ArcConsumer& c : consumers_) {
        if (c.id != -1) {
            ++c.pending;
        }
    }
    return true;
}

bool ArcDataFIFO::get(ArcConsumer* p_consumer, ArcHeader* p_header, uint32_t* p_samples, int maxSamples)
{
    if (p_samples == nullptr || p_header == nullptr) {
        return false;
    }
    CriticalSectionGuard guard(lock_);
    ArcConsumer* p_c = validConsumer(p_consumer);
    if (!p_fileList_ || p_c == nullptr || p_c->pending <= 0) {
        return false;
    }
    if (p_c->next < 0 || p_c->next >= numFiles_) {
        p_c->next = fileList_in_;
        return false;
    }
    assert(p_fileList_[p_c->next] != 0);
    const ArcFile& slot = *p_fileList_[p_c->next];
    ArcHeader header;
    slot.getHeader(header);
    const int copied = slot.getSamples(p_samples, std::max(maxSamples, 0), 0);
    // The count is what was copied, not what the slot holds, so a caller with a small buffer does
    // not read past its end.
    header.count = static_cast<uint16_t>(copied);
    *p_header = header;

    p_c->next = std::min(p_c->next + 1, numFiles_);
    // With the last pending record taken, the consumer is lined up with the write position, ready
    // for the next put.
    if (--p_c->pending <= 0) {
        p_c->pending = 0;
        p_c->next = fileList_in_;
    }
    return true;
}

bool ArcDataFIFO::get(ArcConsumer* p_consumer, ArcFile& record)
{
    // Fills the record's own header and sample storage in place, limited by its capacity.
    return get(p_consumer, &record.getHeader(), record.getSamplesPtr(), record.getCapacity());
}

// Skips the backlog: with the write position at 5 and 3 pending, it copies slot 4 and leaves 0
// pending and next at 5. If the copy fails, the backlog stays.
bool ArcDataFIFO::getLatest(ArcConsumer* p_consumer, ArcFile& record)
{
    CriticalSectionGuard guard(lock_);
    ArcConsumer* p_c = validConsumer(p_consumer);
    if (!p_fileList_ || p_c == nullptr || p_c->pending <= 0 || fileList_in_ < 1) {
        return false;
    }
    // The newest record is the one before the write position, also when every slot is used.
    assert(p_fileList_[fileList_in_ - 1] != 0);
    if (!record.copyFrom(*p_fileList_[fileList_in_ - 1])) {
        return false;
    }
    p_c->pending = 0;
    p_c->next = fileList_in_;
    return true;
}

// Consumers stay registered but lose their pending records; the slots stay allocated and are
// filled again from 0.
void ArcDataFIFO::reset()
{
    CriticalSectionGuard guard(lock_);
    fileList_in_ = 0;
    for (ArcConsumer& c : consumers_) {
        c.pending = 0;
        c.next = 0;
    }
}

// Frees the slots for good: registrations survive, but later puts return false because nothing
// here allocates a new list.
void ArcDataFIFO::clear()
{
    CriticalSectionGuard guard(lock_);
    p_fileList_.reset();
    numFiles_ = 0;
    reset();
}

int ArcDataFIFO::getNumFiles() const
{
    CriticalSectionGuard guard(lock_);
    return numFiles_;
}
