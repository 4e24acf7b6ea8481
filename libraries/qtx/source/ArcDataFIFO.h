#pragma once

#include <cstdint>
#include <memory>

#include "common/sys/CriticalSection.h"
#include "qtx/source/ArcFile.h"

// A reader's place in an ArcDataFIFO. Identified by its address inside the FIFO.
struct ArcConsumer {
    int32_t id = -1;  // its index 0..15 while registered, -1 while free
    int32_t next = 0;  // the slot it reads next
    int32_t pending = 0;  // stored records it has not read
};

// Hands arc records from one writer to up to 16 readers. A fixed number of slots is filled in order (not a
// ring: once every slot holds a record, put is refused until reset or clear); every registered consumer has
// its own read position and count of records not yet read, so each sees every record stored after it
// joined or caught up. Records are copied in and out; the FIFO never hands out its own.
//
// Every operation holds the FIFO's lock for its whole run, record copies included.
class ArcDataFIFO {
public:
    static constexpr int MAX_CONSUMERS = 16;

    // No slots: every put and get fails.
    ArcDataFIFO();
    // numFiles slots, each an ArcFile of 2048 samples.
    explicit ArcDataFIFO(int numFiles);
    ~ArcDataFIFO();
    ArcDataFIFO(const ArcDataFIFO&) = delete;
    ArcDataFIFO& operator=(const ArcDataFIFO&) = delete;

    // The first free consumer record, or null when 16 are registered. A new consumer starts at the write
    // position with nothing pending: it reads the records stored from now on.
    ArcConsumer* registerConsumer();
    // Frees a registered consumer; false for null or an address that is not a registered consumer.
    bool unregisterConsumer(ArcConsumer* p_consumer);
    // Drops everything the consumer has pending: it reads the records stored from now on.
    void syncConsumer(ArcConsumer* p_consumer);
    // The consumer's pending count; 0 for an invalid consumer.
    int getPending(ArcConsumer* p_consumer);

    // Stores a copy of record in the next slot and counts it pending for every consumer. False when every
    // slot is used or the record does not fit a slot.
    bool put(const ArcFile& record);
    // Gives the consumer its next record: the header into *p_header, up to maxSamples samples into
    // p_samples, the copied header's count set to the samples copied. False for null pointers, without
    // slots, for an invalid consumer or when it has nothing pending.
    bool get(ArcConsumer* p_consumer, ArcHeader* p_header, uint32_t* p_samples, int maxSamples);
    // The same into a record (its header in place, its array and capacity); the whole header, aux29
    // included, becomes the slot's.
    bool get(ArcConsumer* p_consumer, ArcFile& record);
    // Catches the consumer up: copies the newest stored record into `record` (its copyFrom) and drops
    // everything else it had pending. False without slots, for an invalid consumer, when it has nothing
    // pending, or when the copy fails (nothing changes then).
    bool getLatest(ArcConsumer* p_consumer, ArcFile& record);
    // Write position 0; every consumer record, registered or free, gets next 0 and pending 0.
    void reset();
    // Deletes the slots (the FIFO then has none), then reset.
    void clear();

    int getNumFiles() const;

private:
    // The consumer record at that address when it is registered, else null.
    ArcConsumer* validConsumer(ArcConsumer* p_consumer);

    ArcConsumer consumers_[MAX_CONSUMERS];
    int32_t numConsumers_ = 0;
    std::unique_ptr<std::unique_ptr<ArcFile>[]> p_fileList_;
    int32_t numFiles_ = 0;
    int32_t fileList_in_ = 0;  // the slot the next record goes to, 0..numFiles_
    mutable CriticalSection lock_;
};
