/*
 * Stores dataset images in one byte buffer used as a ring. A new pool has capacity 0 and refuses
 * each put until allocate, allocateUntouched, or allocBuffer followed by setRecordSize has given
 * it a buffer and a record size. put and get take the lock and hand over to putRecord and
 * getRecord, which convert through the dataset's toRaw and fromRaw and use dropOldest to move the
 * read index on. The counters are atomics for the unlocked size getters; the two indexes are plain
 * integers and rely on the lock or on the caller of the unlocked primitives.
 */
#include "qtx/source/QTXDataPool.h"

#include <cassert>
#include <climits>
#include <cstring>
#include <new>

#include "qtx/source/QTXDataset.h"

QTXDataPool::QTXDataPool() = default;

QTXDataPool::~QTXDataPool()
{
    p_pool_.reset();
}

int QTXDataPool::serialize(uint8_t*, int)
{
    return 0;
}

int QTXDataPool::deserialize(const uint8_t*, int)
{
    return 0;
}

int QTXDataPool::size()
{
    return 0;
}

void QTXDataPool::setDefaults()
{
    CriticalSectionGuard guard(lock_);
    clear();
}

bool QTXDataPool::isValid()
{
    return bufferSize_.load() >= 1 && recordSize_.load() >= 1;
}

void QTXDataPool::copy(const MCObject&) {}

bool QTXDataPool::equals(const MCObject&)
{
    return false;
}

bool QTXDataPool::allocate(int n, int recordSize)
{
    CriticalSectionGuard guard(lock_);
    // The product is formed in 64 bits, since 50000 x 50000 = 2500000000 would overflow a 32-bit
    // int.
    const long long bytes = static_cast<long long>(n) * recordSize;
    if (n < 0 || recordSize < 0 || bytes > INT_MAX) {
        return false;
    }
    return allocBuffer(static_cast<int>(bytes)) && setRecordSize(recordSize);
}

bool QTXDataPool::allocateUntouched(int n, int recordSize)
{
    CriticalSectionGuard guard(lock_);
    const long long bytes = static_cast<long long>(n) * recordSize;
    if (n < 0 || recordSize < 0 || bytes > INT_MAX) {
        return false;
    }
    if (bufferSize_.load() < bytes) {
        freeBuffer();
        std::unique_ptr<uint8_t[]> p_new(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
        if (!p_new) {
            return false;
        }
        p_pool_ = std::move(p_new);
        bufferSize_.store(static_cast<int32_t>(bytes));
    }
    recordSize_.store(recordSize);
    // The capacity comes from the whole buffer, not from n: a kept buffer of 1000 bytes with
    // 100-byte records gives 10 slots even if n was 5.
    capacity_.store(recordSize > 0 ? bufferSize_.load() / recordSize : 0);
    clearRing();
    return true;
}

bool QTXDataPool::allocBuffer(int bytes)
{
    CriticalSectionGuard guard(lock_);
    if (bufferSize_.load() < bytes) {
        // The old buffer goes before the new one is requested, so the two never take memory
        // together; a failed request therefore leaves the pool with none.
        freeBuffer();
        std::unique_ptr<uint8_t[]> p_new(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
        if (!p_new) {
            return false;
        }
        p_pool_ = std::move(p_new);
        bufferSize_.store(bytes);
    }
    if (p_pool_) {
        std::memset(p_pool_.get(), 0, static_cast<size_t>(bufferSize_.load()));
    }
    clearRing();
    return true;
}

bool QTXDataPool::freeBuffer()
{
    CriticalSectionGuard guard(lock_);
    clearRing();
    p_pool_.reset();
    bufferSize_.store(0);
    capacity_.store(0);
    return true;
}

bool QTXDataPool::setRecordSize(int recordSize, int maxCapacity)
{
    CriticalSectionGuard guard(lock_);
    if (!setRecordSize(recordSize)) {
        return false;
    }
    if (maxCapacity < 0) {
        maxCapacity = 0;
    }
    // The ring has just been emptied, so the capacity can shrink without leaving an image or an
    // index beyond the new end.
    if (capacity_.load() > maxCapacity) {
        capacity_.store(maxCapacity);
    }
    return true;
}

bool QTXDataPool::setRecordSize(int recordSize)
{
    CriticalSectionGuard guard(lock_);
    if (recordSize < 0) {
        return false;
    }
    // Stored ahead of the buffer test, so the new size stays recorded even when a missing or too
    // small buffer makes the result false.
    recordSize_.store(recordSize);
    const int bytes = bufferSize_.load();
    if (!p_pool_ || bytes < 1 || bytes < recordSize) {
        return false;
    }
    if (recordSize > 0) {
        capacity_.store(bytes / recordSize);
    }
    clearRing();
    std::memset(p_pool_.get(), 0, static_cast<size_t>(bytes));
    return true;
}

bool QTXDataPool::put(const QTXDataset* p_ds)
{
    CriticalSectionGuard guard(lock_);
    return p_pool_ != nullptr && putRecord(p_ds);
}

bool QTXDataPool::get(QTXDataset* p_ds)
{
    CriticalSectionGuard guard(lock_);
    return count_.load() >= 1 && getRecord(p_ds);
}

bool QTXDataPool::peekOldest(QTXDataset* p_ds)
{
    return peek(p_ds, 0);
}

int QTXDataPool::slotIndexOf(int n) const
{
    // Callers check that n is below the count, so the capacity is not 0 here. With read index 3, n
    // = 2 and capacity 4 the slot is 5 % 4 = 1.
    return static_cast<int>((static_cast<long long>(readIndex_) + n) % capacity_.load());
}

bool QTXDataPool::peek(QTXDataset* p_ds, int n)
{
    CriticalSectionGuard guard(lock_);
    if (p_ds == nullptr || n < 0 || !p_pool_ || n >= count_.load()) {
        return false;
    }
    return p_ds->fromRaw(slot(slotIndexOf(n)), recordSize_.load()) > 0;
}

bool QTXDataPool::poke(const QTXDataset* p_ds, int n)
{
    CriticalSectionGuard guard(lock_);
    if (p_ds == nullptr || n < 0 || !p_pool_ || n >= count_.load()) {
        return false;
    }
    return p_ds->toRaw(slot(slotIndexOf(n)), recordSize_.load()) > 0;
}

bool QTXDataPool::getLastAndClear(QTXDataset* p_ds)
{
    CriticalSectionGuard guard(lock_);
    // In an empty ring this asks for n = -1, which peek refuses, so the result is false.
    if (!peek(p_ds, count_.load() - 1)) {
        return false;
    }
    clear();
    return true;
}

void QTXDataPool::removeOldest()
{
    CriticalSectionGuard guard(lock_);
    dropOldest();
}

void QTXDataPool::clear()
{
    CriticalSectionGuard guard(lock_);
    clearRing();
}

int QTXDataPool::getBufferSize() const
{
    return bufferSize_.load();
}

int QTXDataPool::getCount() const
{
    return count_.load();
}

int QTXDataPool::getFree() const
{
    // The two counters are read one after the other without the lock, so a change in between could
    // make the difference negative; 0 is returned then.
    const int free = capacity_.load() - count_.load();
    return free > 0 ? free : 0;
}

int QTXDataPool::getCapacity() const
{
    return capacity_.load();
}

int QTXDataPool::getRecordSize() const
{
    return recordSize_.load();
}

bool QTXDataPool::putRecord(const QTXDataset* p_ds)
{
    const int capacity = capacity_.load();
    if (p_ds == nullptr || capacity == 0) {
        return false;
    }
    assert(p_pool_ != 0);
    // In a full ring the write index is the read index: the new image lands on the oldest one, and
    // toRaw writes nothing when it refuses, so a refused put loses nothing.
    if (p_ds->toRaw(slot(writeIndex_), recordSize_.load()) <= 0) {
        return false;
    }
    const int count = count_.load();
    if (count == capacity) {
        dropOldest();
    }
    // The count is read again because dropOldest may have lowered it. In a full ring of 3 with
    // both indexes at 1, dropOldest moves the read index to 2 and the count to 2; then the count
    // returns to 3 and the write index becomes 2.
    count_.store(count_.load() + 1);
    writeIndex_ = writeIndex_ + 1 == capacity ? 0 : writeIndex_ + 1;
    return true;
}

bool QTXDataPool::getRecord(QTXDataset* p_ds)
{
    if (p_ds == nullptr || count_.load() == 0) {
        return false;
    }
    assert(p_pool_ != 0);
    uint8_t* p_slot = slot(readIndex_);
    const int recordSize = recordSize_.load();
    const int read = p_ds->fromRaw(p_slot, recordSize);
    if (read <= 0) {
        return false;
    }
    std::memset(p_slot, 0, static_cast<size_t>(read));
    dropOldest();
    return true;
}

int QTXDataPool::dropOldest()
{
    const int previous = readIndex_;
    const int capacity = capacity_.load();
    readIndex_ = capacity > 0 && readIndex_ + 1 < capacity ? readIndex_ + 1 : 0;
    const int count = count_.load();
    if (count > 0) {
        count_.store(count - 1);
    }
    // A put into a full ring of capacity 1 also passes here: both indexes become 0, and putRecord
    // then wraps its write index back to 0.
    if (count_.load() == 0) {
        readIndex_ = 0;
        writeIndex_ = 0;
    }
    return previous;
}

bool QTXDataPool::setCapacity(int n)
{
    CriticalSectionGuard guard(lock_);
    const int recordSize = recordSize_.load();
    // Slots are counted from the buffer, not from the present capacity, so a limit set earlier can
    // be raised again. A ring with images is refused because they are laid out to wrap at the old
    // capacity.
    const int slots = recordSize > 0 ? bufferSize_.load() / recordSize : 0;
    if (n < 0 || n > slots || count_.load() > 0) {
        return false;
    }
    capacity_.store(n);
    clearRing();
    return true;
}

void QTXDataPool::clearRing()
{
    count_.store(0);
    writeIndex_ = 0;
    readIndex_ = 0;
}
