#pragma once

#include <numbers>

// The library's pi is the literal 3.1415926535, not the exact value: every angle conversion of the
// system (and the values stored in its files) is computed with it.
inline constexpr double PI = 3.1415926535;
inline constexpr double DEG_TO_RAD = PI / 180.0;
inline constexpr double TWO_PI = 2.0 * PI;
inline constexpr double RAD_TO_DEG = 180.0 / PI;
inline constexpr double INV_SQRT2 = 1.0 / std::numbers::sqrt2;

// Two doubles that serve both as a rectangular complex number (re, im) and as a polar pair
// (magnitude, phase in radians) read by polarReal/polarImag. Division by zero is not trapped.
class Complex {
public:
    constexpr Complex() = default;
    constexpr Complex(double re, double im) : re_(re), im_(im) {}

    constexpr double real() const { return re_; }
    constexpr double imag() const { return im_; }

    Complex operator+(const Complex& o) const { return {re_ + o.re_, im_ + o.im_}; }
    Complex operator-(const Complex& o) const { return {re_ - o.re_, im_ - o.im_}; }
    Complex operator*(const Complex& o) const;
    Complex operator/(const Complex& o) const;
    Complex& operator+=(const Complex& o) { return *this = *this + o; }
    Complex& operator-=(const Complex& o) { return *this = *this - o; }
    Complex& operator*=(const Complex& o) { return *this = *this * o; }
    Complex& operator/=(const Complex& o) { return *this = *this / o; }

    // (x + re, im) and (x * re, x * im).
    Complex operator+(double x) const { return {x + re_, im_}; }
    Complex operator*(double x) const { return {x * re_, x * im_}; }
    // The real number x minus this value: (x - re, -im).
    Complex subtractFrom(double x) const { return {x - re_, -im_}; }

    // Both parts equal; false when any part is NaN.
    bool operator==(const Complex& o) const { return re_ == o.re_ && im_ == o.im_; }
    bool operator!=(const Complex& o) const { return !(*this == o); }

    Complex reciprocal() const;
    // sqrt(re^2 + im^2), 0 when that sum is not above 0.
    double magnitude() const;
    // The angle in [-PI, PI] with the library's PI; (-1, 0) gives +PI.
    double argument() const;
    // re * cos(im) and re * sin(im): the value read as (magnitude, phase).
    double polarReal() const;
    double polarImag() const;

private:
    double re_ = 0.0;
    double im_ = 0.0;
};

// Brings an angle into [-180, 180] by steps of 360 (180 and -180 stay, 540 gives 180, 0 stays 0).
// NaN and infinities give NaN; values too large to step through are reduced with a remainder first.
double wrapDegrees(double x);
// The same in radians with PI and TWO_PI: the result lies in [-PI, PI].
double wrapRadians(double x);
