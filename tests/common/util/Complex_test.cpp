/*
 * Compares constants, complex arithmetic, polar values and angle wrapping with numbers worked out
 * by hand. Many checks demand exact equality, because the library uses a pi of ten decimals and
 * results based on a fuller pi would differ. The tests share no state, and most walk a table whose
 * row is named by SCOPED_TRACE when it fails.
 */
#include "common/util/Complex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(NumericConstants, ComeFromTheLibraryPi)
{
    EXPECT_EQ(3.1415926535, PI);
    EXPECT_EQ(0.017453292519444445, DEG_TO_RAD);
    EXPECT_EQ(6.283185307, TWO_PI);
    EXPECT_EQ(57.29577951471995, RAD_TO_DEG);
    EXPECT_EQ(0.7071067811865475, INV_SQRT2);
    // The constant must be the very double that the division gives, without any tolerance.
    EXPECT_EQ(1.0 / std::sqrt(2.0), INV_SQRT2);
}

struct ArithmeticCase {
    const char* what;
    Complex result;
    double re;
    double im;
};

TEST(ComplexArithmetic, RectangularOperations)
{
    const Complex a(1, 2);
    const Complex b(3, 4);
    // Worked through: (1,1) + (1,2) = (2,3), times i = (-3,2), minus (1,1) = (-4,1), divided by 2i
    // = (0.5,2), the values of the "compound" row.
    Complex acc(1, 1);
    acc += Complex(1, 2);
    acc *= Complex(0, 1);
    acc -= Complex(1, 1);
    acc /= Complex(0, 2);
    const ArithmeticCase cases[] = {
        {"sum", a + b, 4, 6},
        {"difference", a - b, -2, -2},
        {"product", a * b, -5, 10},
        {"quotient", a / b, 0.44, 0.08},
        {"plus real", a + 10.0, 11, 2},
        {"times real", a * 2.0, 2, 4},
        {"subtractFrom", b.subtractFrom(10), 7, -4},
        {"reciprocal", Complex(0, 2).reciprocal(), 0, -0.5},
        {"compound", acc, 0.5, 2},
    };
    for (const ArithmeticCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.re, c.result.real(), 1e-12);
        EXPECT_NEAR(c.im, c.result.imag(), 1e-12);
    }
}

TEST(ComplexArithmetic, EqualityAndDivisionByZero)
{
    EXPECT_TRUE(Complex(1, 2) == Complex(1, 2));
    EXPECT_TRUE(Complex(1, 2) != Complex(1, 3));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal to itself, so two values built from the same NaN must not compare equal.
    EXPECT_FALSE(Complex(nan, 0) == Complex(nan, 0));
    const Complex q = Complex(1, 0) / Complex(0, 0);
    // Division by zero must come back with a non-finite real part instead of throwing; infinity
    // and NaN are both accepted.
    EXPECT_TRUE(std::isinf(q.real()) || std::isnan(q.real()));
}

struct PolarCase {
    const char* what;
    Complex value;
    double magnitude;
    double argument;
};

TEST(ComplexPolar, MagnitudeAndArgumentUseTheLibraryPi)
{
    const PolarCase cases[] = {
        {"3-4-5", Complex(3, 4), 5, std::atan(4.0 / 3.0)},
        {"zero", Complex(0, 0), 0, 0},
        {"positive imaginary", Complex(0, 2), 2, PI / 2},
        {"negative imaginary", Complex(0, -2), 2, -PI / 2},
        {"third quadrant", Complex(-1, -1), std::sqrt(2.0), std::atan(1.0) - PI},
        {"negative real", Complex(-1, 0), 1, PI},
        {"second quadrant", Complex(-1, 1), std::sqrt(2.0), std::atan(-1.0) + PI},
    };
    for (const PolarCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(c.magnitude, c.value.magnitude());
        // Exact on purpose: the short PI lies about 9e-11 below the real one, which a tolerance
        // such as 1e-9 would hide.
        EXPECT_EQ(c.argument, c.value.argument());
    }
    const Complex polar(2, PI / 2);
    // With the short PI the cosine of PI / 2 is about 4.5e-11 instead of 0, so this check needs a
    // tolerance.
    EXPECT_NEAR(0.0, polar.polarReal(), 1e-9);
    EXPECT_DOUBLE_EQ(2.0, polar.polarImag());
}

struct WrapCase {
    double in;
    double out;
};

TEST(AngleWrap, DegreesStepIntoTheRange)
{
    // Both ends belong to the range, so 180 and -180 stay as they are and 540 stops at 180 after
    // one step. For 1e6 + 40, taking off 2777 turns leaves 320, and one more turn gives -40.
    const WrapCase cases[] = {
        {0, 0},     {190, -170},     {-190, 170},     {360, 0},        {720.5, 0.5},
        {180, 180}, {-180, -180},    {540, 180},      {-540, -180},    {45.25, 45.25},
        {-3599, 1}, {1e6 + 40, -40}, {1e7 + 40, -40}, {-1e7 - 40, 40},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.out, wrapDegrees(c.in));
    }
}

TEST(AngleWrap, RadiansUseTheLibraryTwoPi)
{
    // The expected value is written as the same single subtraction, so that even the rounding has
    // to agree.
    EXPECT_EQ(3.2 - 6.283185307, wrapRadians(3.2));
    EXPECT_EQ(-3.1415926535, wrapRadians(-3.1415926535));
    EXPECT_EQ(0.0, wrapRadians(0.0));
    EXPECT_EQ(-3.2 + 6.283185307, wrapRadians(-3.2));
}

TEST(AngleWrap, NonFiniteAndHugeValuesReturn)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(wrapDegrees(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(wrapDegrees(inf)));
    EXPECT_TRUE(std::isnan(wrapDegrees(-inf)));
    EXPECT_TRUE(std::isnan(wrapRadians(inf)));
    // Values where x - 360 == x: the stepping alone would never end.
    for (const double huge : {1e300, -1e300, 1e17, std::numeric_limits<double>::max()}) {
        SCOPED_TRACE(huge);
        // At this size the remainder carries no useful angle, so just the range is checked, along
        // with the fact that the call returns.
        const double deg = wrapDegrees(huge);
        EXPECT_LE(-180.0, deg);
        EXPECT_GE(180.0, deg);
        const double rad = wrapRadians(huge);
        EXPECT_LE(-PI, rad);
        EXPECT_GE(PI, rad);
    }
}

}  // namespace
