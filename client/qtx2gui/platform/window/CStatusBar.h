#pragma once

#include "qtx2gui/platform/window/CDC.h"
#include "qtx2gui/platform/window/CWnd.h"

#include <QPointer>

#include <string>
#include <vector>

inline constexpr UINT ID_SEPARATOR = 0;  // the indicator id of the stretching message pane
inline constexpr UINT SBPS_NORMAL = 0x0000;
inline constexpr UINT SBPS_NOBORDERS = 0x0100;
inline constexpr UINT SBPS_POPOUT = 0x0200;
inline constexpr UINT SBPS_OWNERDRAW = 0x1000;
inline constexpr UINT SBPS_DISABLED = 0x04000000;
inline constexpr UINT SBPS_STRETCH = 0x08000000;
inline constexpr DWORD CBRS_BOTTOM = 0x8000;
inline constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;  // 59393

// A double click on a pane (WM_NOTIFY NM_DBLCLK offered to OnChildNotify).
struct NMMOUSE {
    NMHDR hdr;
    UINT_PTR paneIndex = 0;  // the pane index
    POINT pt;
};

// A status bar of panes: each pane has a command id, a style, a width in pixels and a text.
// The pane with id ID_SEPARATOR stretches over the room the others leave. Pane widths come
// from the width of their indicator string (string table) in the bar's font. Disabled panes
// show no text. Owner-drawn panes are drawn by DrawItem. The bar offers its panes to the
// owner's update handlers (updateCommandUI): a frame's bar in the frame's idle pass, any other
// about every 200 ms.
class CStatusBar : public CWnd {
public:
    CStatusBar();

    // Creates the bar at the bottom of the parent (a QMainWindow's status bar, else a child).
    virtual BOOL Create(CWnd* parent, DWORD style = CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const { return static_cast<int>(panes_.size()); }
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    void GetItemRect(int index, RECT* rect) const;
    BOOL SetPaneText(int index, const std::string& text, BOOL update = TRUE);
    std::string GetPaneText(int index) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    void SetPaneIcon(int index, HICON icon);
    HICON GetPaneIcon(int index) const;
    void SetPaneTipText(int index, const std::string& text);
    std::string GetPaneTipText(int index) const;
    // Pane `index` drawn by DrawItem (or by the bar again).
    void SetPaneOwnerDraw(int index, BOOL ownerDraw);
    int GetTextWidth(const std::string& text) const;
    // Keeps a child window of the bar (a progress bar over the message pane) inside pane `index`: it keeps
    // the place it has now while the pane holds it, and is cut to the pane when the bar grows narrow.
    void keepInPane(CWnd* child, int index);

    // Offers every pane to `target`'s update handlers.
    virtual void OnUpdateCmdUI(CWnd* target, BOOL disableIfNoHandler);
    // Draws an owner-drawn pane (itemID: the pane index); the base draws nothing.
    virtual void DrawItem(DRAWITEMSTRUCT* item);
    // Notifications from the bar's panes (NM_DBLCLK); TRUE when handled.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Layer: paints the bar, answers a double click and a tooltip request at a point, and places the
    // children kept in panes (keepInPane) after the bar or its panes changed.
    void paint(QPainter* painter);
    void doubleClickAt(int x, int y);
    std::string tipAt(int x, int y) const;
    void placePaneChildren();

private:
    struct Pane {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        std::string text;
        std::string tip;
        HICON icon = nullptr;
    };
    struct PaneChild {
        QPointer<QWidget> widget;
        int index = 0;
        RECT wanted{};
    };
    std::vector<RECT> layout() const;
    std::vector<Pane> panes_;
    std::vector<PaneChild> paneChildren_;
};
