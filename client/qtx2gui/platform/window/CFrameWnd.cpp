/*
 * Runs frame windows on top of QMainWindow, both single frames and an MDI frame with its children.
 * LoadFrame creates and attaches the widget, sets up menu and shortcuts, and sends WM_CREATE,
 * whose handler creates the view; only then does the frame join liveFrames, which the idle timer
 * walks to update the bars. Commands go from the active view to its frame, for a child on to the
 * MDI frame, and last to the application. Closing arrives as WM_CLOSE, OnClose decides, and
 * DestroyWindow takes the window down and hands the object's deletion to deleteAfterHandlers.
 */
#include "qtx2gui/platform/window/CFrameWnd.h"

#include "qtx2gui/platform/window/CCmdUI.h"
#include "qtx2gui/platform/window/CDocTemplate.h"
#include "qtx2gui/platform/window/CDocument.h"
#include "qtx2gui/platform/window/CMenu.h"
#include "qtx2gui/platform/window/CStatusBar.h"
#include "qtx2gui/platform/window/CToolBar.h"
#include "qtx2gui/platform/window/CView.h"
#include "qtx2gui/platform/window/CWinApp.h"
#include "qtx2gui/platform/window/ControlFactory.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/platform/window/QtText.h"
#include "qtx2gui/platform/window/Resources.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/platform/window/WindowRegistry.h"

#include "qtx2gui/platform/registry/AppProfile.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace {

// Marks the entries that CMDIFrameWnd::OnInitMenuPopup adds to a menu, so that the next popup can
// find and remove them.
const char* const kWindowListProperty = "qtxWindowList";

// The frames that have loaded successfully and are not destroyed. DestroyWindow and the destructor
// both take a frame out, so the idle pass does not meet a dangling pointer.
std::vector<CFrameWnd*>& liveFrames()
{
    static std::vector<CFrameWnd*> frames;
    return frames;
}

// The idle pass: every 100 ms while the program runs.
void ensureIdleTimer()
{
    // The timer belongs to the application object and goes with it; the QPointer is then null, so
    // a frame loaded under a later application object gets a new timer. Without an application
    // object nothing is started, and the next LoadFrame tries again.
    static QPointer<QTimer> timer;
    if (timer || QCoreApplication::instance() == nullptr)
        return;
    timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        if (CWinApp* app = AfxGetApp())
            app->OnIdle(0);
        else
            AfxRunIdleUpdate();
    });
    timer->start(100);
}

// The update of one menu entry.
class MenuCmdUI : public CCmdUI {
public:
    explicit MenuCmdUI(QAction* action) : action_(action) {}
    void Enable(BOOL on) override
    {
        // Tells updateRoute that a handler has decided the enabling, so that it does not look for
        // a command handler.
        m_bEnableChanged = true;
        action_->setEnabled(on != FALSE);
    }
    void SetCheck(int check) override
    {
        // An entry becomes checkable with its first mark and stays so when the mark is taken off.
        action_->setCheckable(check != 0 || action_->isCheckable());
        action_->setChecked(check != 0);
    }
    // A radio mark: the entry joins a group of its own, which the styles draw as a radio item.
    void SetRadio(BOOL on) override
    {
        // The group is made once and is owned by the entry. ExclusiveOptional lets its only member
        // be unchecked again. Entries do not exclude one another; each one's mark comes from its
        // own update.
        if (action_->actionGroup() == nullptr) {
            auto* group = new QActionGroup(action_);
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            group->addAction(action_);
        }
        SetCheck(on ? 1 : 0);
    }
    void SetText(const std::string& text) override { action_->setText(toQ(text)); }

private:
    QAction* action_;
};

std::string firstLine(const std::string& text)
{
    // Without a line break find returns npos, and substr then gives the whole text.
    return text.substr(0, text.find('\n'));
}

QKeySequence keyOf(const AccelDef& a)
{
    int key = static_cast<int>(a.key);
    // Letters and digits have the same codes as virtual keys and as Qt keys, so they pass
    // unchanged. Function keys are shifted: 0x74 gives Key_F1 + 4, which is F5.
    if (a.key >= 0x70 && a.key <= 0x7B)
        key = Qt::Key_F1 + static_cast<int>(a.key - 0x70);  // VK_F1..VK_F12
    int mods = 0;
    if (a.modifiers & FCONTROL)
        mods |= Qt::CTRL;
    if (a.modifiers & FSHIFT)
        mods |= Qt::SHIFT;
    if (a.modifiers & FALT)
        mods |= Qt::ALT;
    return QKeySequence(mods | key);
}

// Turns the close box of an MDI child's window into WM_CLOSE for the child frame.
class CloseFilter : public QObject {
public:
    explicit CloseFilter(CMDIChildWnd* child) : child_(child) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::Close)
            return false;
        // The event is ignored and swallowed, so Qt leaves the sub-window open. Whether it closes
        // is decided by the child's WM_CLOSE handling, where the document can refuse.
        e->ignore();
        child_->SendMessage(WM_CLOSE);
        return true;
    }

private:
    CMDIChildWnd* child_;
};

}  // namespace

void AfxRunIdleUpdate()
{
    HandlerScope scope;
    // The loop runs over a copy because an update handler may create or destroy frames. Each frame
    // is looked up in the live list again before it is used, so one destroyed during the pass is
    // skipped.
    const std::vector<CFrameWnd*> frames = liveFrames();
    for (CFrameWnd* f : frames)
        if (std::find(liveFrames().begin(), liveFrames().end(), f) != liveFrames().end())
            f->OnIdleUpdateCmdUI();
}

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    // Covers a frame that is deleted without DestroyWindow; when it has already left the list,
    // this does nothing.
    liveFrames().erase(std::remove(liveFrames().begin(), liveFrames().end(), this), liveFrames().end());
}

QWidget* CFrameWnd::createFrameWidget(CWnd* parent)
{
    auto* w = new QMainWindow(parent != nullptr ? parent->widget() : nullptr);
    // Keeps the frame a window of its own although it has a parent widget, which would otherwise
    // show it inside itself.
    if (parent != nullptr)
        w->setWindowFlags(Qt::Window);
    w->resize(800, 600);
    return w;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    // A frame that already has a window cannot be loaded again.
    if (GetSafeHwnd() != nullptr)
        return FALSE;
    style_ = style;
    QWidget* w = createFrameWidget(parent);
    if (w == nullptr)
        return FALSE;
    attach(w);
    const FrameDef* def = FindFrameResource(resourceId);
    // The title comes from the frame resource, or else from the first line of the string with the
    // same id: "Editor\nText" gives "Editor".
    title_ = def != nullptr && !def->title.empty() ? def->title
                                                   : firstLine(LoadStringOr(resourceId, std::string()));
    if (def != nullptr && !def->icon.empty())
        w->setWindowIcon(QIcon(toQ(def->icon)));
    // menu_ can be set already: CMDIChildWnd::LoadFrame stores the template's menu before it calls
    // this, and that menu is then kept instead of one loaded here.
    if (menu_ == nullptr && FindMenuResource(resourceId) != nullptr) {
        ownMenu_ = std::make_unique<CMenu>();
        ownMenu_->LoadMenu(resourceId);
        setFrameMenu(ownMenu_.get());
    }
    buildAccelerators(resourceId);
    CREATESTRUCT cs;
    cs.lpCreateParams = context;
    cs.style = style;
    // The view is created inside this call, by OnCreate and OnCreateClient. The result -1 undoes
    // the load: the window is destroyed, but the object remains for the caller to delete.
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        autoDelete_ = false;  // the caller still holds the object
        DestroyWindow();
        return FALSE;
    }
    // Joined only now, so the idle pass does not update a frame that is still being built.
    liveFrames().push_back(this);
    ensureIdleTimer();
    OnUpdateFrameTitle(TRUE);
    return TRUE;
}

void CFrameWnd::buildAccelerators(UINT resourceId)
{
    const FrameDef* def = FindFrameResource(resourceId);
    if (def == nullptr)
        return;
    for (const AccelDef& a : def->accelerators) {
        auto* shortcut = new QShortcut(keyOf(a), widget());
        shortcut->setContext(Qt::WindowShortcut);
        const UINT id = a.id;
        // The command is posted, not sent, so it runs from the message loop after Qt has finished
        // with the key. The id is copied because the lambda outlives the loop variable.
        QObject::connect(shortcut, &QShortcut::activated, bridge(),
                         [this, id] { PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); });
    }
}

void CFrameWnd::setFrameMenu(CMenu* menu)
{
    menu_ = menu;
    auto* main = qobject_cast<QMainWindow*>(widget());
    // Without a widget, too, the menu is only stored; the MDI frame picks up a child's menu later
    // in updateMenu.
    if (main == nullptr || dynamic_cast<CMDIChildWnd*>(this) != nullptr)
        return;  // a child's menu shows in its MDI frame
    QMenuBar* bar = main->menuBar();
    bar->clear();
    if (menu == nullptr || menu->menu() == nullptr)
        return;
    // The bar shows the menu's own actions, not copies, so a text or state set on an action shows
    // here as well.
    for (QAction* a : menu->menu()->actions())
        bar->addAction(a);
    menu->setOwner(this);
    menu->connectCommands();
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    auto* context = cs != nullptr ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
    return OnCreateClient(cs, context) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    // A frame loaded without a document template gets no view, and that counts as success.
    if (context == nullptr || context->m_pNewDocTemplate == nullptr)
        return TRUE;
    const CDocTemplate::ViewFactory factory = context->m_pNewDocTemplate->viewFactory();
    CView* view = factory ? factory() : nullptr;
    if (view == nullptr)
        return FALSE;
    if (!view->Create(this, AFX_IDW_PANE_FIRST, context)) {
        // The view has no window to clean it up, so it is deleted here; FALSE then becomes -1 in
        // OnCreate and fails the load.
        delete view;
        return FALSE;
    }
    SetActiveView(view, FALSE);
    return TRUE;
}

BOOL CFrameWnd::DestroyWindow()
{
    // destroying_ stops a second call that arrives while the first is still taking the window
    // down.
    if (widget() == nullptr || destroying_)
        return FALSE;
    destroying_ = true;
    HandlerScope scope;
    liveFrames().erase(std::remove(liveFrames().begin(), liveFrames().end(), this), liveFrames().end());
    // The main window takes the program's message loop with it. The pointer is cleared first, so
    // that nothing reaches the frame through the application any more.
    if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        app->quitLoop();
    }
    if (AfxGetMainWnd() == this)
        AfxSetMainWnd(nullptr);
    CWnd::DestroyWindow();
    activeView_ = nullptr;
    // LoadFrame clears autoDelete_ when creation fails, since its caller still owns the object.
    // Otherwise the frame deletes itself, and a caller must not use it after this.
    if (autoDelete_)
        deleteAfterHandlers([this] { delete this; });
    return TRUE;
}

LRESULT CFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // The result of OnCreate travels back through SendMessage to LoadFrame, which tests it for
        // -1.
        return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(reinterpret_cast<CMenu*>(wParam), static_cast<UINT>(lParam), FALSE);
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

bool CFrameWnd::widgetEvent(QObject* watched, QEvent* event)
{
    if (watched == widget()) {
        if (event->type() == QEvent::Close) {
            // Qt must not close the window on its own: OnClose may keep it open when the document
            // refuses.
            event->ignore();
            SendMessage(WM_CLOSE);
            return true;
        }
        if (event->type() == QEvent::Resize) {
            const QSize s = widget()->size();
            // The size is packed into one value, the width in the low word and the height in the
            // high word, and DefWindowProc unpacks it for OnSize. The event itself still goes on
            // to CWnd.
            SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(s.width(), s.height()));
        }
    }
    return CWnd::widgetEvent(watched, event);
}

void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    if (doc != nullptr && !doc->CanCloseFrame(this))
        return;
    // A document whose views are all in this frame is closed as a whole. With a view in another
    // frame it lives on, and only this frame is destroyed. After OnCloseDocument the function
    // returns at once, without touching the frame again.
    if (doc != nullptr && doc->m_bAutoDelete) {
        bool onlyHere = true;
        for (CView* v : doc->GetViews())
            onlyHere = onlyHere && v->GetParentFrame() == this;
        if (onlyHere) {
            doc->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

void CFrameWnd::RecalcLayout(BOOL)
{
    if (QWidget* w = widget())
        if (QLayout* layout = w->layout())
            layout->activate();
}

void CFrameWnd::EnableDocking(DWORD alignment)
{
    auto* main = qobject_cast<QMainWindow*>(widget());
    if (main == nullptr)
        return;
    // Nesting is allowed only when the alignment holds all the bits of CBRS_ALIGN_ANY.
    main->setDockNestingEnabled((alignment & CBRS_ALIGN_ANY) == CBRS_ALIGN_ANY);
}

void CFrameWnd::DockControlBar(CToolBar* bar, UINT dockBarId)
{
    auto* main = qobject_cast<QMainWindow*>(widget());
    auto* tb = bar != nullptr ? qobject_cast<QToolBar*>(bar->widget()) : nullptr;
    if (main == nullptr || tb == nullptr)
        return;
    // The hidden state is read before docking and set again after it, so moving a bar does not
    // change whether it is shown. A dockBarId other than AFX_IDW_DOCKBAR_BOTTOM puts it at the
    // top.
    const bool wasHidden = tb->isHidden();
    main->addToolBar(dockBarId == AFX_IDW_DOCKBAR_BOTTOM ? Qt::BottomToolBarArea : Qt::TopToolBarArea, tb);
    tb->setHidden(wasHidden);
}

void CFrameWnd::ShowControlBar(CWnd* bar, BOOL show, BOOL)
{
    if (bar != nullptr && bar->widget() != nullptr)
        bar->widget()->setVisible(show != FALSE);
}

CWnd* CFrameWnd::GetControlBar(UINT id) const
{
    auto* main = qobject_cast<QMainWindow*>(widget());
    // A widget without the id property reads as 0, so id 0 would match the first bar that has no
    // id.
    if (main == nullptr || id == 0)
        return nullptr;
    for (QWidget* w : main->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if ((qobject_cast<QToolBar*>(w) == nullptr && qobject_cast<QStatusBar*>(w) == nullptr) ||
            w->property(kCtrlIdProperty).toUInt() != id)
            continue;
        if (CWnd* wnd = WindowRegistry::instance().find(w))
            return wnd;
    }
    return nullptr;
}

void CFrameWnd::LoadBarState(const std::string& section)
{
    auto* main = qobject_cast<QMainWindow*>(widget());
    if (main == nullptr)
        return;
    AppProfile& profile = AfxGetApp() != nullptr ? AfxGetApp()->profile() : AppProfile::application();
    std::vector<std::uint8_t> bytes;
    if (!profile.getProfileBinary(section, "Layout", bytes) || bytes.empty())
        return;
    // Qt finds the bars in the stored state by their object names, so they must have been created
    // before this is called.
    const QByteArray state(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    // restoreState leaves the layout as it is when the value cannot be read.
    main->restoreState(state);
}

void CFrameWnd::SaveBarState(const std::string& section) const
{
    auto* main = qobject_cast<QMainWindow*>(widget());
    if (main == nullptr)
        return;
    // Stored under the same section and key, "Layout", that LoadBarState reads.
    const QByteArray state = main->saveState();
    const std::vector<std::uint8_t> bytes(state.begin(), state.end());
    AppProfile& profile = AfxGetApp() != nullptr ? AfxGetApp()->profile() : AppProfile::application();
    profile.writeProfileBinary(section, "Layout", bytes);
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = activeView_;
    activeView_ = view;
    // activeView_ is already the new view when the handlers run, and the old view is told before
    // the new one. Setting the same view again tells nobody.
    if (notify && old != view) {
        if (old != nullptr)
            old->OnActivateView(FALSE, view, old);
        if (view != nullptr)
            view->OnActivateView(TRUE, view, old);
    }
}

CDocument* CFrameWnd::GetActiveDocument() const
{
    CView* view = GetActiveView();
    return view != nullptr ? view->GetDocument() : nullptr;
}

CStatusBar* CFrameWnd::GetMessageBar() const
{
    auto* main = qobject_cast<QMainWindow*>(widget());
    if (main == nullptr)
        return nullptr;
    // Looked up with findChild because QMainWindow::statusBar() would create a bar when there is
    // none.
    auto* bar = main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    return bar != nullptr ? dynamic_cast<CStatusBar*>(WindowRegistry::instance().find(bar)) : nullptr;
}

void CFrameWnd::SetMessageText(const std::string& text)
{
    // While a prompt is shown, a new message is only kept; endPrompt puts it in the pane.
    // Otherwise it would overwrite the prompt and then be lost.
    if (prompting_) {
        savedMessage_ = text;
        return;
    }
    if (CStatusBar* bar = GetMessageBar())
        bar->SetPaneText(0, text);
}

void CFrameWnd::SetMessageText(UINT stringId)
{
    SetMessageText(LoadStringOr(stringId, std::string()));
}

void CFrameWnd::showPrompt(UINT id)
{
    CStatusBar* bar = GetMessageBar();
    if (bar == nullptr || bar->GetCount() == 0)
        return;
    // Only the first prompt saves the pane's text. When the prompt changes from one entry to the
    // next, the pane holds a prompt, which must not be restored later as the message.
    if (!prompting_) {
        savedMessage_ = bar->GetPaneText(0);
        prompting_ = true;
    }
    bar->SetPaneText(0, firstLine(LoadStringOr(id, std::string())));
}

void CFrameWnd::endPrompt()
{
    if (!prompting_)
        return;
    prompting_ = false;
    if (CStatusBar* bar = GetMessageBar(); bar != nullptr && bar->GetCount() > 0)
        bar->SetPaneText(0, savedMessage_);
}

void CFrameWnd::SetTitle(const std::string& title)
{
    title_ = title;
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    if (widget() == nullptr)
        return;
    CDocument* doc = GetActiveDocument();
    // With FWS_ADDTOTITLE, the title "Editor" and a document called "Plan", the window shows
    // "Editor - Plan"; without the style or a document it shows "Editor".
    if (addToTitle && (style_ & FWS_ADDTOTITLE) && doc != nullptr)
        SetWindowText(title_.empty() ? doc->GetTitle() : title_ + " - " + doc->GetTitle());
    else
        SetWindowText(title_);
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL makeVisible)
{
    if (CView* view = GetActiveView()) {
        view->SendMessage(WM_INITIALUPDATE);
        // The handler of WM_INITIALUPDATE may have made another view active; that choice is then
        // left alone.
        if (GetActiveView() == view)
            SetActiveView(view, TRUE);
    }
    OnUpdateFrameTitle(TRUE);
    if (makeVisible && widget() != nullptr)
        widget()->show();
}

BOOL CFrameWnd::routeSelf(UINT id, CmdRequest& request)
{
    // The frame's own handlers come before the bars. FALSE tells the caller to go on along the
    // route.
    if (handleHere(id, request))
        return TRUE;
    // A bar's control id used as a command shows or hides the bar.
    if (CWnd* bar = GetControlBar(id)) {
        switch (request.kind) {
        case CmdRequest::Run:
            // isHidden gives the bar's own state. isVisible would also be false while the frame
            // itself is not shown, and the command would then show a bar that is already on.
            ShowControlBar(bar, bar->widget()->isHidden() ? TRUE : FALSE);
            break;
        case CmdRequest::Update:
            request.ui->Enable(TRUE);
            request.ui->SetCheck(bar->widget()->isHidden() ? 0 : 1);
            break;
        // A probe only asks whether the command has a handler; TRUE below answers that without
        // changing the bar.
        case CmdRequest::Probe:
            break;
        }
        return TRUE;
    }
    return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT id, CmdRequest& request)
{
    if (CView* view = GetActiveView(); view != nullptr && view->OnCmdMsg(id, request))
        return TRUE;
    if (routeSelf(id, request))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app != nullptr ? app->OnCmdMsg(id, request) : FALSE;
}

void CFrameWnd::updateRoute(CCmdUI* ui, bool disableIfNoHandler)
{
    // Cleared before each pass, so that afterwards the flag speaks only of the handler for this
    // command.
    ui->m_bEnableChanged = false;
    CmdRequest update;
    update.kind = CmdRequest::Update;
    update.ui = ui;
    const bool handled = OnCmdMsg(ui->m_nID, update);
    // A handler that only sets a check mark leaves the flag false. With disableIfNoHandler the
    // probe below then still decides between enabled and disabled.
    if (handled && (ui->m_bEnableChanged || !disableIfNoHandler))
        return;
    // No update handler (or one that left the enabling alone): enabled when a command handler
    // exists on the route.
    CmdRequest probe;
    probe.kind = CmdRequest::Probe;
    if (OnCmdMsg(ui->m_nID, probe))
        ui->Enable(TRUE);
    else if (disableIfNoHandler)
        ui->Enable(FALSE);
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL)
{
    if (popup == nullptr || popup->menu() == nullptr)
        return;
    for (QAction* a : popup->menu()->actions()) {
        const UINT id = commandIdOf(a);
        // Submenus, separators and entries without a command id have nothing to route and keep
        // their state.
        if (a->menu() != nullptr || a->isSeparator() || id == 0)
            continue;
        MenuCmdUI ui(a);
        ui.m_nID = id;
        updateRoute(&ui, true);
    }
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
    auto* main = qobject_cast<QMainWindow*>(widget());
    if (main == nullptr)
        return;
    // Menu entries are not part of the idle pass; they are updated when their popup opens.
    for (QToolBar* tb : main->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (auto* bar = dynamic_cast<CToolBar*>(WindowRegistry::instance().find(tb)))
            bar->OnUpdateCmdUI(this, TRUE);
    if (CStatusBar* status = GetMessageBar())
        status->OnUpdateCmdUI(this, FALSE);
}

// ---------------------------------------------------------------------------------------------

CMDIFrameWnd::CMDIFrameWnd()
{
    onCommand(ID_WINDOW_NEW, [this] { onWindowNew(); });
    onCommand(ID_WINDOW_CASCADE, [this] { MDICascade(); });
    onCommand(ID_WINDOW_TILE_HORZ, [this] { MDITile(); });
    // All three commands need an active child, so they are greyed while there is none.
    for (UINT id : {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ})
        onUpdate(id, [this](CCmdUI* ui) { ui->Enable(active_ != nullptr ? TRUE : FALSE); });
}

CMDIFrameWnd::~CMDIFrameWnd() = default;

QWidget* CMDIFrameWnd::createFrameWidget(CWnd* parent)
{
    auto* w = static_cast<QMainWindow*>(CFrameWnd::createFrameWidget(parent));
    area_ = new QMdiArea(w);
    w->setCentralWidget(area_);
    QObject::connect(area_, &QMdiArea::subWindowActivated, w, [this](QMdiSubWindow* sub) {
        if (sub == nullptr)
            return;  // the application lost the focus: the active child stays active
        // A child joins children_ only after it has loaded, so the activation of a sub-window that
        // is still being built finds no match here.
        for (CMDIChildWnd* c : children_)
            if (c->subWindow() == sub)
                childActivated(c);
    });
    return w;
}

BOOL CMDIFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    return CFrameWnd::LoadFrame(resourceId, style, parent, context);
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* child)
{
    if (child == nullptr)
        return;
    // When Qt activates the sub-window, its signal already leads to childActivated; the direct
    // call below then returns at once, because the child is active_.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(child->subWindow()))
        area_->setActiveSubWindow(sub);
    childActivated(child);  // also when Qt did not activate it (hidden windows)
}

QRect CMDIFrameWnd::cascadeGeometry(int n) const
{
    if (area_ == nullptr)
        return {};
    // The client area of a main window not shown yet gets its geometry from the window's layout.
    if (!area_->isVisible())
        if (QLayout* layout = widget()->layout())
            layout->activate();
    const QRect client = area_->contentsRect();
    if (client.width() < 4 || client.height() < 4)
        return {};
    const QSize size(client.width() * 3 / 4, client.height() * 3 / 4);
    // The step is at least 8 pixels, which also keeps the divisions below from dividing by zero.
    const int step = std::max(area_->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, area_), 8);
    // The number of positions at which a window still fits. A client area of 800 x 600 gives
    // windows of 600 x 450; with a step of 24 that is min(200 / 24, 150 / 24) + 1 = 7. Window 8
    // then takes position 8 % 7 = 1, at an offset of 24, 24.
    const int fit = std::max(
        1, std::min((client.width() - size.width()) / step, (client.height() - size.height()) / step) + 1);
    const int k = std::max(n, 0) % fit;
    return QRect(client.topLeft() + QPoint(k * step, k * step), size);
}

void CMDIFrameWnd::MDICascade()
{
    if (area_ == nullptr)
        return;
    // Creation order, the active window last (on top), every one at the usable default size.
    std::vector<QMdiSubWindow*> order;
    for (CMDIChildWnd* c : children_)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(c->subWindow()); sub != nullptr && c != active_)
            order.push_back(sub);
    if (active_ != nullptr)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(active_->subWindow()))
            order.push_back(sub);
    int n = 0;
    for (QMdiSubWindow* sub : order) {
        // Skipped windows do not use up a number, so the cascade has no gaps.
        if (sub->isHidden() || sub->isMinimized())
            continue;
        if (sub->isMaximized())
            sub->showNormal();
        const QRect r = cascadeGeometry(n++);
        if (r.isEmpty())
            continue;
        sub->setGeometry(r);
        sub->raise();
    }
    if (active_ != nullptr)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(active_->subWindow()))
            area_->setActiveSubWindow(sub);
}

void CMDIFrameWnd::MDITile()
{
    if (area_ != nullptr)
        area_->tileSubWindows();
}

CDocument* CMDIFrameWnd::GetActiveDocument() const
{
    // The MDI frame answers with the active child's document and, below, its view; without an
    // active child there is neither.
    return active_ != nullptr ? active_->GetActiveDocument() : nullptr;
}

CView* CMDIFrameWnd::GetActiveView() const
{
    return active_ != nullptr ? active_->GetActiveView() : nullptr;
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    CFrameWnd::OnUpdateFrameTitle(addToTitle);
}

void CMDIFrameWnd::childCreated(CMDIChildWnd* child)
{
    if (std::find(children_.begin(), children_.end(), child) == children_.end())
        children_.push_back(child);
}

void CMDIFrameWnd::childGone(CMDIChildWnd* child)
{
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
    if (active_ != child)
        return;
    // Cleared before the next child is activated, so that childActivated does not send a
    // deactivation to the view of the child that is going.
    active_ = nullptr;
    if (!children_.empty()) {
        // The child created last is the fallback; when Qt has already activated another
        // sub-window, the child that owns it is taken instead.
        CMDIChildWnd* next = children_.back();
        if (QMdiSubWindow* sub = area_->activeSubWindow())
            for (CMDIChildWnd* c : children_)
                if (c->subWindow() == sub)
                    next = c;
        childActivated(next);
        return;
    }
    // No child is left: the frame's own menu and plain title come back.
    updateMenu();
    OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::childActivated(CMDIChildWnd* child)
{
    // A child that is already active, is still loading or has gone is ignored.
    if (child == active_ || std::find(children_.begin(), children_.end(), child) == children_.end())
        return;
    HandlerScope scope;
    CMDIChildWnd* old = active_;
    active_ = child;
    CView* oldView = old != nullptr ? old->GetActiveView() : nullptr;
    CView* newView = child->GetActiveView();
    if (oldView != nullptr)
        oldView->OnActivateView(FALSE, newView, oldView);
    // The old view's handler may have activated another child, in which case this view is no
    // longer the one to tell.
    if (newView != nullptr && active_ == child)
        newView->OnActivateView(TRUE, newView, oldView);
    updateMenu();
    OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::updateMenu()
{
    CMenu* wanted =
        active_ != nullptr && active_->GetFrameMenu() != nullptr ? active_->GetFrameMenu() : nullptr;
    // A child without a menu leaves the frame's own in place. The bar is rebuilt only when the
    // menu really changes.
    if (wanted == nullptr)
        wanted = ownMenuOrNull();
    if (wanted != GetFrameMenu())
        setFrameMenu(wanted);
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, CmdRequest& request)
{
    // The active child's view and the child itself are tried first, then this frame, then the
    // window list, and the application last.
    if (active_ != nullptr && active_->routeChild(id, request))
        return TRUE;
    if (routeSelf(id, request))
        return TRUE;
    // The offset from AFX_IDM_FIRST_MDICHILD is the index in children_. With three children, the
    // id at offset 1 activates children_[1], which the menu numbers as 2.
    if (id >= AFX_IDM_FIRST_MDICHILD && id < AFX_IDM_FIRST_MDICHILD + children_.size()) {
        CMDIChildWnd* child = children_[id - AFX_IDM_FIRST_MDICHILD];
        if (request.kind == CmdRequest::Run)
            MDIActivate(child);
        else if (request.kind == CmdRequest::Update)
            request.ui->Enable(TRUE);
        return TRUE;
    }
    CWinApp* app = AfxGetApp();
    return app != nullptr ? app->OnCmdMsg(id, request) : FALSE;
}

void CMDIFrameWnd::OnIdleUpdateCmdUI()
{
    CFrameWnd::OnIdleUpdateCmdUI();
}

void CMDIFrameWnd::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
{
    CFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
    QMenu* m = popup != nullptr ? popup->menu() : nullptr;
    if (m == nullptr)
        return;
    bool isWindowMenu = false;
    for (QAction* a : m->actions()) {
        // The window list is rebuilt for each popup, as children may have come, gone or been
        // renamed. actions() returns a list of its own, so removing entries does not disturb the
        // loop; the action itself is deleted later, from the event loop.
        if (a->property(kWindowListProperty).toBool()) {
            m->removeAction(a);
            a->deleteLater();
        } else if (commandIdOf(a) == ID_WINDOW_NEW) {
            // The window list goes into the menu that holds the ID_WINDOW_NEW entry.
            isWindowMenu = true;
        }
    }
    if (!isWindowMenu || children_.empty())
        return;
    QAction* separator = m->addSeparator();
    separator->setProperty(kWindowListProperty, true);
    for (std::size_t i = 0; i < children_.size(); ++i) {
        QAction* a =
            m->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(toQ(children_[i]->GetWindowText())));
        a->setProperty(kWindowListProperty, true);
        a->setProperty("qtxCommandId", static_cast<UINT>(AFX_IDM_FIRST_MDICHILD + i));
        a->setCheckable(true);
        a->setChecked(children_[i] == active_);
        // The id comes back through OnCmdMsg, which looks the child up by its index when the
        // command runs, not when the menu was built.
        const UINT id = static_cast<UINT>(AFX_IDM_FIRST_MDICHILD + i);
        QObject::connect(a, &QAction::triggered, bridge(),
                         [this, id] { PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); });
    }
}

void CMDIFrameWnd::onWindowNew()
{
    CDocument* doc = GetActiveDocument();
    if (doc == nullptr || doc->GetDocTemplate() == nullptr)
        return;
    // The template makes a further frame on the same document, and its first update follows only
    // when that worked.
    CFrameWnd* frame = doc->GetDocTemplate()->CreateNewFrame(doc, active_);
    if (frame != nullptr)
        doc->GetDocTemplate()->InitialUpdateFrame(frame, doc, TRUE);
}

void CMDIFrameWnd::OnClose()
{
    if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this) {
        // When SaveAllModified returns false, nothing has been closed yet and the frame stays
        // open.
        if (!app->SaveAllModified())
            return;
        app->CloseAllDocuments(FALSE);
    }
    DestroyWindow();
}

BOOL CMDIFrameWnd::DestroyWindow()
{
    if (widget() == nullptr || destroying())
        return FALSE;
    HandlerScope scope;
    // Each child calls childGone while it is destroyed, which removes it from children_; the loop
    // therefore needs a copy.
    const std::vector<CMDIChildWnd*> children = children_;
    for (CMDIChildWnd* c : children)
        c->DestroyWindow();
    return CFrameWnd::DestroyWindow();
}

// ---------------------------------------------------------------------------------------------

struct CMDIChildWnd::Shell {
    // Becomes null when Qt deletes the sub-window, for example together with the MDI area.
    QPointer<QMdiSubWindow> sub;
    std::unique_ptr<CloseFilter> filter;
};

CMDIChildWnd::CMDIChildWnd() : shell_(std::make_unique<Shell>()) {}

CMDIChildWnd::~CMDIChildWnd()
{
    // The filter points to this child and goes with shell_, so it is taken off a sub-window that
    // still exists.
    if (shell_->sub)
        shell_->sub->removeEventFilter(shell_->filter.get());
}

QWidget* CMDIChildWnd::createFrameWidget(CWnd* parent)
{
    // Without a parent the main window is used. When that is not an MDI frame with an area, null
    // is returned and LoadFrame fails.
    mdiFrame_ = dynamic_cast<CMDIFrameWnd*>(parent != nullptr ? parent : AfxGetMainWnd());
    if (mdiFrame_ == nullptr || mdiFrame_->mdiArea() == nullptr)
        return nullptr;
    auto* inner = new QMainWindow;
    inner->setWindowFlags(Qt::Widget);
    QMdiSubWindow* sub = mdiFrame_->mdiArea()->addSubWindow(inner);
    // addSubWindow has Qt delete the sub-window when it closes; here DestroyWindow decides when
    // that happens.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    // Placed as the platform places a new MDI child: cascaded after the open ones, three quarters of
    // the client area.
    const QRect placed = mdiFrame_->cascadeGeometry(static_cast<int>(mdiFrame_->children().size()));
    // This child is not yet in children(), so the first one gets number 0 and the top left
    // position. The fixed size serves when the area is too small for a cascade.
    if (placed.isEmpty())
        sub->resize(400, 300);
    else
        sub->setGeometry(placed);
    shell_->sub = sub;
    shell_->filter = std::make_unique<CloseFilter>(this);
    sub->installEventFilter(shell_->filter.get());
    return inner;
}

QWidget* CMDIChildWnd::subWindow() const
{
    return shell_->sub.data();
}

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    // Set before the base class loads, so that it does not load a menu of its own. The child only
    // stores the menu; the MDI frame shows it when the child is active.
    if (context != nullptr && context->m_pNewDocTemplate != nullptr)
        setFrameMenu(context->m_pNewDocTemplate->menu());
    if (!CFrameWnd::LoadFrame(resourceId, style, parent, context)) {
        // When WM_CREATE failed, DestroyWindow has only scheduled the sub-window for deletion;
        // this removes it at once.
        if (shell_->sub) {
            delete shell_->sub;
        }
        return FALSE;
    }
    mdiFrame_->childCreated(this);
    return TRUE;
}

BOOL CMDIChildWnd::DestroyWindow()
{
    if (widget() == nullptr || destroying())
        return FALSE;
    // The scope spans the steps after CFrameWnd::DestroyWindow, which still use shell_ and
    // mdiFrame_ although the deletion of this object may have been requested by then.
    HandlerScope scope;
    QPointer<QMdiSubWindow> sub = shell_->sub;
    // Taken out of the area first; the area then no longer owns the sub-window, so it is deleted
    // here.
    if (sub && mdiFrame_ != nullptr && mdiFrame_->mdiArea() != nullptr)
        mdiFrame_->mdiArea()->removeSubWindow(sub);
    const BOOL result = CFrameWnd::DestroyWindow();
    if (sub) {
        sub->removeEventFilter(shell_->filter.get());
        sub->hide();
        sub->deleteLater();
    }
    // Comes last, when this child no longer has an active view, and lets the MDI frame choose the
    // next child and its menu.
    if (mdiFrame_ != nullptr)
        mdiFrame_->childGone(this);
    return result;
}

bool CMDIChildWnd::widgetEvent(QObject* watched, QEvent* event)
{
    return CFrameWnd::widgetEvent(watched, event);
}

void CMDIChildWnd::MDIActivate()
{
    if (mdiFrame_ != nullptr)
        mdiFrame_->MDIActivate(this);
}

void CMDIChildWnd::setWindowNumber(int number)
{
    windowNumber_ = number;
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL)
{
    CDocument* doc = GetActiveDocument();
    std::string title = doc != nullptr ? doc->GetTitle() : GetTitle();
    // A numbered window shows its number after the title: "Plan" with number 2 becomes "Plan:2".
    // Zero means no number.
    if (windowNumber_ > 0)
        title += ":" + std::to_string(windowNumber_);
    SetWindowText(title);
    if (shell_->sub)
        shell_->sub->setWindowTitle(toQ(title));
    // The MDI frame's title may contain the document's name, so it follows, but only for the
    // active child.
    if (mdiFrame_ != nullptr && mdiFrame_->MDIGetActive() == this)
        mdiFrame_->OnUpdateFrameTitle(TRUE);
}

void CMDIChildWnd::InitialUpdateFrame(CDocument* document, BOOL makeVisible)
{
    if (CView* view = GetActiveView())
        view->SendMessage(WM_INITIALUPDATE);
    if (document != nullptr)
        document->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
    if (makeVisible && shell_->sub) {
        shell_->sub->show();
        widget()->show();
    }
    // Also runs when the child is not made visible; MDIActivate then still records it as the
    // active child.
    MDIActivate();
}

BOOL CMDIChildWnd::routeChild(UINT id, CmdRequest& request)
{
    // The part of the route that belongs to the child alone. CMDIFrameWnd::OnCmdMsg calls it and
    // then goes on with itself, so the application is not asked too early.
    if (CView* view = GetActiveView(); view != nullptr && view->OnCmdMsg(id, request))
        return TRUE;
    return routeSelf(id, request);
}

BOOL CMDIChildWnd::OnCmdMsg(UINT id, CmdRequest& request)
{
    if (routeChild(id, request))
        return TRUE;
    // Calls routeSelf and not the MDI frame's OnCmdMsg, which would start with the active child
    // again and so try the same handlers twice.
    if (mdiFrame_ != nullptr && mdiFrame_->routeSelf(id, request))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app != nullptr ? app->OnCmdMsg(id, request) : FALSE;
}
