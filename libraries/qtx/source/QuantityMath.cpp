/*
 * Pure conversions for measured quantities that settle a zero divisor or a non-positive power
 * before dividing or taking the logarithm.
 */
#include "qtx/source/QuantityMath.h"

#include <cmath>

#include "common/util/Complex.h"

double calcDelPower(double voltage, double current, double phase)
{
    return voltage * current * std::cos(phase);
}

double safeDiv(double a, double b)
{
    return b == 0.0 ? 0.0 : a / b;
}

double radToDeg(double x)
{
    return x * RAD_TO_DEG;
}

double wattsToDbm(double watts)
{
    if (!(watts > 0.0)) {
        return -60.0;
    }
    return 10.0 * std::log10(watts) + 30.0;
}
