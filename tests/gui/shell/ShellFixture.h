// The whole program in the test process: the stand-in host in-process on an ephemeral port, a registry file
// of the test's own seeded with the demo setup (the one the run command uses), every message box, file dialog
// and popup answered through the window layer's hooks, and the application started as main() starts it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PanePaints.h"
#include "TrkCsvReader.h"
#include "gui/GuiTestSupport.h"
#include "gui/StandInConnection.h"
#include "support/ReachabilityCheck.h"
#include "platform/registry/RegistryTestUtil.h"
#include "marncomm/source/MCTypes.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx/source/StdCfgAttr.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx2gui/platform/window/CCmdTarget.h"
#include "qtx2gui/platform/window/CCmdUI.h"
#include "qtx2gui/platform/window/CDocTemplate.h"
#include "support/PopupMenuHooks.h"
#include "qtx2gui/platform/window/CStatusBar.h"
#include "qtx2gui/platform/window/CToolBar.h"
#include "qtx2gui/platform/window/WindowRegistry.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/ui/CMainFrame.h"
#include "qtx2gui/source/ui/CQTXGUIApp.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/CaptureNotices.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CConnectionDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CStaticMsgBoxDlg.h"
#include "qtx2gui/source/ui/qtxview/CChildFrame.h"
#include "qtx2gui/source/ui/qtxview/CQTXGUIView.h"
#include "qtx2gui/source/ui/qtxview/StdTableView.h"
#include "qtx2host/lib/StandInHost.h"
#include "support/TrackingContents.h"
#include "support/FolderFreeSpace.h"
#include "support/FileDialogHooks.h"
#include "support/NoticeObservers.h"
#include "support/ImageDC.h"
#include "support/LastModes.h"

namespace shelltest {

// The demo setup: the connection to the stand-in host, a tracking configuration of 13.56 MHz with its
// second and third harmonics recorded at the display data rate the Free Run page shows by default (so that
// the first capture is what the page says, over either kind of link), a time-plot series and a Smith-chart
// series, written with the records' own property forms into the running instance's sections.
inline void seedDemoSetup(int port, int timeInterval)
{
    ConnectionOpts conn;
    conn.setConnType(0);
    conn.setTCPIP("127.0.0.1", port);
    conn.setReconnect(1);
    conn.setTimeInterval(timeInterval);
    ASSERT_TRUE(conn.save());

    StdCfgObj cfg;
    StdFundamental fund;
    fund.Freq = 13560000;
    fund.StateFreq[0] = 13560000;
    fund.HarmSel = 0x7;  // the fundamental, its second and its third harmonic
    cfg.setNumFundamentals(0);
    ASSERT_TRUE(cfg.addFundamental(fund));
    FreeRunOpts pageDefaults;
    pageDefaults.setDefaults();
    cfg.setDataUpdateRate(pageDefaults.getDisplayDataRate());
    Persistent std;
    cfg.toProps(std.getProperties());
    ASSERT_TRUE(std.saveProperties("StdCfg"));

    PESubsetList time;
    time.setSection("TimeGraphSS");
    time.addSubset("13.56: 1: 1: Voltage", 1000, 4, 13560000, 0, 1);
    ASSERT_TRUE(time.save());
    PESubsetList smith;
    smith.setSection("SmithChartSS");
    smith.addSubset("Signal 13.56: 1: 1", 1000, 7, 13560000, 0, 1);
    ASSERT_TRUE(smith.save());
}

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The process-wide registry file of the shell tests (the profile takes its path once).
inline const std::string& registryPath()
{
    static TempDir dir;
    static const std::string path = [] {
        const std::string p = dir.file("registry.reg");
        ::setenv("QTX2_REGISTRY", p.c_str(), 1);
        ::setenv("QTX2_INSTANCE_DIR", dir.file("slots").c_str(), 1);
        return p;
    }();
    return path;
}

// A tracking dataset of 13.56 MHz and its 2nd and 3rd harmonics, measured (state 1), with the given voltage
// and current on the fundamental, divided by the harmonic number on the harmonics when they fall with it.
inline std::unique_ptr<StdDataset> harmonicsDataset(float volts, float amps, bool fallWithHarmonic = true)
{
    auto p_ds = std::make_unique<StdDataset>(3);
    for (uint8_t h = 1; h <= 3; ++h) {
        StdRecord rec{};
        rec.fundamental = 1;
        rec.harmonic = h;
        rec.state = 1;
        rec.frequency = 13560000u * h;
        rec.voltage = fallWithHarmonic ? volts / h : volts;
        rec.current = fallWithHarmonic ? amps / h : amps;
        p_ds->addRecord(&rec);
    }
    return p_ds;
}

inline bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The texts the table draws for the dataset the view shows.
inline std::vector<std::string> tableTexts(CQTXGUIView* p_view)
{
    ImageDC dc(1400, 600);
    p_view->OnDraw(&dc);
    std::vector<std::string> texts;
    for (const DrawnText& t : dc.texts())
        texts.push_back(t.text);
    return texts;
}

// The value under the table's "Dataset" header cell (the header row's cell, then one row of cells further).
inline int datasetNumberIn(const std::vector<std::string>& texts)
{
    const auto it = std::find(texts.begin(), texts.end(), "Dataset");
    const size_t i = static_cast<size_t>(it - texts.begin()) + StdTableView::NUM_COLS;
    if (it == texts.end() || i >= texts.size())
        return -1;
    return std::atoi(texts[i].c_str());
}

// What a window's update handler makes of one menu item: its radio mark, whether it is enabled, its text.
struct MenuMarks : CCmdUI {
    void Enable(BOOL on) override
    {
        enabled = on != FALSE;
        m_bEnableChanged = true;
    }
    void SetCheck(int check) override { radio = check != 0; }
    void SetRadio(BOOL on) override { radio = on != FALSE; }
    void SetText(const std::string& t) override { text = t; }
    bool enabled = true;
    bool radio = false;
    std::string text;
};

// `marked`: the item's mark before the update, as a menu item keeps it from the last one.
inline MenuMarks menuMarks(CCmdTarget* p_target, UINT id, bool marked = false)
{
    MenuMarks ui;
    ui.radio = marked;
    ui.m_nID = id;
    CmdRequest request;
    request.kind = CmdRequest::Update;
    request.ui = &ui;
    p_target->OnCmdMsg(id, request);
    return ui;
}

// The graph the view shows, as its View menu marks it: Table (the tracking table or the sweep's peaks), Time Plot
// (the sweep graph in sweep mode), Smith Chart, or the time-domain plot (whose Markers... item is enabled while
// it shows, the tracking items then unmarked); -1 when the menu marks none.
inline int shownGraph(CQTXGUIView* p_view)
{
    if (p_view == nullptr)
        return -1;
    if (menuMarks(p_view, shell_ids::ID_VIEW_TABLE_TRK).radio)
        return CQTXGUIView::e_graphTable;
    if (menuMarks(p_view, shell_ids::ID_VIEW_SMITH_CHART).radio)
        return CQTXGUIView::e_graphSmith;
    const MenuMarks plot = menuMarks(p_view, shell_ids::ID_VIEW_TIME_PLOT_TRK);
    if (plot.radio)
        return plot.text == "&Sweep (SP)" ? CQTXGUIView::e_graphSweep : CQTXGUIView::e_graphStdTime;
    if (menuMarks(p_view, shell_ids::ID_VIEW_MARKERS).enabled)
        return CQTXGUIView::e_graphTd;
    return -1;
}

// Answers popups with a queue of commands (0 when empty) and records them.
class PopupRecorder {
public:
    PopupRecorder()
    {
        previous_ = setPopupMenuHook([this](const PopupRequest& r) {
            requests.push_back(r);
            if (answers.empty())
                return 0u;
            const UINT a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~PopupRecorder() { setPopupMenuHook(previous_); }
    std::vector<PopupRequest> requests;
    std::deque<UINT> answers;

private:
    PopupMenuHook previous_;
};

// Records the notices of running captures as the main frame raises them (kind and text).
class NoticeRecorder {
public:
    NoticeRecorder()
    {
        previous_ = noticeobservers::setObserver(
            [this](int kind, const std::string& text) { told.emplace_back(kind, text); });
    }
    ~NoticeRecorder() { noticeobservers::setObserver(previous_); }
    NoticeRecorder(const NoticeRecorder&) = delete;
    NoticeRecorder& operator=(const NoticeRecorder&) = delete;

    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& [kind, text] : told)
            out.push_back(text);
        return out;
    }
    std::vector<std::string> texts(int kind) const
    {
        std::vector<std::string> out;
        for (const auto& [k, text] : told)
            if (k == kind)
                out.push_back(text);
        return out;
    }
    std::vector<std::pair<int, std::string>> told;

private:
    noticeobservers::Observer previous_;
};

// The program's capture notice windows (caption CaptureNotices::CAPTION) by kind and owner, as the user sees
// them. A notice window is made by the first notice of its kind and owner: the one that appears with that notice
// is its window. Learns of each notice through noticeRaised (NoticeObservers.cpp); a notice raised before the
// windows of a program are forgotten (forget) belongs to that program.
class NoticeWindows {
public:
    NoticeWindows()
    {
        previous_ =
            noticeobservers::setOwnedObserver([this](int kind, unsigned owner, const std::string& text) {
                noted(kind, owner);
                if (previous_)
                    previous_(kind, owner, text);
            });
    }
    ~NoticeWindows() { noticeobservers::setOwnedObserver(previous_); }
    NoticeWindows(const NoticeWindows&) = delete;
    NoticeWindows& operator=(const NoticeWindows&) = delete;

    // The program that made the windows is gone.
    void forget() { firsts_.clear(); }

    // The window of the kind and owner (null before its first notice).
    CMsgBoxDlg* window(int kind, unsigned owner = 0) const
    {
        const Key key(kind, owner);
        for (size_t i = 0; i < firsts_.size(); ++i) {
            if (firsts_[i].key != key)
                continue;
            const std::set<CMsgBoxDlg*> after = i + 1 < firsts_.size() ? firsts_[i + 1].before : all();
            for (CMsgBoxDlg* p_wnd : after)
                if (firsts_[i].before.count(p_wnd) == 0)
                    return p_wnd;
            return nullptr;
        }
        return nullptr;
    }
    // The text the window shows, whether or not it is on show ("" before its first notice).
    std::string text(int kind, unsigned owner = 0) const
    {
        CMsgBoxDlg* p_wnd = window(kind, owner);
        return p_wnd != nullptr ? p_wnd->GetDlgItemText(CMsgBoxDlg::IDC_MESSAGE) : std::string();
    }
    // How many notice windows are on show.
    static int visible()
    {
        int n = 0;
        for (CMsgBoxDlg* p_wnd : all())
            n += p_wnd->IsWindowVisible() != FALSE ? 1 : 0;
        return n;
    }
    // The kinds that have a window, in ascending order.
    std::vector<int> kinds() const
    {
        std::set<int> out;
        for (const First& f : firsts_)
            out.insert(f.key.first);
        return std::vector<int>(out.begin(), out.end());
    }

    // Every notice window of the program, on show or not.
    static std::set<CMsgBoxDlg*> all()
    {
        std::set<CMsgBoxDlg*> out;
        for (QWidget* p_widget : QApplication::allWidgets()) {
            auto* p_wnd = dynamic_cast<CMsgBoxDlg*>(WindowRegistry::instance().find(p_widget));
            if (p_wnd != nullptr && p_wnd->widget() == p_widget &&
                p_wnd->GetWindowText() == CaptureNotices::CAPTION)
                out.insert(p_wnd);
        }
        return out;
    }

private:
    using Key = std::pair<int, unsigned>;
    struct First {
        Key key;
        std::set<CMsgBoxDlg*> before;  // the notice windows there were before it was raised
    };
    void noted(int kind, unsigned owner)
    {
        const Key key(kind, owner);
        for (const First& f : firsts_)
            if (f.key == key)
                return;
        firsts_.push_back({key, all()});
    }

    std::vector<First> firsts_;
    noticeobservers::OwnedObserver previous_;
};

// Answers file dialogs with a queue of paths (cancel when empty) and records the requests.
class FileDialogRecorder {
public:
    FileDialogRecorder()
    {
        previous_ = setFileDialogHook([this](const FileDialogRequest& r) -> std::optional<std::string> {
            requests.push_back(r);
            if (answers.empty())
                return std::nullopt;
            std::string a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~FileDialogRecorder() { setFileDialogHook(previous_); }
    std::vector<FileDialogRequest> requests;
    std::deque<std::string> answers;

private:
    FileDialogHook previous_;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::remove(registryPath().c_str());
        setInstanceNum(0);
        setReachabilityCheck([](const char*) { return 0; });
        QTXMngr* p_mngr = QTXMngr::getInstance();
        // The manager outlives each test's program: it starts as a fresh program's does, with no trigger
        // text left from an earlier test's capture.
        p_mngr->setTriggerText("");
        // Nor a notice an earlier test's program left waiting (its announcement went to a window now gone).
        int kind = 0;
        std::string text;
        bool withdrawn = false;
        while (p_mngr->takeNotice(kind, text, &withdrawn)) {
        }
        freespace::setQuery([](const std::string&, uint64_t& bytes) {
            bytes = 64ull << 30;
            return true;
        });
        StandInHostOptions opts;
        opts.port = 0;
        host_ = std::make_unique<StandInHost>(opts);
        host_->start();
        ASSERT_GT(host_->port(), 0);
        seedDemoSetup(host_->port(), 1);
        SaveFileOpts save;
        save.load();
        save.setRootDir(captures_.path());
        save.setAutoSaveEnabled(false);
        ASSERT_TRUE(save.save());
        // Nor a mode or graph an earlier test's program chose last: the windows start as a fresh program's do.
        lastmodes::setGraphType(CQTXGUIView::e_graphTable);
        lastmodes::setScanMode(CQTXGUIDoc::e_smodeFree);
        // A start an earlier test made while disconnected would run again at this test's connection.
        QTXMngr::getInstance()->setPendingCommand(0);
    }

    void TearDown() override
    {
        closeApp();
        trackingcontents::setMaker(nullptr);
        freespace::setQuery(nullptr);
        QTXMngr::getInstance()->disconnect();
        if (host_)
            host_->stop();
        setReachabilityCheck(nullptr);
    }

    // Starts the program as main() does (without its event loop).
    void startApp()
    {
        app_ = std::make_unique<CQTXGUIApp>();
        ASSERT_TRUE(app_->InitInstance());
        frame()->widget()->resize(1100, 760);
        frame()->widget()->show();
        pumpEvents();
        AfxRunIdleUpdate();
    }

    // The program started anew (with the registry as it is), its capture windows holding their tracking data
    // in what `maker` makes; its window's document.
    CQTXGUIDoc* restartWithContents(trackingcontents::Maker maker)
    {
        closeApp();
        trackingcontents::setMaker(std::move(maker));
        startApp();
        return document();
    }

    void closeApp()
    {
        if (!app_)
            return;
        if (app_->m_pMainWnd != nullptr && app_->m_pMainWnd->GetSafeHwnd() != nullptr)
            app_->m_pMainWnd->DestroyWindow();
        pumpEvents();
        flushDeferredDeletes();
        app_->m_pMainWnd = nullptr;
        app_.reset();
        p_connDlg_ = nullptr;
        noticeWindows_.forget();
        pumpEvents();
    }

    CMainFrame* frame() const { return static_cast<CMainFrame*>(app_->m_pMainWnd); }
    // The program's window of type W that is made, shown or hidden (the main window's status windows and
    // dialogs are made with it); null when none is.
    template <class W>
    static W* programWindow()
    {
        for (QWidget* p_widget : QApplication::allWidgets())
            if (auto* p_wnd = dynamic_cast<W*>(WindowRegistry::instance().find(p_widget)))
                return p_wnd;
        return nullptr;
    }
    // The program's window of type W with this caption.
    template <class W>
    static W* programWindow(const std::string& caption)
    {
        for (QWidget* p_widget : QApplication::allWidgets())
            if (auto* p_wnd = dynamic_cast<W*>(WindowRegistry::instance().find(p_widget));
                p_wnd != nullptr && p_wnd->widget() == p_widget && p_wnd->GetWindowText() == caption)
                return p_wnd;
        return nullptr;
    }
    // The main window's status windows, by their captions: the saving window the capture documents show while
    // they write, the trigger status and the signal status; and the connection's status box.
    static CMsgBoxDlg* savingWindow() { return programWindow<CMsgBoxDlg>("QTX2 Saving Data Status"); }
    static CMsgBoxDlg* triggerStatusWindow() { return programWindow<CMsgBoxDlg>("QTX2 Trigger Status"); }
    static CMsgBoxDlg* signalStatusWindow() { return programWindow<CMsgBoxDlg>("QTX2 Signal Status"); }
    static CStaticMsgBoxDlg* statusBox() { return programWindow<CStaticMsgBoxDlg>("QTX2_GUI"); }
    // The main window's status bar.
    MMStatusBar* frameStatusBar() const { return mainStatusBar(frame()); }
    // The main window's Scan toolbar.
    static CToolBar* scanBar() { return programWindow<CToolBar>("Scan"); }
    // The frame's connection dialog, which holds the connection options the frame connects with for the
    // program's life: found as Connection > New shows it, and cancelled at once (the frame keeps its connection
    // and its heartbeat as they were).
    CConnectionDlg* connectionDialog()
    {
        if (p_connDlg_ == nullptr) {
            QTimer::singleShot(0, [this] {
                p_connDlg_ = programWindow<CConnectionDlg>();
                if (p_connDlg_ != nullptr)
                    p_connDlg_->SendMessage(WM_COMMAND, IDCANCEL, 0);
            });
            command(shell_ids::ID_CONNECTION_NEW);
        }
        return p_connDlg_;
    }
    CQTXGUIDoc* document() const
    {
        const std::vector<CDocument*> docs = app_->GetDocuments();
        return docs.empty() ? nullptr : dynamic_cast<CQTXGUIDoc*>(docs.front());
    }
    CQTXGUIView* view() const
    {
        CQTXGUIDoc* p_doc = document();
        if (p_doc == nullptr || p_doc->GetViews().empty())
            return nullptr;
        return dynamic_cast<CQTXGUIView*>(p_doc->GetViews().front());
    }
    // The graph the view shows (shownGraph).
    int shownGraph() const { return shelltest::shownGraph(view()); }
    // The dataset the view's table shows: its "Dataset" cell as the window paints it (-1 when it shows none).
    int shownDataset() const { return datasetNumberIn(tableTexts(view())); }
    CChildFrame* childFrame() const
    {
        CQTXGUIView* p_view = view();
        return p_view != nullptr ? dynamic_cast<CChildFrame*>(p_view->GetParentFrame()) : nullptr;
    }

    // The file options' capture folder, auto-save, and whether each trigger event goes to a file of its own.
    static void setFileOptions(const std::string& root, bool autoSave, bool separateFiles = false)
    {
        SaveFileOpts opts;
        opts.load();
        opts.setRootDir(root);
        opts.setAutoSaveEnabled(autoSave);
        opts.setTriggersToSeparateFiles(separateFiles);
        ASSERT_TRUE(opts.save());
    }

    // Free runs that go on until Stop, as the Free Run page saves it; false when the options were not saved.
    static bool saveContinuousFreeRun()
    {
        FreeRunOpts free;
        free.load();
        free.setContinuousScan(true);
        return free.save();
    }

    // The stop's save of the document's capture written: every dataset it took is in its files below `folder`
    // (named by its title), and none waits.
    void expectStopsSaveWritten(CQTXGUIDoc* p_doc, const std::string& folder, const std::string& title)
    {
        EXPECT_TRUE(waitFor([&] {
            const int samples = static_cast<int>(p_doc->getStdContents()->getNumSamples());
            return samples > 0 && rowsSavedFor(folder, title) == samples;
        })) << rowsSavedFor(folder, title)
            << " rows saved of " << p_doc->getStdContents()->getNumSamples();
        EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled()) << "the stop's save did not run";
    }

    // Runs a command as the menu does.
    void command(UINT id)
    {
        frame()->SendMessage(WM_COMMAND, id, 0);
        pumpEvents();
    }

    // Connects as the user does: Connection > New, the host's address typed into the connection dialog, OK;
    // returns once the link is up.
    void connect()
    {
        QTimer::singleShot(0, [this] {
            p_connDlg_ = programWindow<CConnectionDlg>();
            ASSERT_NE(nullptr, p_connDlg_) << "Connection > New showed no dialog";
            p_connDlg_->SetDlgItemText(CConnectionDlg::IDC_ADDRESS, "127.0.0.1");
            p_connDlg_->SendMessage(WM_COMMAND, IDOK, 0);
        });
        command(shell_ids::ID_CONNECTION_NEW);
        ASSERT_TRUE(waitFor(&guitest::linkUp));
    }

    // Starts the program and connects as the user does; returns once the frame says it is connected, with the
    // program's document in p_doc.
    void startConnected(CQTXGUIDoc*& p_doc)
    {
        startApp();
        connect();
        ASSERT_TRUE(waitFor([&] { return framePane(0) == "Connected to the QTX2."; }));
        p_doc = document();
        ASSERT_NE(nullptr, p_doc);
    }

    std::string framePane(int index)
    {
        AfxRunIdleUpdate();
        return frameStatusBar()->GetPaneText(index);
    }
    std::string childPane(int index)
    {
        AfxRunIdleUpdate();
        return childStatusBar(childFrame())->GetPaneText(index);
    }

    // The class of the last command the host received since its record was cleared (0: none).
    int lastCommandClass() const
    {
        const std::vector<HostPacketRecord> received = host_->received();
        for (auto it = received.rbegin(); it != received.rend(); ++it) {
            if (it->bytes.size() > 5 && it->bytes[2] == e_mcpktCommand)
                return it->bytes[5];
        }
        return 0;
    }

    // Waits without running the event loop, as while the window is busy: the workers go on meanwhile, and
    // what they post stays queued.
    static bool waitBusy(const std::function<bool()>& done, int limitMs = 20000)
    {
        for (int waited = 0; waited < limitMs; waited += 2) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    bool waitFor(const std::function<bool()>& done, int limitMs = 20000)
    {
        return pumpUntil(
            [&] {
                AfxRunIdleUpdate();
                return done();
            },
            limitMs);
    }

    void grab(QWidget* widget, const std::string& name)
    {
        if (widget == nullptr)
            return;
        pumpEvents();
        EXPECT_TRUE(widget->grab().save(QString::fromStdString(reviewImagePath(name))));
    }
    void grabMain(const std::string& name) { grab(frame()->widget(), name); }

    TempDir captures_;
    std::unique_ptr<StandInHost> host_;
    std::unique_ptr<CQTXGUIApp> app_;
    CConnectionDlg* p_connDlg_ = nullptr;  // the frame's, once found
    MessageBoxRecorder boxes_;
    NoticeRecorder notices_;
    NoticeWindows noticeWindows_;
    FileDialogRecorder files_;
    PopupRecorder popups_;
};

}  // namespace shelltest
