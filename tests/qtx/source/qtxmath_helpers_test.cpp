/*
 * Checks two numeric helpers: roundToInt against a table of inputs and expected results, and minOf
 * with equal, negative and reversed arguments.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "qtx/source/QTXMath.h"

TEST(QTXMath, RoundToIntAddsAHalfAndTruncates)
{
    // Truncation goes towards zero, so negatives move up: -1.7 plus 0.5 is -1.2 and gives -1, not
    // -2.
    const struct {
        double x;
        int rounded;
    } cases[] = {
        {2.5, 3},
        {2.4999, 2},
        {-0.7, 0},
        {-1.7, -1},
        {-1.5, -1},
        {0.0, 0},
        {1e6 + 0.49, 1000000},
        // Beyond the int range the result saturates instead of being undefined; NaN gives 0.
        {3e9, INT_MAX},
        {-3e9, INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MAX},
        {-std::numeric_limits<double>::infinity(), INT_MIN},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.rounded, roundToInt(c.x)) << c.x;
    }
}

TEST(QTXMath, MinOf)
{
    EXPECT_EQ(1.0, minOf(1.0, 1.0));
    EXPECT_EQ(-2.0, minOf(3.0, -2.0));
    EXPECT_EQ(100.0, minOf(250.5, 100.0));
}
