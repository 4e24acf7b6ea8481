/*
 * Stores points in an array used as a ring: head_ is the slot of the oldest point, tail_ the next
 * slot to write, and both wrap at the capacity. They are equal when the ring is empty and also
 * when it is full, so count_ tells the two apart.
 */
#include "qtx2gui/source/graph/PEPointBuffer.h"

#include <algorithm>

PEPointBuffer::PEPointBuffer(int capacity, PEPoint defaultPoint)
{
    resize(capacity, defaultPoint);
}

PEPointBuffer::PEPointBuffer(const PEPointBuffer& other)
{
    *this = other;
}

PEPointBuffer& PEPointBuffer::operator=(const PEPointBuffer& other)
{
    // Without this, the resize below would empty the ring that is being copied.
    if (this == &other)
        return *this;
    // The count becomes the capacity: 3 points from a ring of 10 give a full ring of 3.
    resize(other.count_, other.default_);
    for (int i = 0; i < other.count_; ++i)
        tryPush(other.get(i));
    return *this;
}

void PEPointBuffer::resize(int n, PEPoint defaultPoint)
{
    const int wanted = std::max(0, n);
    if (wanted != capacity_) {
        points_.reset(wanted > 0 ? new PEPoint[static_cast<std::size_t>(wanted)] : nullptr);
        capacity_ = wanted;
    }
    default_ = defaultPoint;
    count_ = head_ = tail_ = 0;
    std::fill_n(points_.get(), capacity_, default_);
}

bool PEPointBuffer::push(PEPoint p)
{
    if (!points_)
        return false;
    // Popping first moves head_ off the slot that tail_ is about to overwrite.
    if (count_ == capacity_)
        pop();
    points_[static_cast<std::size_t>(tail_)] = p;
    ++count_;
    tail_ = (tail_ + 1) % capacity_;
    return true;
}

bool PEPointBuffer::tryPush(PEPoint p)
{
    if (!points_ || count_ == capacity_)
        return false;
    points_[static_cast<std::size_t>(tail_)] = p;
    ++count_;
    tail_ = (tail_ + 1) % capacity_;
    return true;
}

PEPoint PEPointBuffer::pop()
{
    if (!points_ || count_ == 0)
        return default_;
    const PEPoint p = points_[static_cast<std::size_t>(head_)];
    points_[static_cast<std::size_t>(head_)] = default_;
    head_ = (head_ + 1) % capacity_;
    --count_;
    if (count_ == 0)
        head_ = tail_ = 0;
    return p;
}

PEPoint PEPointBuffer::get(int i) const
{
    if (!points_ || i < 0 || i >= count_)
        return default_;
    // With capacity 4, head_ 3 and i 2, slot 5 wraps to 1; one subtraction is enough because i is
    // below the capacity.
    int slot = head_ + i;
    if (slot >= capacity_)
        slot -= capacity_;
    return points_[static_cast<std::size_t>(slot)];
}

void PEPointBuffer::set(int i, PEPoint p)
{
    if (!points_ || i < 0 || i >= count_)
        return;
    int slot = head_ + i;
    if (slot >= capacity_)
        slot -= capacity_;
    points_[static_cast<std::size_t>(slot)] = p;
}
