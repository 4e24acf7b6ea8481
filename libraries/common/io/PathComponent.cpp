/*
 * Turns outside text into a single file or folder name in one pass from left to right: each UTF-8
 * character is measured, kept or replaced, until the byte limit is reached, and then both ends are
 * corrected. A separate check splits a path at "/" and looks for dot components. Both work on
 * bytes alone and never touch the file system.
 */
#include "common/io/PathComponent.h"

#include <algorithm>
#include <cstring>

namespace pathcomp {

namespace {

constexpr char REPLACEMENT = '_';

bool forbiddenByte(unsigned char u)
{
    return u < 0x20 || u == 0x7F || (u != 0 && std::strchr("/\\:*?\"<>|", static_cast<char>(u)) != nullptr);
}

// The length of the valid UTF-8 character at text[i], or 0 when the bytes there are not one.
std::size_t utf8Length(std::string_view text, std::size_t i)
{
    const auto u = static_cast<unsigned char>(text[i]);
    if (u < 0x80)
        return 1;
    std::size_t n = 0;
    unsigned int cp = 0;
    // 0xC0 and 0xC1 could start only overlong forms, so two-byte characters need no range check
    // later. Bytes C3 A9 give cp 3, then (3 << 6) | 0x29 = 0xE9.
    if (u >= 0xC2 && u <= 0xDF) {
        n = 2;
        cp = u & 0x1Fu;
    } else if (u >= 0xE0 && u <= 0xEF) {
        n = 3;
        cp = u & 0x0Fu;
    } else if (u >= 0xF0 && u <= 0xF4) {
        n = 4;
        cp = u & 0x07u;
    } else {
        return 0;
    }
    if (i + n > text.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0u) != 0x80u)
            return 0;
        cp = (cp << 6) | (c & 0x3Fu);
    }
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not characters.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

}  // namespace

std::string safePathComponent(std::string_view text, std::size_t maxBytes)
{
    const std::size_t limit = std::min(maxBytes, MAX_COMPONENT_BYTES);
    std::string out;
    out.reserve(std::min(text.size(), limit));
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8Length(text, i);
        // A bad byte is consumed alone, so the scan picks up again at the very next byte and three
        // stray bytes become three "_".
        const std::size_t take = n == 0 ? 1 : n;
        // A replacement is as long as what it replaces, so this test is exact: with limit 4, "abc"
        // followed by a two-byte character ends as "abc".
        if (out.size() + take > limit)
            break;
        if (n == 0 || (n == 1 && forbiddenByte(static_cast<unsigned char>(text[i]))))
            out += REPLACEMENT;
        else
            out.append(text.substr(i, n));
        i += take;
    }
    // The ends are corrected after the cut, because cutting can expose a new trailing dot or
    // space. ".." becomes "_." here and "__" in the loop; the length stays the same, so the limit
    // still holds.
    if (!out.empty() && out.front() == '.')
        out.front() = REPLACEMENT;
    for (auto it = out.rbegin(); it != out.rend() && (*it == '.' || *it == ' '); ++it)
        *it = REPLACEMENT;
    return out;
}

bool hasDotComponent(std::string_view path)
{
    std::size_t start = 0;
    // start may equal the size, which gives the empty part after a final "/"; the last part then
    // moves start to size + 1 and ends the loop. "a/../b" is found at start 2.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part == "." || part == "..")
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace pathcomp
