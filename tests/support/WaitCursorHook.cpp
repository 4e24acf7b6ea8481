#include "support/WaitCursorHook.h"

#include <QApplication>
#include <QCursor>

#include <utility>

#include "qtx2gui/platform/window/CWaitCursor.h"

namespace {

WaitCursorHook& hook()
{
    static WaitCursorHook h;
    return h;
}

}  // namespace

WaitCursorHook setWaitCursorHook(WaitCursorHook h)
{
    return std::exchange(hook(), std::move(h));
}

void showWaitCursorDepth(int previous, int now)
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
