#pragma once

#include <cstdint>

#include "marncomm/source/MCWire.h"

// One display point of a sweep, with the quantities derived from the receiver's voltage, current and
// phase. The time-domain display data uses the same record (TdPoint), with x the sample time and the
// phase in radians.
struct SweepPoint {
    uint32_t x = 0;  // frequency in Hz
    int attnV = 0;  // voltage-channel attenuation setting, dB
    int attnI = 0;  // current-channel attenuation setting, dB
    double voltage = 0.0;  // V rms
    double current = 0.0;  // A rms
    double phase = 0.0;  // degrees, -180..180
    double impedance = 0.0;  // voltage / current, 0 without current
    double power = 0.0;  // W: voltage x current x cos(phase)
    double powerDbm = 0.0;  // wattsToDbm(power): -60 when power <= 0
};

// The header of a display data: what the dataset that last filled it said about itself.
struct SweepDispHeader {
    uint32_t status = 0;  // the dataset's status word
    MCT_Timestamp timestamp{};  // the dataset's time
    int elapsedMs = 0;  // milliseconds since the previous sweep, set by the document; 0 on arrival
    int maxAttnV = 0;  // largest voltage attenuation of the points added since the last clear
    int maxAttnI = 0;  // largest current attenuation of the points added since the last clear
};
