/*
 * Matches keywords and reads integers from point text with plain ASCII comparisons; malformed
 * input yields -1 or 0, and numbers out of range are clamped.
 */
#include "libpnp/source/PointText.h"

#include <cstdint>
#include <limits>

namespace {

constexpr int MAX_KEYWORD_FIELD = 99;

}  // namespace

char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

int matchKeyword(const char* text, const char* const* table, int count)
{
    if (text == nullptr || table == nullptr) {
        return -1;
    }
    // Stops counting at the 100th character, so an overlong text is refused before the table is
    // searched.
    for (int n = 0; text[n] != '\0'; ++n) {
        if (n >= MAX_KEYWORD_FIELD) {
            return -1;
        }
    }
    for (int k = 0; k < count; ++k) {
        const char* key = table[k];
        int i = 0;
        while (text[i] != '\0' && key[i] != '\0' && asciiUpper(text[i]) == asciiUpper(key[i])) {
            ++i;
        }
        // Both strings must end together, so "Fre" does not match "Freq".
        if (text[i] == '\0' && key[i] == '\0') {
            return k;
        }
    }
    return -1;
}

int32_t parseLineInt(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    const char* p = text;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    constexpr int64_t high = std::numeric_limits<int32_t>::max();
    constexpr int64_t low = -static_cast<int64_t>(std::numeric_limits<int32_t>::min());
    const int64_t limit = negative ? low : high;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Clamping after each digit keeps the 64-bit value small however many digits follow.
        // "-99999999999" ends at -2147483648, one further from zero than the positive limit.
        if (value > limit) {
            value = limit;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}
