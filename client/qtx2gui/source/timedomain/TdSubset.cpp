/*
 * Plots time-domain display data as graph series over microseconds. refresh gives the base class a
 * callback to fillPoints, which converts the points to the units it is passed, and getPoint reads
 * single points back under the subset's own lock.
 */
#include "qtx2gui/source/timedomain/TdSubset.h"

#include <mutex>

#include "qtx/source/QuantityMath.h"
#include "qtx/source/TdCfgObj.h"

namespace {

float tdUnitsValue(const TdPoint& p, int units)
{
    switch (units) {
    case 4:
        return static_cast<float>(p.voltage);
    case 5:
        return static_cast<float>(p.current);
    case 6:
        return static_cast<float>(radToDeg(p.phase));
    case 7:
        return static_cast<float>(p.impedance);
    case 8:
        return static_cast<float>(p.power);
    default:
        return 0.0f;
    }
}

}  // namespace

TdSubset::~TdSubset() = default;

void TdSubset::setup(TdCfgObj& cfg, int units)
{
    setupTrace(cfg.getNumPts(), units);
}

PESubset* TdSubset::refresh(const TdDispData* p_data, CriticalSection* p_lock, TdDispHeader& headerOut, int s)
{
    // The callback dereferences p_data, so it may run only when there is display data.
    return refreshSeries(s, p_data, p_lock, headerOut,
                         [&](PEPointBuffer& out, int units) { fillPoints(out, *p_data, units); });
}

bool TdSubset::getPoint(int s, int i, PEPoint& out)
{
    std::lock_guard<CriticalSection> guard(lock_);
    const PESubset* p_subset = subsets_.getSubset(s);
    if (!p_subset) {
        return false;
    }
    // Copied while the lock is held; an absent series leaves out untouched.
    out = p_subset->getPoints().get(i);
    return true;
}

void TdSubset::fillPoints(PEPointBuffer& out, const TdDispData& data, int units)
{
    out.setCapacity(out.getCapacity());
    const int n = data.getNumPoints();
    for (int i = 0; i < n; ++i) {
        const TdPoint p = data.getPoint(i);
        // Dividing by 1000.0 keeps the fraction: x = 2500 ns is plotted at 2.5 microseconds.
        out.push(PEPoint(static_cast<float>(p.x / 1000.0), tdUnitsValue(p, units)));
    }
}
