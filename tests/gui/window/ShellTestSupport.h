/*
 * Assembles a whole program from registered tables and lets tests watch it run. Constructing
 * TestApp registers the resources; InitInstance then sets the registry key, adds the document
 * template, loads the main frame and lets the command line make or open the first document.
 * Command handlers append a word to the shared log(), which tells a test who on the route ran a
 * command, while the view keeps its own record of hints and command ids. The alive counters show
 * whether closing really deleted documents, views and frames, once the TestApp destructor has
 * closed the main frame and run the deferred deletions.
 */
#pragma once

// A small MDI program over the window layer for the application, frame, document, view and
// bar tests: its resources (menus 128 and 129, frame 128 with accelerators, six toolbars, the
// template string), an application, a main frame with six toolbars and a status bar, a child
// frame with a status bar and two progress bars, a document and a scroll view that record
// what reaches them.

#include "gui/GuiTestSupport.h"

#include "qtx2gui/platform/window/CCmdUI.h"
#include "qtx2gui/platform/window/CDC.h"
#include "qtx2gui/platform/window/CDocTemplate.h"
#include "qtx2gui/platform/window/CDocument.h"
#include "qtx2gui/platform/window/CFrameWnd.h"
#include "qtx2gui/platform/window/CMenu.h"
#include "qtx2gui/platform/window/CProgressCtrl.h"
#include "qtx2gui/platform/window/CStatusBar.h"
#include "qtx2gui/platform/window/CToolBar.h"
#include "qtx2gui/platform/window/CView.h"
#include "qtx2gui/platform/window/CWinApp.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/platform/window/Resources.h"
#include "qtx2gui/platform/window/StringTable.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <vector>

namespace shelltest {

// The registry store of the test program: a file of its own, chosen before the profile is
// first used.
inline const std::string& registryFile()
{
    // The lambda runs once, at the first call. Its QTemporaryDir is static because a local one
    // would remove the directory as soon as the lambda returned. The variable is overwritten even
    // if already set, so a run keeps away from a store chosen outside the tests.
    static const std::string path = [] {
        static QTemporaryDir dir;
        const std::string p = dir.path().toStdString() + "/registry.reg";
        setenv("QTX2_REGISTRY", p.c_str(), 1);
        return p;
    }();
    return path;
}

// The type is UINT so that the ids compare with command ids without a change of sign.
// ID_TOOLBAR_SCAN serves three times: as the bar's id, as the source of its drop-down notification
// and as an entry of the View menu.
enum : UINT {
    IDR_MAINFRAME = 128,
    IDR_DOCTYPE = 129,
    ID_NEW_CTRL_N = 32864,
    ID_SAVE_SETUP = 61323,
    ID_RECALL_SETUP = 61324,
    ID_VIEW_CMD = 32776,  // handled by the view
    ID_DOC_CMD = 32773,  // by the document
    ID_CHILD_CMD = 32790,  // by the child frame
    ID_MAIN_CMD = 32783,  // by the main frame
    ID_APP_CMD = 57664,  // by the application
    ID_SHARED_CMD = 32777,  // by everyone: the first on the route runs it
    ID_NOBODY_CMD = 32801,  // by no one
    ID_START_DROPDOWN = 32774,
    ID_FREE_RUN = 32780,
    ID_TRIGGER = 32781,
    ID_IO_EDITOR = 32828,
    IDR_SCAN_POPUP = 147,
    IDR_CONTEXT = 118,
    ID_INDICATOR_SCAN = 61246,
    ID_INDICATOR_MODE = 61242,
    ID_INDICATOR_MAIN = 61247,
    IDC_PROGRESS_SWEEP = 114,
    IDC_PROGRESS_TD = 209,
    ID_TOOLBAR_SCAN = 32793,
    ID_TOOLBAR_OPTIONS = 61281,
    ID_TOOLBAR_GRAPH = 32794,
    ID_TOOLBAR_CYCLE = 32816,
    ID_TOOLBAR_CONNECT = 32797,
};

// A strip of 16 x 15 images, one colour each, written to a temporary file.
inline std::string writeStrip(const std::vector<QColor>& colours)
{
    // Both statics last for the whole run: the directory keeps returned paths valid, and the
    // counter gives each strip its own file, strip1.png, strip2.png and so on.
    static QTemporaryDir dir;
    static int n = 0;
    QImage strip(16 * static_cast<int>(colours.size()), 15, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        p.setBrush(colours[i]);
        p.setPen(Qt::black);
        p.drawRoundedRect(static_cast<int>(i) * 16 + 1, 1, 13, 12, 3, 3);
    }
    p.end();
    const QString path = dir.path() + QStringLiteral("/strip%1.png").arg(++n);
    strip.save(path);
    return path.toStdString();
}

inline void registerResources()
{
    // Lets a second TestApp in the same program skip the work, which would otherwise write six
    // more strip files.
    static bool done = false;
    if (done)
        return;
    done = true;
    registryFile();
    // A command's text holds the prompt before the newline and the tooltip after it: ID_MAIN_CMD
    // gives "Stop the acquisition" and "Stop". The document string has seven fields, the first
    // empty; the second, "Capture CSV", is the stem of new titles, and the fifth, ".csv", is what
    // filterExt returns.
    RegisterStrings({
        {IDR_MAINFRAME, "QTX2_GUI"},
        {IDR_DOCTYPE,
         "\nCapture CSV\nQTX2GUI CSV\nCSV Capture Files (*.csv)\n.csv\nQTX2_GUI.Document\nQTX Document"},
        {ID_NEW_CTRL_N, "Create a new document\nNew"},
        {ID_FILE_SAVE, "Save the capture\nSave"},
        {ID_VIEW_CMD, "Show the table\nTable"},
        {ID_SHARED_CMD, "Show the time plot\nTime Plot"},
        {ID_NOBODY_CMD, "Show the Smith chart\nSmith"},
        {ID_START_DROPDOWN, "Start the acquisition\nStart"},
        {ID_MAIN_CMD, "Stop the acquisition\nStop"},
        {ID_DOC_CMD, "Tracking options\nTRK options"},
        {ID_CHILD_CMD, "Child command\nChild"},
        {ID_APP_CMD, "About\nAbout"},
        {32812, "Least recent\nFirst"},
        {32815, "Previous\nPrevious"},
        {32814, "Next\nNext"},
        {32813, "Most recent\nLast"},
        {32821, "Open the connection\nOpen"},
        {32772, "Close the connection\nClose"},
        {ID_INDICATOR_SCAN, "SCAN"},
        {ID_INDICATOR_MODE, "XXXXXXXXXXXXXX"},
        {ID_INDICATOR_MAIN, "DISCONNECTED"},
    });
    using M = MenuItemDef;
    RegisterMenuResource(IDR_MAINFRAME,
                         {
                             M::popup("&File", {M::command(ID_NEW_CTRL_N, "&New\tCtrl+N"), M::separator(),
                                                M::command(ID_APP_EXIT, "E&xit")}),
                             M::popup("&View", {M::command(AFX_IDW_TOOLBAR, "&Toolbar"),
                                                M::command(ID_TOOLBAR_SCAN, "&Scan Toolbar")}),
                             M::popup("&Tools", {M::command(ID_IO_EDITOR, "&I/O Point Editor..."),
                                                 M::command(ID_MAIN_CMD, "&Stop")}),
                             M::popup("&Help", {M::command(ID_APP_CMD, "&About QTX2_GUI...")}),
                         });
    RegisterMenuResource(
        IDR_DOCTYPE,
        {
            M::popup("&File", {M::command(ID_NEW_CTRL_N, "&New\tCtrl+N"), M::command(ID_FILE_CLOSE, "&Close"),
                               M::separator(), M::command(ID_APP_EXIT, "E&xit")}),
            M::popup("&Mode",
                     {M::command(ID_VIEW_CMD, "&Table (TRK)"), M::command(ID_SHARED_CMD, "Time &Plot"),
                      M::command(ID_NOBODY_CMD, "&Smith Chart"), M::command(ID_DOC_CMD, "&Options..."),
                      M::command(ID_CHILD_CMD, "C&hild")}),
            M::popup("&Window",
                     {M::command(ID_WINDOW_NEW, "&New Window"), M::command(ID_WINDOW_CASCADE, "&Cascade"),
                      M::command(ID_WINDOW_TILE_HORZ, "&Tile")}),
        });
    // The single top entry only wraps the list, so callers track GetSubMenu(0) and not the menu
    // itself.
    RegisterMenuResource(IDR_SCAN_POPUP, {M::popup("Scan", {M::command(ID_FREE_RUN, "&Free Run"),
                                                            M::command(ID_TRIGGER, "&Trigger")})});
    // Four entries, the third a nested popup. Three remain when the main frame owns the popup,
    // because its WM_INITMENUPOPUP handler deletes ID_IO_EDITOR.
    RegisterMenuResource(
        IDR_CONTEXT, {M::popup("Context", {M::command(ID_VIEW_CMD, "&Table (TRK)"),
                                           M::command(ID_NOBODY_CMD, "&Smith Chart"),
                                           M::popup("&Window", {M::command(ID_WINDOW_NEW, "&New Window")}),
                                           M::command(ID_IO_EDITOR, "&I/O Point Editor...")})});
    RegisterFrameResource(IDR_MAINFRAME, FrameDef{"",
                                                  "",
                                                  {{FCONTROL, 'N', ID_NEW_CTRL_N},
                                                   {FCONTROL, 'T', ID_SAVE_SETUP},
                                                   {FCONTROL, 'R', ID_RECALL_SETUP}}});
    RegisterToolBarResource(128,
                            ToolBarDef{{ID_NEW_CTRL_N, ID_FILE_SAVE}, writeStrip({Qt::white, Qt::blue})});
    // An id of 0 is a separator. It takes a button index but no image, hence three ids with two
    // colours, and ID_MAIN_CMD sits at index 2.
    RegisterToolBarResource(
        144, ToolBarDef{{ID_START_DROPDOWN, 0, ID_MAIN_CMD}, writeStrip({Qt::green, Qt::red})});
    RegisterToolBarResource(
        191, ToolBarDef{{ID_DOC_CMD, 1388, 1389}, writeStrip({Qt::cyan, Qt::magenta, Qt::yellow})});
    RegisterToolBarResource(148, ToolBarDef{{ID_VIEW_CMD, ID_SHARED_CMD, ID_NOBODY_CMD},
                                            writeStrip({Qt::darkCyan, Qt::darkGreen, Qt::darkMagenta})});
    RegisterToolBarResource(160, ToolBarDef{{32812, 32815, 32814, 32813},
                                            writeStrip({Qt::gray, Qt::darkGray, Qt::lightGray, Qt::black})});
    RegisterToolBarResource(156, ToolBarDef{{32821, 32772}, writeStrip({Qt::darkBlue, Qt::darkRed})});
}

// Who ran what, in order.
inline std::vector<std::string>& log()
{
    // One log for the whole program. The handlers only append, so a comparison with its exact
    // contents holds only if it was empty when the test began.
    static std::vector<std::string> l;
    return l;
}

class TestDoc : public CDocument {
public:
    TestDoc()
    {
        onCommand(ID_DOC_CMD, [] { log().push_back("doc"); });
        onUpdate(ID_DOC_CMD, [](CCmdUI* ui) { ui->SetCheck(1); });
    }
    // The path is stored before the check, so a refused one is recorded too. A path containing
    // "refused", such as /data/refused.csv, fails without reaching the base class.
    BOOL OnOpenDocument(const std::string& path) override
    {
        openedPath = path;
        if (path.find("refused") != std::string::npos)
            return FALSE;
        return CDocument::OnOpenDocument(path);
    }
    // Makes the document a candidate for ID_SHARED_CMD. Passing false registers nothing and does
    // not withdraw an earlier registration.
    void handleShared(bool on)
    {
        if (on)
            onCommand(ID_SHARED_CMD, [] { log().push_back("doc"); });
    }
    std::string openedPath;
    inline static int alive = 0;
    // Counting in a member ties alive to the document's lifetime without a destructor in TestDoc.
    struct Counter {
        Counter() { ++alive; }
        ~Counter() { --alive; }
    } counter;
};

class TestView : public CScrollView {
public:
    struct Hint {
        CView* sender;
        LPARAM hint;
    };
    TestView()
    {
        onCommand(ID_VIEW_CMD, [] { log().push_back("view"); });
        // scanText is read at each update, so a test changes the pane by assigning the string and
        // running an idle update.
        onUpdate(ID_INDICATOR_SCAN, [this](CCmdUI* ui) { ui->SetText(scanText); });
        ++alive;
    }
    ~TestView() override { --alive; }
    void OnUpdate(CView* sender, LPARAM hint, CObject*) override
    {
        hints.push_back({sender, hint});
        Invalidate();
    }
    // A call that names another view, or that deactivates, leaves active false. The base class is
    // given a null pointer as the view losing activation.
    void OnActivateView(BOOL activate, CView* activateView, CView*) override
    {
        active = activate && activateView == this;
        CScrollView::OnActivateView(activate, activateView, nullptr);
    }
    void OnDraw(CDC* dc) override
    {
        ++draws;
        const RECT r{10, 10, 110, 40};
        dc->FillSolidRect(r, RGB(253, 245, 230));
        dc->SetBkMode(TRANSPARENT);
        dc->DrawText(GetDocument() != nullptr ? GetDocument()->GetTitle() : "", &r,
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Recorded before the base class looks for a handler, so seen also holds commands this
        // view does not run.
        seen.push_back(LOWORD(wParam));
        return CScrollView::OnCommand(wParam, lParam);
    }
    std::vector<Hint> hints;
    std::vector<UINT> seen;
    bool active = false;
    int draws = 0;
    std::string scanText = "IDLE";
    inline static int alive = 0;
};

class TestChildFrame : public CMDIChildWnd {
public:
    TestChildFrame()
    {
        onCommand(ID_CHILD_CMD, [] { log().push_back("child"); });
        // The first parameter shows or hides the sweep bar, the second is its position. Positions
        // above 100 are cut: 140 becomes 100, 30 stays 30. Hiding leaves the last position as it
        // was.
        onMessage(WM_USER + 109, [this](WPARAM show, LPARAM pos) -> LRESULT {
            sweep.ShowWindow(show ? SW_SHOW : SW_HIDE);
            if (show)
                sweep.SetPos(static_cast<int>(pos > 100 ? 100 : pos));
            return 1;
        });
        ++alive;
    }
    ~TestChildFrame() override { --alive; }
    int OnCreate(LPCREATESTRUCT cs) override
    {
        if (CMDIChildWnd::OnCreate(cs) == -1)
            return -1;
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_SCAN, ID_INDICATOR_MODE};
        // The status bar must exist before the progress bars, which are created as its children.
        // The count has to match the array.
        if (!status.Create(this) || !status.SetIndicators(indicators, 3))
            return -1;
        const RECT r{6, 4, 150, 14};
        // Without WS_VISIBLE both bars start hidden. They share one rectangle, 150 - 6 = 144 wide
        // and 10 high, so showing both would lay one over the other.
        sweep.Create(WS_CHILD, r, &status, IDC_PROGRESS_SWEEP);
        td.Create(WS_CHILD, r, &status, IDC_PROGRESS_TD);
        return 0;
    }
    // Members are destroyed in reverse order, so the progress bars go before the status bar that
    // is their parent. Keep status first.
    CStatusBar status;
    CProgressCtrl sweep;
    CProgressCtrl td;
    inline static int alive = 0;
};

class TestMainFrame : public CMDIFrameWnd {
public:
    TestMainFrame()
    {
        onCommand(ID_MAIN_CMD, [] { log().push_back("main"); });
        onUpdate(ID_INDICATOR_MAIN,
                 [this](CCmdUI* ui) { ui->SetText(connected ? "CONNECTED(host)" : "DISCONNECTED"); });
        // Opens the popup of the start button and ignores drop-downs of other buttons. The
        // button's rectangle is turned from toolbar into screen coordinates; the popup is placed
        // at its lower left corner and told to keep clear of it. Without TPM_RETURNCMD the choice
        // comes to this frame as a command and travels the usual route.
        onNotify(ID_TOOLBAR_SCAN, TBN_DROPDOWN, [this](NMHDR* h, LRESULT*) {
            auto* nm = reinterpret_cast<NMTOOLBAR*>(h);
            if (nm->iItem != static_cast<int>(ID_START_DROPDOWN))
                return;
            CMenu menu;
            menu.LoadMenu(IDR_SCAN_POPUP);
            RECT rect;
            scan.GetItemRect(scan.CommandToIndex(ID_START_DROPDOWN), &rect);
            scan.ClientToScreen(&rect);
            dropRect = rect;
            menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_VERTICAL, rect.left,
                                               rect.bottom, this, &rect);
        });
        // Calls OnInitMenuPopup itself, so that the entries are still brought up to date, and then
        // removes ID_IO_EDITOR. A popup without that entry, such as the scan popup, keeps its
        // items.
        onMessage(WM_INITMENUPOPUP, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
            OnInitMenuPopup(reinterpret_cast<CMenu*>(wParam), static_cast<UINT>(lParam), FALSE);
            reinterpret_cast<CMenu*>(wParam)->DeleteMenu(ID_IO_EDITOR, MF_BYCOMMAND);
            return 0;
        });
        ++alive;
    }
    ~TestMainFrame() override { --alive; }
    int OnCreate(LPCREATESTRUCT cs) override
    {
        if (CMDIFrameWnd::OnCreate(cs) == -1)
            return -1;
        // The frame has to accept docking before the bars can be docked at the end of this method.
        EnableDocking(CBRS_ALIGN_ANY);
        const DWORD style =
            WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
        struct Bar {
            CToolBar* bar;
            UINT id;
            UINT resource;
            const char* caption;
        };
        // The order of the rows is the docking order from left to right, which a test checks by
        // the bars' x positions.
        const Bar bars[] = {
            {&standard, AFX_IDW_TOOLBAR, 128, ""},          {&scan, ID_TOOLBAR_SCAN, 144, "Scan"},
            {&options, ID_TOOLBAR_OPTIONS, 191, "Options"}, {&graph, ID_TOOLBAR_GRAPH, 148, "Graph"},
            {&cycle, ID_TOOLBAR_CYCLE, 160, "Cycle"},       {&connect, ID_TOOLBAR_CONNECT, 156, "Connect"}};
        for (const Bar& b : bars) {
            if (!b.bar->CreateEx(this, TBSTYLE_FLAT, style, RECT{}, b.id) || !b.bar->LoadToolBar(b.resource))
                return -1;
            b.bar->SetWindowText(b.caption);
            b.bar->EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
        }
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_MAIN};
        if (!status.Create(this) || !status.SetIndicators(indicators, 2))
            return -1;
        // With this style the arrow is a part of its own: it sends TBN_DROPDOWN, while a click on
        // the button sends the command. The toolbar must be loaded by now, because CommandToIndex
        // looks the button up; here it finds index 0.
        scan.SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
        scan.SetButtonStyle(scan.CommandToIndex(ID_START_DROPDOWN), TBSTYLE_DROPDOWN);
        for (const Bar& b : bars)
            DockControlBar(b.bar);
        return 0;
    }
    CToolBar standard;
    CToolBar scan;
    CToolBar options;
    CToolBar graph;
    CToolBar cycle;
    CToolBar connect;
    CStatusBar status;
    bool connected = false;
    RECT dropRect;
    inline static int alive = 0;
};

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("QTX2_GUI")
    {
        registerResources();
        onCommand(ID_APP_CMD, [] { log().push_back("app"); });
        onCommand(ID_NEW_CTRL_N, [this] { OnFileNew(); });
    }
    // Start-up as the program does it; FALSE ends start-up.
    BOOL InitInstance() override
    {
        // The key comes first because the recent-file list is read from the profile below it. The
        // 4 is the longest that list gets.
        SetRegistryKey("Marn");
        LoadStdProfileSettings(4);
        AddDocTemplate(CMultiDocTemplate::create<TestDoc, TestChildFrame, TestView>(IDR_DOCTYPE));
        auto* frame = new TestMainFrame;
        // m_pMainWnd does not hold the frame yet, so shutDown would not find it; it is deleted
        // here instead.
        if (!frame->LoadFrame(IDR_MAINFRAME)) {
            delete frame;
            return FALSE;
        }
        // Set before the command line is processed: if the file is refused, shutDown still finds
        // the frame and destroys it.
        m_pMainWnd = frame;
        CCommandLineInfo info;
        ParseCommandLine(info);
        if (!ProcessShellCommand(info))
            return FALSE;
        frame->ShowWindow(SW_SHOW);
        return TRUE;
    }
    TestMainFrame* frame() const { return static_cast<TestMainFrame*>(m_pMainWnd); }
    CDocTemplate* docTemplate() const { return GetDocTemplate(0); }
    // Closes everything as the program's end does and runs the deletions.
    void shutDown()
    {
        if (m_pMainWnd != nullptr)
            m_pMainWnd->DestroyWindow();
        // Closing can leave work in the event queue, so events are pumped before the deferred
        // deletions run. After that the alive counters can be compared with zero.
        pumpEvents();
        flushDeferredDeletes();
    }
    // Closes the windows while the CWinApp part of the object still exists.
    ~TestApp() override { shutDown(); }
};

inline void show(CFrameWnd* frame)
{
    // The fixed size gives the bars the same room in each run. The pump lets the show and layout
    // events take effect before a test reads geometry.
    frame->widget()->resize(900, 600);
    frame->widget()->show();
    pumpEvents();
}

}  // namespace shelltest
