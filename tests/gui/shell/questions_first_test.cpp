// The questions of the roads that stop, clear or reconfigure a capture, asked while the capture runs and
// its datasets keep arriving: each road asks once, before it does anything, so that Cancel (or No) leaves
// the data, the stored options and the acquisition as they were; the closing question's Yes saves what
// the document held when the user answered, once.
#include "CaptureRunFixture.h"
#include "DialogDriving.h"
#include "ShellFixture.h"
#include "TrkCsvReader.h"
#include "gui/pagesdialogs/PageControls.h"
#include "support/FileTree.h"

#include <functional>

#include "qtx2gui/platform/registry/AppProfile.h"
#include "support/FileDialogHooks.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx/source/ArcCfgObj.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/source/regopts/ArcRules.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"
#include "support/FolderFreeSpace.h"
#include "support/ShellPeer.h"

using namespace shell_ids;

namespace shelltest {
// Its own namespace: the test files of a batch are compiled as one, and the helpers' names recur.
namespace questionsfirst {
namespace {

constexpr const char* NEW_MODE_QUESTION =
    "Starting a new acquisition mode will clear all data from this document.\r\nDo you wish to continue?";
constexpr const char* ABORT_QUESTION = "Abort the currently running data acquisition?";

int countStarting(const std::vector<std::string>& texts, const std::string& prefix)
{
    return static_cast<int>(std::count_if(texts.begin(), texts.end(),
                                          [&](const std::string& t) { return t.rfind(prefix, 0) == 0; }));
}

class QuestionsFirstTest : public CaptureRunTest {
protected:
    void SetUp() override
    {
        CaptureRunTest::SetUp();
        startApp();
    }
    void TearDown() override
    {
        boxes_.onShow = nullptr;
        getNotifier().setFrame(frame());
        QTXMngr::getInstance()->setPendingCommand(0);
        if (CQTXGUIDoc* p_doc = document(); p_doc != nullptr && p_doc->isScanning())
            command(ID_MODE_STOP);
        CaptureRunTest::TearDown();
    }

    int pooled() { return document()->getStdContents()->getNumPooled(); }

    // A free run from the stand-in host, auto-save off: every dataset waits in the pool, unsaved.
    void runFreeRun()
    {
        ASSERT_NO_FATAL_FAILURE(connect());
        setFileOptions(captures_.path(), false);
        ASSERT_NO_FATAL_FAILURE(startFreeRun());
    }
    void startFreeRun()
    {
        command(ID_SCAN_FREE_RUN);
        ASSERT_TRUE(waitFor([&] { return document()->isScanning() && pooled() >= 2; }));
    }

    // Lets `more` datasets come in, the event loop running (as it does while a box is open).
    void letDataArrive(int more)
    {
        const int before = pooled();
        ASSERT_TRUE(pumpUntil([&] { return pooled() >= before + more; })) << "no data came in";
    }

    // Answers "Save changes to ...?" with `answer` once more datasets came in while it was open; records
    // how many were pooled then. Other boxes: their queued answer, else OK.
    void answerSaveQuestion(int answer)
    {
        boxes_.onShow = [this, answer](const MessageBoxRequest& r) {
            if (r.text.rfind("Save changes to ", 0) != 0)
                return;
            letDataArrive(3);
            atQuestion_ = pooled();
            boxes_.answers.push_front(answer);
        };
    }

    // Recalls a setup that is the stored options with what `store` changes; the stored options are put back
    // first, and `before` runs just before the command.
    void recall(const std::function<void()>& store, const std::function<void()>& before = {})
    {
        const std::string stored = readText(registryPath());
        const std::string setup = captures_.file("recalled-" + std::to_string(++recalls_) + ".reg");
        ASSERT_NO_FATAL_FAILURE(store());
        Persistent::profile().exportProfile(setup);
        {
            std::ofstream restore(registryPath(), std::ios::binary | std::ios::trunc);
            restore << stored;
        }
        if (before)
            before();
        boxes_.requests.clear();
        files_.answers = {setup};
        command(ID_FILE_RECALL_SETUP);
    }

    int atQuestion_ = -1;
    int recalls_ = 0;
};

// Stores a standard tracking configuration of one fundamental at `hz` with the harmonics `harmSel`.
void storeFundamental(uint32_t hz, uint16_t harmSel)
{
    StdFundamental fund{};
    fund.Freq = hz;
    fund.HarmSel = harmSel;
    fund.DetFilter = 1;
    StdCfgObj cfg;
    cfg.setDefaults();
    ASSERT_EQ(1, cfg.setFundamentals(&fund, 1));
    Persistent bag;
    cfg.toProps(bag.getProperties());
    ASSERT_TRUE(bag.saveProperties(STD_CFG_SECTION));
}

// Closing a document whose capture runs, auto-save off: one question, whatever comes in while it is open;
// Yes chooses the file while the capture still runs (a Cancel there would leave it running), then stops it
// and writes every dataset the document got, one block in the file chosen.
TEST_F(QuestionsFirstTest, ClosingWhileACaptureRunsAsksOnceAndYesSavesEveryDatasetOfTheRun)
{
    ASSERT_NO_FATAL_FAILURE(runFreeRun());
    const std::string title = document()->GetTitle();
    const std::string copy = captures_.file("closed.csv");
    answerSaveQuestion(IDYES);
    int handedOver = -1;
    const FileDialogHook previous =
        setFileDialogHook([&](const FileDialogRequest&) -> std::optional<std::string> {
            // Nothing is stopped before the file is chosen: what the capture handed over so far is saved, and
            // what it hands over until it stops.
            EXPECT_TRUE(document()->isScanning());
            uint64_t front = 0;
            document()->getStdContents()->getPoolRange(front, handedOver);
            handedOver += static_cast<int>(front);
            return copy;
        });
    command(ID_FILE_CLOSE);
    setFileDialogHook(previous);

    EXPECT_EQ(1, countStarting(boxes_.texts(), "Save changes to " + title + "?"))
        << ::testing::PrintToString(boxes_.texts());
    EXPECT_TRUE(app_->GetDocuments().empty()) << "the document did not close";
    const TrkFile file = readTrk(copy);
    EXPECT_EQ(1u, file.blocks.size());
    EXPECT_EQ(0, file.strayRows + file.strayHeaders);
    EXPECT_GE(static_cast<int>(file.rows().size()), atQuestion_) << "a dataset held at the answer is missing";
    EXPECT_GE(static_cast<int>(file.rows().size()), handedOver) << "datasets of the run are missing";
}

// A trigger capture stops with its window: the file is chosen first, and Yes writes what came while the file
// dialog was open too; nothing is left to be told.
TEST_F(QuestionsFirstTest, ClosingATriggerWindowWritesWhatCameWhileTheFileDialogWasOpen)
{
    setFileOptions(captures_.path(), false);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeTrigger);
    addData(p_doc, 1, 3);
    const std::string copy = captures_.file("trigger.csv");
    boxes_.answers = {IDYES};
    const FileDialogHook previous =
        setFileDialogHook([&](const FileDialogRequest&) -> std::optional<std::string> {
            addData(p_doc, 2, 4);
            return copy;
        });
    NoticeRecorder notices;
    command(ID_FILE_CLOSE);
    setFileDialogHook(previous);
    pumpEvents();
    EXPECT_TRUE(app_->GetDocuments().empty()) << "the document did not close";
    EXPECT_EQ((std::vector<int>{1, 1, 1, 2, 2, 2, 2}), readTrk(copy).rows());
    EXPECT_TRUE(notices.texts(QTXMngr::NOTICE_DATA_CLEARED).empty())
        << ::testing::PrintToString(notices.texts());
}

// A start asks only the questions of its mode: none to restart the tracking mode on screen (its data are
// cleared), the new-mode question to change modes, and nothing more. No leaves the data held.
TEST_F(QuestionsFirstTest, AStartAsksOnlyWhetherToClearForAnotherMode)
{
    struct Case {
        const char* name;
        UINT command;
        int answer;  // to the new-mode question
        std::vector<std::string> asked;
        bool starts;
    };
    const Case cases[] = {
        {"free run again", ID_SCAN_FREE_RUN, IDYES, {}, true},
        {"trigger, Yes", ID_SCAN_TRIGGER, IDYES, {NEW_MODE_QUESTION}, true},
        {"trigger, No", ID_SCAN_TRIGGER, IDNO, {NEW_MODE_QUESTION}, false},
        {"sweep, Yes", ID_SCAN_SWEEP, IDYES, {NEW_MODE_QUESTION}, true},
        {"sweep, No", ID_SCAN_SWEEP, IDNO, {NEW_MODE_QUESTION}, false},
    };
    setFileOptions(captures_.path(), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQTXGUIDoc* p_doc = document();
        p_doc->setScanMode(CQTXGUIDoc::e_smodeFree);
        startRun(p_doc, CQTXGUIDoc::e_smodeFree);
        addData(p_doc, 1, 3);
        p_doc->onDataRefresh();
        stopRun(p_doc);
        boxes_.requests.clear();
        boxes_.answers = {c.answer};
        command(c.command);
        EXPECT_EQ(c.asked, boxes_.texts());
        EXPECT_EQ(c.starts, p_doc->isScanning());
        EXPECT_EQ(c.starts ? 0 : 3, p_doc->getStdContents()->getNumPooled());
        if (p_doc->isScanning())
            stopRun(p_doc);
        p_doc->getStdContents()->clearPool();
        p_doc->SetModifiedFlag(FALSE);
    }
}

// A start of another mode while the capture runs: both questions come before the capture is touched; No
// to the second leaves it running.
TEST_F(QuestionsFirstTest, AStartThatIsDeclinedLeavesTheRunningCaptureAlone)
{
    ASSERT_NO_FATAL_FAILURE(runFreeRun());
    boxes_.answers = {IDYES, IDNO};
    command(ID_SCAN_SWEEP);
    EXPECT_EQ((std::vector<std::string>{ABORT_QUESTION, NEW_MODE_QUESTION}), boxes_.texts());
    EXPECT_TRUE(document()->isScanning());
    EXPECT_FALSE(document()->isSweepMode());
    ASSERT_NO_FATAL_FAILURE(letDataArrive(2));
}

// The roads that reconfigure the capture or replace the options ask "Save changes?" before they store or
// stop anything, while the capture runs and datasets come in: Cancel leaves the stored options, the
// capture running and its data pooled.
TEST_F(QuestionsFirstTest, CancelBeforeAReconfiguringRoadLeavesOptionsCaptureAndDataAsTheyWere)
{
    struct Road {
        const char* name;
        std::function<void()> take;
    };
    const std::string setup = captures_.file("recalled.reg");
    const Road roads[] = {
        {"tracking sheet OK",
         [this] {
             CScanPropertySheet* sheet = document()->getScanSheet();
             bool done = false;
             QTimer::singleShot(0, [&] {
                 pumpEvents();
                 setVoltageThreshold(sheet, "100");
                 sheet->PressButton(PSBTN_OK);
                 if (sheet->GetSafeHwnd() != nullptr && sheet->widget()->isVisible())
                     sheet->PressButton(PSBTN_CANCEL);
                 done = true;
             });
             command(ID_MODE_TRK_OPTIONS);
             EXPECT_TRUE(done);
         }},
        {"File Options OK",
         [this] {
             inNextModal([](CDialog& d) {
                 typeText(d, CSaveFileDlg::IDC_TOOL, "Line9");
                 click(d, CSaveFileDlg::IDC_OK);
             });
             command(ID_FILE_OPTIONS);
         }},
        {"Recall Setup",
         [this, setup] {
             files_.answers = {setup};
             command(ID_FILE_RECALL_SETUP);
         }},
    };
    ASSERT_NO_FATAL_FAILURE(runFreeRun());
    // A setup that names another tool.
    ASSERT_NO_FATAL_FAILURE(exportSetupNamingTool(setup, "Recalled"));
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Each road from a running capture, whatever the one before left.
        if (!document()->isScanning()) {
            document()->getStdContents()->clearPool();
            document()->SetModifiedFlag(FALSE);
            ASSERT_NO_FATAL_FAILURE(startFreeRun());
        }
        const std::string title = document()->GetTitle();
        const std::string stored = readText(registryPath());
        boxes_.requests.clear();
        answerSaveQuestion(IDCANCEL);
        road.take();
        boxes_.onShow = nullptr;
        EXPECT_EQ(1, countStarting(boxes_.texts(), "Save changes to " + title + "?"))
            << ::testing::PrintToString(boxes_.texts());
        EXPECT_TRUE(stored == readText(registryPath())) << "the stored options changed";
        EXPECT_TRUE(document()->isScanning()) << "the capture was stopped";
        EXPECT_GE(pooled(), atQuestion_) << "the data were not kept";
        EXPECT_NO_FATAL_FAILURE(letDataArrive(2));
    }
}

// The sweep sheet's OK while a continuous sweep runs and its sweeps keep coming: the question comes before
// the sheet stores its pages; Cancel leaves the stored options, the sweep running and the sweep on screen.
TEST_F(QuestionsFirstTest, CancelBeforeTheSweepSheetStoresLeavesTheSweepRunning)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    setFileOptions(captures_.path(), false);
    command(ID_SWITCH_SP);
    command(ID_SCAN_SWEEP);
    CQTXGUIDoc* p_doc = document();
    ASSERT_TRUE(waitFor([&] { return p_doc->isScanning() && p_doc->getSweepCount() >= 1; }));
    const std::string title = p_doc->GetTitle();
    const std::string stored = readText(registryPath());
    boxes_.onShow = [&](const MessageBoxRequest& r) {
        if (r.text.rfind("Save changes to ", 0) != 0)
            return;
        const int before = p_doc->getSweepCount();
        EXPECT_TRUE(pumpUntil([&] { return p_doc->getSweepCount() > before; })) << "no sweep came in";
        boxes_.answers.push_front(IDCANCEL);
    };
    bool done = false;
    changeSweepStartInNextSheet(p_doc->getSweepSheet(), [&] { done = true; });
    command(ID_MODE_OPTIONS);
    boxes_.onShow = nullptr;
    EXPECT_TRUE(done);
    EXPECT_EQ((std::vector<std::string>{"Save changes to " + title + "?"}), boxes_.texts());
    EXPECT_TRUE(stored == readText(registryPath())) << "the stored options changed";
    EXPECT_TRUE(p_doc->isScanning()) << "the sweep was stopped";
    EXPECT_FALSE(p_doc->getSweepContents()->isEmpty());
    const int before = p_doc->getSweepCount();
    EXPECT_TRUE(waitFor([&] { return p_doc->getSweepCount() > before; })) << "the sweep does not run on";
}

// A setup that the options refuse is not recalled, and nothing of it is stored: a capture folder with a
// ".." level, a sweep the Sweep page refuses (a 10 Hz step, refused for its step before its points; a 30 Hz
// step within the point limit), transient detection or fundamentals that their pages refuse. The user is told why, with the page's own warning; no data are asked
// about, and the capture runs on.
TEST_F(QuestionsFirstTest, ARefusedSetupLeavesTheStoredOptionsAsTheyWere)
{
    struct Case {
        const char* name;
        std::function<void()> store;  // stores the refused values
        const char* told;
    };
    const Case cases[] = {
        {"capture folder with ..",
         [this] {
             SaveFileOpts opts;
             opts.load();
             opts.setRootDir(captures_.path() + "/a/../b");
             ASSERT_TRUE(opts.save());
         },
         "\"..\""},
        {"10 Hz sweep step",
         [] {
             SweepCfgOpts opts;
             opts.load();
             opts.getSweepCfg().setStepFreq(10);
             ASSERT_TRUE(opts.save());
         },
         "The step value (0.00001 MHz) must be in the frequency step range( 0.00006MHz,  100MHz)."},
        {"30 Hz step within the point limit",
         [] {
             SweepCfgOpts opts;
             opts.load();
             opts.getSweepCfg().setStartFreq(1000000);
             opts.getSweepCfg().setStopFreq(1030000);
             opts.getSweepCfg().setStepFreq(30);
             ASSERT_TRUE(opts.save());
         },
         "The setup was not recalled: The step value (0.00003 MHz) must be in the frequency step range( "
         "0.00006MHz,  100MHz)."},
        {"transient sample period of 24 ns at 60 MHz",
         [] {
             ArcCfgObj arc;
             arc.setDefaults();
             arc.setEnabled(true);
             arc.setRefFreqIndex(5);
             arc.setPeakSample(24);
             arc.setWindow(400);
             Persistent bag;
             arc.toProps(bag.getProperties());
             ASSERT_TRUE(bag.saveProperties(ARC_CFG_SECTION));
         },
         "The setup was not recalled: its stored setting \"sample period in ns\" of the Transient Detection page "
         "(24) is outside the range the page accepts (25 to 500000).\nThe sample rate must be between 25 ns  and "
         "500 us ."},
        {"fifth harmonic above 253 MHz", [] { storeFundamental(50600001, 0x1F); },
         "The setup was not recalled: At least one frequency is out-of-range"},
    };
    ASSERT_NO_FATAL_FAILURE(runFreeRun());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stored = readText(registryPath());
        recall(c.store);
        ASSERT_EQ(1u, boxes_.texts().size()) << ::testing::PrintToString(boxes_.texts());
        EXPECT_NE(std::string::npos, boxes_.texts()[0].find(c.told)) << boxes_.texts()[0];
        EXPECT_TRUE(stored == readText(registryPath())) << "the refused setup was stored";
        EXPECT_TRUE(document()->isScanning());
    }
}

// A setup that the frequency selection page takes with a warning is recalled, and then told that warning as
// the page tells it: a trigger condition on a frequency that none of the fundamentals has; an auto-save
// folder without the room that a capture needs. A setup with neither is recalled without a word.
TEST_F(QuestionsFirstTest, ARecalledSetupIsToldWhatTheFrequencyPageWarnsOf)
{
    uint64_t freeMB = 1u << 20;
    freespace::setQuery([&freeMB](const std::string&, uint64_t& bytes) {
        bytes = freeMB << 20;
        return true;
    });
    struct Case {
        const char* name;
        uint32_t triggerHz;
        bool autoSave;
        uint64_t freeMB;
        const char* told;  // empty: no box
    };
    const Case cases[] = {
        {"a trigger on 1 MHz while 13.56 MHz is tracked", 1000000, false, 1u << 20, TRIGGER_FREQS_TEXT},
        {"a trigger on 13.56 MHz", 13560000, false, 1u << 20, ""},
        {"a trigger on any frequency", 0, true, 1u << 20, ""},
        {"auto-save into a folder with 50 MB free", 0, true, 50, "WARNING: Low disk space"},
        {"a folder with 50 MB free, auto-save off", 0, false, 50, ""},
    };
    ASSERT_NO_FATAL_FAILURE(connect());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recall(
            [this, &c] {
                storeFundamental(13560000, 0x01);
                TriggerOpts trigger;
                trigger.load();
                ThresholdCond cond;
                cond.enabled = 1;
                cond.units = 4;
                cond.level = 200.0f;
                cond.freq = c.triggerHz;
                trigger.getThreshCond(0).setCond(cond);
                ASSERT_TRUE(trigger.save());
                setFileOptions(captures_.path(), c.autoSave);
            },
            [&] { freeMB = c.freeMB; });
        TriggerOpts recalled;
        recalled.load();
        EXPECT_EQ(c.triggerHz, recalled.getThreshCond(0).getFreq()) << "the setup was not recalled";
        if (*c.told == '\0') {
            EXPECT_TRUE(boxes_.texts().empty()) << ::testing::PrintToString(boxes_.texts());
            continue;
        }
        ASSERT_EQ(1u, boxes_.texts().size()) << ::testing::PrintToString(boxes_.texts());
        EXPECT_EQ(0u, boxes_.texts()[0].find(c.told)) << boxes_.texts()[0];
    }
}

// The rows of the tracking files below a folder.
int rowsBelow(const std::string& root)
{
    int rows = 0;
    for (const std::string& f : testfiles::filesBelow(root))
        rows += static_cast<int>(readTrk(f).rows().size());
    return rows;
}

// The roads that turn auto-save off while a capture with auto-save runs (File Options, Recall Setup of a
// setup without it) stop the capture as every reconfiguring road does: its stop's save runs under the options
// the capture ran with, before the road stores others, so that no dataset is left unsaved and unasked.
TEST_F(QuestionsFirstTest, ARoadThatTurnsAutoSaveOffLeavesEveryDatasetOfTheRunSaved)
{
    struct Road {
        const char* name;
        std::function<void()> take;
    };
    const Road roads[] = {
        {"File Options, auto-save unticked, OK",
         [this] {
             inNextModal([](CDialog& d) {
                 click(d, CSaveFileDlg::IDC_ENABLE_AUTO_SAVE);
                 click(d, CSaveFileDlg::IDC_OK);
             });
             command(ID_FILE_OPTIONS);
         }},
        {"Recall Setup of a setup without auto-save",
         [this] {
             const std::string folder = captures_.path();
             recall([folder] { setFileOptions(folder, false); });
         }},
    };
    ASSERT_NO_FATAL_FAILURE(connect());
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        TempDir folder;
        setFileOptions(folder.path(), true);
        uint64_t base = 0;
        int pooledBefore = 0;
        document()->getStdContents()->getPoolRange(base, pooledBefore);
        base += static_cast<uint64_t>(pooledBefore);
        ASSERT_NO_FATAL_FAILURE(startFreeRun());
        boxes_.requests.clear();
        road.take();
        EXPECT_FALSE(document()->isScanning());
        EXPECT_EQ(0, countStarting(boxes_.texts(), "Save changes to "))
            << ::testing::PrintToString(boxes_.texts());
        uint64_t front = 0;
        int pooledAfter = 0;
        document()->getStdContents()->getPoolRange(front, pooledAfter);
        const int handedOver = static_cast<int>(front + static_cast<uint64_t>(pooledAfter) - base);
        EXPECT_EQ(0, pooledAfter) << "datasets left unsaved";
        EXPECT_EQ(handedOver, rowsBelow(folder.path()));
    }
}

// A start clears every mode's data. Restarting the mode on screen asks nothing (its data go), unless auto-save
// was to write them and failed: then it asks as a change of mode does, and No keeps them. With auto-save off
// the restart, and a trigger capture's re-arm, tell how many datasets went unsaved.
TEST_F(QuestionsFirstTest, ARestartAsksAboutWhatAFailedSaveLeftAndTellsWhatItClearsWithoutAutoSave)
{
    struct Case {
        const char* name;
        int mode;
        bool autoSave;  // into a folder that cannot be made: every save fails
        int answer;  // to the new-mode question, when it is asked
        bool asked;
        bool starts;
        const char* told;  // the run's count of datasets cleared unsaved, last told ("": none told)
    };
    const char* CLEARED = " datasets of the capture were cleared unsaved";
    const Case cases[] = {
        {"free run, a failed save, Yes", CQTXGUIDoc::e_smodeFree, true, IDYES, true, true, ""},
        {"free run, a failed save, No", CQTXGUIDoc::e_smodeFree, true, IDNO, true, false, ""},
        {"trigger, a failed save, No", CQTXGUIDoc::e_smodeTrigger, true, IDNO, true, false, ""},
        {"free run, auto-save off", CQTXGUIDoc::e_smodeFree, false, IDYES, false, true, "5"},
        {"trigger, auto-save off", CQTXGUIDoc::e_smodeTrigger, false, IDYES, false, true, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = captures_.file(std::string("refused-") + std::to_string(c.mode));
        std::ofstream(folder) << "x";  // a file where the folder would be: no save can be made below it
        setFileOptions(folder, c.autoSave);
        CQTXGUIDoc* p_doc = document();
        p_doc->setScanMode(c.mode);
        startRun(p_doc, c.mode);
        NoticeRecorder notices;
        addData(p_doc, 1, 2);
        if (c.mode == CQTXGUIDoc::e_smodeTrigger) {
            // The event ends and the capture re-arms for the next.
            rearm(p_doc);
        }
        addData(p_doc, 1, 3);
        stopRun(p_doc);
        const int pooled = p_doc->getStdContents()->getNumPooled();
        boxes_.requests.clear();
        boxes_.answers = {c.answer};
        command(c.mode == CQTXGUIDoc::e_smodeTrigger ? ID_SCAN_TRIGGER : ID_SCAN_FREE_RUN);
        pumpEvents();
        EXPECT_EQ(c.asked ? 1 : 0, countStarting(boxes_.texts(), NEW_MODE_QUESTION))
            << ::testing::PrintToString(boxes_.texts());
        EXPECT_EQ(c.starts, p_doc->isScanning());
        EXPECT_EQ(c.starts ? 0 : pooled, p_doc->getStdContents()->getNumPooled());
        std::string told;
        for (const std::string& text : notices.texts(QTXMngr::NOTICE_DATA_CLEARED)) {
            EXPECT_NE(std::string::npos, text.find(CLEARED)) << text;
            told = text.substr(0, text.find(' '));
        }
        EXPECT_EQ(c.told, told) << ::testing::PrintToString(notices.texts());
        if (p_doc->isScanning())
            stopRun(p_doc);
        p_doc->getStdContents()->clearPool();
        p_doc->SetModifiedFlag(FALSE);
    }
}

// The main window's close asks every window before any of them stops or saves: a Cancel in the second
// leaves the first window's capture running with its data.
TEST_F(QuestionsFirstTest, CancelInAnyWindowLeavesEveryWindowAsItWasWhenTheMainWindowCloses)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    setFileOptions(captures_.path(), false);
    CQTXGUIDoc* p_first = document();
    command(ID_FILE_NEW_CTRL_N);
    auto* p_second = dynamic_cast<CQTXGUIDoc*>(app_->GetDocuments().back());
    ASSERT_NE(p_first, p_second);
    // The second window's capture stopped with its data unsaved; then the first window's runs.
    p_second->startFreeRun();
    ASSERT_TRUE(waitFor([&] { return p_second->getStdContents()->getNumPooled() >= 2; }));
    p_second->OnScanStop();
    ASSERT_TRUE(waitFor([&] { return !ShellPeer::isStopped(*p_second); })) << "the stop's save did not run";
    const int held = p_second->getStdContents()->getNumPooled();
    p_first->startFreeRun();
    ASSERT_TRUE(waitFor([&] { return p_first->isScanning() && pooled() >= 2; }));
    boxes_.answers = {IDYES, IDCANCEL};
    EXPECT_FALSE(app_->SaveAllModified());
    EXPECT_EQ(2, countStarting(boxes_.texts(), "Save changes to "))
        << ::testing::PrintToString(boxes_.texts());
    EXPECT_TRUE(p_first->isScanning()) << "the first window's capture was stopped";
    EXPECT_EQ(held, p_second->getStdContents()->getNumPooled());
    p_second->getStdContents()->clearPool();
    p_second->SetModifiedFlag(FALSE);
    p_second->OnCloseDocument();
    pumpEvents();
}

// A trigger window's event that ends and re-arms while another window's question is still open, the first
// window having answered No: the gate holds the ended event until every window has answered. When the road
// goes on, the No lets go the ended event and the next event's dataset with the rest of the capture, and tells
// nothing; Cancel in the second window leaves the capture as it was, and the re-arm clears then as it would
// have, told once with its count, the next event's dataset kept.
TEST_F(QuestionsFirstTest, AReArmWhileAnotherWindowsQuestionIsOpenClearsOnlyWhenTheRoadIsCancelled)
{
    struct Case {
        const char* name;
        int second;  // the answer in the second window
        bool goesOn;
    };
    const Case cases[] = {{"the road goes on", IDNO, true}, {"Cancel in the second window", IDCANCEL, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFileOptions(captures_.path(), false);
        CQTXGUIDoc* p_first = document();
        command(ID_FILE_NEW_CTRL_N);
        auto* p_second = dynamic_cast<CQTXGUIDoc*>(app_->GetDocuments().back());
        ASSERT_NE(p_first, p_second);
        // The second window's capture stopped with its data unsaved; then the first window's runs.
        startRun(p_second, CQTXGUIDoc::e_smodeFree);
        addData(p_second, 1, 2);
        stopRun(p_second);
        p_first->setScanMode(CQTXGUIDoc::e_smodeTrigger);
        startRun(p_first, CQTXGUIDoc::e_smodeTrigger);
        addData(p_first, 1, 2);
        NoticeRecorder notices;
        int questions = 0;
        boxes_.onShow = [&](const MessageBoxRequest& r) {
            if (r.text.rfind("Save changes to ", 0) != 0 || ++questions != 2)
                return;
            // The first window has answered No; its event ends, re-arms, and the next event's data come.
            rearm(p_first);
            addData(p_first, 1, 1);
        };
        boxes_.answers = {IDNO, c.second};
        EXPECT_EQ(c.goesOn, app_->SaveAllModified() != FALSE);
        boxes_.onShow = nullptr;
        pumpEvents();
        EXPECT_EQ(2, questions) << ::testing::PrintToString(boxes_.texts());
        const std::vector<std::string> told = notices.texts(QTXMngr::NOTICE_DATA_CLEARED);
        if (c.goesOn) {
            EXPECT_EQ(std::vector<std::string>{}, told);
        } else {
            ASSERT_EQ(1u, told.size()) << ::testing::PrintToString(told);
            EXPECT_EQ(0u, told[0].find("2 datasets of the capture were cleared unsaved")) << told[0];
        }
        // The next event's dataset: let go when the road goes on, else kept.
        EXPECT_EQ(c.goesOn ? 0 : 1, p_first->getStdContents()->getNumPooled());
        EXPECT_EQ(c.goesOn ? 0 : 2, p_second->getStdContents()->getNumPooled());
        if (p_first->isScanning())
            stopRun(p_first);
        for (CQTXGUIDoc* p_doc : {p_first, p_second}) {
            p_doc->getStdContents()->clearPool();
            p_doc->SetModifiedFlag(FALSE);
        }
        p_second->OnCloseDocument();
        pumpEvents();
        QTXMngr::getInstance()->withdrawNotice(QTXMngr::NOTICE_DATA_CLEARED, p_first->getDocId());
    }
}

}  // namespace
}  // namespace questionsfirst
}  // namespace shelltest
