/*
 * Puts a QProgressBar behind a range and position interface. Create() makes the bar as a child of
 * the parent's widget and attaches it; without a bar the other methods do nothing or report 0.
 */
#include "qtx2gui/platform/window/CProgressCtrl.h"

#include "qtx2gui/platform/window/ControlFactory.h"

#include <QProgressBar>

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // Refuses a second creation, and a parent that has no widget to hold the bar.
    if (GetSafeHwnd() != nullptr || parent == nullptr || parent->widget() == nullptr)
        return FALSE;
    auto* b = new QProgressBar(parent->widget());
    b->setProperty(kCtrlIdProperty, static_cast<int>(id));
    b->setRange(0, 100);
    b->setValue(0);
    b->setTextVisible(false);
    b->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    b->setVisible((style & WS_VISIBLE) != 0);
    attach(b);
    return TRUE;
}

QProgressBar* CProgressCtrl::bar() const
{
    return qobject_cast<QProgressBar*>(widget());
}

void CProgressCtrl::SetRange32(int lower, int upper)
{
    if (QProgressBar* b = bar())
        b->setRange(lower, upper);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    QProgressBar* b = bar();
    lower = b != nullptr ? b->minimum() : 0;
    upper = b != nullptr ? b->maximum() : 0;
}

int CProgressCtrl::SetPos(int pos)
{
    QProgressBar* b = bar();
    if (b == nullptr)
        return 0;
    // A reset bar reports its minimum less one: setting the range 10 to 50 over a value of 0 makes
    // value() 9, and 10 is returned.
    const int previous = b->value() < b->minimum() ? b->minimum() : b->value();
    // QProgressBar ignores values outside its range, so 150 in a range of 0 to 100 is clamped to
    // 100.
    b->setValue(std::clamp(pos, b->minimum(), b->maximum()));
    return previous;
}

int CProgressCtrl::GetPos() const
{
    QProgressBar* b = bar();
    return b == nullptr ? 0 : b->value() < b->minimum() ? b->minimum() : b->value();
}
