// The spectral search sheet with its six pages: the apply protocol, what reaches the records, the registry
// and the owner, the sweep page's corrections and step/point arithmetic, and review images of every tab.

#include "gui/pagesdialogs/PagesTestSupport.h"

#include "qtx2gui/source/ui/pagesdialogs/CArcDetectPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepAvgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"

namespace {

// Shows each page in turn and saves one image of it. The names are indexed by slot, so they must
// stand in slot order and number at least NUM_PAGES. The sheet has to be open when this is called,
// and its last page is left active afterwards.
void saveTabs(CSweepPropertySheet& sheet)
{
    const char* const names[] = {"sweep",        "averaging",     "smoothing",
                                 "peak_locator", "graph_options", "transient_detection"};
    for (int i = 0; i < CSweepPropertySheet::NUM_PAGES; ++i) {
        sheet.SetActivePage(i);
        // The events queued by the page change are handled first, so that the image shows the new
        // page and not the one before it.
        pumpEvents();
        saveReview(&sheet, std::string("sweep_sheet_") + names[i] + ".png");
    }
}

// Keeps one sheet for a whole test. A test prepares the records in memory through the page
// accessors, opens the sheet modally with run(), drives it from a script, then checks the records,
// the stored profile values and the commands the owner received. The sheet and its records outlive
// each run(), so a test can reopen the sheet and find what the last run left.
class SweepSheetTest : public PagesTest {
protected:
    SweepSheetTest()
    {
        storeArcCfg(false, 1, 1000, 50000);
        // The sheet is given the address of the arc page, which takes slot 5 after the sheet's own
        // five pages.
        sheet_.addPages(&arcPage_);
    }

    // These accessors cast without a check, so each slot number must match its type. A change of
    // the page order has to be made here, in the captions of the slot order test and in
    // saveTabs().
    CSweepScanPage& sweep() { return *static_cast<CSweepScanPage*>(sheet_.getPage(0)); }
    CSweepAvgPage& avg() { return *static_cast<CSweepAvgPage*>(sheet_.getPage(1)); }
    CSmoothingPage& smoothing() { return *static_cast<CSmoothingPage*>(sheet_.getPage(2)); }
    CPeakLocatorPage& peaks() { return *static_cast<CPeakLocatorPage*>(sheet_.getPage(3)); }
    CSweepGraphPage& graph() { return *static_cast<CSweepGraphPage*>(sheet_.getPage(4)); }

    // A sweep from 1 to 2 MHz in 3000 Hz steps, not fixed.
    void setSweep(uint32_t start, uint32_t stop, uint32_t step, bool fixed, int numPts = 0)
    {
        // Writes to the record in memory, not to the profile, so it belongs before run(), whose
        // page then shows these values. Step mode 0 is linear. The count is cut to 16 bits: 65536
        // would become 0.
        SweepCfgObj& cfg = sweep().getSweepCfgOpts()->getSweepCfg();
        cfg.setStartFreq(start);
        cfg.setStopFreq(stop);
        cfg.setStepFreq(step);
        cfg.setStepMode(0);
        cfg.setNumPts(static_cast<uint16_t>(numPts));
        sweep().getSweepCfgOpts()->setNumPtsFixed(fixed);
    }

    INT_PTR run(const std::function<void()>& script)
    {
        // DoModal() blocks until the sheet closes, so the script is queued first and runs inside
        // the modal loop. It is captured by reference, which works because the caller's function
        // object lives until run() returns.
        QTimer::singleShot(0, [&] {
            pumpEvents();
            script();
            // A sheet still open after the script, as after Apply or a refused OK, is cancelled
            // here; otherwise DoModal() would not return and the test would hang. Whatever a test
            // wants to know of the open sheet must therefore be read inside the script.
            if (sheet_.GetSafeHwnd() != nullptr)
                sheet_.PressButton(PSBTN_CANCEL);
        });
        return sheet_.DoModal();
    }

    // Keeps the owner's WM_COMMAND messages only, in order of arrival. The commands are posted, so
    // the tests call pumpEvents() after run() before they look here.
    std::vector<Received> posts() const
    {
        std::vector<Received> out;
        for (const Received& r : owner.received)
            if (r.message == WM_COMMAND)
                out.push_back(r);
        return out;
    }

    // Declared before the sheet so that it is destroyed after it: the sheet holds a pointer to
    // this page.
    CArcDetectPage arcPage_;
    CSweepPropertySheet sheet_{"Spectral Search (Sweep) Mode Configuration", &owner};
};

TEST_F(SweepSheetTest, PagesInSlotOrderAndOutOfRangeSlotsAreEmpty)
{
    const char* const captions[] = {"Sweep",        "Averaging",     "Smoothing",
                                    "Peak Locator", "Graph Options", "Transient Detection"};
    for (int i = 0; i < CSweepPropertySheet::NUM_PAGES; ++i)
        EXPECT_EQ(captions[i], sheet_.getPage(i)->caption());
    // The slots run from 0 to 5, so -1 and 6 are the nearest indexes outside at either end.
    EXPECT_EQ(nullptr, sheet_.getPage(-1));
    EXPECT_EQ(nullptr, sheet_.getPage(6));
    EXPECT_EQ(&arcPage_, sheet_.getPage(5));
}

TEST_F(SweepSheetTest, OkWithNothingModifiedWritesAndPostsNothing)
{
    const INT_PTR result = run([&] {
        // Every page is visited first, because showing a page fills its controls and that alone
        // must not count as a change by the user.
        for (int i = 0; i < CSweepPropertySheet::NUM_PAGES; ++i) {
            sheet_.SetActivePage(i);
            EXPECT_FALSE(sheet_.getPage(i)->isModified()) << i;
        }
        saveTabs(sheet_);
        sheet_.PressButton(PSBTN_OK);
    });
    pumpEvents();
    // IDCANCEL is expected although OK was pressed, here and in the test of the graph units. The
    // return value does not tell whether anything was applied; the two modified flags and the
    // posted command do.
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_TRUE(storedNames(section("SweepCfgOpts")).empty());
    EXPECT_TRUE(posts().empty());
    EXPECT_FALSE(sheet_.isAcqPageModified());
    EXPECT_FALSE(sheet_.isDisplayPageModified());
}

// OK applies the pages in slot order, and the sweep page comes before the averaging page that
// refuses. The sweep's new stop frequency is then already in its record in memory, while nothing
// is written to the profile or posted to the owner. Applying to the records and storing them are
// separate steps, and one refusal holds back the second for all pages.
TEST_F(SweepSheetTest, RefusedAveragingKeepsTheSheetOpenAfterTheSweepPageApplied)
{
    bool open = false;
    int active = -1;
    int focus = 0;
    run([&] {
        typeInto(&sweep(), CSweepScanPage::IDC_STOP, "50");
        sheet_.SetActivePage(1);
        clickButton(&avg(), CSweepAvgPage::IDC_ENABLE);
        // One more than the 100 sweeps the page allows.
        typeInto(&avg(), CSweepAvgPage::IDC_NUM_SWEEPS, "101");
        // Back to the first page before OK, so that finding page 1 active afterwards shows that
        // the sheet itself turned to the refusing page.
        sheet_.SetActivePage(0);
        sheet_.PressButton(PSBTN_OK);
        open = sheet_.GetSafeHwnd() != nullptr;
        active = sheet_.GetActiveIndex();
        focus = focusedCtrl();
        EXPECT_TRUE(sweep().isApplied());
        EXPECT_FALSE(sweep().isModified());
        EXPECT_TRUE(avg().isModified());
    });
    pumpEvents();
    EXPECT_TRUE(open);
    EXPECT_EQ(1, active);
    EXPECT_EQ(CSweepAvgPage::IDC_NUM_SWEEPS, focus);
    ASSERT_FALSE(boxes.requests.empty());
    EXPECT_EQ("The number of sweeps to average must be less than or equal to 100.",
              boxes.requests.back().text);
    EXPECT_TRUE(storedNames(section("SweepCfgOpts")).empty());
    EXPECT_TRUE(posts().empty());
    EXPECT_EQ(50000000u, sweep().getSweepCfgOpts()->getSweepCfg().getStopFreq());
}

TEST_F(SweepSheetTest, GraphOnlyChangeKeepsTheChosenUnitsAndPostsTheApply)
{
    const INT_PTR result = run([&] {
        sheet_.SetActivePage(4);
        choose(&graph(), CSweepGraphPage::IDC_UNITS, 5);  // "Power (dBm)"
        sheet_.PressButton(PSBTN_OK);
    });
    pumpEvents();
    EXPECT_EQ(IDCANCEL, result);
    // One choice has three numbers: entry 5 of the list, units 9 in the record and 4 in the
    // profile. They are not interchangeable, so each check must use the number that belongs to its
    // place.
    EXPECT_EQ(9, graph().getSweepGraphOpts()->getDispUnits());
    EXPECT_EQ(4, storedInt(section("SweepGraphOpts"), "DispUnits"));
    EXPECT_TRUE(sheet_.isDisplayPageModified());
    EXPECT_FALSE(sheet_.isAcqPageModified());
    EXPECT_EQ((std::vector<Received>{{WM_COMMAND, CSweepPropertySheet::ID_SP_SHEET_APPLIED, 0}}), posts());
    sheet_.loadAllOpts();
    EXPECT_EQ(9, graph().getSweepGraphOpts()->getDispUnits());
    // Reopened, the page shows the units in effect and opens on page 0 unless a page was chosen.
    run([&] {
        // Page 4 was active when the sheet closed, yet it reopens on page 0. Only a
        // SetActivePage() made while the sheet is closed, as further down, chooses the opening
        // page.
        EXPECT_EQ(0, sheet_.GetActiveIndex());
        sheet_.SetActivePage(4);
        EXPECT_EQ(5, selectionOf(&graph(), CSweepGraphPage::IDC_UNITS));
        EXPECT_FALSE(enabled(&graph(), CSweepGraphPage::IDC_CUSTOMIZE));
        EXPECT_FALSE(graph().GetDlgItem(CSweepGraphPage::IDC_ANNOTATE_STDCFG)->IsWindowVisible());
    });
    sheet_.SetActivePage(4);
    run([&] { EXPECT_EQ(4, sheet_.GetActiveIndex()); });
}

// Averaging is part of the acquisition: applied alone it makes the document restart or reconfigure the
// sweep as any other acquisition change does.
TEST_F(SweepSheetTest, AveragingAloneIsAChangeOfTheAcquisition)
{
    run([&] {
        sheet_.SetActivePage(1);
        clickButton(&avg(), CSweepAvgPage::IDC_ENABLE);
        typeInto(&avg(), CSweepAvgPage::IDC_NUM_SWEEPS, "5");
        sheet_.PressButton(PSBTN_OK);
    });
    pumpEvents();
    EXPECT_TRUE(avg().getSweepAvgOpts()->isEnabled());
    EXPECT_TRUE(sheet_.isAcqPageModified());
    EXPECT_FALSE(sheet_.isDisplayPageModified());
    // The command is the same one a display change posts, so the owner has to ask the two modified
    // flags which kind of change was applied.
    EXPECT_EQ((std::vector<Received>{{WM_COMMAND, CSweepPropertySheet::ID_SP_SHEET_APPLIED, 0}}), posts());
}

TEST_F(SweepSheetTest, StoredDisplayUnitsOutsideTheListShowVoltage)
{
    // No list entry stands for units 2, so the page falls back to its first entry, whose units are
    // 4.
    graph().getSweepGraphOpts()->setDispUnits(2);
    run([&] {
        sheet_.SetActivePage(4);
        EXPECT_EQ(0, selectionOf(&graph(), CSweepGraphPage::IDC_UNITS));
        // Gives Apply a change to take, since an untouched sheet writes nothing. The fallback
        // units then reach the record along with the annotation setting.
        clickButton(&graph(), CSweepGraphPage::IDC_ANNOTATE_PEAKS);
        sheet_.PressButton(PSBTN_APPLYNOW);
    });
    EXPECT_EQ(4, graph().getSweepGraphOpts()->getDispUnits());
    EXPECT_EQ(1, storedInt(section("SweepGraphOpts"), "IsAnnotatePeaksEn"));
}

TEST_F(SweepSheetTest, SmoothingAndPeakLocatorValuesAreStored)
{
    run([&] {
        sheet_.SetActivePage(2);
        clickButton(&smoothing(), CSmoothingPage::IDC_ENABLE);  // disabled combo boxes still store
        EXPECT_FALSE(enabled(&smoothing(), CSmoothingPage::IDC_WIN_SIZE));
        // The window size is one more than the list index: entry 7 is stored as 8.
        choose(&smoothing(), CSmoothingPage::IDC_WIN_SIZE, 7);
        sheet_.SetActivePage(3);
        typeInto(&peaks(), CPeakLocatorPage::IDC_THRESHOLD, "-12.5");
        typeInto(&peaks(), CPeakLocatorPage::IDC_NUM_PEAKS, "25");
        sheet_.PressButton(PSBTN_OK);
    });
    EXPECT_FALSE(smoothing().getSmoothingOpts()->isEnabled());
    EXPECT_EQ(8, smoothing().getSmoothingOpts()->getWinSize());
    // An exact comparison is fine here, as -12.5 has an exact binary form.
    EXPECT_EQ(-12.5, peaks().getPeakLocatorOpts()->getPeakThreshold());
    EXPECT_EQ(25, storedInt(section("PeakLocatorOpts"), "NumPeaks"));
    EXPECT_EQ(8, storedInt(section("SmoothingOpts"), "WinSize"));
}

TEST_F(SweepSheetTest, StoredSweepOutsideTheReceiverIsCorrectedAtOnceAndOkStoresIt)
{
    setSweep(200000, 2000000, 1000, false);
    run([&] {
        EXPECT_EQ("0.3", textOf(&sweep(), CSweepScanPage::IDC_START));
        EXPECT_EQ("0.3", textOf(&sweep(), CSweepScanPage::IDC_MIN_FREQ));
        EXPECT_EQ("253.0", textOf(&sweep(), CSweepScanPage::IDC_MAX_FREQ));
        // The correction marks the page as modified without any typing; this is what makes OK
        // store the corrected start.
        EXPECT_TRUE(sweep().isModified());
        sheet_.PressButton(PSBTN_OK);
    });
    // One message in all: the correction is told when the sheet opens, and OK does not repeat it.
    ASSERT_EQ(1u, boxes.requests.size());
    EXPECT_EQ("The start frequency (0.2 MHz) must be in the frequency range( 0.3MHz,  253MHz).",
              boxes.requests[0].text);
    EXPECT_EQ(300000u, sweep().getSweepCfgOpts()->getSweepCfg().getStartFreq());
    EXPECT_TRUE(sheet_.isAcqPageModified());
}

TEST_F(SweepSheetTest, StepAndPointCountFollowEachOtherOnlyWhenChanged)
{
    setSweep(1000000, 2000000, 3000, false);
    run([&] {
        EXPECT_EQ("3", textOf(&sweep(), CSweepScanPage::IDC_STEP));
        EXPECT_EQ(1, selectionOf(&sweep(), CSweepScanPage::IDC_STEP_UNIT));
        // The count is the whole steps in the span plus one: 1,000,000 / 3000 gives 333 steps, so
        // 334 points.
        EXPECT_EQ("334", textOf(&sweep(), CSweepScanPage::IDC_NUM_PTS));
        // Tabbing through the count keeps the 3000 Hz step (334 points would give 3003 Hz).
        tabThrough(&sweep(), CSweepScanPage::IDC_NUM_PTS, CSweepScanPage::IDC_START);
        EXPECT_EQ("3", textOf(&sweep(), CSweepScanPage::IDC_STEP));
        typeInto(&sweep(), CSweepScanPage::IDC_STEP, "1");
        tabThrough(&sweep(), CSweepScanPage::IDC_STEP, CSweepScanPage::IDC_STOP);
        EXPECT_EQ("1001", textOf(&sweep(), CSweepScanPage::IDC_NUM_PTS));
        clickButton(&sweep(), CSweepScanPage::IDC_FIXED);
        EXPECT_FALSE(enabled(&sweep(), CSweepScanPage::IDC_STEP));
        typeInto(&sweep(), CSweepScanPage::IDC_NUM_PTS, "3");
        tabThrough(&sweep(), CSweepScanPage::IDC_START, CSweepScanPage::IDC_STOP);
        // Three points make two steps, so the 1 MHz span gives 500 kHz. With Fixed ticked the step
        // follows the count, the reverse of the case above.
        EXPECT_EQ("500", textOf(&sweep(), CSweepScanPage::IDC_STEP));
        EXPECT_EQ(1, selectionOf(&sweep(), CSweepScanPage::IDC_STEP_UNIT));
        choose(&sweep(), CSweepScanPage::IDC_STEP_MODE, 1);
        EXPECT_EQ("", textOf(&sweep(), CSweepScanPage::IDC_STEP));
        sheet_.PressButton(PSBTN_OK);
    });
    const SweepCfgOpts& opts = *sweep().getSweepCfgOpts();
    EXPECT_TRUE(opts.isNumPtsFixed());
    EXPECT_EQ(3u, const_cast<SweepCfgOpts&>(opts).getSweepCfg().getNumPts());
    EXPECT_EQ(1, const_cast<SweepCfgOpts&>(opts).getSweepCfg().getStepMode());
}

// Linear and not fixed, the count follows from start, stop and step: that count is what the record
// stores, whatever the count edit was typed to before its step took over.
TEST_F(SweepSheetTest, LinearCountNotFixedIsStoredAsTheSweepRunsIt)
{
    setSweep(1000000, 2000000, 1000, false);
    run([&] {
        // The edit is not tabbed out of, so 70000 still stands in it when Apply is pressed. That
        // is over the 65535 allowed for a typed count, but here the count is worked out anew as
        // 1,000,000 / 1000 + 1 = 1001 and nothing is refused.
        typeInto(&sweep(), CSweepScanPage::IDC_NUM_PTS, "70000");
        sheet_.PressButton(PSBTN_APPLYNOW);
    });
    EXPECT_TRUE(boxes.requests.empty());
    EXPECT_EQ(1001u, sweep().getSweepCfgOpts()->getSweepCfg().getNumPts());
}

// A linear sweep's count follows from start, stop and step, from 2 up to the longest sweep the receiver
// allows (0.3 to 253 MHz in 60 Hz steps, 4,211,667 points); the count of a logarithmic or fixed sweep is the
// record's 16-bit point count, at least 2. Each edge is typed as the user types it and read from the stored record or
// the message shown; a refused sweep leaves the record as it was (1 to 2 MHz in 1 kHz steps).
TEST_F(SweepSheetTest, TheSweepsPointLimitsAreHeldInEitherStepMode)
{
    struct Case {
        const char* name;
        bool log, fixed;
        const char *start, *stop, *stepHz, *count;  // count: typed for a logarithmic or fixed sweep
        const char* shown;  // the count edit before Apply
        const char* refusal;  // empty: accepted
        uint32_t points;  // the stored sweep's points when accepted
    };
    // A named string because the table keeps only its c_str() pointer; it must live as long as the
    // rows do.
    const std::string stepRefusal =
        "The step value (0.000059 MHz) must be in the frequency step range( 0.00006MHz,  100MHz).";
    const char* const ONE_POINT = "The number of points (1) must be greater than or equal to 2.";
    const char* const NO_POINT = "The number of points (0) must be greater than or equal to 2.";
    // Linear counts are whole steps plus one. The longest sweep has 252,700,000 / 60 = 4,211,666
    // whole steps, so 4,211,667 points. The row with one point more spans 248,488,353 Hz, exactly
    // 4,211,667 steps of 59 Hz, and is refused for its step, which is below 60 Hz. A 200 kHz step
    // over 100 kHz has no whole step and leaves one point; a 100 kHz step leaves two.
    const Case cases[] = {
        {"0.3 to 253 MHz at 1 kHz", false, false, "0.3", "253", "1000", "", "252701", "", 252701},
        {"the longest sweep", false, false, "0.3", "253", "60", "", "4211667", "", SWEEP_MAX_POINTS},
        {"one point more", false, false, "0.3", "248.788353", "59", "", "4211668", stepRefusal.c_str(), 0},
        {"logarithmic, the largest count", true, false, "0.3", "253", "", "65535", "65535", "", 65535},
        {"logarithmic, one more", true, false, "0.3", "253", "", "65536", "65536",
         "The number of points (65536) must be less than or equal to 65535.", 0},
        {"fixed, the largest count", false, true, "0.3", "253", "", "65535", "65535", "", 65535},
        {"fixed, one more", false, true, "0.3", "253", "", "65536", "65536",
         "The number of points (65536) must be less than or equal to 65535.", 0},
        {"logarithmic, the largest the field holds", true, false, "1", "100", "", "99999", "99999",
         "The number of points (99999) must be less than or equal to 65535.", 0},
        // A sweep of one point has no segment: the receiver cannot run it, in either step mode.
        {"logarithmic, the least count", true, false, "1", "100", "", "2", "2", "", 2},
        {"logarithmic, one point", true, false, "1", "100", "", "1", "1", ONE_POINT, 0},
        {"logarithmic, no point", true, false, "1", "100", "", "0", "0", NO_POINT, 0},
        {"fixed, the least count", false, true, "1", "2", "", "2", "2", "", 2},
        {"fixed, one point", false, true, "1", "2", "", "1", "1", ONE_POINT, 0},
        {"fixed, no point", false, true, "1", "2", "", "0", "0", NO_POINT, 0},
        {"linear, a step over the whole span", false, false, "1", "1.1", "200000", "", "1", ONE_POINT, 0},
        {"linear, a step of the whole span", false, false, "1", "1.1", "100000", "", "2", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.requests.clear();
        // The rows share one sheet, so each starts from the same record: linear, not fixed, 1 to 2
        // MHz in 1 kHz steps. The click on Fixed below is a toggle and ticks the box only because
        // it is cleared here.
        setSweep(1000000, 2000000, 1000, false);
        // setSweep() leaves the count at 0 unless told otherwise, so the count that belongs to
        // this step is set by hand.
        sweep().getSweepCfgOpts()->getSweepCfg().setNumPts(1001);
        std::string shown;
        bool open = false;
        run([&] {
            if (c.log)
                choose(&sweep(), CSweepScanPage::IDC_STEP_MODE, 1);
            if (c.fixed)
                clickButton(&sweep(), CSweepScanPage::IDC_FIXED);
            typeInto(&sweep(), CSweepScanPage::IDC_START, c.start);
            typeInto(&sweep(), CSweepScanPage::IDC_STOP, c.stop);
            if (c.log || c.fixed) {
                typeInto(&sweep(), CSweepScanPage::IDC_NUM_PTS, c.count);
                tabThrough(&sweep(), CSweepScanPage::IDC_NUM_PTS, CSweepScanPage::IDC_START);
            } else {
                // Entry 2 of the unit list is Hz, the unit of the table's steps.
                choose(&sweep(), CSweepScanPage::IDC_STEP_UNIT, 2);
                typeInto(&sweep(), CSweepScanPage::IDC_STEP, c.stepHz);
                tabThrough(&sweep(), CSweepScanPage::IDC_STEP, CSweepScanPage::IDC_STOP);
            }
            // Read before Apply, because applying can itself change the count shown.
            shown = textOf(&sweep(), CSweepScanPage::IDC_NUM_PTS);
            sheet_.PressButton(PSBTN_APPLYNOW);
            open = sheet_.GetSafeHwnd() != nullptr && sheet_.widget()->isVisible();
        });
        EXPECT_EQ(c.shown, shown);
        EXPECT_TRUE(open);
        SweepCfgObj& stored = sweep().getSweepCfgOpts()->getSweepCfg();
        if (*c.refusal == '\0') {
            EXPECT_TRUE(boxes.requests.empty()) << ::testing::PrintToString(boxes.texts());
            EXPECT_EQ(c.points, stored.getNumSweepPts());
            EXPECT_EQ(c.log ? 1 : 0, stored.getStepMode());
        } else {
            ASSERT_EQ(1u, boxes.requests.size()) << ::testing::PrintToString(boxes.texts());
            EXPECT_EQ(c.refusal, boxes.requests[0].text);
            // A refused page must not have written part of its values, so the step and the points
            // are still those set before the run.
            EXPECT_EQ(1000u, stored.getStepFreq());
            EXPECT_EQ(1001u, stored.getNumSweepPts());
        }
    }
}

// Default Settings shows the default sweep with Fixed ticked: the count shown is the count its step runs
// (1 to 100 MHz, 2,100 points), and that is the sweep OK stores. A record that an earlier Default Settings
// stored with the count 991 beside that step shows the 2,100 points it runs.
TEST_F(SweepSheetTest, DefaultSettingsShowTheCountTheDefaultSweepRuns)
{
    // Built fresh and not loaded from the profile, so it holds the built-in default sweep.
    SweepCfgOpts defaultOpts;
    SweepCfgObj& defaults = defaultOpts.getSweepCfg();
    EXPECT_EQ(2100u, defaults.getNumSweepPts());
    EXPECT_EQ(2100u, defaults.getNumPts());
    // A stored count that disagrees with its step: 99,000,000 / 47165 gives 2099 whole steps, so
    // the sweep runs 2100 points, not 991.
    setSweep(1000000, 100000000, 47165, true, 991);
    std::string stored;
    std::string shown;
    bool fixed = false;
    run([&] {
        stored = textOf(&sweep(), CSweepScanPage::IDC_NUM_PTS);
        // Moves the start off its default, so that the 1 MHz found after OK shows that Default
        // Settings put it back.
        typeInto(&sweep(), CSweepScanPage::IDC_START, "2");
        clickButton(&sweep(), CSweepScanPage::IDC_DEFAULTS);
        shown = textOf(&sweep(), CSweepScanPage::IDC_NUM_PTS);
        fixed = sweep().IsDlgButtonChecked(CSweepScanPage::IDC_FIXED) == BST_CHECKED;
        sheet_.PressButton(PSBTN_OK);
    });
    EXPECT_TRUE(boxes.requests.empty()) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ("2100", stored);
    EXPECT_EQ("2100", shown);
    EXPECT_TRUE(fixed);
    SweepCfgObj& applied = sweep().getSweepCfgOpts()->getSweepCfg();
    EXPECT_EQ(1000000u, applied.getStartFreq());
    // The count the sweep runs and the count stored in the record are checked apart, since the
    // record above began with the two in disagreement.
    EXPECT_EQ(2100u, applied.getNumSweepPts());
    EXPECT_EQ(2100u, applied.getNumPts());
}

}  // namespace
