/*
 * Gives a Qt widget the behaviour of a window with a handle and messages. attach ties the object
 * to a widget through a registry entry and a bridge; detach or the widget's own destruction unties
 * it. Sent messages, Qt focus and show events and notifications from controls meet in WindowProc,
 * which tries a handler set with onMessage, then the virtual functions, then DefWindowProc. Items
 * inside a window are found by the control id stored on their widget, and window objects made for
 * them are kept in items_. destroyTree works in a fixed order: WM_DESTROY, detaching, then
 * deletion.
 */
#include "qtx2gui/platform/window/CWnd.h"

#include "qtx2gui/platform/window/CCmdUI.h"
#include "qtx2gui/platform/window/CDC.h"
#include "qtx2gui/platform/window/CMenu.h"
#include "qtx2gui/platform/window/ControlFactory.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/platform/window/QtText.h"
#include "qtx2gui/platform/window/WindowBridge.h"
#include "qtx2gui/platform/window/WindowRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QThread>
#include <QVariant>
#include <QWidget>

#include <charconv>
#include <vector>

namespace {

// The GUI thread is the one the application object lives in; before that object exists the answer
// is false.
bool onGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

// 0 stands for "no id", so a widget whose id is 0 is not collected as an item.
int idOf(const QWidget* w)
{
    const QVariant v = w->property(kCtrlIdProperty);
    return v.isValid() ? v.toInt() : 0;
}

// A registered window object that is a dialog, page or frame (not a control).
bool isContainer(const QWidget* w)
{
    CWnd* wnd = WindowRegistry::instance().find(w);
    return wnd != nullptr && !wnd->isControl();
}

// Widgets with a control id below `root`, not descending into other containers.
void collectItems(QWidget* root, QWidget* w, std::vector<QWidget*>& out)
{
    for (QObject* o : w->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        // A nested container is skipped with its whole subtree, so the ids of an embedded page
        // stay apart from those of the window around it. Plain widgets without a window object are
        // still searched.
        if (child == nullptr || (child != root && isContainer(child)))
            continue;
        if (idOf(child) != 0)
            out.push_back(child);
        collectItems(root, child, out);
    }
}

// With duplicate ids the first in depth-first order wins, a parent before its children.
QWidget* findItem(QWidget* root, int id)
{
    std::vector<QWidget*> items;
    collectItems(root, root, items);
    for (QWidget* w : items)
        if (idOf(w) == id)
            return w;
    return nullptr;
}

}  // namespace

CWnd::CWnd() = default;

// The derived parts are gone by now, so WM_DESTROY reaches CWnd's own OnDestroy and no override. A
// class that needs its override to run has to destroy the window before its destructor ends.
CWnd::~CWnd()
{
    if (widget_ != nullptr)
        destroyTree(true);
}

QObject* CWnd::bridge() const
{
    return bridge_.get();
}

CWnd* CWnd::FromHandle(HWND h)
{
    return WindowRegistry::instance().find(h);
}

void CWnd::attach(QWidget* w)
{
    // An object holds one widget at a time; the earlier widget is let go but not deleted.
    if (widget_ != nullptr)
        detach();
    widget_ = w;
    // The handle is atomic because SendMessage may be called from other threads while the GUI
    // thread attaches or detaches.
    hwnd_.store(WindowRegistry::instance().add(this, w), std::memory_order_release);
    bridge_ = std::make_unique<WindowBridge>(this, w);
    // A widget deleted by its owner takes the window with it.
    QObject::connect(w, &QObject::destroyed, bridge_.get(), [this] {
        // These are the steps of detach, taken because the widget is being destroyed from outside;
        // WM_DESTROY is not sent on this path.
        detaching();
        HWND h = hwnd_.exchange(nullptr);
        WindowRegistry::instance().remove(h, widget_);
        widget_ = nullptr;
        focused_ = false;
        bridge_.reset();  // Qt keeps this slot alive until it returns
    });
    // Comes last, so the hook finds the widget, handle and bridge in place.
    attached();
}

void CWnd::detach()
{
    if (widget_ == nullptr)
        return;
    // Comes first, while the widget, handle and bridge are still there for the hook to use.
    detaching();
    HWND h = hwnd_.exchange(nullptr, std::memory_order_acq_rel);
    WindowRegistry::instance().remove(h, widget_);
    bridge_.reset();
    widget_ = nullptr;
    focused_ = false;
}

void CWnd::wrapItems()
{
    if (widget_ == nullptr)
        return;
    std::vector<QWidget*> items;
    collectItems(widget_, widget_, items);
    // Items that already have a window object, for example through SubclassDlgItem, keep it.
    for (QWidget* w : items)
        if (WindowRegistry::instance().find(w) == nullptr)
            items_[w] = createWindowObjectFor(w);
}

void CWnd::destroyTree(bool deleteWidget)
{
    // Kept in a local because detach clears widget_ before the widget is deleted.
    QWidget* w = widget_;
    // Every window gets WM_DESTROY while all of them still exist: this one first, then the
    // window objects inside it.
    WindowProc(WM_DESTROY, 0, 0);
    if (widget_ == nullptr)
        return;  // a handler destroyed it already
    // Gathered only after this window's own WM_DESTROY, whose handler may have added or removed
    // inner windows.
    std::vector<CWnd*> inner;
    for (QWidget* child : w->findChildren<QWidget*>())
        if (CWnd* wnd = WindowRegistry::instance().find(child))
            inner.push_back(wnd);
    // A handler that ran earlier in this loop may have detached a later window, which is then
    // passed over.
    for (CWnd* wnd : inner)
        if (wnd->widget_ != nullptr)
            wnd->WindowProc(WM_DESTROY, 0, 0);
    // Detaching also matters for the wrappers deleted later: their destructor finds widget_ null
    // and so does not start another destroyTree on a widget that this window is already disposing
    // of.
    for (CWnd* wnd : inner)
        wnd->detach();
    // The wrappers made for items die last, when nothing refers to them any more: after the running
    // handlers, as one of them may be the item's own (an edit's key handler that closed its dialog).
    auto doomed = std::make_shared<std::vector<std::unique_ptr<CWnd>>>();
    auto take = [&doomed](std::map<const QWidget*, std::unique_ptr<CWnd>>& items) {
        for (auto& [key, wnd] : items)
            doomed->push_back(std::move(wnd));
        items.clear();
    };
    // An inner container owns the wrappers of its own items, so its map is emptied as well as this
    // window's.
    for (CWnd* wnd : inner)
        take(wnd->items_);
    take(items_);
    detach();
    if (!doomed->empty())
        deleteAfterHandlers([doomed] { doomed->clear(); });
    if (deleteWidget) {
        w->hide();
        // Inside a handler or a running event loop the widget may be in the middle of one of its own
        // events, also below a nested loop (a message box, a popup) that would run Qt's deferred delete:
        // it goes after the handlers, from the event loop.
        if (HandlerScope::active()) {
            // The QPointer turns null if the widget is deleted before the callback runs, for
            // example along with its parent.
            deleteAfterHandlers([widget = QPointer<QWidget>(w)] {
                if (!widget)
                    return;
                // deleteLater needs an event loop to act on it; with none running the widget is
                // deleted directly.
                if (QThread::currentThread()->loopLevel() > 0)
                    widget->deleteLater();
                else
                    delete widget.data();
            });
        } else if (QThread::currentThread()->loopLevel() > 0) {
            w->deleteLater();
        } else {
            delete w;
        }
    }
}

// Only the window ends here; the CWnd object stays and can be attached to another widget. FALSE
// means there was no window to destroy.
BOOL CWnd::DestroyWindow()
{
    if (widget_ == nullptr)
        return FALSE;
    destroyTree(true);
    return TRUE;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(GetSafeHwnd(), message, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowRegistry::instance().post(hwnd, message, wParam, lParam) ? TRUE : FALSE;
}

// On the GUI thread this is a direct call. From another thread it blocks until the GUI thread has
// handled the message, so pointers in the parameters stay valid meanwhile, but the GUI thread must
// not be waiting for the caller or both stand still.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (GetSafeHwnd() == nullptr)
        return 0;
    if (onGuiThread())
        return WindowProc(message, wParam, lParam);
    LRESULT result = 0;
    // The lambda takes the handle and not this, because the window may be gone when the GUI thread
    // gets to it; the lookup then fails and the result is 0.
    const HWND h = GetSafeHwnd();
    QMetaObject::invokeMethod(
        WindowRegistry::instance().dispatcher(),
        [h, message, wParam, lParam] {
            CWnd* wnd = WindowRegistry::instance().find(h);
            return wnd != nullptr ? wnd->WindowProc(message, wParam, lParam) : LRESULT(0);
        },
        Qt::BlockingQueuedConnection, &result);
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Marks a handler as running, which destroyTree checks before it decides whether a widget can
    // be deleted at once.
    HandlerScope scope;
    // A registered handler replaces the built-in treatment completely: with one for WM_TIMER,
    // OnTimer is not called.
    if (auto it = messages_.find(message); it != messages_.end()) {
        MessageHandler handler = it->second;  // the handler may replace itself
        return handler(wParam, lParam);
    }
    switch (message) {
    case WM_COMMAND:
        if (OnCommand(wParam, lParam))
            return 0;
        break;
    case WM_NOTIFY: {
        // Stays 0 unless the notify handler writes a result, which then goes back to the sender.
        LRESULT result = 0;
        if (OnNotify(wParam, lParam, &result))
            return result;
        break;
    }
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_SETFOCUS:
        OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    default:
        break;
    }
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM, LPARAM lParam)
{
    if (widget_ == nullptr)
        return 0;
    if (message == WM_SETTEXT) {
        const QString text = toQ(reinterpret_cast<const char*>(lParam));
        // Asked before the widget types, so a label or button that is itself a top-level window
        // gets a title and not a text. WM_GETTEXT below keeps the same order.
        if (widget_->isWindow())
            widget_->setWindowTitle(text);
        else if (auto* label = qobject_cast<QLabel*>(widget_))
            label->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget_))
            button->setText(text);
        else if (auto* group = qobject_cast<QGroupBox*>(widget_))
            group->setTitle(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(widget_))
            edit->setText(text);
        else if (auto* combo = qobject_cast<QComboBox*>(widget_))
            combo->setEditText(text);
        else
            widget_->setWindowTitle(text);
        return TRUE;
    }
    if (message == WM_GETTEXT) {
        // lParam points to a std::string that takes the whole text, so no buffer size is passed.
        auto* out = reinterpret_cast<std::string*>(lParam);
        QString text;
        if (widget_->isWindow())
            text = widget_->windowTitle();
        else if (auto* label = qobject_cast<QLabel*>(widget_))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget_))
            text = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(widget_))
            text = group->title();
        else if (auto* edit = qobject_cast<QLineEdit*>(widget_))
            text = edit->text();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget_))
            text = plain->toPlainText();
        else if (auto* combo = qobject_cast<QComboBox*>(widget_))
            text = combo->currentText();
        else
            text = widget_->windowTitle();
        *out = fromQ(text);
        // The length of the converted std::string in char units, which can differ from the number
        // of characters shown.
        return static_cast<LRESULT>(out->size());
    }
    return 0;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    CmdRequest request;
    // The low word is the id and the high word the notification code: 0x030003E9 is id 1001 with
    // code 0x300.
    request.code = HIWORD(wParam);
    return OnCmdMsg(LOWORD(wParam), request);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header == nullptr)
        return FALSE;
    // The key is the sender's id together with the code, so one code from two controls can have
    // two handlers. Without a match FALSE lets WindowProc go on to DefWindowProc.
    auto it = notifies_.find({static_cast<UINT>(wParam), header->code});
    if (it == notifies_.end())
        return FALSE;
    // Called through a copy, so the handler may replace its own entry while it runs.
    NotifyHandler handler = it->second;
    handler(header, result);
    return TRUE;
}

void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnDestroy() {}

// 0 means that nothing is reported. The argument tells gaining the focus (true) from losing it
// (false), and a nonzero code goes to the parent as WM_COMMAND if the window is a control.
UINT CWnd::focusNotification(bool) const
{
    return 0;
}

void CWnd::OnSetFocus(CWnd*)
{
    if (UINT code = focusNotification(true); control_ && code != 0)
        notifyParent(code);
}

void CWnd::OnKillFocus(CWnd*)
{
    if (UINT code = focusNotification(false); control_ && code != 0)
        notifyParent(code);
}

// Turns Qt events into window messages and returns false on each path, so the event is not held
// back from the widget.
bool CWnd::widgetEvent(QObject* watched, QEvent* event)
{
    // Windows other than controls hear when they are shown or hidden (wParam TRUE when shown).
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched == widget_ && !control_ &&
        !event->spontaneous()) {
        // Spontaneous events are left out above: they come from the window system, as when the
        // user minimises or restores the window.
        WindowProc(WM_SHOWWINDOW, event->type() == QEvent::Show ? TRUE : FALSE, 0);
        return false;
    }
    // focused_ keeps the messages in pairs: two FocusIn events in a row give one WM_SETFOCUS, and
    // WM_KILLFOCUS comes only after it.
    if (event->type() == QEvent::FocusIn && !focused_) {
        focused_ = true;
        WindowProc(WM_SETFOCUS, 0, 0);
    } else if (event->type() == QEvent::FocusOut && focused_) {
        // A popup such as a context menu borrows the focus. focused_ stays true, so neither the
        // loss nor the FocusIn that follows the popup is reported.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            return false;
        focused_ = false;
        WindowProc(WM_KILLFOCUS, 0, 0);
    }
    return false;
}

// There is one handler for a message; a later registration replaces the earlier one.
void CWnd::onMessage(UINT message, MessageHandler handler)
{
    messages_[message] = std::move(handler);
}

void CWnd::onNotify(UINT id, int code, NotifyHandler handler)
{
    notifies_[{id, code}] = std::move(handler);
}

// Takes the same OnCmdMsg route as OnCommand, with the kind Update and the CCmdUI that the target
// is to fill in.
BOOL CWnd::updateCommandUI(CCmdUI* ui)
{
    CmdRequest request;
    request.kind = CmdRequest::Update;
    request.ui = ui;
    return OnCmdMsg(ui->m_nID, request);
}

void CWnd::notifyParent(UINT code)
{
    // Sent and not posted, so the parent's handler has finished when this returns; it may have
    // destroyed this window meanwhile.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(GetDlgCtrlID()), code),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

LRESULT CWnd::notifyParent(NMHDR* header)
{
    // The sender's identity is filled in here, so callers set only the code and their own data.
    // The parent's result comes back to them, or 0 without a parent.
    header->hwndFrom = GetSafeHwnd();
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    if (CWnd* parent = GetParent())
        return parent->SendMessage(WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
    return 0;
}

void CWnd::SetWindowText(const std::string& text)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Goes through WM_GETTEXT, so a registered handler can supply the text and another thread can ask
// for it. The cast is needed because SendMessage is not const.
std::string CWnd::GetWindowText() const
{
    std::string text;
    const_cast<CWnd*>(this)->SendMessage(WM_GETTEXT, 0, reinterpret_cast<LPARAM>(&text));
    return text;
}

int CWnd::GetWindowTextLength() const
{
    return static_cast<int>(GetWindowText().size());
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    if (widget_ == nullptr)
        return FALSE;
    // The return value is the earlier state: TRUE if the window was disabled. Qt also counts a
    // widget as disabled while its parent is.
    const BOOL wasDisabled = widget_->isEnabled() ? FALSE : TRUE;
    widget_->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return widget_ != nullptr && widget_->isEnabled() ? TRUE : FALSE;
}

BOOL CWnd::ShowWindow(int cmd)
{
    if (widget_ == nullptr)
        return FALSE;
    const BOOL wasVisible = widget_->isVisible() ? TRUE : FALSE;
    // These two commands show without activating. A window already visible is only raised; for a
    // hidden one the attribute is set around show() and then put back, so a value left by
    // ModifyStyleEx survives.
    if (cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE) {
        if (wasVisible) {
            widget_->raise();
            return wasVisible;
        }
        const bool quiet = widget_->testAttribute(Qt::WA_ShowWithoutActivating);
        widget_->setAttribute(Qt::WA_ShowWithoutActivating, true);
        widget_->show();
        widget_->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
        return wasVisible;
    }
    // Commands other than the two above and SW_HIDE simply show the widget.
    widget_->setVisible(cmd != SW_HIDE);
    return wasVisible;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add)
{
    if (widget_ == nullptr || !widget_->isWindow())
        return FALSE;
    // Removal comes before adding, so a bit in both ends up set: style 6 with remove 2 and add 1
    // becomes 5.
    exStyle_ = (exStyle_ & ~remove) | add;
    const bool tool = (exStyle_ & WS_EX_TOOLWINDOW) != 0;
    const bool noActivate = (exStyle_ & WS_EX_NOACTIVATE) != 0;
    // Read before the flags change, because that hides the window and it has to be shown again
    // afterwards.
    const bool visible = widget_->isVisible();
    Qt::WindowFlags flags = widget_->windowFlags();
    const Qt::WindowType plain = qobject_cast<QDialog*>(widget_) != nullptr ? Qt::Dialog : Qt::Window;
    // Qt's window types share bits within this mask, so the old type is cleared as a whole before
    // the new one is set.
    flags &= ~Qt::WindowFlags(Qt::WindowType_Mask);
    flags |= tool ? Qt::Tool : plain;
    flags.setFlag(Qt::WindowDoesNotAcceptFocus, noActivate);
    widget_->setWindowFlags(flags);  // hides the window
    widget_->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    if (visible)
        widget_->show();
    return TRUE;
}

BOOL CWnd::IsWindowVisible() const
{
    return widget_ != nullptr && widget_->isVisible() ? TRUE : FALSE;
}

CWnd* CWnd::SetFocus()
{
    CWnd* old = GetFocus();
    if (widget_ != nullptr) {
        // A window that does not accept focus is left alone, so a click tool does not pull
        // activation from the window being worked in.
        QWidget* top = widget_->window();
        if (top->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
            return old;
        // Qt gives a widget the keyboard focus only once its window is active, hence the
        // activation first; a hidden window is not activated.
        if (top->isVisible() && !top->isActiveWindow())
            top->activateWindow();
        widget_->setFocus(Qt::OtherFocusReason);
    }
    return old;
}

CWnd* CWnd::GetFocus()
{
    // The focus may sit on an inner widget without a window object, such as the edit field of a
    // combo box, so the nearest registered ancestor answers.
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget())
        if (CWnd* wnd = WindowRegistry::instance().find(w))
            return wnd;
    return nullptr;
}

void CWnd::SetForegroundWindow()
{
    if (widget_ != nullptr) {
        widget_->window()->raise();
        widget_->window()->activateWindow();
    }
}

int CWnd::MessageBox(const std::string& text, const std::string& caption, UINT type)
{
    return ::MessageBox(GetSafeHwnd() != nullptr ? this : nullptr, text,
                        caption.empty() ? AfxGetAppName() : caption, type);
}

void CWnd::Invalidate(BOOL)
{
    if (widget_ != nullptr)
        widget_->update();
}

void CWnd::UpdateWindow()
{
    // Paints before returning, whereas Invalidate only schedules a paint for the event loop.
    if (widget_ != nullptr)
        widget_->repaint();
}

void CWnd::ClientToScreen(POINT* point) const
{
    if (widget_ == nullptr || point == nullptr)
        return;
    const QPoint p = widget_->mapToGlobal(QPoint(point->x, point->y));
    *point = POINT{p.x(), p.y()};
}

void CWnd::ClientToScreen(RECT* rect) const
{
    if (rect == nullptr)
        return;
    // Both corners are moved alike, so the size stays: with the widget at (100, 50), {0, 0, 20,
    // 10} becomes {100, 50, 120, 60}. Without a widget the rectangle comes back unchanged.
    POINT tl{rect->left, rect->top};
    POINT br{rect->right, rect->bottom};
    ClientToScreen(&tl);
    ClientToScreen(&br);
    *rect = RECT{tl.x, tl.y, br.x, br.y};
}

void CWnd::ScreenToClient(POINT* point) const
{
    if (widget_ == nullptr || point == nullptr)
        return;
    const QPoint p = widget_->mapFromGlobal(QPoint(point->x, point->y));
    *point = POINT{p.x(), p.y()};
}

void CWnd::ScreenToClient(RECT* rect) const
{
    if (rect == nullptr)
        return;
    POINT tl{rect->left, rect->top};
    POINT br{rect->right, rect->bottom};
    ScreenToClient(&tl);
    ScreenToClient(&br);
    *rect = RECT{tl.x, tl.y, br.x, br.y};
}

BOOL CWnd::SetMenu(CMenu* menu)
{
    if (widget_ == nullptr)
        return FALSE;
    // The object name marks the bar made here, so a later call reuses it and a menu bar of another
    // name is left alone.
    auto* bar = widget_->findChild<QMenuBar*>(QStringLiteral("qtxMenuBar"), Qt::FindDirectChildrenOnly);
    menu_ = menu;
    if (menu == nullptr || menu->menu() == nullptr) {
        delete bar;
        return TRUE;
    }
    if (bar == nullptr) {
        bar = new QMenuBar(widget_);
        bar->setObjectName(QStringLiteral("qtxMenuBar"));
        // A layout keeps the bar placed as the window resizes; without one it is laid across the
        // top at the current width.
        if (QLayout* layout = widget_->layout())
            layout->setMenuBar(bar);
        else
            bar->setGeometry(0, 0, widget_->width(), bar->sizeHint().height());
    }
    // The bar shows the menu's own actions, so those of the previous menu have to go first.
    bar->clear();
    for (QAction* a : menu->menu()->actions())
        bar->addAction(a);
    menu->setOwner(this);
    menu->connectCommands();
    bar->show();
    return TRUE;
}

CFont* CWnd::GetFont() const
{
    if (widget_ == nullptr)
        return nullptr;
    const QFont f = widget_->font();
    if (!font_)
        font_ = std::make_unique<CFont>();
    // QFontInfo supplies the pixel size because QFont reports -1 for a font set in points. The
    // CFont belongs to this window and is filled anew on each call, so callers must not delete it
    // or expect it to keep an earlier font.
    font_->CreateFont(QFontInfo(f).pixelSize(), 0, 0, 0, f.weight(), f.italic() ? 1 : 0,
                      f.underline() ? 1 : 0, f.strikeOut() ? 1 : 0, 0, 0, 0, 0, 0, fromQ(f.family()).c_str());
    return font_.get();
}

void CWnd::GetClientRect(RECT* rect) const
{
    *rect = RECT{};
    if (widget_ != nullptr) {
        rect->right = widget_->width();
        rect->bottom = widget_->height();
    }
}

void CWnd::GetWindowRect(RECT* rect) const
{
    *rect = RECT{};
    if (widget_ != nullptr) {
        // A widget of 200 by 80 at screen position (100, 50) gives {100, 50, 300, 130}.
        const QPoint p = widget_->mapToGlobal(QPoint(0, 0));
        *rect = RECT{p.x(), p.y(), p.x() + widget_->width(), p.y() + widget_->height()};
    }
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL)
{
    if (widget_ != nullptr)
        widget_->setGeometry(x, y, width, height);
}

int CWnd::GetDlgCtrlID() const
{
    return widget_ != nullptr ? idOf(widget_) : 0;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    if (widget_ == nullptr)
        return nullptr;
    QWidget* item = findItem(widget_, id);
    if (item == nullptr)
        return nullptr;
    if (CWnd* wnd = WindowRegistry::instance().find(item))
        return wnd;
    // The window keeps the new object, so the caller must not delete it. The slot may still hold a
    // wrapper that was detached from this widget, which the assignment replaces.
    auto& owned = items_[item];
    owned = createWindowObjectFor(item);
    return owned.get();
}

void CWnd::SetDlgItemText(int id, const std::string& text)
{
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

std::string CWnd::GetDlgItemText(int id) const
{
    CWnd* item = GetDlgItem(id);
    return item != nullptr ? item->GetWindowText() : std::string();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    // The same bits read two ways: 4294967295 is written as "-1" when signed and as "4294967295"
    // otherwise.
    SetDlgItemText(id, isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value));
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    std::string text = GetDlgItemText(id);
    // from_chars does not skip leading blanks, so they are removed first.
    const auto first = text.find_first_not_of(" \t");
    text = first == std::string::npos ? std::string() : text.substr(first);
    // Wider than 32 bits, so that values beyond either range can be read and then refused.
    long long value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (!isSigned && !text.empty() && text[0] == '-')
        end = begin;  // an unsigned read refuses a sign
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // Text after the digits is ignored: " 42px" gives 42. Unsigned "4294967296" is out of range
    // and gives 0 with FALSE, as does an empty or missing item; signed "-1" succeeds and returns
    // 4294967295.
    const bool ok = ec == std::errc() && ptr != begin &&
                    (isSigned ? value >= INT32_MIN && value <= INT32_MAX : value >= 0 && value <= UINT32_MAX);
    if (translated != nullptr)
        *translated = ok ? TRUE : FALSE;
    return ok ? static_cast<UINT>(value) : 0;
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    if (CWnd* item = GetDlgItem(id); item != nullptr && item->widget_ != nullptr)
        if (auto* button = qobject_cast<QAbstractButton*>(item->widget_)) {
            const bool exclusive = button->autoExclusive();
            button->setAutoExclusive(false);  // an exclusive radio button could not be cleared
            button->setChecked(check != 0);
            button->setAutoExclusive(exclusive);
        }
}

UINT CWnd::IsDlgButtonChecked(int id) const
{
    CWnd* item = GetDlgItem(id);
    if (item == nullptr || item->widget_ == nullptr)
        return 0;
    auto* button = qobject_cast<QAbstractButton*>(item->widget_);
    return button != nullptr && button->isChecked() ? 1u : 0u;
}

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId)
{
    // Both ends are included and ids without a button are passed over: for 10 to 12 with 11
    // chosen, 10 and 12 are cleared. A checkId outside the range clears the whole group.
    for (int id = firstId; id <= lastId; ++id)
        CheckDlgButton(id, id == checkId ? 1u : 0u);
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (parent == nullptr || parent->widget_ == nullptr)
        return FALSE;
    // Uses findItem and not GetDlgItem, which would make a wrapper only for it to be displaced at
    // once.
    return SubclassWidget(findItem(parent->widget_, static_cast<int>(id)));
}

BOOL CWnd::SubclassWidget(QWidget* widget)
{
    if (widget == nullptr)
        return FALSE;
    // A widget answers to one window object. The displaced one is only detached, since its owner
    // may still hold it.
    if (CWnd* previous = WindowRegistry::instance().find(widget); previous != nullptr && previous != this)
        previous->detach();
    attach(widget);
    return TRUE;
}

CWnd* CWnd::GetParent() const
{
    if (widget_ == nullptr)
        return nullptr;
    // Objects that are controls are skipped, so a button inside a group box reports to the dialog.
    // The walk also crosses window borders: a dialog's parent is the window it was created under.
    for (QWidget* w = widget_->parentWidget(); w != nullptr; w = w->parentWidget()) {
        CWnd* wnd = WindowRegistry::instance().find(w);
        if (wnd != nullptr && !wnd->isControl())
            return wnd;
    }
    return nullptr;
}

CWnd* CWnd::GetTopLevelParent() const
{
    if (widget_ == nullptr)
        return nullptr;
    // Null when the top-level widget has no window object; a window that is itself top-level gets
    // itself back.
    return WindowRegistry::instance().find(widget_->window());
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs)
{
    // Timers are kept by the bridge, so a window without a widget cannot set one and gets 0.
    return bridge_ != nullptr ? bridge_->setTimer(id, elapseMs) : 0;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    return bridge_ != nullptr && bridge_->killTimer(id) ? TRUE : FALSE;
}
