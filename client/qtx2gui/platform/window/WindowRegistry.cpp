/*
 * Maps window handles and widgets to their window objects and delivers posted messages. post()
 * queues a Qt event for the dispatcher, whose event loop later finds the window by handle and
 * calls its WindowProc. One mutex guards the maps, the handle counter and the dispatcher pointer.
 */
#include "qtx2gui/platform/window/WindowRegistry.h"

#include "qtx2gui/platform/window/CWnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {

const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::User + 101);

// Carries the handle rather than a CWnd pointer, since the window may be gone by the time of
// delivery.
class PostedMessageEvent : public QEvent {
public:
    PostedMessageEvent(HWND h, UINT m, WPARAM w, LPARAM l)
        : QEvent(kPostedMessage), hwnd(h), message(m), wParam(w), lParam(l)
    {}
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class Dispatcher : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != kPostedMessage)
            return QObject::event(e);
        auto* pm = static_cast<PostedMessageEvent*>(e);
        // Looked up again at delivery: a message for a window removed meanwhile is dropped. find()
        // has released the mutex by the time WindowProc runs, so handlers can call the registry
        // without deadlock.
        if (CWnd* wnd = WindowRegistry::instance().find(pm->hwnd))
            wnd->WindowProc(pm->message, pm->wParam, pm->lParam);
        return true;
    }
};

}  // namespace

WindowRegistry& WindowRegistry::instance()
{
    static WindowRegistry* registry = new WindowRegistry;  // lives to the end of the process
    return *registry;
}

HWND WindowRegistry::add(CWnd* wnd, QWidget* widget)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A QObject gets its events in the thread that created it, so the first add() decides where
    // posted messages run.
    if (dispatcher_ == nullptr)
        dispatcher_ = new Dispatcher;  // created on the GUI thread, with the first window
    // Handles are multiples of 16 so that they never look like small integers.
    next_ += 16;
    // The handle is just a number and points to nothing, so it must not be dereferenced. The
    // counter only rises; remove() gives no number back.
    HWND h = reinterpret_cast<HWND>(next_);
    byHandle_[h] = wnd;
    byWidget_[widget] = wnd;
    return h;
}

void WindowRegistry::remove(HWND hwnd, QWidget* widget)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto h = byHandle_.find(hwnd);
    // An unknown or already removed handle changes nothing, so a second remove is harmless.
    if (h == byHandle_.end())
        return;
    auto w = byWidget_.find(widget);
    // The widget entry goes only if it still names this window; a later add() for the same widget
    // may have replaced it.
    if (w != byWidget_.end() && w->second == h->second)
        byWidget_.erase(w);
    byHandle_.erase(h);
}

CWnd* WindowRegistry::find(HWND hwnd) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = byHandle_.find(hwnd);
    return it == byHandle_.end() ? nullptr : it->second;
}

CWnd* WindowRegistry::find(const QWidget* widget) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = byWidget_.find(widget);
    return it == byWidget_.end() ? nullptr : it->second;
}

bool WindowRegistry::post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // False means nothing was queued; true means queued, not yet handled.
    if (hwnd == nullptr || byHandle_.find(hwnd) == byHandle_.end() || dispatcher_ == nullptr)
        return false;
    // postEvent takes ownership of the event and only queues it, so no handler runs while the
    // mutex is held.
    QCoreApplication::postEvent(dispatcher_, new PostedMessageEvent(hwnd, message, wParam, lParam));
    return true;
}

QObject* WindowRegistry::dispatcher() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return dispatcher_;
}
