#pragma once

#include <cstdint>
#include <string>

#include "qtx/source/SweepCfgObj.h"

// The rules a sweep meets, in the order the Sweep page checks them. The page checks what the user typed and
// a setup about to be recalled checks what it stores, with the same rules and the same warnings.

// The frequencies a sweep may span: the receiver's range, narrowed to 300000 to 253000000 Hz.
struct SweepFreqRange {
    uint32_t minFreq = SWEEP_MIN_FREQ;
    uint32_t maxFreq = SWEEP_MAX_FREQ;
};
SweepFreqRange sweepFreqRange(int64_t receiverMinFreq, int64_t receiverMaxFreq);

// A sweep as the user set it: frequencies in Hz, the step mode, whether the count is fixed, and the count asked
// for (as typed, or as stored: before the configuration cuts it to 16 bits).
struct SweepSetting {
    uint32_t start = 0;
    uint32_t stop = 0;
    uint32_t step = 0;
    bool linear = true;
    bool fixed = true;
    int64_t count = 0;
    // The sweep as the profile stores it (a load, a setup about to be recalled) rather than as typed on the
    // page: a count outside its range is then named as a stored setting of the Sweep page, with its range.
    bool stored = false;
};

enum SweepRule {
    e_sweepValid = 0,
    e_sweepStartNotBelowStop,
    e_sweepStartOutOfRange,
    e_sweepStopOutOfRange,
    e_sweepStepOutOfRange,  // a linear sweep's step outside 60 Hz to 100 MHz
    e_sweepPointsOutOfRange  // fewer than 2 points (no segment), or more than the sweep holds
};

// The first rule the sweep breaks and the Sweep page's warning for it; e_sweepValid and no text when none. For a
// stored sweep, a count outside its range is refused as a recall refuses a stored value (recallRefusal: the
// setting, the Sweep page, the count as stored and the range, then the page's warning).
struct SweepRefusal {
    SweepRule rule = e_sweepValid;
    std::string text;
};
SweepRefusal sweepRefusal(const SweepSetting& sweep, const SweepFreqRange& range);

// The step a linear sweep with a fixed count runs: calcStepFreq's, the largest whole-hertz step that runs at
// least the count (1 to 2 MHz in 2000 points: 500 Hz, which runs 2001 points; no whole step runs 2000 there).
// A sweep whose last 300-point segment would hold a single point has that point left unmeasured (1 to 2 MHz in
// 476 Hz steps: 2101 points, 2100 measured): then the step is the next smaller one whose points are all
// measured (475 Hz: 2106 points). 0 when the count makes no step.
uint32_t fixedSweepStep(uint32_t start, uint32_t stop, int64_t count);
// The points that step runs, the count the page shows and stores. A count the record does not take (below 2,
// above 65535), or one whose step is out of range, stays as asked, so that its own rule refuses it.
int64_t fixedSweepPoints(uint32_t start, uint32_t stop, int64_t count);

// The averaging page: more sweeps to average than the record takes (100).
std::string sweepAvgRefusal(int64_t sweeps);
