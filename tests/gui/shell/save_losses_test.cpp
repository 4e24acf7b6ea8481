// What a capture's saves account for, on every road: each dataset handed to the document is written, told
// lost with the run's count, or still pooled; the notices say what holds now; a Save As dialog and the
// closing question leave auto-save and the stop's save to do their work; and a run's file names come from
// one read of its folder.
#include "CaptureFileModel.h"
#include "CaptureRunFixture.h"
#include "ConcurrentFeed.h"
#include "DialogDriving.h"
#include "OnShow.h"
#include "SaveAccounting.h"
#include "ShellFixture.h"
#include "ToldLosses.h"
#include "TrkCsvReader.h"
#include "support/FileTree.h"
#include "support/FolderOpens.h"
#include "support/SaveFileClose.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <cerrno>
#include <functional>
#include <optional>
#include <regex>
#include <utility>

#include <QEvent>
#include <QObject>

#include "qtx/source/StdDataset.h"
#include "support/FileDialogHooks.h"
#include "support/ShellPeer.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/ui/CaptureNotices.h"
#include "qtx2gui/source/ui/CaptureSaver.h"
#include "qtx2gui/source/ui/LossLedger.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"

using namespace shell_ids;

namespace shelltest {
// Its own namespace: the test files of a batch are compiled as one, and the helpers' names recur.
namespace savelosses {
namespace {

// As closeAndRun, and then the close fails, as on a share that reports a failed write-back there.
int failingCloseAndRun(int fd)
{
    ::close(fd);
    if (g_atClose)
        g_atClose();
    errno = EIO;
    return -1;
}

class SaveLossesTest : public SaveAccountingTest {
protected:
    std::string trkFile(const std::string& name) const { return trk() + "/" + name; }

    // The document's own notice of the kind is up.
    bool noticeShown(int kind) const
    {
        CMsgBoxDlg* p_wnd = noticeWindows_.window(kind, document()->getDocId());
        return p_wnd != nullptr && p_wnd->IsWindowVisible() != FALSE;
    }
};

// After failed auto-saves, the end of a trigger event writes each event's waiting file while the next event's
// datasets keep coming: they are kept aside until the event's information, when the full pool takes them and
// drops its oldest. The next save (a display refresh's) tells those with the rest.
TEST_F(SaveLossesTest, DatasetsDroppedWhileWaitingFilesAreWrittenAreTold)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(thirtyEventsWaitAfterFailedAutoSaves(p_doc));
    bool feeding = true;
    g_atClose = [&] {
        if (feeding)
            handOver(p_doc, 99, 15);
    };
    saveclose::setFileCloser(closeAndRun);
    rearmingEvent(p_doc, 31, 10);
    feeding = false;
    p_doc->postEventValue(DN_TRK_DATA, 0);
    pumpEvents();
    expectAccounted(p_doc);
    stopRun(p_doc);
    expectAccounted(p_doc);
    EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled());
}

// A trigger event ends and re-arms while the next event's datasets come in, more than the pool holds: they wait
// aside until the window handles the re-arm, which lets them into the pool at once. What they push out of it is
// told then, with the run's count, before any save: with auto-save the ended event was written at its end and
// nothing else follows; without it the ended event is cleared (told as such). Handed over = written + cleared +
// told dropped + pooled, at each step.
TEST_F(SaveLossesTest, WhatTheNextEventsDatasetsPushOutOfThePoolAtTheRearmIsToldAtOnce)
{
    struct Case {
        const char* name;
        bool autoSave;
        uint64_t written;  // of the ended event
        uint64_t cleared;
    };
    CQTXGUIDoc* p_doc = startWithPool(10);
    for (const Case& c : {Case{"auto-save on", true, 5, 0}, Case{"auto-save off", false, 0, 5}}) {
        SCOPED_TRACE(c.name);
        setFileOptions(captures_.path(), c.autoSave, false);
        startRun(p_doc, CQTXGUIDoc::e_smodeTrigger);
        const unsigned run = runOf(p_doc);
        const size_t toldBefore = notices_.told.size();
        handed_ = 0;
        handOver(p_doc, 1, 5);
        // The analyzer's end of the event with its re-arm, then the next event's first datasets, before the
        // window has handled any of it.
        p_doc->TriggerEnd(true);
        p_doc->postScanStopped();
        p_doc->postTriggerInfo(run);
        p_doc->TriggerBegin("next");
        handOver(p_doc, 2, 15);
        pumpEvents();
        // The run's totals, as the notices of its window's run told them.
        EXPECT_EQ(5u, toldCount(LossLedger::e_poolDropped,
                                lastNoticeSince(notices_, toldBefore, LossLedger::e_poolDropped)));
        EXPECT_EQ(c.cleared, toldCount(LossLedger::e_cleared,
                                       lastNoticeSince(notices_, toldBefore, LossLedger::e_cleared)));
        ASSERT_EQ(10, p_doc->getStdContents()->getNumPooled());
        EXPECT_EQ(c.written, rowsIn(testfiles::filesBelow(trk())));
        EXPECT_EQ(handed_, c.written + c.cleared + toldLost() + 10u)
            << ::testing::PrintToString(notices_.texts());
        stopRun(p_doc);
        p_doc->getStdContents()->clearPool();
        p_doc->SetModifiedFlag(FALSE);
        std::filesystem::remove_all(trk());
    }
}

// Without auto-save the full pool's loss is told by the save that finds it: File > Save, Save As and the
// closing question's Yes, each with the run's count so far.
TEST_F(SaveLossesTest, EverySaveTellsTheLossItFinds)
{
    setFileOptions(captures_.path(), false, false);
    CQTXGUIDoc* p_doc = startWithPool(100);
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    const std::string chosen = captures_.file("chosen.csv");
    const std::string asked = captures_.file("asked.csv");

    handOver(p_doc, 1, 150);
    command(ID_FILE_SAVE);
    EXPECT_EQ(50u, toldLost());
    expectAccounted(p_doc, {});

    handOver(p_doc, 2, 130);
    files_.answers.push_back(chosen);
    command(ID_FILE_SAVE_AS);
    EXPECT_EQ(80u, toldLost());
    expectAccounted(p_doc, {chosen});

    handOver(p_doc, 3, 120);
    boxes_.answers = {IDYES};
    files_.answers.push_back(asked);
    EXPECT_TRUE(p_doc->SaveModified());
    EXPECT_EQ(100u, toldLost());
    expectAccounted(p_doc, {chosen, asked});
    EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled());
    stopRun(p_doc);
}

// A Save As whose whole range the full pool dropped while it wrote: no file, the loss told with its count, and
// the box says that the data were dropped, not that the capture holds none while the datasets that came
// meanwhile are on screen. One dataset fewer arriving leaves the last of the range to its file, without such a
// box. (The closing question's Yes writes once the capture has stopped and its stop's save has run: what comes
// during its write is no capture's.)
TEST_F(SaveLossesTest, ASaveAsWhoseRangeThePoolDroppedSaysSo)
{
    setFileOptions(captures_.path(), false, false);
    CQTXGUIDoc* p_doc = startWithPool(10);
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    int arriving = 0;
    const OnShow duringSave(savingWindow()->widget(), [&] { handOver(p_doc, 9, arriving); });
    struct Case {
        const char* name;
        int arriving;  // the pool holds 10, and the save's range ends at its newest dataset
    };
    const Case cases[] = {
        {"all of its range dropped", 10},
        {"all but its last dropped", 9},
    };
    std::vector<std::string> written;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handOver(p_doc, 1, 4);
        const uint64_t toldBefore = toldLost();
        const std::string chosen = captures_.file("chosen" + std::to_string(++n) + ".csv");
        files_.answers.push_back(chosen);
        boxes_.requests.clear();
        arriving = c.arriving;
        command(ID_FILE_SAVE_AS);
        arriving = 0;
        EXPECT_LT(toldBefore, toldLost());
        const std::vector<std::string> texts = boxes_.texts();
        if (c.arriving == 10) {
            EXPECT_FALSE(std::filesystem::exists(chosen));
            ASSERT_FALSE(texts.empty());
            EXPECT_NE(CQTXGUIDoc::NOTHING_TO_SAVE_TEXT, texts.back());
            EXPECT_NE(std::string::npos, texts.back().find("dropped")) << texts.back();
        } else {
            EXPECT_EQ(1u, readTrk(chosen).rows().size());
            for (const std::string& text : texts)
                EXPECT_NE(0u, text.rfind("Nothing was saved", 0)) << text;
            written.push_back(chosen);
        }
        expectAccounted(p_doc, written);
    }
    stopRun(p_doc);
}

// An auto-save whose whole range the full pool dropped before the export read it leaves no file and
// counts nothing written: the loss is told, and the next save starts the run's file with its header.
TEST_F(SaveLossesTest, ASaveWhoseRangeThePoolDroppedLeavesNoFileAndTellsTheLoss)
{
    setFileOptions(captures_.path(), true, false);
    CQTXGUIDoc* p_doc = startWithPool(10);
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    handOver(p_doc, 1, 5);
    {
        const OnShow duringSave(savingWindow()->widget(), [&] { handOver(p_doc, 2, 10); });
        p_doc->onTrkData(0);
    }
    EXPECT_FALSE(std::filesystem::exists(trkFile("Capture CSV1_0.csv")));
    expectAccounted(p_doc);
    EXPECT_EQ(5u, toldLost());
    p_doc->onTrkData(0);
    handOver(p_doc, 3, 2);
    stopRun(p_doc);
    EXPECT_EQ((std::vector<std::vector<int>>{std::vector<int>{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3}}),
              readTrk(trkFile("Capture CSV1_0.csv")).blocks);
    expectAccounted(p_doc);
}

// While the Save As dialog is open the capture's auto-saves go on; cancelling it writes nothing more.
TEST_F(SaveLossesTest, AutoSaveWritesWhileTheSaveAsDialogIsOpen)
{
    setFileOptions(captures_.path(), true, false);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    handOver(p_doc, 1, 3);
    const FileDialogHook previous =
        setFileDialogHook([&](const FileDialogRequest&) -> std::optional<std::string> {
            handOver(p_doc, 2, 2);
            p_doc->onTrkData(0);  // a refresh while the dialog is open
            return std::nullopt;
        });
    command(ID_FILE_SAVE_AS);
    setFileDialogHook(previous);
    EXPECT_EQ((std::vector<std::vector<int>>{std::vector<int>{1, 1, 1, 2, 2}}),
              readTrk(trkFile("Capture CSV1_0.csv")).blocks);
    EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled());
    EXPECT_TRUE(boxes_.texts().empty()) << ::testing::PrintToString(boxes_.texts());
    stopRun(p_doc);
}

// Closing a stopped capture whose stop's save has not run yet asks nothing about what that save writes (auto
// -save on and working); the close writes it. What no save of the close writes is still asked about.
TEST_F(SaveLossesTest, TheClosingQuestionAsksOnlyAboutWhatTheStopDoesNotWrite)
{
    struct Case {
        const char* name;
        bool autoSave;
        bool asked;
    };
    for (const Case& c : {Case{"auto-save off", false, true}, Case{"auto-save on", true, false}}) {
        SCOPED_TRACE(c.name);
        setFileOptions(captures_.path(), c.autoSave, false);
        CQTXGUIDoc* p_doc = document();
        ASSERT_NE(nullptr, p_doc);
        startRun(p_doc, CQTXGUIDoc::e_smodeFree);
        addData(p_doc, 4, 8);
        p_doc->OnScanStop();  // its scan-stopped event has not been handled yet
        boxes_.requests.clear();
        boxes_.answers = {IDNO};
        EXPECT_TRUE(p_doc->SaveModified());
        EXPECT_EQ(c.asked ? 1u : 0u, boxes_.texts().size()) << ::testing::PrintToString(boxes_.texts());
        if (c.autoSave) {
            p_doc->OnCloseDocument();
            pumpEvents();
            flushDeferredDeletes();
            EXPECT_EQ(std::vector<int>(8, 4), readTrk(trkFile("Capture CSV1_0.csv")).rows());
            break;
        }
        awaitStopsSave(p_doc);
        boxes_.answers.clear();
    }
}

// File > Save with nothing new names where the data are: it looks at the file it names, not at every file
// the run wrote.
TEST_F(SaveLossesTest, AlreadySavedNamesTheLastFileAndLooksOnlyAtIt)
{
    setFileOptions(captures_.path(), false, false);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    for (int n = 1; n <= 3; ++n) {
        addData(p_doc, n, 2);
        command(ID_FILE_SAVE);
    }
    ASSERT_EQ(0, ::unlink(trkFile("Capture CSV1_0.csv").c_str()));
    boxes_.requests.clear();
    command(ID_FILE_SAVE);
    EXPECT_EQ(std::vector<std::string>{"Nothing was saved: the data are already saved in 3 files, the last " +
                                       trkFile("Capture CSV1_2.csv") + "."},
              boxes_.texts());
    stopRun(p_doc);
}

// A failed auto-save's notice goes once a save writes again; a new run starts without the last run's
// notices of failures and losses.
TEST_F(SaveLossesTest, NoticesGoWhenWhatTheySayHoldsNoMore)
{
    const std::string blocker = refusingFolder();
    setFileOptions(blocker, true, false);
    CQTXGUIDoc* p_doc = startWithPool(10);
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    handOver(p_doc, 1, 15);
    p_doc->onTrkData(0);
    pumpEvents();
    ASSERT_TRUE(noticeShown(QTXMngr::NOTICE_AUTO_SAVE_FAILED));
    setFileOptions(captures_.path(), true, false);
    handOver(p_doc, 2, 1);
    p_doc->onTrkData(0);
    pumpEvents();
    EXPECT_FALSE(noticeShown(QTXMngr::NOTICE_AUTO_SAVE_FAILED));
    EXPECT_EQ("", noticeWindows_.text(QTXMngr::NOTICE_AUTO_SAVE_FAILED, p_doc->getDocId()));
    ASSERT_TRUE(noticeShown(QTXMngr::NOTICE_DATASETS_DROPPED));

    // The stop does not bring the failure back; a new run starts without the dropped data's notice.
    setFileOptions(blocker, true, false);
    handOver(p_doc, 3, 1);
    p_doc->onTrkData(0);
    pumpEvents();
    ASSERT_TRUE(noticeShown(QTXMngr::NOTICE_AUTO_SAVE_FAILED));
    setFileOptions(captures_.path(), true, false);
    stopRun(p_doc);
    pumpEvents();
    EXPECT_FALSE(noticeShown(QTXMngr::NOTICE_AUTO_SAVE_FAILED));
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    pumpEvents();
    for (const int kind : {QTXMngr::NOTICE_DATASETS_DROPPED, QTXMngr::NOTICE_AUTO_SAVE_FAILED,
                           QTXMngr::NOTICE_CAPTURES_REPLACED, QTXMngr::WARNING_EVENT_DATASETS_LOST}) {
        EXPECT_FALSE(noticeShown(kind)) << kind;
        EXPECT_EQ("", noticeWindows_.text(kind, p_doc->getDocId())) << kind;
    }
    stopRun(p_doc);
}

// A start that follows a stop whose event has not come yet runs that stop's save first: the loss it finds
// belongs to the stopped run and is told, although the new run withdraws the last run's notices.
TEST_F(SaveLossesTest, TheLossTheStopsSaveFindsBeforeANewRunIsTold)
{
    setFileOptions(captures_.path(), true, false);
    CQTXGUIDoc* p_doc = startWithPool(100);
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    handOver(p_doc, 1, 150);
    p_doc->OnScanStop();  // its scan-stopped event has not come yet
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    pumpEvents();
    EXPECT_EQ(50u, toldLost());
    EXPECT_TRUE(noticeShown(QTXMngr::NOTICE_DATASETS_DROPPED));
    expectAccounted(p_doc);
    stopRun(p_doc);
}

// Data the user let go (No to the offer before a recall) stay on screen: File > Save says they were let go,
// not that the capture holds none, until new data come.
TEST_F(SaveLossesTest, FileSaveAfterTheDataWereLetGoSaysSo)
{
    setFileOptions(captures_.path(), false, false);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    handOver(p_doc, 1, 5);
    stopRun(p_doc);
    boxes_.answers = {IDNO};
    ASSERT_TRUE(CQTXGUIDoc::passGate({p_doc}));
    ASSERT_FALSE(p_doc->getStdContents()->isEmpty());
    ASSERT_EQ(0, p_doc->getStdContents()->getNumPooled());
    boxes_.requests.clear();
    command(ID_FILE_SAVE);
    EXPECT_EQ(std::vector<std::string>{CaptureSaver::LET_GO_DATA_TEXT}, boxes_.texts());
}

// A run's files take their names from one read of the folder per title, however many files it writes; a
// name another program takes after that read is passed over at the exclusive create.
TEST_F(SaveLossesTest, ARunReadsItsFolderOnceForItsFileNames)
{
    setFileOptions(captures_.path(), true, false);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    testfiles::FolderOpens reads(captures_.path(), "TRK");
    ASSERT_TRUE(reads.watching());
    for (int block = 1; block <= 20; ++block) {
        handOver(p_doc, block, 2);
        p_doc->onTrkData(2);  // a display block's boundary
        if (block == 3)
            std::ofstream(trkFile("Capture CSV1_5.csv")) << "another program's\n";
    }
    stopRun(p_doc);
    EXPECT_EQ(1u, reads.count());
    EXPECT_EQ("another program's\n", readText(trkFile("Capture CSV1_5.csv")));
    EXPECT_EQ((std::vector<std::vector<int>>{std::vector<int>{6, 6}}),
              readTrk(trkFile("Capture CSV1_6.csv")).blocks);
    EXPECT_EQ((std::vector<std::vector<int>>{std::vector<int>{20, 20}}),
              readTrk(trkFile("Capture CSV1_20.csv")).blocks);
    expectAccounted(p_doc);
}

// Without auto-save a trigger event re-arms while the message of a failed File > Save is open (its file
// failed at the close, while datasets kept coming): the re-arm clears the pool on purpose, and what the full
// pool had dropped before that, before the save's range and of the range the failed save did not write, is
// still told.
TEST_F(SaveLossesTest, ALossBeforeAClearWithinASaveIsToldOnceTheSaveIsDone)
{
    setFileOptions(captures_.path(), false);
    CQTXGUIDoc* p_doc = startWithPool(100);
    startRun(p_doc, CQTXGUIDoc::e_smodeTrigger);
    handOver(p_doc, 1, 130);
    bool once = true;
    // Datasets that come while the save writes push the oldest of the save's own range out of the full pool.
    g_atClose = [&] {
        if (std::exchange(once, false))
            handOver(p_doc, 2, 20);
    };
    boxes_.onShow = [&](const MessageBoxRequest&) { rearm(p_doc); };
    saveclose::setFileCloser(failingCloseAndRun);
    p_doc->OnFileSave();
    saveclose::setFileCloser(nullptr);
    boxes_.onShow = nullptr;
    ASSERT_EQ(1u, boxes_.texts().size()) << "the failed save's message";
    EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled()) << "the re-arm let the event's datasets go";
    stopRun(p_doc);
    // 30 dropped before the save's range, 20 of the range the failed save did not write.
    EXPECT_EQ(50u, toldLost());
}

// A No to File > Close's question, asked about datasets whose auto-save failed: the No lets the capture's run go
// before its stop's save, so that a batch of its last hand-off that reaches the door while that save runs (the
// stop no longer taking it) goes with the rest, untold.
TEST_F(SaveLossesTest, ANoLetsGoWhatReachesTheDoorWhileItsStopsSaveRuns)
{
    setFileOptions(captures_.path(), true);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    handOver(p_doc, 1, 5);
    saveclose::setFileCloser(failingCloseAndRun);
    p_doc->onTrkData(0);
    ASSERT_EQ(5, p_doc->getStdContents()->getNumPooled()) << "the display refresh's auto-save did not fail";
    int late = 0;
    g_atClose = [&] {
        if (!p_doc->isScanning() && !ShellPeer::isStopped(*p_doc) && late++ == 0)
            handOver(p_doc, 2, 3);
    };
    boxes_.answers = {IDNO};
    command(ID_FILE_CLOSE);
    saveclose::setFileCloser(nullptr);
    ASSERT_EQ(nullptr, document()) << "the window did not close";
    ASSERT_EQ(1, late) << "the stop's save wrote no file";
    pumpEvents();
    for (const int kind :
         {QTXMngr::NOTICE_LATE_DATASETS, QTXMngr::NOTICE_DATA_CLEARED, QTXMngr::NOTICE_DATASETS_DROPPED})
        for (const std::string& text : notices_.texts(kind))
            ADD_FAILURE() << "told after a No: " << text;
}

// What the full pool dropped before a No is a loss of its own: the No lets the rest go untold, and that loss is
// still told with its count.
TEST_F(SaveLossesTest, ANoStillTellsWhatTheFullPoolDroppedBeforeIt)
{
    setFileOptions(captures_.path(), false);
    CQTXGUIDoc* p_doc = startWithPool(100);
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    handOver(p_doc, 1, 130);
    boxes_.answers = {IDNO};
    command(ID_FILE_CLOSE);
    ASSERT_EQ(nullptr, document()) << "the window did not close";
    EXPECT_EQ(30u, toldLost());
    EXPECT_TRUE(notices_.texts(QTXMngr::NOTICE_DATA_CLEARED).empty())
        << ::testing::PrintToString(notices_.texts());
}

// A full pool into which the data thread hands a dataset over each time the program reads the pool's range, as
// it may between any two reads while the capture's last batch comes: each one drops the pool's oldest.
class ArrivingContents : public SmallPoolContents {
public:
    ArrivingContents(int capacity, std::function<void(uint32_t)> onDrop, std::function<void()> arrive)
        : SmallPoolContents(capacity, std::move(onDrop)), arrive_(std::move(arrive))
    {}

    void getPoolRange(uint64_t& front, int& count) override
    {
        StdDocContents::getPoolRange(front, count);
        if (arrivals > 0 && count >= capacity()) {
            --arrivals;
            arrive_();
        }
    }

    int arrivals = 0;  // still to come, one at each read of a full pool's range

private:
    std::function<void()> arrive_;
};

// Cancel to File > Close's question lets the re-arm that came while it was open clear the ended event, told with
// its count, while the next event's datasets keep coming into the full pool: what the pool drops meanwhile is
// told as its loss, and the clear's count holds only what the clear took. Every dataset handed over is told
// once, or still pooled.
TEST_F(SaveLossesTest, WhatTheFullPoolDropsWhileAHeldReArmClearsIsToldAsItsLossNotAsCleared)
{
    setFileOptions(captures_.path(), false);
    CQTXGUIDoc* p_doc = nullptr;
    uint64_t dropped = 0;
    ArrivingContents* p_arriving = nullptr;
    p_doc = restartWithContents([&] {
        auto p_made = std::make_unique<ArrivingContents>(
            100, [&](uint32_t) { ++dropped; }, [&] { handOver(p_doc, 3, 1); });
        p_arriving = p_made.get();
        return p_made;
    });
    ASSERT_NE(nullptr, p_arriving);
    startRun(p_doc, CQTXGUIDoc::e_smodeTrigger);
    handOver(p_doc, 1, 60);
    boxes_.onShow = [&](const MessageBoxRequest& r) {
        if (r.text.rfind("Save changes to ", 0) != 0)
            return;
        // The event ends and re-arms; the next one's datasets fill the pool and push out the ended event's
        // first.
        rearm(p_doc);
        handOver(p_doc, 2, 70);
        p_arriving->arrivals = 1000;
        boxes_.answers.push_front(IDCANCEL);
    };
    command(ID_FILE_CLOSE);
    boxes_.onShow = nullptr;
    p_arriving->arrivals = 0;
    ASSERT_EQ(p_doc, document()) << "Cancel closed the window";
    uint64_t cleared = 0;
    for (const std::string& text : notices_.texts(QTXMngr::NOTICE_DATA_CLEARED))
        cleared = std::stoull(text);
    const auto pooled = static_cast<uint64_t>(p_doc->getStdContents()->getNumPooled());
    EXPECT_EQ(dropped, toldLost()) << ::testing::PrintToString(notices_.texts());
    EXPECT_EQ(handed_, dropped + cleared + pooled)
        << cleared << " cleared, " << pooled << " pooled; " << ::testing::PrintToString(notices_.texts());
    stopRun(p_doc);
}

// Without auto-save no save tells what the full pool drops while a free run goes on: the display's refresh, which
// the door posts as datasets come in, tells it as it happens.
TEST_F(SaveLossesTest, WhatTheFullPoolDropsIsToldAtTheDisplaysRefreshWithoutAutoSave)
{
    setFileOptions(captures_.path(), false);
    CQTXGUIDoc* p_doc = startWithPool(100);
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    handOver(p_doc, 1, 130);
    p_doc->postEvent(DN_TRK_REFRESH);
    pumpEvents();
    EXPECT_EQ(30u, toldLost()) << ::testing::PrintToString(notices_.texts());
    handOver(p_doc, 1, 5);
    p_doc->postEvent(DN_TRK_REFRESH);
    pumpEvents();
    EXPECT_EQ(35u, toldLost()) << ::testing::PrintToString(notices_.texts());
    stopRun(p_doc);
}

// With each trigger event in a file of its own, every event has a title of its own: the run still reads its
// folder once for the names of all its files.
TEST_F(SaveLossesTest, EventsWithTitlesOfTheirOwnReadTheFolderOnce)
{
    setFileOptions(captures_.path(), true, true);
    SaveFileOpts opts;
    opts.load();
    opts.setHeaderEnabled(false);
    ASSERT_TRUE(opts.save());
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeTrigger);
    testfiles::FolderOpens reads(captures_.path(), "TRK");
    ASSERT_TRUE(reads.watching());
    std::set<std::string> titles;
    for (int e = 1; e <= 6; ++e) {
        p_doc->setTriggerText(("Event" + std::to_string(e)).c_str());
        p_doc->onTriggerText();
        titles.insert(p_doc->GetTitle());
        rearmingEvent(p_doc, e, 2);
    }
    stopRun(p_doc);
    const uint64_t opens = reads.count();
    ASSERT_EQ(6u, titles.size()) << ::testing::PrintToString(titles);
    EXPECT_EQ(1u, opens);
    EXPECT_EQ(6u, testfiles::filesBelow(trk()).size());
    expectAccounted(p_doc);
}

// A waiting part whose datasets the full pool drops while the same save writes the parts before it is a
// file not written, told with the run's count.
TEST_F(SaveLossesTest, APartThePoolEmptiesWhileTheSaveRunsIsToldAsAFileNotWritten)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(thirtyEventsWaitAfterFailedAutoSaves(p_doc));
    // Events 21 to 30 wait, each a part of its own; the 20 before them were told as files not written.
    bool once = true;
    g_atClose = [&] {
        if (std::exchange(once, false))
            handOver(p_doc, 99, 20);  // event 21 (written) and event 22 leave the full pool
    };
    saveclose::setFileCloser(&closeAndRun);
    p_doc->onTrkData(0);
    saveclose::setFileCloser(nullptr);
    pumpEvents();
    const std::vector<std::string> texts = notices_.texts(QTXMngr::NOTICE_DATASETS_DROPPED);
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(std::string::npos, texts.back().find(" 21 files of the capture were not written"))
        << texts.back();
    stopRun(p_doc);
    expectAccounted(p_doc);
}

// A gate of several windows (the main window's close, Recall Setup): a window's No lets its run go at the answer.
// While another window's Save As dialog is open, the No window's capture goes on into its full pool, and its
// display's refresh tells nothing of what the pool drops: the user let it go.
TEST_F(SaveLossesTest, ANoAtAGateOfSeveralWindowsLetsItsRunGoAtTheAnswer)
{
    // Every window's capture runs into a pool of 100.
    CQTXGUIDoc* p_no = startWithPool(100);
    setFileOptions(captures_.path(), false);
    command(ID_FILE_NEW_CTRL_N);
    const std::vector<CDocument*> docs = app_->GetDocuments();
    ASSERT_EQ(2u, docs.size());
    auto* p_yes = dynamic_cast<CQTXGUIDoc*>(docs[1]);
    ASSERT_NE(p_no, p_yes);
    p_no->SetTitle("Declined");
    p_yes->SetTitle("Kept");
    // The window answered Yes holds a stopped capture's data; the other's capture runs on.
    startRun(p_yes, CQTXGUIDoc::e_smodeFree);
    handOver(p_yes, 2, 5);
    stopRun(p_yes);
    startRun(p_no, CQTXGUIDoc::e_smodeFree);
    handOver(p_no, 1, 10);
    boxes_.onShow = [&](const MessageBoxRequest& r) {
        if (r.text.rfind("Save changes to ", 0) == 0)
            boxes_.answers.push_front(r.text.find("Declined") != std::string::npos ? IDNO : IDYES);
    };
    const std::string chosen = captures_.file("kept.csv");
    setFileDialogHook([&](const FileDialogRequest&) -> std::optional<std::string> {
        handOver(p_no, 1, 130);
        p_no->postEvent(DN_TRK_REFRESH);
        pumpEvents();
        return chosen;
    });
    EXPECT_TRUE(CQTXGUIDoc::passGate({p_no, p_yes}));
    boxes_.onShow = nullptr;
    setFileDialogHook(nullptr);
    EXPECT_FALSE(p_no->isScanning());
    EXPECT_EQ(5u, readTrk(chosen).rows().size());
    for (const int kind :
         {QTXMngr::NOTICE_LATE_DATASETS, QTXMngr::NOTICE_DATA_CLEARED, QTXMngr::NOTICE_DATASETS_DROPPED})
        for (const std::string& text : notices_.texts(kind))
            ADD_FAILURE() << "told after a No: " << text;
    p_no->SetModifiedFlag(FALSE);
    p_yes->SetModifiedFlag(FALSE);
}

// Runs are numbered 1 to 65535 over the program's life, so that a number comes round again: a start that takes
// the number of a run the user let go is a new run, whose losses are told; and a No at a gate that another window
// cancels leaves nothing untold: what the run lost while the No stood is told at the Cancel.
TEST_F(SaveLossesTest, ARunNumberTakenAgainIsANewRunWhateverTheUserLetGoUnderIt)
{
    LossLedger& ledger = ShellPeer::ledger(*document());
    const unsigned run = 7;
    ledger.letGo(run);
    ledger.add(LossLedger::e_cleared, run, 2);
    ledger.runStarts(run);
    ledger.add(LossLedger::e_cleared, run, 3);
    pumpEvents();
    EXPECT_EQ(std::vector<std::string>{LossLedger::text(LossLedger::e_cleared, 3)},
              notices_.texts(QTXMngr::NOTICE_DATA_CLEARED));
    ledger.letGo(run);
    ledger.add(LossLedger::e_cleared, run, 5);
    pumpEvents();
    EXPECT_EQ(1u, notices_.texts(QTXMngr::NOTICE_DATA_CLEARED).size()) << "told while the No stood";
    ledger.takeBack(run);
    pumpEvents();
    EXPECT_EQ(LossLedger::text(LossLedger::e_cleared, 8),
              notices_.texts(QTXMngr::NOTICE_DATA_CLEARED).back());
    ledger.add(LossLedger::e_cleared, run, 1);
    pumpEvents();
    EXPECT_EQ(LossLedger::text(LossLedger::e_cleared, 9),
              notices_.texts(QTXMngr::NOTICE_DATA_CLEARED).back());
}

}  // namespace
}  // namespace savelosses
}  // namespace shelltest
