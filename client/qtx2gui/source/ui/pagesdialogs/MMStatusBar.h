#pragma once

#include "qtx2gui/platform/window/CCmdUI.h"
#include "qtx2gui/platform/window/CStatusBar.h"

#include <memory>
#include <string>
#include <vector>

// The main frame's status bar: panes can get a text and a background colour (drawn by the bar
// itself once coloured), a tooltip and an icon; a double click on a pane sends the pane's id as
// a command to the bar's parent. Update handlers get an MMStatusCmdUI.
class MMStatusBar : public CStatusBar {
public:
    static constexpr LONG TRANSPARENT_BK = -1;

    MMStatusBar();
    ~MMStatusBar() override;

    // The indicators; then a tooltip (string id, 0 = none) and an icon (null = none) for each
    // pane with a non-zero id when given. FALSE when the indicators cannot be set.
    BOOL setIndicators(const UINT* ids, int count, const UINT* tipIds = nullptr,
                       const HICON* icons = nullptr);
    void setPaneBkColor(int index, COLORREF color);
    void setPaneTextColor(int index, COLORREF color);

    void OnUpdateCmdUI(CWnd* target, BOOL disableIfNoHandler) override;
    void DrawItem(DRAWITEMSTRUCT* item) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The pane record of a coloured pane (layer and tests): null when the pane has none.
    struct PaneRecord {
        int index = 0;
        COLORREF textColor = 0;
        LONG bkColor = TRANSPARENT_BK;  // a COLORREF, or TRANSPARENT_BK
        std::string text;
        int iconWidth = 0;
    };
    const PaneRecord* findRecord(int index) const;

private:
    friend class MMStatusCmdUI;
    PaneRecord& recordFor(int index, COLORREF textColor, LONG bkColor);
    PaneRecord* recordAt(int index);
    // The immediate repaint that a pane's text change asks for. Defined in a file of its own
    // (MMStatusBarRepaint.cpp): a program that links a definition of its own repaints as that one does.
    void repaintNow();

    std::vector<std::unique_ptr<PaneRecord>> records_;
};

// The command-update object of MMStatusBar's panes.
class MMStatusCmdUI : public CCmdUI {
public:
    void Enable(BOOL on = TRUE) override;  // clears or sets SBPS_DISABLED
    void SetCheck(int check = 1) override;  // sets or clears SBPS_POPOUT
    void SetText(const std::string& text) override;
    virtual void setTipText(const std::string& text);
    virtual void setWidth(int pixels);
    virtual void setIcon(HICON icon);

private:
    MMStatusBar* bar() const { return static_cast<MMStatusBar*>(m_pOther); }
    int index() const { return static_cast<int>(m_nIndex); }
};
