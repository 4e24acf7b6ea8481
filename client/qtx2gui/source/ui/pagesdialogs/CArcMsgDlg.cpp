/*
 * Runs a pop-up message window that sizes itself to its text and can be silenced by a check box.
 * setText keeps the plain text in text_, hands it to the base class and calls fitText, which lays
 * out the label, the box, OK and the window from the places captured in template_. showEnabled_
 * tells the owner whether the window may be shown, allowDontShow_ whether the box is offered.
 * resetDontShow sets both; OnOK works out showEnabled_ afresh and, with the box checked, also
 * stores the choice.
 */
#include "qtx2gui/source/ui/pagesdialogs/CArcMsgDlg.h"

#include <algorithm>

#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/QtText.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"

#include "ui_ArcMsgDlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QScreen>

namespace {

// Kept free between a widened window and the screen's edges.
constexpr int SCREEN_MARGIN = 16;
// Where a line may break inside a word: nowhere to see.
constexpr QChar WRAP_POINT(0x200B);

// The text with wrap points inside each word wider than the width: after each path separator and other
// joiner, and where the pieces are still too wide, between any two characters.
QString wrappableNames(const QString& text, const QFontMetrics& fm, int width)
{
    QString out;
    QString word;
    // Appends the collected word to out, unchanged if it fits, otherwise with wrap points put in.
    auto flush = [&] {
        if (fm.horizontalAdvance(word) > width) {
            QString pieces;
            QString piece;
            for (const QChar c : word) {
                piece += c;
                // The joiner stays in front of the wrap point, so "run_1.dat" may break as "run_",
                // "1." and "dat".
                if (c == u'/' || c == u'\\' || c == u'_' || c == u'-' || c == u'.') {
                    pieces += piece + WRAP_POINT;
                    piece.clear();
                }
            }
            pieces += piece;
            word.clear();
            for (const QString& part : pieces.split(WRAP_POINT)) {
                // split took the wrap points out, so they go back between the parts here.
                if (!word.isEmpty())
                    word += WRAP_POINT;
                if (fm.horizontalAdvance(part) <= width) {
                    word += part;
                    continue;
                }
                for (qsizetype i = 0; i < part.size(); ++i) {
                    // A surrogate pair is one character in two units, and a break between them
                    // would tear it apart.
                    if (i > 0 && !part[i].isLowSurrogate())
                        word += WRAP_POINT;
                    word += part[i];
                }
            }
        }
        out += word;
        word.clear();
    };
    for (const QChar c : text) {
        // White space is copied as it stands, so line breaks in the message survive.
        if (c.isSpace()) {
            flush();
            out += c;
        } else {
            word += c;
        }
    }
    flush();
    return out;
}

}  // namespace

QTX_DIALOG_TEMPLATE(CArcMsgDlg::IDD_ARC, Ui::ArcMsgDlg)

CArcMsgDlg::CArcMsgDlg(CWnd* parent) : CMsgBoxDlg(parent)
{
    setTemplateId(IDD_ARC);
    arcCfg_.setDefaults();
    onMessage(WM_SHOWWINDOW, [this](WPARAM wParam, LPARAM) -> LRESULT {
        // enableDontShow leaves a hidden window's box alone, so the box catches up here.
        if (wParam != 0)
            showDontShowBox();
        return 0;
    });
}

void CArcMsgDlg::loadArcCfg()
{
    Persistent store;
    store.loadProperties(GUIArcCfgObj::SECTION);
    arcCfg_.fromProps(store.getProperties());
}

void CArcMsgDlg::showDontShowBox()
{
    if (CWnd* p_box = GetDlgItem(IDC_DONT_SHOW)) {
        p_box->ShowWindow(allowDontShow_ != 0 ? SW_SHOW : SW_HIDE);
        p_box->EnableWindow(allowDontShow_ != 0);
    }
}

void CArcMsgDlg::resetDontShow()
{
    showEnabled_ = 1;
    allowDontShow_ = 1;
    if (GetSafeHwnd() != nullptr)
        CheckDlgButton(IDC_DONT_SHOW, BST_UNCHECKED);
}

void CArcMsgDlg::enableDontShow()
{
    allowDontShow_ = 1;
    if (IsWindowVisible())
        showDontShowBox();
}

void CArcMsgDlg::setText(const char* text)
{
    if (text == nullptr)
        return;
    // Kept apart from the label, whose text may gain wrap points; fitText measures this copy, so
    // it is set first.
    text_ = text;
    CMsgBoxDlg::setText(text);
    fitText();
}

void CArcMsgDlg::getText(std::string& text)
{
    if (!text_.empty() || GetSafeHwnd() == nullptr) {
        text = text_;
        return;
    }
    CMsgBoxDlg::getText(text);
}

void CArcMsgDlg::fitText()
{
    CWnd* p_text = GetDlgItem(IDC_MESSAGE);
    auto* p_label = p_text != nullptr ? qobject_cast<QLabel*>(p_text->widget()) : nullptr;
    CWnd* p_box = GetDlgItem(IDC_DONT_SHOW);
    CWnd* p_ok = GetDlgItem(IDOK);
    QWidget* p_window = widget();
    if (p_label == nullptr || p_window == nullptr || p_box == nullptr || p_box->widget() == nullptr ||
        p_ok == nullptr || p_ok->widget() == nullptr)
        return;
    // Captured once, before anything has grown. Later calls measure from these places, so growth
    // does not add up and a short text shrinks the window again.
    if (template_.width == 0) {
        template_ =
            Layout{p_label->x(),         p_label->y(),        p_label->width(),    p_label->height(),
                   p_box->widget()->y(), p_ok->widget()->x(), p_ok->widget()->y(), p_ok->widget()->width(),
                   p_window->width(),    p_window->height()};
    }
    // The widest line the text needs: a word longer than the field (a folder, a file name) makes it wider.
    const QString text = toQ(text_);
    const QFontMetrics fm = p_label->fontMetrics();
    const int flags = static_cast<int>(p_label->alignment()) | Qt::TextWordWrap;
    const int frame = template_.textWidth - p_label->contentsRect().width();
    auto widest = [&](const QString& t, int width) {
        // Word wrap does not break a long word, so the rectangle comes out wider than asked when a
        // word does not fit.
        return fm.boundingRect(QRect(0, 0, width - frame, 1 << 20), flags, t).width() + frame;
    };
    // As wide as that, within the screen; what is wider still wraps inside its names.
    int most = template_.textWidth;
    if (QScreen* p_screen = p_window->screen()) {
        const int decoration = std::max(0, p_window->frameGeometry().width() - p_window->width());
        // The outer max keeps the upper bound from falling below the template's width, which
        // std::clamp needs. With 1920 pixels available, a decoration of 2 and 40 beside the text,
        // the text may take 1920 - 32 - 2 - 40 = 1846.
        most = std::max(most, p_screen->availableGeometry().width() - 2 * SCREEN_MARGIN - decoration -
                                  (template_.width - template_.textWidth));
    }
    const int width = std::clamp(widest(text, template_.textWidth), template_.textWidth, most);
    const QString shown = widest(text, width) > width ? wrappableNames(text, fm, width - frame) : text;
    if (shown != p_label->text())
        p_label->setText(shown);
    const int height = std::max(template_.textHeight, p_label->heightForWidth(width));
    const int dx = width - template_.textWidth;
    const int dy = height - template_.textHeight;
    p_label->setGeometry(template_.textX, template_.textY, width, height);
    p_box->widget()->move(p_box->widget()->x(), template_.boxY + dy);
    // Half of the growth keeps OK in the same place relative to the middle: a window 100 wider
    // moves it by 50.
    p_ok->widget()->move(template_.okX + dx / 2, template_.okY + dy);
    p_window->resize(template_.width + dx, template_.height + dy);
    // A window that grew past the screen's edge comes back inside it.
    if (QScreen* p_screen = p_window->screen(); p_screen != nullptr && p_window->isVisible()) {
        const QRect screen = p_screen->availableGeometry();
        const QRect outer = p_window->frameGeometry();
        // QRect::right() is the last pixel inside, hence the + 1. The left and top edges win when
        // the window is larger than the screen.
        const int x = std::max(screen.left(), std::min(outer.left(), screen.right() + 1 - outer.width()));
        const int y = std::max(screen.top(), std::min(outer.top(), screen.bottom() + 1 - outer.height()));
        if (x != outer.left() || y != outer.top())
            p_window->move(x, y);
    }
}

BOOL CArcMsgDlg::OnInitDialog()
{
    CMsgBoxDlg::OnInitDialog();
    resetDontShow();
    loadArcCfg();
    return TRUE;
}

void CArcMsgDlg::OnOK()
{
    const bool dontShow = IsDlgButtonChecked(IDC_DONT_SHOW) == BST_CHECKED;
    // Stays 1 only if the box was offered and left unchecked; otherwise the window is silenced
    // until resetDontShow.
    showEnabled_ = allowDontShow_ != 0 && !dontShow ? 1 : 0;
    if (dontShow) {
        Persistent store;
        // The section is read again before one setting changes, so the other settings are written
        // back as the store holds them.
        store.loadProperties(GUIArcCfgObj::SECTION);
        GUIArcCfgObj cfg;
        cfg.setDefaults();
        cfg.fromProps(store.getProperties());
        cfg.setPopUpWindowEn(false);
        cfg.toProps(store.getProperties());
        checkSaved(this, store.saveProperties(GUIArcCfgObj::SECTION), store.getSection());
        arcCfg_.setPopUpWindowEn(false);
    }
    CMsgBoxDlg::OnOK();
}
