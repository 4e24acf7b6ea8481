/*
 * Paints one tracking dataset as a table: a header block in rows 0 and 1, column captions in row 3
 * and one row per tone found, from row 4 down. drawTable walks the configured fundamentals, looks
 * up the record of each tone in the dataset and hands it to drawToneRow, which derives the
 * electrical values and fills the cells. Cell sizes come from the base class, so its init must
 * have run before a draw. The average power calculator is the state that carries over from draw to
 * draw, and it is fed while painting.
 */
#include "qtx2gui/source/ui/qtxview/StdTableView.h"

#include <cstdio>
#include <string>

#include "common/util/Complex.h"
#include "marncomm/source/MCTimestamp.h"
#include "qtx/source/QuantityMath.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx2gui/qtxcomm/MeasQuantity.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/graph/PEAssert.h"
#include "qtx2gui/source/graph/QuantityNames.h"

namespace {

// One entry for each of columns 0 to 13; column 14 has none and borrows one in columnColour.
constexpr COLORREF TABLE_COLUMN_COLOURS[14] = {
    RGB(255, 255, 255), RGB(253, 245, 230), RGB(253, 245, 230), RGB(255, 245, 238), RGB(255, 245, 238),
    RGB(255, 239, 229), RGB(255, 239, 229), RGB(253, 245, 230), RGB(253, 245, 230), RGB(255, 245, 238),
    RGB(255, 245, 238), RGB(253, 245, 230), RGB(253, 245, 230), RGB(253, 245, 230),
};
constexpr COLORREF RED = RGB(250, 0, 0);
constexpr COLORREF YELLOW = RGB(255, 255, 33);
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);

constexpr uint32_t STATUS_NO_AGC = 0x8;
// A mask of two bits matches when either of them is set.
constexpr uint32_t STATUS_CAL_MARKS = 0x80 | 0x100;
constexpr uint32_t STATUS_ADC_OVERLOAD = 0x20000 | 0x40000;
constexpr uint32_t STATUS_NO_CAL = 0x100000;
constexpr uint32_t STATUS_TRANSIENT = 0x400000;

constexpr int MAX_HARMONIC = 5;
constexpr int MAX_IM_ORDER = 3;

std::string num(double v)
{
    // -0 (the relative power of a record against itself) shows as 0.
    return StringUtil::formatDouble(v + 0.0, 1, 3);
}

// fmt must take exactly one unsigned argument; text beyond 47 characters is cut off.
std::string format(const char* fmt, unsigned v)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// The values are unsigned, so a channel below 20 is held at 0 instead of wrapping round to a huge
// number.
unsigned darken(unsigned c)
{
    return c >= 20 ? c - 20 : 0;
}

}  // namespace

StdTableView::StdTableView(AvgPowerCalc::TickSource tick) : avgPower_(std::move(tick))
{
    numCols_ = NUM_COLS;
}

StdTableView::~StdTableView() = default;

// Shading takes 20 off each colour channel: column 1 goes from (253, 245, 230) to (233, 225, 210).
// Columns outside 0 to 14 start from white.
COLORREF StdTableView::columnColour(int col, bool shade)
{
    const int c = col == 14 ? 9 : col;
    const COLORREF base = (c >= 0 && c < 14) ? TABLE_COLUMN_COLOURS[c] : WHITE;
    if (!shade)
        return base;
    return RGB(darken(GetRValue(base)), darken(GetGValue(base)), darken(GetBValue(base)));
}

void StdTableView::drawQuantityHeader(CDC* pDC, int col, int code)
{
    // The code indexes both name arrays below, so an unknown one must stop here; its header cell
    // is then not drawn.
    if (!isQuantityCode(code))
        return;
    drawHeaderCell(pDC, 3, col, std::string(QUANTITY_SHORT_NAMES[code]) + " (" + UNIT_NAMES[code] + ")");
}

void StdTableView::drawTable(CDC* pDC, StdCfgObj& cfg, uint32_t sampleNum, StdDataset* p_dataset)
{
    if (!pDC || !p_dataset)
        return;
    // HEADERS holds eight captions for columns 0 to 7, and the cells below rely on those columns
    // being there.
    if (!PE_ASSERT(getNumCols() >= e_hdcolLast, "getNumCols() >= StdTableView::e_hdcolLast"))
        return;
    // Read once per draw so that the "Step" caption and the step number below appear or stay away
    // together. An unset source counts as no link.
    const bool toolLink = toolLink_ && toolLink_();

    drawGrid(pDC);
    drawHeaderBand(pDC, 0);
    static const char* const HEADERS[] = {"Dataset", "Timestamp",    "Elapsed (ms)", "AGC",
                                          "Cal",     "Transient(s)", "Attn V (dB)",  "Attn I (dB)"};
    // Columns past the captions still get an empty header cell, so the raised band runs across the
    // full table.
    for (int col = 0; col < getNumCols(); ++col) {
        if (col < e_hdcolLast)
            drawHeaderCell(pDC, 0, col, HEADERS[col]);
        else if (col == e_hdcolLast && toolLink)
            drawHeaderCell(pDC, 0, col, "Step");
        else
            drawHeaderCell(pDC, 0, col, "");
    }

    const uint32_t s = p_dataset->getStatus();
    drawCell(pDC, 1, 0, format("%u", sampleNum));
    char ts[40];
    MCTimestamp(p_dataset->getTimestamp()).toString(ts, sizeof ts, false, true, false);
    drawCell(pDC, 1, 1, ts);
    drawCell(pDC, 1, 2, format("%u", static_cast<unsigned>(p_dataset->getElapsedSec())));
    // The order matters: with the no-AGC bit set the cell says "No" even if an overload bit is set
    // too.
    if (s & STATUS_NO_AGC)
        drawCell(pDC, 1, 3, "No");
    else if (s & STATUS_ADC_OVERLOAD)
        drawCell(pDC, 1, 3, "Yes (Over)", RED, WHITE);
    else
        drawCell(pDC, 1, 3, "Yes");
    // As with AGC, the "No" bit wins; the yellow lower-case "yes" appears only when it is clear.
    if (s & STATUS_NO_CAL)
        drawCell(pDC, 1, 4, "No");
    else if (s & STATUS_CAL_MARKS)
        drawCell(pDC, 1, 4, "yes", YELLOW, BLACK);
    else
        drawCell(pDC, 1, 4, "Yes");
    if (s & STATUS_TRANSIENT) {
        // With no source, or an id of 0 or less, the red cell falls back to "Yes".
        const int id = lastArcId_ ? lastArcId_() : 0;
        drawCell(pDC, 1, 5, id > 0 ? std::to_string(id) : std::string("Yes"), RED, WHITE);
    } else {
        drawCell(pDC, 1, 5, "No");
    }
    if (toolLink)
        drawCell(pDC, 1, 8, format("%u", p_dataset->getStepNum()));

    drawHeaderBand(pDC, 3);
    // Quantity codes for columns 0 to 6; -1 leaves out column 2, whose caption is plain text and
    // is drawn separately.
    static const int CODES[] = {2, 3, -1, 4, 5, 6, 7};
    for (int col = 0; col < 7; ++col) {
        if (CODES[col] >= 0)
            drawQuantityHeader(pDC, col, CODES[col]);
    }
    drawHeaderCell(pDC, 3, 2, "Meas State");
    drawHeaderCell(pDC, 3, 7, std::string("R (") + UNIT_NAMES[7] + ")");
    drawHeaderCell(pDC, 3, 8, std::string("jX (") + UNIT_NAMES[7] + ")");
    drawQuantityHeader(pDC, 9, 12);
    drawQuantityHeader(pDC, 10, 13);
    drawQuantityHeader(pDC, 11, 14);
    drawHeaderCell(pDC, 3, 12, std::string("Rel P (") + QUANTITY_SHORT_NAMES[11] + "c)");
    drawHeaderCell(pDC, 3, 13, "Rel Ph (Deg)");
    drawHeaderCell(pDC, 3, 14, "Avg P(W)");

    int row = FIRST_TONE_ROW;
    bool shade = false;
    const StdRecord* p_last = nullptr;
    // Draws one tone and moves on to the next row. Only tones with a record get here, so the rows
    // have no gaps. The frequency lookup counts harmonics from 0, hence harm - 1: the second
    // harmonic is passed as 1.
    auto drawRow = [&](int kind, const StdRecord* p_rec, const StdRecord* p_ref, int f, int harm, int order,
                       int state) {
        drawToneRow(pDC, row, kind, p_rec, p_ref, shade, cfg.getToneFreq(f, harm - 1, order, state), f, cfg);
        ++row;
        p_last = p_rec;
    };
    for (int f = 0; f < cfg.getNumFundamentals(); ++f) {
        StdFundamental fund;
        if (!cfg.getFundamental(fund, f))
            continue;
        // Only mode 2 has several states; the lower bound of 1 keeps the loops below running when
        // the configuration reports no states.
        const int states = fund.MeasMode == 2 ? std::max(1, static_cast<int>(cfg.getNumStates())) : 1;
        // Records are looked up by fundamental and state numbers that start at 1, while the
        // configuration calls use f and st from 0.
        const uint8_t key = static_cast<uint8_t>(f + 1);
        // Stays null when the dataset has no record of this fundamental; its harmonic rows then
        // show "n/a" for the relative values.
        const StdRecord* p_ref = nullptr;
        for (int st = 0; st < states; ++st) {
            if (const StdRecord* p_rec = p_dataset->findRecord(key, 1, 0, static_cast<uint8_t>(st + 1))) {
                drawRow(e_kindFundamental, p_rec, p_rec, f, 1, 0, st);
                p_ref = p_rec;
            }
        }
        // States run inside harmonics, so the states of one harmonic stand together.
        for (int h = 2; h <= MAX_HARMONIC; ++h) {
            for (int st = 0; st < states; ++st) {
                const StdRecord* p_rec =
                    p_dataset->findRecord(key, static_cast<uint8_t>(h), 0, static_cast<uint8_t>(st + 1));
                if (p_rec)
                    drawRow(e_kindHarmonic, p_rec, p_ref, f, h, 0, st);
            }
        }
        // Orders run from -3 to -1, then 1 to 3. Order 0 is the fundamental, already drawn above.
        for (int m = -MAX_IM_ORDER; m <= MAX_IM_ORDER; ++m) {
            if (m == 0)
                continue;
            for (int st = 0; st < states; ++st) {
                const StdRecord* p_rec =
                    p_dataset->findRecord(key, 1, static_cast<int8_t>(m), static_cast<uint8_t>(st + 1));
                if (p_rec)
                    drawRow(e_kindIntermod, p_rec, p_ref, f, 1, m, st);
            }
        }
        // Flipped per fundamental, not per row, so a fundamental shares one shade with its
        // harmonics and intermodulation tones. One skipped for lack of a configuration does not
        // flip it.
        shade = !shade;
    }
    // The attenuations come from the last record drawn, so these header cells have to wait until
    // the loops end. Without a record they stay unfilled.
    if (p_last) {
        drawCell(pDC, 1, 6, std::to_string(p_last->attnV));
        drawCell(pDC, 1, 7, std::to_string(p_last->attnI));
    }
}

void StdTableView::drawToneRow(CDC* pDC, int row, int kind, const StdRecord* p_rec, const StdRecord* p_ref,
                               bool shade, uint32_t fSet, int fund, StdCfgObj& cfg)
{
    if (!pDC || !p_rec)
        return;
    StdFundamental f;
    cfg.getFundamental(f, fund);
    auto cell = [&](int col, const std::string& text) {
        drawCell(pDC, row, col, text, columnColour(col, shade), BLACK);
    };

    cell(0, format("%u", fSet));
    if (f.TrackingMode == 1) {
        // Selector 0 gives "(A)", 2 gives "(I)" and any other value "(V)".
        const char* fmt = f.viTrackSel == 0 ? "%u (A)" : (f.viTrackSel == 2 ? "%u (I)" : "%u (V)");
        cell(1, format(fmt, p_rec->frequency));
    } else {
        cell(1, "Fixed");
    }
    if (f.MeasMode == 1)
        cell(2, "PLS");
    else if (f.MeasMode == 2)
        cell(2, format("M-L S%u", p_rec->state));
    else
        cell(2, "CW");

    const double v = p_rec->voltage;
    const double i = p_rec->current;
    const double phi = p_rec->phase;
    // The record's phase is in radians: degrees serve the display and the range test below, while
    // the calculations take phi itself.
    const double phiD = wrapDegrees(radToDeg(phi));
    const double z = safeDiv(v, i);
    // The Complex passed in holds magnitude and angle, not real and imaginary parts: 50 ohms at
    // phase 0 becomes R 50 and jX 0.
    const Complex rx = polarToRect(Complex(z, phi));
    const double p = calcDelPower(v, i, phi);
    cell(3, num(v));
    cell(4, num(i));
    cell(5, num(phiD));
    cell(6, num(z));
    cell(7, num(rx.real()));
    cell(8, num(rx.imag()));
    cell(9, num(p));
    // Forward and reflected power are shown only for an impedance of 25 to 100 ohms within 20
    // degrees of zero phase, limits included. 100 V and 2 A in phase give 50 ohms and pass; 100 V
    // and 0.5 A give 200 ohms and show "n/a".
    if (z >= 25.0 && z <= 100.0 && phiD >= -20.0 && phiD <= 20.0) {
        const double fwd = calcFwdPower(v, i, phi, MEAS_Z0);
        cell(10, num(fwd));
        cell(11, num(calcRflPower(fwd, p)));
    } else {
        cell(10, "n/a");
        cell(11, "n/a");
    }
    if (kind == e_kindIntermod || !p_ref) {
        cell(12, "n/a");
        cell(13, "n/a");
    } else {
        const double pr = calcDelPower(p_ref->voltage, p_ref->current, p_ref->phase);
        const double phiR = wrapDegrees(radToDeg(p_ref->phase));
        cell(12, num(calcRelPowerDBc(pr, p)));
        // Reference minus this tone: 10 degrees for the fundamental and 30 for a harmonic show as
        // -20. A fundamental is its own reference and shows 0.
        cell(13, num(phiR - phiD));
    }
    // The running average is kept by table row, so the row number passed here must be the one
    // being drawn.
    cell(14, num(avgPower_.addSample(row, p)));
}
