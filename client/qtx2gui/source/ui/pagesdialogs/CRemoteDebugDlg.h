#pragma once

#include "qtx2gui/platform/window/CDialog.h"
#include "qtx2gui/source/regopts/RemoteDbgOpts.h"

// The debug-log options dialog: its RemoteDbgOpts record ("RemoteDbg"). No controls yet: DoModal answers
// Cancel.
class CRemoteDebugDlg : public CDialog {
public:
    explicit CRemoteDebugDlg(CWnd* parent = nullptr) : CDialog(0, parent) {}

    RemoteDbgOpts* getOpts() { return &opts_; }
    INT_PTR DoModal() override { return IDCANCEL; }

private:
    RemoteDbgOpts opts_;
};
