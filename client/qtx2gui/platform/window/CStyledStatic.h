#pragma once

#include "qtx2gui/platform/window/CStatic.h"

#include <string>

// A static's click notification (WM_COMMAND to the parent), sent when the static notifies.
inline constexpr UINT STN_CLICKED = 0;

// A static text (QLabel) whose look the program sets: text colour, underline, a hand cursor and
// a tooltip. With notifications on (the notify style), a click on it sends STN_CLICKED to its
// parent; OnMouseEnter and OnMouseLeave tell when the mouse comes and goes.
class CStyledStatic : public CStatic {
public:
    CStyledStatic() = default;

    // Ignored without a window; every setter redraws.
    void setTextColor(COLORREF color);
    void setUnderline(bool underline);
    void setHandCursor(bool hand);
    void setToolTip(const std::string& text);
    void setNotify(bool notify) { notify_ = notify; }
    bool isNotify() const { return notify_; }
    // Whether the mouse is over the static (between enter and leave).
    bool isMouseOver() const { return mouseOver_; }

protected:
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    // The click itself, before the notification; the base sends STN_CLICKED when notifying.
    virtual void OnClicked();
    bool widgetEvent(QObject* watched, QEvent* event) override;

private:
    bool notify_ = false;
    bool mouseOver_ = false;
    bool pressed_ = false;
};
