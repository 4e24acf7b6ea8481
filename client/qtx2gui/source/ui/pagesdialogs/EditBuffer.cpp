/*
 * Models an edit control's text, selection and typing rules without a window. Typed characters and
 * deletions all end in replaceSel, which applies the length limit and collapses the selection to a
 * caret. The read-only flag is tested only in the key and character handlers, so code can still
 * change the text.
 */
#include "qtx2gui/source/ui/pagesdialogs/EditBuffer.h"

#include <algorithm>

EditBuffer::EditBuffer(const std::u32string& text, int selStart, int selEnd) : text_(text)
{
    const int len = static_cast<int>(text_.size());
    // Without positions the caret stands at the end of the text; a start alone puts the caret
    // there.
    setSel(selStart < 0 ? len : selStart, selEnd < 0 ? (selStart < 0 ? len : selStart) : selEnd);
}

void EditBuffer::setText(const std::u32string& text)
{
    text_ = text;
    start_ = end_ = 0;
}

void EditBuffer::getSel(int& start, int& end) const
{
    start = start_;
    end = end_;
}

void EditBuffer::setSel(int start, int end)
{
    const int len = static_cast<int>(text_.size());
    // A negative end means the end of the text, so (0, -1) selects everything.
    if (end < 0 || end > len)
        end = len;
    start = std::clamp(start, 0, len);
    start_ = std::min(start, end);
    end_ = std::max(start, end);
}

void EditBuffer::replaceSel(const std::u32string& text)
{
    std::u32string insert = text;
    // With a limit of 5 and two of four characters selected, kept is 2 and at most 3 new
    // characters fit.
    const int kept = static_cast<int>(text_.size()) - (end_ - start_);
    if (limit_ > 0)
        insert = insert.substr(0, static_cast<std::size_t>(std::max(0, limit_ - kept)));
    text_.replace(static_cast<std::size_t>(start_), static_cast<std::size_t>(end_ - start_), insert);
    start_ = end_ = start_ + static_cast<int>(insert.size());
}

void EditBuffer::defaultChar(char32_t c)
{
    if (readOnly_)
        return;
    if (c == 0x08) {
        // Backspace without a selection first selects the character before the caret; at position
        // 0 nothing is removed.
        if (start_ == end_ && start_ > 0)
            --start_;
        replaceSel(U"");
    } else if (c >= 0x20 && c != 0x7F) {
        if (limit_ > 0 && static_cast<int>(text_.size()) - (end_ - start_) >= limit_)
            return;  // full: the character is refused
        replaceSel(std::u32string(1, c));
    }
}

void EditBuffer::defaultKeyDown(UINT virtualKey)
{
    const int len = static_cast<int>(text_.size());
    switch (virtualKey) {
    case VK_DELETE:
        if (readOnly_)
            return;
        if (start_ == end_ && end_ < len)
            ++end_;
        replaceSel(U"");
        break;
    case VK_LEFT:
        // With a selection, Left collapses to its start and Right to its end instead of moving by
        // one.
        start_ = end_ = std::max(0, (start_ == end_ ? end_ - 1 : start_));
        break;
    case VK_RIGHT:
        start_ = end_ = std::min(len, (start_ == end_ ? end_ + 1 : end_));
        break;
    case VK_HOME:
        start_ = end_ = 0;
        break;
    case VK_END:
        start_ = end_ = len;
        break;
    default:
        break;
    }
}
