/*
 * Fills the point ring from a dataset and derives impedance and power for each point. fillFrom
 * walks the stored points and hands each to the virtual addPoint, so the subclass decides how the
 * phase is read before makeDispPoint builds the display point and pushPoint stores it. The
 * attenuation maxima in the header only rise here and carry over from one fill to the next.
 */
#include "qtx2gui/source/spectral/DispDataBase.h"

#include <algorithm>

#include "common/util/Complex.h"
#include "qtx/source/QuantityMath.h"
#include "qtx/source/SweepDataset.h"

DispDataBase::DispDataBase(int capacity)
{
    ring_.setCapacity(capacity, SweepPoint{});
}

DispDataBase::~DispDataBase() = default;

void DispDataBase::copyPointsTo(DispDataBase& dst) const
{
    if (&dst == this) {
        return;
    }
    const int n = ring_.getCount();
    // Empties dst even when the size already matches, so the copies start at position 0.
    dst.setCapacity(n);
    for (int i = 0; i < n; ++i) {
        dst.ring_.push(ring_.getAt(i));
    }
    dst.header_ = header_;
}

bool DispDataBase::pushPoint(const SweepPoint& point)
{
    header_.maxAttnV = std::max(header_.maxAttnV, point.attnV);
    header_.maxAttnI = std::max(header_.maxAttnI, point.attnI);
    return ring_.push(point);
}

bool DispDataBase::fillFrom(const DsDataset& dataset, bool phaseToDegrees)
{
    // A ring without an array has count 0 and capacity 0, so it also counts as full and leaves the
    // header untouched.
    if (ring_.isFull()) {
        return false;
    }
    header_.status = dataset.getStatus();
    header_.timestamp = dataset.getTimestamp();
    header_.elapsedMs = 0;
    const int room = ring_.getCapacity() - ring_.getCount();
    const int n = std::min<int>(dataset.getCount(), room);
    const DsPoint* p_stored = dataset.getPointPtr();
    bool result = false;
    for (int i = 0; i < n; ++i) {
        if (!p_stored) {
            return false;
        }
        DsPoint point = p_stored[i];
        if (phaseToDegrees) {
            point.value3 = static_cast<float>(wrapDegrees(radToDeg(point.value3)));
        }
        result = addPoint(point);
        if (!result) {
            break;
        }
    }
    return result;
}

SweepPoint DispDataBase::makeDispPoint(const DsPoint& point, double phaseRad)
{
    SweepPoint p;
    p.x = point.x;
    p.attnV = point.attnV;
    p.attnI = point.attnI;
    p.voltage = point.value1;
    p.current = point.value2;
    p.phase = point.value3;
    p.impedance = safeDiv(p.voltage, p.current);
    // The angle comes in separately because value3 may be in degrees, while the cosine needs
    // radians.
    p.power = calcDelPower(p.voltage, p.current, phaseRad);
    p.powerDbm = wattsToDbm(p.power);
    return p;
}
