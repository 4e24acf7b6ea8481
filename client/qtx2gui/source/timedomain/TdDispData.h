#pragma once

#include "qtx2gui/source/spectral/DispDataBase.h"

class TdDataset;

// A time-domain display point: the fields of a sweep point, with x the sample time in nanoseconds (the
// receiver's time word; the subset divides it by 1000 for the microsecond axis) and the phase in radians
// as the dataset gives it.
using TdPoint = SweepPoint;
using TdDispHeader = SweepDispHeader;

// The display form of one time-domain record, the twin of SweepDispData, which also keeps the point most
// recently built.
class TdDispData : public DispDataBase {
public:
    TdDispData() = default;
    explicit TdDispData(int capacity);
    ~TdDispData() override;

    // Nothing when dst is this object; else dst's capacity becomes this point count, every point is pushed
    // in order and the header is copied.
    virtual void copyTo(TdDispData& dst) const;
    // As SweepDispData::addDataset, the phase kept in radians.
    virtual bool addDataset(const TdDataset& dataset);
    // Empties the ring, zeroes the header and the last point.
    virtual void clear();
    // power = V x I x cos(phase in radians), powerDbm = wattsToDbm(power), impedance = V / I (0 without
    // current); the point becomes the last point, the maxima are raised, then it is pushed.
    bool addPoint(const DsPoint& point) override;

    static TdPoint makePoint(const DsPoint& point);

private:
    // Tests read the state through a peer of their own.
    friend struct DataPeer;

    TdPoint lastPoint_{};
};
