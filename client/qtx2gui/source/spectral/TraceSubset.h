#pragma once

#include <mutex>

#include "common/sys/CriticalSection.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/spectral/DispDataBase.h"
#include "qtx2gui/source/spectral/PeakLocator.h"
#include "qtx2gui/source/spectral/SweepPoint.h"

// What the sweep and the time-domain subsets share: the graph series they fill from a display data, the
// smoothing in display units, the peak locator run on the smoothed series and a peak hold per trace
// position.
class TraceSubset {
public:
    virtual ~TraceSubset();
    TraceSubset(const TraceSubset&) = delete;
    TraceSubset& operator=(const TraceSubset&) = delete;

    // Nothing for a null subset or with smoothing off; else NumPasses passes, each replacing in increasing
    // position every y by smoothPoint of its position, in place (a point's left neighbours already hold
    // their new values), yielding the processor after each pass.
    virtual void smooth(PESubset* p_subset);
    // 0 when i is not below the count; else the mean of the 2h + 1 y values around i, with
    // h = min(WinSize, i, count - 1 - i).
    virtual double smoothPoint(const PEPointBuffer& points, int i);
    // For each peak found, the peak-hold point at its position keeps the highest y while its x stays the
    // same and restarts from the trace's point when the x changed (a new frequency plan).
    virtual void updatePeakPoints(const PEPointBuffer& points);

    PESubsetList& getSubsetList() { return subsets_; }
    PeakLocator& getLocator() { return locator_; }
    const PeakLocator& getLocator() const { return locator_; }
    const SmoothingOpts& getSmoothing() const { return smoothing_; }
    // The header of the display data last copied.
    const SweepDispHeader& getHeader() const { return header_; }
    int getUnits() const { return units_; }
    int getNumPoints() const { return numPoints_; }

protected:
    TraceSubset() = default;

    // The peak-hold buffer holds one (0, 0) point per trace position.
    void sizePeakPoints(int n);
    // Empties the series list, then one series of n points in those units titled by QUANTITY_TITLES (empty
    // for units outside 0 to 14); the peak hold is sized to it.
    void setupTrace(int n, int units);
    // A refresh of series s from the display data: headerOut zeroed, then null when the series is absent or
    // there is no display data; else refreshSubset with the data's header and fill(points, units) filling
    // the series' points. Series s.
    template <class Fill>
    PESubset* refreshSeries(int s, const DispDataBase* p_data, CriticalSection* p_lock,
                            SweepDispHeader& headerOut, Fill fill)
    {
        headerOut = SweepDispHeader{};
        PESubset* p_subset = subsets_.getSubset(s);
        if (!p_subset || !p_data) {
            return nullptr;
        }
        refreshSubset(p_subset, p_lock, headerOut, [&](int units) {
            headerOut = p_data->getHeader();
            fill(p_subset->getPoints(), units);
        });
        return p_subset;
    }
    // Steps shared by both refreshes: under the lock, the header and the subset's points from the display
    // data (fill); then smoothing and the peak search in the subset's units. An exception of the copy is
    // caught, the lock released, and the steps go on.
    template <class Fill>
    void refreshSubset(PESubset* p_subset, CriticalSection* p_lock, SweepDispHeader& headerOut, Fill fill)
    {
        const int units = p_subset->getUnits();
        try {
            if (p_lock) {
                std::lock_guard<CriticalSection> guard(*p_lock);
                fill(units);
            } else {
                fill(units);
            }
        } catch (...) {
        }
        header_ = headerOut;
        smooth(p_subset);
        locator_.locate(p_subset->getPoints(), units);
    }

    // Tests read the state through a peer of their own.
    friend struct DataPeer;

    PESubsetList subsets_;
    SweepDispHeader header_{};
    PeakLocator locator_;
    SmoothingOpts smoothing_;
    PEPointBuffer peakPoints_;
    int units_ = 0;
    int numPoints_ = 0;
    CriticalSection lock_;
};
