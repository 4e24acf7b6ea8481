#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "qtx2gui/source/ui/qtxview/AvgPowerCalc.h"

namespace {

struct FakeTick {
    uint32_t now = 0;
    AvgPowerCalc::TickSource source()
    {
        return [this] { return now; };
    }
};

}  // namespace

TEST(AvgPowerCalc, WindowsOfOneChannel)
{
    struct Step {
        uint32_t tick;
        double x;
        double expected;
    };
    // A 10 s window: the first call closes the window that began at tick 0 and shows its own value; the
    // values inside a window are averaged when the next window closes (the opening and closing values are
    // not part of it).
    const Step steps[] = {
        {50000, 4.0, 4.0},  {51000, 1.0, 4.0}, {52000, 3.0, 4.0}, {59999, 5.0, 4.0},
        {60000, 99.0, 3.0}, {61000, 7.0, 3.0}, {75000, 1.0, 7.0}, {90000, 8.0, 8.0},
    };
    FakeTick tick;
    AvgPowerCalc calc(tick.source());
    calc.reset(10);
    for (const Step& s : steps) {
        tick.now = s.tick;
        EXPECT_DOUBLE_EQ(s.expected, calc.addSample(0, s.x)) << s.tick;
    }
}

TEST(AvgPowerCalc, ChannelsWrapZeroWindowAndTimeZero)
{
    FakeTick tick;
    AvgPowerCalc calc(tick.source());
    calc.reset(10);
    tick.now = 100000;
    EXPECT_DOUBLE_EQ(1.0, calc.addSample(5, 1.0));
    EXPECT_DOUBLE_EQ(2.0, calc.addSample(6, 2.0)) << "row 6 has its own channel";
    EXPECT_DOUBLE_EQ(1.0, calc.addSample(5, 9.0));

    // The tick wraps around inside a window: still inside it.
    calc.reset(10);
    tick.now = 0xFFFFF000u;
    EXPECT_DOUBLE_EQ(2.0, calc.addSample(0, 2.0));
    tick.now = 0x00000100u;  // 4352 ms later
    EXPECT_DOUBLE_EQ(2.0, calc.addSample(0, 6.0));
    tick.now = 0x00002800u;  // 14336 ms after the window opened
    EXPECT_DOUBLE_EQ(6.0, calc.addSample(0, 0.0));

    // A window of 0 s: every call closes an empty window and shows its own value.
    calc.reset(0);
    for (double x : {3.0, 8.0, -1.0})
        EXPECT_DOUBLE_EQ(x, calc.addSample(3, x));

    // At tick 0 (a clock just started) no window has ended: the first channel shows its seed, the next
    // one nothing yet.
    calc.reset(10);
    tick.now = 0;
    EXPECT_DOUBLE_EQ(5.0, calc.addSample(0, 5.0));
    EXPECT_DOUBLE_EQ(0.0, calc.addSample(1, 7.0));

    // Rows without a channel show the instantaneous value.
    EXPECT_DOUBLE_EQ(12.5, calc.addSample(110, 12.5));
    EXPECT_DOUBLE_EQ(-2.0, calc.addSample(-1, -2.0));

    // The default tick is a boot-based millisecond clock.
    const uint32_t a = AvgPowerCalc::monotonicTickMs();
    const uint32_t b = AvgPowerCalc::monotonicTickMs();
    EXPECT_LE(b - a, 1000u);
}
