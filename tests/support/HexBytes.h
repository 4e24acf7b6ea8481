// Byte images written and shown as hex text, so that a failing comparison shows both sides in full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testhex {

using Bytes = std::vector<uint8_t>;

// Parses "01 0C 0c 0A" (blanks, '|' and line ends separate bytes).
inline Bytes bytes(const char* hexText)
{
    Bytes out;
    std::string digit;
    for (const char* p = hexText; *p != '\0'; ++p) {
        if (*p == ' ' || *p == '|' || *p == '\n') {
            continue;
        }
        digit += *p;
        if (digit.size() == 2) {
            out.push_back(static_cast<uint8_t>(std::stoul(digit, nullptr, 16)));
            digit.clear();
        }
    }
    return out;
}

inline std::string hex(const uint8_t* data, size_t n)
{
    std::string out;
    char byteText[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(byteText, sizeof byteText, "%02X", data[i]);
        if (i > 0) {
            out += ' ';
        }
        out += byteText;
    }
    return out;
}

inline std::string hex(const Bytes& b)
{
    return hex(b.data(), b.size());
}

}  // namespace testhex
