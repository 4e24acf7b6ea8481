/*
 * Stateless conversions between line parameters and between loss units. Loss goes through nepers
 * as the common unit, so each unit needs just one step in and one step out.
 */
#include "qtx2gui/source/ui/pagesdialogs/DeembedConversions.h"

#include <cmath>

namespace deembed {

namespace {

double finite(double x)
{
    return std::isfinite(x) ? x : 0.0;
}

// Ohms are the default case: 1 Ohm on a 50 Ohm line is 1 / (2 x 50) = 0.01 nepers.
double nepers(double value, int unit, double z0)
{
    switch (unit) {
    case e_lossDb:
        return value * NEPER_PER_DB;
    case e_lossNepers:
        return value;
    default:
        return z0 != 0.0 ? finite(value / (2.0 * z0)) : 0.0;
    }
}

}  // namespace

double vpFromEr(double er)
{
    return er > 0.0 && std::isfinite(er) ? finite(1.0 / std::sqrt(er)) : 0.0;
}

double erFromVp(double vp)
{
    return vp != 0.0 && std::isfinite(vp) ? finite(1.0 / (vp * vp)) : 0.0;
}

double velocityFromVp(double vp)
{
    return finite(vp * LIGHT_CM_PER_S);
}

// For 2.5 nH/cm and 1 pF/cm the quotient is 2500 and the result 50 Ohms.
double z0FromLC(double lNh, double cPf)
{
    if (cPf == 0.0 || !std::isfinite(cPf))
        return 0.0;
    const double q = (lNh * 1e-9) / (cPf * 1e-12);
    return q >= 0.0 && std::isfinite(q) ? std::sqrt(q) : 0.0;
}

double lFromZ0(double z0, double u)
{
    return u != 0.0 ? finite(z0 / u * 1e9) : 0.0;
}

double cFromZ0(double z0, double u)
{
    return z0 != 0.0 && u != 0.0 ? finite(1e12 / (z0 * u)) : 0.0;
}

double convertLoss(double value, int fromUnit, int toUnit, double z0)
{
    // Equal units return the value untouched, even when z0 is 0.
    if (fromUnit == toUnit)
        return value;
    const double np = nepers(value, fromUnit, z0);
    switch (toUnit) {
    case e_lossDb:
        return finite(np / NEPER_PER_DB);
    case e_lossNepers:
        return np;
    default:
        return finite(2.0 * z0 * np);
    }
}

}  // namespace deembed
