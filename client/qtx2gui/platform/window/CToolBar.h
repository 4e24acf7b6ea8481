#pragma once

#include "qtx2gui/platform/window/CWnd.h"

#include <vector>

class CFrameWnd;

inline constexpr DWORD TBSTYLE_FLAT = 0x0800;
inline constexpr DWORD TBSTYLE_EX_DRAWDDARROWS = 0x0001;
inline constexpr UINT TBSTYLE_BUTTON = 0x0000;
inline constexpr UINT TBSTYLE_SEP = 0x0001;
inline constexpr UINT TBSTYLE_DROPDOWN = 0x0008;
inline constexpr UINT TBBS_CHECKED = 0x0400;
inline constexpr UINT TBBS_DISABLED = 0x4000;
inline constexpr int TBN_DROPDOWN = -710;

// The WM_NOTIFY of a button's drop-down arrow, sent to the bar's frame (wParam: the bar's id).
struct NMTOOLBAR {
    NMHDR hdr;
    int iItem = 0;  // the button's command id
};

// A docking toolbar of a frame, from a toolbar resource (Resources.h). A button sends its
// command to the frame (WM_COMMAND); its tooltip and its fly-by prompt (shown in the frame's
// message pane while the pointer is over it) are the parts after and before "\n" of the string
// of its command id. The frame updates the buttons through its route when idle: a button
// without a handler is disabled, a checked one looks pressed.
class CToolBar : public CWnd {
public:
    CToolBar();
    ~CToolBar() override;

    // Makes the bar in `parent` (a frame), docked at the top (or bottom with CBRS_ALIGN_BOTTOM),
    // with the control id; CBRS_GRIPPER lets the user move it.
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT, DWORD style = WS_CHILD | WS_VISIBLE,
                  RECT borders = RECT{}, UINT id = 0xE800);
    BOOL LoadToolBar(UINT resourceId);
    void EnableDocking(DWORD alignment);
    void SetExtendedStyle(DWORD style) { extended_ = style; }

    int GetCount() const;
    UINT GetItemID(int index) const;  // 0 for a separator
    int CommandToIndex(UINT id) const;
    // The button's rectangle in the bar's client coordinates.
    void GetItemRect(int index, RECT* rect) const;
    UINT GetButtonStyle(int index) const;
    // TBSTYLE_DROPDOWN gives the button an arrow that reports TBN_DROPDOWN to the frame.
    void SetButtonStyle(int index, UINT style);
    // TBBS_DISABLED and TBBS_CHECKED of the button with that command id.
    UINT GetButtonState(UINT id) const;
    // FALSE while hidden.
    BOOL IsVisible() const;

    // The idle update of the buttons through `frame`'s route.
    void OnUpdateCmdUI(CFrameWnd* frame, BOOL disableIfNoHandler);

    // Layer: a click on the button, and on its drop-down arrow.
    void pressButton(UINT id);
    void dropDown(UINT id);
    CFrameWnd* frame() const;

protected:
    bool widgetEvent(QObject* watched, QEvent* event) override;

private:
    struct Button;
    std::vector<Button> buttons_;
    DWORD extended_ = 0;
    UINT resourceId_ = 0;
};
