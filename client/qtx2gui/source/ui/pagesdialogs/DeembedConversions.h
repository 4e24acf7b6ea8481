#pragma once

// The unit conversions of the de-embedding page. Every division is guarded: a zero, negative or
// non-finite divisor gives 0, never an infinite or not-a-number value.
namespace deembed {

constexpr double LIGHT_CM_PER_S = 3e10;
constexpr double NEPER_PER_DB = 0.1151;

enum LossUnit { e_lossOhms = 0, e_lossDb = 1, e_lossNepers = 2 };

// 1/sqrt(Er); 0 for Er <= 0.
double vpFromEr(double er);
// 1/Vp^2; 0 for Vp 0.
double erFromVp(double vp);
// The velocity in cm/s of a velocity factor.
double velocityFromVp(double vp);
// sqrt(L x 1e-9 / (C x 1e-12)) from nH/cm and pF/cm; 0 when C is 0 or the quotient is negative.
double z0FromLC(double lNh, double cPf);
// nH/cm from Z0 and the velocity u in cm/s: Z0 / u x 1e9; 0 when u is 0.
double lFromZ0(double z0, double u);
// pF/cm: 1e12 / (Z0 x u); 0 when Z0 or u is 0.
double cFromZ0(double z0, double u);
// The loss value from one unit into another on a line of impedance z0 (Ohms as stored: 2 x Z0 x Nepers).
double convertLoss(double value, int fromUnit, int toUnit, double z0);

}  // namespace deembed
