// The program against a stand-in host that reports transients on its own and, in its hostile mode, fills
// every description with separators, "..", "<?>", format directives, CSV punctuation, line breaks, control
// characters and invalid UTF-8: the transient window, the record files, free runs, triggered captures and
// auto-save all stay inside the data folder, and every CSV file keeps the columns of its header.
#include "RealInput.h"
#include "gui/pagesdialogs/LayoutChecks.h"
#include "ShellFixture.h"

#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <set>

#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/docfmt/CsvRows.h"
#include "qtx2gui/source/regopts/AppOpts.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/CaptureNotices.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CArcMsgDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CConnectionDlg.h"
#include "support/TransientPlans.h"
#include "support/TriggerPlans.h"

using namespace shell_ids;
namespace fs = std::filesystem;

namespace shelltest {
namespace {

// Every path under the folder (files and folders), relative to it.
std::set<std::string> listing(const std::string& folder)
{
    std::set<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        out.insert(fs::relative(entry.path(), folder).string());
    return out;
}

std::vector<std::string> csvFilesUnder(const std::string& folder)
{
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".csv")
            out.push_back(entry.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The lines of a file without their line ends.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Each block of a capture file (blocks are separated by empty lines) starts with its header line; the first
// row has the header's fields and no later row has more.
void expectRowsKeepTheirHeadersColumns(const std::string& path)
{
    SCOPED_TRACE(path);
    const std::vector<std::string> lines = linesOf(readText(path));
    ASSERT_FALSE(lines.empty());
    size_t columns = 0;
    bool first = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) {
            columns = 0;
            continue;
        }
        const size_t n = csvrows::splitFields(lines[i]).size();
        // The first row has the header's columns; a later one may end early (a transient record's later
        // samples), but never holds more.
        if (columns == 0) {
            columns = n;
            first = true;
        } else if (first) {
            ASSERT_EQ(columns, n) << "line " << i + 1 << ": " << lines[i];
            first = false;
        } else {
            ASSERT_LE(n, columns) << "line " << i + 1 << ": " << lines[i];
        }
    }
}

class HostRecordsE2eTest : public ShellTest {
protected:
    // The host of the test, in place of the fixture's plain one.
    void restartHost(const StandInHostOptions& options)
    {
        host_->stop();
        StandInHostOptions opts = options;
        opts.port = 0;
        host_ = std::make_unique<StandInHost>(opts);
        host_->start();
        seedDemoSetup(host_->port(), 1);
    }
    size_t arcFiles(const std::string& folder) { return csvFilesUnder(folder).size(); }
};

// The transient window says what became of the records, "Data saved to your specified location on disk." only
// when their files were written; and it stays closable while the capture tells of lost records, its OK
// answering the first click. Message boxes are the real ones here.
TEST_F(HostRecordsE2eTest, TheTransientWindowSaysWhatBecameOfTheRecordsAndStaysClosable)
{
    struct Case {
        const char* name;
        bool transientFolder;  // set (to a folder that is not there), or not set at all
        const char* says;  // what the window says after "Transient detected!\r\n", from its start
        bool lost;
    };
    const Case cases[] = {
        {"no transient folder", false,
         "No transient folder is set: the record was not saved and stays on the receiver.", false},
        {"both folders refuse", true,
         "The record is lost: it could not be saved to your specified location. It could not be saved to ",
         true},
    };
    const MessageBoxHook recorder = setMessageBoxHook({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GUIArcCfgObj cfg;
        cfg.setDefaults();
        cfg.setSaveDataEn(true);
        cfg.setBaseDir(c.transientFolder ? captures_.path() + "/missing" : "");
        Persistent store;
        cfg.toProps(store.getProperties());
        ASSERT_TRUE(store.saveProperties(GUIArcCfgObj::SECTION));
        std::filesystem::create_directories(captures_.path() + "/a");
        setFileOptions(captures_.path() + "/a/..", false);  // the data folder refuses the record too
        startApp();
        connect();
        ModalWatch watch;
        command(ID_MODE_START);
        ASSERT_TRUE(waitFor([&] { return document()->getStdContents()->getNumSamples() >= 2; }));
        host_->injectArcRecord();
        CArcMsgDlg* p_arc = programWindow<CArcMsgDlg>();
        ASSERT_TRUE(waitFor([&] { return p_arc->IsWindowVisible() != FALSE; }));
        std::string text;
        p_arc->getText(text);
        EXPECT_EQ(0u, text.find(std::string("Transient detected!\r\n") + c.says)) << text;
        EXPECT_EQ(std::string::npos, text.find("Data saved to your specified location on disk.")) << text;
        // All of it shows: the window grows with what it has to say, the box and OK below the text.
        const std::vector<std::string> cut = layoutcheck::pageFaults(CArcMsgDlg::CAPTION, p_arc->widget());
        EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
        if (c.lost) {
            NoticeWindows* p_notices = &noticeWindows_;
            ASSERT_TRUE(waitFor([&] {
                CMsgBoxDlg* p_wnd = p_notices->window(QTXMngr::WARNING_ARC_RECORDS_LOST);
                return p_wnd != nullptr && p_wnd->IsWindowVisible() != FALSE;
            }));
            EXPECT_NE(std::string::npos, p_notices->text(QTXMngr::WARNING_ARC_RECORDS_LOST)
                                             .find("Transient records lost in this scan: "));
        }
        CWnd* p_ok = p_arc->GetDlgItem(IDOK);
        ASSERT_NE(nullptr, p_ok);
        const QRect button = p_ok->widget()->rect();
        clickAt(p_ok->widget(), button.center());
        EXPECT_TRUE(waitFor([&] { return p_arc->IsWindowVisible() == FALSE; }, 3000)) << "the window closes";
        EXPECT_EQ(0, watch.boxes) << "the capture raised a box";
        command(ID_MODE_STOP);
        closeApp();
    }
    setMessageBoxHook(recorder);
}

// Records their transient folder refuses go to the data folder: the folder's notice says how many went there
// in the capture, its count growing in its one window, and it goes once a record reaches its folder again.
TEST_F(HostRecordsE2eTest, TheTransientFolderNoticeCountsTheRecordsKeptElsewhereAndGoesWithTheFolderBack)
{
    const std::string folder = captures_.path() + "/arcs";
    const std::string data = captures_.path() + "/data";
    GUIArcCfgObj cfg;
    cfg.setDefaults();
    cfg.setSaveDataEn(true);
    cfg.setBaseDir(folder);
    Persistent store;
    cfg.toProps(store.getProperties());
    ASSERT_TRUE(store.saveProperties(GUIArcCfgObj::SECTION));
    std::filesystem::create_directories(data);
    setFileOptions(data, false);
    startApp();
    connect();
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return document()->getStdContents()->getNumSamples() >= 2; }));
    NoticeWindows* p_notices = &noticeWindows_;
    const auto noticeShown = [&] {
        CMsgBoxDlg* p_wnd = p_notices->window(QTXMngr::NOTICE_TRANSIENT_FOLDER);
        return p_wnd != nullptr && p_wnd->IsWindowVisible() != FALSE;
    };
    for (int kept = 1; kept <= 3; ++kept) {
        SCOPED_TRACE(kept);
        host_->injectArcRecord();
        const std::string count =
            "Transient records kept outside their folder in this scan: " + std::to_string(kept) + ".";
        EXPECT_TRUE(waitFor([&] {
            return noticeShown() &&
                   p_notices->text(QTXMngr::NOTICE_TRANSIENT_FOLDER).find(count) != std::string::npos;
        })) << p_notices->text(QTXMngr::NOTICE_TRANSIENT_FOLDER);
        EXPECT_EQ(static_cast<size_t>(kept), arcFiles(data));
    }
    std::filesystem::create_directories(folder);
    host_->injectArcRecord();
    EXPECT_TRUE(waitFor([&] { return arcFiles(folder) == 1 && !noticeShown(); }))
        << "the notice stayed after a record reached its folder";
    EXPECT_EQ(3u, arcFiles(data));
    command(ID_MODE_STOP);
}

TEST_F(HostRecordsE2eTest, TransientsTheHostReportsOnItsOwnReachTheWindowAndTheirFiles)
{
    StandInHostOptions opts;
    opts.arcPeriodMs = 150;
    opts.arcDescriptions = {"W12<?>R7<?>x", "Lot 9"};
    restartHost(opts);
    const std::string arcs = captures_.path() + "/arcs";
    ASSERT_TRUE(testplans::saveArcFolder(arcs));
    startApp();
    connect();
    command(ID_MODE_START);
    CArcMsgDlg* p_arc = programWindow<CArcMsgDlg>();
    ASSERT_TRUE(waitFor([&] { return arcFiles(arcs) >= 4 && p_arc->IsWindowVisible() != FALSE; }));
    // The receiver reports no more transients, and the stop comes once every record it reported is saved: a stop
    // between a transient's records would leave the others on the receiver, and say so.
    host_->setArcPeriod(0);
    ASSERT_TRUE(waitFor([&] {
        return host_->pendingArcRecords() == 0 && arcFiles(arcs) == host_->production().arc;
    })) << arcFiles(arcs)
        << " of " << host_->production().arc << " records saved";
    command(ID_MODE_STOP);
    std::string text;
    p_arc->getText(text);
    EXPECT_EQ("Transient detected!\r\nData saved to your specified location on disk.", text);

    int split = 0;
    int plain = 0;
    for (const std::string& path : csvFilesUnder(arcs)) {
        SCOPED_TRACE(path);
        EXPECT_EQ(fs::path(arcs), fs::path(path).parent_path());
        const std::string name = fs::path(path).filename().string();
        const std::vector<std::string> lines = linesOf(readText(path));
        ASSERT_GE(lines.size(), 2u);
        const std::vector<std::string> header = csvrows::splitFields(lines[0]);
        ASSERT_EQ(24u, header.size());
        const std::vector<std::string> first = csvrows::splitFields(lines[1]);
        ASSERT_EQ(header.size(), first.size());
        expectRowsKeepTheirHeadersColumns(path);
        if (first[6] == "W12<?>R7<?>x") {
            // Only the first "<?>" joins the parts; the second is kept, made safe for a file name.
            EXPECT_EQ(0u, name.find("Arc_W12_R7___x_")) << name;
            ++split;
        } else {
            EXPECT_EQ("Lot 9", first[6]);
            EXPECT_EQ(0u, name.find("Arc_Lot 9_")) << name;
            ++plain;
        }
    }
    EXPECT_GE(split, 1);
    EXPECT_GE(plain, 1);
}

struct HostileCase {
    const char* name;
    bool toolLink;
};

class HostileHostE2eTest : public HostRecordsE2eTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileHostE2eTest, FreeRunTriggeredCaptureAndAutoSaveStayInsideTheDataFolder)
{
    StandInHostOptions opts;
    opts.hostile = true;
    opts.arcPeriodMs = 250;
    restartHost(opts);
    TriggerOpts trig;
    ASSERT_TRUE(testplans::saveVoltageTrigger(false, trig));
    // The data folder sits deep in the scratch folder, so anything written beside it shows in the listing.
    const std::string data = captures_.path() + "/home/user/data";
    fs::create_directories(data);
    SaveFileOpts save;
    save.load();
    save.setRootDir(data);
    save.setHeaderEnabled(GetParam().toolLink);  // without the link, the description itself names the file
    save.setAutoSaveEnabled(true);
    save.setTriggersToSeparateFiles(true);
    ASSERT_TRUE(save.save());
    ASSERT_TRUE(testplans::saveArcFolder(data + "/arcs"));
    const std::set<std::string> before = listing(captures_.path());

    startApp();
    connect();
    ASSERT_TRUE(waitFor([&] { return framePane(0) == "Connected to the QTX2."; }));
    // The stand-in host answers the wafer trigger (the tool link); a receiver without it is a stored flag of 0.
    if (!GetParam().toolLink) {
        AppOpts app;
        app.setIsTL(false);
        ASSERT_TRUE(app.saveIsTL());
        QTXMngr::getInstance()->loadAppOpts();
    }
    ASSERT_EQ(GetParam().toolLink, QTXMngr::getInstance()->isTL());
    // A free run with transients.
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] {
        return document()->getStdContents()->getNumSamples() >= 10 && arcFiles(data + "/arcs") >= 2;
    }));
    command(ID_MODE_STOP);
    ASSERT_TRUE(waitFor([&] { return !document()->isScanning(); }));
    // Triggered captures: two single events with the host's hostile descriptions, each ending its acquisition.
    CQTXGUIDoc* p_doc = document();
    for (int event = 0; event < 2; ++event) {
        SCOPED_TRACE(event);
        boxes_.answers = {IDYES};  // a new acquisition clears the document
        command(ID_MODE_START_TRIGGER);
        ASSERT_TRUE(waitFor([&] { return p_doc->isScanning(); })) << ::testing::PrintToString(boxes_.texts());
        host_->setOutputLevel(10.0);
        ASSERT_TRUE(waitFor([&] { return p_doc->getTriggerState() == 1; }));
        host_->setOutputLevel(1.0);
        ASSERT_TRUE(waitFor([&] { return p_doc->getTriggerState() == 2 && !p_doc->isScanning(); }));
    }
    pumpEvents();

    for (const std::string& path : listing(captures_.path())) {
        if (before.count(path) != 0)
            continue;
        EXPECT_EQ(0u, path.find("home/user/data/")) << "written outside the data folder: " << path;
        EXPECT_EQ(std::string::npos, path.find("/../")) << path;
    }
    const std::vector<std::string> files = csvFilesUnder(data);
    size_t captures = 0;
    for (const std::string& path : files) {
        expectRowsKeepTheirHeadersColumns(path);
        if (path.find("/arcs/") == std::string::npos)
            ++captures;
    }
    EXPECT_GE(files.size() - captures, 2u) << "transient records";
    EXPECT_GE(captures, 2u) << "auto-saved captures of the free run and the trigger events";
}

INSTANTIATE_TEST_SUITE_P(HostRecords, HostileHostE2eTest,
                         ::testing::Values(HostileCase{"WithoutTheToolLink", false},
                                           HostileCase{"WithTheToolLink", true}),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shelltest
