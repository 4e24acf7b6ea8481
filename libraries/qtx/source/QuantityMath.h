#pragma once

// Numeric helpers of the measurement quantities: power, impedance, phase and power-level conversions.
// Each takes and returns doubles and has no failure.

// Delivered power: voltage x current x cos(phase), the phase in radians.
double calcDelPower(double voltage, double current, double phase);
// a / b, or 0 when b is 0 (the impedance of a channel without current).
double safeDiv(double a, double b);
// x x RAD_TO_DEG, the factor built from the library's pi (3.1415926535), so that stored degree values match.
double radToDeg(double x);
// 10 x log10(watts) + 30, or -60 when watts is not above 0 (NaN included).
double wattsToDbm(double watts);
