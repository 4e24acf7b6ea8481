// The capture document: its menu texts, the main frame's event router, the display refresh limits and saving.
#include <sys/stat.h>

#include "CaptureRunFixture.h"
#include "ShellFixture.h"
#include "ToldLosses.h"

#include <filesystem>
#include <mutex>

#include "qtx/source/StdDataset.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/graph/PETimeGraph.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/ui/LossLedger.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CArcMsgDlg.h"
#include "support/DocumentClock.h"
#include "support/DocumentIds.h"
#include "support/FolderFreeSpace.h"
#include "support/WarningTexts.h"
#include "support/ShellPeer.h"

using namespace shell_ids;

namespace shelltest {
namespace {

class RecordingTarget : public NotifyTarget {
public:
    void postMessage(UINT message, WPARAM wParam, LPARAM) override
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (message == WM_COMMAND)
            codes.push_back(HIWORD(wParam));
    }
    std::vector<WORD> taken()
    {
        std::lock_guard<std::mutex> hold(mutex);
        std::vector<WORD> out;
        out.swap(codes);
        return out;
    }
    std::mutex mutex;
    std::vector<WORD> codes;
};

int64_t g_now = 0;
int64_t testClock()
{
    return g_now;
}

class DocumentTest : public CaptureRunTest {
protected:
    void SetUp() override
    {
        CaptureRunTest::SetUp();
        g_now = 0;
        documentclock::setClock(&testClock);
        startApp();
    }
    void TearDown() override
    {
        getNotifier().setFrame(frame());
        documentclock::setClock(nullptr);
        CaptureRunTest::TearDown();
    }
};

TEST_F(DocumentTest, StartItemsNameTheModeAndReadOnly)
{
    CQTXGUIDoc* p_doc = document();
    struct Case {
        int mode;
        bool readOnly;
        UINT id;
        const char* text;
        bool radio;
    };
    const Case cases[] = {
        {0, false, ID_MODE_START, "&Start Free Run (TRK)", true},
        {0, true, ID_MODE_START, "&Start Free Run (TRK) (RO)", true},
        {1, false, ID_MODE_START, "&Start Free Run (TRK)", false},
        {1, true, ID_MODE_START_TRIGGER, "&Start Trigger (RO)", true},
        {2, false, ID_MODE_START, "&Start Spectral Search (SP)", true},
        {3, false, ID_MODE_START, "&Start Time Domain (TD)", true},
    };
    for (const Case& c : cases) {
        p_doc->setScanMode(c.mode);
        QTXMngr::getInstance()->setReadOnlyMode(c.readOnly);
        const MenuMarks ui = menuMarks(p_doc, c.id);
        EXPECT_EQ(c.text, ui.text) << c.mode << c.readOnly;
        EXPECT_EQ(c.radio, ui.radio) << c.mode << c.readOnly;
    }
    QTXMngr::getInstance()->setReadOnlyMode(false);
    // A trigger run's mark does not stay on Start Trigger once the window measures sweeps or time domain.
    for (const int mode : {2, 3}) {
        p_doc->setScanMode(mode);
        EXPECT_FALSE(menuMarks(p_doc, ID_MODE_START_TRIGGER, true).radio) << mode;
    }

    // Options buttons by mode; read-only mode only in the tracking modes.
    p_doc->setScanMode(2);
    EXPECT_FALSE(menuMarks(p_doc, ID_TOOL_TRK_OPTIONS).enabled);
    EXPECT_TRUE(menuMarks(p_doc, ID_TOOL_SP_OPTIONS).enabled);
    EXPECT_FALSE(menuMarks(p_doc, ID_TOOL_TD_OPTIONS).enabled);
    EXPECT_FALSE(menuMarks(p_doc, ID_MODE_READ_ONLY).enabled);
    EXPECT_TRUE(menuMarks(p_doc, ID_SWITCH_SP).radio);
    p_doc->setScanMode(0);
    EXPECT_TRUE(menuMarks(p_doc, ID_TOOL_TRK_OPTIONS).enabled);
    EXPECT_TRUE(menuMarks(p_doc, ID_MODE_READ_ONLY).enabled);
    EXPECT_TRUE(menuMarks(p_doc, ID_SWITCH_TRK).radio);
    EXPECT_TRUE(menuMarks(p_doc, ID_SCAN_FREE_RUN).radio);
    EXPECT_FALSE(menuMarks(p_doc, ID_SCAN_TRIGGER).radio);
}

TEST_F(DocumentTest, RouterHandsEventsToTheirDocumentOnly)
{
    CQTXGUIDoc* p_doc = document();
    const WORD id = p_doc->getDocId();
    EXPECT_FALSE(p_doc->IsModified());
    frame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, DN_DATA_REFRESH), 0);
    EXPECT_TRUE(p_doc->IsModified());

    // A document that has gone: the frame's own part of 152 only.
    frame()->SetMessageText("something");
    frame()->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id + 100), DN_SCAN_STOPPED), 0);
    EXPECT_EQ("Ready", framePane(0));

    // 126 without a document shows the transient window (pop-up on by default).
    frame()->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id + 100), DN_TRANSIENT_DETECTED), 0);
    EXPECT_TRUE(programWindow<CArcMsgDlg>()->IsWindowVisible());
    std::string text;
    programWindow<CArcMsgDlg>()->getText(text);
    EXPECT_EQ(0u, text.find("Transient detected!"));

    // The scan-started event hides it again.
    frame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, DN_SCAN_STARTED), 0);
    EXPECT_FALSE(programWindow<CArcMsgDlg>()->IsWindowVisible());
}

TEST_F(DocumentTest, CommandWhoseIdEqualsADocumentIdIsAnOrdinaryCommand)
{
    closeApp();
    documentids::setLast(static_cast<uint16_t>(ID_CONNECTION_CLOSE - 1));
    startApp();
    ASSERT_EQ(ID_CONNECTION_CLOSE, document()->getDocId());
    frame()->SendMessage(WM_COMMAND, ID_CONNECTION_CLOSE, 0);
    pumpEvents();
    // The user's Close ran: an event of the closed link starts no reconnection.
    command(ID_COMM_EVENT);
    EXPECT_FALSE(statusBox()->IsWindowVisible());
    EXPECT_NE("Reconnecting to the QTX2 receiver...", framePane(0));
}

TEST_F(DocumentTest, DocumentIdsRunFromOneTo65535AndAround)
{
    closeApp();
    documentids::setLast(65534);
    startApp();
    EXPECT_EQ(65535, document()->getDocId());
    command(ID_FILE_NEW_CTRL_N);
    ASSERT_EQ(2u, app_->GetDocuments().size());
    EXPECT_EQ(1, dynamic_cast<CQTXGUIDoc*>(app_->GetDocuments()[1])->getDocId());
    EXPECT_EQ("Capture CSV2", app_->GetDocuments()[1]->GetTitle());
}

TEST_F(DocumentTest, TrackingRefreshWaitsForTheDisplayPeriodAndAtLeast100Ms)
{
    CQTXGUIDoc* p_doc = document();
    ASSERT_NO_FATAL_FAILURE(startRun(p_doc, CQTXGUIDoc::e_smodeFree));
    const unsigned run = runOf(p_doc);
    RecordingTarget posts;
    getNotifier().setTarget(&posts);
    std::unique_ptr<StdDataset> p_ds = harmonicsDataset(40.0f, 0.7f);
    StdDataset& ds = *p_ds;
    const std::vector<WORD> refresh = {DN_DATA_REFRESH, DN_TRK_REFRESH};
    struct Step {
        int periodMs;
        int64_t now;
        bool refreshed;
    };
    const Step steps[] = {
        {20, 1000, true},   {20, 1050, false},  {20, 1099, false}, {20, 1100, true},
        {500, 1500, false}, {500, 1599, false}, {500, 1600, true}, {500, 2100, true},
    };
    for (const Step& s : steps) {
        g_now = s.now;
        p_doc->addTrkDataset(run, ds, 0, s.periodMs);
        EXPECT_EQ(s.refreshed ? refresh : std::vector<WORD>{}, posts.taken())
            << s.periodMs << " ms at " << s.now;
    }
    EXPECT_EQ(8, static_cast<int>(p_doc->getStdContents()->getNumSamples()));

    // Runs are numbered from 1: a dataset of run 0 is no capture's, and is counted as one that came late.
    g_now = 3000;
    p_doc->addTrkDataset(0, ds, 0, 20);
    EXPECT_EQ(8, static_cast<int>(p_doc->getStdContents()->getNumSamples()));
    EXPECT_EQ(std::vector<WORD>{}, posts.taken());
    EXPECT_EQ(1u, toldCount(LossLedger::e_late, takeLastNotice(QTXMngr::NOTICE_LATE_DATASETS)));

    // Outside the tracking modes the dataset is dropped.
    p_doc->setScanMode(2);
    p_doc->addTrkDataset(run, ds, 0, 20);
    EXPECT_EQ(8, static_cast<int>(p_doc->getStdContents()->getNumSamples()));
}

// Each start names the capture with the stored run number plus one; at the largest number the
// field holds, the name goes on to the next one and the stored number stays.
TEST_F(DocumentTest, RunTitleAfterTheLargestRunNumber)
{
    for (const auto& [run, suffix] : {std::pair<int, std::string>{7, "_Run8"},
                                      {2147483646, "_Run2147483647"},
                                      {2147483647, "_Run2147483648"}}) {
        SaveFileOpts opts;
        opts.load();
        opts.setHeaderEnabled(true);
        opts.setRun(run);
        ASSERT_TRUE(opts.save());
        document()->setRunTitle();
        const std::string title = document()->GetTitle();
        ASSERT_GE(title.size(), suffix.size());
        EXPECT_EQ(suffix, title.substr(title.size() - suffix.size())) << title;
        opts.load();
        EXPECT_EQ(run, opts.getRun());
    }
}

// The auto-saves of a run append to its file and only the save that starts a file writes the header; File >
// Save ends the file, and the next save starts the next one with its header.
TEST_F(DocumentTest, SavesAppendAndOnlyANewFileGetsTheHeader)
{
    EXPECT_EQ(1u, CQTXGUIDoc::requiredMB(100));
    EXPECT_EQ(2u, CQTXGUIDoc::requiredMB(7000));
    setFileOptions(captures_.path(), true);
    CQTXGUIDoc* p_doc = document();
    std::unique_ptr<StdDataset> p_ds = harmonicsDataset(40.0f, 0.7f);
    StdDataset& ds = *p_ds;
    const std::string path = captures_.path() + "/TRK/Capture CSV1_0.csv";
    p_doc->getStdContents()->addDataset(ds);
    const bool saved = p_doc->AutoSave();
    pumpEvents();
    ASSERT_TRUE(saved) << ::testing::PrintToString(boxes_.texts());
    const std::string first = readText(path);
    ASSERT_EQ(0u, first.find("Firmware Rev,GUI Rev, IP"));
    p_doc->getStdContents()->addDataset(ds);
    ASSERT_TRUE(p_doc->AutoSave());
    const std::string both = readText(path);
    ASSERT_GT(both.size(), first.size());
    EXPECT_EQ(first, both.substr(0, first.size()));
    EXPECT_EQ(std::string::npos, both.find("Firmware Rev", first.size())) << "no second header";
    EXPECT_FALSE(p_doc->IsModified());

    // Nothing waiting: nothing is written.
    EXPECT_FALSE(p_doc->AutoSave());
    EXPECT_EQ(both, readText(path));

    p_doc->getStdContents()->addDataset(ds);
    command(ID_FILE_SAVE);
    const std::string ended = readText(path);
    ASSERT_GT(ended.size(), both.size());
    EXPECT_EQ(std::string::npos, ended.find("Firmware Rev", both.size())) << "no header mid-file";
    p_doc->getStdContents()->addDataset(ds);
    ASSERT_TRUE(p_doc->AutoSave());
    EXPECT_EQ(ended, readText(path));
    EXPECT_EQ(0u, readText(captures_.path() + "/TRK/Capture CSV1_1.csv").find("Firmware Rev,GUI Rev, IP"));
}

TEST_F(DocumentTest, SaveAsChecksTheChosenFilesFolder)
{
    std::vector<std::string> asked;
    freespace::setQuery([&](const std::string& folder, uint64_t& bytes) {
        asked.push_back(folder);
        bytes = 64ull << 30;
        return true;
    });
    CQTXGUIDoc* p_doc = document();
    std::unique_ptr<StdDataset> p_ds = harmonicsDataset(40.0f, 0.7f);
    StdDataset& ds = *p_ds;
    p_doc->getStdContents()->addDataset(ds);
    TempDir elsewhere;
    files_.answers = {elsewhere.file("chosen.csv")};
    command(ID_FILE_SAVE_AS);
    ASSERT_EQ(1u, files_.requests.size());
    EXPECT_EQ("Capture.csv", files_.requests[0].fileName);
    EXPECT_EQ((std::vector<std::string>{"CSV Files (*.csv)", "All Files (*.*)"}),
              fileDialogTypeList(files_.requests[0]));
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(elsewhere.path() + "/", asked[0]);
    EXPECT_EQ(0u, readText(elsewhere.file("chosen.csv")).find("Firmware Rev,GUI Rev, IP"));

    // Low space there: nothing written, and the file this attempt did not create stays as it was.
    const std::string kept = readText(elsewhere.file("chosen.csv"));
    freespace::setQuery([](const std::string&, uint64_t& bytes) {
        bytes = 0;
        return true;
    });
    p_doc->getStdContents()->addDataset(ds);
    files_.answers = {elsewhere.file("chosen.csv")};
    boxes_.answers = {IDYES, IDOK};  // add the data at its end; the space warning
    command(ID_FILE_SAVE_AS);
    EXPECT_EQ(kept, readText(elsewhere.file("chosen.csv")));
}

// In sweep mode only a sweep is saved: tracking data waiting in the pool give File > Save, auto-save and Save
// As nothing to write.
TEST_F(DocumentTest, SweepSavesAreGatedOnTheSweepContents)
{
    setFileOptions(captures_.path(), true);
    CQTXGUIDoc* p_doc = document();
    p_doc->setScanMode(2);
    std::unique_ptr<StdDataset> p_ds = harmonicsDataset(40.0f, 0.7f);
    p_doc->getStdContents()->addDataset(*p_ds);
    command(ID_FILE_SAVE);
    EXPECT_EQ(std::vector<std::string>{CQTXGUIDoc::NOTHING_TO_SAVE_TEXT}, boxes_.texts());
    EXPECT_FALSE(p_doc->AutoSave());
    command(ID_FILE_SAVE_AS);
    EXPECT_TRUE(files_.requests.empty());
    struct stat st {};
    EXPECT_NE(0, ::stat((captures_.path() + "/SP").c_str(), &st));
    EXPECT_NE(0, ::stat((captures_.path() + "/TRK").c_str(), &st));
}

// Closing a capture document stops the receiver's acquisition, a trigger capture's as a free run's: no
// acquisition is left running for a window that is gone.
TEST_F(DocumentTest, ClosingADocumentStopsItsCaptureWhateverItsMode)
{
    frame()->OnConnectionOpen();
    pumpEvents();
    ASSERT_TRUE(QTXMngr::getInstance()->isConnected());
    for (const UINT start : {ID_SCAN_TRIGGER, ID_SCAN_FREE_RUN}) {
        SCOPED_TRACE(start == ID_SCAN_TRIGGER ? "trigger" : "free run");
        if (document() == nullptr)
            command(ID_FILE_NEW_CTRL_N);
        ASSERT_NE(nullptr, document());
        command(start);
        ASSERT_TRUE(waitFor([&] { return document()->isScanning(); }));
        ASSERT_TRUE(QTXMngr::getInstance()->isScanning());
        document()->SetModifiedFlag(FALSE);
        boxes_.answers = {IDNO};  // whatever the capture gathered
        command(ID_FILE_CLOSE);
        ASSERT_EQ(nullptr, document());
        pumpEvents();
        EXPECT_FALSE(QTXMngr::getInstance()->isScanning());
        QTXMngr::getInstance()->stopScan();
    }
}

// The main frame hands a trigger's begin and its end each to its own handler: the begin starts the time plot
// afresh, the end closes the event's file (each trigger event to its own file), in the order they came.
TEST_F(DocumentTest, ATriggerThatBeginsAndEndsShowsTheBeginThenTheEnd)
{
    SaveFileOpts save;
    save.load();
    save.setTriggersToSeparateFiles(true);
    ASSERT_TRUE(save.save());
    CQTXGUIDoc* p_doc = document();
    RecordingTarget held;
    getNotifier().setTarget(&held);  // the start's request to connect goes nowhere
    command(ID_SCAN_TRIGGER);
    getNotifier().setFrame(frame());
    ASSERT_EQ(CQTXGUIDoc::e_smodeTrigger, p_doc->getScanMode());
    command(ID_VIEW_TIME_PLOT_TRK);
    auto* p_plot = static_cast<PETimeGraph*>(ShellPeer::graph(*view(), CQTXGUIView::e_graphStdTime));
    ASSERT_NE(nullptr, p_plot);
    ASSERT_EQ(0, ShellPeer::fileCounter(*p_doc));

    p_plot->setNumPlotted(5);
    p_doc->TriggerBegin("Arc 1");
    pumpEvents();
    EXPECT_EQ(0, p_plot->getNumPlotted()) << "the begin starts the time plot afresh";
    EXPECT_EQ(0, ShellPeer::fileCounter(*p_doc)) << "the event has not ended";

    p_plot->setNumPlotted(5);
    p_doc->TriggerEnd(true);
    pumpEvents();
    EXPECT_EQ(5, p_plot->getNumPlotted()) << "the end leaves the plot as it is";
    EXPECT_EQ(1, ShellPeer::fileCounter(*p_doc)) << "the ended event's file is closed";
}

// The next event's datasets that arrive while the ended one waits for its save are kept aside up to a
// limit; each one past it is counted and told, one warning holding the count.
TEST_F(DocumentTest, ANextEventsDatasetsPastTheHeldLimitAreCountedAndTold)
{
    QTXMngr* p_mngr = QTXMngr::getInstance();
    CQTXGUIDoc* p_doc = document();
    ASSERT_NO_FATAL_FAILURE(startRun(p_doc, CQTXGUIDoc::e_smodeTrigger));
    const unsigned run = runOf(p_doc);
    RecordingTarget held;
    getNotifier().setTarget(&held);
    std::string text;
    while (takeWarningText(*p_mngr, text)) {
    }
    std::unique_ptr<StdDataset> p_ds = harmonicsDataset(40.0f, 0.7f);
    p_doc->TriggerEnd(true);  // nothing pumped: the end waits for its save
    for (size_t i = 0; i < CQTXGUIDoc::MAX_HELD_DATASETS; ++i)
        p_doc->addTrkDataset(run, *p_ds, 0, 20);
    EXPECT_FALSE(takeWarningText(*p_mngr, text)) << "at the limit: " << text;
    p_doc->addTrkDataset(run, *p_ds, 0, 20);
    p_doc->addTrkDataset(run, *p_ds, 0, 20);
    ASSERT_TRUE(takeWarningText(*p_mngr, text));
    EXPECT_NE(std::string::npos, text.find(": 2 datasets lost since the start.")) << text;
    EXPECT_FALSE(takeWarningText(*p_mngr, text)) << "one warning holds the count: " << text;
    getNotifier().setFrame(frame());
}

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

// Every regular file under the folder, by its full path.
std::vector<std::string> filesUnder(const std::string& folder)
{
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            out.push_back(entry.path().string());
    return out;
}

TEST_F(DocumentTest, TriggerDescriptionsNeverLeaveTheDataFolder)
{
    // The data folder sits deep in the scratch folder, so a path that climbs out of it stays visible here.
    const std::string root = captures_.path() + "/home/a/b/c/d";
    std::filesystem::create_directories(root);
    SaveFileOpts opts;
    opts.load();
    opts.setRootDir(root);
    opts.setAutoSaveEnabled(true);
    ASSERT_TRUE(opts.save());
    const std::string descriptions[] = {
        "../../../../tmp/x<?>y", "/etc/x", "a\nb<?>c",    std::string(300, 'w'),
        "\xFF\xFE<?>\xC3",       "..<?>.", "%s%n<?>%s%n",
    };
    CQTXGUIDoc* p_doc = document();
    std::unique_ptr<StdDataset> p_ds = harmonicsDataset(40.0f, 0.7f);
    size_t written = 0;
    for (const std::string& text : descriptions) {
        for (const bool toolLink : {false, true}) {
            SCOPED_TRACE(::testing::PrintToString(text) + (toolLink ? " with the tool link" : ""));
            const std::string title = p_doc->buildTriggerTitle(text, toolLink);
            EXPECT_EQ(std::string::npos, title.find('/'));
            EXPECT_LE(title.size(), 255u);
            p_doc->SetTitle(title);
            p_doc->getStdContents()->addDataset(*p_ds);
            command(ID_FILE_SAVE);
            p_doc->getStdContents()->addDataset(*p_ds);
            EXPECT_TRUE(p_doc->AutoSave());
            pumpEvents();
            written += 2;
            const std::vector<std::string> files = filesUnder(captures_.path());
            EXPECT_EQ(written, files.size()) << ::testing::PrintToString(boxes_.texts());
            for (const std::string& file : files) {
                EXPECT_EQ(0u, file.find(root + "/")) << file;
                EXPECT_EQ(std::string::npos, file.find("/../")) << file;
                const std::string name = std::filesystem::path(file).filename().string();
                EXPECT_LE(name.size(), 255u) << file;
            }
            for (const auto& f : filesUnder(captures_.path()))
                std::filesystem::remove(f);
            written = 0;
        }
    }
}

TEST_F(DocumentTest, PlainTriggerDescriptionsKeepTheirTitleAndFolders)
{
    CQTXGUIDoc* p_doc = document();
    const std::string title = p_doc->buildTriggerTitle("ToolA<?>Lot7", true);
    EXPECT_EQ(0u, title.find("ToolA_Lot7_2")) << title;
    EXPECT_EQ(std::string("ToolA_Lot7_").size() + 17, title.size()) << title;
    p_doc->SetTitle(title);
    std::unique_ptr<StdDataset> p_ds = harmonicsDataset(40.0f, 0.7f);
    p_doc->getStdContents()->addDataset(*p_ds);
    command(ID_FILE_SAVE);
    EXPECT_EQ(0u, readText(captures_.path() + "/ToolA/Lot7/TRK/" + title + "_0.csv").find("Firmware Rev"));
    const std::string plain = p_doc->buildTriggerTitle("Lot 7 (w3) #2", false);
    EXPECT_EQ(0u, plain.find("Lot 7 (w3) #2_2")) << plain;
}

// Names that Windows and SMB shares refuse: none of these characters, no control character.
bool nameShareTakes(const std::string& name)
{
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || std::string("\\:*?\"<>|").find(c) != std::string::npos)
            return false;
    return true;
}

TEST_F(DocumentTest, TriggerTitledNamesHoldNothingAShareRefuses)
{
    CQTXGUIDoc* p_doc = document();
    std::unique_ptr<StdDataset> p_ds = harmonicsDataset(40.0f, 0.7f);
    for (const bool toolLink : {false, true}) {
        SCOPED_TRACE(toolLink ? "with the tool link" : "without the tool link");
        const std::string title = p_doc->buildTriggerTitle("Tool:A>1<?>Lot*7?|\"w\"", toolLink);
        EXPECT_TRUE(nameShareTakes(title)) << title;
        p_doc->SetTitle(title);
        p_doc->getStdContents()->addDataset(*p_ds);
        command(ID_FILE_SAVE);
        const std::vector<std::string> files = filesUnder(captures_.path());
        ASSERT_EQ(1u, files.size()) << ::testing::PrintToString(boxes_.texts());
        const std::string below = files[0].substr(captures_.path().size() + 1);
        EXPECT_TRUE(nameShareTakes(below)) << below;
        std::filesystem::remove(files[0]);
    }
    // The title is the file name: a description without such characters keeps it exactly.
    const std::string plain = p_doc->buildTriggerTitle("Tool A-1<?>Lot 7", true);
    EXPECT_EQ(0u, plain.find("Tool A-1_Lot 7_2")) << plain;
}

}  // namespace
}  // namespace shelltest
