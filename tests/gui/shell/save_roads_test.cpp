// The roads by which a capture reaches its files, read back from the files on disk and the messages shown:
// which file a run's rows go to, where each block's header stands, the locks that keep other programs out,
// and what the user is told when a save writes nothing or fails.
#include "CaptureFileModel.h"
#include "CaptureRunFixture.h"
#include "DialogDriving.h"
#include "FileSizeLimit.h"
#include "OnShow.h"
#include "SaveAccounting.h"
#include "ShellFixture.h"
#include "support/FileTree.h"
#include "support/SaveFileClose.h"
#include "TrkCsvReader.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <thread>
#include <utility>

#include <sys/resource.h>

#include <QEvent>
#include <QObject>

#include <cerrno>
#include <cstring>

#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdDataset.h"
#include "qtxdocs/DisplayTestUtil.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/ui/CaptureNotices.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"
#include "support/FolderFreeSpace.h"

using namespace shell_ids;

namespace shelltest {
// Its own namespace: the test files of a batch are compiled as one, and the helpers' names recur.
namespace saveroads {
namespace {

std::vector<std::string> filesIn(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SaveRoadsTest : public SaveAccountingTest {
protected:
    std::string trkFile(const std::string& name) const { return trk() + "/" + name; }
};

// A run's first save starts a file of its own with its header, whatever already holds the name: an
// earlier run of the same document, a file that a crash cut off mid-row, another program's file (in use or
// not). The file that was there keeps what it held.
TEST_F(SaveRoadsTest, ARunsFirstSaveStartsItsOwnFileWhateverHoldsTheName)
{
    struct Case {
        const char* name;
        const char* held;  // what the name holds before the run (null: an earlier run of the document)
        bool inUse;  // another program holds the file's lock
    };
    const Case cases[] = {
        {"an earlier run of the document", nullptr, false},
        {"a file cut off by a crash",
         "Firmware Rev,GUI Rev, IP\n\n\nStep,Timestamp,\r\n1,20260102 30405.000,-2.4", false},
        {"another program's file, in use", "Firmware Rev,GUI Rev, IP\n\n\nStep,Timestamp,\r\n", true},
        {"another program's file, closed", "Firmware Rev,GUI Rev, IP\n\n\nStep,Timestamp,\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        setFileOptions(root.path(), true, false);
        CQTXGUIDoc* p_doc = document();
        const std::string dir = root.path() + "/TRK/";
        const std::string first = dir + "Capture CSV1_0.csv";
        int other = -1;
        if (c.held == nullptr) {
            startRun(p_doc, CQTXGUIDoc::e_smodeFree);
            addData(p_doc, 1, 2);
            stopRun(p_doc);
        } else {
            std::filesystem::create_directories(dir);
            std::ofstream(first, std::ios::binary) << c.held;
            if (c.inUse) {
                other = ::open(first.c_str(), O_RDONLY | O_CLOEXEC);
                ASSERT_EQ(0, ::flock(other, LOCK_EX | LOCK_NB));
            }
        }
        const std::string before = readText(first);
        ASSERT_NE("", before);

        startRun(p_doc, CQTXGUIDoc::e_smodeFree);
        addData(p_doc, 2, 3);
        p_doc->onTrkData(0);  // a refresh's auto-save
        addData(p_doc, 2, 1);
        stopRun(p_doc);
        if (other >= 0)
            ::close(other);

        EXPECT_EQ(before, readText(first)) << "the file that held the name was written into";
        EXPECT_EQ((std::vector<std::string>{"Capture CSV1_0.csv", "Capture CSV1_1.csv"}), filesIn(dir));
        const TrkFile run = readTrk(dir + "Capture CSV1_1.csv");
        EXPECT_EQ(std::vector<std::vector<int>>{(std::vector<int>{2, 2, 2, 2})}, run.blocks);
        EXPECT_EQ(0, run.strayRows + run.strayHeaders);
        EXPECT_TRUE(boxes_.texts().empty()) << ::testing::PrintToString(boxes_.texts());
        p_doc->SetModifiedFlag(FALSE);
    }
}

// Two programs started in the same second with the same settings: each run writes a file of its own.
TEST_F(SaveRoadsTest, TwoProgramsOfTheSameNameNeverShareAFile)
{
    setFileOptions(captures_.path(), true, false);
    command(ID_FILE_NEW_CTRL_N);
    const std::vector<CDocument*> docs = app_->GetDocuments();
    ASSERT_EQ(2u, docs.size());
    auto* p_a = dynamic_cast<CQTXGUIDoc*>(docs[0]);
    auto* p_b = dynamic_cast<CQTXGUIDoc*>(docs[1]);
    // One receiver runs one capture at a time: the first run is stopped, its stop's save not run yet (its file
    // still the run's, its last batch still to come), when the second starts.
    startRun(p_a, CQTXGUIDoc::e_smodeFree);
    p_a->SetTitle("TRK_2026-01-02_030405_Run1");
    addData(p_a, 1, 2);
    p_a->onTrkData(0);
    p_a->OnScanStop();
    startRun(p_b, CQTXGUIDoc::e_smodeFree);
    p_b->SetTitle("TRK_2026-01-02_030405_Run1");
    addData(p_b, 2, 3);
    p_b->onTrkData(0);
    addData(p_a, 1, 1);
    addData(p_b, 2, 1);
    awaitStopsSave(p_a);
    stopRun(p_b);
    const std::vector<std::string> files = filesIn(trk());
    ASSERT_EQ(2u, files.size()) << ::testing::PrintToString(files);
    std::map<std::vector<std::vector<int>>, int> seen;
    for (const std::string& f : files) {
        const TrkFile file = readTrk(trkFile(f));
        EXPECT_EQ(0, file.strayRows + file.strayHeaders) << f;
        ++seen[file.blocks];
    }
    EXPECT_EQ(1, (seen[{{1, 1, 1}}])) << ::testing::PrintToString(files);
    EXPECT_EQ(1, (seen[{{2, 2, 2, 2}}]));
}

// A Save As to another file while a run fills its own: the run's file stays locked until the run ends, and
// every later row lands once, under a header.
TEST_F(SaveRoadsTest, ASaveAsElsewhereKeepsTheRunsFileLocked)
{
    setFileOptions(captures_.path(), true, false);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeTrigger);
    addData(p_doc, 1);
    p_doc->onTriggerEnd();
    const std::string runFile = trkFile("Capture CSV1_0.csv");
    ASSERT_FALSE(testfiles::lockableByAnother(runFile));

    TempDir elsewhere;
    addData(p_doc, 2);
    files_.answers = {elsewhere.file("copy.csv")};
    command(ID_FILE_SAVE_AS);
    EXPECT_EQ(std::vector<std::vector<int>>{{2}}, readTrk(elsewhere.file("copy.csv")).blocks);
    EXPECT_FALSE(testfiles::lockableByAnother(runFile)) << "another program could write into the run's file";
    EXPECT_TRUE(testfiles::lockableByAnother(elsewhere.file("copy.csv")));

    addData(p_doc, 3);
    p_doc->onTriggerEnd();
    EXPECT_FALSE(testfiles::lockableByAnother(runFile));
    stopRun(p_doc);
    EXPECT_TRUE(testfiles::lockableByAnother(runFile));
    // The document goes on under the name Save As gave it.
    std::map<std::string, std::vector<std::vector<int>>> written;
    for (const std::string& f : filesIn(trk()))
        written[f] = readTrk(trkFile(f)).blocks;
    const std::map<std::string, std::vector<std::vector<int>>> expected = {
        {"Capture CSV1_0.csv", {{1}}},
        {"copy_0.csv", {{3}}},
    };
    EXPECT_EQ(expected, written);
}

// A save whose writes meet a file-size limit, or whose close fails, is a failed save: the cause is told,
// the file is left as it was (a file the save made is removed) and the data wait for the next save.
TEST_F(SaveRoadsTest, AWriteOrCloseThatFailsLeavesTheFileAsItWasAndTheDataPooled)
{
    ASSERT_EQ(SIG_IGN, std::signal(SIGXFSZ, SIG_IGN)) << "the program ends at a file-size limit";
    const std::string tooLarge = "And error occured while saving this document - save failed.\n";
    const std::string failed = "Failed to save document.\n";
    struct Case {
        const char* name;
        bool append;  // the run's file exists and is appended to
        bool closeFails;  // else the file-size limit
    };
    const Case cases[] = {
        {"a new file at the file-size limit", false, false},
        {"an append at the file-size limit", true, false},
        {"a new file whose close fails", false, true},
        {"an append whose close fails", true, true},
    };
    saveclose::setFileCloser(&closeThatFails);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        setFileOptions(root.path(), true, false);
        CQTXGUIDoc* p_doc = document();
        startRun(p_doc, CQTXGUIDoc::e_smodeTrigger);
        const std::string path = root.path() + "/TRK/Capture CSV1_0.csv";
        if (c.append) {
            addData(p_doc, 1);
            p_doc->onTriggerEnd();
        }
        const std::string before = readText(path);
        addData(p_doc, 2, 200);  // rows well beyond one archive buffer
        boxes_.requests.clear();
        {
            struct stat st {};
            FileSizeLimit limit(c.closeFails ? RLIM_INFINITY
                                             : (::stat(path.c_str(), &st) == 0 ? st.st_size : 0) + 4096);
            g_closeFails = c.closeFails;
            p_doc->onTriggerEnd();
            g_closeFails = false;
        }
        const std::string cause = c.closeFails ? std::strerror(EIO) : std::strerror(EFBIG);
        pumpEvents();
        EXPECT_EQ((std::vector<std::string>{(c.closeFails ? failed : tooLarge) + path + ": " + cause}),
                  notices_.texts(QTXMngr::NOTICE_AUTO_SAVE_FAILED));
        EXPECT_TRUE(boxes_.texts().empty()) << "an auto-save never waits on the user";
        notices_.told.clear();
        struct stat st {};
        if (c.append)
            EXPECT_EQ(before, readText(path));
        else
            EXPECT_NE(0, ::stat(path.c_str(), &st)) << "a file of " << st.st_size << " bytes was left";
        EXPECT_EQ(200, p_doc->getStdContents()->getNumPooled());

        addData(p_doc, 3);
        p_doc->onTriggerEnd();
        const std::vector<int> expected = c.append ? std::vector<int>{1} : std::vector<int>{};
        std::vector<int> rows = expected;
        rows.insert(rows.end(), 200, 2);
        rows.push_back(3);
        const TrkFile file = readTrk(path);
        EXPECT_EQ(std::vector<std::vector<int>>{rows}, file.blocks);
        EXPECT_EQ(0, file.strayRows + file.strayHeaders);
        stopRun(p_doc);
    }
}

// File > Save and Save As that have nothing to write say what is true: the data are already saved, and
// where. Save As of a sweep or a record writes what is on screen wherever it was saved before.
TEST_F(SaveRoadsTest, ASaveWithNothingNewSaysWhereTheDataAreAndSaveAsCopiesTheScreen)
{
    setFileOptions(captures_.path(), true, false);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    addData(p_doc, 1, 3);
    stopRun(p_doc);
    const std::string saved = trkFile("Capture CSV1_0.csv");
    ASSERT_EQ(std::vector<std::vector<int>>{(std::vector<int>{1, 1, 1})}, readTrk(saved).blocks);
    for (UINT id : {ID_FILE_SAVE_AS, ID_FILE_SAVE}) {
        boxes_.requests.clear();
        command(id);
        EXPECT_TRUE(files_.requests.empty());
        EXPECT_EQ(std::vector<std::string>{"Nothing was saved: the data are already saved in " + saved + "."},
                  boxes_.texts());
    }
    // Another program's file in its place (the saved one moved away) does not hold the capture: the message
    // does not say that it does.
    ASSERT_EQ(0, ::rename(saved.c_str(), (saved + ".moved").c_str()));
    std::ofstream(saved, std::ios::binary) << "another program's file\r\n";
    boxes_.requests.clear();
    command(ID_FILE_SAVE);
    EXPECT_EQ(std::vector<std::string>{"Nothing was saved: the data were already saved in " + saved +
                                       "; one of them has been moved, removed or replaced since."},
              boxes_.texts());
    ASSERT_EQ(0, ::rename((saved + ".moved").c_str(), saved.c_str()));

    struct Case {
        int mode;
        const char* folder;
        const char* what;
    };
    for (const Case& c :
         {Case{CQTXGUIDoc::e_smodeSweep, "/SP/", "sweep"}, Case{CQTXGUIDoc::e_smodeTd, "/TD/", "record"}}) {
        SCOPED_TRACE(c.what);
        boxes_.answers = {IDYES};  // the data of the last mode go
        startRun(p_doc, c.mode);
        boxes_.answers.clear();
        QTXDataPool pool;
        ASSERT_TRUE(pool.allocate(2, SweepDataset::calcSize(300)));
        if (c.mode == CQTXGUIDoc::e_smodeSweep) {
            ASSERT_TRUE(pool.put(makeSweepDataset(1, 0, 4).get()));
            p_doc->storeSweep(pool);
        } else {
            ASSERT_TRUE(pool.put(makeTdDataset(1, 0, 4).get()));
            p_doc->storeTd(pool);
        }
        stopRun(p_doc);
        const std::string autoSaved = captures_.path() + c.folder + p_doc->GetTitle() + "_0.csv";
        const std::string text = readText(autoSaved);
        ASSERT_NE("", text);
        boxes_.requests.clear();
        command(ID_FILE_SAVE);
        EXPECT_EQ(std::vector<std::string>{std::string("Nothing was saved: the ") + c.what +
                                           " on screen is already saved in " + autoSaved + "."},
                  boxes_.texts());
        boxes_.requests.clear();
        const std::string copy = captures_.file(std::string("copy-") + c.what + ".csv");
        files_.answers = {copy};
        command(ID_FILE_SAVE_AS);
        EXPECT_TRUE(boxes_.texts().empty()) << ::testing::PrintToString(boxes_.texts());
        EXPECT_EQ(text, readText(copy));
    }
}

// A re-arming trigger capture whose auto-save fails: the trigger information of each re-arm starts the
// display afresh but keeps every event's data, and the first save that can writes them all, each event to
// its own file when the events go to separate files.
TEST_F(SaveRoadsTest, ARearmingCaptureKeepsEveryEventThatAFailedAutoSaveCouldNotWrite)
{
    const std::string blocker = refusingFolder();
    for (const bool separate : {false, true}) {
        SCOPED_TRACE(separate ? "separate files" : "one file");
        TempDir root;
        setFileOptions(blocker, true, separate);
        CQTXGUIDoc* p_doc = document();
        startRun(p_doc, CQTXGUIDoc::e_smodeTrigger);
        boxes_.requests.clear();
        notices_.told.clear();
        for (int event = 1; event <= 4; ++event)
            rearmingEvent(p_doc, event, 2);
        EXPECT_EQ(8, p_doc->getStdContents()->getNumPooled());
        pumpEvents();
        EXPECT_EQ(std::vector<std::string>{"Unable to auto-save - invalid save folder."},
                  notices_.texts(QTXMngr::NOTICE_AUTO_SAVE_FAILED));
        EXPECT_TRUE(boxes_.texts().empty());

        setFileOptions(root.path(), true, separate);
        rearmingEvent(p_doc, 5, 2);
        stopRun(p_doc);
        std::vector<std::vector<int>> blocks;
        const std::vector<std::string> files = filesIn(root.path() + "/TRK");
        for (const std::string& f : files) {
            const TrkFile file = readTrk(root.path() + "/TRK/" + f);
            EXPECT_EQ(0, file.strayRows + file.strayHeaders) << f;
            blocks.insert(blocks.end(), file.blocks.begin(), file.blocks.end());
        }
        if (separate) {
            EXPECT_EQ(5u, files.size()) << ::testing::PrintToString(files);
            EXPECT_EQ((std::vector<std::vector<int>>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}), blocks);
        } else {
            EXPECT_EQ(1u, files.size()) << ::testing::PrintToString(files);
            EXPECT_EQ((std::vector<std::vector<int>>{{1, 1, 2, 2, 3, 3, 4, 4, 5, 5}}), blocks);
        }
    }
}

// While auto-saves fail the pool keeps what waits for them; when it is full its oldest datasets make room,
// and every such loss is told with the run's count so far.
TEST_F(SaveRoadsTest, DatasetsAFullPoolDropsAreReportedEachTime)
{
    const std::string blocker = refusingFolder();
    setFileOptions(blocker, true, false);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeTrigger);
    const std::string capacity = std::to_string(StdDocContents::POOL_CAPACITY);
    auto dropped = [&](int n) {
        return std::to_string(n) +
               " datasets of the capture were dropped before a save could write them: at most " + capacity +
               " datasets wait for a save.";
    };
    rearmingEvent(p_doc, 1, StdDocContents::POOL_CAPACITY - 1);
    pumpEvents();
    EXPECT_EQ(std::vector<std::string>{"Unable to auto-save - invalid save folder."}, notices_.texts());
    notices_.told.clear();
    rearmingEvent(p_doc, 2, 4);
    pumpEvents();
    EXPECT_EQ(std::vector<std::string>{dropped(3)}, notices_.texts());
    notices_.told.clear();
    rearmingEvent(p_doc, 3, 2);
    pumpEvents();
    EXPECT_EQ(std::vector<std::string>{dropped(5)}, notices_.texts());
    EXPECT_TRUE(boxes_.texts().empty());
    EXPECT_EQ(StdDocContents::POOL_CAPACITY, p_doc->getStdContents()->getNumPooled());
}

// Trigger events that end while auto-save fails, and while the warning of the save the user asked for is
// open, each get their own file; that save has ended when it warns, so a File > Save during its warning
// saves (and says its own failure).
TEST_F(SaveRoadsTest, EventsEndingWhileASaveWarnsEachGetTheirOwnFile)
{
    const std::string blocker = refusingFolder();
    setFileOptions(blocker, true, true);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeTrigger);
    int shown = 0;
    boxes_.onShow = [&](const MessageBoxRequest&) {
        if (++shown != 1)
            return;
        rearmingEvent(p_doc, 2);
        rearmingEvent(p_doc, 3);
        command(ID_FILE_SAVE);
    };
    rearmingEvent(p_doc, 1);
    command(ID_FILE_SAVE);
    boxes_.onShow = nullptr;
    EXPECT_EQ((std::vector<std::string>{"Unable to auto-save - invalid save folder.",
                                        "Unable to auto-save - invalid save folder."}),
              boxes_.texts());
    EXPECT_EQ(std::vector<std::string>{"Unable to auto-save - invalid save folder."},
              notices_.texts(QTXMngr::NOTICE_AUTO_SAVE_FAILED));

    setFileOptions(captures_.path(), true, true);
    rearmingEvent(p_doc, 4);
    stopRun(p_doc);
    std::vector<std::vector<int>> blocks;
    const std::vector<std::string> files = filesIn(trk());
    for (const std::string& f : files) {
        const TrkFile file = readTrk(trkFile(f));
        EXPECT_EQ(0, file.strayRows + file.strayHeaders) << f;
        blocks.insert(blocks.end(), file.blocks.begin(), file.blocks.end());
    }
    EXPECT_EQ((std::vector<std::vector<int>>{{1}, {2}, {3}, {4}}), blocks) << ::testing::PrintToString(files);
}

// A Save As that fails says so once it has ended: while its box is open, auto-save writes what comes, and a
// capture that ends meanwhile has its stop's save.
TEST_F(SaveRoadsTest, SavesGoOnWhileAFailedSavesBoxIsOpen)
{
    setFileOptions(captures_.path(), true);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    handOver(p_doc, 1, 5);
    const std::string chosen = captures_.file("chosen.csv");
    files_.answers = {chosen};
    int shown = 0;
    boxes_.onShow = [&](const MessageBoxRequest&) {
        if (++shown != 1)
            return;
        g_closeFails = false;
        handOver(p_doc, 2, 5);
        p_doc->onTrkData(0);
        handOver(p_doc, 3, 5);
        stopRun(p_doc);
    };
    saveclose::setFileCloser(&closeThatFails);
    g_closeFails = true;
    command(ID_FILE_SAVE_AS);
    g_closeFails = false;
    saveclose::setFileCloser(nullptr);
    boxes_.onShow = nullptr;
    ASSERT_EQ(1u, boxes_.texts().size()) << ::testing::PrintToString(boxes_.texts());
    EXPECT_EQ(0u, boxes_.texts()[0].find("Failed to save document.\n" + chosen)) << boxes_.texts()[0];
    EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled());
    EXPECT_EQ(15u, rowsIn(testfiles::filesBelow(trk())));
    expectAccounted(p_doc);
}

// Each capture window has its own auto-save failure notice, named by the window's title: a window whose save
// works again withdraws only its own, and the other window's stays up while its data wait.
TEST_F(SaveRoadsTest, AWindowsSaveWithdrawsOnlyItsOwnFailureNotice)
{
    CQTXGUIDoc* p_first = document();
    command(ID_FILE_NEW_CTRL_N);
    auto* p_second = dynamic_cast<CQTXGUIDoc*>(app_->GetDocuments().back());
    ASSERT_NE(p_first, p_second);
    const std::string blocker = refusingFolder();
    setFileOptions(blocker, true);
    // The first window's capture has stopped when the second's starts: its data still wait.
    for (CQTXGUIDoc* p_doc : {p_first, p_second}) {
        startRun(p_doc, CQTXGUIDoc::e_smodeFree);
        addData(p_doc, 1, 3);
        p_doc->onTrkData(0);
        if (p_doc == p_first)
            stopRun(p_doc);
    }
    pumpEvents();
    NoticeWindows* p_notices = &noticeWindows_;
    const auto shown = [&](CQTXGUIDoc* p_doc) {
        CMsgBoxDlg* p_wnd = p_notices->window(QTXMngr::NOTICE_AUTO_SAVE_FAILED, p_doc->getDocId());
        return p_wnd != nullptr && p_wnd->IsWindowVisible() != FALSE;
    };
    ASSERT_TRUE(shown(p_first));
    ASSERT_TRUE(shown(p_second));
    EXPECT_EQ(p_first->GetTitle() + ": Unable to auto-save - invalid save folder.",
              p_notices->text(QTXMngr::NOTICE_AUTO_SAVE_FAILED, p_first->getDocId()));
    setFileOptions(captures_.path(), true);
    p_second->onTrkData(0);
    pumpEvents();
    EXPECT_FALSE(shown(p_second));
    EXPECT_TRUE(shown(p_first)) << "the first window's data still wait";
    EXPECT_EQ(3, p_first->getStdContents()->getNumPooled());
}

// A Save As elsewhere while auto-save fails leaves the failure notice up while datasets it did not write (they
// came while it wrote) still wait; the auto-save that writes them again withdraws it.
TEST_F(SaveRoadsTest, ASaveAsElsewhereLeavesTheFailureNoticeWhileDataWait)
{
    const std::string blocker = refusingFolder();
    setFileOptions(blocker, true);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    handOver(p_doc, 1, 3);
    p_doc->onTrkData(0);
    pumpEvents();
    const auto shown = [&] {
        CMsgBoxDlg* p_wnd = noticeWindows_.window(QTXMngr::NOTICE_AUTO_SAVE_FAILED, p_doc->getDocId());
        return p_wnd != nullptr && p_wnd->IsWindowVisible() != FALSE;
    };
    ASSERT_TRUE(shown());
    bool once = true;
    g_atClose = [&] {
        if (std::exchange(once, false))
            handOver(p_doc, 2, 2);
    };
    saveclose::setFileCloser(&closeAndRun);
    const std::string chosen = captures_.file("elsewhere.csv");
    files_.answers = {chosen};
    command(ID_FILE_SAVE_AS);
    saveclose::setFileCloser(nullptr);
    EXPECT_EQ((std::vector<int>{1, 1, 1}), readTrk(chosen).rows());
    EXPECT_EQ(2, p_doc->getStdContents()->getNumPooled());
    EXPECT_TRUE(shown()) << "2 datasets still wait for auto-save, which still fails";
    setFileOptions(captures_.path(), true);
    p_doc->onTrkData(0);
    pumpEvents();
    EXPECT_FALSE(shown());
    stopRun(p_doc);
    expectAccounted(p_doc, {chosen});
}

// Events that waited for files of their own while auto-save failed, written by a Save As into the file the user
// chose (File > Save As, or Yes to the question of File Options that turns auto-save off): they are saved, and
// no notice counts their files as ones the pool dropped.
TEST_F(SaveRoadsTest, EventsASaveAsWroteAreNotToldAsFilesNotWritten)
{
    const std::string blocker = refusingFolder();
    for (const bool options : {false, true}) {
        SCOPED_TRACE(options ? "File Options, auto-save off, Yes" : "File > Save As");
        setFileOptions(blocker, true, true);
        CQTXGUIDoc* p_doc = document();
        startRun(p_doc, CQTXGUIDoc::e_smodeTrigger);
        notices_.told.clear();
        boxes_.requests.clear();
        for (int event = 1; event <= 4; ++event)
            rearmingEvent(p_doc, event, 2);
        handOver(p_doc, 5, 2);
        pumpEvents();
        const std::string chosen = captures_.file(options ? "options.csv" : "saved-as.csv");
        files_.answers = {chosen};
        if (options) {
            boxes_.answers = {IDYES};
            inNextModal([](CDialog& d) {
                check(d, CSaveFileDlg::IDC_ENABLE_AUTO_SAVE, false);
                click(d, CSaveFileDlg::IDC_OK);
            });
            command(ID_FILE_OPTIONS);
        } else {
            command(ID_FILE_SAVE_AS);
            stopRun(p_doc);
        }
        pumpEvents();
        // Whatever comes next tells what the run lost: the stop's save, or the next event's information.
        p_doc->postTriggerInfo(runOf(p_doc));
        pumpEvents();
        EXPECT_EQ((std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5}), readTrk(chosen).rows());
        EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled());
        EXPECT_EQ(std::vector<std::string>{}, notices_.texts(QTXMngr::NOTICE_DATASETS_DROPPED));
        if (p_doc->isScanning())
            stopRun(p_doc);
    }
}

// No to "Save changes to ...?" lets the capture's data go: later applies do not ask about them again,
// and a later Yes saves only what came after.
TEST_F(SaveRoadsTest, ADeclinedCaptureIsNotOfferedAgainNorSavedLater)
{
    setFileOptions(captures_.path(), false, false);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    addData(p_doc, 1, 2);
    p_doc->onDataRefresh();
    const std::string question = "Save changes to " + p_doc->GetTitle() + "?";
    boxes_.answers = {IDNO};
    inNextModal([](CDialog& d) { click(d, CSaveFileDlg::IDC_OK); });
    command(ID_FILE_OPTIONS);
    EXPECT_EQ(std::vector<std::string>{question}, boxes_.texts());
    boxes_.requests.clear();
    inNextModal([](CDialog& d) { click(d, CSaveFileDlg::IDC_OK); });
    command(ID_FILE_OPTIONS);
    if (CQTXGUIDoc::passGate({p_doc}))
        p_doc->onRecallSetup();
    EXPECT_TRUE(boxes_.texts().empty()) << ::testing::PrintToString(boxes_.texts());

    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    addData(p_doc, 2, 3);
    p_doc->onDataRefresh();
    boxes_.answers = {IDYES};
    files_.answers = {captures_.file("kept.csv")};
    inNextModal([](CDialog& d) { click(d, CSaveFileDlg::IDC_OK); });
    command(ID_FILE_OPTIONS);
    EXPECT_EQ(std::vector<std::vector<int>>{(std::vector<int>{2, 2, 2})},
              readTrk(captures_.file("kept.csv")).blocks);
}

// The analyzer hands datasets over while the saves of every road run (auto-save's refresh and its display
// block boundary, File > Save, Save As): each dataset lands in one file, once. Some arrive while a save
// shows its saving window and while it closes its file, after its rows are written and before they leave
// the pool.
TEST_F(SaveRoadsTest, DatasetsArrivingDuringSavesAreEachWrittenOnce)
{
    setFileOptions(captures_.path(), true, false);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    std::atomic<int> next{1};
    auto handOver = [p_doc, &next, run = runOf(p_doc)] {
        const std::unique_ptr<StdDataset> p_ds =
            harmonicsDataset(static_cast<float>(next.fetch_add(1)), 0.5f);
        p_doc->addTrkDataset(run, *p_ds, 0, 0);
    };
    static std::function<void()> s_duringClose;
    s_duringClose = [&handOver] {
        for (int i = 0; i < 5; ++i)
            handOver();
    };
    saveclose::setFileCloser([](int fd) {
        s_duringClose();
        return ::close(fd);
    });
    auto p_duringSave = std::make_unique<OnShow>(savingWindow()->widget(), s_duringClose);
    // The analyzer keeps a few steps of the user's ahead at most: it adds while each save runs, and the pool
    // never fills.
    constexpr int STEPS = 120;
    constexpr int PER_STEP = 25;
    std::atomic<int> stepsDone{0};
    std::atomic<bool> finished{false};
    std::thread analyzer([&] {
        for (int i = 0; i < STEPS * PER_STEP; ++i) {
            while (i >= (stepsDone.load() + 1) * PER_STEP)
                std::this_thread::yield();
            handOver();
        }
        finished.store(true);
    });
    TempDir elsewhere;
    std::vector<std::string> files;
    for (int step = 0; step < STEPS || !finished.load(); ++step) {
        switch (step % 8) {
        case 3:
            p_doc->onTrkData(2);
            break;
        case 5:
            command(ID_FILE_SAVE);
            break;
        case 7:
            files.push_back(elsewhere.file("as" + std::to_string(step) + ".csv"));
            files_.answers = {files.back()};
            command(ID_FILE_SAVE_AS);
            break;
        default:
            p_doc->onTrkData(0);
        }
        pumpEvents();
        stepsDone.fetch_add(1);
    }
    analyzer.join();
    saveclose::setFileCloser(nullptr);
    p_duringSave.reset();
    stopRun(p_doc);
    for (const std::string& f : filesIn(trk()))
        files.push_back(trkFile(f));
    const int sent = next.load() - 1;
    std::vector<int> times(static_cast<size_t>(sent) + 1, 0);
    for (const std::string& f : files) {
        const TrkFile file = readTrk(f);
        EXPECT_EQ(0, file.strayRows + file.strayHeaders) << f;
        for (const int v : file.rows()) {
            ASSERT_GE(v, 1) << f;
            ASSERT_LE(v, sent) << f;
            ++times[static_cast<size_t>(v)];
        }
    }
    int twice = 0;
    int missing = 0;
    for (int v = 1; v <= sent; ++v) {
        twice += times[static_cast<size_t>(v)] > 1 ? times[static_cast<size_t>(v)] - 1 : 0;
        missing += times[static_cast<size_t>(v)] == 0 ? 1 : 0;
    }
    EXPECT_EQ(0, twice) << "of " << sent << " datasets in " << files.size() << " files";
    EXPECT_EQ(0, missing) << "of " << sent << " datasets in " << files.size() << " files";
}

// A folder that already holds many files of the capture's name: the next save takes the next free counter,
// however many there are.
TEST_F(SaveRoadsTest, ASaveTakesTheNextFreeNameHoweverManyFilesHoldTheTitle)
{
    setFileOptions(captures_.path(), false, false);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    std::filesystem::create_directories(trk());
    const std::string title = p_doc->GetTitle();
    constexpr int TAKEN = 1200;
    for (int n = 0; n < TAKEN; ++n)
        std::ofstream(trkFile(title + "_" + std::to_string(n) + ".csv")) << "taken\n";
    addData(p_doc, 7, 2);
    command(ID_FILE_SAVE);
    EXPECT_TRUE(boxes_.texts().empty()) << ::testing::PrintToString(boxes_.texts());
    EXPECT_EQ(std::vector<std::vector<int>>{(std::vector<int>{7, 7})},
              readTrk(trkFile(title + "_" + std::to_string(TAKEN) + ".csv")).blocks);
    EXPECT_EQ("taken\n", readText(trkFile(title + "_0.csv")));
}

// Trigger events, each to its own file, while auto-saves fail: the full pool drops the oldest events'
// datasets. The first save that can writes a file for each event that still has datasets, none for those
// that lost all of theirs, and the loss messages count those files.
TEST_F(SaveRoadsTest, AnEventWhoseDatasetsThePoolDroppedWritesNoFile)
{
    const std::string blocker = refusingFolder();
    setFileOptions(blocker, true, true);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeTrigger);
    constexpr int EVENTS = 140;
    constexpr int PER_EVENT = 1000;
    const int kept = StdDocContents::POOL_CAPACITY / PER_EVENT;
    for (int e = 1; e <= EVENTS; ++e)
        rearmingEvent(p_doc, e, PER_EVENT);
    setFileOptions(captures_.path(), true, true);
    stopRun(p_doc);
    // Told in the run's notice of dropped data, whose counts grow: its last text holds the run's count.
    pumpEvents();
    const std::regex emptied("([0-9]+) files? of the capture (was|were) not written");
    int told = 0;
    const std::vector<std::string> dropped = notices_.texts(QTXMngr::NOTICE_DATASETS_DROPPED);
    std::smatch m;
    if (!dropped.empty() && std::regex_search(dropped.back(), m, emptied))
        told = std::stoi(m[1].str());
    EXPECT_EQ(EVENTS - kept, told) << ::testing::PrintToString(dropped);
    std::vector<std::vector<int>> blocks;
    const std::vector<std::string> files = filesIn(trk());
    for (const std::string& f : files) {
        const TrkFile file = readTrk(trkFile(f));
        EXPECT_EQ(1u, file.blocks.size()) << f;
        EXPECT_EQ(0, file.strayRows + file.strayHeaders) << f;
        blocks.insert(blocks.end(), file.blocks.begin(), file.blocks.end());
    }
    std::vector<std::vector<int>> wanted;
    for (int e = EVENTS - kept + 1; e <= EVENTS; ++e)
        wanted.emplace_back(PER_EVENT, e);
    std::sort(blocks.begin(), blocks.end());
    EXPECT_EQ(wanted.size(), blocks.size());
    EXPECT_TRUE(wanted == blocks) << files.size() << " files";
}

// "Already saved in" names the file of this run, not one that an earlier run of the document wrote.
TEST_F(SaveRoadsTest, AlreadySavedNamesTheFileOfTheRunOnScreen)
{
    setFileOptions(captures_.path(), false, false);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    addData(p_doc, 1, 2);
    command(ID_FILE_SAVE);
    stopRun(p_doc);
    const std::vector<std::string> first = filesIn(trk());
    ASSERT_EQ(1u, first.size());
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    addData(p_doc, 2, 2);
    command(ID_FILE_SAVE);
    std::vector<std::string> both = filesIn(trk());
    ASSERT_EQ(2u, both.size());
    both.erase(std::find(both.begin(), both.end(), first[0]));
    EXPECT_EQ(std::vector<std::vector<int>>{(std::vector<int>{2, 2})}, readTrk(trkFile(both[0])).blocks);
    boxes_.requests.clear();
    command(ID_FILE_SAVE);
    EXPECT_EQ(std::vector<std::string>{"Nothing was saved: the data are already saved in " +
                                       trkFile(both[0]) + "."},
              boxes_.texts());
}

// No to the question about a sweep lets it go: the next question, with the sweep still on screen, is not
// about it.
TEST_F(SaveRoadsTest, ADeclinedSweepIsNotOfferedAgain)
{
    setFileOptions(captures_.path(), false, false);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeSweep);
    QTXDataPool pool;
    ASSERT_TRUE(pool.allocate(2, SweepDataset::calcSize(300)));
    ASSERT_TRUE(pool.put(makeSweepDataset(1, 0, 4).get()));
    p_doc->storeSweep(pool);
    stopRun(p_doc);
    boxes_.answers = {IDNO};
    EXPECT_TRUE(p_doc->SaveModified());
    EXPECT_EQ(1u, boxes_.texts().size());
    ASSERT_FALSE(p_doc->getContents()->isEmpty());
    boxes_.requests.clear();
    boxes_.answers = {IDCANCEL};
    EXPECT_TRUE(p_doc->SaveModified());
    EXPECT_TRUE(boxes_.texts().empty()) << ::testing::PrintToString(boxes_.texts());
    EXPECT_TRUE(files_.requests.empty());
}

// File Options > OK with other export columns while a run fills its file: the rows after it start a block
// of their own under the header of the new columns.
TEST_F(SaveRoadsTest, AChangeOfColumnsMidRunStartsABlockWithItsHeader)
{
    setFileOptions(captures_.path(), true, false);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    addData(p_doc, 1, 2);
    p_doc->onTrkData(0);
    SaveFileOpts opts;
    opts.load();
    const int columns[] = {0, 1, 2, 3, 7, 8, 9, 11, 12};  // the defaults but the last
    opts.setCustomOutputOptions(columns, static_cast<int>(std::size(columns)));
    opts.setCustomTrackingOutputEnabled(true);
    ASSERT_TRUE(opts.save());
    addData(p_doc, 2, 2);
    p_doc->onTrkData(0);
    stopRun(p_doc);
    const std::vector<std::string> files = filesIn(trk());
    ASSERT_EQ(1u, files.size());
    const TrkFile file = readTrk(trkFile(files[0]));
    EXPECT_EQ((std::vector<std::vector<int>>{{1, 1}, {2, 2}}), file.blocks);
    EXPECT_EQ(0, file.strayRows + file.strayHeaders);
}

// Another program's File Options > OK with other columns while a save runs (here: while the save checks the
// folder's space): the save writes the columns of the options it loaded, every row under the header of its
// own columns, and the next save starts a block under the new header.
TEST_F(SaveRoadsTest, ASaveWritesTheColumnsOfTheOptionsItLoaded)
{
    setFileOptions(captures_.path(), true, false);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    addData(p_doc, 1, 2);
    p_doc->onTrkData(0);
    bool change = true;
    freespace::setQuery([&change](const std::string&, uint64_t& bytes) {
        bytes = 64ull << 30;
        if (change) {
            change = false;
            SaveFileOpts opts;
            opts.load();
            const int columns[] = {0, 1, 2, 3, 7, 8, 9, 11, 12};
            opts.setCustomOutputOptions(columns, static_cast<int>(std::size(columns)));
            opts.setCustomTrackingOutputEnabled(true);
            EXPECT_TRUE(opts.save());
        }
        return true;
    });
    addData(p_doc, 2, 2);
    p_doc->onTrkData(0);
    ASSERT_FALSE(change);
    addData(p_doc, 3, 2);
    p_doc->onTrkData(0);
    stopRun(p_doc);
    const std::vector<std::string> files = filesIn(trk());
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ((std::vector<std::vector<int>>{{1, 1, 2, 2}, {3, 3}}), readTrk(trkFile(files[0])).blocks);
    const seqtest::CaptureFile file = seqtest::parseCaptureFile(readText(trkFile(files[0])));
    ASSERT_EQ(2u, file.blocks.size());
    for (const seqtest::FileBlock& block : file.blocks) {
        for (const std::string& row : block.rows)
            EXPECT_EQ(seqtest::commas(block.header), seqtest::commas(row)) << block.header << "\n" << row;
    }
}

// A continuous sweep with auto-save while the scanner keeps handing sweeps over, also while every other save
// shows its saving window: each sweep handed over is in the file once, a whole sweep to a block, or told as
// replaced before a save could write it.
TEST_F(SaveRoadsTest, SweepsReplacedDuringTheirSavesAreEachWrittenOnceOrTold)
{
    setFileOptions(captures_.path(), true, false);
    CQTXGUIDoc* p_doc = document();
    command(ID_SWITCH_SP);
    ASSERT_TRUE(p_doc->isSweepMode());
    startRun(p_doc, CQTXGUIDoc::e_smodeSweep);
    p_doc->getSweepContents()->getSweepCfgObj()->setCont(1);
    std::atomic<int> next{0};
    auto handOver = [p_doc, &next] {
        QTXDataPool pool;
        pool.allocate(2, SweepDataset::calcSize(300));
        pool.put(makeSweepDataset(next.fetch_add(1), 0, 4).get());
        p_doc->storeSweep(pool);
    };
    bool fire = false;
    auto p_duringSave = std::make_unique<OnShow>(savingWindow()->widget(), [&] {
        fire = !fire;
        if (fire)
            handOver();
    });
    constexpr int SWEEPS = 200;
    std::atomic<int> handled{0};
    std::thread scanner([&] {
        while (next.load() < SWEEPS) {
            while (next.load() > handled.load() + 2)
                std::this_thread::yield();
            handOver();
        }
    });
    while (next.load() < SWEEPS) {
        pumpEvents();
        handled.store(next.load());
    }
    scanner.join();
    p_duringSave.reset();
    pumpEvents();
    stopRun(p_doc);
    const std::vector<std::string> files = filesIn(captures_.path() + "/SP");
    ASSERT_EQ(1u, files.size());
    const seqtest::CaptureFile file =
        seqtest::parseCaptureFile(readText(captures_.path() + "/SP/" + files[0]));
    std::map<long, int> times;
    for (const seqtest::FileBlock& block : file.blocks) {
        ASSERT_EQ(4u, block.facts.size()) << block.line;
        const long volts = std::lround(block.facts[0].voltage);
        for (const seqtest::FileRow& row : block.facts)
            EXPECT_EQ(volts, std::lround(row.voltage)) << "one sweep per block, at line " << block.line;
        ++times[volts];
    }
    int twice = 0;
    for (const auto& [volts, n] : times)
        twice += n - 1;
    // Told in the run's notice, whose count grows: its last text holds the run's count.
    pumpEvents();
    const std::regex replaced("([0-9]+) sweeps? of the capture (was|were) replaced");
    int told = 0;
    const std::vector<std::string> notices = notices_.texts(QTXMngr::NOTICE_CAPTURES_REPLACED);
    std::smatch m;
    if (!notices.empty() && std::regex_search(notices.back(), m, replaced))
        told = std::stoi(m[1].str());
    EXPECT_EQ(0, twice) << "of " << times.size() << " sweeps in " << file.blocks.size() << " blocks";
    EXPECT_EQ(next.load(), static_cast<int>(times.size()) + told)
        << times.size() << " sweeps in the file, " << told << " told as replaced";
}

// The full pool drops every dataset of a save while the save shows its saving window: no file with a header
// and no rows is left behind, and the datasets that came after wait for the next save.
TEST_F(SaveRoadsTest, ASaveWhoseDatasetsThePoolDroppedLeavesNoFile)
{
    setFileOptions(captures_.path(), false, false);
    CQTXGUIDoc* p_doc = document();
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    addData(p_doc, 1, 3);
    bool once = true;
    auto p_duringSave = std::make_unique<OnShow>(savingWindow()->widget(), [&] {
        if (std::exchange(once, false))
            addData(p_doc, 2, StdDocContents::POOL_CAPACITY);
    });
    command(ID_FILE_SAVE);
    p_duringSave.reset();
    ASSERT_FALSE(once) << "the save showed its saving window";
    EXPECT_TRUE(filesIn(trk()).empty()) << ::testing::PrintToString(filesIn(trk()));
    EXPECT_EQ(StdDocContents::POOL_CAPACITY, p_doc->getStdContents()->getNumPooled());
}

}  // namespace
}  // namespace saveroads
}  // namespace shelltest
