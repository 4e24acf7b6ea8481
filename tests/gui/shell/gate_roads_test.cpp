// The roads that stop a capture and let its data leave the window (a configuration sheet's apply, File >
// Close, the main window's close, Recall Setup, File Options), driven as the user drives them against the
// stand-in host on a clock of the test's own: every dataset the receiver measured for the capture is in a file
// or told, once the road has gone on; a Cancel, in the question or in the file dialog, leaves the capture
// running with its data; a window's close stops its capture, a trigger capture too, with its stop's save.
#include "ClockedHost.h"
#include "DialogDriving.h"
#include "ShellFixture.h"
#include "TrkCsvReader.h"
#include "gui/pagesdialogs/PageControls.h"
#include "support/FileTree.h"
#include "support/TriggerPlans.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "marncomm/source/MCTypes.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx2gui/platform/registry/AppProfile.h"
#include "support/FileDialogHooks.h"
#include "qtx2gui/qtxcomm/Scanner.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"

using namespace shell_ids;

namespace shelltest {
// Its own namespace: the test files of a batch are compiled as one, and the helpers' names recur.
namespace gateroads {
namespace {

constexpr const char* WAITING_TEXT = "Waiting for trigger event...";
constexpr const char* SWEEP_HEADER = "AttnV, AttnI, Frequency (Hz)";

int countStarting(const std::vector<std::string>& texts, const std::string& prefix)
{
    return static_cast<int>(std::count_if(texts.begin(), texts.end(),
                                          [&](const std::string& t) { return t.rfind(prefix, 0) == 0; }));
}

// The tracking rows of the files below a folder.
size_t rowsBelow(const std::string& root)
{
    size_t rows = 0;
    for (const std::string& f : testfiles::filesBelow(root))
        rows += readTrk(f).rows().size();
    return rows;
}

// The blocks of a sweep file: each starts with the sweep export's column header.
int sweepBlocks(const std::string& path)
{
    const std::string text = readText(path);
    int blocks = 0;
    for (size_t at = text.find(SWEEP_HEADER); at != std::string::npos; at = text.find(SWEEP_HEADER, at + 1))
        ++blocks;
    return blocks;
}

class GateRoadsTest : public ClockedHostTest {
public:
    // The roads of the tables below run the menu's commands.
    using ShellTest::command;

protected:
    void SetUp() override
    {
        ClockedHostTest::SetUp();
        ASSERT_TRUE(saveContinuousFreeRun());
    }

    // The datasets the receiver measured: tracking ones, or those of trigger events.
    uint64_t measured() const
    {
        const StandInHost::Production made = host_->production();
        return trigger_ ? made.triggered : made.tracking;
    }

    // The receiver measures at least n more datasets, and the document takes each of them: with the event loop
    // running (a dialog is open) or, busy, without it. A free run's count is held to the receiver's; a trigger
    // capture's (whose receiver measures datasets it keeps only around an event) waits until it stands still.
    void measure(CQTXGUIDoc* p_doc, int n, bool busy = false)
    {
        ASSERT_TRUE(p_doc->isScanning()) << "the capture is not running";
        const uint64_t target = poolEnd(p_doc) + static_cast<uint64_t>(n);
        const auto taken = [&] {
            // Datasets still on their way when the counts started (a slow poll on a loaded machine) come in
            // later: the receiver's count starts that much earlier. The document never takes more than it
            // measured.
            if (!trigger_ && poolEnd(p_doc) - docBase_ > measured() - hostBase_)
                hostBase_ = measured() - (poolEnd(p_doc) - docBase_);
            if (poolEnd(p_doc) < target)
                host_->advanceClock(rateMs_);
            return poolEnd(p_doc) >= target &&
                   (trigger_ || poolEnd(p_doc) - docBase_ == measured() - hostBase_);
        };
        ASSERT_TRUE(busy ? waitBusy(taken) : waitFor(taken))
            << "the document took " << poolEnd(p_doc) - docBase_ << " of " << measured() - hostBase_;
        if (!trigger_)
            return;
        for (uint64_t held = 0; held != poolEnd(p_doc);) {
            held = poolEnd(p_doc);
            if (busy)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            else
                pumpUntil([] { return false; }, 200);
        }
    }

    // The datasets the document took since the counts started.
    uint64_t taken(CQTXGUIDoc* p_doc) const { return poolEnd(p_doc) - docBase_; }

    // A free run of the active window's document (`p_doc`, or the window's), with `n` datasets taken; the counts
    // start here. The receiver's count is taken once the run has reached it (its first dataset taken): what it
    // measured before for the run before is not this capture's.
    void startFreeRun(int n, CQTXGUIDoc* p_doc = nullptr)
    {
        trigger_ = false;
        if (p_doc == nullptr)
            p_doc = document();
        docBase_ = poolEnd(p_doc);
        command(ID_SCAN_FREE_RUN);
        ASSERT_TRUE(waitFor([&] {
            host_->advanceClock(rateMs_);
            return p_doc->isScanning() && poolEnd(p_doc) > docBase_;
        }));
        for (uint64_t held = 0; held != poolEnd(p_doc);) {
            held = poolEnd(p_doc);
            pumpUntil([] { return false; }, 200);
        }
        hostBase_ = measured() - (poolEnd(p_doc) - docBase_);
        ASSERT_NO_FATAL_FAILURE(measure(p_doc, n));
    }

    // Datasets the receiver measured for the capture since it started.
    uint64_t measuredForCapture() const { return measured() - hostBase_; }

    bool trigger_ = false;
    uint64_t docBase_ = 0;
    uint64_t hostBase_ = 0;
    TempDir copies_;
};

// Mode > Options while a free run runs with auto-save off: Yes to "Save changes to ...?" writes, into the file
// chosen, what came while the Save As dialog was open and what came after, until the apply stopped the capture;
// No lets go everything the apply's stop ends, what came after the answer too, and tells nothing: the user let
// the capture go. Nothing is left in a pool the window no longer shows. Pages that refuse are heard before the
// question: nothing is asked, written or applied, the capture runs on and nothing of it is lost.
TEST_F(GateRoadsTest, TheTrackingSheetsQuestionAccountsForEveryDatasetUntilTheApplysStop)
{
    struct Case {
        const char* name;
        int answer;
        bool pagesRefuse;  // the Trigger page refuses its apply: no question comes
    };
    const Case cases[] = {
        {"Yes, the sheet applies", IDYES, false},
        {"No, the sheet applies", IDNO, false},
        {"the pages refuse, then Cancel", IDYES, true},
    };
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), false);
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startFreeRun(3));
        const std::string copy = copies_.file(std::to_string(++round) + ".csv");
        uint64_t atAnswer = 0;
        boxes_.requests.clear();
        boxes_.onShow = [&](const MessageBoxRequest& r) {
            if (r.text.rfind(SAVE_QUESTION, 0) != 0)
                return;
            // Nothing comes while the question is open: the receiver's clock stands.
            atAnswer = taken(p_doc);
            boxes_.answers.push_front(c.answer);
        };
        setFileDialogHook([&](const FileDialogRequest&) -> std::optional<std::string> {
            measure(p_doc, 4);  // while the dialog is open
            return copy;
        });
        NoticeRecorder notices;
        CScanPropertySheet* sheet = p_doc->getScanSheet();
        bool done = false;
        QTimer::singleShot(0, [&] {
            pumpEvents();
            if (c.pagesRefuse) {
                // A continuous trigger that resets after 1 s above the threshold: the Trigger page refuses as it
                // applies (2 s at least).
                sheet->activateSlot(CScanPropertySheet::e_pageTrigger);
                pumpEvents();
                CMyPropPage* page = sheet->getPage(CScanPropertySheet::e_pageTrigger);
                if (page->IsDlgButtonChecked(CTriggerPage::IDC_CONTINUOUS) != BST_CHECKED)
                    pagectl::click(page, CTriggerPage::IDC_CONTINUOUS);
                if (page->IsDlgButtonChecked(CTriggerPage::IDC_AUTO_RESET) != BST_CHECKED)
                    pagectl::click(page, CTriggerPage::IDC_AUTO_RESET);
                pagectl::type(page, CTriggerPage::IDC_ABOVE_SEC, "1");
            } else {
                setVoltageThreshold(sheet, "100");
            }
            sheet->PressButton(PSBTN_OK);
            // Between the answer (and its save) and the apply's stop, the window busy: more datasets come.
            measure(p_doc, 3, true);
            if (sheet->GetSafeHwnd() != nullptr && sheet->widget()->isVisible())
                sheet->PressButton(PSBTN_CANCEL);
            done = true;
        });
        command(ID_MODE_TRK_OPTIONS);
        pumpEvents();
        boxes_.onShow = nullptr;
        setFileDialogHook(nullptr);
        ASSERT_TRUE(done);

        EXPECT_EQ(c.pagesRefuse ? 0 : 1, countStarting(boxes_.texts(), SAVE_QUESTION))
            << ::testing::PrintToString(boxes_.texts());
        const TrkFile file = readTrk(copy);
        const size_t rows = file.rows().size();
        const int pooled = p_doc->getStdContents()->getNumPooled();
        const std::vector<std::string> cleared = notices.texts(QTXMngr::NOTICE_DATA_CLEARED);
        if (c.pagesRefuse) {
            EXPECT_EQ(1, countStarting(boxes_.texts(), "Require minimum 2 sec"))
                << ::testing::PrintToString(boxes_.texts());
            EXPECT_TRUE(p_doc->isScanning()) << "nothing was applied: the capture runs on";
            EXPECT_FALSE(std::filesystem::exists(copy)) << "a refused apply wrote " << copy;
            EXPECT_EQ(measuredForCapture(), static_cast<uint64_t>(pooled));
            // The capture stops later on its own road, its data all still in the window.
            command(ID_MODE_STOP);
            EXPECT_TRUE(waitFor([&] { return !p_doc->isScanning(); }));
            EXPECT_EQ(measuredForCapture(), static_cast<uint64_t>(p_doc->getStdContents()->getNumPooled()));
            EXPECT_TRUE(cleared.empty()) << ::testing::PrintToString(cleared);
        } else if (c.answer == IDYES) {
            EXPECT_FALSE(p_doc->isScanning());
            EXPECT_EQ(measuredForCapture(), rows) << "datasets of the capture are missing from " << copy;
            EXPECT_EQ(0, pooled) << "datasets left in a pool the window does not show";
            EXPECT_EQ(1u, file.blocks.size()) << "the rows after the apply's stop go on in the same block";
            EXPECT_TRUE(cleared.empty()) << ::testing::PrintToString(cleared);
        } else {
            EXPECT_FALSE(p_doc->isScanning());
            EXPECT_EQ(0u, rows);
            EXPECT_EQ(0, pooled) << "datasets left in a pool the window does not show";
            EXPECT_GT(measuredForCapture(), atAnswer) << "no dataset came after the answer";
            EXPECT_TRUE(cleared.empty())
                << "the user's No told as a loss: " << ::testing::PrintToString(cleared);
        }
        p_doc->getStdContents()->clearPool();
        p_doc->SetModifiedFlag(FALSE);
    }
}

// The sweep sheet's Yes while a continuous sweep runs: the sweep on screen is written at once, and a complete
// sweep that replaced it before the apply stopped the capture is written into the same file.
TEST_F(GateRoadsTest, YesToTheSweepSheetsQuestionWritesTheSweepThatReplacedTheSavedOne)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), false);
    command(ID_SWITCH_SP);
    command(ID_SCAN_SWEEP);
    // The sweep's segments fall due as the clock moves.
    ASSERT_TRUE(waitFor([&] {
        host_->advanceClock(50);
        return p_doc->isScanning() && p_doc->getSweepCount() >= 1 && !p_doc->getSweepContents()->isEmpty();
    }));
    const std::string copy = copies_.file("sweep.csv");
    boxes_.onShow = [&](const MessageBoxRequest& r) {
        if (r.text.rfind(SAVE_QUESTION, 0) == 0)
            boxes_.answers.push_front(IDYES);
    };
    setFileDialogHook([&](const FileDialogRequest&) -> std::optional<std::string> { return copy; });
    bool replaced = false;
    changeSweepStartInNextSheet(p_doc->getSweepSheet(), [&] {
        // The saved sweep is replaced by the next before the posted apply stops the capture.
        const int saved = p_doc->getSweepCount();
        replaced = waitBusy([&] {
            host_->advanceClock(50);
            return p_doc->getSweepCount() > saved;
        });
    });
    command(ID_MODE_OPTIONS);
    ASSERT_TRUE(waitFor([&] { return !p_doc->isScanning(); }));
    pumpEvents();
    ASSERT_TRUE(replaced) << "no sweep came after the save";
    EXPECT_EQ(1, countStarting(boxes_.texts(), SAVE_QUESTION)) << ::testing::PrintToString(boxes_.texts());
    EXPECT_EQ(2, sweepBlocks(copy)) << "the saved sweep and the one that replaced it";
    EXPECT_TRUE(p_doc->getSweepContents()->isEmpty());
}

// Yes to the question of a road that stops the capture at once: the file is chosen before anything stops, so
// that Cancel in the Save As dialog leaves the capture running with its data and the stored options as they
// were. Once the file is chosen the capture stops, its stop's save runs, and what it leaves goes into the
// file: every dataset measured for the capture, those that came while the dialog was open included.
TEST_F(GateRoadsTest, CancelInARoadsSaveAsDialogLeavesTheCaptureRunning)
{
    struct Road {
        const char* name;
        const char* file;  // chosen in the Save As dialog
        std::function<void(GateRoadsTest&)> take;
        bool closes;  // the window goes with it
    };
    const std::string setup = copies_.file("setup.reg");
    const Road roads[] = {
        {"File > Close", "closed.csv", [](GateRoadsTest& t) { t.command(ID_FILE_CLOSE); }, true},
        {"Recall Setup", "recalled.csv", [](GateRoadsTest& t) { t.command(ID_FILE_RECALL_SETUP); }, false},
        {"File Options OK", "options.csv",
         [](GateRoadsTest& t) {
             inNextModal([](CDialog& d) { click(d, CSaveFileDlg::IDC_OK); });
             t.command(ID_FILE_OPTIONS);
         },
         false},
    };
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), false);
    Persistent::profile().exportProfile(setup);
    for (const Road& road : roads) {
        for (const bool chosen : {false, true}) {
            SCOPED_TRACE(std::string(road.name) + (chosen ? ", a file chosen" : ", Cancel in the dialog"));
            if (document() == nullptr)
                command(ID_FILE_NEW_CTRL_N);
            p_doc = document();
            ASSERT_NE(nullptr, p_doc);
            if (!p_doc->isScanning()) {
                p_doc->getStdContents()->clearPool();
                p_doc->SetModifiedFlag(FALSE);
                ASSERT_NO_FATAL_FAILURE(startFreeRun(3));
            }
            const std::string copy = copies_.file(road.file);
            const std::string stored = readText(registryPath());
            boxes_.requests.clear();
            boxes_.answers = {IDYES};
            bool runningAtDialog = false;
            setFileDialogHook([&](const FileDialogRequest& r) -> std::optional<std::string> {
                if (r.open)
                    return setup;  // the setup to recall
                runningAtDialog = p_doc->isScanning();
                measure(p_doc, 2);
                if (!chosen)
                    return std::nullopt;
                return copy;
            });
            NoticeRecorder notices;
            road.take(*this);
            setFileDialogHook(nullptr);
            pumpEvents();

            EXPECT_EQ(1, countStarting(boxes_.texts(), SAVE_QUESTION))
                << ::testing::PrintToString(boxes_.texts());
            EXPECT_TRUE(runningAtDialog) << "the capture was stopped before the file was chosen";
            const bool open = document() == p_doc;
            if (!chosen) {
                ASSERT_TRUE(open) << "the window closed";
                EXPECT_TRUE(p_doc->isScanning()) << "the capture was stopped";
                EXPECT_EQ(measuredForCapture(),
                          static_cast<uint64_t>(p_doc->getStdContents()->getNumPooled()));
                EXPECT_TRUE(stored == readText(registryPath())) << "the stored options changed";
                continue;
            }
            EXPECT_EQ(road.closes, !open);
            if (open) {
                EXPECT_FALSE(p_doc->isScanning());
            }
            EXPECT_EQ(measuredForCapture(), readTrk(copy).rows().size());
            EXPECT_EQ(0, open ? p_doc->getStdContents()->getNumPooled() : 0);
            EXPECT_TRUE(notices.texts(QTXMngr::NOTICE_DATA_CLEARED).empty())
                << ::testing::PrintToString(notices.texts());
        }
    }
}

// The main window's close asks every window before any stops: Cancel in the Save As dialog leaves the program
// open and the capture running; a file chosen takes every dataset measured for the capture.
TEST_F(GateRoadsTest, CancelInTheMainWindowsCloseDialogLeavesTheCaptureRunning)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), false);
    ASSERT_NO_FATAL_FAILURE(startFreeRun(3));
    const std::string copy = copies_.file("closed.csv");
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "a file chosen" : "Cancel in the dialog");
        boxes_.requests.clear();
        boxes_.answers = {IDYES};
        bool runningAtDialog = false;
        setFileDialogHook([&](const FileDialogRequest&) -> std::optional<std::string> {
            runningAtDialog = p_doc->isScanning();
            measure(p_doc, 2);
            if (!chosen)
                return std::nullopt;
            return copy;
        });
        frame()->SendMessage(WM_CLOSE);
        setFileDialogHook(nullptr);
        pumpEvents();
        EXPECT_EQ(1, countStarting(boxes_.texts(), SAVE_QUESTION))
            << ::testing::PrintToString(boxes_.texts());
        EXPECT_TRUE(runningAtDialog) << "the capture was stopped before the file was chosen";
        if (!chosen) {
            ASSERT_EQ(p_doc, document()) << "the program closed";
            EXPECT_TRUE(p_doc->isScanning()) << "the capture was stopped";
            EXPECT_EQ(measuredForCapture(), static_cast<uint64_t>(p_doc->getStdContents()->getNumPooled()));
        }
    }
    flushDeferredDeletes();
    app_->m_pMainWnd = nullptr;
    EXPECT_FALSE(QTXMngr::getInstance()->isScanning());
    EXPECT_EQ(measuredForCapture(), readTrk(copy).rows().size());
}

// Recall Setup asks every window first, then opens every Save As dialog: a window answered No goes on capturing
// while another window's dialog is open. What came after the answer goes with what it held: the No let go the
// window's capture, whose road stops it, and the user is told of no loss.
TEST_F(GateRoadsTest, DatasetsAfterAWindowsNoAtAGateOfSeveralWindowsGoWithIt)
{
    CQTXGUIDoc* p_stopped = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_stopped));
    setFileOptions(captures_.path(), false);
    const std::string setup = copies_.file("setup.reg");
    Persistent::profile().exportProfile(setup);
    ASSERT_NO_FATAL_FAILURE(startFreeRun(3));
    command(ID_MODE_STOP);
    ASSERT_TRUE(waitFor([] { return !QTXMngr::getInstance()->isScanning(); }));
    const uint64_t stoppedHeld = taken(p_stopped);
    command(ID_FILE_NEW_CTRL_N);
    auto* p_running = dynamic_cast<CQTXGUIDoc*>(app_->GetDocuments().back());
    ASSERT_NE(p_stopped, p_running);
    ASSERT_NO_FATAL_FAILURE(startFreeRun(4, p_running));

    const std::string copy = copies_.file("stopped.csv");
    boxes_.onShow = [&](const MessageBoxRequest& r) {
        if (r.text.rfind(SAVE_QUESTION, 0) == 0)
            boxes_.answers.push_front(r.text.find(p_stopped->GetTitle()) != std::string::npos ? IDYES : IDNO);
    };
    uint64_t afterNo = 0;
    setFileDialogHook([&](const FileDialogRequest& r) -> std::optional<std::string> {
        if (r.open)
            return setup;  // the setup to recall
        const uint64_t before = poolEnd(p_running);
        measure(p_running, 2);
        afterNo = poolEnd(p_running) - before;
        return copy;
    });
    NoticeRecorder notices;
    command(ID_FILE_RECALL_SETUP);
    setFileDialogHook(nullptr);
    boxes_.onShow = nullptr;
    pumpEvents();
    EXPECT_EQ(2, countStarting(boxes_.texts(), SAVE_QUESTION)) << ::testing::PrintToString(boxes_.texts());
    EXPECT_EQ(stoppedHeld, readTrk(copy).rows().size());
    EXPECT_FALSE(p_running->isScanning());
    EXPECT_EQ(0, p_running->getStdContents()->getNumPooled());
    ASSERT_GE(afterNo, 2u);
    EXPECT_EQ(std::vector<std::string>{}, notices.texts(QTXMngr::NOTICE_DATA_CLEARED));
}

// A trigger window closed while its capture waits for an event, or while it collects one, with an auto-save
// that works: nothing is asked (the close's own save writes it all), the receiver stops with the window, and
// the frame shows no trigger wait for a capture that is gone. Every dataset of the events is in the files.
TEST_F(GateRoadsTest, ClosingATriggerWindowStopsItsCaptureAndItsSaveWritesEveryDataset)
{
    struct Case {
        const char* name;
        bool mainWindow;  // the main window's close, else File > Close
        int datasets;  // of an event collected when the window closes (0: waiting for one)
    };
    const Case cases[] = {
        {"File > Close while waiting", false, 0},
        {"File > Close during an event", false, 3},
        {"the main window's close during an event", true, 3},
    };
    TriggerOpts trig;
    ASSERT_TRUE(testplans::saveVoltageTrigger(false, trig));
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    QTXMngr* p_mngr = QTXMngr::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (document() == nullptr)
            command(ID_FILE_NEW_CTRL_N);
        p_doc = document();
        TempDir folder;
        setFileOptions(folder.path(), true);
        trigger_ = true;
        docBase_ = poolEnd(p_doc);
        hostBase_ = measured();
        host_->setOutputLevel(c.datasets > 0 ? 10.0 : 1.0);
        boxes_.answers = {IDYES};  // a new acquisition mode
        command(ID_MODE_START_TRIGGER);
        ASSERT_TRUE(waitFor([&] {
            host_->advanceClock(rateMs_);
            return p_doc->isScanning() && p_mngr->isScanning() &&
                   (c.datasets > 0 ? p_doc->getTriggerState() == 1 : framePane(0) == WAITING_TEXT);
        }));
        if (c.datasets > 0) {
            ASSERT_NO_FATAL_FAILURE(measure(p_doc, c.datasets));
        }
        const uint64_t received = taken(p_doc);
        boxes_.requests.clear();
        boxes_.answers = {IDNO};  // were anything asked
        if (c.mainWindow) {
            // The last case: the program ends.
            frame()->SendMessage(WM_CLOSE);
            pumpEvents();
            flushDeferredDeletes();
            app_->m_pMainWnd = nullptr;
        } else {
            command(ID_FILE_CLOSE);
            ASSERT_EQ(nullptr, document()) << "the window did not close";
        }
        EXPECT_EQ(0, countStarting(boxes_.texts(), SAVE_QUESTION))
            << ::testing::PrintToString(boxes_.texts());
        EXPECT_FALSE(p_mngr->isScanning()) << "the program acquires for a window that is gone";
        if (c.datasets > 0) {
            EXPECT_EQ(received, rowsBelow(folder.path()));
        } else {
            // Nothing was collected: the polling stops with the window. An event the receiver measures now is
            // asked for by nobody.
            host_->clearReceived();
            host_->setOutputLevel(10.0);
            host_->advanceClock(20 * rateMs_);
            const auto polled = [&] {
                for (const HostPacketRecord& r : host_->received()) {
                    if (r.bytes.size() > 5 && r.bytes[2] == e_mcpktCommand && r.bytes[5] == e_qtxclsStdDAQ)
                        return true;
                }
                return false;
            };
            EXPECT_FALSE(waitBusy(polled, 1000)) << "the program polls for a window that is gone";
            host_->setOutputLevel(1.0);
        }
        if (!c.mainWindow) {
            EXPECT_TRUE(waitFor([&] { return framePane(0) != WAITING_TEXT; })) << framePane(0);
            pumpUntil([] { return false; }, 100);
            EXPECT_NE(WAITING_TEXT, framePane(0));
            EXPECT_FALSE(triggerStatusWindow()->IsWindowVisible());
        }
    }
}

// A scan that no window holds (the receiver acquiring for a window gone) stops at Mode > Stop Acquisition, and
// the frame says what runs.
TEST_F(GateRoadsTest, ModeStopStopsAScanNoWindowHolds)
{
    TriggerOpts trig;
    ASSERT_TRUE(testplans::saveVoltageTrigger(false, trig));
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    StdCfgObj cfg;
    p_doc->getStdContents()->getStdCfg(cfg);
    command(ID_FILE_CLOSE);
    ASSERT_EQ(nullptr, document());
    QTXMngr* p_mngr = QTXMngr::getInstance();
    Scanner* p_scanner = p_mngr->getScanner();
    ASSERT_NE(nullptr, p_scanner);
    p_scanner->configTriggeredStd(trig, cfg, nullptr);
    ASSERT_TRUE(p_scanner->startRun(CQTXGUIDoc::e_smodeTrigger, 0));
    ASSERT_TRUE(waitFor([&] { return p_mngr->isScanning(); }));
    command(ID_MODE_STOP);
    EXPECT_TRUE(waitFor([&] { return !p_mngr->isScanning(); })) << "the scan runs on";
    EXPECT_EQ("Connected to the QTX2.", framePane(0));
    EXPECT_FALSE(triggerStatusWindow()->IsWindowVisible());
}

// Save As onto a file that exists asks what the save will do: the data are added at its end, after what the
// file holds.
TEST_F(GateRoadsTest, SaveAsOntoAnExistingFileSaysTheDataAreAdded)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), false);
    ASSERT_NO_FATAL_FAILURE(startFreeRun(3));
    command(ID_MODE_STOP);
    ASSERT_TRUE(waitFor([&] { return !p_doc->isScanning(); }));
    const std::string path = copies_.file("earlier.csv");
    std::ofstream(path) << "earlier capture\r\n";
    files_.answers = {path};
    boxes_.requests.clear();
    boxes_.answers = {IDYES};
    command(ID_FILE_SAVE_AS);
    EXPECT_EQ(
        std::vector<std::string>{
            "earlier.csv already exists.\nThe data will be added at its end. Do you want "
            "to continue?"},
        boxes_.texts());
    const std::string text = readText(path);
    EXPECT_EQ(0u, text.find("earlier capture\r\n")) << text;
    EXPECT_EQ(measuredForCapture(), readTrk(path).rows().size());
}

}  // namespace
}  // namespace gateroads
}  // namespace shelltest
