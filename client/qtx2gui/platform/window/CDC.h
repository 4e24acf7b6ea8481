#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

#include <string>

class QPainter;
class QWidget;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

struct HICON__;
using HICON = HICON__*;  // an icon of the layer; null: none

// Loads an icon from an image file; null when it cannot be read. Icons live to the end of the
// process.
HICON LoadIconFromFile(const std::string& path);
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;
// A colour of the current palette.
COLORREF GetSysColor(int index);

// Width of the small icons the program draws in panes.
inline constexpr int SMALL_ICON_WIDTH = 16;

// The few drawing operations of owner-drawn items, over a painter of the layer.
class CDC {
public:
    CDC(QPainter* painter, const QWidget* widget) : painter_(painter), widget_(widget) {}

    COLORREF SetTextColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    int SetBkMode(int mode);
    void FillSolidRect(const RECT& rect, COLORREF color);
    // Draws the text with its top-left corner at (x, y) in the text colour, on the background
    // colour in OPAQUE mode.
    BOOL TextOut(int x, int y, const std::string& text);
    // Draws the text vertically centred in the rectangle starting at its left edge, clipped.
    void DrawTextLeft(const std::string& text, const RECT& rect);
    void DrawIcon(int x, int y, HICON icon);
    SIZE GetTextExtent(const std::string& text) const;

private:
    QPainter* painter_;
    const QWidget* widget_;
    COLORREF text_ = RGB(0, 0, 0);
    COLORREF back_ = RGB(255, 255, 255);
    int mode_ = OPAQUE;
};

// What an owner-drawn item gets: its index, its rectangle and a drawing surface.
struct DRAWITEMSTRUCT {
    UINT itemID = 0;
    RECT rcItem;
    CDC* pDC = nullptr;
    std::uintptr_t itemData = 0;
};
