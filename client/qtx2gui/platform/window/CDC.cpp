#include "qtx2gui/platform/window/CDC.h"

#include "qtx2gui/platform/window/QtText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QIcon>
#include <QPainter>
#include <QWidget>

#include <mutex>
#include <vector>

namespace {

QColor toColor(COLORREF c)
{
    return QColor(static_cast<int>(GetRValue(c)), static_cast<int>(GetGValue(c)),
                  static_cast<int>(GetBValue(c)));
}

struct Icons {
    std::mutex mutex;
    std::vector<QIcon*> icons;
};
Icons& icons()
{
    static Icons* i = new Icons;
    return *i;
}

}  // namespace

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
    default:
        c = palette.color(QPalette::WindowText);
        break;
    }
    return RGB(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()),
               static_cast<unsigned>(c.blue()));
}

HICON LoadIconFromFile(const std::string& path)
{
    auto* icon = new QIcon(toQ(path));
    if (icon->isNull() || icon->availableSizes().isEmpty()) {
        delete icon;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(icons().mutex);
    icons().icons.push_back(icon);
    return reinterpret_cast<HICON>(icon);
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

void CDC::FillSolidRect(const RECT& rect, COLORREF color)
{
    painter_->fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), toColor(color));
}

BOOL CDC::TextOut(int x, int y, const std::string& text)
{
    const QString t = toQ(text);
    const QFontMetrics fm(painter_->font());
    if (mode_ == OPAQUE)
        painter_->fillRect(QRect(x, y, fm.horizontalAdvance(t), fm.height()), toColor(back_));
    painter_->setPen(toColor(text_));
    painter_->drawText(x, y + fm.ascent(), t);
    return TRUE;
}

void CDC::DrawTextLeft(const std::string& text, const RECT& rect)
{
    const QRect r(rect.left, rect.top, rect.Width(), rect.Height());
    if (mode_ == OPAQUE)
        painter_->fillRect(r, toColor(back_));
    painter_->setPen(toColor(text_));
    painter_->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, toQ(text));
}

void CDC::DrawIcon(int x, int y, HICON icon)
{
    if (icon != nullptr)
        reinterpret_cast<QIcon*>(icon)->paint(painter_, QRect(x, y, SMALL_ICON_WIDTH, SMALL_ICON_WIDTH));
}

SIZE CDC::GetTextExtent(const std::string& text) const
{
    const QFontMetrics fm(painter_ != nullptr ? painter_->font() : widget_->font());
    return SIZE{fm.horizontalAdvance(toQ(text)), fm.height()};
}
