#include "qtx2gui/source/spectral/SweepDispData.h"

#include <cmath>

#include "common/util/Complex.h"
#include "qtx/source/QuantityMath.h"
#include "qtx/source/SweepDataset.h"

SweepDispData::SweepDispData(int capacity) : DispDataBase(capacity) {}

SweepDispData::~SweepDispData() = default;

void SweepDispData::copyTo(SweepDispData& dst) const
{
    copyPointsTo(dst);
}

bool SweepDispData::addDataset(const SweepDataset& dataset)
{
    return fillFrom(dataset, true);
}

void SweepDispData::clear()
{
    ring_.clear();
    header_ = SweepDispHeader{};
}

bool SweepDispData::addPoint(const DsPoint& point)
{
    return pushPoint(makePoint(point));
}

SweepPoint SweepDispData::makePoint(const DsPoint& point)
{
    SweepPoint p;
    p.x = point.x;
    p.attnV = point.attnV;
    p.attnI = point.attnI;
    p.voltage = point.value1;
    p.current = point.value2;
    p.phase = point.value3;
    p.impedance = safeDiv(p.voltage, p.current);
    p.power = p.voltage * p.current * std::cos(p.phase * DEG_TO_RAD);
    p.powerDbm = wattsToDbm(p.power);
    return p;
}
