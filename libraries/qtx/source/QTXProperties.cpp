#include "qtx/source/QTXProperties.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <system_error>

#include "common/util/Exc.h"

namespace {

// strtod_l needs a locale object; the "C" one is made once and lives for the whole process.
locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The length of a slot's text: up to its NUL, never beyond the slot.
int slotLength(const char* slot, int width)
{
    const void* nul = std::memchr(slot, '\0', static_cast<size_t>(width));
    return nul != nullptr ? static_cast<int>(static_cast<const char*>(nul) - slot) : width;
}

// Stores at most width - 1 characters of text into the slot and terminates it.
void storeSlot(char* slot, int width, const char* text, size_t length)
{
    const size_t n = length < static_cast<size_t>(width - 1) ? length : static_cast<size_t>(width - 1);
    std::memcpy(slot, text, n);
    slot[n] = '\0';
}

}  // namespace

QTXProperties::QTXProperties(bool addDebugKeys)
{
    if (addDebugKeys) {
        setProperty(DBG_FILE_KEY, DBGSTREAM_STDOUT);
        setProperty(DBG_LEVEL_KEY, "1");
    }
}

QTXProperties::~QTXProperties() = default;

bool QTXProperties::getBool(const String& key, const String& defaultText)
{
    return getBool(key, strToBool(defaultText));
}

bool QTXProperties::getBool(const String& key, bool defaultValue)
{
    String value;
    try {
        getProperty(value, key);
    } catch (const PropNotFoundExc&) {
        return defaultValue;
    }
    return strToBool(value);
}

void QTXProperties::setBool(const String& key, bool value, bool addIfAbsent)
{
    setProperty(key, boolToStr(value), addIfAbsent);
}

int32_t QTXProperties::getInt(const String& key, const String& defaultText)
{
    return getInt(key, strToInt(defaultText));
}

int32_t QTXProperties::getInt(const String& key, int32_t defaultValue)
{
    String value;
    try {
        getProperty(value, key);
    } catch (const PropNotFoundExc&) {
        return defaultValue;
    }
    return strToInt(value);
}

void QTXProperties::setInt(const String& key, int32_t value, bool addIfAbsent)
{
    setProperty(key, intToStr(value), addIfAbsent);
}

double QTXProperties::getDouble(const String& key, const String& defaultText)
{
    return getDouble(key, strToDouble(defaultText));
}

double QTXProperties::getDouble(const String& key, double defaultValue)
{
    String value;
    try {
        getProperty(value, key);
    } catch (const PropNotFoundExc&) {
        return defaultValue;
    }
    return strToDouble(value);
}

void QTXProperties::setDouble(const String& key, double value, bool addIfAbsent)
{
    setProperty(key, doubleToStr(value), addIfAbsent);
}

String QTXProperties::boolToStr(bool value)
{
    return String(value ? TRUE_TEXT : FALSE_TEXT);
}

String QTXProperties::intToStr(int32_t value)
{
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, value);
    *res.ptr = '\0';
    return String(buf);
}

String QTXProperties::uintToStr(uint32_t value)
{
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, value);
    *res.ptr = '\0';
    return String(buf);
}

String QTXProperties::doubleToStr(double value)
{
    // Room for the largest double in fixed notation (309 digits), six decimals, sign and point: no value
    // is ever cut, so every text reads back as the number that was written (to six decimals).
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::fixed, 6);
    if (res.ec != std::errc()) {
        return String("0.000000");
    }
    *res.ptr = '\0';
    return String(buf);
}

bool QTXProperties::strToBool(const char* text)
{
    return text != nullptr && std::strcmp(text, TRUE_TEXT) == 0;
}

int32_t QTXProperties::strToInt(const char* text)
{
    // atoi over a 64-bit long: the value saturates at the 64-bit limits and its low 32 bits are kept, so
    // an unsigned 32-bit value written as its decimal text (e.g. a frequency of 3000000000) reads back whole.
    if (text == nullptr) {
        return 0;
    }
    const char* p = text;
    while (isCSpace(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    uint64_t magnitude = 0;
    bool saturated = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        if (!saturated) {
            if (magnitude > (UINT64_C(1) << 63) / 10) {
                saturated = true;
            } else {
                magnitude = magnitude * 10 + digit;
                if (magnitude > (UINT64_C(1) << 63)) {
                    saturated = true;
                }
            }
        }
    }
    int64_t value;
    if (negative) {
        value = saturated || magnitude >= (UINT64_C(1) << 63) ? INT64_MIN : -static_cast<int64_t>(magnitude);
    } else {
        value = saturated || magnitude >= (UINT64_C(1) << 63) ? INT64_MAX : static_cast<int64_t>(magnitude);
    }
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

double QTXProperties::strToDouble(const char* text)
{
    if (text == nullptr) {
        return 0.0;
    }
    if (const locale_t loc = cLocale(); loc != static_cast<locale_t>(nullptr)) {
        return strtod_l(text, nullptr, loc);
    }
    // Without a locale object (out of memory at its creation) the decimal forms are still read.
    const char* p = text;
    while (isCSpace(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') {
        ++p;
    }
    double value = 0.0;
    std::from_chars(p, p + std::strlen(p), value);
    return negative ? -value : value;
}

String QTXProperties::listToStr(const char* slots, int count, int width)
{
    if (slots == nullptr || width < 1 || count < 0) {
        count = 0;
    }
    std::string text = intToStr(count).c_str();
    text += '{';
    for (int i = 0; i < count; ++i) {
        const char* slot = slots + static_cast<size_t>(i) * static_cast<size_t>(width);
        text.append(slot, static_cast<size_t>(slotLength(slot, width)));
        if (i + 1 < count) {
            text += ',';
        }
    }
    text += '}';
    return String(text.c_str());
}

int QTXProperties::strToList(const char* text, char* slots, int capacity, int width)
{
    if (slots == nullptr || text == nullptr || capacity < 1 || width < 1) {
        return 0;
    }
    const char* open = std::strchr(text, '{');
    const char* close = std::strchr(text, '}');
    if (open == nullptr || close == nullptr) {
        return 0;
    }
    // The count before the brace: at most 19 characters of it are read.
    char countText[20];
    const size_t countLength = static_cast<size_t>(open - text) < sizeof countText - 1
                                   ? static_cast<size_t>(open - text)
                                   : sizeof countText - 1;
    std::memcpy(countText, text, countLength);
    countText[countLength] = '\0';
    int wanted = strToInt(countText);
    if (wanted > capacity) {
        wanted = capacity;
    }

    // Tokens from the brace onward, split at every comma; a comma at the very end ends the list.
    int stored = 0;
    const char* token = open;
    while (*token != '\0' && stored < wanted) {
        const char* end = std::strchr(token, ',');
        const char* next = end != nullptr ? end + 1 : token + std::strlen(token);
        if (end == nullptr) {
            end = next;
        }
        const size_t tokenLength = static_cast<size_t>(end - token);
        char* slot = slots + static_cast<size_t>(stored) * static_cast<size_t>(width);
        if (token[0] == '{' && tokenLength > 1) {
            storeSlot(slot, width, token + 1, tokenLength - 1);
        } else {
            storeSlot(slot, width, token, tokenLength);
        }
        ++stored;
        const size_t slotLen = std::strlen(slot);
        if (slotLen > 1 && slot[slotLen - 1] == '}') {
            slot[slotLen - 1] = '\0';
            break;
        }
        token = next;
    }
    return stored;
}
