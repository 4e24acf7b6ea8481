/*
 * Measures intervals as differences of steady-clock readings in nanoseconds, so setting the wall
 * clock does not disturb them.
 */
#include "common/sys/HRTimer.h"

#include <chrono>

std::int64_t HRTimer::now()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

bool HRTimer::start()
{
    start_ = now();
    return true;
}

double HRTimer::elapsedUs() const
{
    // 2500 counts give 2.5 µs.
    return static_cast<double>(now() - start_) * 1000000.0 / static_cast<double>(FREQUENCY);
}

double HRTimer::elapsedMs() const
{
    return static_cast<double>(now() - start_) * 1000.0 / static_cast<double>(FREQUENCY);
}
