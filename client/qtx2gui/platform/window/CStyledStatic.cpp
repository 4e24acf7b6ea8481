#include "qtx2gui/platform/window/CStyledStatic.h"

#include "qtx2gui/platform/window/QtText.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

void CStyledStatic::setTextColor(COLORREF color)
{
    if (QWidget* w = widget()) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
        w->setPalette(p);
        w->update();
    }
}

COLORREF CStyledStatic::getTextColor() const
{
    if (QWidget* w = widget()) {
        const QColor c = w->palette().color(QPalette::WindowText);
        return RGB(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()),
                   static_cast<unsigned>(c.blue()));
    }
    return 0;
}

void CStyledStatic::setUnderline(bool underline)
{
    if (QWidget* w = widget()) {
        QFont f = w->font();
        f.setUnderline(underline);
        w->setFont(f);
        w->update();
    }
}

bool CStyledStatic::isUnderlined() const
{
    return widget() != nullptr && widget()->font().underline();
}

void CStyledStatic::setHandCursor(bool hand)
{
    if (QWidget* w = widget()) {
        if (hand)
            w->setCursor(Qt::PointingHandCursor);
        else
            w->unsetCursor();
    }
}

bool CStyledStatic::hasHandCursor() const
{
    return widget() != nullptr && widget()->testAttribute(Qt::WA_SetCursor) &&
           widget()->cursor().shape() == Qt::PointingHandCursor;
}

void CStyledStatic::setToolTip(const std::string& text)
{
    if (QWidget* w = widget())
        w->setToolTip(toQ(text));
}

std::string CStyledStatic::getToolTip() const
{
    return widget() != nullptr ? fromQ(widget()->toolTip()) : std::string();
}

void CStyledStatic::OnClicked()
{
    if (notify_)
        notifyParent(STN_CLICKED);
}

bool CStyledStatic::widgetEvent(QObject* watched, QEvent* event)
{
    if (watched == widget()) {
        switch (event->type()) {
        case QEvent::Enter:
            if (!mouseOver_) {
                mouseOver_ = true;
                OnMouseEnter();
            }
            break;
        case QEvent::Leave:
            if (mouseOver_) {
                mouseOver_ = false;
                OnMouseLeave();
            }
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                pressed_ = true;
            break;
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            const bool click = pressed_ && me->button() == Qt::LeftButton &&
                               widget()->rect().contains(me->position().toPoint());
            pressed_ = false;
            if (click) {
                OnClicked();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return CStatic::widgetEvent(watched, event);
}
