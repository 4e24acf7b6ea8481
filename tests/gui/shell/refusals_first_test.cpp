// Every refusal that a configuration sheet's pages or File Options can make, met while a capture runs with data
// that no save wrote: each is told before the question "Save changes to ...?" could come, so that the refused OK
// asks nothing, stops nothing, lets no data go and stores nothing. The tables hold, page by page, an entry that
// provokes each refusal the page's checks and its apply can make (a page that refuses nothing on its apply has no
// row). A trigger page changed only in a pre-trigger count it does not take is left with nothing to apply.
#include "CaptureRunFixture.h"
#include "DialogDriving.h"
#include "ShellFixture.h"
#include "gui/pagesdialogs/PageControls.h"
#include "support/FileTree.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/SweepDataset.h"
#include "qtxdocs/DisplayTestUtil.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CArcDetectPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CFreeRunPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepAvgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"

using namespace shell_ids;

namespace shelltest {
// Its own namespace: the test files of a batch are compiled as one, and the helpers' names recur.
namespace refusalsfirst {
namespace {

constexpr const char* SAVE_QUESTION = "Save changes to ";

// The frequency selection page's and the averaging page's controls.
enum : int {
    IDC_NUM_STATES = 1309,
    IDC_PERIOD = 1337,
    IDC_PERIOD_UNIT = 1338,
    IDC_AVG_MODE = 1277,
    IDC_AVG_FIXED = 1266,
};
int delayId(int s)
{
    return 1310 + 2 * s;
}
int delayUnitId(int s)
{
    return 1311 + 2 * s;
}
int durationId(int s)
{
    return 1318 + 2 * s;
}
int durationUnitId(int s)
{
    return 1319 + 2 * s;
}

// One refusal: what the capture's configuration is when the sheet opens (empty: as it is), the entry made on
// the open sheet, and what the user is told.
template <class Sheet>
struct Refusal {
    const char* name;
    std::function<void(StdCfgObj&)> shown;
    std::function<void(Sheet*)> enter;
    std::string told;
};

// A fundamental of `hz` with the harmonics `harmSel`, measured in multi-level states or not.
StdFundamental fundamental(uint32_t hz, uint16_t harmSel, bool multiLevel = false, int filter = 1)
{
    StdFundamental f{};
    f.Freq = hz;
    f.HarmSel = harmSel;
    f.DetFilter = filter;
    f.MeasMode = multiLevel ? 2 : 0;
    return f;
}

void setFundamentals(StdCfgObj& cfg, std::vector<StdFundamental> funds)
{
    cfg.setFundamentals(funds.data(), static_cast<int>(funds.size()));
}

// One multi-level fundamental behind the 1 kHz filter (1048 us), two states that the page takes: 10 us + 2000 us,
// then 2015 us + 2000 us, in a pulse period of 10 ms.
void multiLevel(StdCfgObj& cfg)
{
    setFundamentals(cfg, {fundamental(13560000, 0x01, true, 3)});
    cfg.setNumStates(2);
    cfg.setTrkStateDelay(0, 10);
    cfg.setTrkStateDur(0, 2000);
    cfg.setTrkStateDelay(1, 2015);
    cfg.setTrkStateDur(1, 2000);
    cfg.setTrkStateNumFrames(0, 1);
    cfg.setTrkStateNumFrames(1, 1);
    cfg.setPulsePeriod(10000);
}

// A time typed in microseconds into an edit of the frequency page.
std::function<void(CScanPropertySheet*)> typeUs(int id, int unitId, const std::string& us)
{
    return [id, unitId, us](CScanPropertySheet* sheet) {
        CMyPropPage* page = sheet->getPage(CScanPropertySheet::e_pageFreq);
        pagectl::select(page, unitId, 0);
        pagectl::type(page, id, us);
    };
}

// The entry `enter` made on the page of `slot`, shown first.
template <class Sheet>
std::function<void(Sheet*)> onPage(int slot, std::function<void(CMyPropPage*)> enter)
{
    return [slot, enter](Sheet* sheet) {
        sheet->SetActivePage(sheet->getPage(slot));
        pumpEvents();
        enter(sheet->getPage(slot));
    };
}

// The voltage threshold changed on the Trigger page: a change the page takes, so that the frequency page is
// checked again.
void changeThreshold(CScanPropertySheet* sheet)
{
    onPage<CScanPropertySheet>(CScanPropertySheet::e_pageTrigger, [](CMyPropPage* page) {
        pagectl::type(page, CTriggerPage::IDC_VOLT_LEVEL, "150");
    })(sheet);
}

// The transient detection page enabled, and `enter` made on it.
template <class Sheet>
std::function<void(Sheet*)> onArcPage(std::function<void(CMyPropPage*)> enter)
{
    return onPage<Sheet>(CScanPropertySheet::e_pageSystem, [enter](CMyPropPage* page) {
        if (page->IsDlgButtonChecked(CArcDetectPage::IDC_ENABLE) != BST_CHECKED)
            pagectl::click(page, CArcDetectPage::IDC_ENABLE);
        enter(page);
    });
}

class RefusalsFirstTest : public StartedCaptureTest {
protected:
    // What must stay as it was when a road refuses: the stored options, the files, the capture and its data.
    struct Held {
        std::string registry;
        std::vector<std::string> files;
        int pooled = 0;
        bool sweepShown = false;
    };
    Held held(CQTXGUIDoc* p_doc)
    {
        return {readText(registryPath()), testfiles::filesBelow(captures_.path()),
                p_doc->getStdContents()->getNumPooled(), !p_doc->getSweepContents()->isEmpty()};
    }

    // Opens a sheet with `command` and, once it shows, makes the entry, presses OK and notes what the user was
    // told then; the sheet is then cancelled. A question (the fault) is cancelled too.
    template <class Sheet>
    void refuse(CQTXGUIDoc* p_doc, Sheet* sheet, UINT command, const Refusal<Sheet>& r)
    {
        SCOPED_TRACE(r.name);
        NoticeRecorder notices;
        const Held before = held(p_doc);
        std::vector<std::string> told;
        bool open = false;
        bool scanning = false;
        boxes_.onShow = [this](const MessageBoxRequest& req) {
            if (req.text.rfind(SAVE_QUESTION, 0) == 0)
                boxes_.answers.push_front(IDCANCEL);
        };
        bool done = false;
        QTimer::singleShot(0, [&] {
            pumpEvents();
            r.enter(sheet);
            pumpEvents();
            boxes_.requests.clear();
            sheet->PressButton(PSBTN_OK);
            pumpEvents();
            told = boxes_.texts();
            open = sheet->GetSafeHwnd() != nullptr && sheet->widget()->isVisible();
            scanning = p_doc->isScanning();
            if (open)
                sheet->PressButton(PSBTN_CANCEL);
            done = true;
        });
        this->command(command);
        boxes_.onShow = nullptr;
        ASSERT_TRUE(done) << "the sheet did not open";
        EXPECT_EQ(std::vector<std::string>{r.told}, told);
        EXPECT_TRUE(open) << "the refused sheet closed";
        EXPECT_TRUE(scanning) << "the refused apply stopped the capture";
        const Held after = held(p_doc);
        EXPECT_TRUE(before.registry == after.registry) << "the refused apply stored options";
        EXPECT_EQ(before.files, after.files);
        EXPECT_EQ(before.pooled, after.pooled) << "datasets left the window";
        EXPECT_EQ(before.sweepShown, after.sweepShown) << "the sweep left the window";
        EXPECT_TRUE(notices.told.empty()) << ::testing::PrintToString(notices.texts());
    }

    // A free run that runs, its datasets unsaved (auto-save off).
    CQTXGUIDoc* runFreeRun()
    {
        setFileOptions(captures_.path(), false);
        CQTXGUIDoc* p_doc = document();
        startRun(p_doc, CQTXGUIDoc::e_smodeFree);
        addData(p_doc, 1, 3);
        return p_doc;
    }
};

TEST_F(RefusalsFirstTest, EveryRefusalOfTheTrackingSheetComesBeforeItsQuestion)
{
    using Row = Refusal<CScanPropertySheet>;
    const auto freeRun = [](std::function<void(CMyPropPage*)> enter) {
        return onPage<CScanPropertySheet>(CScanPropertySheet::e_pageFreeRun, std::move(enter));
    };
    const auto trigger = [](std::function<void(CMyPropPage*)> enter) {
        return onPage<CScanPropertySheet>(CScanPropertySheet::e_pageTrigger, std::move(enter));
    };
    const std::vector<Row> rows = {
        // Frequency Selection: its validation of the configuration, checked again whatever page changed.
        {"fifteen components where twelve are allowed",
         [](StdCfgObj& cfg) {
             setFundamentals(
                 cfg, {fundamental(2000000, 0x1F), fundamental(3000000, 0x1F), fundamental(4000000, 0x1F)});
         },
         changeThreshold,
         "The number of frequency components exceeds the Maximum of (12) frequency components.\nPlease remove "
         "some frequency components."},
        {"eight intermodulation products",
         [](StdCfgObj& cfg) {
             StdFundamental a = fundamental(60000000, 0x01);
             a.IMF2 = 2;
             a.IMSel = 3;
             StdFundamental b = fundamental(2000000, 0x01);
             b.IMF2 = 3;
             b.IMSel = 1;
             setFundamentals(cfg, {a, b, fundamental(1000000, 0x01)});
         },
         changeThreshold, MAX_INTERMODS_TEXT},
        {"sixty states",
         [](StdCfgObj& cfg) {
             setFundamentals(cfg, {fundamental(2000000, 0x1F, true), fundamental(3000000, 0x1F, true),
                                   fundamental(4000000, 0x1F, true)});
             cfg.setNumStates(4);
         },
         changeThreshold, MAX_STATES_TEXT},
        {"a fifth harmonic above 253 MHz",
         [](StdCfgObj& cfg) { setFundamentals(cfg, {fundamental(50600001, 0x1F)}); }, changeThreshold,
         FREQ_OUT_OF_RANGE_TEXT},
        // Frequency Selection: its apply.
        {"no fundamental", [](StdCfgObj& cfg) { cfg = StdCfgObj(); }, changeThreshold,
         "Please select a fundamental."},
        {"a first state's delay of 3 us", multiLevel, typeUs(delayId(0), delayUnitId(0), "3"),
         "State 1: Delay (  3 usecs) is below the minimum state delay(5 usecs).\nStates must be consecutives: S2 "
         "Delay must be greater than s1(Delay + Duration), etc..."},
        {"a second state that starts 4 us after the first", multiLevel,
         typeUs(delayId(1), delayUnitId(1), "2014"),
         "State 2: Delay (2014 usecs) is below the minimum state delay(2015 usecs).\nStates must be consecutives: "
         "S2 Delay must be greater than s1(Delay + Duration), etc..."},
        {"a duration of 4 us", multiLevel, typeUs(durationId(0), durationUnitId(0), "4"),
         "State 1: Duration (  4 usecs) is below the minimum duration limit (5 usecs)."},
        {"a duration shorter than the filter's delay", multiLevel,
         typeUs(durationId(0), durationUnitId(0), "1000"),
         "State 1: Duration (1000 usecs) is shorter than the selected filter delay (1048 usecs).\nPlease increase "
         "the state 1 duration or select a wider filter."},
        {"a pulse period of 19 us", multiLevel, typeUs(IDC_PERIOD, IDC_PERIOD_UNIT, "19"),
         "Pulse period( 19 usecs) is below the minimum pulse period(20 usecs)."},
        {"a pulse period of 1000001 us", multiLevel,
         [](CScanPropertySheet* sheet) {
             CMyPropPage* page = sheet->getPage(CScanPropertySheet::e_pageFreq);
             pagectl::select(page, IDC_PERIOD_UNIT, 1);
             pagectl::type(page, IDC_PERIOD, "1000.01");
         },
         "Pulse period(1000010 usecs) is greater the maximum pulse period(1000000 usecs)."},
        {"states longer than the pulse period", multiLevel, typeUs(IDC_PERIOD, IDC_PERIOD_UNIT, "4000"),
         "Sum (4015 usecs) of all active states(delay+duration) must not be greater than the pulse period (4000 "
         "usecs)."},
        // Averaging.
        {"a fixed window of 17",
         {},
         onPage<CScanPropertySheet>(CScanPropertySheet::e_pageAvg,
                                    [](CMyPropPage* page) {
                                        pagectl::select(page, IDC_AVG_MODE, 1);
                                        pagectl::type(page, IDC_AVG_FIXED, "17");
                                    }),
         "The maximum window size is limited to 16."},
        // Free Run.
        {"no dataset",
         {},
         freeRun([](CMyPropPage* page) { pagectl::type(page, CFreeRunPage::IDC_NUM_DATASETS, "0"); }),
         "The number of datasets (0) must be between 1 and 999999999."},
        // Trigger.
        {"an auto-reset after 1 s",
         {},
         trigger([](CMyPropPage* page) {
             if (page->IsDlgButtonChecked(CTriggerPage::IDC_CONTINUOUS) != BST_CHECKED)
                 pagectl::click(page, CTriggerPage::IDC_CONTINUOUS);
             if (page->IsDlgButtonChecked(CTriggerPage::IDC_AUTO_RESET) != BST_CHECKED)
                 pagectl::click(page, CTriggerPage::IDC_AUTO_RESET);
             pagectl::type(page, CTriggerPage::IDC_ABOVE_SEC, "1");
         }),
         "Require minimum 2 sec under reset continuous trigger time!"},
        {"a maximum time to collect of 4294967295 s",
         {},
         trigger([](CMyPropPage* page) { pagectl::type(page, CTriggerPage::IDC_ABOVE_SEC, "4294967295"); }),
         "The maximum time to collect in seconds must be at most 2147483 (24 days)."},
        {"a stop after 3000000 s below threshold",
         {},
         trigger([](CMyPropPage* page) { pagectl::type(page, CTriggerPage::IDC_BELOW_SEC, "3000000"); }),
         "The time to stop collecting below threshold after in seconds must be at most 2147483 (24 days)."},
        // Transient Detection.
        {"a sample period of 10 ns",
         {},
         onArcPage<CScanPropertySheet>([](CMyPropPage* page) {
             pagectl::select(page, CArcDetectPage::IDC_PERIOD_UNIT, arcpage::e_ns);
             pagectl::type(page, CArcDetectPage::IDC_PERIOD, "10");
         }),
         "The sample rate must be between 1 us  and 500 us ."},
        {"an arc length of 5",
         {},
         onArcPage<CScanPropertySheet>(
             [](CMyPropPage* page) { pagectl::type(page, CArcDetectPage::IDC_WINDOW, "5"); }),
         "The arc length must be between 10 us  and 1 ms ."},
        {"a minimum ADC level of 1.5 %",
         {},
         onArcPage<CScanPropertySheet>(
             [](CMyPropPage* page) { pagectl::type(page, CArcDetectPage::IDC_MIN_ADC, "1.5"); }),
         "The minimum ADC level defines the noise threshold for transient detection.\r\nIt must be between 2% and "
         "12% for transient detection to work properly."},
    };
    CQTXGUIDoc* p_doc = runFreeRun();
    StdCfgObj running;
    p_doc->getStdContents()->getStdCfg(running);
    for (const Row& r : rows) {
        StdCfgObj shown(running);
        if (r.shown)
            r.shown(shown);
        p_doc->getStdContents()->setStdCfg(shown);
        refuse(p_doc, p_doc->getScanSheet(), ID_MODE_TRK_OPTIONS, r);
        p_doc->getStdContents()->setStdCfg(running);
        if (!p_doc->isScanning()) {
            // The next row from a running capture with its data, whatever this one left.
            p_doc->getStdContents()->clearPool();
            p_doc->SetModifiedFlag(FALSE);
            p_doc = runFreeRun();
        }
    }
}

TEST_F(RefusalsFirstTest, EveryRefusalOfTheSweepSheetComesBeforeItsQuestion)
{
    // The transient detection page is read-only in this sheet while a capture runs: it has no rows here.
    using Row = Refusal<CSweepPropertySheet>;
    const auto sweep = [](std::function<void(CMyPropPage*)> enter) {
        return onPage<CSweepPropertySheet>(CSweepPropertySheet::e_pageSweep, std::move(enter));
    };
    const std::vector<Row> rows = {
        {"a stop equal to the start",
         {},
         sweep([](CMyPropPage* page) {
             pagectl::type(page, CSweepScanPage::IDC_START, "10");
             pagectl::type(page, CSweepScanPage::IDC_STOP, "10");
         }),
         "The start frequency (10000000 Hz) must be less than the stop frequency (10000000 Hz)."},
        {"a start below the range",
         {},
         sweep([](CMyPropPage* page) { pagectl::type(page, CSweepScanPage::IDC_START, "0.1"); }),
         "The start frequency (0.1 MHz) must be in the frequency range( 0.3MHz,  253MHz)."},
        {"a stop above the range",
         {},
         sweep([](CMyPropPage* page) { pagectl::type(page, CSweepScanPage::IDC_STOP, "300"); }),
         "The stop frequency (300 MHz) must be in the frequency range( 0.3MHz,  253MHz)."},
        {"a step of 59 Hz",
         {},
         sweep([](CMyPropPage* page) {
             // A linear sweep of its step, not of a fixed count.
             pagectl::select(page, CSweepScanPage::IDC_STEP_MODE, 0);
             if (page->IsDlgButtonChecked(CSweepScanPage::IDC_FIXED) == BST_CHECKED)
                 pagectl::click(page, CSweepScanPage::IDC_FIXED);
             pagectl::select(page, CSweepScanPage::IDC_STEP_UNIT, 2);
             pagectl::type(page, CSweepScanPage::IDC_STEP, "59");
         }),
         "The step value (0.000059 MHz) must be in the frequency step range( 0.00006MHz,  100MHz)."},
        {"70000 points",
         {},
         sweep([](CMyPropPage* page) {
             if (page->IsDlgButtonChecked(CSweepScanPage::IDC_FIXED) != BST_CHECKED)
                 pagectl::click(page, CSweepScanPage::IDC_FIXED);
             pagectl::type(page, CSweepScanPage::IDC_NUM_PTS, "70000");
         }),
         "The number of points (70000) must be less than or equal to 65535."},
        {"a logarithmic sweep of one point",
         {},
         sweep([](CMyPropPage* page) {
             pagectl::select(page, CSweepScanPage::IDC_STEP_MODE, 1);
             pagectl::type(page, CSweepScanPage::IDC_NUM_PTS, "1");
         }),
         "The number of points (1) must be greater than or equal to 2."},
        {"101 sweeps to average",
         {},
         onPage<CSweepPropertySheet>(CSweepPropertySheet::e_pageAvg,
                                     [](CMyPropPage* page) {
                                         if (page->IsDlgButtonChecked(CSweepAvgPage::IDC_ENABLE) !=
                                             BST_CHECKED)
                                             pagectl::click(page, CSweepAvgPage::IDC_ENABLE);
                                         pagectl::type(page, CSweepAvgPage::IDC_NUM_SWEEPS, "101");
                                     }),
         "The number of sweeps to average must be less than or equal to 100."},
    };
    setFileOptions(captures_.path(), false);
    CQTXGUIDoc* p_doc = document();
    command(ID_SWITCH_SP);
    startRun(p_doc, CQTXGUIDoc::e_smodeSweep);
    p_doc->getSweepContents()->getSweepCfgObj()->setCont(1);
    // A sweep as the scanner hands it over, which no save wrote.
    QTXDataPool pool;
    ASSERT_TRUE(pool.allocate(1, SweepDataset::calcSize(4)));
    ASSERT_TRUE(pool.put(makeSweepDataset(1, 0, 4).get()));
    p_doc->storeSweep(pool);
    pumpEvents();
    ASSERT_FALSE(p_doc->getSweepContents()->isEmpty());
    for (const Row& r : rows) {
        refuse(p_doc, p_doc->getSweepSheet(), ID_MODE_OPTIONS, r);
        ASSERT_TRUE(p_doc->isScanning() && !p_doc->getSweepContents()->isEmpty())
            << "no sweep left to refuse for";
    }
}

// File Options: auto-save without a folder, and a folder with a ".." level, each told before the question.
TEST_F(RefusalsFirstTest, EveryRefusalOfFileOptionsComesBeforeItsQuestion)
{
    struct Row {
        const char* name;
        std::string folder;  // the folder as stored
        bool autoSave;
        std::string told;
    };
    const std::string climbing = captures_.path() + "/../elsewhere";
    const Row rows[] = {
        {"auto-save without a folder", "", true, SaveFileOpts::ROOT_DIR_REFUSED},
        {"a folder with a \"..\" level", climbing, false,
         "The capture folder " + climbing +
             " has a \".\" or \"..\" level, which could lead outside the folder it names: choose another one in "
             "File > File Options."},
    };
    CQTXGUIDoc* p_doc = runFreeRun();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Stored as another program's File Options would have: the dialog shows it, and the running capture
        // saves nothing.
        setFileOptions(r.folder, false);
        if (r.autoSave) {
            SaveFileOpts opts;
            opts.load();
            opts.setHeaderEnabled(true);
            ASSERT_TRUE(opts.save());
        }
        NoticeRecorder notices;
        const Held before = held(p_doc);
        boxes_.onShow = [this](const MessageBoxRequest& req) {
            if (req.text.rfind(SAVE_QUESTION, 0) == 0)
                boxes_.answers.push_front(IDCANCEL);
        };
        std::vector<std::string> told;
        bool scanning = false;
        inNextModal([&](CDialog& d) {
            if (r.autoSave && d.IsDlgButtonChecked(CSaveFileDlg::IDC_ENABLE_AUTO_SAVE) != BST_CHECKED)
                click(d, CSaveFileDlg::IDC_ENABLE_AUTO_SAVE);
            boxes_.requests.clear();
            click(d, CSaveFileDlg::IDC_OK);
            told = boxes_.texts();
            scanning = p_doc->isScanning();
            click(d, CSaveFileDlg::IDC_CANCEL);
        });
        command(ID_FILE_OPTIONS);
        boxes_.onShow = nullptr;
        EXPECT_EQ(std::vector<std::string>{r.told}, told);
        EXPECT_TRUE(scanning) << "the refused apply stopped the capture";
        const Held after = held(p_doc);
        EXPECT_TRUE(before.registry == after.registry) << "the refused apply stored options";
        EXPECT_EQ(before.pooled, after.pooled) << "datasets left the window";
        EXPECT_TRUE(notices.told.empty()) << ::testing::PrintToString(notices.texts());
    }
}

// The Trigger page changed only in its pre-trigger count, to a count above 500: OK tells that the count is not
// taken, and with nothing left to apply asks nothing, stops nothing and stores nothing; the sheet closes. With
// another change besides, the warning comes first, then the question, and the rest of the page is applied.
TEST_F(RefusalsFirstTest, APreTriggerCountNotTakenLeavesAnApplyWithNothingElseToDo)
{
    CQTXGUIDoc* p_doc = runFreeRun();
    CScanPropertySheet* sheet = p_doc->getScanSheet();
    const std::string told = "The number of Pre-trigger datasets( 600 )cannot be greater than ( 500 ). ";
    struct Case {
        const char* name;
        bool alsoThreshold;
    };
    for (const Case& c : {Case{"the count alone", false}, Case{"the count and a threshold", true}}) {
        SCOPED_TRACE(c.name);
        NoticeRecorder notices;
        const Held before = held(p_doc);
        boxes_.requests.clear();
        boxes_.onShow = [this](const MessageBoxRequest& req) {
            if (req.text.rfind(SAVE_QUESTION, 0) == 0)
                boxes_.answers.push_front(IDNO);
        };
        bool closed = false;
        QTimer::singleShot(0, [&] {
            pumpEvents();
            onPage<CScanPropertySheet>(CScanPropertySheet::e_pageTrigger, [&](CMyPropPage* page) {
                pagectl::type(page, CTriggerPage::IDC_PRE_TRIGGER, "600");
                if (c.alsoThreshold)
                    pagectl::type(page, CTriggerPage::IDC_VOLT_LEVEL, "150");
            })(sheet);
            sheet->PressButton(PSBTN_OK);
            pumpEvents();
            closed = sheet->GetSafeHwnd() == nullptr || !sheet->widget()->isVisible();
            if (!closed)
                sheet->PressButton(PSBTN_CANCEL);
        });
        command(ID_MODE_TRK_OPTIONS);
        boxes_.onShow = nullptr;
        EXPECT_TRUE(closed);
        TriggerOpts stored;
        stored.load();
        EXPECT_EQ(0, stored.getPreTrigWin());
        if (!c.alsoThreshold) {
            EXPECT_EQ(std::vector<std::string>{told}, boxes_.texts());
            EXPECT_TRUE(p_doc->isScanning()) << "the capture was stopped for a change not taken";
            const Held after = held(p_doc);
            EXPECT_TRUE(before.registry == after.registry) << "the apply stored options";
            EXPECT_EQ(before.pooled, after.pooled) << "datasets left the window";
            EXPECT_TRUE(notices.told.empty()) << ::testing::PrintToString(notices.texts());
        } else {
            ASSERT_EQ(2u, boxes_.texts().size()) << ::testing::PrintToString(boxes_.texts());
            EXPECT_EQ(told, boxes_.texts()[0]);
            EXPECT_EQ(0u, boxes_.texts()[1].rfind(SAVE_QUESTION, 0)) << boxes_.texts()[1];
            EXPECT_FLOAT_EQ(150.0f, stored.getThreshCond(0).getLevel());
            EXPECT_FALSE(p_doc->isScanning());
        }
    }
}

}  // namespace
}  // namespace refusalsfirst
}  // namespace shelltest
