/*
 * Specialises the shared display data for sweeps, whose phase is turned into degrees on filling
 * and back into radians only to compute power.
 */
#include "qtx2gui/source/spectral/SweepDispData.h"

#include "common/util/Complex.h"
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
    // The stored phase stays in degrees. At 2 V, 1 A and 60 degrees the cosine is 0.5 and the
    // power 1 W.
    return makeDispPoint(point, static_cast<double>(point.value3) * DEG_TO_RAD);
}
