/*
 * Connects a window object to its Qt widget: filtered events go to the owner's widgetEvent, and
 * timer ticks to its WindowProc as WM_TIMER. The owner is held as a plain pointer, so it must
 * outlive the bridge.
 */
#include "qtx2gui/platform/window/WindowBridge.h"

#include "qtx2gui/platform/window/CWnd.h"

#include <QEvent>
#include <QTimer>

WindowBridge::WindowBridge(CWnd* owner, QWidget* widget) : owner_(owner), widget_(widget)
{
    widget->installEventFilter(this);
    // With a focus proxy, keyboard focus and keys go to the proxy, so it is filtered as well.
    if (QWidget* proxy = widget->focusProxy()) {
        proxy_ = proxy;
        proxy->installEventFilter(this);
    }
}

WindowBridge::~WindowBridge()
{
    for (auto& [id, timer] : timers_)
        delete timer;
    // The QPointers turn null if Qt destroyed the widgets first.
    if (widget_)
        widget_->removeEventFilter(this);
    if (proxy_)
        proxy_->removeEventFilter(this);
}

UINT_PTR WindowBridge::setTimer(UINT_PTR id, UINT elapseMs)
{
    // A known id reuses its timer: start() restarts it with the new interval, and the single
    // connection keeps each tick to one WM_TIMER.
    QTimer*& timer = timers_[id];
    if (timer == nullptr) {
        timer = new QTimer(this);
        CWnd* owner = owner_;
        QObject::connect(timer, &QTimer::timeout, this, [owner, id] { owner->WindowProc(WM_TIMER, id, 0); });
    }
    timer->start(static_cast<int>(elapseMs));
    return id;
}

bool WindowBridge::killTimer(UINT_PTR id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return false;
    delete it->second;
    timers_.erase(it);
    return true;
}

bool WindowBridge::eventFilter(QObject* watched, QEvent* event)
{
    // The result decides the event's fate: true stops it, false lets the widget handle it.
    if (watched == widget_.data() || watched == proxy_.data())
        return owner_->widgetEvent(watched, event);
    return false;
}
