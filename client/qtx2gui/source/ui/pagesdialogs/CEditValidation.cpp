/*
 * Filters the text of an edit control as it is typed, pasted or set. WindowProc hands keys, pastes
 * and focus loss to the Behavior, if there is one, and the Behavior edits back through the
 * EditModel functions. Those functions pass text and keys straight to the default window
 * procedure, so a correction does not run through the filter a second time. The window holds UTF-8
 * while the filter works on UTF-32, so positions count whole characters.
 */
#include "qtx2gui/source/ui/pagesdialogs/CEditValidation.h"

#include "qtx2gui/platform/window/Clipboard.h"
#include "qtx2gui/platform/window/Utf.h"

#include <cmath>

CEditValidation::CEditValidation() = default;

std::u32string CEditValidation::text() const
{
    return utf8ToUtf32(GetWindowText());
}

void CEditValidation::setText(const std::u32string& text)
{
    const std::string utf8 = utf32ToUtf8(text);
    // Going through SetWindowText instead would reach the WM_SETTEXT case in WindowProc, which
    // calls adjust(), which calls this function again.
    CEdit::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(utf8.c_str()));
}

void CEditValidation::getSel(int& start, int& end) const
{
    GetSel(start, end);
}

void CEditValidation::setSel(int start, int end)
{
    SetSel(start, end);
}

void CEditValidation::replaceSel(const std::u32string& text)
{
    ReplaceSel(utf32ToUtf8(text));
}

void CEditValidation::defaultChar(char32_t c)
{
    // Bypasses WindowProc, whose WM_CHAR case would hand the character back to the behaviour that
    // is just passing it on.
    CEdit::DefWindowProc(WM_CHAR, c, 0);
}

void CEditValidation::defaultKeyDown(UINT virtualKey)
{
    CEdit::DefWindowProc(WM_KEYDOWN, virtualKey, 0);
}

std::u32string CEditValidation::getValidText() const
{
    const Behavior* b = behavior();
    return b != nullptr ? b->getValidText(text()) : text();
}

void CEditValidation::adjust()
{
    const std::u32string valid = getValidText();
    if (valid != text())
        setText(valid);
}

BOOL CEditValidation::canProcessChar(char32_t)
{
    return TRUE;
}

void CEditValidation::setText(const std::string& text)
{
    SetWindowText(text);
}

BOOL CEditValidation::setDouble(double value, int decimals)
{
    std::u32string shown;
    // A numeric behaviour also checks the digit limits. The fallback knows only sign and
    // finiteness; with decimals 3 it shows 1.25 as "1.25", not "1.250".
    if (const auto* numeric = dynamic_cast<const NumericBehavior*>(behavior())) {
        if (!numeric->textForValue(value, decimals, shown))
            return FALSE;
    } else {
        if ((!negativeAllowed_ && value < 0) || !std::isfinite(value))
            return FALSE;
        shown = NumericBehavior::formatNumber(value, 0, decimals, userNumberSymbols());
    }
    SetWindowText(utf32ToUtf8(shown));
    return TRUE;
}

void CEditValidation::pasteInto(EditModel& edit, const Behavior& behavior, const std::u32string& clip)
{
    int start = 0;
    int end = 0;
    edit.getSel(start, end);
    edit.replaceSel(clip);
    // The whole resulting text is validated, not the clip alone, because a clip that is valid by
    // itself can break a limit once joined to the text around it.
    const std::u32string valid = behavior.getValidText(edit.text());
    if (valid != edit.text()) {
        edit.setText(valid);
        edit.setSel(start, end);
    }
}

LRESULT CEditValidation::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    Behavior* b = behavior();
    switch (message) {
    case WM_SETTEXT: {
        // The base stores the text first, since adjust() reads it back from the window.
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        adjust();
        return result;
    }
    case WM_CHAR:
        if (b != nullptr)
            b->onChar(static_cast<char32_t>(wParam));
        else
            defaultChar(static_cast<char32_t>(wParam));
        return 0;
    case WM_KEYDOWN:
        if (b != nullptr)
            b->onKeyDown(static_cast<UINT>(wParam));
        else
            defaultKeyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_PASTE: {
        if (isReadOnly())
            return 0;
        const std::u32string clip = utf8ToUtf32(GetClipboardText());
        if (b != nullptr) {
            pasteInto(*this, *b, clip);
        } else {
            replaceSel(clip);
        }
        return 0;
    }
    case WM_CUT: {
        int start = 0;
        int end = 0;
        GetSel(start, end);
        if (start != end && !isReadOnly()) {
            // The copy must come first, while the selected text still exists.
            SendMessage(WM_COPY);
            replaceSel(U"");
        }
        return 0;
    }
    case WM_CLEAR: {
        int start = 0;
        int end = 0;
        GetSel(start, end);
        // Sent as a Delete key so that the behaviour's onKeyDown handles it. Without a selection
        // that key would remove the character after the caret, hence the check.
        if (start != end)
            SendMessage(WM_KEYDOWN, VK_DELETE);
        return 0;
    }
    case WM_KILLFOCUS:
        if (b != nullptr)
            b->onKillFocus();
        return CEdit::WindowProc(message, wParam, lParam);
    default:
        return CEdit::WindowProc(message, wParam, lParam);
    }
}

void CEditValidation::Behavior::adjust()
{
    const std::u32string valid = getValidText(edit_->text());
    if (valid != edit_->text())
        edit_->setText(valid);
}

void CEditValidation::Behavior::adjustAfterEdit()
{
    const std::u32string valid = getValidText(edit_->text());
    if (valid == edit_->text())
        return;
    // Read before setText, which can move the selection.
    int start = 0;
    int end = 0;
    edit_->getSel(start, end);
    edit_->setText(valid);
    edit_->setSel(start, end);
}

void CEditValidation::Behavior::modifyFlags(UINT add, UINT remove)
{
    // Removal comes first, so a flag named in both arguments ends up set.
    flags_ = (flags_ & ~remove) | add;
}
