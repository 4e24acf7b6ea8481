// The roads of a capture window's data that each need one line to stay right, driven as the user drives them
// against the stand-in host on a clock of the test's own: a road asks only once everything that could refuse it
// has been heard; a road given up (Cancel in its question or its Save As dialog) ends there and holds nothing
// more; a sheet's apply that asked nothing clears its stop's leftovers as auto-save says; a Yes to a start's
// clearing question lets the old run go.
#include "DialogDriving.h"
#include "ReArmingCapture.h"
#include "ShellFixture.h"
#include "TrkCsvReader.h"
#include "gui/pagesdialogs/PageControls.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "qtx/source/StdDataset.h"
#include "support/FileDialogHooks.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"

using namespace shell_ids;

namespace shelltest {
// Its own namespace: the test files of a batch are compiled as one, and the helpers' names recur.
namespace gateslips {
namespace {

constexpr const char* AUTO_RESET_REFUSAL = "Require minimum 2 sec under reset continuous trigger time!";

int countStarting(const std::vector<std::string>& texts, const std::string& prefix)
{
    return static_cast<int>(std::count_if(texts.begin(), texts.end(),
                                          [&](const std::string& t) { return t.rfind(prefix, 0) == 0; }));
}

// The tracking rows of a file, 0 when there is none.
size_t rowsOf(const std::string& path)
{
    return std::ifstream(path).good() ? readTrk(path).rows().size() : 0;
}

class GateSlipsTest : public ReArmingCaptureTest {
protected:
    // On the tracking sheet's Trigger page, the voltage threshold lowered to 150 V: an acquisition page changed.
    static void lowerThreshold(CScanPropertySheet* sheet)
    {
        sheet->activateSlot(CScanPropertySheet::e_pageTrigger);
        pumpEvents();
        pagectl::type(sheet->getPage(CScanPropertySheet::e_pageTrigger), CTriggerPage::IDC_VOLT_LEVEL, "150");
    }

    // Mode > Options: the threshold lowered, OK; `afterOk` runs once OK has been pressed (before the apply the
    // sheet posted is handled); a sheet left open is cancelled.
    void applyTrackingSheet(CQTXGUIDoc* p_doc, const std::function<void()>& afterOk = {})
    {
        CScanPropertySheet* sheet = p_doc->getScanSheet();
        QTimer::singleShot(0, [sheet, afterOk] {
            pumpEvents();
            lowerThreshold(sheet);
            sheet->PressButton(PSBTN_OK);
            if (afterOk)
                afterOk();
            if (sheet->GetSafeHwnd() != nullptr && sheet->widget()->isVisible())
                sheet->PressButton(PSBTN_CANCEL);
        });
        command(ID_MODE_TRK_OPTIONS);
    }

    // The datasets of the window's pool that left it unwritten and are not waiting any more, since `front`.
    static uint64_t goneSince(CQTXGUIDoc* p_doc, uint64_t front)
    {
        return poolEnd(p_doc) - front - static_cast<uint64_t>(p_doc->getStdContents()->getNumPooled());
    }

    TempDir copies_;
};

// A re-arming trigger capture without auto-save, and the Trigger page set to a continuous trigger that resets
// after 1 s: OK asks nothing, the page refuses, and nothing of the capture is written, cleared or told; the
// capture runs on with all its data. The value corrected, OK asks once, and Yes writes every dataset of the run
// into the file chosen (those of the events that ended while the question was open, and of the one under way
// at the stop), as many as the receiver sent.
TEST_F(GateSlipsTest, ARefusedApplyAsksNothingAndTheCorrectedOneWritesTheWholeRun)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), false);
    const uint64_t sentBefore = host_->production().triggered;
    ASSERT_NO_FATAL_FAILURE(startTrigger(p_doc));
    const uint64_t front = poolEnd(p_doc);
    ASSERT_NO_FATAL_FAILURE(eventBegins(p_doc, 3));
    const std::string copy = copies_.file("run.csv");
    NoticeRecorder notices;
    boxes_.requests.clear();

    std::vector<std::string> shownAtRefusal;
    size_t toldAtRefusal = 0;
    bool openAtRefusal = false;
    bool scanningAtRefusal = false;
    uint64_t goneAtRefusal = 0;
    uint64_t atStop = 0;
    CScanPropertySheet* sheet = p_doc->getScanSheet();
    QTimer::singleShot(0, [&] {
        pumpEvents();
        sheet->activateSlot(CScanPropertySheet::e_pageTrigger);
        pumpEvents();
        CMyPropPage* page = sheet->getPage(CScanPropertySheet::e_pageTrigger);
        if (page->IsDlgButtonChecked(CTriggerPage::IDC_CONTINUOUS) != BST_CHECKED)
            pagectl::click(page, CTriggerPage::IDC_CONTINUOUS);
        if (page->IsDlgButtonChecked(CTriggerPage::IDC_AUTO_RESET) != BST_CHECKED)
            pagectl::click(page, CTriggerPage::IDC_AUTO_RESET);
        pagectl::type(page, CTriggerPage::IDC_ABOVE_SEC, "1");
        // A question here (the fault) is cancelled, so that the rest goes on as the user would.
        boxes_.onShow = [&](const MessageBoxRequest& r) {
            if (r.text.rfind(SAVE_QUESTION, 0) == 0)
                boxes_.answers.push_front(IDCANCEL);
        };
        sheet->PressButton(PSBTN_OK);
        pumpEvents();
        shownAtRefusal = boxes_.texts();
        toldAtRefusal = notices.told.size();
        openAtRefusal = sheet->GetSafeHwnd() != nullptr && sheet->widget()->isVisible();
        scanningAtRefusal = p_doc->isScanning();
        goneAtRefusal = goneSince(p_doc, front);

        // The value corrected: the question, while the event under way ends and another comes and goes.
        boxes_.onShow = [&](const MessageBoxRequest& r) {
            if (r.text.rfind(SAVE_QUESTION, 0) != 0)
                return;
            eventEnds(p_doc);
            wholeEvent(p_doc, 2);
            boxes_.answers.push_front(IDYES);
        };
        setFileDialogHook([&](const FileDialogRequest&) -> std::optional<std::string> {
            wholeEvent(p_doc, 2);  // while the dialog is open
            eventBegins(p_doc, 2);  // and one under way at the stop
            atStop = standsStill(p_doc);
            return copy;
        });
        pagectl::type(page, CTriggerPage::IDC_ABOVE_SEC, "5");
        sheet->PressButton(PSBTN_OK);
        if (sheet->GetSafeHwnd() != nullptr && sheet->widget()->isVisible())
            sheet->PressButton(PSBTN_CANCEL);
    });
    command(ID_MODE_TRK_OPTIONS);
    boxes_.onShow = nullptr;
    setFileDialogHook(nullptr);
    ASSERT_TRUE(waitFor([&] { return !p_doc->isScanning(); }));
    pumpEvents();

    EXPECT_EQ(1, countStarting(shownAtRefusal, AUTO_RESET_REFUSAL))
        << ::testing::PrintToString(shownAtRefusal);
    EXPECT_EQ(0, countStarting(shownAtRefusal, SAVE_QUESTION))
        << "asked before the page refused: " << ::testing::PrintToString(shownAtRefusal);
    EXPECT_TRUE(openAtRefusal) << "the refused sheet closed";
    EXPECT_TRUE(scanningAtRefusal) << "the refused apply stopped the capture";
    EXPECT_EQ(0u, goneAtRefusal) << "datasets left the window at the refused apply";
    EXPECT_EQ(0u, toldAtRefusal) << ::testing::PrintToString(notices.texts());

    EXPECT_EQ(1, countStarting(boxes_.texts(), SAVE_QUESTION)) << ::testing::PrintToString(boxes_.texts());
    EXPECT_EQ(atStop - front, rowsOf(copy)) << "datasets of the run are missing from " << copy;
    EXPECT_EQ(host_->production().triggered - sentBefore, rowsOf(copy))
        << "the file does not hold every dataset the receiver sent for the run";
    EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled()) << "datasets left in a pool no one shows";
    EXPECT_TRUE(notices.texts(QTXMngr::NOTICE_DATA_CLEARED).empty())
        << ::testing::PrintToString(notices.texts(QTXMngr::NOTICE_DATA_CLEARED));
}

// File Options refuses a capture folder that could lead outside itself before it asks: nothing is asked, the
// capture runs on with all its data, and an event that ends once the dialog is closed clears at its re-arm as any
// does: nothing is held for a road that never began.
TEST_F(GateSlipsTest, FileOptionsRefusesBeforeItAsks)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path() + "/../elsewhere", false);
    ASSERT_NO_FATAL_FAILURE(startTrigger(p_doc));
    const uint64_t front = poolEnd(p_doc);
    ASSERT_NO_FATAL_FAILURE(eventBegins(p_doc, 3));
    NoticeRecorder notices;
    boxes_.requests.clear();
    uint64_t goneAtRefusal = 0;
    inNextModal([&](CDialog& d) {
        click(d, CSaveFileDlg::IDC_OK);
        goneAtRefusal = goneSince(p_doc, front);
    });
    command(ID_FILE_OPTIONS);
    EXPECT_EQ(
        std::vector<std::string>{"The capture folder " + captures_.path() +
                                 "/../elsewhere has a \".\" or \"..\" level, which could lead outside the "
                                 "folder it names: choose another one in File > File Options."},
        boxes_.texts());
    EXPECT_TRUE(p_doc->isScanning());
    EXPECT_EQ(0u, goneAtRefusal);
    EXPECT_TRUE(notices.told.empty()) << ::testing::PrintToString(notices.texts());

    ASSERT_NO_FATAL_FAILURE(eventEnds(p_doc));
    EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled()) << "an ended event is held for a road never begun";
    EXPECT_EQ(std::to_string(poolEnd(p_doc) - front) + CLEARED_TEXT,
              shownNotice(QTXMngr::NOTICE_DATA_CLEARED, p_doc));
}

// Cancel in the question of the tracking sheet or File Options, or in the Save As dialog that a Yes opens, gives
// the road up: the events that ended while the question was open clear as the re-arms would have cleared them,
// told with their count, and an event that ends once the sheet or the dialog is closed clears at its re-arm as
// any does: nothing is held for a road that is over.
TEST_F(GateSlipsTest, ARoadGivenUpHoldsNothingMore)
{
    enum class Road { sheet, fileOptions };
    struct Case {
        const char* name;
        Road road;
        int answer;  // IDYES: Cancel in the Save As dialog
    };
    const Case cases[] = {
        {"the tracking sheet, Cancel in its question", Road::sheet, IDCANCEL},
        {"the tracking sheet, Cancel in its Save As dialog", Road::sheet, IDYES},
        {"File Options, Cancel in its question", Road::fileOptions, IDCANCEL},
        {"File Options, Cancel in its Save As dialog", Road::fileOptions, IDYES},
    };
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), false);
    ASSERT_NO_FATAL_FAILURE(startTrigger(p_doc));
    const uint64_t runFront = poolEnd(p_doc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(eventBegins(p_doc, 3));
        uint64_t endedEnd = 0;
        uint64_t atAnswer = 0;
        boxes_.requests.clear();
        boxes_.onShow = [&](const MessageBoxRequest& r) {
            if (r.text.rfind(SAVE_QUESTION, 0) != 0)
                return;
            eventEnds(p_doc);
            wholeEvent(p_doc, 2);
            endedEnd = poolEnd(p_doc);
            eventBegins(p_doc, 2);
            atAnswer = standsStill(p_doc);
            boxes_.answers.push_front(c.answer);
        };
        setFileDialogHook(
            [](const FileDialogRequest&) -> std::optional<std::string> { return std::nullopt; });
        if (c.road == Road::sheet) {
            applyTrackingSheet(p_doc);
        } else {
            inNextModal([](CDialog& d) { click(d, CSaveFileDlg::IDC_OK); });
            command(ID_FILE_OPTIONS);
        }
        boxes_.onShow = nullptr;
        setFileDialogHook(nullptr);
        ASSERT_EQ(1, countStarting(boxes_.texts(), SAVE_QUESTION))
            << ::testing::PrintToString(boxes_.texts());
        ASSERT_TRUE(p_doc->isScanning()) << "the road given up stopped the capture";
        EXPECT_EQ(static_cast<int>(atAnswer - endedEnd), p_doc->getStdContents()->getNumPooled())
            << "the events that ended while the question was open are still held";
        EXPECT_EQ(std::to_string(goneSince(p_doc, runFront)) + CLEARED_TEXT,
                  shownNotice(QTXMngr::NOTICE_DATA_CLEARED, p_doc));

        // The event under way ends after the road: its re-arm clears it.
        ASSERT_NO_FATAL_FAILURE(eventEnds(p_doc));
        EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled())
            << "an ended event is held for a road that is over";
        EXPECT_EQ(std::to_string(poolEnd(p_doc) - runFront) + CLEARED_TEXT,
                  shownNotice(QTXMngr::NOTICE_DATA_CLEARED, p_doc));
    }
}

// A tracking sheet's OK on a trigger capture waiting for its event asks nothing (nothing is at stake); an event's
// datasets handed over before the apply stops the capture are what its stop leaves. Without auto-save they are
// cleared with the display and told with their count; with auto-save on, whose save fails at that stop, they wait
// for the next save, nothing told as cleared.
TEST_F(GateSlipsTest, ASheetsApplyThatAskedNothingClearsItsStopsLeftoversAsAutoSaveSays)
{
    struct Case {
        const char* name;
        bool autoSave;
    };
    const Case cases[] = {
        {"auto-save off", false},
        {"auto-save on, failing at the stop", true},
    };
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string root = copies_.file("root" + std::to_string(++round));
        std::filesystem::create_directories(root);
        setFileOptions(root, c.autoSave);
        ASSERT_NO_FATAL_FAILURE(startTrigger(p_doc));
        ASSERT_EQ(0, p_doc->getStdContents()->getNumPooled());
        const unsigned run = p_doc->getLiveRun();
        NoticeRecorder notices;
        boxes_.requests.clear();
        applyTrackingSheet(p_doc, [&] {
            // The analyzer hands over an event's first datasets before the posted apply is handled.
            p_doc->TriggerBegin("");
            const std::unique_ptr<StdDataset> p_ds = harmonicsDataset(250.0f, 0.5f);
            for (int i = 0; i < 3; ++i)
                p_doc->addTrkDataset(run, *p_ds, 0, 0);
            if (c.autoSave) {
                // The auto-save folder is gone by the time the stop saves.
                std::filesystem::remove_all(root);
                std::ofstream(root) << "x";
            }
        });
        ASSERT_TRUE(waitFor([&] { return !p_doc->isScanning(); }));
        pumpEvents();
        EXPECT_EQ(0, countStarting(boxes_.texts(), SAVE_QUESTION))
            << ::testing::PrintToString(boxes_.texts());
        const std::vector<std::string> cleared = notices.texts(QTXMngr::NOTICE_DATA_CLEARED);
        if (c.autoSave) {
            EXPECT_FALSE(notices.texts(QTXMngr::NOTICE_AUTO_SAVE_FAILED).empty())
                << "the stop's save did not fail";
            EXPECT_EQ(3, p_doc->getStdContents()->getNumPooled())
                << "the datasets no save wrote left the window";
            EXPECT_TRUE(cleared.empty()) << ::testing::PrintToString(cleared);
        } else {
            EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled()) << "datasets left in a pool no one shows";
            EXPECT_EQ(std::vector<std::string>{std::string("3") + CLEARED_TEXT}, cleared);
        }
    }
}

// Yes to a start's "clear all data" question lets the old run go with its data: what its stop's last read and a
// late answer of the receiver bring after the Yes leaves untold.
TEST_F(GateSlipsTest, YesToAStartsClearingLetsTheOldRunGo)
{
    ASSERT_TRUE(saveContinuousFreeRun());
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    setFileOptions(captures_.path(), false);
    command(ID_SCAN_FREE_RUN);
    ASSERT_TRUE(
        clockUntil([&] { return p_doc->isScanning() && p_doc->getStdContents()->getNumPooled() >= 3; }));
    const unsigned oldRun = p_doc->getLiveRun();
    NoticeRecorder notices;
    boxes_.requests.clear();
    boxes_.onShow = [&](const MessageBoxRequest& r) {
        // The receiver measures on while the question is open: the stop's last read brings those datasets.
        if (r.text.rfind("Starting a new acquisition mode will clear all data", 0) == 0)
            host_->advanceClock(3 * rateMs_);
        boxes_.answers.push_front(IDYES);
    };
    command(ID_MODE_START_TRIGGER);
    boxes_.onShow = nullptr;
    ASSERT_EQ(1, countStarting(boxes_.texts(), "Starting a new acquisition mode will clear all data"))
        << ::testing::PrintToString(boxes_.texts());
    ASSERT_TRUE(waitFor([&] { return p_doc->isScanning() && p_doc->getLiveRun() != oldRun; }));
    // The receiver answers the old run's last request late.
    const std::unique_ptr<StdDataset> p_ds = harmonicsDataset(40.0f, 0.5f);
    p_doc->addTrkDataset(oldRun, *p_ds, 0, 0);
    p_doc->addTrkDataset(oldRun, *p_ds, 0, 0);
    pumpUntil([] { return false; }, 200);
    for (const auto& [kind, text] : notices.told)
        ADD_FAILURE() << "told after the user agreed to clear: " << text;
}

}  // namespace
}  // namespace gateslips
}  // namespace shelltest
