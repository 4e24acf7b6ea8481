// Every refusal of the configuration pages in one table: the text the user reads and the control that
// gets the focus; and a registry that refuses the save.

#include "gui/pagesdialogs/PagesTestSupport.h"

#include "qtx2gui/source/ui/pagesdialogs/CArcDetectPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CFreeRunPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CLineSecPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepAvgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerToolPage.h"
#include "support/RecordsProfile.h"

#include <fstream>
#include <memory>

namespace {

// One row: make builds the page, act enters what the page should refuse, and the loop in the test
// presses OK and compares the box, the focus and the control texts with the remaining fields.
struct Refusal {
    const char* name;
    // Called when the row's turn comes, not when the table is built, so records a factory stores
    // are in place just before its own page is made.
    std::function<std::unique_ptr<CMyPropPage>()> make;
    std::function<void(CMyPropPage*)> act;
    std::string text;
    int focus;  // 0: the page names no control
    // Serves twice: its ids say which controls to read after the refusal, its texts what they must
    // hold. An empty list makes no claim about the controls.
    std::vector<std::pair<int, std::string>> shown;  // texts the refusal leaves in controls
};

// Turns a page class into a factory, so a row for a page that needs no preparation can name
// page<CFreeRunPage> directly.
template <class Page>
std::unique_ptr<CMyPropPage> page()
{
    return std::make_unique<Page>();
}

// Frequencies are in Hz while the page's edits are in MHz: a stop of 2000000 is replaced by typing
// "1", which the refusal then reports as 1000000 Hz. Step mode 0 is the linear one; the
// logarithmic row switches to 1 itself.
std::unique_ptr<CMyPropPage> sweepPage(uint32_t start, uint32_t stop, uint32_t step, bool fixed)
{
    auto p = std::make_unique<CSweepScanPage>();
    SweepCfgObj& cfg = p->getSweepCfgOpts()->getSweepCfg();
    cfg.setStartFreq(start);
    cfg.setStopFreq(stop);
    cfg.setStepFreq(step);
    cfg.setStepMode(0);
    p->getSweepCfgOpts()->setNumPtsFixed(fixed);
    return p;
}

// The record is stored first, so it is there whether the page reads it when constructed or when
// opened.
std::unique_ptr<CMyPropPage> arcPage()
{
    storeArcCfg(true, 1, 1000, 50000);
    return std::make_unique<CArcDetectPage>();
}

// Turns on continuous scanning and auto-reset, the combination under which the page demands at
// least 2 seconds. The row then types 1, and the refusal puts 2 in the edit.
std::unique_ptr<CMyPropPage> autoResetPage()
{
    auto p = std::make_unique<CTriggerPage>();
    p->getTriggerOpts()->setContinuousScan(true);
    p->getTriggerOpts()->setAutoResetTrigger(true);
    p->getTriggerOpts()->setAboveThreshSec(1.5);
    return p;
}

// The id and the text are captured by value because the returned function runs long after the
// arguments are gone.
std::function<void(CMyPropPage*)> types(int id, const std::string& text)
{
    return [id, text](CMyPropPage* p) { typeInto(p, id, text); };
}

const char* const RANGE_START =
    "The start frequency (%s MHz) must be in the frequency range( %sMHz,  %sMHz).";

TEST_F(PagesTest, EveryRefusalShowsItsTextAndFocusesItsControl)
{
    // Must come before any page is made: the first row types 10, which is refused only because the
    // serial minimum is 20.
    getReceiverLimits()->minDisplayDataRate = ReceiverLimits::SERIAL_MIN_DISPLAY_RATE_MS;
    // Texts are compared in full, so spaces and line ends count. The 2147483 second limit is the
    // largest whole number of seconds whose milliseconds fit a signed 32-bit field: 2147483000 is
    // below 2147483647, while 3000000 s would need 3000000000.
    const std::vector<Refusal> table = {
        {"serial rate 10",
         page<CFreeRunPage>,
         types(CFreeRunPage::IDC_DISPLAY_RATE, "10"),
         "Display Data Rate (10) is lower the the minimun display data rate(20).\n",
         0,
         {}},
        {"no dataset",
         page<CFreeRunPage>,
         types(CFreeRunPage::IDC_NUM_DATASETS, "0"),
         "The number of datasets (0) must be between 1 and 999999999.",
         CFreeRunPage::IDC_NUM_DATASETS,
         {{CFreeRunPage::IDC_NUM_DATASETS, "0"}}},
        {"auto-reset 1",
         autoResetPage,
         types(CTriggerPage::IDC_ABOVE_SEC, "1"),
         "Require minimum 2 sec under reset continuous trigger time!",
         CTriggerPage::IDC_ABOVE_SEC,
         {{CTriggerPage::IDC_ABOVE_SEC, "2"}}},
        // Past what the receiver's fields hold in milliseconds, the capture could not start.
        {"stop collecting after 3000000 s",
         page<CTriggerPage>,
         types(CTriggerPage::IDC_BELOW_SEC, "3000000"),
         "The time to stop collecting below threshold after in seconds must be at most 2147483 (24 days).",
         CTriggerPage::IDC_BELOW_SEC,
         {{CTriggerPage::IDC_BELOW_SEC, "3000000"}}},
        {"maximum time 4294967295 s",
         page<CTriggerPage>,
         types(CTriggerPage::IDC_ABOVE_SEC, "4294967295"),
         "The maximum time to collect in seconds must be at most 2147483 (24 days).",
         CTriggerPage::IDC_ABOVE_SEC,
         {{CTriggerPage::IDC_ABOVE_SEC, "4294967295"}}},
        {"period",
         arcPage,
         [](CMyPropPage* p) {
             // The unit is chosen first so that "10" stands for 10 ns, below the 800 ns limit. The
             // refusal leaves the nearest allowed value, 800, in the edit.
             choose(p, CArcDetectPage::IDC_PERIOD_UNIT, arcpage::e_ns);
             typeInto(p, CArcDetectPage::IDC_PERIOD, "10");
         },
         "The sample rate must be between 800 ns  and 500 us .",
         CArcDetectPage::IDC_PERIOD,
         {{CArcDetectPage::IDC_PERIOD, "800"}}},
        {"length",
         arcPage,
         types(CArcDetectPage::IDC_WINDOW, "5"),
         "The arc length must be between 10 us  and 1 ms .",
         CArcDetectPage::IDC_WINDOW,
         {{CArcDetectPage::IDC_WINDOW, "10"}}},
        {"ADC 1.5",
         arcPage,
         types(CArcDetectPage::IDC_MIN_ADC, "1.5"),
         "The minimum ADC level defines the noise threshold for transient detection.\r\nIt must be between 2% and "
         "12% for transient detection to work properly.",
         CArcDetectPage::IDC_MIN_ADC,
         {{CArcDetectPage::IDC_MIN_ADC, "1.5"}}},
        {"ADC 12.5",
         arcPage,
         types(CArcDetectPage::IDC_MIN_ADC, "12.5"),
         "The minimum ADC level defines the noise threshold for transient detection.\r\nIt must be between 2% and "
         "12% for transient detection to work properly.",
         CArcDetectPage::IDC_MIN_ADC,
         {}},
        {"start equal to stop",
         [] { return sweepPage(1000000, 2000000, 1000, false); },
         types(CSweepScanPage::IDC_STOP, "1"),
         "The start frequency (1000000 Hz) must be less than the stop frequency (1000000 Hz).",
         CSweepScanPage::IDC_START,
         {{CSweepScanPage::IDC_START, "0.3"}, {CSweepScanPage::IDC_STOP, "253.0"}}},
        {"start above stop",
         [] { return sweepPage(1000000, 2000000, 1000, false); },
         [](CMyPropPage* p) {
             // 100 and 1 are MHz, so the start is 100000000 Hz against a stop of 1000000 Hz. The
             // refusal then replaces both entries by the full range, 0.3 to 253.0.
             typeInto(p, CSweepScanPage::IDC_START, "100");
             typeInto(p, CSweepScanPage::IDC_STOP, "1");
         },
         "The start frequency (100000000 Hz) must be less than the stop frequency (1000000 Hz).",
         CSweepScanPage::IDC_START,
         {{CSweepScanPage::IDC_START, "0.3"}, {CSweepScanPage::IDC_STOP, "253.0"}}},
        {"stop out of range",
         [] { return sweepPage(1000000, 2000000, 1000, false); },
         types(CSweepScanPage::IDC_STOP, "300"),
         "The stop frequency (300 MHz) must be in the frequency range( 0.3MHz,  253MHz).",
         CSweepScanPage::IDC_STOP,
         {{CSweepScanPage::IDC_STOP, "253.0"}}},
        {"59 Hz step",
         [] { return sweepPage(1000000, 2000000, 1000, false); },
         [](CMyPropPage* p) {
             // Unit 2 makes the entry Hz: 59 Hz is 0.000059 MHz, one Hz below the lowest step of
             // 0.00006 MHz, and the refusal puts 60 in the edit.
             choose(p, CSweepScanPage::IDC_STEP_UNIT, 2);
             typeInto(p, CSweepScanPage::IDC_STEP, "59");
         },
         "The step value (0.000059 MHz) must be in the frequency step range( 0.00006MHz,  100MHz).",
         CSweepScanPage::IDC_STEP,
         {{CSweepScanPage::IDC_STEP, "60"}}},
        {"101 sweeps",
         page<CSweepAvgPage>,
         [](CMyPropPage* p) {
             // Averaging is switched on before the count is typed; 101 is the first count above
             // the limit of 100.
             clickButton(p, CSweepAvgPage::IDC_ENABLE);
             typeInto(p, CSweepAvgPage::IDC_NUM_SWEEPS, "101");
         },
         "The number of sweeps to average must be less than or equal to 100.",
         CSweepAvgPage::IDC_NUM_SWEEPS,
         {}},
        {"70000 points",
         [] { return sweepPage(1000000, 2000000, 1000, true); },
         types(CSweepScanPage::IDC_NUM_PTS, "70000"),
         "The number of points (70000) must be less than or equal to 65535.",
         CSweepScanPage::IDC_NUM_PTS,
         {}},
        {"a logarithmic sweep of one point",
         [] { return sweepPage(1000000, 100000000, 100000, false); },
         [](CMyPropPage* p) {
             // The page starts with linear steps, so the logarithmic mode is chosen here; in that
             // mode the sweep needs at least its two end points.
             choose(p, CSweepScanPage::IDC_STEP_MODE, 1);
             typeInto(p, CSweepScanPage::IDC_NUM_PTS, "1");
         },
         "The number of points (1) must be greater than or equal to 2.",
         CSweepScanPage::IDC_NUM_PTS,
         {}},
        {"phase velocity 1.2",
         page<CLineSecPage>,
         types(CLineSecPage::IDC_PHASE_VEL, "1.2"),
         "Invalid phase velocity value entered. Must be between 0 and 1.",
         CLineSecPage::IDC_PHASE_VEL,
         {}},
        {"1--3",
         page<CTriggerToolPage>,
         [](CMyPropPage* p) {
             // The tool is enabled and the step list option chosen before the list is typed, so OK
             // has a list in use to judge; the doubled hyphen makes it unreadable as a range.
             clickButton(p, CTriggerToolPage::IDC_TOOL_EN);
             clickButton(p, CTriggerToolPage::IDC_STEPS);
             typeInto(p, CTriggerToolPage::IDC_STEP_LIST, "1--3");
         },
         "Invalid step parameter list!",
         CTriggerToolPage::IDC_STEP_LIST,
         {}},
    };
    for (const Refusal& r : table) {
        SCOPED_TRACE(r.name);
        // Each row must count only its own boxes, since exactly one is expected below.
        boxes.requests.clear();
        std::unique_ptr<CMyPropPage> p = r.make();
        bool open = false;
        bool modified = false;
        int focus = 0;
        std::vector<std::pair<int, std::string>> shown;
        // Focus, texts and the sheet's window exist only while the sheet is open, so they are
        // copied out here and compared after runPages has returned.
        runPages({p.get()}, [&](PageSheet& sheet) {
            r.act(p.get());
            pumpEvents();
            sheet.PressButton(PSBTN_OK);
            // Read straight after OK: the window handle is still there only if the refusal kept
            // the sheet open.
            open = sheet.GetSafeHwnd() != nullptr;
            modified = p->isModified() != FALSE;
            focus = focusedCtrl();
            // Reads the controls in the order the row lists them, so the two vectors can be
            // compared as a whole.
            for (const auto& [id, text] : r.shown)
                shown.emplace_back(id, textOf(p.get(), id));
        });
        EXPECT_TRUE(open);
        EXPECT_TRUE(modified);
        // ASSERT, because the next lines index the first box. A failure ends the whole test, rows
        // after this one included.
        ASSERT_EQ(1u, boxes.requests.size());
        EXPECT_EQ(r.text, boxes.requests[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONWARNING), boxes.requests[0].type);
        EXPECT_EQ(AfxGetAppName(), boxes.requests[0].caption);
        // Rows with focus 0 are refused without naming a control, so where the focus lands is left
        // unchecked for them.
        if (r.focus != 0) {
            EXPECT_EQ(r.focus, focus);
        }
        EXPECT_EQ(r.shown, shown);
    }
}

TEST_F(PagesTest, RefusedSaveIsReportedAndTheValuesStayInEffect)
{
    // A registry path below a plain file: every write fails, whoever runs the test.
    const std::string blocker = dir_.file("blocker");
    // The stream is a temporary, closed at the end of this statement, so the plain file is on disk
    // before the store below uses it as a folder.
    std::ofstream(blocker) << "x";
    RegistryStore store(blocker + "/registry.reg");
    AppProfile profile(store);
    // Installed before the pages are constructed, so both loading and saving go through the store
    // that cannot write.
    recordsprofile::set(&profile);
    CFreeRunPage freeRun;
    CLineSecPage lineSec;
    bool modified = false;
    // Two pages are changed but a single box is expected: the save stops being reported after the
    // first section that fails.
    runPages({&freeRun, &lineSec}, [&](PageSheet& sheet) {
        typeInto(&freeRun, CFreeRunPage::IDC_NUM_DATASETS, "1234");
        sheet.SetActivePage(&lineSec);
        typeInto(&lineSec, CLineSecPage::IDC_Z0, "75");
        sheet.PressButton(PSBTN_OK);
        modified = freeRun.isModified() != FALSE;
    });
    // The fixture's profile goes back before the assertions, because an ASSERT may leave the
    // function early and the local profile must not stay installed once it is destroyed.
    recordsprofile::set(&profile_);
    EXPECT_TRUE(modified);
    ASSERT_EQ(1u, boxes.requests.size());
    EXPECT_EQ("Unable to save the settings (section 0\\FreeRunOpts).", boxes.requests[0].text);
    // The failed write does not undo the entry: the page's own options already hold 1234, although
    // the registry does not.
    EXPECT_EQ(1234, freeRun.getOptsPtr()->getNumSamples());
}

}  // namespace
