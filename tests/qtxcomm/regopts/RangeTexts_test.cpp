// The words in which notices and refusals give a range: both ends, or the one end a page sets, never the end
// of a type as a number; and the numbers of an edit's ends as they are typed.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "qtx2gui/source/regopts/ValueRange.h"

TEST(RangeTexts, ARangeIsWordedByTheEndsItsPageSets)
{
    struct Whole {
        int64_t min;
        int64_t max;
        const char* range;
        int64_t value;
        const char* warning;
    };
    const Whole wholes[] = {
        {2, 20000, "2 to 20000", 1, "The count (1) must be between 2 and 20000."},
        {7, 7, "only 7", 4, "The count (4) must be 7."},
        {0, INT32_MAX, "at least 0", -1, "The count (-1) must be at least 0."},
        {1, INT64_MAX, "at least 1", 0, "The count (0) must be at least 1."},
        {INT64_MIN, 16, "at most 16", 17, "The count (17) must be at most 16."},
        {INT32_MIN, INT32_MAX, "any whole number", INT64_MAX,
         "The count (9223372036854775807) must be a whole number."},
    };
    for (const Whole& c : wholes) {
        SCOPED_TRACE(c.range);
        const ValueRange range{"Test", "count", c.min, c.max, betweenWarning};
        EXPECT_EQ(c.range, rangeText(range));
        EXPECT_EQ(c.warning, range.refusal(c.value));
    }
    struct Real {
        double min;
        double max;
        const char* range;
        double value;
        const char* warning;
    };
    const Real reals[] = {
        {-999.999, 999.999, "-999.999 to 999.999", -1000,
         "The level (-1000) must be between -999.999 and 999.999."},
        {0, REAL_NO_MAX, "at least 0", -5, "The level (-5) must be at least 0."},
        {-REAL_NO_MAX, 1e-6, "at most 1e-06", 1, "The level (1) must be at most 1e-06."},
        {-REAL_NO_MAX, REAL_NO_MAX, "any number a float holds", 1e39,
         "The level (1e+39) must be a number a float holds."},
    };
    for (const Real& c : reals) {
        SCOPED_TRACE(c.range);
        const RealRange range{"Test", "level", c.min, c.max, betweenWarning};
        EXPECT_EQ(c.range, rangeText(range));
        EXPECT_EQ(c.warning, range.refusal(c.value));
    }
}

// A value held at the end of a float is told in words, as its range is.
TEST(RangeTexts, AValueHeldAtTheEndOfAFloatIsToldInWords)
{
    OutOfRange found;
    found.realRange = RealRange{"Time Plot", "end of the y range", -REAL_NO_MAX, REAL_NO_MAX, betweenWarning};
    found.storedReal = -1e39;
    found.takenReal = -REAL_NO_MAX;
    EXPECT_EQ(
        "The stored setting \"end of the y range\" of the Time Plot page (-1e+39) is outside the range the page "
        "accepts (any number a float holds); the lowest number a float holds is used.",
        outOfRangeNotice(found));
}

// The ends of an edit are the numbers its text reads back as, and a range writes them as typed: all six
// decimals of 999.999999, a float's 1e-06 as 1e-06.
TEST(RangeTexts, AnEditsEndsAreTheNumbersTypedAndAreWrittenAsTyped)
{
    EXPECT_EQ(999.999999, numericEditGreatest(3, 6));
    EXPECT_EQ(999.999, numericEditGreatest(3, 3));
    EXPECT_EQ(99999.0, numericEditGreatest(5, 0));
    EXPECT_EQ(0.000001, numericEditLeast(6));
    EXPECT_EQ(1.0, numericEditLeast(0));
    const auto words = [](double min, double max) {
        return rangeText(RealRange{"Test", "level", min, max, betweenWarning});
    };
    EXPECT_EQ("1e-06 to 999.999999", words(numericEditLeast(6), numericEditGreatest(3, 6)));
    EXPECT_EQ("-999.999 to 999.999", words(-numericEditGreatest(3, 3), numericEditGreatest(3, 3)));
    EXPECT_EQ("at least 1e-06", words(static_cast<double>(1e-6f), REAL_NO_MAX));
    EXPECT_EQ("0.0005 to 0.66", words(0.0005, static_cast<double>(0.66f)));
}
