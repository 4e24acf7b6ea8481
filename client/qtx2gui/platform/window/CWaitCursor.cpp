/*
 * Shows a wait cursor for as long as at least one nested scope is open. Begin and end calls move
 * one shared depth counter and report the old and new depth; overrideWaitCursor acts only when the
 * depth leaves or reaches 0, so Qt's override stack gets a single entry.
 */
#include "qtx2gui/platform/window/CWaitCursor.h"

#include <QApplication>
#include <QCursor>
#include <QThread>

namespace {

int& waitDepth()
{
    static int d = 0;
    return d;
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
    // Replaces the current override without pushing another, so the later restore still balances.
    if (QGuiApplication::instance() != nullptr && waitDepth() > 0)
        QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
}

void AfxBeginWaitCursor()
{
    const int previous = waitDepth()++;
    showWaitCursorDepth(previous, waitDepth());
}

void AfxEndWaitCursor()
{
    if (waitDepth() == 0)
        return;  // unbalanced end: nothing to restore
    const int previous = waitDepth()--;
    showWaitCursorDepth(previous, waitDepth());
}

int waitCursorDepth()
{
    return waitDepth();
}

void waitCursorScope(bool begin)
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Calls from other threads are ignored, as Qt cursors belong to the GUI thread.
    if (app == nullptr || QThread::currentThread() != app->thread())
        return;
    if (begin)
        AfxBeginWaitCursor();
    else
        AfxEndWaitCursor();
}

void overrideWaitCursor(int previous, int now)
{
    if (QGuiApplication::instance() == nullptr)
        return;
    if (previous == 0 && now > 0)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else if (previous > 0 && now == 0)
        QApplication::restoreOverrideCursor();
}
