/*
 * Draws text, rectangles, lines and icons through a borrowed QPainter, and still answers text
 * measurements when there is none. The text calls take their QFont and metrics from fontCache(),
 * while pens and brushes are translated at the moment of drawing. A PaintScope registers a
 * widget's painter in a map, and a CPaintDC made while it lives finds the painter there; a
 * CClientDC never has one. The text calls report to textDrawn before checking for a painter, so an
 * override sees text that is not painted. The maps belong to the GUI thread; only the icon list is
 * locked.
 */
#include "qtx2gui/platform/window/CDC.h"

#include "qtx2gui/platform/window/CWnd.h"
#include "qtx2gui/platform/window/QtText.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

namespace {

QColor toColor(COLORREF c)
{
    return QColor(static_cast<int>(GetRValue(c)), static_cast<int>(GetGValue(c)),
                  static_cast<int>(GetBValue(c)));
}

COLORREF fromColor(const QColor& c)
{
    return RGB(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()),
               static_cast<unsigned>(c.blue()));
}

QRect toQRect(const RECT& r)
{
    // Built from width and height because RECT excludes its right and bottom edges while QRect's
    // corner form includes them: left 10 and right 30 give width 20, pixels 10 to 29.
    return QRect(r.left, r.top, r.Width(), r.Height());
}

struct Icons {
    std::mutex mutex;
    std::vector<QIcon*> icons;
};
Icons& icons()
{
    // Allocated once and never deleted, so no QIcon is destroyed during static teardown, when the
    // application object may already be gone.
    static Icons* i = new Icons;
    return *i;
}

// The painters of the widgets being painted (GUI thread only).
std::map<const QWidget*, QPainter*>& paintingWidgets()
{
    // A widget has an entry only while a PaintScope for it lives.
    static std::map<const QWidget*, QPainter*> m;
    return m;
}

// The family a face name resolves to: the face when the system has it, else the general system font.
// Remembered per face (GUI thread): asking the font database for a missing family goes through the
// system's font matching every time, which made every table cell cost a font search.
QString resolvedFamily(const std::string& faceName)
{
    static std::map<std::string, QString> families;
    const auto it = families.find(faceName);
    if (it != families.end())
        return it->second;
    const QString face = toQ(faceName);
    // An empty face skips the database query and takes the system font.
    const QString family = !face.isEmpty() && QFontDatabase::hasFamily(face)
                               ? face
                               : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    // Stored under the requested name, so a missing face is remembered with its fallback and is
    // not searched for again.
    families.emplace(faceName, family);
    return family;
}

// Starts from the base font so that unset values are inherited: height 0 keeps the base size and
// weight 0 the base weight. Italic, underline and strike-out are always overwritten, even when the
// base has them set. A font not yet created, or deleted, yields the base unchanged.
QFont toQFont(const CFont& f, const QFont& base)
{
    if (!f.IsCreated())
        return base;
    QFont q(base);
    const QString family = resolvedFamily(f.face());
    // The names differ only when the face was replaced by the system font; the hint then steers
    // Qt's matching towards a sans-serif face.
    if (family != toQ(f.face()))
        q.setStyleHint(QFont::SansSerif);
    q.setFamily(family);
    // Qt needs a positive pixel size, so heights -12 and 12 both give 12 pixels.
    if (f.height() != 0)
        q.setPixelSize(std::abs(f.height()));
    // Qt accepts weights from 1 to 1000; 1200 becomes 1000.
    if (f.weight() > 0)
        q.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight(), 1, 1000)));
    q.setItalic(f.italic());
    q.setUnderline(f.underline());
    q.setStrikeOut(f.strikeOut());
    return q;
}

// The font a context starts with: its widget's, else the application's.
QFont baseFont(const QWidget* widget)
{
    return widget != nullptr ? widget->font() : QApplication::font();
}

}  // namespace

// Holds a copy of each input that decides the Qt font, next to the font and metrics made from
// them, so a change can be found by comparison.
struct CDC::FontCache {
    bool valid = false;
    const CFont* p_src = nullptr;
    bool created = false;
    int height = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::string face;
    QFont base;
    QFont font;
    QFontMetrics metrics{QFont()};
};

// Compares the settings as well as the pointer, because CreateFont can change a CFont in place
// while it stays selected. The base font is compared too, so a new widget or application font is
// picked up. The returned reference stays valid while the context lives, but its contents change
// at the next rebuild. A new CFont setting that affects drawing must be added to the comparison,
// the copies and toQFont.
const CDC::FontCache& CDC::fontCache() const
{
    if (!p_fontCache_)
        p_fontCache_ = std::make_unique<FontCache>();
    FontCache& c = *p_fontCache_;
    const CFont& f = *font_;
    const QFont base = baseFont(widget_);
    if (!c.valid || c.p_src != &f || c.created != (f.IsCreated() != FALSE) || c.height != f.height() ||
        c.weight != f.weight() || c.italic != f.italic() || c.underline != f.underline() ||
        c.strikeOut != f.strikeOut() || c.face != f.face() || !(c.base == base)) {
        c.valid = true;
        c.p_src = &f;
        c.created = f.IsCreated() != FALSE;
        c.height = f.height();
        c.weight = f.weight();
        c.italic = f.italic();
        c.underline = f.underline();
        c.strikeOut = f.strikeOut();
        c.face = f.face();
        c.base = base;
        c.font = toQFont(f, base);
        c.metrics = QFontMetrics(c.font);
    }
    return c;
}

COLORREF GetSysColor(int index)
{
    const QPalette palette = QApplication::palette();
    QColor c;
    switch (index) {
    case COLOR_WINDOW:
        c = palette.color(QPalette::Base);
        break;
    case COLOR_BTNFACE:
        c = palette.color(QPalette::Button);
        break;
    // COLOR_WINDOWTEXT has no case of its own and arrives here along with unknown indexes.
    default:
        c = palette.color(QPalette::WindowText);
        break;
    }
    return fromColor(c);
}

HICON LoadIconFromFile(const std::string& path)
{
    auto* icon = new QIcon(toQ(path));
    // A QIcon made from a file name may not be null even if the file cannot be read, so the list
    // of sizes is checked as well.
    if (icon->isNull() || icon->availableSizes().isEmpty()) {
        delete icon;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(icons().mutex);
    icons().icons.push_back(icon);
    // The handle is the QIcon pointer itself; DrawIcon casts it back, so only handles from this
    // function may be passed there.
    return reinterpret_cast<HICON>(icon);
}

// Calling it again replaces the description in place, and a context with this font selected uses
// the new one at its next text call. A null face name is stored as empty, which resolves to the
// system font.
BOOL CFont::CreateFont(int height, int, int, int, int weight, BYTE italic, BYTE underline, BYTE strikeOut,
                       BYTE, BYTE, BYTE, BYTE, BYTE, const char* faceName)
{
    created_ = true;
    height_ = height;
    weight_ = weight;
    italic_ = italic != 0;
    underline_ = underline != 0;
    strikeOut_ = strikeOut != 0;
    face_ = faceName != nullptr ? faceName : "";
    return TRUE;
}

BOOL CFont::CreateSimpleFont(int height, int weight, const std::string& faceName)
{
    return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, faceName.c_str());
}

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    style_ = style;
    width_ = width;
    color_ = color;
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    color_ = color;
    // Makes a brush that was set to null paint again.
    null_ = false;
    return TRUE;
}

CBrush* GetStockBrush(int index)
{
    // The order must match the constants WHITE_BRUSH (0) to NULL_BRUSH (5): DKGRAY_BRUSH is 3 and
    // picks RGB(64, 64, 64). The brushes are shared, so changing one changes it for every caller.
    static CBrush* stock[] = {new CBrush(RGB(255, 255, 255)),
                              new CBrush(RGB(192, 192, 192)),
                              new CBrush(RGB(128, 128, 128)),
                              new CBrush(RGB(64, 64, 64)),
                              new CBrush(RGB(0, 0, 0)),
                              [] {
                                  auto* b = new CBrush;
                                  b->setNull();
                                  return b;
                              }()};
    if (index < 0 || index >= static_cast<int>(std::size(stock)))
        return nullptr;
    return stock[index];
}

CDC::CDC() = default;

CDC::CDC(QPainter* painter, const QWidget* widget)
{
    setPainter(painter, widget);
}

CDC::~CDC() = default;

void CDC::setPainter(QPainter* painter, const QWidget* widget)
{
    painter_ = painter;
    widget_ = widget;
    // Without a widget the resolution keeps its earlier value, 96 by default.
    if (widget != nullptr)
        setResolution(widget->logicalDpiX(), widget->logicalDpiY());
}

void CDC::setResolution(int dpiX, int dpiY)
{
    dpiX_ = dpiX;
    dpiY_ = dpiY;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    const COLORREF old = text_;
    text_ = color;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    const COLORREF old = back_;
    back_ = color;
    return old;
}

int CDC::SetBkMode(int mode)
{
    const int old = mode_;
    mode_ = mode;
    return old;
}

int CDC::SetMapMode(int)
{
    return MM_TEXT;
}

POINT CDC::SetViewportOrg(int x, int y)
{
    const POINT old = origin_;
    origin_ = POINT{x, y};
    applyTransform();
    return old;
}

void CDC::setScale(double sx, double sy)
{
    scaleX_ = sx;
    scaleY_ = sy;
    applyTransform();
}

// Scales first, then shifts by the unscaled origin: with scale 0.5 and origin (10, 20), logical
// (100, 40) lands on (60, 40). It replaces the painter's world transform rather than adding to it.
// Until the origin or scale is set, the painter keeps the transform it came with.
void CDC::applyTransform()
{
    if (painter_ != nullptr)
        painter_->setWorldTransform(QTransform(scaleX_, 0, 0, scaleY_, origin_.x, origin_.y));
}

// Null leaves the selection as it is, here and in the pen and brush versions, so the selected
// pointers can be used without a null check.
CFont* CDC::SelectObject(CFont* font)
{
    CFont* old = font_;
    if (font != nullptr)
        font_ = font;
    return old;
}

CPen* CDC::SelectObject(CPen* pen)
{
    CPen* old = pen_;
    if (pen != nullptr)
        pen_ = pen;
    return old;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    CBrush* old = brush_;
    if (brush != nullptr)
        brush_ = brush;
    return old;
}

void CDC::applyFont() const
{
    painter_->setFont(fontCache().font);
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color)
{
    if (painter_ != nullptr)
        painter_->fillRect(toQRect(rect), toColor(color));
}

void CDC::FillRect(const RECT* rect, CBrush* brush)
{
    if (painter_ != nullptr && rect != nullptr && brush != nullptr && !brush->isNull())
        painter_->fillRect(toQRect(*rect), toColor(brush->color()));
}

BOOL CDC::TextOut(int x, int y, const std::string& text)
{
    const SIZE size = GetTextExtent(text);
    textDrawn(text, RECT{x, y, x + size.cx, y + size.cy});
    if (painter_ == nullptr)
        return TRUE;
    applyFont();
    const QFontMetrics fm(painter_->font());
    if (mode_ == OPAQUE)
        painter_->fillRect(QRect(x, y, size.cx, size.cy), toColor(back_));
    painter_->setPen(toColor(text_));
    // Qt places text by its baseline, so the ascent is added to the top: y 10 with ascent 12 draws
    // at 22.
    painter_->drawText(x, y + fm.ascent(), toQ(text));
    return TRUE;
}

int CDC::DrawText(const std::string& text, const RECT* rect, UINT format)
{
    if (rect == nullptr)
        return 0;
    textDrawn(text, *rect);
    // One font and one measure per call: a table draws hundreds of cells a frame.
    const FontCache& cache = fontCache();
    const QFont& font = cache.font;
    const QFontMetrics& fm = cache.metrics;
    const QString q = toQ(text);
    const SIZE size{fm.horizontalAdvance(q), fm.height()};
    // The height is returned without a painter too, so the call can be used for measuring.
    if (painter_ == nullptr)
        return size.cy;
    painter_->setFont(font);
    Qt::Alignment align = Qt::AlignLeft;
    // DT_CENTER wins when DT_RIGHT is also set.
    if (format & DT_CENTER)
        align = Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        align = Qt::AlignRight;
    if (format & DT_VCENTER)
        align |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
        align |= Qt::AlignBottom;
    else
        align |= Qt::AlignTop;
    const QRect r = toQRect(*rect);
    // Text 40 wide centred in a rectangle 100 wide starts 30 from its left edge. Text wider than
    // the rectangle sticks out on both sides, which the clip test below detects.
    const QRect bounds = QStyle::alignedRect(Qt::LeftToRight, align, QSize(size.cx, size.cy), r);
    // Clipped only when the text does not fit (saving and restoring the painter costs more than the text).
    const bool clip = !(format & DT_NOCLIP) && !r.contains(bounds);
    // Kept because the unclipped path has no save and restore to bring the pen back.
    const QPen oldPen = painter_->pen();
    if (clip) {
        painter_->save();
        painter_->setClipRect(r, Qt::IntersectClip);
    }
    if (mode_ == OPAQUE)
        painter_->fillRect(bounds, toColor(back_));
    painter_->setPen(toColor(text_));
    painter_->drawText(QPoint(bounds.left(), bounds.top() + fm.ascent()), q);
    if (clip)
        painter_->restore();
    else
        painter_->setPen(oldPen);
    return size.cy;
}

// In OPAQUE mode this fills the whole rectangle, whereas DrawText fills only the area behind the
// text. It always clips.
void CDC::DrawTextLeft(const std::string& text, const RECT& rect)
{
    textDrawn(text, rect);
    if (painter_ == nullptr)
        return;
    applyFont();
    const QRect r = toQRect(rect);
    if (mode_ == OPAQUE)
        painter_->fillRect(r, toColor(back_));
    painter_->save();
    painter_->setClipRect(r, Qt::IntersectClip);
    painter_->setPen(toColor(text_));
    painter_->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, toQ(text));
    painter_->restore();
}

void CDC::DrawIcon(int x, int y, HICON icon)
{
    if (painter_ != nullptr && icon != nullptr)
        reinterpret_cast<QIcon*>(icon)->paint(painter_, QRect(x, y, SMALL_ICON_WIDTH, SMALL_ICON_WIDTH));
}

POINT CDC::MoveTo(int x, int y)
{
    const POINT old = pos_;
    pos_ = POINT{x, y};
    return old;
}

BOOL CDC::LineTo(int x, int y)
{
    const POINT from = pos_;
    // The position moves before the early returns, so a chain of lines stays in step even when
    // nothing is drawn.
    pos_ = POINT{x, y};
    if (painter_ == nullptr || pen_->style() == PS_NULL)
        return TRUE;
    if (from.x == x && from.y == y)
        return TRUE;
    QPen pen(toColor(pen_->color()));
    // Qt draws a width of 0 as one pixel whatever the scale; other widths grow and shrink with it.
    pen.setWidth(pen_->width());
    // A flat cap leaves the end point undrawn: the next line starts there.
    pen.setCapStyle(Qt::FlatCap);
    switch (pen_->style()) {
    case PS_DASH:
        pen.setStyle(Qt::DashLine);
        break;
    case PS_DOT:
        pen.setStyle(Qt::DotLine);
        break;
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    painter_->save();
    // Keeps thin lines sharp; the surrounding save and restore confine this and the pen to the one
    // line.
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setPen(pen);
    painter_->drawLine(from.x, from.y, x, y);
    painter_->restore();
    return TRUE;
}

void CDC::Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight)
{
    if (rect != nullptr)
        Draw3dRect(rect->left, rect->top, rect->Width(), rect->Height(), topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    if (painter_ == nullptr || cx <= 0 || cy <= 0)
        return;
    // The top and left strips stop one pixel short, so the top-right and bottom-left corners take
    // the bottomRight colour. With cx 10, the top covers x to x + 8 and the right edge is x + 9.
    painter_->fillRect(QRect(x, y, cx - 1, 1), toColor(topLeft));
    painter_->fillRect(QRect(x, y, 1, cy - 1), toColor(topLeft));
    painter_->fillRect(QRect(x + cx - 1, y, 1, cy), toColor(bottomRight));
    painter_->fillRect(QRect(x, y + cy - 1, cx, 1), toColor(bottomRight));
}

// The height is that of the font's line, so empty text has width 0 but full height.
SIZE CDC::GetTextExtent(const std::string& text) const
{
    const QFontMetrics& fm = fontCache().metrics;
    return SIZE{fm.horizontalAdvance(toQ(text)), fm.height()};
}

int CDC::GetDeviceCaps(int index) const
{
    switch (index) {
    case LOGPIXELSX:
        return dpiX_;
    case LOGPIXELSY:
        return dpiY_;
    default:
        return 0;
    }
}

// The painter is looked up once, here, so the context must not be used for drawing after the
// PaintScope ends. Without an entry it only measures, in the widget's font and resolution.
CPaintDC::CPaintDC(CWnd* wnd)
{
    const QWidget* w = wnd != nullptr ? wnd->widget() : nullptr;
    QPainter* painter = nullptr;
    if (w != nullptr) {
        const auto it = paintingWidgets().find(w);
        if (it != paintingWidgets().end())
            painter = it->second;
    }
    setPainter(painter, w);
}

CClientDC::CClientDC(CWnd* wnd)
{
    setPainter(nullptr, wnd != nullptr ? wnd->widget() : nullptr);
}

// Remembers the painter already registered for the widget, so scopes may nest; they must end in
// reverse order.
PaintScope::PaintScope(const QWidget* widget, QPainter* painter) : widget_(widget)
{
    auto& m = paintingWidgets();
    const auto it = m.find(widget);
    previous_ = it != m.end() ? it->second : nullptr;
    m[widget] = painter;
}

PaintScope::~PaintScope()
{
    // With nothing to go back to, the entry is erased, so no later CPaintDC finds a painter that
    // has ended.
    if (previous_ != nullptr)
        paintingWidgets()[widget_] = previous_;
    else
        paintingWidgets().erase(widget_);
}
