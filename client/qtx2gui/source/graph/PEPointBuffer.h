#pragma once

#include "qtx2gui/source/graph/PEPoint.h"

#include <memory>

// A ring of points: pushing into a full ring drops the oldest point. Freed slots hold the default point,
// which is also what reading beyond the count gives.
class PEPointBuffer {
public:
    PEPointBuffer() = default;
    explicit PEPointBuffer(int capacity, PEPoint defaultPoint = PEPoint());
    PEPointBuffer(const PEPointBuffer& other);
    // Sizes this ring to the other's count and pushes its points, oldest first.
    PEPointBuffer& operator=(const PEPointBuffer& other);

    // Reallocates when n differs from the capacity (no storage for n <= 0), then stores the default
    // point, empties the ring and fills every slot with the default point.
    void resize(int n, PEPoint defaultPoint);
    void setCapacity(int n) { resize(n, default_); }

    // False without storage; drops the oldest point when full.
    bool push(PEPoint p);
    // False without storage or when full.
    bool tryPush(PEPoint p);
    // The oldest point (the default point when empty); its slot gets the default point.
    PEPoint pop();
    // The i-th oldest point; the default point outside 0 to count - 1.
    PEPoint get(int i) const;
    // Replaces the i-th oldest point; nothing outside 0 to count - 1.
    void set(int i, PEPoint p);

    int getCapacity() const { return capacity_; }
    int getCount() const { return count_; }
    int getFree() const { return capacity_ - count_; }
    PEPoint getDefault() const { return default_; }

private:
    std::unique_ptr<PEPoint[]> points_;
    int capacity_ = 0;
    int count_ = 0;
    int head_ = 0;
    int tail_ = 0;
    PEPoint default_;
};
