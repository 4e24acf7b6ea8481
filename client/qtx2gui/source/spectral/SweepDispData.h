#pragma once

#include "qtx2gui/source/spectral/DispDataBase.h"

class SweepDataset;

// The display form of one sweep: a fixed-capacity ring of points with their derived quantities (phase
// in degrees) and a small header. The sweep document contents own one.
class SweepDispData : public DispDataBase {
public:
    SweepDispData() = default;
    // Sizes the ring at once.
    explicit SweepDispData(int capacity);
    ~SweepDispData() override;

    // Nothing when dst is this object; else dst's capacity becomes this point count, every point is pushed
    // in order and the header is copied.
    virtual void copyTo(SweepDispData& dst) const;
    // False at once when full (the header unchanged). Else the header takes the dataset's status word and
    // time (elapsedMs 0, the maxima stay) and the dataset's points, their phase in degrees within
    // -180..180, are added while there is room, stopping at the first refusal. The result is the last
    // addPoint result, false when no point was added.
    virtual bool addDataset(const SweepDataset& dataset);
    // Empties the ring and zeroes the header.
    virtual void clear();
    // Builds the display point of a dataset point whose phase is in degrees, raises the attenuation maxima
    // and pushes it; false when the ring refuses it.
    bool addPoint(const DsPoint& point) override;

    // The display point of a dataset point whose phase is in degrees.
    static SweepPoint makePoint(const DsPoint& point);
};
