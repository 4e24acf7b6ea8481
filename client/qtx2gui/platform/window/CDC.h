#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

#include <memory>
#include <string>

class CWnd;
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

// GetDeviceCaps indexes.
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

// Mapping modes: only MM_TEXT (one logical unit is one pixel, y down) is drawn.
inline constexpr int MM_TEXT = 1;

// DrawText formats. Text is always drawn on one line (the program draws nothing else).
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_NOPREFIX = 0x0800;

// Pen styles.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_NULL = 5;

// Font weights.
inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;

// Stock brushes (GetStockBrush).
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;

// A font description. Only the height, weight, italic/underline/strike-out flags and face name
// matter for drawing; the other creation values are accepted and ignored. The height is in
// pixels (its sign is ignored). A face the system does not have falls back to its sans-serif
// face.
class CFont {
public:
    CFont() = default;
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, const char* faceName);
    // A font of `height` pixels and the given weight and face (layer use and tests).
    BOOL CreateSimpleFont(int height, int weight, const std::string& faceName);
    // FALSE until created.
    BOOL IsCreated() const { return created_ ? TRUE : FALSE; }
    void DeleteObject() { created_ = false; }

    int height() const { return height_; }
    int weight() const { return weight_; }
    bool italic() const { return italic_; }
    bool underline() const { return underline_; }
    bool strikeOut() const { return strikeOut_; }
    const std::string& face() const { return face_; }

private:
    bool created_ = false;
    int height_ = 0;
    int weight_ = FW_NORMAL;
    bool italic_ = false;
    bool underline_ = false;
    bool strikeOut_ = false;
    std::string face_;
};

// A pen for MoveTo/LineTo. Width 0 is one pixel.
class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    int style() const { return style_; }
    int width() const { return width_; }
    COLORREF color() const { return color_; }

private:
    int style_ = PS_SOLID;
    int width_ = 0;
    COLORREF color_ = RGB(0, 0, 0);
};

// A solid brush (or the null brush, which paints nothing).
class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    COLORREF color() const { return color_; }
    bool isNull() const { return null_; }
    void setNull() { null_ = true; }

private:
    COLORREF color_ = RGB(255, 255, 255);
    bool null_ = false;
};

// A stock brush of the system (light grey is RGB(192, 192, 192)); lives to the end of the
// process. Null for an unknown index.
CBrush* GetStockBrush(int index);

// A drawing context over a painter of the layer. Drawing through a context without a painter
// (a client context outside painting) does nothing; its measurements still work. Selected
// objects must outlive their selection.
class CDC {
public:
    CDC(QPainter* painter, const QWidget* widget);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return text_; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return back_; }
    int SetBkMode(int mode);
    int GetBkMode() const { return mode_; }
    int SetMapMode(int mode);  // MM_TEXT only; returns the previous mode
    // The device point where logical (0, 0) is drawn; returns the previous one.
    POINT SetViewportOrg(int x, int y);
    POINT GetViewportOrg() const { return origin_; }
    // Layer: logical units scaled to device pixels (a scroll view scaled to fit).
    void setScale(double sx, double sy);

    // Each returns the object selected before, to be selected back.
    CFont* SelectObject(CFont* font);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);

    void FillSolidRect(const RECT& rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
    {
        FillSolidRect(RECT{x, y, x + cx, y + cy}, color);
    }
    void FillRect(const RECT* rect, CBrush* brush);
    // Draws the text with its top-left corner at (x, y) in the text colour, on the background
    // colour in OPAQUE mode.
    BOOL TextOut(int x, int y, const std::string& text);
    // Draws the text on one line in the rectangle, aligned by the DT_ flags, clipped to the
    // rectangle unless DT_NOCLIP; in OPAQUE mode on the background colour. Returns the text's
    // height.
    int DrawText(const std::string& text, const RECT* rect, UINT format);
    // Draws the text vertically centred in the rectangle starting at its left edge, clipped.
    void DrawTextLeft(const std::string& text, const RECT& rect);
    void DrawIcon(int x, int y, HICON icon);
    POINT MoveTo(int x, int y);
    // A line in the current pen from the current position up to, not including, (x, y), which
    // becomes the current position.
    BOOL LineTo(int x, int y);
    // A one-pixel frame: top and left edges in `topLeft`, right and bottom in `bottomRight`.
    void Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    // The size of the text in the selected font.
    SIZE GetTextExtent(const std::string& text) const;
    // LOGPIXELSX, LOGPIXELSY: the device's pixels per logical inch; 0 for other indexes.
    int GetDeviceCaps(int index) const;

protected:
    CDC();
    void setPainter(QPainter* painter, const QWidget* widget);
    void setResolution(int dpiX, int dpiY);
    // Every text drawn by TextOut, DrawText and DrawTextLeft, with the rectangle it was given
    // (TextOut: its own extent) and the colours in force.
    virtual void textDrawn(const std::string& text, const RECT& rect) { (void)text, (void)rect; }
    QPainter* painter() const { return painter_; }

private:
    void applyFont() const;
    void applyTransform();

    QPainter* painter_ = nullptr;
    const QWidget* widget_ = nullptr;
    COLORREF text_ = RGB(0, 0, 0);
    COLORREF back_ = RGB(255, 255, 255);
    int mode_ = OPAQUE;
    int dpiX_ = 96;
    int dpiY_ = 96;
    POINT pos_;
    POINT origin_;
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
    CFont defaultFont_;
    CPen defaultPen_;
    CBrush defaultBrush_;
    CFont* font_ = &defaultFont_;
    CPen* pen_ = &defaultPen_;
    CBrush* brush_ = &defaultBrush_;

    // The Qt font of font_ and its metrics, made again only when the selected font or its settings change
    // (a table draws hundreds of cells a frame).
    struct FontCache;
    const FontCache& fontCache() const;
    mutable std::unique_ptr<FontCache> p_fontCache_;
};

// The context of a window while it paints (its OnPaint/OnDraw); outside painting it draws
// nothing, as a client context.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
};

// The context of a window outside painting: measurements (GetDeviceCaps, GetTextExtent in the
// window's font) for sizing; drawing through it does nothing, since a window repaints from its
// OnDraw.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
};

// Layer use: while a PaintScope lives, CPaintDC of the widget's window draws with the painter.
class PaintScope {
public:
    PaintScope(const QWidget* widget, QPainter* painter);
    ~PaintScope();
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

private:
    const QWidget* widget_;
    QPainter* previous_;
};

// What an owner-drawn item gets: its index, its rectangle and a drawing surface.
struct DRAWITEMSTRUCT {
    UINT itemID = 0;
    RECT rcItem;
    CDC* pDC = nullptr;
    std::uintptr_t itemData = 0;
};
