/*
 * Cuts a text into tokens by overwriting delimiters with terminators while pos_ moves over it,
 * forward in next() and backward in prev(). A null pos_, or one on a terminator, ends the walk.
 */
#include "common/util/StrToken.h"

#include <cstring>

StrToken::StrToken() = default;

StrToken::StrToken(char* text, const char* delimiters, bool fromEnd)
{
    init(text, delimiters, fromEnd);
}

StrToken::~StrToken() = default;

void StrToken::init(char* text, const char* delimiters, bool fromEnd)
{
    std::memset(delims_, 0, sizeof delims_);
    if (delimiters != nullptr) {
        // Copies at most 20 characters; the zeroed last byte keeps the set terminated.
        std::strncpy(delims_, delimiters, kMaxDelimiters);
    }
    begin_ = text;
    pos_ = text;
    if (text != nullptr && fromEnd && *text != '\0') {
        pos_ = text + std::strlen(text) - 1;
    }
}

bool StrToken::isDelimiter(char c) const
{
    // strchr also finds the terminator of the set, so '\0' is ruled out first.
    return c != '\0' && std::strchr(delims_, c) != nullptr;
}

char* StrToken::next()
{
    if (pos_ == nullptr || *pos_ == '\0') {
        return nullptr;
    }
    char* token = pos_;
    char* p = pos_;
    while (*p != '\0' && !isDelimiter(*p)) {
        ++p;
    }
    if (*p != '\0') {
        *p = '\0';
        // For "a=b" this steps to "b". After "a=" it stands on the terminator, so no empty last
        // token follows.
        pos_ = p + 1;
    } else {
        pos_ = p;
    }
    return token;
}

char* StrToken::prev()
{
    if (pos_ == nullptr || *pos_ == '\0') {
        return nullptr;
    }
    for (char* p = pos_;; --p) {
        if (isDelimiter(*p)) {
            *p = '\0';
            // A delimiter at the very start ends the tokens, as a trailing one does forward.
            pos_ = p > begin_ ? p - 1 : nullptr;
            return p + 1;
        }
        if (p == begin_) {
            // No delimiter left: the rest of the text is the first token.
            pos_ = nullptr;
            return begin_;
        }
    }
}
