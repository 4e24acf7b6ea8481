#pragma once

#include "qtx2gui/platform/window/CWnd.h"

class QAbstractButton;

// A push button, check box or radio button over a QAbstractButton. BN_CLICKED reaches the
// parent when the user clicks (a check box or radio button has changed state by then);
// changing the check state from code sends nothing.
class CButton : public CWnd {
public:
    CButton();

    int GetCheck() const;  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE
    void SetCheck(int check);

protected:
    void attached() override;
    QAbstractButton* button() const;
};
