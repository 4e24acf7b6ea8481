#include "common/util/Complex.h"

#include <cmath>
#include <limits>

Complex Complex::operator*(const Complex& o) const
{
    return {re_ * o.re_ - im_ * o.im_, im_ * o.re_ + re_ * o.im_};
}

Complex Complex::operator/(const Complex& o) const
{
    const double den = o.re_ * o.re_ + o.im_ * o.im_;
    return {(re_ * o.re_ + im_ * o.im_) / den, (im_ * o.re_ - re_ * o.im_) / den};
}

Complex Complex::reciprocal() const
{
    const double den = re_ * re_ + im_ * im_;
    return {re_ / den, -im_ / den};
}

double Complex::magnitude() const
{
    const double sum = re_ * re_ + im_ * im_;
    return sum > 0.0 ? std::sqrt(sum) : 0.0;
}

double Complex::argument() const
{
    if (re_ == 0.0) {
        const double sign = im_ > 0.0 ? 1.0 : (im_ < 0.0 ? -1.0 : 0.0);
        return sign * PI / 2.0;
    }
    double angle = std::atan(im_ / re_);
    if (re_ < 0.0) {
        angle += im_ < 0.0 ? -PI : PI;
    }
    return angle;
}

double Complex::polarReal() const
{
    return re_ * std::cos(im_);
}

double Complex::polarImag() const
{
    return re_ * std::sin(im_);
}

namespace {

// Stepwise wrapping as the instrument's values have always been wrapped (each step one addition,
// so the last bits match). Beyond `stepLimit` (a few thousand turns) the stepping would take long
// or stall where x - period == x, so the value is first reduced with an exact remainder.
double wrapAngle(double x, double half, double period)
{
    if (x == 0.0) {
        return 0.0;
    }
    if (!std::isfinite(x)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double stepLimit = period * 4096.0;
    if (x > stepLimit || x < -stepLimit) {
        x = std::fmod(x, period);
    }
    while (x > half) {
        x -= period;
    }
    while (x < -half) {
        x += period;
    }
    return x;
}

}  // namespace

double wrapDegrees(double x)
{
    return wrapAngle(x, 180.0, 360.0);
}

double wrapRadians(double x)
{
    return wrapAngle(x, PI, TWO_PI);
}
