/*
 * Checks the power, division, angle and dBm helpers against worked values, including inputs such
 * as a zero divisor that give a fixed result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qtx/source/QuantityMath.h"

TEST(QuantityMath, Conversions)
{
    EXPECT_DOUBLE_EQ(10.0, calcDelPower(5.0, 2.0, 0.0));
    // The shortened pi leaves about 4.5e-10 after the factor 10, within the tolerance.
    EXPECT_NEAR(0.0, calcDelPower(5.0, 2.0, 3.1415926535 / 2.0), 1e-9);
    EXPECT_DOUBLE_EQ(-10.0, calcDelPower(5.0, 2.0, 3.141592653589793));

    EXPECT_DOUBLE_EQ(2.5, safeDiv(5.0, 2.0));
    EXPECT_EQ(0.0, safeDiv(5.0, 0.0));
    EXPECT_EQ(0.0, safeDiv(5.0, -0.0));

    // The factor is 180 / 3.1415926535, not 180 / pi.
    EXPECT_DOUBLE_EQ(57.29577951471995, radToDeg(1.0));
    EXPECT_DOUBLE_EQ(180.0, radToDeg(3.1415926535));
    EXPECT_DOUBLE_EQ(171.88733854415985, radToDeg(3.0));

    struct Case {
        double watts;
        double dbm;
    };
    // 100 W is 10 * log10(100) + 30 = 50 dBm; zero, negatives and NaN give -60.
    const Case cases[] = {{1.0, 30.0},  {0.001, 0.0},  {100.0, 50.0},
                          {0.0, -60.0}, {-1.0, -60.0}, {std::numeric_limits<double>::quiet_NaN(), -60.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(c.dbm, wattsToDbm(c.watts), 1e-12) << c.watts;
    }
}
