/*
 * Draws the tracking table and the sweep peak table into an in-memory image and checks the texts,
 * rectangles and pixels that come out. The fixtures fill a configuration and a dataset by hand,
 * size the table with setRowCount() and then call drawTable(). The lookup helpers find a text by
 * the exact rectangle it was drawn into, so they depend on the geometry the table holds after that
 * draw. Both suites run once for each locale case, and expected numbers pass through localised()
 * so that the decimal symbol matches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gui/GuiTestSupport.h"
#include "support/ImageDC.h"
#include "support/TestLocale.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/SweepDataset.h"
#include "qtx2gui/platform/window/CDC.h"
#include "qtx2gui/source/spectral/SweepSubset.h"
#include "qtx2gui/source/ui/qtxview/StdTableView.h"
#include "qtx2gui/source/ui/qtxview/SweepPeakTableView.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(250, 0, 0);

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The text drawn into a cell, or null.
const DrawnText* cellText(const ImageDC& dc, const TableView& table, int row, int col)
{
    // A text counts as the cell's only when its rectangle equals the cell's on all four sides. The
    // loop runs on to the end, so with several texts in one rectangle the last one drawn wins,
    // which is the one left on top.
    const RECT r = table.getCellRect(row, col);
    const DrawnText* found = nullptr;
    for (const DrawnText& t : dc.texts())
        if (sameRect(t.rect, r))
            found = &t;
    return found;
}

std::string cell(const ImageDC& dc, const TableView& table, int row, int col)
{
    const DrawnText* t = cellText(dc, table, row, col);
    return t ? t->text : std::string("<none>");
}

// The header text drawn in a header cell of row `row`, or "<none>".
std::string header(const ImageDC& dc, const TableView& table, int row, int col)
{
    // The rectangle is worked out from column width and row height instead of getCellRect(). With
    // 81 by 24 pixel cells, row 3, column 2 gives left 162, top 72, right 243, bottom 96.
    const RECT r{col * table.getColWidth(), row * table.getRowHeight(),
                 col * table.getColWidth() + table.getColWidth(),
                 row * table.getRowHeight() + table.getRowHeight()};
    for (const DrawnText& t : dc.texts())
        if (sameRect(t.rect, r))
            return t.text;
    return "<none>";
}

COLORREF cellColour(const ImageDC& dc, const TableView& table, int row, int col)
{
    const RECT r = table.getCellRect(row, col);
    // Samples one pixel in from the top left corner, to read the cell's fill and not its outermost
    // pixels.
    return dc.pixel(r.left + 1, r.top + 1);
}

StdRecord record(uint8_t f, uint8_t h, int8_t m, uint8_t s, double v, double i, double phaseDeg,
                 uint32_t freq)
{
    StdRecord r{};
    r.fundamental = f;
    r.harmonic = h;
    r.intermod = m;
    r.state = s;
    // The attenuations carry the fundamental's number, so a test can tell whose record was shown:
    // fundamental 2 gives 12 and 22, the values expected in row 1.
    r.attnV = static_cast<uint8_t>(10 + f);
    r.attnI = static_cast<uint8_t>(20 + f);
    r.frequency = freq;
    r.voltage = static_cast<float>(v);
    r.current = static_cast<float>(i);
    // The record holds the phase in radians, while callers pass degrees: 20.1 degrees is stored as
    // about 0.351.
    r.phase = static_cast<float>(phaseDeg * 3.1415926535 / 180.0);
    return r;
}

void addFundamental(StdCfgObj& cfg, uint32_t freq, uint16_t harmSel)
{
    StdFundamental f;
    f.Freq = freq;
    f.StateFreq[0] = freq;
    f.HarmSel = harmSel;
    f.MeasMode = 0;
    f.TrackingMode = 1;
    f.viTrackSel = 1;
    cfg.addFundamental(f);
}

// Fixture with two fundamentals and five records, drawn as table rows 4 to 8. Tests change the
// status, the tick, the tool link or the arc id and draw again; the table keeps its state between
// draws within one test.
class TrackingTableTest : public testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override
    {
        locale_ = std::make_unique<TestLocale>(GetParam().name);
        // A skip in SetUp() also keeps the test body from running, so a missing locale gives a
        // skipped test and not a failed one.
        if (!locale_->ok())
            GTEST_SKIP() << "locale " << GetParam().name << " is not installed";
        addFundamental(cfg_, 13560000, 0x7);  // harmonics 2 and 3
        addFundamental(cfg_, 2000000, 0x3);
        ds_.allocate(8, true);
        // Fundamental 1: 50 ohms at 0 degrees; its harmonic 2 at 24.9 ohms; harmonic 3 at 20.1 degrees.
        add(record(1, 1, 0, 1, 10.0, 0.2, 0.0, 13560010));
        add(record(1, 2, 0, 1, 2.49, 0.1, 0.0, 27120000));
        add(record(1, 3, 0, 1, 5.0, 0.1, 20.1, 40680000));
        // Fundamental 2: no fundamental record, one harmonic, one intermodulation product.
        add(record(2, 2, 0, 1, 1.0, 0.02, 0.0, 4000000));
        add(record(2, 1, -1, 1, 1.0, 0.02, 0.0, 1000000));
        ds_.setTimestamp(MCT_Timestamp{20260101, 123456, 789000});
        ds_.setElapsedSec(7);
        ds_.setStep(42);
        table_.resetAvgPower(10);
        // The table asks for the tool link and the arc id through these callbacks, so a test
        // changes what is drawn by setting toolLink_ or arcId_ before it calls draw().
        table_.setToolLinkSource([this] { return toolLink_; });
        table_.setLastArcIdSource([this] { return arcId_; });
    }

    // ASSERT_TRUE returns from add() only, so SetUp() carries on with the next record; the fatal
    // failure then keeps the test body from running.
    void add(const StdRecord& r) { ASSERT_TRUE(ds_.addRecord(&r)); }

    // Sets the status on the shared dataset and draws on a fresh image, so texts from an earlier
    // draw can't be found again. Edits made through ds_.getRecord() stay in force for later draws.
    std::unique_ptr<ImageDC> draw(uint32_t status)
    {
        ds_.setStatus(status);
        // Wide enough for the whole table: 16 columns of 81 pixels take 1296 of the 1400.
        auto dc = std::make_unique<ImageDC>(1400, 260);
        table_.setRowCount(dc.get(), cfg_.getNumTones() + 3);
        table_.drawTable(dc.get(), cfg_, 17, &ds_);
        return dc;
    }

    std::string loc(const std::string& text) const { return localised(text, GetParam().symbol); }

    std::unique_ptr<TestLocale> locale_;
    StdCfgObj cfg_;
    StdDataset ds_;
    uint32_t tick_ = 100000;
    // The clock is a callback on tick_, so a test moves time on by changing a number and has no
    // need to wait.
    StdTableView table_{[this] { return tick_; }};
    bool toolLink_ = false;
    int arcId_ = 0;
};

}  // namespace

TEST_P(TrackingTableTest, GeometryHeadersAndToneRows)
{
    const auto dc = draw(0);
    // 0.85 times 96 is 81.6, and the fraction is dropped, not rounded up.
    EXPECT_EQ(81, table_.getColWidth()) << "0.85 inch at 96 dpi";
    EXPECT_EQ(24, table_.getRowHeight());
    EXPECT_EQ(16 * 81, table_.getSize().cx);
    EXPECT_EQ((table_.getNumRows() + 1) * 24, table_.getSize().cy);

    EXPECT_EQ("Dataset", header(*dc, table_, 0, 0));
    EXPECT_EQ("Transient(s)", header(*dc, table_, 0, 5));
    EXPECT_EQ("", header(*dc, table_, 0, 8)) << "no tool link";
    EXPECT_EQ("F set (Hz)", header(*dc, table_, 3, 0));
    EXPECT_EQ("Meas State", header(*dc, table_, 3, 2));
    EXPECT_EQ("R (Ohms)", header(*dc, table_, 3, 7));
    EXPECT_EQ("PDel (W)", header(*dc, table_, 3, 9));
    EXPECT_EQ("Rel P (dBc)", header(*dc, table_, 3, 12));
    EXPECT_EQ("Avg P(W)", header(*dc, table_, 3, 14));

    EXPECT_EQ("17", cell(*dc, table_, 1, 0));
    EXPECT_EQ("12:34:56:789", cell(*dc, table_, 1, 1));
    EXPECT_EQ("7", cell(*dc, table_, 1, 2));
    EXPECT_EQ("<none>", cell(*dc, table_, 1, 8));
    EXPECT_EQ("12", cell(*dc, table_, 1, 6)) << "the last drawn record's attenuations";
    EXPECT_EQ("22", cell(*dc, table_, 1, 7));

    struct Row {
        int row;
        std::vector<std::string> cells;  // columns 0 to 14
    };
    // The figures follow from the records. Row 6 has 5.0 V, 0.1 A and 20.1 degrees: magnitude 50
    // ohms, R = 50 cos 20.1 = 46.955, X = 50 sin 20.1 = 17.183 and power 0.5 cos 20.1 = 0.47 W.
    // Relative to the fundamental's 2 W that is 10 log10(0.46955 / 2) = -6.294 dBc. Rows 7 and 8
    // expect "n/a" in the relative columns because fundamental 2 has no record of its own to
    // compare with.
    const Row rows[] = {
        {4,
         {"13560000", "13560010 (V)", "CW", "10.0", "0.2", "0.0", "50.0", "50.0", "0.0", "2.0", "2.0", "0.0",
          "0.0", "0.0", "2.0"}},
        {5,
         {"27120000", "27120000 (V)", "CW", "2.49", "0.1", "0.0", "24.9", "24.9", "0.0", "0.249", "n/a",
          "n/a", "-9.048", "0.0", "0.249"}},
        {6,
         {"40680000", "40680000 (V)", "CW", "5.0", "0.1", "20.1", "50.0", "46.955", "17.183", "0.47", "n/a",
          "n/a", "-6.294", "-20.1", "0.47"}},
        {7,
         {"4000000", "4000000 (V)", "CW", "1.0", "0.02", "0.0", "50.0", "50.0", "0.0", "0.02", "0.02", "0.0",
          "n/a", "n/a", "0.02"}},
        {8,
         {"2000000", "1000000 (V)", "CW", "1.0", "0.02", "0.0", "50.0", "50.0", "0.0", "0.02", "0.02", "0.0",
          "n/a", "n/a", "0.02"}},
    };
    for (const Row& r : rows) {
        for (int col = 0; col < 15; ++col) {
            EXPECT_EQ(loc(r.cells[static_cast<size_t>(col)]), cell(*dc, table_, r.row, col))
                << "row " << r.row << " col " << col;
        }
    }
    // The second fundamental's rows are darker by 20 in every component; the first's are light.
    EXPECT_EQ(RGB(253, 245, 230), cellColour(*dc, table_, 4, 1));
    EXPECT_EQ(RGB(255, 239, 229), cellColour(*dc, table_, 6, 5));
    EXPECT_EQ(RGB(233, 225, 210), cellColour(*dc, table_, 7, 1));
    EXPECT_EQ(RGB(235, 225, 218), cellColour(*dc, table_, 8, 14)) << "average power in column 9's colour";
    EXPECT_EQ(RGB(235, 235, 235), cellColour(*dc, table_, 8, 0));
    // cellText() is dereferenced without a check, so this relies on a text being present in the
    // cell; the loop above expects "n/a" there.
    EXPECT_EQ(kBlack, cellText(*dc, table_, 7, 12)->textColor);
}

TEST_P(TrackingTableTest, StatusWords)
{
    // One status word with the tool link and arc id it is drawn with, then the three words and
    // backgrounds expected in columns 3 to 5 of row 1.
    struct Case {
        uint32_t status;
        bool toolLink;
        int arcId;
        const char* agc;
        const char* cal;
        const char* transient;
        COLORREF agcBack, calBack, transientBack;
    };
    const COLORREF win = GetSysColor(COLOR_WINDOW);
    // Bit 0x400000 turns the transient cell red; its text is "Yes" while the arc id is 0 and the
    // id itself when that is 315. Bit 0x100 expects a lower-case "yes" on yellow, unlike the plain
    // "Yes". All cases share one table, so a word or colour left over from the case before would
    // show up as a failure.
    const Case cases[] = {
        {0, false, 0, "Yes", "Yes", "No", win, win, win},
        {0x8 | 0x20000, false, 0, "No", "Yes", "No", win, win, win},
        {0x40000, false, 0, "Yes (Over)", "Yes", "No", kRed, win, win},
        {0x100000 | 0x80, false, 0, "Yes", "No", "No", win, win, win},
        {0x100, true, 0, "Yes", "yes", "No", win, RGB(255, 255, 33), win},
        {0x400000, true, 0, "Yes", "Yes", "Yes", win, win, kRed},
        {0x400000, false, 315, "Yes", "Yes", "315", win, win, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        toolLink_ = c.toolLink;
        arcId_ = c.arcId;
        const auto dc = draw(c.status);
        EXPECT_EQ(c.agc, cell(*dc, table_, 1, 3));
        EXPECT_EQ(c.cal, cell(*dc, table_, 1, 4));
        EXPECT_EQ(c.transient, cell(*dc, table_, 1, 5));
        EXPECT_EQ(c.agcBack, cellColour(*dc, table_, 1, 3));
        EXPECT_EQ(c.calBack, cellColour(*dc, table_, 1, 4));
        EXPECT_EQ(c.transientBack, cellColour(*dc, table_, 1, 5));
        // Black text on the red fill would fail here: white is expected on red and black on the
        // window colour.
        EXPECT_EQ(c.agcBack == kRed ? kWhite : kBlack, cellText(*dc, table_, 1, 3)->textColor);
        EXPECT_EQ(c.transientBack == kRed ? kWhite : kBlack, cellText(*dc, table_, 1, 5)->textColor);
        EXPECT_EQ(c.toolLink ? "Step" : "", header(*dc, table_, 0, 8));
        EXPECT_EQ(c.toolLink ? "42" : "<none>", cell(*dc, table_, 1, 8));
    }
}

TEST_P(TrackingTableTest, AveragePowerPerRowAndNothingWithoutADataset)
{
    draw(0);
    // The three draws fall at ticks 100000, 105000 and 111000 with 2, 4 and 6 W, as the current
    // stays at 0.2 A. The last draw expects 4.0, so neither the first draw, by then 11000 ticks
    // old, nor the 6 W being drawn counts.
    tick_ += 5000;
    ds_.getRecord(0)->voltage = 20.0f;
    draw(0);
    tick_ += 6000;
    ds_.getRecord(0)->voltage = 30.0f;
    const auto dc = draw(0);
    EXPECT_EQ(loc("4.0"), cell(*dc, table_, 4, 14)) << "the window held the 4 W draw only";
    EXPECT_EQ(loc("0.249"), cell(*dc, table_, 5, 14)) << "another row, another channel";

    // A null dataset must leave the image without any text, and a null device context must simply
    // return.
    ImageDC empty(200, 100);
    table_.drawTable(&empty, cfg_, 1, nullptr);
    table_.drawTable(nullptr, cfg_, 1, &ds_);
    EXPECT_TRUE(empty.texts().empty());
}

INSTANTIATE_TEST_SUITE_P(Locales, TrackingTableTest, localeCases(), localeCaseName);

namespace {

DsPoint sweepPoint(uint32_t hz, double watts)
{
    DsPoint p{};
    p.x = hz;
    // Both values are the square root of the power, so their product gives the watts back: 0.01 W
    // is stored as 0.1 and 0.1.
    p.value1 = static_cast<float>(std::sqrt(watts));
    p.value2 = static_cast<float>(std::sqrt(watts));
    return p;
}

// Fixture that runs nine sweep points through a subset and hands the resulting trace to the peak
// table. setup() has to come before draw(), which dereferences p_points_.
class PeakTableTest : public testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override
    {
        locale_ = std::make_unique<TestLocale>(GetParam().name);
        if (!locale_->ok())
            GTEST_SKIP() << "locale " << GetParam().name << " is not installed";
    }

    void setup(int units)
    {
        cfg_.setStepMode(e_qtxStepModeLog);
        cfg_.setNumPts(9);
        SmoothingOpts smoothing;
        // With smoothing off, the single-point peaks keep their full height and the expected dBm
        // values stay exact.
        smoothing.setEnabled(false);
        subset_.setup(cfg_, PeakLocatorOpts(), smoothing, units);
        SweepDispData data(9);
        const uint32_t hz[] = {1000000,  2000000,  2300000,  3000000, 13560000,
                               14000000, 20000000, 30000000, 40000000};
        // Three points stand above a floor of 1e-6 W, each with a floor point on either side. In
        // dBm the floor is -30, and the peaks are 10 at 2.3 MHz, 30 at 13.56 MHz and 20 at 30 MHz.
        const double watts[] = {1e-6, 1e-6, 0.01, 1e-6, 1.0, 1e-6, 1e-6, 0.1, 1e-6};
        for (int i = 0; i < 9; ++i)
            data.addPoint(sweepPoint(hz[i], watts[i]));
        data.setStatusValue(status_);
        data.setElapsedMs(312);
        // refresh() also fills header_, which draw() passes to the table. The pointer is taken
        // anew on each setup(), so one kept from an earlier call should not be relied on.
        p_points_ = &subset_.refresh(&data, nullptr, header_)->getPoints();
    }

    std::unique_ptr<ImageDC> draw()
    {
        auto dc = std::make_unique<ImageDC>(600, 250);
        table_.setRowCount(dc.get(), 10 + 3);
        table_.drawTable(dc.get(), header_, *p_points_, 3);
        return dc;
    }

    std::unique_ptr<TestLocale> locale_;
    uint32_t status_ = 0;
    SweepCfgObj cfg_;
    SweepSubset subset_;
    SweepDispHeader header_;
    const PEPointBuffer* p_points_ = nullptr;
    SweepPeakTableView table_{&subset_};
};

}  // namespace

TEST_P(PeakTableTest, ThreePeaksHighestFirstWithTheirHertz)
{
    setup(9);
    const auto dc = draw();
    EXPECT_EQ(6 * 81, table_.getSize().cx);
    EXPECT_EQ("Sweep", header(*dc, table_, 0, 0));
    EXPECT_EQ("Arc", header(*dc, table_, 0, 5));
    EXPECT_EQ("3", cell(*dc, table_, 1, 0));
    EXPECT_EQ("312", cell(*dc, table_, 1, 2));
    EXPECT_EQ("Peak", header(*dc, table_, 3, 0));
    EXPECT_EQ("F actual (Hz)", header(*dc, table_, 3, 1));
    EXPECT_EQ("P (dBm)", header(*dc, table_, 3, 2));
    // Peaks come by height, not by frequency, so the lowest frequency is listed last. Watts turn
    // into dBm as 10 log10(1000 W): 1 W gives 30.0.
    const std::vector<std::vector<std::string>> rows = {
        {"1", "13560000", "30.0"}, {"2", "30000000", "20.0"}, {"3", "2300000", "10.0"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(localised(rows[static_cast<size_t>(r)][static_cast<size_t>(c)], GetParam().symbol),
                      cell(*dc, table_, 4 + r, c))
                << r;
    // The fourth row must be empty, which shows that no floor point was taken for a peak.
    EXPECT_EQ("<none>", cell(*dc, table_, 7, 0));
}

TEST_P(PeakTableTest, PhaseUnitsListNoPeaksAndStatusBits)
{
    // Must be set before setup(), which copies it into the sweep data. 0x8 turns column 3 to "No"
    // and 0x400000 turns column 5 to a red "Yes", while column 4 keeps its "Yes".
    status_ = 0x8 | 0x400000;
    setup(6);
    const auto dc = draw();
    EXPECT_EQ("Phase (Deg)", header(*dc, table_, 3, 2));
    EXPECT_EQ("<none>", cell(*dc, table_, 4, 0));
    EXPECT_EQ("No", cell(*dc, table_, 1, 3));
    EXPECT_EQ("Yes", cell(*dc, table_, 1, 4));
    EXPECT_EQ("Yes", cell(*dc, table_, 1, 5));
    EXPECT_EQ(kRed, cellColour(*dc, table_, 1, 5));
    EXPECT_EQ(kWhite, cellText(*dc, table_, 1, 5)->textColor);

    // A locator alone rounds the trace's MHz to the hertz.
    setup(9);
    // This table gets the locator and not the subset, so it has only the trace's frequency to go
    // by. As a float, 2.3 is about 2.29999995, and cutting that off after scaling could show
    // 2299999; the test expects 2300000.
    SweepPeakTableView bare(&subset_.getLocator());
    ImageDC img(600, 250);
    bare.setRowCount(&img, 13);
    bare.drawTable(&img, header_, *p_points_, 1);
    EXPECT_EQ("2300000", cell(img, bare, 6, 1));
}

INSTANTIATE_TEST_SUITE_P(Locales, PeakTableTest, localeCases(), localeCaseName);
