/*
 * Styles a label widget and turns its raw mouse events into enter, leave and click calls. The
 * setters write straight to the widget and keep no copy, so a value set before the window exists
 * is lost. widgetEvent drives the virtual hooks from two flags, mouseOver_ and pressed_, and
 * OnClicked passes a click on to the parent if notify_ is set.
 */
#include "qtx2gui/platform/window/CStyledStatic.h"

#include "qtx2gui/platform/window/QtText.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

void CStyledStatic::setTextColor(COLORREF color)
{
    if (QWidget* w = widget()) {
        // Works on a copy of the current palette, so the other colour roles stay as they are.
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
        w->setPalette(p);
        w->update();
    }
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

void CStyledStatic::setHandCursor(bool hand)
{
    if (QWidget* w = widget()) {
        if (hand)
            w->setCursor(Qt::PointingHandCursor);
        else
            w->unsetCursor();
    }
}

void CStyledStatic::setToolTip(const std::string& text)
{
    if (QWidget* w = widget())
        w->setToolTip(toQ(text));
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
            // The flag keeps a repeated Enter from calling OnMouseEnter twice; Leave mirrors it.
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
            // A click is a left press followed by a left release inside the label; releasing
            // outside cancels it.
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
