#pragma once

#include "qtx2gui/platform/window/CStyledStatic.h"

#include <string>

// Sent to the parent after a click when the link notifies it: wParam the control's id, lParam 0.
extern const UINT WM_XHYPERLINK_CLICKED;

// A static text that behaves as a link: drawn in the link colour (the visited colour after a
// successful click, the hover colour while the mouse is over it), underlined while hovered (or
// always, or never), with a hand cursor and its target as tooltip; a click opens the target
// through the desktop (LinkOpener.h) and may notify the parent.
class CXHyperLink : public CStyledStatic {
public:
    static constexpr COLORREF DEFAULT_LINK_COLOR = RGB(0, 0, 238);
    static constexpr COLORREF DEFAULT_VISITED_COLOR = RGB(85, 26, 139);
    static constexpr COLORREF DEFAULT_HOVER_COLOR = RGB(255, 0, 0);

    CXHyperLink();

    void setURL(const std::string& target);
    std::string getURL() const { return target_; }
    void setColours(COLORREF link, COLORREF visited, COLORREF hover = DEFAULT_HOVER_COLOR);
    COLORREF getLinkColour() const { return linkColor_; }
    COLORREF getVisitedColour() const { return visitedColor_; }
    COLORREF getHoverColour() const { return hoverColor_; }
    // -1: the system's window colour.
    void setBackgroundColour(COLORREF color);
    // 1 always, 0 never, -1 only while the mouse is over the link.
    void setUnderlineMode(int mode);
    int getUnderlineMode() const { return underline_; }
    void setVisited(bool visited);
    bool getVisited() const { return visited_; }
    void setAutoSize(bool autoSize);
    void setOpenOnClick(bool open) { openOnClick_ = open; }
    void setNotifyParent(bool notify) { notifyParent_ = notify; }
    void enableTooltip(bool enable);
    void setNewWindow(bool newWindow) { newWindow_ = newWindow; }
    void setWindowText(const std::string& text);

    // Opens a target; false for an empty one or when the desktop could not open it.
    static bool gotoURL(const std::string& target, bool newWindow);

    // The click as the user makes it (tests and keyboard use).
    void click() { OnClicked(); }

protected:
    void attached() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnClicked() override;

private:
    void applyLook();
    void fitWindow();

    COLORREF linkColor_ = DEFAULT_LINK_COLOR;
    COLORREF visitedColor_ = DEFAULT_VISITED_COLOR;
    COLORREF hoverColor_ = DEFAULT_HOVER_COLOR;
    COLORREF backColor_ = static_cast<COLORREF>(-1);
    bool over_ = false;
    bool visited_ = false;
    int underline_ = -1;
    bool adjustToFit_ = true;
    std::string target_;
    bool openOnClick_ = true;
    bool notifyParent_ = false;
    bool tooltip_ = true;
    bool newWindow_ = false;
};
