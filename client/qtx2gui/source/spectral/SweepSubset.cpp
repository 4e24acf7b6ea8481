/*
 * Turns sweep display data into a graph trace in one chosen quantity. setup sizes the trace and
 * hands over the peak and smoothing options; refresh then passes fillPoints to the base class,
 * which runs it under the lock before smoothing and searching for peaks. freqHz_ is rebuilt with
 * the trace so that both share the same positions.
 */
#include "qtx2gui/source/spectral/SweepSubset.h"

#include <algorithm>

#include "qtx/source/SweepCfgObj.h"

namespace {

float unitsValue(const SweepPoint& p, int units)
{
    switch (units) {
    case 4:
        return static_cast<float>(p.voltage);
    case 5:
        return static_cast<float>(p.current);
    case 6:
        return static_cast<float>(p.phase);
    case 7:
        return static_cast<float>(p.impedance);
    case 8:
        return static_cast<float>(p.power);
    case 9:
        return static_cast<float>(p.powerDbm);
    default:
        return 0.0f;
    }
}

}  // namespace

SweepSubset::~SweepSubset() = default;

void SweepSubset::setup(SweepCfgObj& cfg, const PeakLocatorOpts& peakOpts, const SmoothingOpts& smoothing,
                        int units)
{
    // Goes first because it sets numPoints_, which sizes freqHz_ below.
    setupTrace(static_cast<int>(cfg.getNumMeasuredPts()), units);
    locator_.setOpts(peakOpts);
    smoothing_.copy(smoothing);
    freqHz_.assign(static_cast<size_t>(std::max(numPoints_, 0)), 0);
}

PESubset* SweepSubset::refresh(const SweepDispData* p_data, CriticalSection* p_lock,
                               SweepDispHeader& headerOut)
{
    // The lambda dereferences p_data, but refreshSeries returns null before calling it when there
    // is no data.
    return refreshSeries(0, p_data, p_lock, headerOut,
                         [&](PEPointBuffer& out, int units) { fillPoints(out, *p_data, units); });
}

void SweepSubset::fillPoints(PEPointBuffer& out, const SweepDispData& data, int units)
{
    out.setCapacity(out.getCapacity());
    const int n = data.getNumPoints();
    // A ring smaller than the sweep keeps its newest points; the frequencies follow the points kept.
    const int first = out.getCapacity() > 0 ? std::max(0, n - out.getCapacity()) : n;
    freqHz_.clear();
    for (int i = first; i < n; ++i) {
        const SweepPoint p = data.getPoint(i);
        freqHz_.push_back(p.x);
        // A float near 100 MHz has steps of about 7.6 Hz, so 100000001 Hz would read as 100 MHz;
        // freqHz_ keeps the exact value.
        out.push(PEPoint(static_cast<float>(p.x / 1000000.0), unitsValue(p, units)));
    }
}

uint32_t SweepSubset::getFrequencyHz(int i) const
{
    if (i < 0 || static_cast<size_t>(i) >= freqHz_.size()) {
        return 0;
    }
    return freqHz_[static_cast<size_t>(i)];
}
