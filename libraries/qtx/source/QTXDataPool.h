#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "common/sys/CriticalSection.h"
#include "marncomm/source/MCSerializable.h"

class QTXDataset;

// A thread-safe ring of fixed-size slots, each holding the flat image of one dataset (QTXDataset::toRaw
// in, fromRaw out), so that one pool serves tracking, sweep and time-domain datasets alike as long as the
// record size fits the largest image. When the ring is full a new image replaces the oldest one.
//
// Slot i occupies bytes [i x record size, (i + 1) x record size) of the buffer. The held images are the
// count slots from the read index on, wrapping at the capacity; an empty ring has both indexes at 0.
//
// Every operation marked locked holds the pool's re-entrant lock for its whole duration, the dataset's
// toRaw or fromRaw included, and releases it on every way out. The size getters read without the lock
// (the counters are atomics, so a reader sees a value that was current at some moment). putRecord,
// getRecord and dropOldest are the unlocked primitives of the locked operations: a caller that uses them
// directly keeps the ring still by its own means.
class QTXDataPool : public MCDAQObj {
public:
    QTXDataPool();
    ~QTXDataPool() override;
    QTXDataPool(const QTXDataPool&) = delete;
    QTXDataPool& operator=(const QTXDataPool&) = delete;

    // The pool has no packet form.
    int serialize(uint8_t* buf, int max) override;  // 0
    int deserialize(const uint8_t* buf, int len) override;  // 0
    int size() override;  // 0
    void setDefaults() override;  // locked: clear
    bool isValid() override;  // buffer size >= 1 and record size >= 1
    void copy(const MCObject& other) override;  // not supported: nothing
    bool equals(const MCObject& other) override;  // not supported: false

    // Locked. allocBuffer(n x recordSize), then on success setRecordSize(recordSize). False for a
    // negative n or record size, or a product beyond the int range.
    virtual bool allocate(int n, int recordSize);
    // Locked. As allocate, but a new buffer is left untouched (never zero-filled), so that a large pool
    // costs memory only for the slots it fills: the record size and capacity are set, the ring emptied.
    // A slot's bytes are read only after an image was written into them.
    bool allocateUntouched(int n, int recordSize);
    // Locked. Replaces the buffer when it is smaller than the request (the capacity is then 0 until
    // setRecordSize); a larger buffer stays. Zeroes the whole buffer and empties the ring. False when the
    // memory is not there (the pool then has no buffer).
    virtual bool allocBuffer(int bytes);
    // Locked. Empties the ring, releases the buffer; buffer size and capacity 0. True.
    virtual bool freeBuffer();
    // Locked. setRecordSize(recordSize), then on success capacity = min(capacity, maxCapacity).
    virtual bool setRecordSize(int recordSize, int maxCapacity);
    // Locked. A negative size: false, nothing changes. Otherwise the record size becomes the argument;
    // when a buffer of at least one byte and at least the record size exists, the capacity becomes
    // buffer size / record size (unchanged for 0), the ring is emptied and the buffer zeroed: true.
    // Otherwise false and the capacity stays.
    virtual bool setRecordSize(int recordSize);
    // Locked. putRecord when a buffer exists, else false.
    virtual bool put(const QTXDataset* p_ds);
    // Locked. getRecord when the ring holds an image, else false and the dataset untouched.
    virtual bool get(QTXDataset* p_ds);
    // Locked. peek(p_ds, 0).
    virtual bool peekOldest(QTXDataset* p_ds);
    // Locked. Restores the n-th oldest image (0 the oldest) into the dataset; the pool is unchanged.
    // False for a null dataset, a negative n, no buffer, n >= count, or a refused restore.
    virtual bool peek(QTXDataset* p_ds, int n);
    // Locked. Overwrites the n-th oldest image with the dataset's image; false as for peek or when the
    // dataset refuses to write (the stored image is then untouched).
    virtual bool poke(const QTXDataset* p_ds, int n);
    // Locked. Restores the newest image, then empties the ring. When the restore fails the ring keeps its
    // images and the result is false.
    virtual bool getLastAndClear(QTXDataset* p_ds);
    // Locked. dropOldest.
    virtual void removeOldest();
    // Locked. Count and both indexes to 0.
    virtual void clear();
    virtual int getBufferSize() const;
    virtual int getCount() const;
    virtual int getFree() const;  // capacity - count
    virtual int getCapacity() const;
    virtual int getRecordSize() const;
    // Unlocked. Writes the dataset's image into the slot at the write index. In a full ring that slot is
    // the oldest image's, which the new image replaces only once the dataset has written it: a refused
    // write (an image larger than the record size, an incomplete dataset) leaves every stored image in
    // place. False for a null dataset, a capacity of 0 or a refused write.
    virtual bool putRecord(const QTXDataset* p_ds);
    // Unlocked. Restores the dataset from the oldest image; on success the image's bytes in the slot are
    // zeroed and the slot dropped (bytes past an image are never read, so they are left alone).
    // False for a null dataset, an empty ring or a refused restore (the image stays).
    virtual bool getRecord(QTXDataset* p_ds);
    // Unlocked. Drops the oldest image (when the count reaches 0 both indexes return to 0); returns the
    // previous read index.
    virtual int dropOldest();

    // Locked. Limits the ring to n slots without reallocating. False, nothing changed, when n is
    // negative, exceeds the slots the buffer holds (buffer size / record size), or the ring holds images.
    bool setCapacity(int n);

private:
    uint8_t* slot(int index) const { return p_pool_.get() + static_cast<size_t>(index) * recordSize_.load(); }
    // The slot of the n-th oldest image.
    int slotIndexOf(int n) const;
    void clearRing();

    std::unique_ptr<uint8_t[]> p_pool_;
    std::atomic<int32_t> bufferSize_{0};
    std::atomic<int32_t> count_{0};
    std::atomic<int32_t> recordSize_{0};
    std::atomic<int32_t> capacity_{0};
    int32_t writeIndex_ = 0;
    int32_t readIndex_ = 0;
    mutable CriticalSection lock_;
};
