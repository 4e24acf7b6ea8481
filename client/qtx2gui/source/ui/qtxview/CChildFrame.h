#pragma once

#include "qtx2gui/platform/window/CFrameWnd.h"
#include "qtx2gui/platform/window/CProgressCtrl.h"
#include "qtx2gui/platform/window/CStatusBar.h"

// The MDI child window of a data view: its own status bar with the panes the view fills, and the sweep and
// time-domain progress bars inside it (over the message pane).
class CChildFrame : public CMDIChildWnd {
public:
    static constexpr UINT IDC_PROGRESS_SWEEP = 114;
    static constexpr UINT IDC_PROGRESS_TD = 209;

    CChildFrame();
    ~CChildFrame() override;

    CStatusBar& getStatusBar() { return statusBar_; }
    CProgressCtrl& getSweepProgress() { return sweepProgress_; }
    CProgressCtrl& getTdProgress() { return tdProgress_; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;

private:
    LRESULT setProgress(CProgressCtrl& bar, WPARAM show, LPARAM position);

    CStatusBar statusBar_;
    CProgressCtrl sweepProgress_;
    CProgressCtrl tdProgress_;
};
