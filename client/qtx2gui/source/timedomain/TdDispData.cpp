/*
 * Turns dataset points into display points, passing the phase on unconverted, and keeps the latest
 * one beside the ring and header.
 */
#include "qtx2gui/source/timedomain/TdDispData.h"

#include "qtx/source/TdDataset.h"

TdDispData::TdDispData(int capacity) : DispDataBase(capacity) {}

TdDispData::~TdDispData() = default;

void TdDispData::copyTo(TdDispData& dst) const
{
    copyPointsTo(dst);
}

bool TdDispData::addDataset(const TdDataset& dataset)
{
    return fillFrom(dataset, false);
}

void TdDispData::clear()
{
    ring_.clear();
    header_ = TdDispHeader{};
    lastPoint_ = TdPoint{};
}

bool TdDispData::addPoint(const DsPoint& point)
{
    // Stored before the push, so it is the newest point even when pushPoint returns false.
    lastPoint_ = makePoint(point);
    return pushPoint(lastPoint_);
}

TdPoint TdDispData::makePoint(const DsPoint& point)
{
    return makeDispPoint(point, point.value3);
}
