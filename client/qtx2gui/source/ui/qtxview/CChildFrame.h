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
    // The scan pane's text while a stopped capture's scan has not ended yet (the receiver has not answered its
    // last request): neither scanning nor idle. The pane is as wide as this text.
    static constexpr const char* SCAN_STOPPING_TEXT = "STOPPING";

    CChildFrame();
    ~CChildFrame() override;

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
