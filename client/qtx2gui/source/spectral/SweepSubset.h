#pragma once

#include <cstdint>
#include <vector>

#include "qtx2gui/source/spectral/SweepDispData.h"
#include "qtx2gui/source/spectral/TraceSubset.h"

class SweepCfgObj;

// What the sweep graph and the sweep peak table show of the current sweep: one graph series of the sweep
// display data in the chosen display units (x in MHz), smoothed, with its peaks. Beside the float trace it
// keeps each point's frequency in Hz, so the peak table shows the exact frequency. UI thread.
class SweepSubset : public TraceSubset {
public:
    SweepSubset() = default;
    ~SweepSubset() override;

    // One subset titled by QUANTITY_TITLES (empty for units outside 0 to 14) of the sweep's point count;
    // the locator takes its options, the smoothing options are copied; the peak hold is sized to the trace.
    void setup(SweepCfgObj& cfg, const PeakLocatorOpts& peakOpts, const SmoothingOpts& smoothing, int units);
    // Copies the display data (its header into headerOut, its points into the first subset in that subset's
    // units) under the contents' lock, then smooths and searches the peaks. The first subset, or null when
    // there is none or no display data (headerOut zeroed then).
    PESubset* refresh(const SweepDispData* p_data, CriticalSection* p_lock, SweepDispHeader& headerOut);

    // Empties out, then one point per display point: x the frequency in MHz, y by units: 4 voltage,
    // 5 current, 6 phase (degrees), 7 impedance, 8 power (W), 9 power (dBm); any other code gives 0.
    virtual void fillPoints(PEPointBuffer& out, const SweepDispData& data, int units);

    // The frequency in Hz of trace position i as the display data gave it; 0 outside the trace.
    uint32_t getFrequencyHz(int i) const;

private:
    std::vector<uint32_t> freqHz_;
};
