/*
 * Connects a Qt widget to a message-driven view and adds scrolling on top. Qt events arrive in
 * widgetEvent, are packed into window messages, and DefWindowProc unpacks those that reach it into
 * the virtual handlers; painting goes from the widget to OnPaint, which erases, prepares the
 * context and draws. CView also ties its life to its window: WM_DESTROY detaches it from document
 * and frame and schedules its deletion. CScrollView keeps its position in the two scroll bars
 * alone, and OnPrepareDC turns it into an origin shift, or into a scale in fit mode.
 */
#include "qtx2gui/platform/window/CView.h"

#include "qtx2gui/platform/window/CDC.h"
#include "qtx2gui/platform/window/CDocument.h"
#include "qtx2gui/platform/window/CFrameWnd.h"
#include "qtx2gui/platform/window/ControlFactory.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace {

// The view's window: paints through its view object.
class ViewWidget : public QWidget {
public:
    explicit ViewWidget(CView* view) : view_(view)
    {
        setFocusPolicy(Qt::StrongFocus);
        // Tells Qt not to clear the background first; OnPaint has to cover the whole area itself,
        // which its erase step does.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Cuts the link when the view is going away; a paint event that still arrives then does
    // nothing.
    void forget() { view_ = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (view_ == nullptr)
            return;
        QPainter painter(this);
        PaintScope scope(this, &painter);
        // Locals are destroyed in reverse order, so the handler scope ends while the painter still
        // exists.
        HandlerScope handler;
        view_->OnPaint();
    }

private:
    CView* view_;
};

// Returns 0 for a key without a mapping here; widgetEvent then leaves the event to the base class.
UINT viewVirtualKey(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<UINT>(key);  // the same codes as the virtual keys
    switch (key) {
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Insert:
        return VK_INSERT;
    default:
        return 0;
    }
}

}  // namespace

CView::CView() = default;

CView::~CView()
{
    // document_ is still set here if nothing detached the view earlier. The derived parts are
    // already gone, so a virtual call back into this view would reach CView's own versions.
    if (document_ != nullptr)
        document_->RemoveView(this);
}

BOOL CView::Create(CWnd* parent, UINT id, CCreateContext* context)
{
    auto* frame = dynamic_cast<CFrameWnd*>(parent);
    QWidget* parentWidget = parent != nullptr ? parent->widget() : nullptr;
    auto* w = new ViewWidget(this);
    w->setProperty(kCtrlIdProperty, static_cast<int>(id));
    if (auto* main = qobject_cast<QMainWindow*>(parentWidget))
        main->setCentralWidget(w);
    else if (parentWidget != nullptr)
        w->setParent(parentWidget);
    // Stays null when the parent is not a CFrameWnd; WindowProc checks for that.
    frame_ = frame;
    attach(w);
    // Comes after attach, so the view already has its window when the document gets to know it.
    if (context != nullptr && context->m_pCurrentDoc != nullptr)
        context->m_pCurrentDoc->AddView(this);
    return TRUE;
}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    HandlerScope scope;
    // destroyed_ lets this branch run once; a second WM_DESTROY would otherwise schedule a second
    // delete.
    if (message == WM_DESTROY && !destroyed_) {
        // The view leaves its document when its window goes and is deleted after the handler.
        destroyed_ = true;
        if (auto* w = static_cast<ViewWidget*>(widget()))
            w->forget();
        // Runs while document_ and frame_ are still in place, so a WM_DESTROY handler can use
        // both.
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (CDocument* doc = document_)
            doc->RemoveView(this);
        if (frame_ != nullptr && frame_->GetActiveView() == this)
            frame_->SetActiveView(nullptr, FALSE);
        deleteAfterHandlers([this] { delete this; });
        return result;
    }
    if (message == WM_INITIALUPDATE) {
        OnInitialUpdate();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CView::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_ERASEBKGND:
        // wParam carries a CDC pointer here, not a device handle, to match what OnPaint sends.
        return OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
    case WM_CONTEXTMENU:
        OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)),
                      POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_KEYDOWN:
        // The low word is the repeat count and the high word the flags, so bit 30 of lParam
        // becomes bit 14 of flags.
        OnKeyDown(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF),
                  static_cast<UINT>((lParam >> 16) & 0xFFFF));
        return 0;
    case WM_MOUSEWHEEL:
        // The cast to short restores the sign: a delta of -120 travels as 0xFF88 and comes back as
        // -120.
        return OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)),
                            POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

bool CView::widgetEvent(QObject* watched, QEvent* event)
{
    if (watched == widget()) {
        switch (event->type()) {
        case QEvent::Resize: {
            const QSize s = static_cast<QResizeEvent*>(event)->size();
            SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(s.width(), s.height()));
            break;
        }
        case QEvent::ContextMenu: {
            const QPoint p = static_cast<QContextMenuEvent*>(event)->globalPos();
            SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetSafeHwnd()), MAKELPARAM(p.x(), p.y()));
            return true;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            const UINT vk = viewVirtualKey(k->key());
            if (vk != 0) {
                // Builds lParam with a repeat count of 1 and bit 30 for an auto-repeated key, so a
                // held key gives 0x40000001.
                const LPARAM flags = static_cast<LPARAM>(k->isAutoRepeat() ? (1u << 30) : 0u) | 1;
                SendMessage(WM_KEYDOWN, vk, flags);
                return true;
            }
            break;
        }
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            UINT keys = 0;
            if (wheel->modifiers() & Qt::ControlModifier)
                keys |= MK_CONTROL;
            if (wheel->modifiers() & Qt::ShiftModifier)
                keys |= MK_SHIFT;
            // Falls back to the horizontal angle when there is no vertical one, so a sideways
            // wheel is reported too.
            const int delta =
                wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
            const QPointF p = wheel->globalPosition();
            SendMessage(WM_MOUSEWHEEL,
                        MAKEWPARAM(keys, static_cast<unsigned>(static_cast<std::uint16_t>(delta))),
                        MAKELPARAM(static_cast<int>(p.x()), static_cast<int>(p.y())));
            return true;
        }
        default:
            break;
        }
    }
    return CWnd::widgetEvent(watched, event);
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate();
}

void CView::OnActivateView(BOOL, CView*, CView*) {}

void CView::OnPrepareDC(CDC* dc)
{
    dc->SetMapMode(MM_TEXT);
}

BOOL CView::OnCmdMsg(UINT id, CmdRequest& request)
{
    // The view's own handlers come first; the document is asked only if they do not take the
    // command.
    if (handleHere(id, request))
        return TRUE;
    return document_ != nullptr ? document_->OnCmdMsg(id, request) : FALSE;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    // Erasing comes before OnPrepareDC, so the fill is not moved or scaled with the drawing. If
    // the message returns 0, the background is filled by a direct call, since Qt has not cleared
    // it.
    if (!SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0))
        OnEraseBkgnd(&dc);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

BOOL CView::OnEraseBkgnd(CDC* dc)
{
    RECT r;
    GetClientRect(&r);
    if (dc != nullptr)
        dc->FillSolidRect(r, GetSysColor(COLOR_WINDOW));
    return TRUE;
}

BOOL CView::OnMouseWheel(UINT, short, POINT)
{
    return FALSE;
}

// Both pointers stay null until Create, and the methods that need the bars test for that.
struct CScrollView::Bars {
    QScrollBar* horizontal = nullptr;
    QScrollBar* vertical = nullptr;
};

CScrollView::CScrollView() : bars_(new Bars) {}

CScrollView::~CScrollView()
{
    // Frees only the struct; the scroll bars are children of the view's widget, which owns them.
    delete bars_;
}

BOOL CScrollView::Create(CWnd* parent, UINT id, CCreateContext* context)
{
    if (!CView::Create(parent, id, context))
        return FALSE;
    QWidget* w = widget();
    bars_->horizontal = new QScrollBar(Qt::Horizontal, w);
    bars_->vertical = new QScrollBar(Qt::Vertical, w);
    bars_->horizontal->hide();
    bars_->vertical->hide();
    // Moving a bar just requests a repaint; the new position is read when OnPrepareDC runs.
    for (QScrollBar* bar : {bars_->horizontal, bars_->vertical})
        QObject::connect(bar, &QScrollBar::valueChanged, bridge(), [this] { Invalidate(FALSE); });
    return TRUE;
}

bool CScrollView::widgetEvent(QObject* watched, QEvent* event)
{
    // The bars are updated before the base sends WM_SIZE, so OnSize sees the new ranges.
    if (watched == widget() && event->type() == QEvent::Resize)
        updateBars();
    return CView::widgetEvent(watched, event);
}

void CScrollView::SetScrollSizes(int, SIZE total, SIZE page, SIZE line)
{
    scaleToFit_ = false;
    total_ = total;
    page_ = SIZE{page.cx > 0 ? page.cx : total.cx / 10, page.cy > 0 ? page.cy : total.cy / 10};
    line_ = SIZE{line.cx > 0 ? line.cx : std::max<LONG>(1, total.cx / 100),
                 line.cy > 0 ? line.cy : std::max<LONG>(1, total.cy / 100)};
    updateBars();
    Invalidate();
}

void CScrollView::SetScaleToFitSize(SIZE size)
{
    scaleToFit_ = true;
    total_ = size;
    updateBars();
    Invalidate();
}

void CScrollView::updateBars()
{
    QWidget* w = widget();
    // A resize can arrive before Create has made the bars.
    if (w == nullptr || bars_->horizontal == nullptr)
        return;
    const int extent = bars_->vertical->sizeHint().width();
    // Each bar takes room from the other, so the vertical one is decided twice. With bars 16 wide,
    // a window of 300 x 200 and a total of 310 x 190, needV is false, but the horizontal bar
    // leaves a height of 184, so needV2 is true. The client area is then 284 x 184 and the ranges
    // end at 26 across and 6 down.
    const bool needV = !scaleToFit_ && total_.cy > w->height();
    const bool needH = !scaleToFit_ && total_.cx > w->width() - (needV ? extent : 0);
    const bool needV2 = !scaleToFit_ && total_.cy > w->height() - (needH ? extent : 0);
    const int clientW = w->width() - (needV2 ? extent : 0);
    const int clientH = w->height() - (needH ? extent : 0);
    bars_->vertical->setVisible(needV2);
    bars_->horizontal->setVisible(needH);
    bars_->vertical->setGeometry(clientW, 0, extent, clientH);
    bars_->horizontal->setGeometry(0, clientH, clientW, extent);
    bars_->vertical->setRange(0, std::max(0, static_cast<int>(total_.cy) - clientH));
    bars_->horizontal->setRange(0, std::max(0, static_cast<int>(total_.cx) - clientW));
    bars_->vertical->setPageStep(std::max(1, static_cast<int>(page_.cy)));
    bars_->horizontal->setPageStep(std::max(1, static_cast<int>(page_.cx)));
    bars_->vertical->setSingleStep(std::max(1, static_cast<int>(line_.cy)));
    bars_->horizontal->setSingleStep(std::max(1, static_cast<int>(line_.cx)));
    // Matters in fit mode, where the range may still be above 0 and an old position would
    // otherwise remain.
    if (!needV2)
        bars_->vertical->setValue(0);
    if (!needH)
        bars_->horizontal->setValue(0);
}

POINT CScrollView::GetScrollPosition() const
{
    if (bars_->horizontal == nullptr)
        return POINT{};
    return POINT{bars_->horizontal->value(), bars_->vertical->value()};
}

void CScrollView::ScrollToPosition(POINT position)
{
    if (bars_->horizontal == nullptr)
        return;
    // The scroll bars clamp the values to their ranges, so a position beyond the end stops at the
    // end.
    bars_->horizontal->setValue(position.x);
    bars_->vertical->setValue(position.y);
}

void CScrollView::OnPrepareDC(CDC* dc)
{
    CView::OnPrepareDC(dc);
    if (scaleToFit_) {
        RECT r;
        GetClientRect(&r);
        // Skips a zero total to avoid dividing by it. The axes scale separately: a total of 800 x
        // 300 in a 400 x 300 window gives 0.5 and 1.0.
        if (total_.cx > 0 && total_.cy > 0)
            dc->setScale(static_cast<double>(r.Width()) / total_.cx,
                         static_cast<double>(r.Height()) / total_.cy);
        return;
    }
    const POINT p = GetScrollPosition();
    // The origin moves against the scroll: at position 40, logical row 40 lands on pixel row 0.
    dc->SetViewportOrg(-p.x, -p.y);
}

BOOL CScrollView::OnMouseWheel(UINT, short delta, POINT)
{
    if (scaleToFit_ || bars_->vertical == nullptr)
        return FALSE;
    QScrollBar* bar = bars_->vertical->isVisible() ? bars_->vertical : bars_->horizontal;
    if (!bar->isVisible())
        return FALSE;
    // Multiplies before dividing, so partial wheel steps count: with a line of 5, a delta of 120
    // moves 15 and one of 60 moves 7. A positive delta scrolls up or left.
    bar->setValue(bar->value() - delta * 3 * bar->singleStep() / WHEEL_DELTA);
    return TRUE;
}
