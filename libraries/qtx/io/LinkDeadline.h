// One time-out over the several reads of a packet or a reply.
#pragma once

#include <chrono>

class LinkDeadline {
public:
    // timeoutMs negative: no limit.
    explicit LinkDeadline(int timeoutMs)
        : timeoutMs_(timeoutMs), end_(Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0))
    {}

    // The time-out left for the next read: negative stays without limit; an expired deadline
    // leaves 0, which times out at once unless the bytes are there.
    int left() const
    {
        if (timeoutMs_ < 0)
            return -1;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
        return ms > 0 ? static_cast<int>(ms) : 0;
    }

private:
    using Clock = std::chrono::steady_clock;

    int timeoutMs_;
    Clock::time_point end_;
};
