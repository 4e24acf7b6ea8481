// The roads by which a capture reaches its files, read back from the files on disk and the messages shown:
// which file a run's rows go to, where each block's header stands, the locks that keep other programs out,
// and what the user is told when a save writes nothing or fails.
#include "CaptureRunFixture.h"
#include "DialogDriving.h"
#include "ShellFixture.h"
#include "support/FileTree.h"
#include "TrkCsvReader.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdDataset.h"
#include "qtxdocs/DisplayTestUtil.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"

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

// A file-size limit (ulimit -f) for the life of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

// The close of a save's file fails with EIO while failing is set (a share that reports a lost write-back).
bool g_closeFails = false;
int failingClose(int fd)
{
    ::close(fd);
    if (!g_closeFails)
        return 0;
    errno = EIO;
    return -1;
}

class SaveRoadsTest : public CaptureRunTest {
protected:
    void SetUp() override
    {
        CaptureRunTest::SetUp();
        startApp();
    }
    void TearDown() override
    {
        CQTXGUIDoc::setFileCloser(nullptr);
        g_closeFails = false;
        getNotifier().setFrame(frame());
        CaptureRunTest::TearDown();
    }

    // A re-arming trigger capture's event: its data, its end, then the re-arm (scan stopped, trigger
    // information) in the order the analyzer posts them.
    static void rearmingEvent(CQTXGUIDoc* p_doc, int volts, int count = 1)
    {
        addData(p_doc, volts, count);
        p_doc->onTriggerEnd();
        p_doc->onScanStopped();
        p_doc->onTriggerInfo();
    }

    std::string trk() const { return captures_.path() + "/TRK"; }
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
    startRun(p_a, CQTXGUIDoc::e_smodeFree);
    startRun(p_b, CQTXGUIDoc::e_smodeFree);
    p_a->SetTitle("TRK_2026-01-02_030405_Run1");
    p_b->SetTitle("TRK_2026-01-02_030405_Run1");
    addData(p_a, 1, 2);
    addData(p_b, 2, 3);
    p_a->onTrkData(0);
    p_b->onTrkData(0);
    addData(p_a, 1, 1);
    addData(p_b, 2, 1);
    stopRun(p_a);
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
    CQTXGUIDoc::setFileCloser(&failingClose);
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
        EXPECT_EQ((std::vector<std::string>{(c.closeFails ? failed : tooLarge) + path + ": " + cause}),
                  boxes_.texts());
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

    struct Case {
        int mode;
        const char* folder;
        const char* what;
    };
    for (const Case& c :
         {Case{CQTXGUIDoc::e_smodeSweep, "/SP/", "sweep"}, Case{CQTXGUIDoc::e_smodeTd, "/TD/", "record"}}) {
        SCOPED_TRACE(c.what);
        p_doc->setScanMode(c.mode);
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
    const std::string blocker = captures_.file("blocker");
    std::ofstream(blocker) << "x";  // a capture folder that is a file: no folder can be made below it
    for (const bool separate : {false, true}) {
        SCOPED_TRACE(separate ? "separate files" : "one file");
        TempDir root;
        setFileOptions(blocker, true, separate);
        CQTXGUIDoc* p_doc = document();
        startRun(p_doc, CQTXGUIDoc::e_smodeTrigger);
        boxes_.requests.clear();
        for (int event = 1; event <= 4; ++event)
            rearmingEvent(p_doc, event, 2);
        EXPECT_EQ(8, p_doc->getStdContents()->getNumPooled());
        EXPECT_EQ(std::vector<std::string>{"Unable to auto-save - invalid save folder."}, boxes_.texts());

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
// and every such loss is told with its count.
TEST_F(SaveRoadsTest, DatasetsAFullPoolDropsAreReportedEachTime)
{
    const std::string blocker = captures_.file("blocker");
    std::ofstream(blocker) << "x";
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
    EXPECT_EQ(std::vector<std::string>{"Unable to auto-save - invalid save folder."}, boxes_.texts());
    boxes_.requests.clear();
    rearmingEvent(p_doc, 2, 4);
    EXPECT_EQ(std::vector<std::string>{dropped(3)}, boxes_.texts());
    boxes_.requests.clear();
    rearmingEvent(p_doc, 3, 2);
    EXPECT_EQ(std::vector<std::string>{dropped(2)}, boxes_.texts());
    EXPECT_EQ(StdDocContents::POOL_CAPACITY, p_doc->getStdContents()->getNumPooled());
}

// Trigger events that end while a save's warning is open each get their own file, and File > Save during
// that warning says why it writes nothing.
TEST_F(SaveRoadsTest, EventsEndingWhileASaveWarnsEachGetTheirOwnFile)
{
    const std::string blocker = captures_.file("blocker");
    std::ofstream(blocker) << "x";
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
    boxes_.onShow = nullptr;
    EXPECT_EQ(
        (std::vector<std::string>{"Unable to auto-save - invalid save folder.", CQTXGUIDoc::SAVE_BUSY_TEXT}),
        boxes_.texts());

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
    if (p_doc->confirmRecallSetup())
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

}  // namespace
}  // namespace saveroads
}  // namespace shelltest
