/*
 * Computes the values behind a fixed table of measurement quantities and finds table rows by index
 * or title. Small local functions adapt one StdRecord to the common accessor signature, so a
 * caller picks a row and calls its accessor without knowing which fields it reads. Rows of kind
 * e_mqkDataset hold a null accessor, which a caller has to test for. The arithmetic near the end
 * works on plain numbers and keeps no state; forward and reflected power share one load window
 * there.
 */
#include "qtx2gui/qtxcomm/MeasQuantity.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "qtx/source/QuantityMath.h"

namespace {

double voltageOf(const StdRecord& r)
{
    return static_cast<double>(r.voltage);
}

double currentOf(const StdRecord& r)
{
    return static_cast<double>(r.current);
}

double phaseOf(const StdRecord& r)
{
    return static_cast<double>(r.phase);
}

// Resistance and reactance are both scaled from this magnitude, so a record with zero current and
// a finite phase reads 0 for all three.
double impedanceOf(const StdRecord& r)
{
    return safeDiv(voltageOf(r), currentOf(r));
}

double delPowerOf(const StdRecord& r)
{
    return calcDelPower(voltageOf(r), currentOf(r), phaseOf(r));
}

double qAttnV(const StdRecord& r, const StdRecord*)
{
    return static_cast<double>(r.attnV);
}

double qAttnI(const StdRecord& r, const StdRecord*)
{
    return static_cast<double>(r.attnI);
}

// The stored value is divided by a million: 13560000 becomes 13.56.
double qFreq(const StdRecord& r, const StdRecord*)
{
    return static_cast<double>(r.frequency) / 1000000.0;
}

double qVoltage(const StdRecord& r, const StdRecord*)
{
    return voltageOf(r);
}

double qCurrent(const StdRecord& r, const StdRecord*)
{
    return currentOf(r);
}

double qPhase(const StdRecord& r, const StdRecord*)
{
    return phaseOf(r);
}

double qPhaseDeg(const StdRecord& r, const StdRecord*)
{
    return phaseToDeg(phaseOf(r));
}

double qImpedance(const StdRecord& r, const StdRecord*)
{
    return impedanceOf(r);
}

// The phase stays in radians, as std::cos expects: 100 V, 2 A and phase 0 give 50 here and 0 in
// qReactance.
double qResistance(const StdRecord& r, const StdRecord*)
{
    return impedanceOf(r) * std::cos(phaseOf(r));
}

double qReactance(const StdRecord& r, const StdRecord*)
{
    return impedanceOf(r) * std::sin(phaseOf(r));
}

double qDelPower(const StdRecord& r, const StdRecord*)
{
    return delPowerOf(r);
}

double qFwdPower(const StdRecord& r, const StdRecord*)
{
    return calcFwdPower(voltageOf(r), currentOf(r), phaseOf(r), MEAS_Z0);
}

double qRflPower(const StdRecord& r, const StdRecord*)
{
    // Outside the window calcFwdPower returns 0, and 0 minus the delivered power would come out as
    // a negative reflected power, so the test comes first.
    if (!isNearLine(voltageOf(r), currentOf(r), phaseOf(r)))
        return 0.0;
    return calcRflPower(calcFwdPower(voltageOf(r), currentOf(r), phaseOf(r), MEAS_Z0), delPowerOf(r));
}

double qRelPower(const StdRecord& r, const StdRecord* p_ref)
{
    // NaN means that there is nothing to compare with, which keeps this case apart from the -60
    // that calcRelPowerDBc gives for an unusable ratio.
    if (p_ref == nullptr)
        return std::numeric_limits<double>::quiet_NaN();
    return calcRelPowerDBc(delPowerOf(*p_ref), delPowerOf(r));
}

double qRelPhase(const StdRecord& r, const StdRecord*)
{
    return static_cast<double>(r.relPhase);
}

double qRelPhaseDeg(const StdRecord& r, const StdRecord*)
{
    return phaseToDeg(static_cast<double>(r.relPhase));
}

}  // namespace

// clang-format off
const MeasQuantity MEAS_QUANTITIES[NUM_MEAS_QUANTITIES] = {
    {"Step", "Process step number.", "Step", nullptr, e_mqkDataset},
    {"Timestamp", "Timestamp for each dataset..", "Timestamp", nullptr, e_mqkDataset},
    {"Time (ms)", "Time elapsed between measurement datasets in milliseconds.", "Time(ms)", nullptr, e_mqkDataset},
    {"Arc", "Transient detection status.", "Arc", nullptr, e_mqkDataset},
    {"Attenuation (V ch)", "Voltage channel attenuation used in dB.", "AttnV", qAttnV, e_mqkRecord},
    {"Attenuation (I ch)", "Current channel attenuation used in dB.", "AttnI", qAttnI, e_mqkRecord},
    {"Averages", "The number of measurements used to compute the average of the reported measurement.", "NumAvg",
     nullptr, e_mqkDataset},
    {"Frequency", "Frequency measurement in MHz.", "Freq", qFreq, e_mqkRecord},
    {"Voltage", "Voltage RMS measurement.", "V", qVoltage, e_mqkRecord},
    {"Current", "Current RMS measurement.", "I", qCurrent, e_mqkRecord},
    {"Phase (radians)", "Phase measurement expressed in radians.", "Ph", qPhase, e_mqkRecord},
    {"Phase (degrees)", "Phase measurement expressed in degrees.", "PhDeg", qPhaseDeg, e_mqkRecord},
    {"Impedance",
     "Impedance magnitude in Ohms. Impedance is a derived quantity computed from voltage and current measurements.",
     "Impedance", qImpedance, e_mqkRecord},
    {"Resistance",
     "Resistance in Ohms. Resistance is a derived quantity computed from voltage, current, and phase measurements.",
     "Resistance", qResistance, e_mqkRecord},
    {"Reactance",
     "Reactance in Ohms. Reactance is a derived quantity computed from voltage, current, and phase measurements.",
     "Reactance", qReactance, e_mqkRecord},
    {"DelPower",
     "Delivered power in Watts. Power is a derived quantity computed from voltage, current, and phase measurements.",
     "DelPower", qDelPower, e_mqkRecord},
    {"FwdPower",
     "Forward power in Watts. Power is a derived quantity computed from voltage, current, and phase measurements.",
     "FwdPower", qFwdPower, e_mqkRecord},
    {"RflPower",
     "Reflected power in Watts. Power is a derived quantity computed from Forward power and Delivered power.",
     "RflPower", qRflPower, e_mqkRecord},
    {"Relative Power", "Power relative to the fundamental (carrier) in dBc.", "dBc", qRelPower, e_mqkReference},
    {"Relative Phase (radians)",
     "Phase measurement relative to the fundamental, expressed in radians.This parameter is only saved when "
     "Relative Phase is enabled.",
     "PhRel", qRelPhase, e_mqkRecord},
    {"Relative Phase (degrees)",
     "Phase measurement relative to the fundamental, expressed in degrees.This parameter is only saved when "
     "Relative Phase is enabled.",
     "PhRelDeg", qRelPhaseDeg, e_mqkRecord},
};
// clang-format on

const int ALL_MEAS_QUANTITIES[NUM_MEAS_QUANTITIES] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                                      11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

// These are positions in MEAS_QUANTITIES, so moving or inserting a row there changes what they
// select; 11 is Phase (degrees) and 15 is DelPower.
const int DEFAULT_MEAS_QUANTITIES[NUM_DEFAULT_MEAS_QUANTITIES] = {0, 1, 2, 3, 7, 8, 9, 11, 12, 15};

const MeasQuantity* getMeasQuantity(int index)
{
    return index >= 0 && index < NUM_MEAS_QUANTITIES ? &MEAS_QUANTITIES[index] : nullptr;
}

int findMeasQuantityIndex(const char* title)
{
    if (title == nullptr)
        return -1;
    // The comparison is case-sensitive and the first match wins, so titles have to stay unique for
    // each row to be found.
    for (int i = 0; i < NUM_MEAS_QUANTITIES; ++i)
        if (std::strcmp(MEAS_QUANTITIES[i].title, title) == 0)
            return i;
    return -1;
}

const MeasQuantity* findMeasQuantity(const char* title)
{
    // A title that is not found gives -1, which the range check in getMeasQuantity turns into
    // null.
    return getMeasQuantity(findMeasQuantityIndex(title));
}

double phaseToDeg(double radians)
{
    return wrapDegrees(radToDeg(radians));
}

bool isNearLine(double voltage, double current, double phase)
{
    // 100 V and 2 A give z = 50, inside the window; 100 V and 0.5 A give 200, outside it whatever
    // the phase.
    const double z = safeDiv(voltage, current);
    const double deg = phaseToDeg(phase);
    return z >= 25.0 && z <= 100.0 && deg >= -20.0 && deg <= 20.0;
}

double calcFwdPower(double voltage, double current, double phase, double z0)
{
    if (z0 == 0.0 || !isNearLine(voltage, current, phase))
        return 0.0;
    const double p = calcDelPower(voltage, current, phase);
    // A matched load of 100 V, 2 A and phase 0 with z0 = 50 gives 50 + 100 + 50 = 200 W. That
    // equals the delivered power, so calcRflPower then yields 0.
    return voltage * voltage / (4.0 * z0) + p / 2.0 + current * current * z0 / 4.0;
}

double calcRflPower(double forward, double delivered)
{
    return forward - delivered;
}

double calcRelPowerDBc(double refPower, double power)
{
    const double ratio = safeDiv(refPower, power);
    // Written as a negated comparison so that a NaN ratio is caught as well; it also keeps zero
    // and negative values away from log10.
    if (!(ratio > 0.0) || !std::isfinite(ratio))
        return -60.0;
    // The sign is forced negative: 100 W against 1 W gives a ratio of 100 and -20, and the
    // reverse, 0.01, gives -20 too.
    return -std::fabs(10.0 * std::log10(ratio));
}

Complex polarToRect(const Complex& polar)
{
    return Complex(polar.polarReal(), polar.polarImag());
}
