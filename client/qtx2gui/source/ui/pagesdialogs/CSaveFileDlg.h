#pragma once

#include "qtx2gui/platform/window/CDialog.h"

// The file options dialog. No controls yet: DoModal does nothing and answers Cancel.
class CSaveFileDlg : public CDialog {
public:
    explicit CSaveFileDlg(CWnd* parent = nullptr) : CDialog(0, parent) {}

    INT_PTR DoModal() override { return IDCANCEL; }
};
