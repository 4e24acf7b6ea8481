#pragma once

#include <cstdint>

#include "qtx2gui/source/spectral/SweepPoint.h"
#include "qtx2gui/source/ui/qtxview/TableView.h"

class PeakLocator;
class PEPointBuffer;
class SweepSubset;

// The sweep peak table: a header block with the sweep's counter, time and status, then the located
// peaks, highest first, with their frequency in Hz and their value in the display units.
class SweepPeakTableView : public TableView {
public:
    static constexpr int NUM_COLS = 6;
    static constexpr int e_hdcolLast = 6;
    static constexpr int FIRST_PEAK_ROW = 4;

    // The peaks and the exact frequencies of the sweep subset's trace.
    explicit SweepPeakTableView(const SweepSubset* p_subset);
    // The peaks of a locator alone; frequencies then come from the trace's MHz, rounded to the hertz.
    explicit SweepPeakTableView(const PeakLocator* p_locator);
    ~SweepPeakTableView() override;

    // Nothing without a device context or locator.
    void drawTable(CDC* pDC, const SweepDispHeader& header, const PEPointBuffer& points, int sweepCount);
    void drawPeakRow(CDC* pDC, uint32_t frequency, double value, int row, int ignored);

private:
    const SweepSubset* p_subset_ = nullptr;
    const PeakLocator* p_locator_ = nullptr;
};
