// What the simulated receiver measures: the tones of a tracking configuration and the datasets of
// every mode, filled with plausible values. The line ends in a 50-ohm load with a little mismatch
// (a reflection of 6 % behind a short cable), so voltage, current and phase follow one impedance;
// noise comes from the receiver's seeded generator, so a run is repeatable.
//
// Pure functions over plain records; the receiver (SimReceiver) decides when each dataset is due.
#pragma once

#include <complex>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "qtx/source/ArcCfgObj.h"
#include "qtx/source/AttnCfgObj.h"
#include "qtx/source/StdCfgAttr.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/TdCfgObj.h"

class ArcFile;
class StdDataset;
class SweepDataset;
class TdDataset;

using SimRng = std::mt19937;

// Quantity codes of the datasets' units and of threshold conditions.
enum SimUnits : uint8_t {
    e_simUnitsFund = 0,
    e_simUnitsHarm = 1,
    e_simUnitsFreqSet = 2,
    e_simUnitsFreq = 3,
    e_simUnitsVoltage = 4,
    e_simUnitsCurrent = 5,
    e_simUnitsPhase = 6,
    e_simUnitsImpedance = 7,
    e_simUnitsPower = 8,
    e_simUnitsPowerDbm = 9,
    e_simUnitsRelPhase = 10,
    e_simUnitsDelPower = 12
};

// One record of a tracking dataset: its key, set frequency and level.
struct SimTone {
    uint8_t fundamental = 0;  // from 1
    uint8_t harmonic = 1;  // 1 to 5; 1 for the fundamental and for its products
    int8_t intermod = 0;  // order of a product; 0 for a harmonic
    uint8_t state = 1;  // from 1; 1 unless the fundamental is measured per state
    uint32_t setFreq = 0;  // Hz
    bool tracked = false;  // TrackingMode 1: the receiver follows a slowly drifting tone
    double level = 0.0;  // nominal RMS voltage
};

// The records of one tracking dataset of this configuration, in the receiver's order: per
// fundamental and per state, the fundamental, its selected harmonics, then its products from the
// lowest order. Always countRecords(cfg) of them (a fundamental in multi-level mode has one group
// per state, every other fundamental one group in state 1).
std::vector<SimTone> simTones(const StdCfgAttr& cfg);

// What a dataset carries besides its values.
struct SimStamp {
    uint32_t status = 0;  // the receiver's status flags
    int64_t wallUs = 0;  // the host's wall clock when it was measured
    uint16_t step = 0;  // process step
    uint32_t elapsedMs = 0;  // how long its measurement took
    int64_t runUs = 0;  // time since the run started
};

// The load's impedance at a frequency.
std::complex<double> simLoadImpedance(double hz);

// Fills ds (allocated to the tones' count) with one measurement of every tone; averaged (1 or
// more) is the number of measurements averaged into it, which lowers the noise.
void simTrackingDataset(StdDataset& ds, const std::vector<SimTone>& tones, const AttnCfgAttr& attn,
                        int averaged, const SimStamp& stamp, SimRng& rng);

// A peak of the spectrum the sweep sees.
struct SimPeak {
    uint32_t hz = 0;
    double volts = 0.0;
};

// One sweep as the receiver runs it.
struct SimSweepPlan {
    SweepCfgAttr cfg{};
    uint32_t numPts = 0;  // points of the sweep
    int numSegments = 0;  // 300-point blocks sent
    std::vector<SimPeak> peaks;  // signals on the line
    double halfWidthHz = 1000.0;  // of every peak
    AttnCfgAttr attn{};
    int64_t blockUs = 0;  // time to measure one block
};

// The plan of a sweep of this configuration; the tracking configuration's fundamentals add peaks.
SimSweepPlan simSweepPlan(SweepCfgObj& cfg, const StdCfgAttr& tracking, const AttnCfgAttr& attn);
// Frequency of point n (0 to numPts - 1): linear from start by step, or logarithmic from start to stop.
uint32_t simSweepFreq(const SimSweepPlan& plan, uint32_t n);
// Fills ds (300 points) with block b of the sweep: points 300 b up to 300 b + 299 or the last.
void simSweepBlock(SweepDataset& ds, const SimSweepPlan& plan, int block, const SimStamp& stamp, SimRng& rng);

// One time-domain capture as the receiver runs it.
struct SimTdPlan {
    TdCfgAttr cfg{};
    int32_t numPts = 0;  // points of the capture
    int numSegments = 0;  // 300-point segments sent
    uint32_t carrierHz = 0;
    AttnCfgAttr attn{};
};

SimTdPlan simTdPlan(TdCfgObj& cfg, const AttnCfgAttr& attn);
// The time word of point n: nanoseconds since the capture's start, one point every 500 ns (0, 500, 1000, ...),
// as the receiver sends it.
uint32_t simTdTimeNs(int32_t n);
// Fills ds (300 points) with segment s of the capture: an RF burst that begins at the trigger
// delay's share of the capture, voltage and current envelopes and the load's phase.
void simTdSegment(TdDataset& ds, const SimTdPlan& plan, int segment, const SimStamp& stamp, SimRng& rng);

// Samples of a simulated arc record.
constexpr uint16_t SIM_ARC_SAMPLES = 1024;

// Fills rec (capacity at least SIM_ARC_SAMPLES) with an arc event as this arc configuration
// captures it: the voltage collapses and the current jumps for the configured window.
void simArcRecord(ArcFile& rec, const ArcCfgAttr& cfg, uint16_t arcId, const std::string& description,
                  const SimStamp& stamp, SimRng& rng);
