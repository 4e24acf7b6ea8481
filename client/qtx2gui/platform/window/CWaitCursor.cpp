#include "qtx2gui/platform/window/CWaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace {

int& waitDepth()
{
    static int d = 0;
    return d;
}

WaitCursorHook& hook()
{
    static WaitCursorHook h;
    return h;
}

// Shows Qt's override cursor while the depth is above 0.
void apply(int previous, int now)
{
    if (hook()) {
        hook()(now);
        return;
    }
    if (QGuiApplication::instance() == nullptr)
        return;
    if (previous == 0 && now > 0)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else if (previous > 0 && now == 0)
        QApplication::restoreOverrideCursor();
}

}  // namespace

CWaitCursor::CWaitCursor()
{
    AfxBeginWaitCursor();
}

CWaitCursor::~CWaitCursor()
{
    AfxEndWaitCursor();
}

void CWaitCursor::Restore()
{
    if (!hook() && QGuiApplication::instance() != nullptr && waitDepth() > 0)
        QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
}

void AfxBeginWaitCursor()
{
    const int previous = waitDepth()++;
    apply(previous, waitDepth());
}

void AfxEndWaitCursor()
{
    if (waitDepth() == 0)
        return;  // unbalanced end: nothing to restore
    const int previous = waitDepth()--;
    apply(previous, waitDepth());
}

int waitCursorDepth()
{
    return waitDepth();
}

void waitCursorScope(bool begin)
{
    if (begin)
        AfxBeginWaitCursor();
    else
        AfxEndWaitCursor();
}

WaitCursorHook setWaitCursorHook(WaitCursorHook h)
{
    WaitCursorHook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}
