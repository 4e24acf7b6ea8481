#pragma once

#include <memory>

// A fixed-capacity ring of points. There is no removal: once full, the ring refuses points until it is
// cleared. Positions that hold nothing read as the fill point.
template <class T>
class RingBuffer {
public:
    RingBuffer() = default;
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    // When n differs from the capacity, frees the array and allocates n points (none when n <= 0).
    // In every case stores the fill point, empties the ring and sets every element to the fill point.
    void setCapacity(int n, const T& fill)
    {
        if (n != capacity_) {
            p_data_.reset();
            capacity_ = 0;
            if (n > 0) {
                p_data_ = std::make_unique<T[]>(static_cast<size_t>(n));
                capacity_ = n;
            }
        }
        fill_ = fill;
        clear();
        for (int i = 0; i < capacity_; ++i) {
            p_data_[i] = fill_;
        }
    }

    // False when there is no array or the ring is full.
    bool push(const T& point)
    {
        if (!p_data_ || count_ >= capacity_) {
            return false;
        }
        p_data_[tail_] = point;
        ++count_;
        tail_ = (tail_ + 1 >= capacity_) ? 0 : tail_ + 1;
        return true;
    }

    // A copy of the i-th point from the head; the fill point when i is outside the points held.
    T getAt(int i) const
    {
        if (!p_data_ || i < 0 || i >= count_) {
            return fill_;
        }
        int pos = head_ + i;
        if (pos >= capacity_) {
            pos -= capacity_;
        }
        return p_data_[pos];
    }

    void clear()
    {
        count_ = 0;
        head_ = 0;
        tail_ = 0;
    }

    int getCount() const { return count_; }
    int getCapacity() const { return capacity_; }
    bool isFull() const { return count_ >= capacity_; }
    const T& getFill() const { return fill_; }

private:
    std::unique_ptr<T[]> p_data_;
    int capacity_ = 0;
    int count_ = 0;
    int head_ = 0;
    int tail_ = 0;
    T fill_{};
};
