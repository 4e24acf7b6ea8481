// The capture files a document writes: auto-save failures in trigger mode, headers, appends and locks.
#include "CaptureRunFixture.h"
#include "DialogDriving.h"
#include "ShellFixture.h"
#include "support/FileTree.h"
#include "support/ShellPeer.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <dirent.h>

#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdDataset.h"
#include "qtxdocs/DisplayTestUtil.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"

using namespace shell_ids;

namespace shelltest {
namespace {

constexpr const char* INVALID_FOLDER = "Unable to auto-save - invalid save folder.";
constexpr const char* FILE_HEADER = "Firmware Rev,GUI Rev, IP";

int countOf(const std::vector<std::string>& texts, const std::string& wanted)
{
    return static_cast<int>(std::count(texts.begin(), texts.end(), wanted));
}

// Tracking contents whose configuration cannot be read once armed: the export's store fails.
class FailingCfgContents : public StdDocContents {
public:
    void getStdCfg(StdCfgObj& out) override
    {
        if (armed)
            throw std::runtime_error("configuration unreadable");
        StdDocContents::getStdCfg(out);
    }
    bool armed = false;
};

std::vector<std::string> filesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] != '.')
                names.push_back(dir + "/" + e->d_name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

size_t countIn(const std::string& text, const std::string& wanted)
{
    size_t n = 0;
    for (size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1))
        ++n;
    return n;
}

class CaptureFilesTest : public CaptureRunTest {
protected:
    void SetUp() override
    {
        CaptureRunTest::SetUp();
        startApp();
    }

    // A trigger capture of the document, started: the start takes the file options.
    CQTXGUIDoc* triggerDocument()
    {
        CQTXGUIDoc* p_doc = document();
        startRun(p_doc, CQTXGUIDoc::e_smodeTrigger);
        return p_doc;
    }
    // A free run of the document, started.
    CQTXGUIDoc* freeRunDocument()
    {
        CQTXGUIDoc* p_doc = document();
        startRun(p_doc, CQTXGUIDoc::e_smodeFree);
        return p_doc;
    }

    // The dataset, as the analyzer hands it over in the document's run.
    void handOver(CQTXGUIDoc* p_doc) { p_doc->addTrkDataset(runOf(p_doc), *p_ds_, 0, 0); }

    // One ended trigger event with one dataset.
    void triggerEvent(CQTXGUIDoc* p_doc)
    {
        handOver(p_doc);
        p_doc->onTriggerEnd();
    }

    std::string trkFile(const std::string& name) const { return captures_.path() + "/TRK/" + name; }

    // The file exists, starts with the export's header and holds no other.
    void expectOneHeaderAtTheStart(const std::string& name) const
    {
        const std::string text = readText(trkFile(name));
        EXPECT_EQ(0u, text.find(FILE_HEADER)) << name << ":\n" << text.substr(0, 200);
        EXPECT_EQ(1u, countIn(text, FILE_HEADER)) << name;
    }

    std::unique_ptr<StdDataset> p_ds_ = harmonicsDataset(40.0f, 0.7f);
};

TEST_F(CaptureFilesTest, AFailingAutoSaveInTriggerModeWarnsOncePerFailureRunAndKeepsTheData)
{
    // A capture folder that is a regular file: the folders below it can never be made.
    const std::string blocker = captures_.file("blocker");
    const std::string other = captures_.file("other");
    std::ofstream(blocker) << "x";
    std::ofstream(other) << "x";
    setFileOptions(blocker, true, false);
    CQTXGUIDoc* p_doc = triggerDocument();
    // The warning is a notice: further trigger events reach the document while it is up.
    for (int i = 0; i < 7; ++i) {
        triggerEvent(p_doc);
        pumpEvents();
    }
    EXPECT_EQ(1, countOf(notices_.texts(), INVALID_FOLDER)) << ::testing::PrintToString(notices_.texts());
    EXPECT_TRUE(boxes_.texts().empty()) << "an auto-save never waits on the user";
    EXPECT_EQ(7, p_doc->getStdContents()->getNumPooled()) << "every event kept for the next save";

    // Another folder that cannot be made: the options changed, so it is news.
    setFileOptions(other, true, false);
    triggerEvent(p_doc);
    pumpEvents();
    triggerEvent(p_doc);
    pumpEvents();
    EXPECT_EQ(2, countOf(notices_.texts(), INVALID_FOLDER));

    // A folder that works: everything kept is written, then a new failure warns again.
    setFileOptions(captures_.path(), true, false);
    triggerEvent(p_doc);
    EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled());
    setFileOptions(blocker, true, false);
    triggerEvent(p_doc);
    pumpEvents();
    triggerEvent(p_doc);
    pumpEvents();
    EXPECT_EQ(3, countOf(notices_.texts(), INVALID_FOLDER));
}

TEST_F(CaptureFilesTest, ARetitledTriggerRunStartsItsNextFileWithTheHeader)
{
    setFileOptions(captures_.path(), true, false);
    CQTXGUIDoc* p_doc = triggerDocument();
    triggerEvent(p_doc);
    triggerEvent(p_doc);
    // The tool link's next trigger text names the document anew.
    p_doc->SetTitle("ToolA_Lot7_2026-01-02_030405");
    triggerEvent(p_doc);
    triggerEvent(p_doc);
    expectOneHeaderAtTheStart("Capture CSV1_0.csv");
    expectOneHeaderAtTheStart("ToolA_Lot7_2026-01-02_030405_0.csv");
}

TEST_F(CaptureFilesTest, FileSaveDuringAnAutoSavingRunAddsNoHeaderMidFileAndTheNextFileHasOne)
{
    setFileOptions(captures_.path(), true, false);
    CQTXGUIDoc* p_doc = triggerDocument();
    triggerEvent(p_doc);
    handOver(p_doc);
    command(ID_FILE_SAVE);
    EXPECT_EQ(1, ShellPeer::fileCounter(*p_doc));
    triggerEvent(p_doc);
    expectOneHeaderAtTheStart("Capture CSV1_0.csv");
    expectOneHeaderAtTheStart("Capture CSV1_1.csv");
}

// Save As into a file that holds an earlier capture cut off mid-row: the new block starts on a fresh line,
// with its header.
TEST_F(CaptureFilesTest, ASaveAsIntoAFileCutShortStartsItsBlockOnAFreshLine)
{
    struct Case {
        const char* held;  // what an earlier, interrupted save left
        const char* between;
    };
    const Case cases[] = {
        {"Step,Timestamp,\r\n1,20260102 30405.000,-2.4", "\r\n"},
        {"Step,Timestamp,\r\n1,20260102 30405.000,-2.4,\r\n", ""},
        {"Step,Timestamp,\r\n1,20260102 30405.000,-2.4,\n", ""},
    };
    CQTXGUIDoc* p_doc = freeRunDocument();
    int counter = 0;
    for (const Case& c : cases) {
        const std::string path = captures_.file("earlier" + std::to_string(counter++) + ".csv");
        std::ofstream(path, std::ios::binary) << c.held;
        handOver(p_doc);
        files_.answers = {path};
        boxes_.answers = {IDYES};  // add to it
        command(ID_FILE_SAVE_AS);
        const std::string text = readText(path);
        const std::string held = c.held;
        ASSERT_EQ(held, text.substr(0, held.size()));
        const std::string rest = text.substr(held.size());
        EXPECT_EQ(std::string(c.between), rest.substr(0, std::strlen(c.between))) << c.held;
        EXPECT_EQ(std::strlen(c.between), rest.find(FILE_HEADER)) << rest;
    }
}

TEST_F(CaptureFilesTest, AFailedSaveRemovesTheFileItCreatedAndKeepsOneThatWasThere)
{
    FailingCfgContents* p_contents = nullptr;
    CQTXGUIDoc* p_doc = restartWithContents([&] {
        auto p_made = std::make_unique<FailingCfgContents>();
        p_contents = p_made.get();
        return p_made;
    });
    ASSERT_NE(nullptr, p_contents);
    startRun(p_doc, CQTXGUIDoc::e_smodeFree);
    handOver(p_doc);
    // File > Save as the menu sends it, with no events pumped while the contents fail (the view reads them too).
    auto fileSave = [this] { frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0); };
    p_contents->armed = true;
    fileSave();
    EXPECT_EQ(1u, boxes_.texts().size()) << ::testing::PrintToString(boxes_.texts());
    EXPECT_EQ(1, p_contents->getNumPooled());
    struct stat st {};
    EXPECT_NE(0, ::stat(trkFile("Capture CSV1_0.csv").c_str(), &st)) << "size " << st.st_size;

    // The name the save would take holds a file: the save goes to the next one, fails, removes the file it
    // made and leaves the other as it was.
    const std::string held = "Step,Timestamp,\r\n1,20260102 30405.000,\r\n";
    std::ofstream(trkFile("Capture CSV1_0.csv"), std::ios::binary) << held;
    handOver(p_doc);
    fileSave();
    EXPECT_EQ(held, readText(trkFile("Capture CSV1_0.csv")));
    EXPECT_NE(0, ::stat(trkFile("Capture CSV1_1.csv").c_str(), &st)) << "size " << st.st_size;
    EXPECT_EQ(2, p_contents->getNumPooled());
    p_contents->armed = false;
}

TEST_F(CaptureFilesTest, TheFileBeingFilledIsLockedUntilTheRunEndsAndAFileInUseIsNotWritten)
{
    setFileOptions(captures_.path(), true, false);
    CQTXGUIDoc* p_doc = triggerDocument();
    triggerEvent(p_doc);
    const std::string path = trkFile("Capture CSV1_0.csv");
    ASSERT_EQ(0u, readText(path).find(FILE_HEADER));
    EXPECT_FALSE(testfiles::lockableByAnother(path)) << "another instance could append into the run's file";
    triggerEvent(p_doc);
    EXPECT_FALSE(testfiles::lockableByAnother(path));
    stopRun(p_doc);
    EXPECT_TRUE(testfiles::lockableByAnother(path)) << "a later run may append";

    // A Save As into the file while another holder has it in use: nothing written, the cause told, the
    // data kept for later.
    const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_LE(0, other);
    ASSERT_EQ(0, ::flock(other, LOCK_EX | LOCK_NB));
    const std::string before = readText(path);
    startRun(p_doc, CQTXGUIDoc::e_smodeTrigger);
    handOver(p_doc);
    boxes_.requests.clear();
    files_.answers = {path};
    boxes_.answers = {IDYES};  // add to it
    command(ID_FILE_SAVE_AS);
    EXPECT_EQ(before, readText(path));
    EXPECT_EQ(1, countOf(boxes_.texts(),
                         "Incorrect filename.\n" + path + ": the file is in use by another program"))
        << ::testing::PrintToString(boxes_.texts());
    EXPECT_EQ(1, p_doc->getStdContents()->getNumPooled());
    ::close(other);
    files_.answers = {path};
    boxes_.answers = {IDYES};
    command(ID_FILE_SAVE_AS);
    EXPECT_GT(readText(path).size(), before.size());
    EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled());
}

TEST_F(CaptureFilesTest, AVanishedCaptureFolderIsReportedNotMadeAgain)
{
    // The capture folder was on a share that is gone.
    const std::string root = captures_.path() + "/share";
    setFileOptions(root, true, false);
    CQTXGUIDoc* p_doc = freeRunDocument();
    handOver(p_doc);
    command(ID_FILE_SAVE);
    struct stat st {};
    EXPECT_NE(0, ::stat(root.c_str(), &st)) << "the folder was made again";
    EXPECT_EQ(std::vector<std::string>{"WARNING: the set capture folder(" + root +
                                       ")does not exist.\nPlease select another folder."},
              boxes_.texts());
    EXPECT_EQ(1, p_doc->getStdContents()->getNumPooled());
    EXPECT_EQ(0, ShellPeer::fileCounter(*p_doc));
}

// A root folder stored with a "." or ".." level (an older profile, a recalled setup) is refused, with auto-save
// on or off, and the refusal says why, of the save that was refused (File > Save in a box, an auto-save in a
// notice): no save makes a folder anywhere, in the root's own tree or in one that a rewritten level would
// start, and the data stay held for a save once the folder is chosen again.
TEST_F(CaptureFilesTest, AStoredRootWithADotLevelIsRefusedNotRewritten)
{
    ASSERT_EQ(0, ::mkdir((captures_.path() + "/a").c_str(), 0700));
    const std::string roots[] = {captures_.path() + "/a/..", captures_.path() + "/./a",
                                 captures_.path() + "/a/../a"};
    CQTXGUIDoc* p_doc = freeRunDocument();
    handOver(p_doc);
    // What earlier windows said as they closed is not this test's: shown before the test looks.
    getNotifier().postMessage(UWM_SHOW_WARNING_MSG, QTXMngr::WARNING_TEXT_WAITING, 0);
    pumpEvents();
    for (const bool autoSave : {true, false}) {
        for (const std::string& root : roots) {
            SCOPED_TRACE(root + (autoSave ? ", auto-save on" : ", auto-save off"));
            boxes_.requests.clear();
            notices_.told.clear();
            setFileOptions(root, autoSave, false);
            command(ID_FILE_SAVE);
            EXPECT_FALSE(p_doc->AutoSave());
            pumpEvents();
            const std::string why = "the capture folder " + root +
                                    " has a \".\" or \"..\" level, which could lead outside the folder it "
                                    "names: choose another one in File > File Options.";
            EXPECT_EQ(std::vector<std::string>{"The data were not saved: " + why}, boxes_.texts());
            EXPECT_EQ(autoSave ? std::vector<std::string>{"Unable to auto-save: " + why}
                               : std::vector<std::string>{},
                      notices_.texts());
            EXPECT_EQ(std::vector<std::string>{captures_.path() + "/a"}, filesIn(captures_.path()));
            EXPECT_TRUE(filesIn(captures_.path() + "/a").empty());
            EXPECT_EQ(1, p_doc->getStdContents()->getNumPooled());
            EXPECT_EQ(0, ShellPeer::fileCounter(*p_doc));
        }
    }
    setFileOptions(captures_.path() + "/a", true, false);
    command(ID_FILE_SAVE);
    EXPECT_EQ(1, ShellPeer::fileCounter(*p_doc));
    EXPECT_EQ(1u, filesIn(captures_.path() + "/a/TRK").size());
}

TEST_F(CaptureFilesTest, ASweepOrRecordAlreadySavedIsNotSavedAgain)
{
    struct Case {
        int mode;
        const char* folder;
    };
    for (const Case& c : {Case{CQTXGUIDoc::e_smodeSweep, "/SP"}, Case{CQTXGUIDoc::e_smodeTd, "/TD"}}) {
        SCOPED_TRACE(c.folder);
        setFileOptions(captures_.path(), true, false);
        CQTXGUIDoc* p_doc = document();
        boxes_.answers = {IDYES};  // the data of the last mode go
        startRun(p_doc, c.mode);
        boxes_.answers.clear();
        // One complete capture, as the analyzer hands it over.
        auto capture = [&](int k) {
            QTXDataPool pool;
            ASSERT_TRUE(pool.allocate(2, SweepDataset::calcSize(300)));
            if (c.mode == CQTXGUIDoc::e_smodeSweep) {
                ASSERT_TRUE(pool.put(makeSweepDataset(k, 0, 4).get()));
                p_doc->storeSweep(pool);
            } else {
                ASSERT_TRUE(pool.put(makeTdDataset(k, 0, 4).get()));
                p_doc->storeTd(pool);
            }
        };
        capture(0);
        // Stop: the scan-stopped save writes it.
        stopRun(p_doc);
        const std::string dir = captures_.path() + c.folder;
        std::vector<std::string> files = filesIn(dir);
        ASSERT_EQ(1u, files.size());
        const std::string saved = readText(files[0]);
        ASSERT_NE("", saved);
        // File > Save has nothing left to add.
        command(ID_FILE_SAVE);
        EXPECT_EQ(files, filesIn(dir));
        EXPECT_EQ(saved, readText(files[0]));
        // A new capture is news.
        startRun(p_doc, c.mode);
        capture(1);
        command(ID_FILE_SAVE);
        size_t total = 0;
        for (const std::string& f : filesIn(dir))
            total += readText(f).size();
        EXPECT_GT(total, saved.size());
        stopRun(p_doc);
    }
}

// The roads that stop a running acquisition and drop its data: Recall Setup, and the apply that File
// Options > OK posts (also with nothing changed).
TEST_F(CaptureFilesTest, ARoadThatStopsTheScanSavesOrOffersTheDataBeforeDroppingThem)
{
    struct Case {
        const char* name;
        bool autoSave;
        bool recallSetup;
    };
    const Case cases[] = {
        {"recall setup, auto-save", true, true},
        {"recall setup, no auto-save", false, true},
        {"file options, auto-save", true, false},
        {"file options, no auto-save", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        setFileOptions(root.path(), c.autoSave, true);
        CQTXGUIDoc* p_doc = freeRunDocument();
        for (int i = 0; i < 3; ++i)
            handOver(p_doc);
        p_doc->onDataRefresh();
        const std::string title = p_doc->GetTitle();
        boxes_.requests.clear();
        boxes_.answers = {IDNO};
        if (c.recallSetup) {
            if (CQTXGUIDoc::passGate({p_doc}))
                p_doc->onRecallSetup();
        } else {
            // OK stores what the dialog shows: auto-save as the case has it (the dialog shows it with naming).
            inNextModal([&c](CDialog& d) {
                check(d, CSaveFileDlg::IDC_ENABLE_NAMING, true);
                check(d, CSaveFileDlg::IDC_ENABLE_AUTO_SAVE, c.autoSave);
                click(d, CSaveFileDlg::IDC_OK);
            });
            command(ID_FILE_OPTIONS);
        }
        const std::vector<std::string> files = filesIn(root.path() + "/TRK");
        if (c.autoSave) {
            EXPECT_EQ(std::vector<std::string>{root.path() + "/TRK/" + title + "_0.csv"}, files);
            EXPECT_EQ(0u, readText(root.path() + "/TRK/" + title + "_0.csv").find(FILE_HEADER));
            EXPECT_EQ(0, countOf(boxes_.texts(), "Save changes to " + title + "?"));
        } else {
            EXPECT_TRUE(files.empty());
            EXPECT_EQ(1, countOf(boxes_.texts(), "Save changes to " + title + "?"))
                << ::testing::PrintToString(boxes_.texts());
        }
        boxes_.answers.clear();
        p_doc->getStdContents()->clearPool();
        p_doc->SetModifiedFlag(FALSE);
    }
}

TEST_F(CaptureFilesTest, AStartThatAbortsTheRunningScanSavesItsRestFirst)
{
    setFileOptions(captures_.path(), true, true);
    CQTXGUIDoc* p_doc = freeRunDocument();
    for (int i = 0; i < 3; ++i)
        handOver(p_doc);
    const std::string title = p_doc->GetTitle();
    boxes_.answers = {IDYES, IDYES};  // abort it; clear its data for the new mode
    p_doc->startSweep();
    QTXMngr::getInstance()->setPendingCommand(0);
    EXPECT_EQ("Abort the currently running data acquisition?", boxes_.texts().at(0));
    const std::string text = readText(trkFile(title + "_0.csv"));
    EXPECT_EQ(0u, text.find(FILE_HEADER));
    EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled());
}

}  // namespace
}  // namespace shelltest
