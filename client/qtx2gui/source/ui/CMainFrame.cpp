/*
 * Runs the main window: it builds the bars and status windows and turns posted events into calls
 * on the capture documents and changes on screen. Document events arrive as commands that carry a
 * document id and pass through routeDocumentEvent; other news comes as UWM messages to handlers
 * registered in the constructor, some of which fetch their text from QTXMngr. A message may be
 * handled after the state it tells of has passed, so several handlers ask captureRunning first.
 * The constructor makes the dialog objects and OnCreate their windows, so the handlers that show a
 * window need both to have run.
 */
#include "qtx2gui/source/ui/CMainFrame.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

#include "common/sys/Trace.h"
#include "marncomm/source/MCTypes.h"
#include "qtx2gui/platform/window/CDocTemplate.h"
#include "qtx2gui/platform/window/CMenu.h"
#include "qtx2gui/platform/window/CWinApp.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/qtxcomm/ADCStatus.h"
#include "qtx2gui/qtxcomm/NAKExc.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/Scanner.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/regopts/RemoteDbgOpts.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/CaptureNotices.h"
#include "qtx2gui/source/ui/DebugClientThread.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CAlertsDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CArcDetectPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CArcMsgDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CConnectionDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CGainCtrlDialog.h"
#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CRemoteDebugDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CStaticMsgBoxDlg.h"

using namespace shell_ids;

namespace {

// The saving window: one per process, made with the main frame's window.
CMsgBoxDlg* g_savingWnd = nullptr;

constexpr COLORREF ALERT_BACKGROUND = RGB(255, 215, 0);
constexpr COLORREF ARC_BACKGROUND = RGB(128, 0, 0);
constexpr COLORREF ARC_TEXT = RGB(255, 255, 255);
constexpr COLORREF DROPPED_BACKGROUND = RGB(255, 140, 0);
// Bit 21 of the dataset status, the same value as AnalyzerThread::STATUS_TRANSIENT_WAITING; the
// arc pane's update handler tests it.
constexpr int DATASET_STATUS_ARC = 0x200000;

}  // namespace

// Shows the saving banner and returns FALSE when there is no window to show it in, either before
// OnCreate made it or after its handle is gone. The UWM_SHOW_SAVING_STATUS handler passes the
// result on as its answer.
BOOL showSavingWindow()
{
    if (g_savingWnd == nullptr || g_savingWnd->GetSafeHwnd() == nullptr)
        return FALSE;
    const std::string stars(48, '*');
    const std::string banner = "\n\n" + stars + "\n\n        Saving QTX2 Data to the file...\n\n" + stars;
    // Shown, or brought to the front, without the focus: a save during an acquisition leaves an open
    // menu open.
    if (g_savingWnd->IsWindowVisible()) {
        g_savingWnd->setText(banner);
        g_savingWnd->ShowWindow(SW_SHOWNA);
    } else {
        g_savingWnd->ShowWindow(SW_SHOWNA);
        g_savingWnd->setText(banner);
    }
    return TRUE;
}

// Hiding is harmless to repeat: without a window, or with one already hidden, it still answers
// TRUE.
BOOL hideSavingWindow()
{
    if (g_savingWnd != nullptr && g_savingWnd->GetSafeHwnd() != nullptr)
        g_savingWnd->ShowWindow(SW_HIDE);
    return TRUE;
}

// Claims a program instance first, because a refusal ends the process before any dialog, sink or
// handler exists. The handlers are registered here, ahead of the window, so they are in place when
// its first messages arrive.
CMainFrame::CMainFrame()
{
    QTXMngr* p_mngr = QTXMngr::getInstance();
    if (!p_mngr->initInstance()) {
        ::MessageBox(nullptr, MAX_INSTANCE_TEXT, AfxGetAppName(), MB_OK | MB_ICONWARNING);
        // std::exit does not unwind the stack, so neither this half-built object nor its members
        // are destroyed on this path.
        std::exit(1);
    }
    p_connDlg_ = std::make_unique<CConnectionDlg>(this);
    p_debugDlg_ = std::make_unique<CRemoteDebugDlg>(this);
    p_gainDlg_ = std::make_unique<CGainCtrlDialog>();
    p_triggerWnd_ = std::make_unique<CMsgBoxDlg>();
    p_arcWnd_ = std::make_unique<CArcMsgDlg>();
    p_statusBox_ = std::make_unique<CStaticMsgBoxDlg>();
    p_alertsDlg_ = std::make_unique<CAlertsDlg>();
    p_signalWnd_ = std::make_unique<CMsgBoxDlg>();
    p_debugThread_ = std::make_unique<DebugClientThread>();

    p_mngr->setMessageSink([this](const std::string& text) { warn(text); });
    p_mngr->setWaitSink([this](const std::string& text, bool waiting) { showWait(text, waiting); });
    // The pages travel through QTXMngr as void pointers, so the maker and the deleter must agree
    // on the type: both use CArcDetectPage. An index other than the arc page gets null, which the
    // deleter may also be given, as deleting null does nothing.
    p_mngr->setSysPageFactory(QTXMngr::SysPageFactory{
        [](int index) -> void* {
            return index == QTXMngr::e_syspageArcDetect ? new CArcDetectPage : nullptr;
        },
        [](int, void* p_page) { delete static_cast<CArcDetectPage*>(p_page); }});
    getNotifier().setFrame(this);
    registerHandlers();
    registerPaneHandlers();
}

CMainFrame::~CMainFrame()
{
    QTXMngr* p_mngr = QTXMngr::getInstance();
    p_mngr->releaseInstance();
    p_mngr->disconnect();
    // The wait sink holds this frame's pointer, so it is taken out before the object goes; a wait
    // announced later would otherwise call into a destroyed frame.
    p_mngr->setWaitSink(nullptr);
    p_mngr->setClosing(false);
    if (p_debugThread_->isLogging())
        p_debugThread_->stopLog();
    p_connDlg_.reset();
    p_debugDlg_.reset();
    if (g_savingWnd != nullptr) {
        delete g_savingWnd;
        g_savingWnd = nullptr;
    }
}

// The instance number leads the section name, so programs running side by side keep separate
// toolbar layouts: instance 2 uses "2\MainBarState". OnCreate loads and OnClose saves under this
// same name.
std::string CMainFrame::barStateSection()
{
    char section[64];
    std::snprintf(section, sizeof(section), "%d\\%s", QTXMngr::getInstance()->getInstanceNum(),
                  "MainBarState");
    return section;
}

// Builds the window's parts in dependent order: bars, status bar, docking, saved layout, property
// pages, status windows, then options. Returning -1 at a failed step makes the window's creation
// fail, so nothing after that step may be assumed to exist.
int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CMDIFrameWnd::OnCreate(cs) == -1)
        return -1;
    EnableDocking(CBRS_ALIGN_ANY);
    const DWORD style =
        WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    struct Bar {
        CToolBar* bar;
        UINT id;
        UINT resource;
        const char* caption;
        const char* failure;
    };
    // One table drives three passes: create and load, caption and docking sides, then docking. A
    // new toolbar needs only a row here, with its own id, since the saved layout identifies bars
    // by id.
    const Bar bars[] = {
        {&standardBar_, ID_TOOLBAR_STANDARD, IDR_MAINFRAME, "", "Failed to create toolbar\n"},
        {&scanBar_, ID_TOOLBAR_SCAN, IDR_TOOLBAR_SCAN, "Scan", "Failed to create scan toolbar\n"},
        {&optionsBar_, ID_TOOLBAR_OPTIONS, IDR_TOOLBAR_OPTIONS, "Options",
         "Failed to create options toolbar\n"},
        {&graphBar_, ID_TOOLBAR_GRAPH, IDR_TOOLBAR_GRAPH, "Graph", "Failed to create graph toolbar\n"},
        {&cycleBar_, ID_TOOLBAR_CYCLE, IDR_TOOLBAR_CYCLE, "Cycle", "Failed to create cycle toolbar\n"},
        {&connectBar_, ID_TOOLBAR_CONNECT, IDR_TOOLBAR_CONNECT, "Connect",
         "Failed to create connect toolbar\n"},
    };
    for (const Bar& b : bars) {
        // The short circuit matters: the buttons are loaded only into a bar whose window was
        // created.
        if (!b.bar->CreateEx(this, TBSTYLE_FLAT, style, RECT{}, b.id) || !b.bar->LoadToolBar(b.resource)) {
            traceText(b.failure);
            return -1;
        }
    }
    // The order here fixes the pane indexes. The separator is pane 0, the message pane whose text
    // showWait saves and restores; each other id has an update handler in registerPaneHandlers.
    static const UINT indicators[] = {ID_SEPARATOR,       ID_INDICATOR_CONNECTION, ID_INDICATOR_DEBUG_LOG,
                                      ID_INDICATOR_ALERT, ID_INDICATOR_ARC,        ID_INDICATOR_DROPPED};
    if (!statusBar_.Create(this) ||
        !statusBar_.setIndicators(indicators, static_cast<int>(std::size(indicators)))) {
        traceText("Failed to create status bar\n");
        return -1;
    }
    for (const Bar& b : bars) {
        b.bar->SetWindowText(b.caption);
        b.bar->EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    }
    // The extended style makes the toolbar draw a separate arrow beside a drop-down button.
    // Pressing that arrow sends TBN_DROPDOWN, which ends in onScanDropDown.
    scanBar_.SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
    scanBar_.SetButtonStyle(scanBar_.CommandToIndex(ID_SCAN_START_DROPDOWN), TBSTYLE_DROPDOWN);
    EnableDocking(CBRS_ALIGN_ANY);
    for (const Bar& b : bars)
        DockControlBar(b.bar);
    // The saved layout is applied last, over the default docking just made; the bars must exist by
    // now to be placed.
    LoadBarState(barStateSection());

    QTXMngr* p_mngr = QTXMngr::getInstance();
    p_mngr->createSysPropPages();
    p_mngr->getSaveFileOpts()->load();
    tellOutOfRange(*p_mngr->getSaveFileOpts());
    // The static cast holds because the factory given in the constructor makes nothing but a
    // CArcDetectPage for this index. The test covers a page that was not made.
    if (auto* p_arcPage = static_cast<CArcDetectPage*>(p_mngr->getSysPropPage(QTXMngr::e_syspageArcDetect)))
        p_arcPage->loadArcCfg();

    g_savingWnd = new CMsgBoxDlg;
    // The chain stops at the first window that fails, leaving the later ones without a handle, and
    // OnCreate then gives up as a whole.
    const bool created = p_gainDlg_->create(this) && p_triggerWnd_->Create(CMsgBoxDlg::IDD, this) &&
                         p_arcWnd_->Create(CArcMsgDlg::IDD_ARC, this) &&
                         p_statusBox_->Create(CStaticMsgBoxDlg::IDD, this) && p_alertsDlg_->create(this) &&
                         g_savingWnd->Create(CMsgBoxDlg::IDD, this) &&
                         p_signalWnd_->Create(CMsgBoxDlg::IDD, this);
    if (!created) {
        traceText("Failed to create the status windows\n");
        return -1;
    }
    // The windows that come and go by themselves during an acquisition never take the focus from the
    // user nor close a menu the user has open; the ones with buttons take it when clicked.
    for (CWnd* p_wnd : std::initializer_list<CWnd*>{p_triggerWnd_.get(), g_savingWnd, p_signalWnd_.get()})
        p_wnd->ModifyStyleEx(0, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
    // The tool-window style keeps these small windows off the taskbar and out of the Alt+Tab list.
    for (CWnd* p_wnd : std::initializer_list<CWnd*>{p_arcWnd_.get(), p_statusBox_.get()})
        p_wnd->ModifyStyleEx(0, WS_EX_TOOLWINDOW);
    p_triggerWnd_->SetWindowText("QTX2 Trigger Status");
    p_arcWnd_->SetWindowText(CArcMsgDlg::CAPTION);
    p_statusBox_->SetWindowText("QTX2_GUI");
    g_savingWnd->SetWindowText("QTX2 Saving Data Status");
    g_savingWnd->setText("Saving QTX2 Data...");
    p_signalWnd_->SetWindowText("QTX2 Signal Status");
    // Made only now, when the frame has its window. Until then the pointer is null, which
    // noteCapturesStopped allows for.
    p_notices_ = std::make_unique<CaptureNotices>(this);
    setStatusBoxTexts(false);

    reloadConnectionOptions();
    p_mngr->loadAppOpts();
    p_debugDlg_->getOpts()->load();
    tellOutOfRange(*p_debugDlg_->getOpts());
    return 0;
}

void CMainFrame::reloadConnectionOptions()
{
    ConnectionOpts* p_opts = p_connDlg_->getOpts();
    p_opts->load();
    // A reconnect interval outside the dialog's range is taken as its nearest bound, and told once.
    tellOutOfRange(*p_opts);
    // Any nonzero stored value counts as on; the interval is read after the range check, so it is
    // the corrected one.
    reconnect_ = p_opts->getReconnect() != 0;
    interval_ = p_opts->getTimeInterval();
}

void CMainFrame::OnClose()
{
    // Saved before the base class handles the close, because that may destroy the toolbars whose
    // positions are being written.
    SaveBarState(barStateSection());
    // The close's stops leave the waiting to the close, which waits once for a stopped scan, before the stops'
    // saves, and says what it waits for.
    QTXMngr::getInstance()->setClosing(true);
    CMDIFrameWnd::OnClose();
    // Still open: a Cancel kept the program running.
    if (GetSafeHwnd() != nullptr)
        QTXMngr::getInstance()->setClosing(false);
}

// The timer is stopped first, while the window still has its handle, and the property pages are
// released only after the base class has done its part.
void CMainFrame::OnDestroy()
{
    stopTimer();
    CMDIFrameWnd::OnDestroy();
    QTXMngr::getInstance()->destroySysPropPages();
}

// The notifier forgets the frame before destruction starts, so that notices raised from then on
// are not aimed at a window on its way out.
BOOL CMainFrame::DestroyWindow()
{
    getNotifier().setFrame(nullptr);
    return CMDIFrameWnd::DestroyWindow();
}

// Looks a document up by id in every template and returns null when none matches. Events carry an
// id and not a pointer because a document may close while its events are still queued; a late one
// then finds nothing instead of a dangling object.
CQTXGUIDoc* CMainFrame::findDocument(WORD docId)
{
    CWinApp* p_app = AfxGetApp();
    if (p_app == nullptr)
        return nullptr;
    for (int t = 0; t < p_app->GetDocTemplateCount(); ++t) {
        for (CDocument* p_doc : p_app->GetDocTemplate(t)->GetDocuments()) {
            // The cast skips documents that are not captures; they have no document id to compare.
            auto* p_capture = dynamic_cast<CQTXGUIDoc*>(p_doc);
            if (p_capture != nullptr && p_capture->getDocId() == docId)
                return p_capture;
        }
    }
    return nullptr;
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The local object spans the handling of this one message: it is constructed before the
    // dispatch and destroyed once the base class returns. A message handled inside another, as in
    // a message box's loop, gets its own.
    QTXMngr::WaitRoad road;
    return CMDIFrameWnd::WindowProc(message, wParam, lParam);
}

// Document events get the first look, and what routeDocumentEvent does not claim goes on as an
// ordinary menu or toolbar command.
BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (routeDocumentEvent(wParam, lParam))
        return TRUE;
    return CMDIFrameWnd::OnCommand(wParam, lParam);
}

// Splits wParam into the event code (high word) and the document id (low word): 0x00050003 is
// event 5 for document 3. True means the event is used up; false lets OnCommand pass it to the
// base class.
bool CMainFrame::routeDocumentEvent(WPARAM wParam, LPARAM lParam)
{
    const WORD code = HIWORD(wParam);
    CQTXGUIDoc* p_doc = findDocument(LOWORD(wParam));
    // The document has closed, but its scan may end, or report a transient, only afterwards. The
    // frame's own share is still done here: unlocking the arc page, the pane text, the notices and
    // the transient window. The result stays false even then.
    if (p_doc == nullptr) {
        if (code == DN_SCAN_STOPPED) {
            setSysPageEditable(TRUE);
            tellAcquisitionOver(IDS_READY);
            noteCapturesStopped();
            return false;
        }
        if (code == DN_TRANSIENT_DETECTED || code == DN_TRANSIENT_DETECTED_SWEEP)
            transientDetected();
        return false;
    }
    switch (code) {
    case DN_TRIGGER_END:
        p_doc->onTriggerEnd();
        return true;
    case DN_TRIGGER_BEGIN:
        p_doc->onTriggerBegin();
        return true;
    case DN_TRIGGER_TEXT:
        p_doc->onTriggerText();
        return true;
    case DN_TRIGGER_INFO:
        p_doc->onTriggerInfoPosted(LOWORD(lParam));
        return true;
    case DN_SWEEP_COMPLETE:
        p_doc->onSweepComplete();
        return true;
    case DN_TRK_DATA:
        // Only the low word of lParam is used, so the value handed on lies between 0 and 65535.
        p_doc->onTrkData(static_cast<int>(LOWORD(lParam)));
        return true;
    case DN_SWEEP_DATA:
        p_doc->onSweepData();
        return true;
    case DN_TD_COMPLETE:
        p_doc->onTdComplete();
        return true;
    case DN_TD_DATA:
        p_doc->onTdData();
        return true;
    case DN_DATA_REFRESH:
        p_doc->onDataRefresh();
        return true;
    case DN_SCANNER_NOTICE:
        p_doc->onScannerNotice();
        return true;
    case DN_SWEEP_PROGRESS:
        p_doc->UpdateAllViews(nullptr, HINT_SWEEP_PROGRESS);
        return true;
    case DN_TD_PROGRESS:
        p_doc->UpdateAllViews(nullptr, HINT_TD_PROGRESS);
        return true;
    case DN_TRK_REFRESH:
        p_doc->onTrkRefresh();
        return true;
    case DN_STOP_SCAN:
        // This stops through the same call as the Stop command and not through the document that
        // the event names.
        stopAcquisitions();
        return true;
    case DN_CONFIG_APPLIED:
        // The loop is a null test in disguise: its step sets the pointer to null, so the body runs
        // at most once, for the first template. Each capture open under it then refreshes its scan
        // sheet.
        for (CDocTemplate* p_tpl = AfxGetApp()->GetDocTemplate(0); p_tpl != nullptr; p_tpl = nullptr) {
            for (CDocument* p_any : p_tpl->GetDocuments()) {
                if (auto* p_capture = dynamic_cast<CQTXGUIDoc*>(p_any))
                    p_capture->getScanSheet()->update();
            }
        }
        return true;
    case DN_TRANSIENT_DETECTED:
    case DN_TRANSIENT_DETECTED_SWEEP:
        transientDetected();
        return true;
    case DN_SCAN_STOPPED:
        // The document handles the end first, because noteCapturesStopped goes by what the
        // documents then say about scanning.
        p_doc->onScanStopped();
        setSysPageEditable(TRUE);
        tellAcquisitionOver(IDS_READY);
        noteCapturesStopped();
        return true;
    case DN_SWEEP_STARTED:
        // The arc page is locked while a sweep runs, and the time-domain start does the same;
        // DN_SCAN_STOPPED unlocks it, with or without a document.
        setSysPageEditable(FALSE);
        p_doc->UpdateAllViews(nullptr, HINT_SWEEP_STARTED);
        return true;
    case DN_TD_STARTED:
        setSysPageEditable(FALSE);
        p_doc->UpdateAllViews(nullptr, HINT_TD_STARTED);
        return true;
    case DN_SCAN_STARTED:
        // A new scan starts with a clean slate: a "don't show" choice made for the transient
        // window lapses, the old window is hidden, and the alert states are reset.
        p_arcWnd_->resetDontShow();
        p_arcWnd_->ShowWindow(SW_HIDE);
        p_alertsDlg_->resetStatus();
        p_notices_->captureStarted();
        return true;
    default:
        return false;
    }
}

// Asks the open documents, across the whole application, whether one is scanning. With triggerOnly
// set, a scanning document counts only in trigger mode. Without an application object the answer
// is false.
bool CMainFrame::captureRunning(bool triggerOnly)
{
    CWinApp* p_app = AfxGetApp();
    if (p_app == nullptr)
        return false;
    for (CDocument* p_doc : p_app->GetDocuments()) {
        auto* p_capture = dynamic_cast<CQTXGUIDoc*>(p_doc);
        if (p_capture != nullptr && p_capture->isScanning() &&
            (!triggerOnly || p_capture->getScanMode() == CQTXGUIDoc::e_smodeTrigger))
            return true;
    }
    return false;
}

void CMainFrame::hideAcquisitionStatus()
{
    p_triggerWnd_->ShowWindow(SW_HIDE);
    p_signalWnd_->ShowWindow(SW_HIDE);
}

// Does nothing when the page does not exist, so callers need not check whether the property pages
// were made.
void CMainFrame::setSysPageEditable(BOOL editable)
{
    if (auto* p_page =
            static_cast<CArcDetectPage*>(QTXMngr::getInstance()->getSysPropPage(QTXMngr::e_syspageArcDetect)))
        p_page->setEditable(editable);
}

void CMainFrame::setMessagePane(UINT stringId)
{
    SetMessageText(LoadStringOr(stringId, MSG_STRING_LOAD_ERROR));
}

bool CMainFrame::scanStillEnding()
{
    Scanner* p_scanner = QTXMngr::getInstance()->getScanner();
    return p_scanner != nullptr && p_scanner->isStopping();
}

// Leaves the pane alone while a stopped scan is still winding down, since "Ready" would replace
// the text saying what the program waits for. The UWM_SCAN_LEFT handler updates the pane once that
// scan has gone.
void CMainFrame::tellAcquisitionOver(UINT stringId)
{
    if (!scanStillEnding())
        setMessagePane(stringId);
}

// Shows a wait in the message pane and puts the earlier text back afterwards. With "Ready" in the
// pane, ("A", true) saves "Ready" and shows "A"; ("B", true) shows "B" and keeps the saved text;
// ("", false) brings "Ready" back. Ending with a text of its own shows that text instead.
void CMainFrame::showWait(const std::string& text, bool waiting)
{
    CStatusBar* p_bar = GetMessageBar();
    if (p_bar == nullptr || p_bar->GetSafeHwnd() == nullptr)
        return;
    // Saved only on the first announcement of a wait; a second one would otherwise save the wait's
    // own text and restore that.
    if (waiting && !waitShown_)
        beforeWait_ = p_bar->GetPaneText(0);
    SetMessageText(waiting || !text.empty() ? text : beforeWait_);
    waitShown_ = waiting;
    // Painted now, the capture windows' panes updated first: the window handles nothing else until the wait is
    // over.
    for (CMDIChildWnd* p_child : children()) {
        p_child->OnIdleUpdateCmdUI();
        if (CStatusBar* p_childBar = p_child->GetMessageBar())
            p_childBar->UpdateWindow();
    }
    p_bar->UpdateWindow();
}

// Modal: it returns only when the user closes the box, and messages go on being dispatched
// meanwhile, so the caller's handler can be entered again.
void CMainFrame::showInfoBox(UINT stringId, UINT icon)
{
    MessageBox(LoadStringOr(stringId, MSG_STRING_LOAD_ERROR), AfxGetAppName(), MB_OK | icon);
}

void CMainFrame::warn(const std::string& text)
{
    // What a running capture says comes as a notice (postNotice, postWarningText), never through here.
    ::MessageBox(AfxGetModalWnd(), text, AfxGetAppName(), MB_OK | MB_ICONWARNING);
}

void CMainFrame::noteCapturesStopped()
{
    // Notices are told only when the last running capture has ended; with two captures, the first
    // to stop changes nothing here.
    if (p_notices_ != nullptr && !captureRunning(false))
        p_notices_->capturesStopped();
}

// Shows the transient window unless the user turned it off for this scan. The settings are loaded
// again at each event, so a change of the pop-up option counts from the next transient on.
void CMainFrame::transientDetected()
{
    if (!p_arcWnd_->isShowEnabled())
        return;
    p_arcWnd_->loadArcCfg();
    GUIArcCfgObj cfg(*p_arcWnd_->getArcCfg());
    // What became of the records, as the scanner that downloaded them tells it: "Data saved to your
    // specified location on disk." only when their files were written.
    std::string text = "Transient detected!";
    const std::string outcome = QTXMngr::getInstance()->getTransientOutcome();
    if (!outcome.empty())
        text += "\r\n" + outcome;
    if (cfg.isPopUpWindowEn()) {
        p_arcWnd_->enableDontShow();
        p_arcWnd_->setText(text);
        // A window already open only gets the new text. When it has to be shown, it appears
        // without taking the focus.
        if (!p_arcWnd_->IsWindowVisible())
            p_arcWnd_->ShowWindow(SW_SHOWNA);
    }
}

// Binds messages, commands and menu states to their handlers. The lambdas capture the frame, so
// they must not outlive it. Most message handlers answer 1 for "handled", even when they decide to
// show nothing.
void CMainFrame::registerHandlers()
{
    onMessage(UWM_SHOW_INFO_MSG, [this](WPARAM, LPARAM lParam) -> LRESULT {
        showInfoBox(static_cast<UINT>(lParam), MB_ICONINFORMATION);
        return 1;
    });
    // Takes two kinds of post: a wake-up with no string id, meaning texts wait in QTXMngr's queue,
    // or a string id in lParam to be shown directly.
    auto warning = [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
        std::string text;
        if (wParam == QTXMngr::WARNING_TEXT_WAITING && lParam == 0) {
            // A box's own event loop delivers the next announcement: the loop below shows its text once this
            // box is closed, rather than a box stacked on this one. Notices never wait for the user.
            if (showingWarningTexts_)
                return 1;
            showingWarningTexts_ = true;
            int kind = QTXMngr::NOTICE_OTHER;
            bool withdrawn = false;
            unsigned owner = 0;
            // One wake-up drains the whole queue, so later wake-ups for texts already taken find
            // it empty and do nothing. The flag above keeps a nested call from starting a second
            // loop.
            while (QTXMngr::getInstance()->takeNotice(kind, text, &withdrawn, &owner)) {
                // A withdrawn entry removes its kind's notice for that owner. Notices of a
                // specific kind are always raised as such, while a NOTICE_OTHER text becomes a
                // notice during a capture and a modal box otherwise.
                if (withdrawn)
                    p_notices_->withdrawKind(kind, owner);
                else if (kind != QTXMngr::NOTICE_OTHER || captureRunning(false))
                    p_notices_->raise(kind, text, owner);
                else
                    MessageBox(text, AfxGetAppName(), MB_OK | MB_ICONWARNING);
            }
            showingWarningTexts_ = false;
            return 1;
        }
        // Posted by the workers of a running capture (a failed scan, a lost link) or by a start the user
        // asked for.
        if (static_cast<UINT>(lParam) == IDS_CONNECTION_LOST) {
            // A lost link can be reported more than once; while the flag stands, only the first
            // report is shown.
            if (linkLossTold_)
                return 1;
            linkLossTold_ = true;
        }
        // During a capture the text becomes a notice, because a modal box would hold this handler
        // until the user answered.
        if (captureRunning(false)) {
            p_notices_->raise(QTXMngr::NOTICE_OTHER,
                              LoadStringOr(static_cast<UINT>(lParam), MSG_STRING_LOAD_ERROR));
            return 1;
        }
        showInfoBox(static_cast<UINT>(lParam), MB_ICONWARNING);
        return 1;
    };
    onMessage(UWM_SHOW_WARNING_MSG, warning);
    // A scan that ended without the user's stop (refused, failed, or stopped by another client's change): the
    // capture stops in its document as the user's Stop stops it, before the box or sheet that says why: its
    // pane idle, its stop's save on the scan-stopped event that follows, its next Start free to start.
    onMessage(UWM_SCAN_ENDED, [this](WPARAM wParam, LPARAM) -> LRESULT {
        scanEnded(static_cast<unsigned>(wParam));
        return 1;
    });
    // The capture has been stopped already (another client changed its configuration): its one box, as a
    // stopped capture's summary may be.
    onMessage(UWM_SHOW_STOPPED_MSG, [this](WPARAM, LPARAM lParam) -> LRESULT {
        showInfoBox(static_cast<UINT>(lParam), MB_ICONWARNING);
        return 1;
    });
    onMessage(UWM_SET_STATUS_TEXT, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
        std::string text;
        if (wParam == QTXMngr::STATUS_TEXT_WAITING && lParam == 0) {
            if (QTXMngr::getInstance()->takeStatusText(text))
                SetMessageText(text);
            return 1;
        }
        const UINT stringId = static_cast<UINT>(lParam);
        // These two texts claim that nothing is going on, so they give way while a stopped scan is
        // still ending; other texts are shown at once.
        if (stringId == IDS_CONNECTED || stringId == IDS_READY)
            tellAcquisitionOver(stringId);
        else
            setMessagePane(stringId);
        return 1;
    });
    // A stopped scan that outlasted its stop's wait has ended: what the pane said the program waits for is
    // over.
    onMessage(UWM_SCAN_LEFT, [this](WPARAM, LPARAM) -> LRESULT {
        // Without a connection the pane keeps its present text, as "connected" would be wrong.
        if (QTXMngr::getInstance()->isConnected())
            setMessagePane(IDS_CONNECTED);
        return 1;
    });
    onMessage(UWM_SHOW_TRIGGER_STATUS, [this](WPARAM, LPARAM) -> LRESULT {
        // Posted before a stop and handled after it: no capture waits for a trigger any more.
        if (!captureRunning(true))
            return 1;
        std::string text;
        QTXMngr::getInstance()->getTriggerText(text);
        p_triggerWnd_->setText(text);
        p_triggerWnd_->ShowWindow(SW_SHOWNA);
        return 1;
    });
    onMessage(UWM_HIDE_TRIGGER_STATUS, [this](WPARAM, LPARAM) -> LRESULT {
        p_triggerWnd_->ShowWindow(SW_HIDE);
        return 1;
    });
    onMessage(UWM_ADC_OVERLOAD, [](WPARAM, LPARAM) -> LRESULT { return 1; });
    onMessage(UWM_SHOW_STATUS_BOX, [this](WPARAM, LPARAM) -> LRESULT {
        // A box or a retry posted by the reconnection cycle before Connection > Close comes to nothing.
        if (userClosed_)
            return 1;
        p_statusBox_->ShowWindow(SW_SHOWNA);
        p_statusBox_->setButtonsEnabled(TRUE);
        return 1;
    });
    onMessage(UWM_STATUS_BOX_CLOSED, [this](WPARAM wParam, LPARAM) -> LRESULT {
        // Zero is the Cancel button; other values change nothing here.
        if (wParam == 0) {
            // Cancel: the connection stays closed and the pane says how to open one.
            QTXMngr::getInstance()->disconnect();
            stopStep();
            tellConnectionStep(IDS_NOT_CONNECTED);
        }
        return 1;
    });
    onMessage(UWM_RECONNECT, [this](WPARAM, LPARAM) -> LRESULT {
        if (userClosed_)
            return 1;
        // The attempt is marked before the call, which runs the same code as the Connection > Open
        // command.
        reconnectAttempt_ = ID_CONNECTION_OPEN;
        OnConnectionOpen();
        return 1;
    });
    onMessage(UWM_UPDATE_ALERTS, [this](WPARAM, LPARAM) -> LRESULT {
        // There may be no scanner when the message arrives; the alerts window then keeps what it
        // shows.
        if (Scanner* p_scanner = QTXMngr::getInstance()->getScanner()) {
            int bits = 0;
            MCT_Timestamp stamp{};
            p_scanner->getAlertStatus(bits, stamp);
            p_alertsDlg_->setStatus(stamp, static_cast<uint32_t>(bits));
        }
        return 1;
    });
    onMessage(UWM_COMM_ERROR, [this](WPARAM, LPARAM lParam) -> LRESULT {
        // The code is the receiver's answer to the scan's request: a refusal, told as the receiver's with
        // its cause, not as a fault of the link (which the scanner reports as a lost connection).
        const int code = static_cast<int>(lParam);
        // A success code means the request failed without an answer code, so the general
        // communication text is used. Any other code gives the refusal text, plus a second line
        // when errorCodeToString knows the cause.
        std::string text = code == e_mcerrSuccess ? LoadStringOr(IDS_COMM_ERROR, "Communication error!")
                                                  : std::string(RECEIVER_REFUSED_TEXT);
        if (code != e_mcerrSuccess) {
            const std::string cause = StringUtil::errorCodeToString(code);
            if (!cause.empty())
                text += "\r\n" + cause;
        }
        // Posted by a running scan for each refusal: one window whose count grows.
        p_notices_->raise(QTXMngr::NOTICE_COMM_ERROR, text);
        return 1;
    });
    onMessage(UWM_SHOW_SAVING_STATUS, [](WPARAM, LPARAM) -> LRESULT { return showSavingWindow(); });
    onMessage(UWM_HIDE_SAVING_STATUS, [](WPARAM, LPARAM) -> LRESULT { return hideSavingWindow(); });
    onMessage(UWM_SHOW_WAITING_SIGNALS, [this](WPARAM, LPARAM) -> LRESULT {
        // A post still queued when the capture stopped must not bring the window up again, as
        // nothing would be left to hide it.
        if (!captureRunning(false))
            return 1;
        p_signalWnd_->setText("Waiting for Signals...");
        p_signalWnd_->ShowWindow(SW_SHOWNA);
        return 1;
    });
    onMessage(UWM_HIDE_WAITING_SIGNALS, [this](WPARAM, LPARAM) -> LRESULT {
        p_signalWnd_->ShowWindow(SW_HIDE);
        return 1;
    });

    onCommand(ID_CONNECTION_OPEN, [this] { OnConnectionOpen(); });
    onUpdate(ID_CONNECTION_OPEN, [](CCmdUI* ui) { ui->Enable(!QTXMngr::getInstance()->isConnected()); });
    onCommand(ID_CONNECTION_NEW, [this] { OnConnectionNew(); });
    onCommand(ID_CONNECTION_CLOSE, [this] { OnConnectionClose(); });
    onUpdate(ID_CONNECTION_CLOSE, [](CCmdUI* ui) { ui->Enable(TRUE); });
    onCommand(ID_COMM_EVENT, [this] { onCommEvent(); });
    onCommand(ID_MODE_STOP, [this] { stopAcquisitions(); });
    onCommand(ID_MODE_ALERTS, [this] {
        if (p_alertsDlg_->IsWindowVisible())
            p_alertsDlg_->SetFocus();
        else
            p_alertsDlg_->ShowWindow(SW_SHOW);
    });
    onCommand(ID_MODE_GAIN_CTRL, [this] { onGainCtrl(); });
    onUpdate(ID_MODE_GAIN_CTRL, [](CCmdUI* ui) { ui->Enable(QTXMngr::getInstance()->isConnected()); });
    onCommand(ID_MODE_READ_ONLY, [this] { onReadOnlyMode(); });
    onCommand(ID_FPGA_STANDARD, [this] { onSwitchFpga(1); });
    onCommand(ID_FPGA_TD, [this] { onSwitchFpga(2); });
    onUpdate(ID_FPGA_STANDARD, [](CCmdUI* ui) {
        const ReceiverLimits* p_limits = QTXMngr::getInstance()->getReceiverLimits();
        ui->Enable(TRUE);
        // Any mode other than 2 selects the standard entry, so exactly one of the two is marked
        // whenever the time-domain image is available.
        ui->SetRadio(p_limits->fpgaMode != 2);
    });
    onUpdate(ID_FPGA_TD, [](CCmdUI* ui) {
        const ReceiverLimits* p_limits = QTXMngr::getInstance()->getReceiverLimits();
        const bool available = (p_limits->tdFpgaAvailable != 0);
        ui->Enable(available);
        ui->SetRadio(available && p_limits->fpgaMode == 2);
    });
    onCommand(ID_FILE_SAVE_SETUP, [this] { onSaveSetup(); });
    onCommand(ID_FILE_RECALL_SETUP, [this] { onRecallSetup(); });
    onCommand(ID_DEBUG_LOG_OPTIONS, [this] { p_debugDlg_->DoModal(); });
    onUpdate(ID_DEBUG_LOG_OPTIONS, [](CCmdUI* ui) { ui->Enable(FALSE); });
    onCommand(ID_DEBUG_LOG_START, [this] { onStartLog(); });
    onUpdate(ID_DEBUG_LOG_START, [this](CCmdUI* ui) {
        ui->SetText(p_debugThread_->isLogging() ? "Stop Log" : "Start Log");
        ui->Enable(FALSE);
    });
    onCommand(ID_IO_POINT_EDITOR, [] {});
    onNotify(ID_TOOLBAR_SCAN, TBN_DROPDOWN, [this](NMHDR* header, LRESULT*) { onScanDropDown(header); });
}

// Binds the status panes. Each handler works out its pane from current state whenever the panes
// are updated, so no event has to be sent when a connection, alert or log changes.
void CMainFrame::registerPaneHandlers()
{
    onUpdate(ID_INDICATOR_CONNECTION, [this](CCmdUI* ui) {
        QTXMngr* p_mngr = QTXMngr::getInstance();
        if (!p_mngr->isConnected()) {
            ui->SetText("DISCONNECTED");
            return;
        }
        ConnectionOpts* p_opts = p_connDlg_->getOpts();
        // snprintf cuts a long host or port name at 299 characters instead of overrunning the
        // buffer.
        char text[300];
        if (p_mngr->isSerial())
            std::snprintf(text, sizeof(text), "CONNECTED(RS port(%s)", p_opts->getCommPortName().c_str());
        else
            std::snprintf(text, sizeof(text), "CONNECTED(%s)", p_opts->getTCPIPHost().c_str());
        ui->SetText(text);
    });
    onUpdate(ID_INDICATOR_DEBUG_LOG,
             [this](CCmdUI* ui) { ui->SetText(p_debugThread_->isLogging() ? "DEBUG LOG" : ""); });
    onUpdate(ID_INDICATOR_ALERT, [this](CCmdUI* ui) {
        if (p_alertsDlg_->getNumAlerts(1) > 0 || p_alertsDlg_->getNumAlerts(2) > 0) {
            statusBar_.setPaneBkColor(static_cast<int>(ui->m_nIndex), ALERT_BACKGROUND);
            ui->SetText(LoadStringOr(ID_INDICATOR_ALERT, "ALERT!"));
        } else {
            ui->SetText("");
        }
    });
    onUpdate(ID_INDICATOR_ARC, [this](CCmdUI* ui) {
        if ((QTXMngr::getInstance()->getDatasetStatus() & DATASET_STATUS_ARC) != 0) {
            statusBar_.setPaneBkColor(static_cast<int>(ui->m_nIndex), ARC_BACKGROUND);
            statusBar_.setPaneTextColor(static_cast<int>(ui->m_nIndex), ARC_TEXT);
            ui->SetText(LoadStringOr(ID_INDICATOR_ARC, "ARC"));
        } else {
            ui->SetText("");
        }
    });
    // The receiver's own losses stay in sight after the capture, whatever the message pane says next.
    onUpdate(ID_INDICATOR_DROPPED, [this](CCmdUI* ui) {
        const std::string text = QTXMngr::getInstance()->getReceiverDropsText();
        const int pane = static_cast<int>(ui->m_nIndex);
        // A loss colours the pane. Once the text is empty, the background is made transparent
        // again, but only if the bar holds a record for this pane; a pane never coloured is left
        // untouched.
        if (!text.empty())
            statusBar_.setPaneBkColor(pane, DROPPED_BACKGROUND);
        else if (statusBar_.findRecord(pane) != nullptr)
            statusBar_.setPaneBkColor(pane, static_cast<COLORREF>(MMStatusBar::TRANSPARENT_BK));
        ui->SetText(text);
    });
}

// Opens the scan menu under the Start button's arrow. The notification comes from the whole
// toolbar, so a drop-down of another button is ignored.
void CMainFrame::onScanDropDown(NMHDR* header)
{
    auto* p_nm = reinterpret_cast<NMTOOLBAR*>(header);
    if (p_nm->iItem != static_cast<int>(ID_SCAN_START_DROPDOWN))
        return;
    CMenu menu;
    if (!menu.LoadMenu(IDR_MENU_SCAN))
        return;
    RECT rect;
    // The button's rectangle is relative to the toolbar, while the menu wants screen coordinates;
    // left and bottom then put it directly under the button. The frame owns the menu, so the
    // chosen command arrives at its handlers.
    scanBar_.GetItemRect(scanBar_.CommandToIndex(ID_SCAN_START_DROPDOWN), &rect);
    scanBar_.ClientToScreen(&rect);
    menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_VERTICAL, rect.left, rect.bottom,
                                       this, &rect);
}

// Sets menu items after the base class has prepared the popup, so the states given here are the
// last word. Disconnected, for example, the standard FPGA entry ends up grey although its update
// handler enables it.
void CMainFrame::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
{
    CMDIFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
    // Items are addressed by command id, and an id that this popup does not contain is simply not
    // found, so the same list can be applied to every menu that opens.
    popup->DeleteMenu(ID_IO_POINT_EDITOR, MF_BYCOMMAND);
    popup->EnableMenuItem(ID_MODE_START, MF_BYCOMMAND | MF_ENABLED);
    popup->EnableMenuItem(ID_SWITCH_TRK, MF_BYCOMMAND | MF_ENABLED);
    popup->EnableMenuItem(ID_SWITCH_SP, MF_BYCOMMAND | MF_ENABLED);
    QTXMngr* p_mngr = QTXMngr::getInstance();
    const ReceiverLimits* p_limits = p_mngr->getReceiverLimits();
    // Time-domain mode is offered only when the receiver's limits report it; otherwise the item is
    // greyed.
    popup->EnableMenuItem(ID_SWITCH_TD,
                          MF_BYCOMMAND | (p_limits->tdMode != 0 ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
    if (p_mngr->isConnected()) {
        popup->EnableMenuItem(ID_FPGA_STANDARD, MF_BYCOMMAND | MF_ENABLED);
        popup->EnableMenuItem(ID_FPGA_TD,
                              MF_BYCOMMAND |
                                  ((p_limits->tdFpgaAvailable != 0) ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
    } else {
        popup->EnableMenuItem(ID_FPGA_STANDARD, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
        popup->EnableMenuItem(ID_FPGA_TD, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
    }
}
