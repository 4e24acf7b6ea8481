// The roads by which a capture reaches its files, read back from the files on disk and the messages shown:
// which file a run's rows go to, where each block's header stands, the locks that keep other programs out,
// and what the user is told when a save writes nothing or fails.
#include "ShellFixture.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#include "qtx/source/StdDataset.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/ShellIds.h"

using namespace shell_ids;

namespace shelltest {
namespace {

// A tracking CSV file as a reader sees it: its blocks, each opened by the revision header and its column
// header, with the harmonic-1 volts of every row (the tests give each event or run its own volts); rows
// and column headers that stand outside such a block are counted apart.
struct TrkFile {
    std::vector<std::vector<int>> blocks;
    int strayRows = 0;
    int strayHeaders = 0;

    std::vector<int> rows() const
    {
        std::vector<int> all;
        for (const auto& b : blocks)
            all.insert(all.end(), b.begin(), b.end());
        return all;
    }
};

TrkFile readTrk(const std::string& path)
{
    TrkFile file;
    std::istringstream in(readText(path));
    bool revision = false;
    bool inBlock = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("Firmware Rev", 0) == 0) {
            revision = true;
            inBlock = false;
        } else if (line.rfind("Step,", 0) == 0) {
            if (revision)
                file.blocks.emplace_back();
            else
                ++file.strayHeaders;
            inBlock = revision;
            revision = false;
        } else if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) && !revision) {
            std::vector<std::string> fields;
            std::istringstream row(line);
            for (std::string f; std::getline(row, f, ',');)
                fields.push_back(f);
            if (!inBlock || fields.size() < 6)
                ++file.strayRows;
            else
                file.blocks.back().push_back(static_cast<int>(std::lround(std::stod(fields[5]))));
        }
    }
    return file;
}

std::vector<std::string> filesIn(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether another holder could take the file's exclusive lock now.
bool lockableByAnother(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return locked;
}

// Swallows the posts of a start (its request to connect), so that no connection is made.
class NullTarget : public NotifyTarget {
public:
    void postMessage(UINT, WPARAM, LPARAM) override {}
};

class SaveRoadsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        startApp();
    }
    void TearDown() override
    {
        getNotifier().setFrame(frame());
        ShellTest::TearDown();
    }

    static void setFileOptions(const std::string& root, bool autoSave, bool separateFiles)
    {
        SaveFileOpts opts;
        opts.load();
        opts.setRootDir(root);
        opts.setAutoSaveEnabled(autoSave);
        opts.setTriggersToSeparateFiles(separateFiles);
        ASSERT_TRUE(opts.save());
    }

    // A run as the user starts it (free run or trigger), acquiring as after the receiver's first trigger
    // information; no receiver is asked.
    void startRun(CQTXGUIDoc* p_doc, int mode)
    {
        NullTarget none;
        getNotifier().setTarget(&none);
        if (mode == CQTXGUIDoc::e_smodeTrigger)
            p_doc->startTrigger();
        else
            p_doc->startFreeRun();
        QTXMngr::getInstance()->setPendingCommand(0);
        p_doc->onTriggerInfo();
        getNotifier().setFrame(frame());
        ASSERT_EQ(mode, p_doc->getScanMode());
    }

    // Mode > Stop and the scan-stopped event that follows it.
    static void stopRun(CQTXGUIDoc* p_doc)
    {
        p_doc->OnScanStop();
        p_doc->onScanStopped();
    }

    // Datasets as the analyzer hands them over, harmonic 1 at the given volts.
    static void addData(CQTXGUIDoc* p_doc, int volts, int count = 1)
    {
        const std::unique_ptr<StdDataset> p_ds = harmonicsDataset(static_cast<float>(volts), 0.5f);
        for (int i = 0; i < count; ++i)
            p_doc->getStdContents()->addDataset(*p_ds);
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
    ASSERT_FALSE(lockableByAnother(runFile));

    TempDir elsewhere;
    addData(p_doc, 2);
    files_.answers = {elsewhere.file("copy.csv")};
    command(ID_FILE_SAVE_AS);
    EXPECT_EQ(std::vector<std::vector<int>>{{2}}, readTrk(elsewhere.file("copy.csv")).blocks);
    EXPECT_FALSE(lockableByAnother(runFile)) << "another program could write into the run's file";
    EXPECT_TRUE(lockableByAnother(elsewhere.file("copy.csv")));

    addData(p_doc, 3);
    p_doc->onTriggerEnd();
    EXPECT_FALSE(lockableByAnother(runFile));
    stopRun(p_doc);
    EXPECT_TRUE(lockableByAnother(runFile));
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

}  // namespace
}  // namespace shelltest
