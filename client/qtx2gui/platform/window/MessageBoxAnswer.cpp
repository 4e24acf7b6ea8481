/*
 * Sends message boxes to the Qt box and beeps to QApplication.
 */
#include "qtx2gui/platform/window/MessageBox.h"

#include <QApplication>

int answerMessageBox(const MessageBoxRequest& request)
{
    return showModalBox(request);
}

void soundMessageBeep(UINT)
{
    QApplication::beep();
}
