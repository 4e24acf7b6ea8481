// What a road's question holds and lets go while a re-arming trigger capture goes on behind it, driven as the
// user drives it against the stand-in host on a clock of the test's own: the ended events stay pooled while the
// question or the Save As dialog is open; Yes writes all of them, and what comes until the stop, into the file
// chosen; No lets them go and tells nothing; Cancel lets the re-arms clear them as they would have, told with
// their count. What is told adds up: each kind of loss shows its run's total once. A gate of several windows
// chooses every file before any capture stops, a sheet's apply writes its file after its stop, and each run's
// files start from the first number.
#include "ClockedHost.h"
#include "DialogDriving.h"
#include "ReArmingCapture.h"
#include "ShellFixture.h"
#include "TrkCsvReader.h"
#include "gui/pagesdialogs/PageControls.h"
#include "support/FileTree.h"
#include "support/TriggerPlans.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qtx/source/StdDataset.h"
#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegistryStore.h"
#include "support/FileDialogHooks.h"
#include "support/RecordsProfile.h"
#include "support/ShellPeer.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/CaptureNotices.h"
#include "qtx2gui/source/ui/LossLedger.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"

using namespace shell_ids;

namespace shelltest {
// Its own namespace: the test files of a batch are compiled as one, and the helpers' names recur.
namespace gateanswers {
namespace {

// The tracking rows of a file, 0 when there is none.
size_t rowsOf(const std::string& path)
{
    return std::ifstream(path).good() ? readTrk(path).rows().size() : 0;
}

// The roads the gate's answers are tried on, each with its name for the trace.
enum class Road { close, sheet, mainWindow };
struct RoadCase {
    const char* name;
    Road road;
};

class GateAnswersTest : public ReArmingCaptureTest {
protected:
    // The window a road case runs in (a new one once a road has closed the last), its capture started.
    void triggerWindow(CQTXGUIDoc*& p_doc)
    {
        if (document() == nullptr)
            command(ID_FILE_NEW_CTRL_N);
        p_doc = document();
        ASSERT_NE(nullptr, p_doc);
        ASSERT_NO_FATAL_FAILURE(startTrigger(p_doc));
    }

    // On the tracking sheet's Trigger page, the voltage threshold the capture runs with lowered to 150 V: an
    // acquisition page changed, which its apply applies.
    static void lowerThreshold(CScanPropertySheet* sheet)
    {
        sheet->activateSlot(CScanPropertySheet::e_pageTrigger);
        pumpEvents();
        pagectl::type(sheet->getPage(CScanPropertySheet::e_pageTrigger), CTriggerPage::IDC_VOLT_LEVEL, "150");
    }

    // Mode > Options: the tracking sheet's threshold lowered, then OK, whose apply stops the capture (a sheet
    // left open, its question cancelled or a page refused, is cancelled).
    void applyTrackingSheet(CQTXGUIDoc* p_doc)
    {
        CScanPropertySheet* sheet = p_doc->getScanSheet();
        QTimer::singleShot(0, [sheet] {
            pumpEvents();
            lowerThreshold(sheet);
            sheet->PressButton(PSBTN_OK);
            if (sheet->GetSafeHwnd() != nullptr && sheet->widget()->isVisible())
                sheet->PressButton(PSBTN_CANCEL);
        });
        command(ID_MODE_TRK_OPTIONS);
    }

    TempDir copies_;
};

// A road's Yes while the capture re-arms behind its question and its Save As dialog: every event that ended
// meanwhile, and what came until the road's stop, is in the file chosen, and nothing is told as cleared.
TEST_F(GateAnswersTest, YesWritesEveryEventThatEndedWhileTheQuestionWasOpen)
{
    const RoadCase cases[] = {
        {"File > Close", Road::close},
        {"the tracking sheet's OK", Road::sheet},
        {"the main window's close", Road::mainWindow},  // last: the program ends
    };
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), false);
    int round = 0;
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(triggerWindow(p_doc));
        // An event that ends before the road: cleared at its re-arm, auto-save being off.
        ASSERT_NO_FATAL_FAILURE(wholeEvent(p_doc, 2));
        const uint64_t base = poolEnd(p_doc);
        ASSERT_NO_FATAL_FAILURE(eventBegins(p_doc, 3));
        const std::string copy = copies_.file(std::to_string(++round) + ".csv");
        NoticeRecorder notices;
        boxes_.requests.clear();
        boxes_.onShow = [&](const MessageBoxRequest& r) {
            if (r.text.rfind(SAVE_QUESTION, 0) != 0)
                return;
            // The event under way ends and another comes and goes while the question is open.
            eventEnds(p_doc);
            wholeEvent(p_doc, 3);
            boxes_.answers.push_front(IDYES);
        };
        uint64_t atStop = 0;
        setFileDialogHook([&](const FileDialogRequest&) -> std::optional<std::string> {
            wholeEvent(p_doc, 2);  // while the dialog is open
            eventBegins(p_doc, 2);  // and one under way at the stop
            atStop = standsStill(p_doc);
            return copy;
        });
        if (c.road == Road::close) {
            command(ID_FILE_CLOSE);
            ASSERT_EQ(nullptr, document()) << "the window did not close";
        } else if (c.road == Road::sheet) {
            applyTrackingSheet(p_doc);
            ASSERT_TRUE(waitFor([&] { return !p_doc->isScanning(); }));
        } else {
            frame()->SendMessage(WM_CLOSE);
            pumpEvents();
        }
        boxes_.onShow = nullptr;
        setFileDialogHook(nullptr);
        const std::vector<std::string> asked = boxes_.texts();
        EXPECT_EQ(1, std::count_if(asked.begin(), asked.end(),
                                   [](const std::string& t) { return t.rfind(SAVE_QUESTION, 0) == 0; }));
        EXPECT_EQ(atStop - base, rowsOf(copy)) << "datasets of the events that ended while the question was "
                                                  "open are missing from "
                                               << copy;
        if (c.road == Road::sheet) {
            EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled()) << "datasets left in a pool no one shows";
        }
        for (const auto& [kind, text] : notices.told)
            EXPECT_NE(QTXMngr::NOTICE_DATA_CLEARED, kind) << text;
        if (c.road == Road::mainWindow) {
            flushDeferredDeletes();
            app_->m_pMainWnd = nullptr;
        }
    }
}

// A road's No while the capture re-arms behind its question: the ended events and everything the road lets go
// leave unwritten and untold, the stop's last hand-off and a batch that comes after the stop's save included.
TEST_F(GateAnswersTest, NoLetsEverythingTheRoadLetsGoWithoutAWord)
{
    const RoadCase cases[] = {
        {"the tracking sheet's OK", Road::sheet},
        {"File > Close", Road::close},
    };
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), false);
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(triggerWindow(p_doc));
        ASSERT_NO_FATAL_FAILURE(eventBegins(p_doc, 3));
        const unsigned run = p_doc->getLiveRun();
        NoticeRecorder notices;
        boxes_.onShow = [&](const MessageBoxRequest& r) {
            if (r.text.rfind(SAVE_QUESTION, 0) != 0)
                return;
            eventEnds(p_doc);
            eventBegins(p_doc, 2);
            boxes_.answers.push_front(IDNO);
        };
        if (c.road == Road::sheet) {
            applyTrackingSheet(p_doc);
            ASSERT_TRUE(waitFor([&] { return !p_doc->isScanning(); }));
            EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled()) << "datasets left in a pool no one shows";
            // The receiver answers the stopped capture's last request late: its batch comes after the save.
            const std::unique_ptr<StdDataset> p_ds = harmonicsDataset(40.0f, 0.5f);
            p_doc->addTrkDataset(run, *p_ds, 0, 0);
            p_doc->addTrkDataset(run, *p_ds, 0, 0);
        } else {
            command(ID_FILE_CLOSE);
            ASSERT_EQ(nullptr, document()) << "the window did not close";
        }
        boxes_.onShow = nullptr;
        pumpUntil([] { return false; }, 200);
        EXPECT_EQ(0u, testfiles::filesBelow(captures_.path()).size());
        for (const auto& [kind, text] : notices.told)
            ADD_FAILURE() << "told after a No: " << text;
    }
}

// Cancel to a road's question lets the re-arms that came while it was open clear the ended events as they would
// have, told once with their count; the event under way stays.
TEST_F(GateAnswersTest, CancelLetsTheHeldReArmsClearAsTheyWouldHave)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), false);
    ASSERT_NO_FATAL_FAILURE(startTrigger(p_doc));
    ASSERT_NO_FATAL_FAILURE(eventBegins(p_doc, 3));
    uint64_t front = 0;
    int pooled = 0;
    p_doc->getStdContents()->getPoolRange(front, pooled);
    uint64_t ended = 0;
    uint64_t atAnswer = 0;
    boxes_.onShow = [&](const MessageBoxRequest& r) {
        if (r.text.rfind(SAVE_QUESTION, 0) != 0)
            return;
        eventEnds(p_doc);
        wholeEvent(p_doc, 2);
        ended = poolEnd(p_doc) - front;
        eventBegins(p_doc, 2);
        atAnswer = standsStill(p_doc);
        boxes_.answers.push_front(IDCANCEL);
    };
    command(ID_FILE_CLOSE);
    boxes_.onShow = nullptr;
    ASSERT_EQ(p_doc, document()) << "Cancel closed the window";
    EXPECT_TRUE(p_doc->isScanning());
    EXPECT_EQ(std::to_string(ended) + CLEARED_TEXT, shownNotice(QTXMngr::NOTICE_DATA_CLEARED, p_doc));
    EXPECT_EQ(static_cast<int>(atAnswer - front - ended), p_doc->getStdContents()->getNumPooled())
        << "the event under way is not the one pooled";
}

// A Yes whose save fails goes no further, and the events that re-arms ended while its question and its Save As
// dialog were open stay with the data the Yes was to write: nothing is cleared or told, and a later Yes writes
// every one of them.
TEST_F(GateAnswersTest, AYesWhoseSaveFailsKeepsTheEventsItHeld)
{
    const RoadCase cases[] = {
        {"File > Close (its stop comes before the save)", Road::close},
        {"the tracking sheet's OK (the capture runs on)", Road::sheet},
    };
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), false);
    int round = 0;
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(triggerWindow(p_doc));
        ASSERT_NO_FATAL_FAILURE(eventBegins(p_doc, 3));
        uint64_t front = 0;
        int pooled = 0;
        p_doc->getStdContents()->getPoolRange(front, pooled);
        NoticeRecorder notices;
        boxes_.requests.clear();
        boxes_.onShow = [&](const MessageBoxRequest& r) {
            if (r.text.find(" already exists.") != std::string::npos)
                boxes_.answers.push_front(IDYES);  // the name chosen is taken: add to it
            if (r.text.rfind(SAVE_QUESTION, 0) != 0)
                return;
            eventEnds(p_doc);
            wholeEvent(p_doc, 2);
            boxes_.answers.push_front(IDYES);
        };
        setFileDialogHook([&](const FileDialogRequest&) -> std::optional<std::string> {
            wholeEvent(p_doc, 2);
            eventBegins(p_doc, 2);
            standsStill(p_doc);
            // A name that a folder holds: no file opens under it.
            const std::string taken = copies_.file("taken" + std::to_string(++round) + ".csv");
            std::filesystem::create_directories(taken);
            return taken;
        });
        if (c.road == Road::close)
            command(ID_FILE_CLOSE);
        else
            applyTrackingSheet(p_doc);
        boxes_.onShow = nullptr;
        setFileDialogHook(nullptr);
        const std::vector<std::string> shown = boxes_.texts();
        ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& t) {
            return t.find("Incorrect filename.") != std::string::npos;
        })) << "the save did not fail";
        ASSERT_EQ(p_doc, document()) << "the window closed after its save failed";
        EXPECT_EQ(c.road == Road::sheet, p_doc->isScanning());
        pumpUntil([] { return false; }, 100);
        EXPECT_EQ(static_cast<int>(poolEnd(p_doc) - front), p_doc->getStdContents()->getNumPooled())
            << "datasets the Yes was to write left the window";
        for (const auto& [kind, text] : notices.told)
            ADD_FAILURE() << "told after the Yes: " << text;

        // Yes again, to a file that takes them: every event is in it.
        const std::string copy = copies_.file(std::to_string(round) + ".csv");
        uint64_t atStop = 0;
        boxes_.onShow = [&](const MessageBoxRequest& r) {
            if (r.text.rfind(SAVE_QUESTION, 0) == 0)
                boxes_.answers.push_front(IDYES);
        };
        setFileDialogHook([&](const FileDialogRequest&) -> std::optional<std::string> {
            atStop = standsStill(p_doc);
            return copy;
        });
        command(ID_FILE_CLOSE);
        boxes_.onShow = nullptr;
        setFileDialogHook(nullptr);
        ASSERT_EQ(nullptr, document()) << "the window did not close";
        EXPECT_EQ(atStop - front, rowsOf(copy))
            << "datasets of the events held for the first Yes are missing";
    }
}

// A tracking sheet whose pages refuse once its question is answered (their settings cannot be stored) stays
// open, and closed with Cancel it ends the road its question opened: an event that ends after it clears at its
// re-arm, told with its count, as any re-arm's does, and is not held for a road that is over.
TEST_F(GateAnswersTest, ASheetClosedAfterItsPagesRefusedEndsItsRoad)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), false);
    ASSERT_NO_FATAL_FAILURE(startTrigger(p_doc));
    ASSERT_NO_FATAL_FAILURE(eventBegins(p_doc, 3));
    // A registry below a plain file: no setting can be stored there.
    const std::string blocker = copies_.file("blocker");
    std::ofstream(blocker) << "x";
    RegistryStore refusing(blocker + "/registry.reg");
    AppProfile refusingProfile(refusing);
    boxes_.requests.clear();
    boxes_.onShow = [&](const MessageBoxRequest& r) {
        if (r.text.rfind(SAVE_QUESTION, 0) != 0)
            return;
        boxes_.answers.push_front(IDNO);
        recordsprofile::set(&refusingProfile);  // the pages store their settings after the answer
    };
    applyTrackingSheet(p_doc);
    recordsprofile::set(nullptr);
    boxes_.onShow = nullptr;
    const std::vector<std::string> shown = boxes_.texts();
    ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& t) {
        return t.rfind("Unable to save the settings", 0) == 0;
    })) << "the sheet's pages did not refuse";
    ASSERT_TRUE(p_doc->isScanning()) << "the refused apply stopped the capture";
    uint64_t front = 0;
    int pooled = 0;
    p_doc->getStdContents()->getPoolRange(front, pooled);

    ASSERT_NO_FATAL_FAILURE(eventEnds(p_doc));
    EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled())
        << "the ended event is held for a road that is over";
    EXPECT_EQ(std::to_string(poolEnd(p_doc) - front) + CLEARED_TEXT,
              shownNotice(QTXMngr::NOTICE_DATA_CLEARED, p_doc));
}

// Yes to the tracking sheet's question, and then its pages refuse (their settings cannot be stored): the events
// that ended while the refusal was shown were held for the Yes, and once the sheet is closed they are in the file
// the Yes chose; nothing is told as cleared for want of auto-save.
TEST_F(GateAnswersTest, EventsHeldForAYesWhoseApplyFailedGoIntoTheFileItChose)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), false);
    ASSERT_NO_FATAL_FAILURE(startTrigger(p_doc));
    const uint64_t base = poolEnd(p_doc);
    ASSERT_NO_FATAL_FAILURE(eventBegins(p_doc, 3));
    const std::string blocker = copies_.file("blocker");
    std::ofstream(blocker) << "x";
    RegistryStore refusing(blocker + "/registry.reg");
    AppProfile refusingProfile(refusing);
    const std::string chosen = copies_.file("chosen.csv");
    setFileDialogHook([&](const FileDialogRequest&) -> std::optional<std::string> {
        recordsprofile::set(&refusingProfile);  // the pages store their settings after the answer
        return chosen;
    });
    uint64_t ended = 0;
    boxes_.requests.clear();
    boxes_.onShow = [&](const MessageBoxRequest& r) {
        if (r.text.rfind(SAVE_QUESTION, 0) == 0) {
            boxes_.answers.push_front(IDYES);
        } else if (r.text.rfind("Unable to save the settings", 0) == 0 && ended == 0) {
            // While the refusal is shown, the event ends and the capture re-arms.
            eventEnds(p_doc);
            ended = poolEnd(p_doc);
        }
    };
    NoticeRecorder notices;
    applyTrackingSheet(p_doc);
    recordsprofile::set(nullptr);
    boxes_.onShow = nullptr;
    setFileDialogHook(nullptr);
    ASSERT_NE(0u, ended) << "the sheet's pages did not refuse: " << ::testing::PrintToString(boxes_.texts());
    ASSERT_TRUE(p_doc->isScanning()) << "the refused apply stopped the capture";
    EXPECT_EQ(ended - base, rowsOf(chosen)) << "events held for the Yes are missing from its file";
    EXPECT_TRUE(notices.texts(QTXMngr::NOTICE_DATA_CLEARED).empty())
        << ::testing::PrintToString(notices.texts(QTXMngr::NOTICE_DATA_CLEARED));
    p_doc->SetModifiedFlag(FALSE);
}

// File > Save As while the capture re-arms behind its dialog: the event on screen when the dialog opened and
// every event that ended while it was open are in the file chosen, nothing told as cleared; a dialog cancelled
// lets the re-arms clear them as they would have, told with their count.
TEST_F(GateAnswersTest, SaveAsKeepsTheEventsThatEndWhileItsDialogIsOpen)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), false);
    ASSERT_NO_FATAL_FAILURE(startTrigger(p_doc));
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "a file chosen" : "the dialog cancelled");
        const uint64_t base = poolEnd(p_doc);
        ASSERT_NO_FATAL_FAILURE(eventBegins(p_doc, 3));
        const std::string copy = copies_.file(chosen ? "chosen.csv" : "cancelled.csv");
        NoticeRecorder notices;
        uint64_t ended = 0;
        uint64_t atOk = 0;
        setFileDialogHook([&](const FileDialogRequest&) -> std::optional<std::string> {
            eventEnds(p_doc);
            wholeEvent(p_doc, 2);
            ended = poolEnd(p_doc) - base;
            eventBegins(p_doc, 2);
            atOk = standsStill(p_doc);
            if (!chosen)
                return std::nullopt;
            return copy;
        });
        command(ID_FILE_SAVE_AS);
        setFileDialogHook(nullptr);
        ASSERT_TRUE(p_doc->isScanning());
        if (chosen) {
            EXPECT_EQ(atOk - base, rowsOf(copy)) << "datasets of the events that ended while the dialog was "
                                                    "open are missing from "
                                                 << copy;
            for (const auto& [kind, text] : notices.told)
                EXPECT_NE(QTXMngr::NOTICE_DATA_CLEARED, kind) << text;
        } else {
            EXPECT_EQ(std::to_string(ended) + CLEARED_TEXT, shownNotice(QTXMngr::NOTICE_DATA_CLEARED, p_doc));
            EXPECT_EQ(static_cast<int>(atOk - base - ended), p_doc->getStdContents()->getNumPooled())
                << "the event under way is not the one pooled";
        }
        // The event under way ends before the next round: its datasets go as a re-arm clears them.
        ASSERT_NO_FATAL_FAILURE(eventEnds(p_doc));
    }
}

// Events cleared one re-arm after another, auto-save off: the window's notice shows the run's total once.
TEST_F(GateAnswersTest, ReArmsClearingEventsShowTheRunsTotalOnce)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), false);
    ASSERT_NO_FATAL_FAILURE(startTrigger(p_doc));
    const uint64_t base = poolEnd(p_doc);
    for (int n : {2, 3, 2})
        ASSERT_NO_FATAL_FAILURE(wholeEvent(p_doc, n));
    const uint64_t cleared = poolEnd(p_doc) - base;
    EXPECT_EQ(std::to_string(cleared) + CLEARED_TEXT, shownNotice(QTXMngr::NOTICE_DATA_CLEARED, p_doc));
}

// The ledger of a window: each notice shows, for each run, the run's total of its kind once, whatever order the
// counts come in, its plural right; what a run loses after the user let it go is not told.
TEST_F(GateAnswersTest, TheLedgerShowsEachRunsTotalOnce)
{
    QTXMngr* p_mngr = QTXMngr::getInstance();
    const auto lastPosted = [p_mngr](int wantKind) {
        std::string last;
        int kind = 0;
        std::string text;
        while (p_mngr->takeNotice(kind, text)) {
            if (kind == wantKind)
                last = text;
        }
        return last;
    };
    const std::string late1 = LossLedger::text(LossLedger::e_late, 1);
    EXPECT_EQ(
        "1 dataset arrived after the capture had ended (the QTX2 answered its last request late): it was not "
        "kept.",
        late1);
    LossLedger ledger(4242);
    ledger.add(LossLedger::e_late, 7, 3);
    EXPECT_EQ(LossLedger::text(LossLedger::e_late, 3), lastPosted(QTXMngr::NOTICE_LATE_DATASETS));
    // A later count of the same run, once the first was shown: the run's total, not the new count.
    ledger.add(LossLedger::e_late, 7, 2);
    EXPECT_EQ(LossLedger::text(LossLedger::e_late, 5), lastPosted(QTXMngr::NOTICE_LATE_DATASETS));
    // Another run's count, then the first run's again: each run's total, once.
    ledger.add(LossLedger::e_late, 8, 1);
    ledger.add(LossLedger::e_late, 7, 1);
    EXPECT_EQ(LossLedger::text(LossLedger::e_late, 6) + "\n\n" + late1,
              lastPosted(QTXMngr::NOTICE_LATE_DATASETS));
    // Kinds told in one notice: the run's totals side by side.
    ledger.add(LossLedger::e_poolDropped, 7, 1);
    ledger.add(LossLedger::e_partsDropped, 7, 2);
    EXPECT_EQ(LossLedger::text(LossLedger::e_poolDropped, 1) + " " +
                  LossLedger::text(LossLedger::e_partsDropped, 2),
              lastPosted(QTXMngr::NOTICE_DATASETS_DROPPED));
    // Let go at the user's word: nothing more of the run is told.
    ledger.letGo(8);
    ledger.add(LossLedger::e_late, 8, 4);
    EXPECT_EQ("", lastPosted(QTXMngr::NOTICE_LATE_DATASETS));
    // Nor counted: the next notice shows the run's total as it was told.
    ledger.add(LossLedger::e_late, 7, 1);
    EXPECT_EQ(LossLedger::text(LossLedger::e_late, 7) + "\n\n" + late1,
              lastPosted(QTXMngr::NOTICE_LATE_DATASETS));
}

// The main window's close over two windows with Yes to both: every file is chosen before any capture stops or
// any file is written, so that Cancel in the second Save As dialog leaves the first window's data unwritten and
// the second window's capture running.
TEST_F(GateAnswersTest, AGateOfSeveralWindowsChoosesEveryFileBeforeItStopsOrWrites)
{
    ASSERT_TRUE(saveContinuousFreeRun());
    CQTXGUIDoc* p_first = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_first));
    setFileOptions(captures_.path(), false);
    const auto freeRunWithData = [&](CQTXGUIDoc* p_doc) {
        boxes_.answers = {IDYES};
        command(ID_SCAN_FREE_RUN);
        ASSERT_TRUE(
            clockUntil([&] { return p_doc->isScanning() && p_doc->getStdContents()->getNumPooled() >= 3; }));
        boxes_.answers.clear();
    };
    ASSERT_NO_FATAL_FAILURE(freeRunWithData(p_first));
    command(ID_MODE_STOP);
    ASSERT_TRUE(waitFor([&] { return !p_first->isScanning(); }));
    const int firstPooled = p_first->getStdContents()->getNumPooled();
    command(ID_FILE_NEW_CTRL_N);
    auto* p_second = dynamic_cast<CQTXGUIDoc*>(app_->GetDocuments().back());
    ASSERT_NE(p_first, p_second);
    ASSERT_NO_FATAL_FAILURE(freeRunWithData(p_second));
    const std::string firstCopy = copies_.file("first.csv");
    boxes_.onShow = [&](const MessageBoxRequest& r) {
        if (r.text.rfind(SAVE_QUESTION, 0) == 0)
            boxes_.answers.push_front(IDYES);
    };
    int dialogs = 0;
    setFileDialogHook([&](const FileDialogRequest&) -> std::optional<std::string> {
        if (++dialogs == 1)
            return firstCopy;
        return std::nullopt;  // Cancel in the second window's dialog
    });
    frame()->SendMessage(WM_CLOSE);
    pumpEvents();
    boxes_.onShow = nullptr;
    setFileDialogHook(nullptr);
    ASSERT_EQ(2, dialogs);
    ASSERT_NE(nullptr, frame()->GetSafeHwnd()) << "the program ended after a Cancel";
    EXPECT_EQ(0u, rowsOf(firstCopy))
        << "the first window's data were written before the second file was chosen";
    EXPECT_EQ(firstPooled, p_first->getStdContents()->getNumPooled());
    EXPECT_TRUE(p_second->isScanning()) << "a capture stopped before every file was chosen";
}

// Yes to the tracking sheet's question writes, at its apply, what the apply's stop brought in: the datasets of
// the next trigger event that the capture kept aside until its ended event was cleared join the file.
TEST_F(GateAnswersTest, TheSheetsApplyWritesItsFileAfterItsStop)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), false);
    ASSERT_NO_FATAL_FAILURE(startTrigger(p_doc));
    ASSERT_NO_FATAL_FAILURE(eventBegins(p_doc, 3));
    const uint64_t taken = standsStill(p_doc);
    uint64_t front = 0;
    int pooled = 0;
    p_doc->getStdContents()->getPoolRange(front, pooled);
    const unsigned run = p_doc->getLiveRun();
    const std::string copy = copies_.file("sheet.csv");
    boxes_.onShow = [&](const MessageBoxRequest& r) {
        if (r.text.rfind(SAVE_QUESTION, 0) == 0)
            boxes_.answers.push_front(IDYES);
    };
    setFileDialogHook([&](const FileDialogRequest&) -> std::optional<std::string> {
        // The event ends as the analyzer ends it, and the next one's first datasets are handed over before the
        // re-arm is handled: they wait aside for it, and the apply's stop hands them to the contents.
        p_doc->TriggerEnd(true);
        const std::unique_ptr<StdDataset> p_ds = harmonicsDataset(40.0f, 0.5f);
        for (int i = 0; i < 4; ++i)
            p_doc->addTrkDataset(run, *p_ds, 0, 0);
        return copy;
    });
    applyTrackingSheet(p_doc);
    boxes_.onShow = nullptr;
    setFileDialogHook(nullptr);
    ASSERT_TRUE(waitFor([&] { return !p_doc->isScanning(); }));
    EXPECT_EQ(taken - front + 4, rowsOf(copy)) << "the datasets the apply's stop brought in are missing";
    EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled());
}

// Each run's files start from the first number: a stop sets the counter back, so that the next trigger run's
// event files are not numbered on from the last run's.
TEST_F(GateAnswersTest, EachRunsFilesStartFromTheFirstNumber)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), true, true);
    ASSERT_NO_FATAL_FAILURE(startTrigger(p_doc));
    for (int n : {2, 2})
        ASSERT_NO_FATAL_FAILURE(wholeEvent(p_doc, n));
    ASSERT_GE(ShellPeer::fileCounter(*p_doc), 2) << "each event has a file of its own";
    command(ID_MODE_STOP);
    ASSERT_TRUE(waitFor([&] { return !p_doc->isScanning(); }));
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(0, ShellPeer::fileCounter(*p_doc))
        << "the next run's files would be numbered on from this run's";
}

}  // namespace
}  // namespace gateanswers
}  // namespace shelltest
