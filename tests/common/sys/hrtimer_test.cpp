/*
 * Checks the timer against real sleeps: elapsed time must grow, agree between units and begin anew
 * after a second start().
 */
#include "common/sys/HRTimer.h"

#include <gtest/gtest.h>

#include "common/sys/Thread.h"

namespace {

TEST(HRTimerTest, MeasuresIntervalsInFractionalUnits)
{
    ASSERT_TRUE(HRTimer::isValid());
    HRTimer timer;
    ASSERT_TRUE(timer.start());
    const double first = timer.elapsedMs();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1000.0);

    Thread::sleepMs(50);
    const double ms = timer.elapsedMs();
    const double us = timer.elapsedUs();
    // One millisecond less than the sleep allows for small differences between clocks.
    EXPECT_GE(ms, 49.0);
    // Read later, so at least as long; in the same unit scaled by 1000.
    EXPECT_GE(us, ms * 1000.0);
    EXPECT_LT(us, ms * 1000.0 + 1000000.0);
}

TEST(HRTimerTest, RestartCountsFromTheNewStart)
{
    HRTimer timer;
    timer.start();
    Thread::sleepMs(30);
    const double before = timer.elapsedMs();
    timer.start();
    // Holds as long as this reading follows the restart within the earlier 30 ms or so.
    EXPECT_LT(timer.elapsedMs(), before);
}

}  // namespace
