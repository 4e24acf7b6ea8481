/*
 * Builds a Qt toolbar from a resource and connects it to the frame's command handling. LoadToolBar
 * makes one Button record per resource entry, separators included, so an index into buttons_ is
 * also the position in the resource. Clicks and arrow presses leave as messages to the frame,
 * while enabled and checked states come back through OnUpdateCmdUI, which writes them to the
 * QAction that the tool button shows. CreateEx has to succeed first, because LoadToolBar and
 * EnableDocking need the QToolBar it attaches.
 */
#include "qtx2gui/platform/window/CToolBar.h"

#include "qtx2gui/platform/window/CCmdUI.h"
#include "qtx2gui/platform/window/CFrameWnd.h"
#include "qtx2gui/platform/window/ControlFactory.h"
#include "qtx2gui/platform/window/QtText.h"
#include "qtx2gui/platform/window/Resources.h"
#include "qtx2gui/platform/window/StringTable.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QToolBar>
#include <QToolButton>

namespace {

// A button whose drop-down arrow (TBSTYLE_DROPDOWN) reports to its bar instead of opening a menu.
class ToolButton : public QToolButton {
public:
    ToolButton(CToolBar* bar, UINT id, QWidget* parent) : QToolButton(parent), bar_(bar), id_(id) {}
    void setDropDown(bool on)
    {
        if (on && menu() == nullptr)
            setMenu(new QMenu(this));  // only for the arrow; it is never opened
        setPopupMode(on ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
        dropDown_ = on;
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // The arrow is tested before the base class sees the press. A hit goes to the bar and
        // stops there, so Qt neither opens the empty menu nor starts a normal click; a press
        // elsewhere on the button is a usual click.
        if (dropDown_ && e->button() == Qt::LeftButton) {
            QStyleOptionToolButton option;
            initStyleOption(&option);
            const QRect arrow =
                style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
            if (arrow.contains(e->position().toPoint())) {
                bar_->dropDown(id_);
                return;
            }
        }
        QToolButton::mousePressEvent(e);
    }

private:
    CToolBar* bar_;
    UINT id_;
    bool dropDown_ = false;
};

// The update of one button.
class ButtonCmdUI : public CCmdUI {
public:
    explicit ButtonCmdUI(QAction* action) : action_(action) {}
    void Enable(BOOL on) override
    {
        m_bEnableChanged = true;
        action_->setEnabled(on != FALSE);
    }
    void SetCheck(int check) override
    {
        // An action shows a check mark only when it is checkable. Any nonzero value, 2 included,
        // is shown as checked.
        action_->setCheckable(true);
        action_->setChecked(check != 0);
    }
    void SetText(const std::string&) override {}

private:
    QAction* action_;
};

// Splits a command string at its first newline: "Open a file\nOpen" gives the prompt "Open a file"
// and the tip "Open". Without a newline the whole text is the prompt and the tip is empty.
std::string part(const std::string& text, bool tip)
{
    const std::size_t nl = text.find('\n');
    if (nl == std::string::npos)
        return tip ? std::string() : text;
    return tip ? text.substr(nl + 1) : text.substr(0, nl);
}

}  // namespace

struct CToolBar::Button {
    UINT id = 0;
    UINT style = TBSTYLE_BUTTON;
    // QPointer turns null when Qt deletes the object, so the methods below test these before use.
    QPointer<QAction> action;
    QPointer<ToolButton> button;
};

// Defined here because buttons_ needs the complete Button type to be built and destroyed.
CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

BOOL CToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, RECT, UINT id)
{
    if (GetSafeHwnd() != nullptr || parent == nullptr || parent->widget() == nullptr)
        return FALSE;
    // Only a QMainWindow has toolbar areas, so a parent with another kind of widget is refused.
    auto* main = qobject_cast<QMainWindow*>(parent->widget());
    if (main == nullptr)
        return FALSE;
    auto* bar = new QToolBar(main);
    bar->setObjectName(QStringLiteral("bar%1").arg(id));
    bar->setProperty(kCtrlIdProperty, static_cast<int>(id));
    bar->setMovable((style & CBRS_GRIPPER) != 0);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 15));
    main->addToolBar((style & CBRS_ALIGN_BOTTOM) ? Qt::BottomToolBarArea : Qt::TopToolBarArea, bar);
    bar->setVisible((style & WS_VISIBLE) != 0);
    attach(bar);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT resourceId)
{
    auto* bar = qobject_cast<QToolBar*>(widget());
    const ToolBarDef* def = FindToolBarResource(resourceId);
    if (bar == nullptr || def == nullptr)
        return FALSE;
    resourceId_ = resourceId;
    const QPixmap strip = def->bitmap.empty() ? QPixmap() : QPixmap(toQ(def->bitmap));
    if (!def->bitmap.empty() && strip.isNull())
        return FALSE;  // the images cannot be read
    // Counts the images apart from the entries, since a separator has no picture in the strip. For
    // the ids 100, 0, 200 the last button has index 2 but image 1, cut from x = 16.
    int image = 0;
    for (UINT id : def->buttons) {
        Button b;
        b.id = id;
        if (id == 0) {
            b.style = TBSTYLE_SEP;
            b.action = bar->addSeparator();
            buttons_.push_back(b);
            continue;
        }
        const std::string text = LoadStringOr(id, std::string());
        auto* action = new QAction(bar);
        action->setProperty(kCtrlIdProperty, id);
        // Prefers the short tip as the caption and falls back to the prompt when there is no tip.
        // The caption is what a bar without a bitmap displays.
        action->setText(toQ(part(text, true).empty() ? part(text, false) : part(text, true)));
        action->setToolTip(toQ(part(text, true)));
        if (!strip.isNull())
            action->setIcon(QIcon(strip.copy(image * 16, 0, 16, 15)));
        ++image;
        auto* button = new ToolButton(this, id, bar);
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        button->setToolButtonStyle(strip.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
        bar->addWidget(button);
        // bridge() is the context object of both connections, so Qt drops them when it is
        // destroyed and the captured this is not used after that.
        QObject::connect(action, &QAction::triggered, bridge(), [this, id] { pressButton(id); });
        QObject::connect(action, &QAction::hovered, bridge(), [this, id] {
            if (CFrameWnd* f = frame())
                f->showPrompt(id);
        });
        b.action = action;
        b.button = button;
        buttons_.push_back(b);
    }
    return TRUE;
}

void CToolBar::EnableDocking(DWORD alignment)
{
    auto* bar = qobject_cast<QToolBar*>(widget());
    if (bar == nullptr)
        return;
    // Starts empty, so an alignment without any of the four bits leaves no allowed area.
    Qt::ToolBarAreas areas;
    if (alignment & CBRS_ALIGN_TOP)
        areas |= Qt::TopToolBarArea;
    if (alignment & CBRS_ALIGN_BOTTOM)
        areas |= Qt::BottomToolBarArea;
    if (alignment & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftToolBarArea;
    if (alignment & CBRS_ALIGN_RIGHT)
        areas |= Qt::RightToolBarArea;
    bar->setAllowedAreas(areas);
}

int CToolBar::GetCount() const
{
    return static_cast<int>(buttons_.size());
}

UINT CToolBar::GetItemID(int index) const
{
    return index >= 0 && index < GetCount() ? buttons_[static_cast<std::size_t>(index)].id : 0;
}

int CToolBar::CommandToIndex(UINT id) const
{
    // Id 0 is never found, because separators carry it and it names no command.
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].id == id && id != 0)
            return static_cast<int>(i);
    return -1;
}

void CToolBar::GetItemRect(int index, RECT* rect) const
{
    *rect = RECT{};
    auto* bar = qobject_cast<QToolBar*>(widget());
    if (bar == nullptr || index < 0 || index >= GetCount())
        return;
    const Button& b = buttons_[static_cast<std::size_t>(index)];
    // A separator has no ToolButton, so its widget is looked up through its action.
    QWidget* w = b.button ? static_cast<QWidget*>(b.button.data()) : bar->widgetForAction(b.action);
    if (w == nullptr)
        return;
    // Right and bottom are exclusive, as usual for RECT: left 10 and width 24 give right 34, where
    // QRect::right() would say 33.
    const QRect g = w->geometry();
    *rect = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

UINT CToolBar::GetButtonStyle(int index) const
{
    return index >= 0 && index < GetCount() ? buttons_[static_cast<std::size_t>(index)].style : 0;
}

void CToolBar::SetButtonStyle(int index, UINT style)
{
    if (index < 0 || index >= GetCount())
        return;
    Button& b = buttons_[static_cast<std::size_t>(index)];
    b.style = style;
    if (b.button)
        b.button->setDropDown((style & TBSTYLE_DROPDOWN) != 0);
}

UINT CToolBar::GetButtonState(UINT id) const
{
    const int index = CommandToIndex(id);
    if (index < 0)
        return 0;
    const QAction* a = buttons_[static_cast<std::size_t>(index)].action;
    if (a == nullptr)
        return 0;
    // A disabled, checked button gives 0x4400. The 0 returned for an unknown id looks the same as
    // an enabled, unchecked button.
    return (a->isEnabled() ? 0u : TBBS_DISABLED) | (a->isChecked() ? TBBS_CHECKED : 0u);
}

BOOL CToolBar::IsVisible() const
{
    // isHidden() tells whether the bar itself was hidden, so a shown bar counts as visible even
    // while its frame is not on screen.
    return widget() != nullptr && !widget()->isHidden() ? TRUE : FALSE;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    if (target == nullptr)
        return;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        Button& b = buttons_[i];
        if (b.id == 0 || !b.action)
            continue;
        // The update object lives for one button's trip along the route; handlers change the
        // action through it.
        ButtonCmdUI ui(b.action);
        ui.m_nID = b.id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_pOther = this;
        target->updateRoute(&ui, disableIfNoHandler != FALSE);
    }
}

CFrameWnd* CToolBar::frame() const
{
    return dynamic_cast<CFrameWnd*>(GetParent());
}

void CToolBar::pressButton(UINT id)
{
    // Posted, not sent, so the command runs after Qt's triggered signal has returned. The id
    // travels in the low word of wParam.
    if (CFrameWnd* f = frame())
        f->PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void CToolBar::dropDown(UINT id)
{
    CFrameWnd* f = frame();
    if (f == nullptr)
        return;
    // The structure lives on the stack and lParam points to it, so this has to be sent, not
    // posted: the frame must be done with it before the method returns.
    NMTOOLBAR nm;
    nm.hdr.hwndFrom = GetSafeHwnd();
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = TBN_DROPDOWN;
    nm.iItem = static_cast<int>(id);
    f->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

bool CToolBar::widgetEvent(QObject* watched, QEvent* event)
{
    // Entering a button starts the prompt; it ends when the pointer leaves the whole bar, not
    // between two buttons.
    if (watched == widget() && event->type() == QEvent::Leave)
        if (CFrameWnd* f = frame())
            f->endPrompt();
    return CWnd::widgetEvent(watched, event);
}
