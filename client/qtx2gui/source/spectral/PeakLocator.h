#pragma once

#include <vector>

#include "qtx2gui/source/regopts/SpectralOpts.h"

class PEPointBuffer;

// A peak of a trace: the point's position and its value in dB(m).
struct Peak {
    int index = 0;
    double value = 0.0;
};

// Finds the peaks of one plotted trace with a hysteresis threshold and sorts them from the highest. Values
// are compared in dB: a trace in dBm (units 9) as it is, any other as a power in watts converted to dBm, so
// the threshold is in dB for every trace. A peak is the highest point between a rise of more than the
// threshold and the next fall of more than it; a trace still inside a peak at its end reports its last
// point. Every locate starts from a reset, so results never mix two traces.
class PeakLocator {
public:
    static constexpr int DEFAULT_UNITS = 4;

    PeakLocator() = default;
    virtual ~PeakLocator() = default;

    // Copies the options, then resets.
    virtual void setOpts(const PeakLocatorOpts& opts);
    // Searches the trace's y values (oldest first) in those units; the number of peaks reported.
    virtual int locate(const PEPointBuffer& points, int units);
    virtual void reset();
    // One point of the search (its position and converted value) of a trace of numPoints points.
    virtual void step(const Peak& p, int numPoints);
    // Highest first by the trace's raw y at each peak; equal values keep their order.
    virtual void sortPeaks(std::vector<Peak>& peaks, const PEPointBuffer& points);

    // The smaller of the peaks found and NumPeaks.
    int getNumPeaks() const;
    // The position of peak i (the (i + 1)-th highest), -1 when i is not below getNumPeaks.
    int getPeakIndex(int i) const;
    int getUnits() const { return units_; }
    const PeakLocatorOpts& getOpts() const { return opts_; }

    // A trace value in dB: y for units 9, else wattsToDbm(y).
    static double convert(double y, int units);

private:
    int units_ = DEFAULT_UNITS;
    bool rising_ = false;
    bool first_ = true;
    Peak maxPeak_;
    Peak minPeak_;
    std::vector<Peak> peaks_;
    PeakLocatorOpts opts_;
};
