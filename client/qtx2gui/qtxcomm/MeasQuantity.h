// The measurement quantities a user can see or export for the records of a standard tracking dataset: a
// fixed table of 21 rows, each with a title (shown in lists), a description, a short name (the column
// header written to files), the function that computes it from a record and its kind. The file-saving
// options store a selection as indices into the table, so the order is fixed.
#pragma once

#include "common/util/Complex.h"
#include "qtx/source/StdDataset.h"

// Kinds of a quantity.
enum MeasQuantityKind : int {
    e_mqkRecord = 0,  // computed from the record alone
    e_mqkReference = 1,  // computed from the record and the reference record (its fundamental's)
    e_mqkDataset = 2  // a column of the dataset, written by the table's user; no accessor
};

// The value of a quantity for record rec; p_ref is the reference record (used by kind 1 only).
using MeasAccessor = double (*)(const StdRecord& rec, const StdRecord* p_ref);

struct MeasQuantity {
    const char* title;
    const char* description;
    const char* shortName;
    MeasAccessor accessor;  // null for the dataset columns
    int kind;  // MeasQuantityKind
};

constexpr int NUM_MEAS_QUANTITIES = 21;
constexpr int NUM_DEFAULT_MEAS_QUANTITIES = 10;

// The table, indices 0 to 20: Step, Timestamp, Time (ms), Arc, Attenuation (V ch), Attenuation (I ch),
// Averages, Frequency (MHz), Voltage, Current, Phase (radians), Phase (degrees), Impedance, Resistance,
// Reactance, DelPower, FwdPower, RflPower, Relative Power (dBc), Relative Phase (radians), Relative Phase
// (degrees).
extern const MeasQuantity MEAS_QUANTITIES[NUM_MEAS_QUANTITIES];
// Every index, 0 to 20.
extern const int ALL_MEAS_QUANTITIES[NUM_MEAS_QUANTITIES];
// The default export columns: Step, Timestamp, Time (ms), Arc, Frequency, Voltage, Current, Phase (degrees),
// Impedance, DelPower.
extern const int DEFAULT_MEAS_QUANTITIES[NUM_DEFAULT_MEAS_QUANTITIES];

// The row of an index 0 to 20; null for any other index.
const MeasQuantity* getMeasQuantity(int index);
// The row whose title equals the text exactly; null for none or a null text.
const MeasQuantity* findMeasQuantity(const char* title);
// The index of that row; -1 for none.
int findMeasQuantityIndex(const char* title);

// Impedance magnitude of the 50-ohm line that forward and reflected power refer to.
constexpr double MEAS_Z0 = 50.0;

// Radians to degrees (with the library's pi) brought into -180..180.
double phaseToDeg(double radians);
// Forward power of a load near the line: with Z = V / I (0 when I is 0) and the phase in degrees,
// V^2 / (4 Z0) + P / 2 + I^2 Z0 / 4 with P = V I cos(phase) when 25 <= Z <= 100 and -20 <= degrees <= 20
// (bounds inclusive; NaN fails), else 0. 0 when Z0 is 0.
double calcFwdPower(double voltage, double current, double phase, double z0);
// Whether a record's load lies in that window, where forward and reflected power are given.
bool isNearLine(double voltage, double current, double phase);
// Forward minus delivered power.
double calcRflPower(double forward, double delivered);
// -|10 log10(refPower / power)|; -60 when the ratio is not positive or not finite (power 0 included).
double calcRelPowerDBc(double refPower, double power);
// (magnitude cos phase, magnitude sin phase) from a Complex holding magnitude and phase in radians.
Complex polarToRect(const Complex& polar);
