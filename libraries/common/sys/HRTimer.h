#pragma once

#include <cstdint>

// Interval timer over the monotonic high-resolution clock, for pacing polling loops and redraws.
// A timer belongs to one thread; it is not locked.
class HRTimer {
public:
    HRTimer() = default;

    // Takes the current count as the start; true when the clock could be read.
    bool start();
    // Time since start in microseconds / milliseconds, not truncated to whole units. Before the
    // first start the time counts from counter value 0.
    double elapsedUs() const;
    double elapsedMs() const;

    // The clock is usable (always on this platform).
    static bool isValid() { return true; }
    // Counts per second of the clock.
    static std::int64_t frequency() { return FREQUENCY; }

private:
    static constexpr std::int64_t FREQUENCY = 1000000000;  // nanosecond counts
    static std::int64_t now();

    std::int64_t start_ = 0;
};
