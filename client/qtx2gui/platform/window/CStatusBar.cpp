/*
 * Draws a row of panes in a QStatusBar whose own painting is replaced, and keeps their contents
 * current. StatusBarWidget forwards paint, resize, double click and tooltip events to the
 * CStatusBar, which holds the panes. layout() computes the pane rectangles afresh from the bar's
 * size on each call, so painting, hit testing and child placement agree without stored positions.
 * SetIndicators must make the panes before the index-based setters have an effect. Command state
 * comes in through OnUpdateCmdUI, which lets handlers change a pane's style or text through a
 * PaneCmdUI.
 */
#include "qtx2gui/platform/window/CStatusBar.h"

#include "qtx2gui/platform/window/CCmdUI.h"
#include "qtx2gui/platform/window/CFrameWnd.h"
#include "qtx2gui/platform/window/ControlFactory.h"
#include "qtx2gui/platform/window/QtText.h"
#include "qtx2gui/platform/window/StringTable.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyleOption>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace {

const int kGap = 2;  // between panes
const int kBorder = 2;  // inside a pane's frame
const int kMargin = 6;  // added to a pane's text width

// The bar's widget: all painting and mouse handling is the window object's.
class StatusBarWidget : public QStatusBar {
public:
    StatusBarWidget(CStatusBar* bar, QWidget* parent) : QStatusBar(parent), bar_(bar)
    {
        setSizeGripEnabled(false);
        // With a font 16 pixels high this is 16 + 2 * 2 + 4 = 24, which leaves panes 20 high after
        // layout() takes 2 off top and bottom.
        setMinimumHeight(fontMetrics().height() + 2 * kBorder + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        bar_->paint(&painter);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QStatusBar::resizeEvent(e);
        bar_->placePaneChildren();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        bar_->doubleClickAt(e->position().toPoint().x(), e->position().toPoint().y());
    }
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            const std::string tip = bar_->tipAt(help->pos().x(), help->pos().y());
            // An empty tip also hides a tooltip still showing from a neighbouring pane. Returning
            // true keeps QStatusBar from handling the request.
            if (tip.empty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), toQ(tip), this);
            return true;
        }
        return QStatusBar::event(e);
    }

private:
    CStatusBar* bar_;
};

// The bar's own command-update object for panes.
class PaneCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        const UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
        // Only the one bit changes, and SetPaneStyle ignores an unchanged style, so repeated
        // update passes cause no repaint.
        bar->SetPaneStyle(static_cast<int>(m_nIndex),
                          on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED));
    }
    void SetCheck(int check) override
    {
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        const UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
        bar->SetPaneStyle(static_cast<int>(m_nIndex), check ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT));
    }
    void SetText(const std::string& text) override
    {
        static_cast<CStatusBar*>(m_pOther)->SetPaneText(static_cast<int>(m_nIndex), text);
    }
};

}  // namespace

CStatusBar::CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* parent, DWORD, UINT id)
{
    if (GetSafeHwnd() != nullptr)
        return FALSE;
    QWidget* parentWidget = parent != nullptr ? parent->widget() : nullptr;
    auto* bar = new StatusBarWidget(this, parentWidget);
    bar->setProperty(kCtrlIdProperty, static_cast<int>(id));
    // A QMainWindow takes ownership of the bar and places it at the bottom; under any other parent
    // it is a plain child that is not positioned here.
    if (auto* main = qobject_cast<QMainWindow*>(parentWidget))
        main->setStatusBar(bar);
    attach(bar);
    if (dynamic_cast<CFrameWnd*>(parent) != nullptr)
        return TRUE;  // a frame's bar is updated by the frame's idle pass
    // Without a frame's idle pass a timer polls the owner. The timer and its connection both
    // depend on bridge(), so the ticks end when that object is destroyed.
    auto* timer = new QTimer(bridge());
    QObject::connect(timer, &QTimer::timeout, bridge(), [this] {
        if (CWnd* owner = GetParent())
            OnUpdateCmdUI(owner, FALSE);
    });
    timer->start(200);
    return TRUE;
}

int CStatusBar::GetTextWidth(const std::string& text) const
{
    const QWidget* w = widget();
    return (w != nullptr ? w->fontMetrics() : QFontMetrics(QFont())).horizontalAdvance(toQ(text));
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    panes_.clear();
    for (int i = 0; i < count; ++i) {
        Pane pane;
        pane.id = ids[i];
        if (pane.id == ID_SEPARATOR) {
            pane.style = SBPS_STRETCH | SBPS_NOBORDERS;
        } else {
            std::string text;
            if (!LoadString(pane.id, text))
                return FALSE;  // an indicator needs its string
            pane.text = text;
            // A string 30 pixels wide gives a pane of 36; later SetPaneText calls do not change
            // the width.
            pane.width = GetTextWidth(text) + kMargin;
        }
        panes_.push_back(pane);
    }
    placePaneChildren();
    Invalidate();
    return TRUE;
}

// With duplicate ids the first pane wins; -1 when none matches.
int CStatusBar::CommandToIndex(UINT id) const
{
    for (std::size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// A bad index gives 0, which is also ID_SEPARATOR, so the result alone cannot tell the two apart.
UINT CStatusBar::GetItemID(int index) const
{
    return index >= 0 && index < GetCount() ? panes_[static_cast<std::size_t>(index)].id : 0;
}

std::vector<RECT> CStatusBar::layout() const
{
    std::vector<RECT> rects(panes_.size());
    const QWidget* w = widget();
    const int width = w != nullptr ? w->width() : 0;
    const int height = w != nullptr ? w->height() : 0;
    int fixed = 0;
    int stretching = 0;
    for (const Pane& p : panes_) {
        if (p.style & SBPS_STRETCH)
            ++stretching;
        else
            fixed += p.width + kGap;
    }
    // A bar 300 wide with a stretching pane and fixed panes of 50 and 40 has fixed = 52 + 42 = 94
    // and room = 300 - 94 - 2 = 204. The panes then run 2 to 206, 208 to 258 and 260 to 300.
    // Several stretching panes share the room by integer division; in a bar that is too narrow
    // they get width 0.
    const int room = std::max(0, width - fixed - kGap);
    int x = kGap;
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        const Pane& p = panes_[i];
        const int wpane = (p.style & SBPS_STRETCH) ? (stretching > 0 ? room / stretching : 0) : p.width;
        rects[i] = RECT{x, 2, x + wpane, std::max(2, height - 2)};
        x += wpane + kGap;
    }
    return rects;
}

void CStatusBar::keepInPane(CWnd* child, int index)
{
    QWidget* w = child != nullptr ? child->widget() : nullptr;
    if (w == nullptr)
        return;
    const QRect g = w->geometry();
    // Right and bottom are exclusive, built from left + width because QRect::right() is one less:
    // left 10 and width 100 give 110. The wanted place is not overwritten when the child is cut,
    // so the child gets its full size back when the bar widens.
    paneChildren_.push_back(
        PaneChild{w, index, RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}});
    placePaneChildren();
}

void CStatusBar::placePaneChildren()
{
    const std::vector<RECT> rects = layout();
    for (const PaneChild& c : paneChildren_) {
        // The QPointer turns null when the child widget is deleted, and its entry is then skipped;
        // so is an index that has no pane at present.
        if (c.widget.isNull() || c.index < 0 || c.index >= static_cast<int>(rects.size()))
            continue;
        const RECT& pane = rects[static_cast<std::size_t>(c.index)];
        // The child gets the overlap of its wanted place and the pane: wanted 5 to 200 in a pane
        // from 2 to 120 gives 5 to 120, and no overlap gives width 0.
        const int left = std::max(c.wanted.left, pane.left);
        const int right = std::min(c.wanted.right, pane.right);
        const int top = std::max(c.wanted.top, pane.top);
        const int bottom = std::min(c.wanted.bottom, pane.bottom);
        c.widget->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
    }
}

void CStatusBar::GetItemRect(int index, RECT* rect) const
{
    *rect = RECT{};
    const std::vector<RECT> rects = layout();
    if (index >= 0 && index < static_cast<int>(rects.size()))
        *rect = rects[static_cast<std::size_t>(index)];
}

BOOL CStatusBar::SetPaneText(int index, const std::string& text, BOOL update)
{
    if (index < 0 || index >= GetCount())
        return FALSE;
    panes_[static_cast<std::size_t>(index)].text = text;
    if (update && widget() != nullptr) {
        RECT r;
        GetItemRect(index, &r);
        widget()->update(QRect(r.left, r.top, r.Width(), r.Height()));
    }
    return TRUE;
}

std::string CStatusBar::GetPaneText(int index) const
{
    return index >= 0 && index < GetCount() ? panes_[static_cast<std::size_t>(index)].text : std::string();
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    if (index < 0 || index >= GetCount())
        return;
    Pane& p = panes_[static_cast<std::size_t>(index)];
    p.id = id;
    p.style = style;
    p.width = width;
    // A new width or stretch style can move other panes too, and with them the children they hold.
    placePaneChildren();
    Invalidate();
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    id = 0;
    style = 0;
    width = 0;
    if (index < 0 || index >= GetCount())
        return;
    const Pane& p = panes_[static_cast<std::size_t>(index)];
    id = p.id;
    style = p.style;
    width = p.width;
}

UINT CStatusBar::GetPaneStyle(int index) const
{
    return index >= 0 && index < GetCount() ? panes_[static_cast<std::size_t>(index)].style : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT style)
{
    if (index < 0 || index >= GetCount() || panes_[static_cast<std::size_t>(index)].style == style)
        return;
    panes_[static_cast<std::size_t>(index)].style = style;
    Invalidate();
}

void CStatusBar::SetPaneIcon(int index, HICON icon)
{
    if (index < 0 || index >= GetCount())
        return;
    panes_[static_cast<std::size_t>(index)].icon = icon;
    Invalidate();
}

HICON CStatusBar::GetPaneIcon(int index) const
{
    return index >= 0 && index < GetCount() ? panes_[static_cast<std::size_t>(index)].icon : nullptr;
}

void CStatusBar::SetPaneTipText(int index, const std::string& text)
{
    if (index >= 0 && index < GetCount())
        panes_[static_cast<std::size_t>(index)].tip = text;
}

std::string CStatusBar::GetPaneTipText(int index) const
{
    return index >= 0 && index < GetCount() ? panes_[static_cast<std::size_t>(index)].tip : std::string();
}

void CStatusBar::SetPaneOwnerDraw(int index, BOOL ownerDraw)
{
    const UINT style = GetPaneStyle(index);
    SetPaneStyle(index, ownerDraw ? (style | SBPS_OWNERDRAW) : (style & ~SBPS_OWNERDRAW));
    // Repaints even if the flag was already as asked and SetPaneStyle returned early.
    if (widget() != nullptr)
        widget()->update();
}

void CStatusBar::OnUpdateCmdUI(CWnd* target, BOOL disableIfNoHandler)
{
    PaneCmdUI ui;
    ui.m_pOther = this;
    for (int i = 0; i < GetCount(); ++i) {
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_nID = panes_[static_cast<std::size_t>(i)].id;
        // Separators are not offered to handlers, so an update pass leaves the message text alone.
        if (ui.m_nID == ID_SEPARATOR)
            continue;
        // A null target handles nothing. Panes are disabled only on request; the timer in Create
        // passes FALSE, so a pane without a handler keeps its state.
        if ((target == nullptr || !target->updateCommandUI(&ui)) && disableIfNoHandler)
            ui.Enable(FALSE);
    }
}

void CStatusBar::DrawItem(DRAWITEMSTRUCT*) {}

BOOL CStatusBar::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*)
{
    return FALSE;
}

void CStatusBar::paint(QPainter* painter)
{
    QWidget* w = widget();
    painter->fillRect(w->rect(), w->palette().window());
    const std::vector<RECT> rects = layout();
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        const Pane& p = panes_[i];
        const RECT& r = rects[i];
        const QRect qr(r.left, r.top, r.Width(), r.Height());
        if (!(p.style & SBPS_NOBORDERS)) {
            QStyleOptionFrame frame;
            frame.initFrom(w);
            frame.rect = qr;
            frame.lineWidth = 1;
            frame.state |= (p.style & SBPS_POPOUT) ? QStyle::State_Raised : QStyle::State_Sunken;
            w->style()->drawPrimitive(QStyle::PE_Frame, &frame, painter, w);
        }
        const RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        if (p.style & SBPS_OWNERDRAW) {
            CDC dc(painter, w);
            DRAWITEMSTRUCT item;
            item.itemID = static_cast<UINT>(i);
            item.rcItem = inner;
            item.pDC = &dc;
            // save and restore confine the clip to this pane, so the following ones are drawn
            // unclipped. Both item and dc are locals, valid only during the DrawItem call.
            painter->save();
            painter->setClipRect(QRect(inner.left, inner.top, inner.Width(), inner.Height()));
            DrawItem(&item);
            painter->restore();
            continue;
        }
        int x = inner.left + kBorder;
        if (p.icon != nullptr) {
            CDC dc(painter, w);
            dc.DrawIcon(x, inner.top + (inner.Height() - SMALL_ICON_WIDTH) / 2, p.icon);
            x += SMALL_ICON_WIDTH;
        }
        // Tested after the icon is drawn, so a disabled pane keeps its icon and loses only its
        // text.
        if (p.style & SBPS_DISABLED)
            continue;
        painter->setPen(w->palette().color(QPalette::WindowText));
        painter->drawText(QRect(x, inner.top, inner.right - x, inner.Height()),
                          Qt::AlignLeft | Qt::AlignVCenter, toQ(p.text));
    }
}

void CStatusBar::doubleClickAt(int x, int y)
{
    const std::vector<RECT> rects = layout();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const RECT& r = rects[i];
        // Right and bottom edges are outside: with panes 2 to 206 and 208 to 258, a click at x =
        // 206 falls in the gap and notifies nobody.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            NMMOUSE nm;
            nm.hdr.hwndFrom = GetSafeHwnd();
            nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
            nm.hdr.code = NM_DBLCLK;
            nm.paneIndex = i;
            nm.pt = POINT{x, y};
            LRESULT result = 0;
            // Calls the virtual directly instead of sending a message. nm is on the stack, so an
            // override must not keep the pointer, and the result is dropped.
            OnChildNotify(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm), &result);
            return;
        }
    }
}

// Uses the same hit test as doubleClickAt; a point outside the panes gives an empty string, just
// like a pane without a tip.
std::string CStatusBar::tipAt(int x, int y) const
{
    const std::vector<RECT> rects = layout();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const RECT& r = rects[i];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return panes_[i].tip;
    }
    return {};
}
