#pragma once

#include <cstdint>

// Plain records of the standard tracking configuration. Field names follow the receiver's own records.

// One tracked fundamental (48 bytes in the packet form).
struct StdFundamental {
    uint32_t Freq = 0;  // Hz
    uint16_t HarmSel = 1;  // bit n selects harmonic n + 1 (bit 0 the fundamental); bits 0 to 4 count
    uint8_t IMF2 = 0;  // 1-based partner fundamental of the intermodulation products; 0 none
    uint8_t IMSel = 0;  // intermodulation order 0 to 3
    int32_t DetFilter = 1;  // detection filter code
    float vNoiseLevel = 2.5f;  // V
    float iNoiseLevel = 0.03f;  // A
    int32_t viTrackSel = 1;  // tracking source 0 to 2
    int32_t MeasMode = 0;  // 0 CW, 1 pulsed, 2 multi-level states
    int32_t TrackingMode = 1;  // 0 fixed, 1 tracked
    uint32_t StateFreq[4] = {};  // the fundamental's frequency in pulse states 1 to 4, Hz
};

// One de-embedding segment (20 bytes in the packet form).
struct StdDeembedSeg {
    float Loss = 0.0f;
    float Resv = 0.0f;
    float Len = 0.0f;
    float Z0 = 50.0f;  // line impedance
    float Vp = 1.0f;  // phase velocity
};

// The whole standard tracking configuration. A value-initialised record (StdCfgAttr{}) holds the defaults that
// StdCfgObj::setDefaults sets.
struct StdCfgAttr {
    static constexpr int MAX_FUNDAMENTALS = 3;
    static constexpr int MAX_DEEMBED_SEGS = 10;
    static constexpr int MAX_STATES = 4;

    uint8_t NumFundamentals = 0;  // 0 to 3; records beyond the count stay in place and take no part
    StdFundamental Fundamentals[MAX_FUNDAMENTALS];
    int32_t PulseSyncDelay = 1000;
    int32_t DataUpdateRate = 2;  // ms
    uint8_t AvgWindow = 0;  // code 0 to 7
    uint16_t AvgChangePerc = 20;
    uint8_t DeembedOpts = 0;  // bit 0 enabled, bit 7 direction of the segment list
    uint8_t NumDeembedSegs = 0;  // 0 to 10
    StdDeembedSeg DeembedSegs[MAX_DEEMBED_SEGS];
    uint8_t NumStates = 1;  // 0 to 4
    int32_t PulsePeriod = 10000;
    int32_t TrkStateDelay[MAX_STATES] = {1000, 1000, 1000, 1000};
    int32_t TrkStateDur[MAX_STATES] = {1000, 1000, 1000, 1000};
    int32_t TrkStateNumFrames[MAX_STATES] = {};
    int32_t DetStateDelay[MAX_STATES] = {1000, 1000, 1000, 1000};
    int32_t DetStateDur[MAX_STATES] = {1000, 1000, 1000, 1000};
    int32_t trkDataViaRS232En = 0;
    int32_t ToneGroupNum = 0;
};

// Every field zero, the fundamental and segment records included (getAttr and setAttr start from this).
void clearStdCfgAttr(StdCfgAttr& attr);
