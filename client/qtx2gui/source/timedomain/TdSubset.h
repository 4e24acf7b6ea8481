#pragma once

#include "qtx2gui/source/spectral/TraceSubset.h"
#include "qtx2gui/source/timedomain/TdDispData.h"

class TdCfgObj;

// The time-domain twin of the sweep subset: graph series (possibly several) of the time-domain display
// data over time in microseconds, each in its own units, smoothed and searched with the default options.
class TdSubset : public TraceSubset {
public:
    TdSubset() = default;
    ~TdSubset() override;

    // One subset titled by QUANTITY_TITLES (empty for units outside 0 to 14) of the record's point count.
    void setup(TdCfgObj& cfg, int units);
    // Copies the display data (header, then series s's points in that series' units) under the contents'
    // lock, then smooths and searches the series. Series s, or null when absent or without display data
    // (headerOut zeroed then).
    PESubset* refresh(const TdDispData* p_data, CriticalSection* p_lock, TdDispHeader& headerOut, int s);
    // Point i of series s under the subset's own lock (the fill point beyond its count); false when the
    // series is absent.
    bool getPoint(int s, int i, PEPoint& out);
    PESubset* getSubset(int s) const { return subsets_.getSubset(s); }

    // Empties out, then one point per display point: x = time / 1000 (the receiver's nanoseconds as
    // microseconds), y by units: 4 voltage, 5 current, 6 phase in degrees (not wrapped), 7 impedance,
    // 8 power (W); any other code, 9 included, gives 0.
    virtual void fillPoints(PEPointBuffer& out, const TdDispData& data, int units);
};
