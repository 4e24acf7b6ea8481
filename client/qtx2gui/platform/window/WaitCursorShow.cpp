#include "qtx2gui/platform/window/CWaitCursor.h"

#include <QApplication>
#include <QCursor>

void showWaitCursorDepth(int previous, int now)
{
    if (QGuiApplication::instance() == nullptr)
        return;
    if (previous == 0 && now > 0)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else if (previous > 0 && now == 0)
        QApplication::restoreOverrideCursor();
}
