/*
 * Ties a Qt button to its parent window: a user click becomes BN_CLICKED, while the check state is
 * read and set directly on the widget with its signals blocked. With no button attached, reads
 * give BST_UNCHECKED and writes do nothing.
 */
#include "qtx2gui/platform/window/CButton.h"

#include <QAbstractButton>
#include <QCheckBox>

CButton::CButton()
{
    setControl(true);
}

QAbstractButton* CButton::button() const
{
    return qobject_cast<QAbstractButton*>(widget());
}

void CButton::attached()
{
    if (QAbstractButton* b = button())
        QObject::connect(b, &QAbstractButton::clicked, bridge(), [this] { notifyParent(BN_CLICKED); });
}

int CButton::GetCheck() const
{
    QAbstractButton* b = button();
    if (b == nullptr)
        return BST_UNCHECKED;
    if (auto* box = qobject_cast<QCheckBox*>(b); box != nullptr && box->checkState() == Qt::PartiallyChecked)
        return BST_INDETERMINATE;
    return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int check)
{
    QAbstractButton* b = button();
    if (b == nullptr)
        return;
    const QSignalBlocker block(b);
    if (auto* box = qobject_cast<QCheckBox*>(b); box != nullptr && check == BST_INDETERMINATE) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        return;
    }
    // The widget's own exclusivity setting is saved and put back, so later user clicks behave as
    // before. BST_INDETERMINATE on anything but a QCheckBox ends up here and unchecks it.
    const bool exclusive = b->autoExclusive();
    b->setAutoExclusive(false);  // an exclusive radio button could not be cleared otherwise
    b->setChecked(check == BST_CHECKED);
    b->setAutoExclusive(exclusive);
}
