/*
 * Stores bytes in a ring in which head_ is the next slot to fill and tail_ the oldest byte. Both
 * are equal in an empty ring and in a full one, so count_ decides which it is. Block operations
 * take the lock and then move single bytes through put(), get() or peekAt(). A write ends by
 * checking the threshold, which releases a reader waiting on the event.
 */
#include "common/io/ByteFIFO.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <thread>

#include "common/sys/Event.h"

namespace {
// Enough wherever lock_ is held, since the lock already orders the accesses. The release stores in
// put() and get() pair with the acquire loads of the getters that take no lock.
constexpr auto kRelaxed = std::memory_order_relaxed;
}

ByteFIFO::ByteFIFO() = default;

ByteFIFO::ByteFIFO(int size)
{
    // Inside a constructor this runs ByteFIFO's own allocate(), not an override. A failure is not
    // reported here; the FIFO is then simply without a buffer.
    allocate(size);
}

ByteFIFO::~ByteFIFO()
{
    delete[] p_buf_;
}

bool ByteFIFO::allocate(int size)
{
    CriticalSectionGuard guard(lock_);
    // Takes the lock a second time, which works because it is re-entrant. It also zeroes size_ and
    // count_, so a failed allocation below leaves a consistent empty state.
    if (p_buf_ != nullptr)
        release();
    const int capacity = std::max(size, 0);
    // A ring of capacity 0 still gets a buffer, so that it counts as allocated.
    p_buf_ = new (std::nothrow) unsigned char[static_cast<std::size_t>(std::max(capacity, 1))]();
    if (p_buf_ == nullptr)
        return false;
    size_.store(capacity, kRelaxed);
    count_.store(0, kRelaxed);
    head_ = 0;
    tail_ = 0;
    return true;
}

bool ByteFIFO::release()
{
    CriticalSectionGuard guard(lock_);
    if (p_buf_ == nullptr)
        return false;
    delete[] p_buf_;
    p_buf_ = nullptr;
    size_.store(0, kRelaxed);
    count_.store(0, kRelaxed);
    head_ = 0;
    tail_ = 0;
    return true;
}

int ByteFIFO::write(const unsigned char* data, int n)
{
    if (data == nullptr || n < 0)
        return -1;
    CriticalSectionGuard guard(lock_);
    if (p_buf_ == nullptr)
        return -1;
    // With capacity 8, 6 bytes stored and n = 5, two bytes are stored and 2 is returned. The limit
    // keeps put() from reaching the case in which it drops the oldest byte.
    const int stored = std::min(n, size_.load(kRelaxed) - count_.load(kRelaxed));
    for (int i = 0; i < stored; ++i)
        put(data[i]);
    signalIfReached();
    return stored;
}

// Leaves the threshold event as it is, even when the count falls below the threshold;
// setThreshold(0) resets it.
int ByteFIFO::read(unsigned char* dst, int n)
{
    if (dst == nullptr || n < 0)
        return -1;
    CriticalSectionGuard guard(lock_);
    if (p_buf_ == nullptr)
        return -1;
    const int taken = std::min(n, count_.load(kRelaxed));
    for (int i = 0; i < taken; ++i)
        dst[i] = get();
    return taken;
}

unsigned char ByteFIFO::peekFirst()
{
    assert(p_buf_ != nullptr);
    if (p_buf_ == nullptr || count_.load(kRelaxed) == 0)
        return 0;
    return p_buf_[tail_];
}

unsigned char ByteFIFO::peekAt(int i)
{
    assert(p_buf_ != nullptr);
    // The range check also protects the modulo below: a ring of capacity 0 has count 0 and returns
    // here.
    if (p_buf_ == nullptr || i < 0 || i >= count_.load(kRelaxed))
        return 0;
    // Wraps past the end of the buffer: with size 8, tail_ 6 and i = 3 this is slot 1.
    return p_buf_[(tail_ + i) % size_.load(kRelaxed)];
}

int ByteFIFO::peek(unsigned char* dst, int n)
{
    if (dst == nullptr || n < 1)
        return 0;
    CriticalSectionGuard guard(lock_);
    if (p_buf_ == nullptr)
        return 0;
    const int copied = std::min(n, count_.load(kRelaxed));
    for (int i = 0; i < copied; ++i)
        dst[i] = peekAt(i);
    return copied;
}

void ByteFIFO::clear(bool all, int n)
{
    CriticalSectionGuard guard(lock_);
    if (p_buf_ == nullptr)
        return;
    if (all) {
        std::memset(p_buf_, 0, static_cast<std::size_t>(size_.load(kRelaxed)));
        count_.store(0, kRelaxed);
        head_ = 0;
        tail_ = 0;
        return;
    }
    // A negative n discards nothing and a large one stops at the stored bytes: with 3 stored, n =
    // 5 drops 3.
    const int dropped = std::clamp(n, 0, count_.load(kRelaxed));
    for (int i = 0; i < dropped; ++i)
        get();
}

// Without lock() held, the number may be out of date as soon as it is returned.
int ByteFIFO::getCount() const
{
    return count_.load(std::memory_order_acquire);
}

int ByteFIFO::getCapacity() const
{
    return size_.load(std::memory_order_acquire);
}

int ByteFIFO::find(unsigned char b)
{
    CriticalSectionGuard guard(lock_);
    if (p_buf_ == nullptr)
        return -1;
    const int count = count_.load(kRelaxed);
    for (int i = 0; i < count; ++i) {
        if (peekAt(i) == b)
            return i;
    }
    return -1;
}

void ByteFIFO::lock()
{
    lock_.enter();
}

void ByteFIFO::unlock()
{
    lock_.leave();
}

// Does not signal by itself, even if the threshold is already reached; the next write() or
// setThreshold() does.
void ByteFIFO::setEvent(ManualEvent* e)
{
    CriticalSectionGuard guard(lock_);
    p_event_.store(e, std::memory_order_release);
}

ManualEvent* ByteFIFO::getEvent() const
{
    return p_event_.load(std::memory_order_acquire);
}

void ByteFIFO::setThreshold(int n)
{
    CriticalSectionGuard guard(lock_);
    // Kept even without an event, so that one attached later works with it.
    threshold_ = n;
    ManualEvent* event = p_event_.load(kRelaxed);
    if (event == nullptr)
        return;
    if (n == 0) {
        event->reset();
        return;
    }
    const int count = count_.load(kRelaxed);
    // With 10 bytes stored, n = 4 sets the event now, while n = 20 leaves it as it is until a
    // write brings the count to 20.
    if (count > 0 && count >= n) {
        event->set();
        std::this_thread::yield();
    }
}

void ByteFIFO::put(unsigned char b)
{
    assert(p_buf_ != nullptr);
    const int size = size_.load(kRelaxed);
    if (p_buf_ == nullptr || size < 1)
        return;
    // In a full ring head_ equals tail_, so get() must free that slot before the new byte goes
    // into it.
    if (count_.load(kRelaxed) == size)
        get();
    p_buf_[head_] = b;
    count_.store(count_.load(kRelaxed) + 1, std::memory_order_release);
    head_ = head_ + 1 == size ? 0 : head_ + 1;
}

// On an empty ring the slot under tail_ already reads 0, so 0 is returned, the count stays at 0
// and both indexes go back to the start.
unsigned char ByteFIFO::get()
{
    assert(p_buf_ != nullptr);
    const int size = size_.load(kRelaxed);
    if (p_buf_ == nullptr || size < 1)
        return 0;
    const unsigned char b = p_buf_[tail_];
    // Keeps the rule that a slot without a stored byte reads 0.
    p_buf_[tail_] = 0;
    tail_ = tail_ + 1 == size ? 0 : tail_ + 1;
    int count = count_.load(kRelaxed);
    if (count > 0)
        --count;
    count_.store(count, std::memory_order_release);
    if (count == 0) {
        head_ = 0;
        tail_ = 0;
    }
    return b;
}

// Expects the caller to hold the lock, as it reads threshold_ and uses the event.
void ByteFIFO::signalIfReached()
{
    ManualEvent* event = p_event_.load(kRelaxed);
    if (threshold_ > 0 && count_.load(kRelaxed) >= threshold_ && event != nullptr) {
        event->set();
        // Gives the woken reader a chance to run at once.
        std::this_thread::yield();
    }
}
