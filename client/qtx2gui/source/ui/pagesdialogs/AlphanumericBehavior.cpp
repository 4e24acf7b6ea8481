/*
 * Limits an edit's text by length and by a set of excluded characters. onChar filters typing as it
 * happens, while getValidText filters a whole string; changing either rule stores it first and
 * then calls adjust().
 */
#include "qtx2gui/source/ui/pagesdialogs/CEditValidation.h"

#include "qtx2gui/platform/window/MessageBox.h"

#include <cassert>

CEditValidation::AlphanumericBehavior::AlphanumericBehavior(EditModel* edit, int maxChars,
                                                            const std::u32string& invalidChars)
    : Behavior(edit), maxChars_(std::max(0, maxChars)), invalid_(invalidChars)
{
    assert(maxChars >= 0);
}

std::u32string CEditValidation::AlphanumericBehavior::getValidText(const std::u32string& text) const
{
    // The cut comes before the filter: with a limit of 3 and "-" excluded, "a-bcd" becomes "a-b"
    // and then "ab", not "abc".
    std::u32string cut = maxChars_ > 0 ? text.substr(0, static_cast<std::size_t>(maxChars_)) : text;
    std::u32string out;
    for (char32_t c : cut)
        if (invalid_.find(c) == std::u32string::npos)
            out.push_back(c);
    return out;
}

void CEditValidation::AlphanumericBehavior::onChar(char32_t c)
{
    if (edit_->isReadOnly())
        return;
    if (invalid_.find(c) != std::u32string::npos) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    const int len = static_cast<int>(edit_->text().size());
    // Control characters such as backspace fall through to the default handling, so a full edit
    // can still be shortened.
    if (maxChars_ > 0 && len >= maxChars_ && isPrintable(c)) {
        int s = 0;
        int e = 0;
        edit_->getSel(s, e);
        // A full edit overwrites at the caret: limit 3, "abc", caret at 1 and "x" typed gives
        // "axc". At the end nothing changes.
        if (s < maxChars_) {
            edit_->setSel(s, s + 1);
            edit_->replaceSel(std::u32string(1, c));
        }
        return;
    }
    edit_->defaultChar(c);
}

void CEditValidation::AlphanumericBehavior::setMaxChars(int maxChars)
{
    assert(maxChars >= 0);
    if (maxChars < 0 || maxChars == maxChars_)
        return;
    maxChars_ = maxChars;
    adjust();
}

void CEditValidation::AlphanumericBehavior::setInvalidChars(const std::u32string& chars)
{
    if (chars == invalid_)
        return;
    invalid_ = chars;
    adjust();
}
