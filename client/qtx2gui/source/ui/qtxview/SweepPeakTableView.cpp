/*
 * Paints a sweep's header block and a row for each located peak. drawTable takes time and status
 * from the header, the peak positions from the locator and the values from the point buffer, so
 * locator and buffer must describe the same trace. The subset or locator is held by plain pointer
 * and read again at each draw, so it must outlive the table.
 */
#include "qtx2gui/source/ui/qtxview/SweepPeakTableView.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "marncomm/source/MCTimestamp.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/graph/PEAssert.h"
#include "qtx2gui/source/graph/PEPointBuffer.h"
#include "qtx2gui/source/graph/QuantityNames.h"
#include "qtx2gui/source/spectral/PeakLocator.h"
#include "qtx2gui/source/spectral/SweepSubset.h"

namespace {

constexpr uint32_t STATUS_NO_AGC = 0x8;
constexpr uint32_t STATUS_NO_CAL = 0x100000;
constexpr uint32_t STATUS_TRANSIENT = 0x400000;

std::string quantityHeader(int code)
{
    if (!isQuantityCode(code))
        return "";
    return std::string(QUANTITY_SHORT_NAMES[code]) + " (" + UNIT_NAMES[code] + ")";
}

// For other unit codes drawTable still paints the captions but no peak rows.
bool listsPeaks(int units)
{
    return units == 4 || units == 5 || units == 7 || units == 8 || units == 9;
}

}  // namespace

// The locator belongs to the subset; a null subset leaves both pointers null, and drawTable then
// paints nothing.
SweepPeakTableView::SweepPeakTableView(const SweepSubset* p_subset)
    : p_subset_(p_subset), p_locator_(p_subset ? &p_subset->getLocator() : nullptr)
{
    numCols_ = NUM_COLS;
}

SweepPeakTableView::SweepPeakTableView(const PeakLocator* p_locator) : p_locator_(p_locator)
{
    numCols_ = NUM_COLS;
}

SweepPeakTableView::~SweepPeakTableView() = default;

void SweepPeakTableView::drawTable(CDC* pDC, const SweepDispHeader& header, const PEPointBuffer& points,
                                   int sweepCount)
{
    if (!pDC || !p_locator_)
        return;
    drawGrid(pDC);
    drawHeaderBand(pDC, 0);
    if (!PE_ASSERT(getNumCols() >= e_hdcolLast, "getNumCols() >= SweepPeakTableView::e_hdcolLast"))
        return;
    static const char* const HEADERS[] = {"Sweep", "Timestamp", "Elapsed (ms)", "AGC", "Cal", "Arc"};
    for (int col = 0; col < e_hdcolLast; ++col)
        drawHeaderCell(pDC, 0, col, HEADERS[col]);

    const uint32_t s = header.status;
    drawCell(pDC, 1, 0, std::to_string(sweepCount));
    char ts[40];
    MCTimestamp(header.timestamp).toString(ts, sizeof ts, false, true, false);
    drawCell(pDC, 1, 1, ts);
    drawCell(pDC, 1, 2, std::to_string(static_cast<unsigned>(header.elapsedMs)));
    drawCell(pDC, 1, 3, (s & STATUS_NO_AGC) ? "No" : "Yes");
    drawCell(pDC, 1, 4, (s & STATUS_NO_CAL) ? "No" : "Yes");
    if (s & STATUS_TRANSIENT)
        drawCell(pDC, 1, 5, "Yes", RGB(250, 0, 0), RGB(255, 255, 255));
    else
        drawCell(pDC, 1, 5, "No");

    drawHeaderBand(pDC, 3);
    const int units = p_locator_->getUnits();
    drawHeaderCell(pDC, 3, 0, "Peak");
    drawHeaderCell(pDC, 3, 1, quantityHeader(3));
    drawHeaderCell(pDC, 3, 2, quantityHeader(units));

    if (!listsPeaks(units))
        return;
    // r is the table row, not the peak number: three peaks fill rows 4 to 6 from peaks 0 to 2. A
    // negative index leaves its row empty without moving the later ones up.
    for (int r = FIRST_PEAK_ROW; r < p_locator_->getNumPeaks() + FIRST_PEAK_ROW; ++r) {
        const int a = p_locator_->getPeakIndex(r - FIRST_PEAK_ROW);
        if (a < 0)
            continue;
        const PEPoint p = points.get(a);
        // The display point's own frequency; the float MHz of the trace cannot carry every hertz.
        const uint32_t hz =
            p_subset_ ? p_subset_->getFrequencyHz(a) : static_cast<uint32_t>(std::lround(p.x * 1000000.0));
        drawPeakRow(pDC, hz, p.y, r, 0);
    }
}

void SweepPeakTableView::drawPeakRow(CDC* pDC, uint32_t frequency, double value, int row, int /*ignored*/)
{
    if (!pDC)
        return;
    // Row 4 shows as peak 1, row 5 as peak 2; rows up to 3 also show 1.
    drawCell(pDC, row, 0, std::to_string(row > 3 ? row - 3 : 1));
    drawCell(pDC, row, 1, std::to_string(frequency));
    drawCell(pDC, row, 2, StringUtil::formatDouble(value, 1, 3));
}
