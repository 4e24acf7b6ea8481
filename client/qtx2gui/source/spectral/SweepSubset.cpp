#include "qtx2gui/source/spectral/SweepSubset.h"

#include <algorithm>

#include "qtx/source/SweepCfgObj.h"
#include "qtx2gui/source/graph/QuantityNames.h"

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
    subsets_.clear();
    units_ = units;
    const char* title = isQuantityCode(units) ? QUANTITY_TITLES[units] : "";
    numPoints_ = static_cast<int>(cfg.getNumSweepPts());
    subsets_.addSubset(title, numPoints_, units, 0, 0, 1);
    locator_.setOpts(peakOpts);
    smoothing_.copy(smoothing);
    sizePeakPoints(numPoints_);
    freqHz_.assign(static_cast<size_t>(std::max(numPoints_, 0)), 0);
}

PESubset* SweepSubset::refresh(const SweepDispData* p_data, CriticalSection* p_lock,
                               SweepDispHeader& headerOut)
{
    headerOut = SweepDispHeader{};
    PESubset* p_subset = subsets_.getSubset(0);
    if (!p_subset || !p_data) {
        return nullptr;
    }
    refreshSubset(p_subset, p_lock, headerOut, [&](int units) {
        headerOut = p_data->getHeader();
        fillPoints(p_subset->getPoints(), *p_data, units);
    });
    return p_subset;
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
