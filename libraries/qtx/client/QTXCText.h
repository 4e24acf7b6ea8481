// Text handling shared by the instrument's protocol classes: texts sent in set-attribute commands pass
// through a 255-byte field, texts handed to a caller are always terminated within the caller's buffer.
#pragma once

#include <cstring>

// The field every text of an attribute passes through: at most 254 characters and the terminating zero.
constexpr int QTXC_TEXT_FIELD = 255;

// Copies the caller's text into field (zero-filled first): at most len characters, stopping at the first
// zero, and never more than QTXC_TEXT_FIELD - 1. A null text or a negative length gives an empty text.
inline void qtxcTextField(char (&field)[QTXC_TEXT_FIELD], const void* text, int len)
{
    std::memset(field, 0, sizeof(field));
    if (text == nullptr || len <= 0)
        return;
    const char* src = static_cast<const char*>(text);
    const int room = len < QTXC_TEXT_FIELD - 1 ? len : QTXC_TEXT_FIELD - 1;
    for (int i = 0; i < room && src[i] != '\0'; ++i)
        field[i] = src[i];
}

// Copies a terminated text into dst of dstLen bytes: at most dstLen - 1 characters and a zero. Nothing
// for a null dst or dstLen below 1.
inline void qtxcCopyText(void* dst, int dstLen, const char* text)
{
    if (dst == nullptr || dstLen < 1)
        return;
    char* out = static_cast<char*>(dst);
    int n = 0;
    if (text != nullptr)
        while (n < dstLen - 1 && text[n] != '\0') {
            out[n] = text[n];
            ++n;
        }
    out[n] = '\0';
}
