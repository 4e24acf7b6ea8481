/*
 * Turns a static label into a link that opens its target on a click, changes its look under the
 * mouse and can tell its parent. The hover and visited flags, the colours and the underline mode
 * are shared state from which applyLook works out the look. Without a widget applyLook does
 * nothing, so settings made early take effect when attached() runs.
 */
#include "qtx2gui/source/xfolderdlg/CXHyperLink.h"

#include "qtx2gui/platform/window/LinkOpener.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/platform/window/QtText.h"
#include "qtx2gui/platform/window/RegisteredMessage.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPalette>

const UINT WM_XHYPERLINK_CLICKED = RegisterWindowMessage("WM_XHYPERLINK_CLICKED");

CXHyperLink::CXHyperLink() = default;

bool CXHyperLink::gotoURL(const std::string& target, bool newWindow)
{
    return OpenLink(target, newWindow);
}

void CXHyperLink::attached()
{
    CStyledStatic::attached();
    setNotify(true);
    // The target and the text stand in for each other when one is empty. This comes before
    // fitWindow, which measures the text, and before the tooltip, which shows the target.
    if (target_.empty())
        target_ = GetWindowText();
    else if (GetWindowText().empty())
        SetWindowText(target_);
    if (QWidget* w = widget())
        w->setAutoFillBackground(backColor_ != static_cast<COLORREF>(-1));
    fitWindow();
    setHandCursor(true);
    applyLook();
    enableTooltip(tooltip_);
}

void CXHyperLink::applyLook()
{
    if (widget() == nullptr)
        return;
    // Hovering outranks visited, and visited outranks the plain link colour. Underline mode 1 is
    // permanent, -1 shows the line under the mouse, and other values give none.
    setTextColor(over_ ? hoverColor_ : visited_ ? visitedColor_ : linkColor_);
    setUnderline(underline_ == 1 || (underline_ == -1 && over_));
    if (backColor_ != static_cast<COLORREF>(-1)) {
        QPalette p = widget()->palette();
        p.setColor(QPalette::Window,
                   QColor(GetRValue(backColor_), GetGValue(backColor_), GetBValue(backColor_)));
        widget()->setPalette(p);
    }
}

void CXHyperLink::fitWindow()
{
    auto* label = qobject_cast<QLabel*>(widget());
    if (!adjustToFit_ || label == nullptr)
        return;
    // Measured with the underline on, so that one size suits both looks.
    QFont underlined = label->font();
    underlined.setUnderline(true);
    const QFontMetrics fm(underlined);
    const QRect old = label->geometry();
    const int frame = label->frameWidth() * 2;
    const int width = fm.horizontalAdvance(label->text()) + frame + 2;
    const int height = fm.height() + frame;
    int x = old.x();
    int y = old.y();
    const Qt::Alignment align = label->alignment();
    // Keeps the centre or the right edge in place: a label at x 10, 200 wide, that needs 120 moves
    // to 50 when centred and to 90 when right-aligned.
    if (align & Qt::AlignHCenter)
        x += (old.width() - width) / 2;
    else if (align & Qt::AlignRight)
        x += old.width() - width;
    if (align & Qt::AlignVCenter)
        y += (old.height() - height) / 2;
    label->setGeometry(x, y, width, height);
}

void CXHyperLink::setURL(const std::string& target)
{
    target_ = target;
    // The tooltip holds the target's text, so it has to be set again.
    enableTooltip(tooltip_);
}

void CXHyperLink::setColours(COLORREF link, COLORREF visited, COLORREF hover)
{
    linkColor_ = link;
    visitedColor_ = visited;
    if (hover == static_cast<COLORREF>(-1)) {
        const QColor h = QPalette().color(QPalette::Highlight);
        hover = RGB(static_cast<unsigned>(h.red()), static_cast<unsigned>(h.green()),
                    static_cast<unsigned>(h.blue()));
    }
    hoverColor_ = hover;
    applyLook();
}

void CXHyperLink::setBackgroundColour(COLORREF color)
{
    backColor_ = color;
    if (QWidget* w = widget())
        w->setAutoFillBackground(color != static_cast<COLORREF>(-1));
    applyLook();
}

void CXHyperLink::setUnderlineMode(int mode)
{
    underline_ = mode;
    applyLook();
}

void CXHyperLink::setVisited(bool visited)
{
    visited_ = visited;
    applyLook();
}

void CXHyperLink::setAutoSize(bool autoSize)
{
    adjustToFit_ = autoSize;
    fitWindow();
}

void CXHyperLink::enableTooltip(bool enable)
{
    tooltip_ = enable;
    setToolTip(enable ? target_ : std::string());
}

void CXHyperLink::setWindowText(const std::string& text)
{
    SetWindowText(text);
    fitWindow();
}

void CXHyperLink::OnMouseEnter()
{
    over_ = true;
    applyLook();
}

void CXHyperLink::OnMouseLeave()
{
    over_ = false;
    applyLook();
}

void CXHyperLink::OnClicked()
{
    // Cleared so that the visited colour shows at once instead of the hover colour. With
    // openOnClick_ off the click counts as opened and acting on it is left to the parent, which,
    // if notifyParent_ is set, is told after a failed opening too.
    over_ = false;
    const bool opened = openOnClick_ ? gotoURL(target_, newWindow_) : true;
    if (opened)
        visited_ = true;
    else
        MessageBeep(MB_ICONEXCLAMATION);
    applyLook();
    if (notifyParent_) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_XHYPERLINK_CLICKED, static_cast<WPARAM>(GetDlgCtrlID()), 0);
    }
}
