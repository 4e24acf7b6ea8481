#pragma once

#include <climits>
#include <cmath>

// Small numeric helpers shared by the configuration objects, the datasets and the configuration pages.

// The smaller of two doubles: a when a < b, else b.
inline double minOf(double a, double b)
{
    return a < b ? a : b;
}

// x + 0.5 truncated toward zero (2.5 gives 3, -1.7 gives -1). Values beyond the int range saturate and NaN
// gives 0, so no caller can reach an undefined conversion.
inline int roundToInt(double x)
{
    const double r = x + 0.5;
    if (std::isnan(r)) {
        return 0;
    }
    if (r >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (r <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(r);
}
