/*
 * Builds the status bar of a data view's window and places two progress bars inside it. OnCreate
 * lays out panes and bars once; afterwards the view moves the bars by sending the two progress
 * messages, which the constructor routes to one shared routine.
 */
#include "qtx2gui/source/ui/qtxview/CChildFrame.h"

#include <algorithm>

#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/UserMessages.h"

using namespace shell_ids;

CChildFrame::CChildFrame()
{
    onMessage(UWM_SET_PROGRESS_SWEEP,
              [this](WPARAM show, LPARAM position) { return setProgress(sweepProgress_, show, position); });
    onMessage(UWM_SET_PROGRESS_TD,
              [this](WPARAM show, LPARAM position) { return setProgress(tdProgress_, show, position); });
}

CChildFrame::~CChildFrame() = default;

int CChildFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CMDIChildWnd::OnCreate(cs) == -1)
        return -1;
    static const UINT indicators[] = {ID_SEPARATOR,       ID_INDICATOR_SCAN, ID_INDICATOR_MODE,
                                      ID_INDICATOR_CONT,  ID_INDICATOR_AVG,  ID_INDICATOR_DEEMBED,
                                      ID_INDICATOR_CURSOR};
    if (!statusBar_.Create(this) || !statusBar_.SetIndicators(indicators, 7))
        return -1;
    const int scan = statusBar_.CommandToIndex(ID_INDICATOR_SCAN);
    UINT id = 0;
    UINT style = 0;
    int width = 0;
    statusBar_.GetPaneInfo(scan, id, style, width);
    // What the pane has beyond the width of its default text is its margin, kept for the longer
    // text. A pane 60 wide with a text of 40 has a margin of 20, so a text of 70 widens it to 90.
    const int margin = width - statusBar_.GetTextWidth(LoadStringOr(ID_INDICATOR_SCAN, "SCAN"));
    statusBar_.SetPaneInfo(scan, id, style,
                           std::max(width, statusBar_.GetTextWidth(SCAN_STOPPING_TEXT) + margin));
    const RECT rect{6, 4, 150, 14};
    sweepProgress_.Create(WS_CHILD, rect, &statusBar_, IDC_PROGRESS_SWEEP);
    tdProgress_.Create(WS_CHILD, rect, &statusBar_, IDC_PROGRESS_TD);
    sweepProgress_.SetRange(0, 100);
    tdProgress_.SetRange(0, 100);
    // Over the message pane only: a narrow window cuts the bars rather than let them cover the other panes.
    statusBar_.keepInPane(&sweepProgress_, 0);
    statusBar_.keepInPane(&tdProgress_, 0);
    return 0;
}

// Hiding leaves the position as it was. When shown, a position above 100 is held at 100, the end
// of the range set in OnCreate.
LRESULT CChildFrame::setProgress(CProgressCtrl& bar, WPARAM show, LPARAM position)
{
    if (show == 0) {
        bar.ShowWindow(SW_HIDE);
        return 1;
    }
    bar.ShowWindow(SW_SHOW);
    bar.SetPos(position > 100 ? 100 : static_cast<int>(position));
    return 1;
}
