// What a capture loses and what it tells of it, read back from the files on disk and the notices shown: every
// tracking dataset handed over is written, told lost with the run's count, or still waits in the pool,
// whichever road saves it and while datasets keep arriving; and the slips that make a file or a count untrue
// (a sweep written twice, a header before every save after a change of columns, a notice raised again for a
// count that did not grow).
#include "CaptureRunFixture.h"
#include "ConcurrentFeed.h"
#include "OnShow.h"
#include "SaveAccounting.h"
#include "ShellFixture.h"
#include "TrkCsvReader.h"
#include "support/FileTree.h"
#include "support/SaveFileClose.h"
#include "support/FileDialogHooks.h"

#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include <QEvent>
#include <QObject>

#include "common/sys/CriticalSection.h"
#include "qtx/source/QTXDataPool.h"
#include "qtx/source/SweepDataset.h"
#include "qtxdocs/DisplayTestUtil.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/ui/CaptureNotices.h"
#include "qtx2gui/source/ui/CaptureSaver.h"
#include "qtx2gui/source/ui/LossLedger.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"

using namespace shell_ids;

namespace shelltest {
// Its own namespace: the test files of a batch are compiled as one, and the helpers' names recur.
namespace saveslips {
namespace {

// The lines of a file that start with a prefix.
int linesStarting(const std::string& path, const std::string& prefix)
{
    std::ifstream in(path, std::ios::binary);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

using SaveSlipsTest = SaveAccountingTest;

// A Save As into a file that holds other data, which fails (its close fails) or writes nothing (the full pool
// dropped all it was to write), leaves that file as it was: only a file the save made is removed.
TEST_F(SaveSlipsTest, ASaveAsThatWritesNothingLeavesAnExistingFileAsItWas)
{
    const bool poolDropsAll[] = {false, true};
    setFileOptions(captures_.path(), false);
    CQTXGUIDoc* p_doc = startWithPool(100);
    for (const bool dropsAll : poolDropsAll) {
        SCOPED_TRACE(dropsAll ? "the full pool dropped the range" : "the close fails");
        startRun(p_doc, CQTXGUIDoc::e_smodeFree);
        handOver(p_doc, 1, 10);
        const std::string chosen = captures_.file(dropsAll ? "dropped.csv" : "failed.csv");
        std::ofstream(chosen) << "other data\r\n";
        files_.answers = {chosen};
        boxes_.answers = {IDYES};  // the data are added at its end
        std::unique_ptr<OnShow> p_during;
        if (dropsAll)
            p_during = std::make_unique<OnShow>(savingWindow()->widget(), [&] { handOver(p_doc, 2, 100); });
        else {
            g_closeFails = true;
            saveclose::setFileCloser(&closeThatFails);
        }
        command(ID_FILE_SAVE_AS);
        saveclose::setFileCloser(nullptr);
        p_during.reset();
        EXPECT_EQ("other data\r\n", readText(chosen));
        ASSERT_EQ(2u, boxes_.texts().size()) << ::testing::PrintToString(boxes_.texts());
        EXPECT_EQ(0u, boxes_.texts()[1].find(dropsAll ? "Nothing was saved: the datasets to save were dropped"
                                                      : "Failed to save document.\n" + chosen))
            << boxes_.texts()[1];
        boxes_.requests.clear();
        stopRun(p_doc);
    }
}

// The stop's save is counted on to write a capture's data only while its auto-save works: a failing
// auto-save leaves them at stake until a save succeeds again.
TEST_F(SaveSlipsTest, TheStopSavesNothingWhileAutoSaveFails)
{
    const std::string blocker = refusingFolder();
    setFileOptions(blocker, true);
    CQTXGUIDoc* p_doc = document();
    LossLedger ledger(p_doc->getDocId());
    CaptureSaver saver(*p_doc, ledger);
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    addData(p_doc, 1, 3);
    CaptureSaver::Request request;
    request.mode = CQTXGUIDoc::e_smodeFree;
    request.file.title = "Stop";
    // What the stop's save is judged to write, under the file options a road read at its entry.
    const auto savedByStop = [&](bool stopComing) {
        SaveFileOpts opts;
        opts.load();
        return saver.savedByStop(CQTXGUIDoc::e_docStd, stopComing, opts);
    };
    EXPECT_TRUE(savedByStop(true)) << "auto-save on, not failing yet";
    EXPECT_FALSE(saver.save(request).wrote);
    EXPECT_FALSE(savedByStop(true)) << "while auto-save fails";
    setFileOptions(captures_.path(), true);
    EXPECT_TRUE(saver.save(request).wrote);
    EXPECT_TRUE(savedByStop(true)) << "once it works again";
    EXPECT_FALSE(savedByStop(false)) << "no stop coming";
}

// An auto-save names the document's path after its current file (without the counter) once it has made the
// file's folders, whether the file is then written or not; a save that cannot make them leaves the path as
// it was.
TEST_F(SaveSlipsTest, TheDocumentsPathNamesItsFileOnceTheFoldersAreMade)
{
    struct Case {
        const char* name;
        bool folderRefused;
        bool closeFails;
    };
    const Case cases[] = {
        {"no folder can be made", true, false},
        {"the file's close fails", false, true},
        {"the file written", false, false},
    };
    saveclose::setFileCloser(&closeThatFails);
    CQTXGUIDoc* p_doc = document();
    const std::string before = p_doc->GetPathName();
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        setFileOptions(c.folderRefused ? refusingFolder() : root.path(), true);
        g_closeFails = c.closeFails;
        addData(p_doc, 1, 3);
        EXPECT_EQ(!c.folderRefused && !c.closeFails, p_doc->AutoSave());
        EXPECT_EQ(c.folderRefused ? before : root.path() + "/TRK/" + p_doc->GetTitle(), p_doc->GetPathName());
    }
}

// A new run keeps the auto-save failure notice up while the data it speaks of still wait; once they are let
// go, the new run withdraws it, and its own first failure is told again. Datasets cleared unsaved are told with the run's running count.
TEST_F(SaveSlipsTest, ANewRunKeepsTheFailureNoticeWhileItsDataWait)
{
    const std::string blocker = refusingFolder();
    setFileOptions(blocker, true);
    CQTXGUIDoc* p_doc = document();
    LossLedger ledger(p_doc->getDocId());
    CaptureSaver saver(*p_doc, ledger);
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    addData(p_doc, 1, 3);
    CaptureSaver::Request request;
    request.file.title = "Run";
    ASSERT_FALSE(saver.save(request).wrote);
    pumpEvents();
    NoticeWindows* p_notices = &noticeWindows_;
    const auto shown = [&] {
        CMsgBoxDlg* p_wnd = p_notices->window(QTXMngr::NOTICE_AUTO_SAVE_FAILED, p_doc->getDocId());
        return p_wnd != nullptr && p_wnd->IsWindowVisible() != FALSE;
    };
    ASSERT_TRUE(shown());
    saver.newRun();
    pumpEvents();
    EXPECT_TRUE(shown()) << "3 datasets still wait";
    saver.dropUnsaved(CQTXGUIDoc::e_docStd);
    saver.newRun();
    pumpEvents();
    EXPECT_FALSE(shown());
    // The new run's first failure is news again.
    addData(p_doc, 2, 1);
    ASSERT_FALSE(saver.save(request).wrote);
    pumpEvents();
    EXPECT_TRUE(shown()) << "the new run's failure is told";

    notices_.told.clear();
    ledger.add(LossLedger::e_cleared, 1, 3);
    pumpEvents();
    ledger.add(LossLedger::e_cleared, 1, 2);
    pumpEvents();
    EXPECT_EQ((std::vector<std::string>{"3 datasets of the capture were cleared unsaved: auto-save is off.",
                                        "5 datasets of the capture were cleared unsaved: auto-save is off."}),
              notices_.texts(QTXMngr::NOTICE_DATA_CLEARED));
}

// Trigger events each to a file of their own while auto-saves fail; then one save writes the waiting events
// while datasets arrive at each file's close, and the full pool drops the oldest of those still waiting.
TEST_F(SaveSlipsTest, DatasetsDroppedWhileOneSaveWritesTheWaitingEventsAreCounted)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(thirtyEventsWaitAfterFailedAutoSaves(p_doc));
    g_atClose = [&] { handOver(p_doc, 99, 15); };
    saveclose::setFileCloser(&closeAndRun);
    p_doc->onTrkData(0);
    saveclose::setFileCloser(nullptr);
    stopRun(p_doc);
    expectAccounted(p_doc);
}

// Without auto-save, the saves the user makes tell what the full pool dropped before they wrote the rest:
// File > Save, Save As and Yes to the closing question, with datasets also arriving while the file dialog
// is open.
TEST_F(SaveSlipsTest, EverySaveRoadTellsWhatTheFullPoolDropped)
{
    struct Road {
        const char* name;
        int whileOpen;  // datasets arriving while the file dialog is open
    };
    const Road roads[] = {{"File > Save", 0},
                          {"Save As", 0},
                          {"Save As", 30},
                          {"closing question, Yes", 0},
                          {"closing question, Yes", 30}};
    setFileOptions(captures_.path(), false);
    CQTXGUIDoc* p_doc = startWithPool(100);
    int volts = 0;
    for (const Road& road : roads) {
        const std::string name =
            std::string(road.name) + ", " + std::to_string(road.whileOpen) + " while open";
        SCOPED_TRACE(name);
        ++volts;
        startRun(p_doc, CQTXGUIDoc::e_smodeFree);
        notices_.told.clear();
        handed_ = 0;
        handOver(p_doc, volts, 150);
        const std::string chosen = captures_.file("chosen_" + std::to_string(volts) + ".csv");
        const FileDialogHook previous = setFileDialogHook([&](const FileDialogRequest&) {
            handOver(p_doc, volts, road.whileOpen);
            return std::optional<std::string>(chosen);
        });
        if (std::string(road.name) == "File > Save") {
            command(ID_FILE_SAVE);
        } else if (std::string(road.name) == "Save As") {
            command(ID_FILE_SAVE_AS);
        } else {
            boxes_.answers = {IDYES};
            EXPECT_TRUE(p_doc->SaveModified());
        }
        setFileDialogHook(previous);
        stopRun(p_doc);
        std::vector<std::string> files = testfiles::filesBelow(trk());
        files.push_back(chosen);
        uint64_t written = 0;
        for (const std::string& f : files) {
            for (const int v : readTrk(f).rows())
                written += v == volts ? 1 : 0;
        }
        expectAccountedFor(p_doc, written);
    }
}

// An auto-save whose datasets the full pool dropped once it had fixed them, before it wrote any: its file
// is removed, and the run's later saves write into files of their own, the loss told.
TEST_F(SaveSlipsTest, ASaveWhoseWholeRangeThePoolDroppedLeavesTheRunWritingOn)
{
    setFileOptions(captures_.path(), true);
    CQTXGUIDoc* p_doc = startWithPool(100);
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    handOver(p_doc, 1, 10);
    bool once = true;
    auto p_during = std::make_unique<OnShow>(savingWindow()->widget(), [&] {
        if (std::exchange(once, false))
            handOver(p_doc, 2, 100);
    });
    p_doc->onTrkData(0);
    p_during.reset();
    for (const std::string& f : testfiles::filesBelow(trk()))
        EXPECT_LT(0u, readTrk(f).rows().size()) << f << " holds no rows";
    handOver(p_doc, 3, 40);
    p_doc->onTrkData(0);
    handOver(p_doc, 4, 20);
    p_doc->onTrkData(0);
    stopRun(p_doc);
    const std::vector<std::string> files = testfiles::filesBelow(trk());
    std::map<int, int> byVolts;
    for (const std::string& f : files) {
        for (const int v : readTrk(f).rows())
            ++byVolts[v];
    }
    EXPECT_EQ(20, byVolts[4]) << "the run's last datasets reach a file";
    expectAccountedFor(p_doc, rowsIn(files));
}

// A change of the export columns while the capture runs: the run's file gets one block under the new header,
// and the saves after it append to that block.
TEST_F(SaveSlipsTest, AChangeOfColumnsStartsOneBlockAndLaterSavesAppendToIt)
{
    setFileOptions(captures_.path(), true);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    handOver(p_doc, 1, 2);
    p_doc->onTrkData(0);
    SaveFileOpts opts;
    opts.load();
    const int columns[] = {0, 1, 2, 3, 7, 8};
    opts.setCustomTrackingOutputEnabled(true);
    opts.setCustomOutputOptions(columns, 6);
    ASSERT_TRUE(opts.save());
    for (int volts = 2; volts <= 4; ++volts) {
        handOver(p_doc, volts, 2);
        p_doc->onTrkData(0);
    }
    const std::vector<std::string> files = testfiles::filesBelow(trk());
    ASSERT_EQ(1u, files.size()) << ::testing::PrintToString(files);
    EXPECT_EQ(2, linesStarting(files[0], "Firmware Rev")) << "a header for each set of columns";
    stopRun(p_doc);
}

class SweepSlipsTest : public SaveSlipsTest {
protected:
    // A continuous sweep capture with auto-save, acquiring.
    CQTXGUIDoc* startSweeps()
    {
        setFileOptions(captures_.path(), true);
        CQTXGUIDoc* p_doc = document();
        startRun(p_doc, CQTXGUIDoc::e_smodeSweep);
        EXPECT_TRUE(p_doc->isSweepMode());
        p_doc->getSweepContents()->getSweepCfgObj()->setCont(1);
        return p_doc;
    }

    // Sweep k as the scanner hands it over, in segments of 300 points.
    static void storeSweep(CQTXGUIDoc* p_doc, int k, int points = 4)
    {
        constexpr int SEGMENT = 300;
        QTXDataPool pool;
        ASSERT_TRUE(pool.allocate((points + SEGMENT - 1) / SEGMENT, SweepDataset::calcSize(SEGMENT)));
        for (int first = 0; first < points; first += SEGMENT)
            ASSERT_TRUE(pool.put(makeSweepDataset(k, first, std::min(SEGMENT, points - first)).get()));
        p_doc->storeSweep(pool);
    }

    // The sweeps in the capture's files: how many blocks hold each (by its voltage, 10 (k + 1)).
    std::map<int, int> savedSweeps() const
    {
        std::map<int, int> blocks;
        for (const std::string& f : testfiles::filesBelow(captures_.path() + "/SP")) {
            std::ifstream in(f, std::ios::binary);
            bool header = false;
            for (std::string line; std::getline(in, line);) {
                if (line.rfind("AttnV, AttnI, Frequency (Hz)", 0) == 0) {
                    header = true;
                    continue;
                }
                std::vector<std::string> fields;
                std::istringstream row(line);
                for (std::string field; std::getline(row, field, ',');)
                    fields.push_back(field);
                if (!header || fields.size() < 4)
                    continue;
                header = false;
                ++blocks[static_cast<int>(std::lround(std::stod(fields[3]) / 10.0)) - 1];
            }
        }
        return blocks;
    }
};

// One sweep replaced before a save could write it: the notice counts it once; the sweeps saved after it
// raise it no more.
TEST_F(SweepSlipsTest, TheReplacedNoticeIsRaisedOnlyWhenItsCountGrows)
{
    CQTXGUIDoc* p_doc = startSweeps();
    storeSweep(p_doc, 1);
    storeSweep(p_doc, 2);
    p_doc->onSweepComplete();
    pumpEvents();
    for (int k = 3; k <= 6; ++k) {
        storeSweep(p_doc, k);
        p_doc->onSweepComplete();
        pumpEvents();
    }
    EXPECT_EQ(
        std::vector<std::string>{"1 sweep of the capture was replaced by a later one before a save could "
                                 "write it."},
        notices_.texts(QTXMngr::NOTICE_CAPTURES_REPLACED));
    stopRun(p_doc);
    const std::map<int, int> saved = savedSweeps();
    EXPECT_EQ((std::map<int, int>{{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}), saved);
}

// A sweep that auto-save could not write, written by Save As, is saved: when auto-save writes the next one,
// nothing counts the first as replaced.
TEST_F(SweepSlipsTest, ASweepSavedAsIsNotCountedReplaced)
{
    CQTXGUIDoc* p_doc = startSweeps();
    const std::string blocker = refusingFolder();
    setFileOptions(blocker, true);
    storeSweep(p_doc, 1);
    p_doc->onSweepComplete();
    pumpEvents();
    files_.answers = {captures_.file("kept.csv")};
    command(ID_FILE_SAVE_AS);
    setFileOptions(captures_.path(), true);
    storeSweep(p_doc, 2);
    p_doc->onSweepComplete();
    pumpEvents();
    EXPECT_TRUE(notices_.texts(QTXMngr::NOTICE_CAPTURES_REPLACED).empty())
        << ::testing::PrintToString(notices_.texts());
    EXPECT_EQ(1, linesStarting(captures_.file("kept.csv"), "AttnV, AttnI, Frequency (Hz)"));
    stopRun(p_doc);
    EXPECT_EQ((std::map<int, int>{{2, 1}}), savedSweeps());
}

// A Save As that fails says so once it has ended: the sweeps completed while its box is open are each
// auto-saved, none told replaced.
TEST_F(SweepSlipsTest, SweepsCompletedWhileAFailedSavesBoxIsOpenAreSaved)
{
    CQTXGUIDoc* p_doc = startSweeps();
    storeSweep(p_doc, 1);
    p_doc->onSweepComplete();
    const std::string chosen = captures_.file("chosen.csv");
    files_.answers = {chosen};
    int shown = 0;
    boxes_.onShow = [&](const MessageBoxRequest&) {
        if (++shown != 1)
            return;
        saveclose::setFileCloser(nullptr);
        for (int k = 2; k <= 4; ++k) {
            storeSweep(p_doc, k);
            p_doc->onSweepComplete();
        }
    };
    g_closeFails = true;
    saveclose::setFileCloser(&closeThatFails);
    command(ID_FILE_SAVE_AS);
    saveclose::setFileCloser(nullptr);
    boxes_.onShow = nullptr;
    pumpEvents();
    ASSERT_EQ(1u, boxes_.texts().size()) << ::testing::PrintToString(boxes_.texts());
    EXPECT_EQ(0u, boxes_.texts()[0].find("Failed to save document.\n" + chosen)) << boxes_.texts()[0];
    EXPECT_TRUE(notices_.texts(QTXMngr::NOTICE_CAPTURES_REPLACED).empty())
        << ::testing::PrintToString(notices_.texts());
    stopRun(p_doc);
    EXPECT_EQ((std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}}), savedSweeps());
}

// A sweep stored while the save of the one before writes it (after the save took that sweep and its number,
// before it noted it saved) is not taken for saved: the next save writes it, and each is written once. A save
// that comes as soon as the storing of a sweep has let the contents go finds that sweep under its own number:
// it writes it once, and tells of the one before it, which no save wrote.
TEST_F(SweepSlipsTest, ASweepStoredWhileTheLastOneIsWrittenIsWrittenByTheNextSave)
{
    CQTXGUIDoc* p_doc = startSweeps();
    storeSweep(p_doc, 1);
    bool once = true;
    g_atClose = [&] {
        if (std::exchange(once, false))
            storeSweep(p_doc, 2);
    };
    saveclose::setFileCloser(&closeAndRun);
    p_doc->onSweepComplete();
    saveclose::setFileCloser(nullptr);
    p_doc->onSweepComplete();
    pumpEvents();
    EXPECT_TRUE(notices_.texts(QTXMngr::NOTICE_CAPTURES_REPLACED).empty())
        << ::testing::PrintToString(notices_.texts());

    storeSweep(p_doc, 3);
    // The save comes as soon as the storing has let the contents go, before the sweep's own event.
    storeSweep(p_doc, 4);
    p_doc->onSweepComplete();
    p_doc->onSweepComplete();
    pumpEvents();
    EXPECT_EQ(
        std::vector<std::string>{"1 sweep of the capture was replaced by a later one before a save could "
                                 "write it."},
        notices_.texts(QTXMngr::NOTICE_CAPTURES_REPLACED));
    stopRun(p_doc);
    EXPECT_EQ((std::map<int, int>{{1, 1}, {2, 1}, {4, 1}}), savedSweeps());
}

// Sweeps handed over on the scanner's thread while the window saves each completed one, both on one core
// and the scanner's thread the last to run there: the window's save, woken now and then, comes while the
// scanner replaces a sweep, waits for the contents and runs as soon as they are let go. A sweep copied there
// under the number of the one before would be written again by the next save.
TEST_F(SweepSlipsTest, ASweepStoredWhileSavesRunIsWrittenOnce)
{
    CQTXGUIDoc* p_doc = startSweeps();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    cpu_set_t before;
    ASSERT_EQ(0, pthread_getaffinity_np(pthread_self(), sizeof(before), &before));
    ASSERT_EQ(0, pthread_setaffinity_np(pthread_self(), sizeof(one), &one));
    constexpr int SWEEPS = 200;
    std::atomic<int> stored{0};
    std::thread scanner([&] {
        pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
        sched_param idle{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
        for (int k = 1; k <= SWEEPS; ++k) {
            storeSweep(p_doc, k, 300);
            stored.store(k);
        }
    });
    while (stored.load() < SWEEPS) {
        p_doc->onSweepComplete();
        // The scanner's thread runs meanwhile; the window wakes somewhere in its work.
        const timespec pause{0, 100000};
        ::nanosleep(&pause, nullptr);
    }
    scanner.join();
    pthread_setaffinity_np(pthread_self(), sizeof(before), &before);
    pumpEvents();
    p_doc->onSweepComplete();
    stopRun(p_doc);
    const std::map<int, int> saved = savedSweeps();
    int twice = 0;
    for (const auto& [k, blocks] : saved)
        twice += blocks > 1 ? 1 : 0;
    EXPECT_EQ(0, twice) << "sweeps written more than once, of " << saved.size() << " saved";
    EXPECT_EQ(1, saved.count(SWEEPS)) << "the last sweep is saved";
}

// The scanner's thread held where the test's signal finds it, until the test lets it go on.
sem_t g_goOn;
void holdHere(int)
{
    while (sem_wait(&g_goOn) != 0 && errno == EINTR) {
    }
}

// A save that takes the contents the moment the storing of a sweep lets them go (the sweep before it unsaved)
// finds that sweep under its own number: it writes it once, and the next save, once the storing is over, finds
// nothing more to write. The order is forced, not waited for: the window's thread, on the scanner thread's core
// and ahead of it, finds the contents held by the scanner's thread, which cannot run on until the window's thread
// waits; waiting for them, it has them at their release, before the scanner's thread runs another step, and holds
// that thread there (a signal whose handler waits) until its save is over.
TEST_F(SweepSlipsTest, ASaveThatTakesTheContentsAtASweepsReleaseFindsItsNumber)
{
    CQTXGUIDoc* p_doc = startSweeps();
    ASSERT_EQ(0, sem_init(&g_goOn, 0, 0));
    struct sigaction hold {};
    hold.sa_handler = &holdHere;
    sigemptyset(&hold.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(0, sigaction(SIGUSR2, &hold, &previous));
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    cpu_set_t before;
    ASSERT_EQ(0, pthread_getaffinity_np(pthread_self(), sizeof(before), &before));
    ASSERT_EQ(0, pthread_setaffinity_np(pthread_self(), sizeof(one), &one));
    std::atomic<int> go{0};
    std::atomic<int> stored{0};
    std::atomic<bool> done{false};
    std::thread scanner([&] {
        pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
        sched_param idle{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
        for (int k = 1;; ++k) {
            while (go.load() < k && !done.load()) {
                const timespec pause{0, 20000};
                ::nanosleep(&pause, nullptr);
            }
            if (done.load())
                return;
            storeSweep(p_doc, k, 3000);
            stored.store(k);
        }
    });
    CriticalSection& contents = p_doc->getSweepContents()->getLock();
    constexpr int CATCHES = 5;
    int caught = 0;
    int k = 0;
    while (caught < CATCHES && k < 3000) {
        go.store(++k);
        bool inside = false;
        while (!inside && stored.load() < k) {
            const timespec pause{0, 5000};
            ::nanosleep(&pause, nullptr);  // the scanner's thread runs, and is held where this thread wakes
            if (contents.try_lock())
                contents.unlock();
            else
                inside = true;
        }
        if (inside) {
            // The scanner's thread holds the contents: this thread waits for them and has them at their release;
            // the scanner's thread stays where it let them go until the save is over.
            {
                std::lock_guard<CriticalSection> guard(contents);
                pthread_kill(scanner.native_handle(), SIGUSR2);
                p_doc->onSweepComplete();
            }
            sem_post(&g_goOn);
            ++caught;
        }
        while (stored.load() < k) {
            const timespec pause{0, 20000};
            ::nanosleep(&pause, nullptr);
        }
        // The storing is over: a save now finds nothing that the save at the release did not write. (A sweep
        // stored unseen gives way to the next, unsaved.)
        if (inside)
            p_doc->onSweepComplete();
    }
    done.store(true);
    scanner.join();
    pthread_setaffinity_np(pthread_self(), sizeof(before), &before);
    sigaction(SIGUSR2, &previous, nullptr);
    sem_destroy(&g_goOn);
    ASSERT_EQ(CATCHES, caught) << "the contents were never found held by the scanner's thread, in " << k
                               << " sweeps";
    pumpEvents();
    stopRun(p_doc);
    const std::map<int, int> saved = savedSweeps();
    int twice = 0;
    for (const auto& [sweep, blocks] : saved)
        twice += blocks > 1 ? 1 : 0;
    EXPECT_EQ(0, twice) << "sweeps written more than once, of " << saved.size() << " saved";
    EXPECT_LE(static_cast<size_t>(CATCHES), saved.size()) << "the sweeps saved at their release are missing";
}

}  // namespace
}  // namespace saveslips
}  // namespace shelltest
