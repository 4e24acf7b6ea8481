/*
 * Turns Qt's accept and reject into commands sent synchronously to the owner. QDialog's own
 * versions are not called, so the dialog stays open until the owner ends it, for instance through
 * finish. Without an owner that has a window, both do nothing.
 */
#include "qtx2gui/platform/window/LayerDialog.h"

#include "qtx2gui/platform/window/CWnd.h"

#include <QKeyEvent>

LayerDialog::LayerDialog(CWnd* owner, QWidget* parent, bool child)
    : QDialog(parent, Qt::Dialog), owner_(owner)
{
    if (child)
        setWindowFlags(Qt::Widget);  // QDialog makes itself a window unless told otherwise
}

void LayerDialog::reject()
{
    if (owner_ != nullptr && owner_->GetSafeHwnd() != nullptr)
        owner_->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void LayerDialog::accept()
{
    if (owner_ != nullptr && owner_->GetSafeHwnd() != nullptr)
        owner_->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void LayerDialog::keyPressEvent(QKeyEvent* event)
{
    if (!isWindow()) {
        event->ignore();  // the enclosing sheet handles Enter and Escape
        return;
    }
    QDialog::keyPressEvent(event);
}
