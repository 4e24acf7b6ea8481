#include "qtx2gui/source/timedomain/TdSubset.h"

#include <mutex>

#include "qtx/source/QuantityMath.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx2gui/source/graph/QuantityNames.h"

namespace {

float unitsValue(const TdPoint& p, int units)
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
    subsets_.clear();
    units_ = units;
    const char* title = isQuantityCode(units) ? QUANTITY_TITLES[units] : "";
    numPoints_ = cfg.getNumPts();
    subsets_.addSubset(title, numPoints_, units, 0, 0, 1);
    sizePeakPoints(numPoints_);
}

PESubset* TdSubset::refresh(const TdDispData* p_data, CriticalSection* p_lock, TdDispHeader& headerOut, int s)
{
    headerOut = TdDispHeader{};
    PESubset* p_subset = subsets_.getSubset(s);
    if (!p_subset || !p_data) {
        return nullptr;
    }
    refreshSubset(p_subset, p_lock, headerOut, [&](int units) {
        headerOut = p_data->getHeader();
        fillPoints(p_subset->getPoints(), *p_data, units);
    });
    return p_subset;
}

bool TdSubset::getPoint(int s, int i, PEPoint& out)
{
    std::lock_guard<CriticalSection> guard(lock_);
    const PESubset* p_subset = subsets_.getSubset(s);
    if (!p_subset) {
        return false;
    }
    out = p_subset->getPoints().get(i);
    return true;
}

void TdSubset::fillPoints(PEPointBuffer& out, const TdDispData& data, int units)
{
    out.setCapacity(out.getCapacity());
    const int n = data.getNumPoints();
    for (int i = 0; i < n; ++i) {
        const TdPoint p = data.getPoint(i);
        out.push(PEPoint(static_cast<float>(p.x / 1000.0), unitsValue(p, units)));
    }
}
