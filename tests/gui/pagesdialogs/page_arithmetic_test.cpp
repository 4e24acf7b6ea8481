// The arithmetic beside the configuration pages, as tables without a window: display data rates and run
// times, the transient detection limits and texts, the sweep step units and the line-section conversions.

#include "gui/GuiTestSupport.h"

#include "qtx/source/SweepCfgObj.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/ui/pagesdialogs/CArcDetectPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CFreeRunPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CLineSecPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"

#include <climits>
#include <string>

namespace {

// Checks the pages' calculations by calling plain functions with fixed inputs, mostly rows of a
// table that a loop walks through. The tests share no state and can run in any order. The rows sit
// on the edges of each rule: limits, rounding points, unit changes, zero and values beyond 32
// bits. The checks do not stop at a failure, and in the loops the message names the input of the
// failing row.
TEST(FreeRunArithmetic, DisplayDataRateIsNormalised)
{
    // Results stay within 2 to 600000. The rows round to the nearest 100 below 1000 and to the
    // nearest 1000 from there on, halves upward: 150 gives 200, 1049 gives 1000. INT_MAX must
    // reach the upper limit although adding 500 to round it would overflow an int.
    const struct {
        int typed;
        int stored;
    } cases[] = {{1, 2},           {0, 2},           {100, 100},        {149, 100},   {150, 200},
                 {250, 300},       {1000, 1000},     {1049, 1000},      {1234, 1000}, {1500, 2000},
                 {700000, 600000}, {999999, 600000}, {INT_MAX, 600000}, {-5, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(c.stored, normalizeDisplayDataRate(c.typed)) << c.typed;
}

TEST(FreeRunArithmetic, RunTimeIsShownInItsLargestUnit)
{
    // A unit is used once the time amounts to at least 1 of it, so 90000 ms is 1.5 minutes. The
    // last row is 599999999400000 ms, which needs the 64-bit factor; divided by 3600000 it is
    // 166666666.5 hours.
    const struct {
        int64_t ms;
        const char* text;
    } cases[] = {{999, "999 milliseconds"}, {1500, "1.5 seconds"},
                 {50 * 1000, "50 seconds"}, {90000, "1.5 minutes"},
                 {3600000, "1 hours"},      {int64_t{600000} * 999999999, "166666666.5 hours"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.text, formatRunTime(c.ms)) << c.ms;
}

TEST(FreeRunArithmetic, CountThatFitsTheFreeSpace)
{
    // 100 MB of 100-byte records: 1048576 datasets, in whole thousands; never more than the record holds.
    EXPECT_EQ(1048000, fittingDatasetCount(100, 100, 2000000));
    // Here the third argument is the smaller bound, so the free space does not matter.
    EXPECT_EQ(500000, fittingDatasetCount(100, 100, 500000));
    // 1048576 / 10000 is 104.8, cut to 104. Cutting to whole thousands would leave 0, so small
    // counts are kept as they are.
    EXPECT_EQ(104, fittingDatasetCount(1, 10000, 2000000));
}

TEST(PageNumbers, IntegersSaturateInsteadOfWrapping)
{
    EXPECT_EQ(INT_MAX, scanIntSaturated("99999999999999999999"));
    EXPECT_EQ(INT_MIN, scanIntSaturated("-99999999999"));
    // Leading blanks are skipped and reading stops at the first character that is no digit.
    EXPECT_EQ(42, scanIntSaturated("  42abc"));
    // Starts as true so that the check below proves the function cleared it.
    bool ok = true;
    EXPECT_EQ(0, scanIntSaturated("", &ok));
    EXPECT_FALSE(ok);
    // Converting a double outside int's range is undefined in C++, so the limit has to be applied
    // before the cast.
    EXPECT_EQ(INT_MAX, saturateToInt(1e300));
    EXPECT_EQ(120, saturateToInt(120.9));
    EXPECT_EQ(INT_MAX, saturateToInt(int64_t{5000000000}));
}

TEST(ArcArithmetic, MinimumPeriodPerLowestFrequency)
{
    // Indexed by the loop up to NUM_REF_FREQS, so a frequency added there needs its period here,
    // in the same order.
    const int64_t expected[] = {1000, 800, 400, 58, 29, 25, 25};
    for (int i = 0; i < arcpage::NUM_REF_FREQS; ++i)
        EXPECT_EQ(expected[i], arcpage::minPeriodNs(arcpage::refFreqHz(i))) << i;
    // A stored index outside the table counts as 300 kHz.
    for (int index : {-1, 7, 1000})
        EXPECT_EQ(300000u, arcpage::refFreqHz(index));
    EXPECT_EQ(1000, arcpage::minPeriodNs(arcpage::refFreqHz(99)));
    // A frequency that is not in the table gets the same period as 300 kHz.
    EXPECT_EQ(1000, arcpage::minPeriodNs(999999999));
}

TEST(ArcArithmetic, WindowLimitsFollowThePeriod)
{
    // The window spans 10 to 1000 periods: 1000 to 100000 ns for 100 ns.
    EXPECT_EQ(1000, arcpage::minWindowNs(100));
    EXPECT_EQ(100000, arcpage::maxWindowNs(100));
    // Ten periods would be 200 ns, but the window never goes below 250 ns.
    EXPECT_EQ(250, arcpage::minWindowNs(20));
    EXPECT_EQ(20000, arcpage::maxWindowNs(20));
    // 1000 periods would be 5000000000 ns; the limit is one second.
    EXPECT_EQ(1000000000, arcpage::maxWindowNs(5000000));
}

TEST(ArcArithmetic, EnteredTimesAreWholeNanosecondsIn64Bits)
{
    EXPECT_EQ(25, arcpage::enteredTimeNs(25, arcpage::e_ns));
    EXPECT_EQ(1500, arcpage::enteredTimeNs(1.5, arcpage::e_us));
    // The result exceeds 32 bits, so the calculation must not pass through an int.
    EXPECT_EQ(9999990000, arcpage::enteredTimeNs(9999.99, arcpage::e_ms));
    EXPECT_EQ(12, arcpage::enteredTimeNs(12.4, -1));  // no unit selected: ns
    EXPECT_EQ(0, arcpage::enteredTimeNs(0, arcpage::e_ms));
}

TEST(ArcArithmetic, TimeGoesIntoTheEditInTheLargestExactUnit)
{
    // A larger unit is taken only if the value is at least 1 in it and stays short: 51200 ns
    // becomes 51.2 us, but 1234 ns is not written as 1.234 us.
    const struct {
        int64_t ns;
        const char* text;
        int unit;
    } cases[] = {{25, "25", arcpage::e_ns},      {100, "100", arcpage::e_ns},
                 {1000, "1", arcpage::e_us},     {1234, "1234", arcpage::e_ns},
                 {51200, "51.2", arcpage::e_us}, {1000000, "1", arcpage::e_ms},
                 {500000, "500", arcpage::e_us}, {1000000000, "1000", arcpage::e_ms}};
    for (const auto& c : cases) {
        std::string text;
        int unit = -1;
        arcpage::timeForEdit(c.ns, text, unit);
        EXPECT_EQ(c.text, text) << c.ns;
        EXPECT_EQ(c.unit, unit) << c.ns;
    }
}

TEST(ArcArithmetic, LimitFrequencyAndSplitTexts)
{
    EXPECT_EQ("25 ns ", arcpage::limitTimeText(25));
    EXPECT_EQ("500 us ", arcpage::limitTimeText(500000));
    EXPECT_EQ("1000 ms ", arcpage::limitTimeText(1000000000));
    // A period of zero gives 0 instead of a division by zero.
    EXPECT_EQ("0 MHz", arcpage::sampleFreqText(0));
    EXPECT_EQ("10 MHz", arcpage::sampleFreqText(100));
    EXPECT_EQ("40 MHz", arcpage::sampleFreqText(25));
    EXPECT_EQ("2 kHz", arcpage::sampleFreqText(500000));
    // The buffer spans 2048 periods: 2048 * 100 ns = 204.8 us, of which 25% is 51.2 us.
    EXPECT_EQ("25% of data buffer post-trigger (51.2 us) and\r\n75% pre-trigger (153.6 us)",
              arcpage::splitText(100, 25));
    // A share above 100 counts as 100, which leaves no time before the trigger.
    EXPECT_EQ("100% of data buffer post-trigger (204.8 us) and\r\n0% pre-trigger (0 ns)",
              arcpage::splitText(100, 250));
}

TEST(SweepArithmetic, StepUnitFollowsTheMagnitude)
{
    const struct {
        uint32_t hz;
        const char* text;
        int unit;
    } cases[] = {{999, "999", StringUtil::e_funitsHz},
                 {1000, "1", StringUtil::e_funitskHz},
                 {2500000, "2.5", StringUtil::e_funitsMHz},
                 {0, "0", StringUtil::e_funitsHz},
                 {60, "60", StringUtil::e_funitsHz}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.unit, sweepStepUnit(c.hz)) << c.hz;
        EXPECT_EQ(c.text, sweepStepText(c.hz, sweepStepUnit(c.hz))) << c.hz;
    }
}

TEST(SweepArithmetic, StepAndPointCountAgree)
{
    EXPECT_EQ(1001u, calcNumPts(1000000, 2000000, 1000));
    // Three points enclose two steps, so the 1 MHz span is halved.
    EXPECT_EQ(500000u, calcStepFreq(1000000, 2000000, 3));
    // 333 whole steps fit, plus the starting point. The last point is 1999000 Hz, short of the
    // stop frequency.
    EXPECT_EQ(334u, calcNumPts(1000000, 2000000, 3000));
}

TEST(LineSectionArithmetic, Conversions)
{
    // A zero velocity or impedance gives 0 where the formula would divide by it. The permittivity
    // is 1 / vel² and does not depend on the impedance.
    const struct {
        double z0;
        double vel;
        const char* l;
        const char* c;
        const char* er;
    } cases[] = {{50, 1, "1.667", "0.667", "1"},
                 {50, 0.5, "3.333", "1.333", "4"},
                 {50, 0, "0", "0", "0"},
                 {0, 1, "0", "0", "1"}};
    for (const auto& k : cases) {
        EXPECT_EQ(k.l, StringUtil::formatDouble(linesec::inductance(k.z0, k.vel), 0, 3))
            << k.z0 << " " << k.vel;
        EXPECT_EQ(k.c, StringUtil::formatDouble(linesec::capacitance(k.z0, k.vel), 0, 3))
            << k.z0 << " " << k.vel;
        EXPECT_EQ(k.er, StringUtil::formatDouble(linesec::permittivity(k.vel), 0, 3)) << k.vel;
    }
    EXPECT_DOUBLE_EQ(0.5, linesec::phaseVelocity(4));
    EXPECT_DOUBLE_EQ(0.0, linesec::phaseVelocity(0));
    // The inputs are rounded to seven decimals, hence the tolerance.
    EXPECT_NEAR(50.0, linesec::impedance(1.6666667, 0.6666667), 1e-4);
    EXPECT_DOUBLE_EQ(0.0, linesec::impedance(1.0, 0.0));
}

}  // namespace
