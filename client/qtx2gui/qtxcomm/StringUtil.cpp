#include "qtx2gui/qtxcomm/StringUtil.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <stdexcept>

#include <locale.h>

#include "common/util/String.h"
#include "marncomm/source/MCErrorText.h"

namespace {

int clampDecimals(int d)
{
    return d < 0 ? 0 : (d > StringUtil::MAX_DECIMALS ? StringUtil::MAX_DECIMALS : d);
}

// The decimals between hertz and the unit.
int unitDecimals(int unit)
{
    switch (unit) {
    case StringUtil::e_funitskHz:
        return 3;
    case StringUtil::e_funitsHz:
        return 0;
    default:
        return 6;
    }
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string trimTrailing(const std::string& text)
{
    size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    return text.substr(0, end);
}

// The separator of a text: the user's symbol with the locale flag; else '.', after the user's symbol (when
// it differs) has been turned into '.' in the text.
char prepareSeparator(std::string& text, bool locale)
{
    const char user = StringUtil::getDecimalSymbol();
    if (locale)
        return user;
    if (user != '.')
        for (char& c : text)
            if (c == user)
                c = '.';
    return '.';
}

// x in fixed-point with the given decimals and '.', independent of the C library's locale.
std::string printFixed(double x, int decimals)
{
    std::string buf(static_cast<size_t>(decimals) + 330, '\0');
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, decimals);
    if (res.ec != std::errc())
        return "NaN";
    buf.resize(static_cast<size_t>(res.ptr - buf.data()));
    return buf;
}

void useUserSymbol(std::string& text)
{
    const char user = StringUtil::getDecimalSymbol();
    if (user != '.')
        for (char& c : text)
            if (c == '.')
                c = user;
}

// The whole value of f in a unit with k decimals: the digits of f with the separator k places from the end
// (f has more than k digits), or f / 10^k with nine decimals when it is below one unit.
std::string unitText(uint32_t f, int k, int minDecimals, int maxDecimals, bool locale)
{
    if (f == 0)
        return StringUtil::trimDecimals("0", minDecimals, maxDecimals, locale);
    const double v = static_cast<double>(f) / std::pow(10.0, k);
    std::string text;
    if (k > 0 && v < 1.0) {
        text = locale ? StringUtil::formatDouble(v, 1, 9) : printFixed(v, 9);
    } else {
        text = std::to_string(f);
        if (k > 0)
            text.insert(text.size() - static_cast<size_t>(k), 1,
                        locale ? StringUtil::getDecimalSymbol() : '.');
    }
    return StringUtil::trimDecimals(text, minDecimals, maxDecimals, locale);
}

// atoi over text[0, to) as a magnitude and a sign: leading blanks, an optional sign, then digits; the
// magnitude stops growing far beyond the int range.
long long leadingInt(const std::string& text, size_t to, bool& negative)
{
    size_t i = 0;
    while (i < to && isBlank(text[i]))
        ++i;
    negative = false;
    if (i < to && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long v = 0;
    for (; i < to && text[i] >= '0' && text[i] <= '9'; ++i)
        if (v < 100000000000LL)  // beyond any int, and times 10^6 still within long long
            v = v * 10 + (text[i] - '0');
    return v;
}

int parseFixed(const char* text, int k, bool locale)
{
    if (text == nullptr)
        return 0;
    const std::string fixed = StringUtil::fixDecimals(text, k, locale);
    const char sep = locale ? StringUtil::getDecimalSymbol() : '.';
    const size_t pos = fixed.find(sep);
    bool negative = false;
    const long long whole = leadingInt(fixed, pos == std::string::npos ? fixed.size() : pos, negative);
    long long scale = 1;
    for (int i = 0; i < k; ++i)
        scale *= 10;
    long long fraction = 0;
    if (pos != std::string::npos && k > 0) {
        // The decimals as far as they are digits, each in its place: "12.3x" reads as 12.3, not 12.000003.
        long long place = scale;
        for (size_t i = pos + 1; i < fixed.size() && fixed[i] >= '0' && fixed[i] <= '9' && place > 1; ++i) {
            place /= 10;
            fraction += (fixed[i] - '0') * place;
        }
    }
    const long long magnitude = whole * scale + fraction;
    const long long value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(value);
}

// The "C" locale for strtod_l, built once.
locale_t cLocale()
{
    static const locale_t s_c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_c;
}

}  // namespace

const char* StringUtil::freqUnitName(int unit)
{
    static const char* const k_names[] = {"MHz", "kHz", "Hz"};
    return unit >= 0 && unit < e_funitsLast ? k_names[unit] : "";
}

const char* StringUtil::timeUnitName(int unit)
{
    static const char* const k_names[] = {"uSecs", "mSecs"};
    return unit >= 0 && unit < e_tunitsLast ? k_names[unit] : "";
}

std::string StringUtil::errorCodeToString(int code)
{
    return mcErrorText(code);
}

std::string StringUtil::formatFreq(uint32_t freqHz, int unit, int minDecimals, int maxDecimals, bool locale)
{
    return unitText(freqHz, unitDecimals(unit), minDecimals, maxDecimals, locale);
}

std::string StringUtil::formatScaled(uint32_t value, bool scaled, int minDecimals, int maxDecimals,
                                     bool locale)
{
    return unitText(value, scaled ? 3 : 0, minDecimals, maxDecimals, locale);
}

std::string StringUtil::formatDouble(double x, int minDecimals, int maxDecimals)
{
    if (!std::isfinite(x))
        return "NaN";
    std::string text = printFixed(x, clampDecimals(maxDecimals));
    useUserSymbol(text);
    return trimDecimals(text, minDecimals, maxDecimals, true);
}

std::string StringUtil::formatDoubleExact(double x, int decimals)
{
    if (!std::isfinite(x))
        return "NaN";
    std::string text = printFixed(x, clampDecimals(decimals));
    useUserSymbol(text);
    return fixDecimals(text, decimals, true);
}

std::string StringUtil::intToCString(int value)
{
    return std::to_string(value);
}

void StringUtil::intToCString(std::string& out, int value)
{
    out = std::to_string(value);
}

int StringUtil::parseFreqText(const char* text, int unit, bool locale)
{
    return parseFixed(text, unitDecimals(unit), locale);
}

int StringUtil::parseScaledText(const char* text, bool scaled, bool locale)
{
    return parseFixed(text, scaled ? 3 : 0, locale);
}

double StringUtil::parseDouble(const char* text)
{
    if (text == nullptr)
        return 0.0;
    std::string plain(text);
    prepareSeparator(plain, false);
    const locale_t c = cLocale();
    if (c == static_cast<locale_t>(nullptr))
        return 0.0;
    return strtod_l(plain.c_str(), nullptr, c);
}

std::string StringUtil::trimDecimals(const std::string& in, int minDecimals, int maxDecimals, bool locale)
{
    std::string text = trimTrailing(in);
    if (text.empty())
        return text;
    if (text.find('#') != std::string::npos)
        return "NaN";
    const int minD = clampDecimals(minDecimals);
    const int maxD = clampDecimals(maxDecimals);
    const char sep = prepareSeparator(text, locale);
    const size_t pos = text.find(sep);
    if (pos == std::string::npos) {
        if (minD > 0) {
            text += sep;
            text.append(static_cast<size_t>(minD), '0');
        }
        return text;
    }
    int n = static_cast<int>(text.size() - pos - 1);
    if (n > maxD) {
        if (maxD == 0) {
            text.resize(pos);
            return text;
        }
        text.resize(pos + 1 + static_cast<size_t>(maxD));
        n = maxD;
    }
    while (n > minD && text.back() == '0') {
        text.pop_back();
        --n;
    }
    if (n < minD)
        text.append(static_cast<size_t>(minD - n), '0');
    else if (n == 0)
        text.resize(pos);
    return text;
}

std::string StringUtil::fixDecimals(const std::string& in, int decimals, bool locale)
{
    std::string text = trimTrailing(in);
    if (text.empty())
        return text;
    if (text.find('#') != std::string::npos)
        return "NaN";
    const int d = clampDecimals(decimals);
    const char sep = prepareSeparator(text, locale);
    const size_t pos = text.find(sep);
    if (pos == std::string::npos) {
        if (d > 0) {
            text += sep;
            text.append(static_cast<size_t>(d), '0');
        }
        return text;
    }
    const int n = static_cast<int>(text.size() - pos - 1);
    if (d == 0)
        text.resize(pos);
    else if (n > d)
        text.resize(pos + 1 + static_cast<size_t>(d));
    else
        text.append(static_cast<size_t>(d - n), '0');
    return text;
}

char StringUtil::getDecimalSymbol()
{
    // Building the user's locale is costly next to the formatting itself: the answer is kept per thread for
    // as long as the variables that choose the numeric locale stay the same.
    thread_local std::string t_key;
    thread_local char t_symbol = '\0';
    std::string key;
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(name);
        key += value != nullptr ? value : "";
        key += '\n';
    }
    if (t_symbol != '\0' && key == t_key)
        return t_symbol;
    char symbol = '.';
    try {
        const std::locale user("");
        const char c = std::use_facet<std::numpunct<char>>(user).decimal_point();
        // A symbol outside ASCII (a byte of a multi-byte character) cannot stand alone in a text.
        if (c > ' ' && c < 0x7F)
            symbol = c;
    } catch (const std::exception&) {
        symbol = '.';
    }
    t_key = key;
    t_symbol = symbol;
    return symbol;
}

String StringUtil::cstringToString(const std::string& text)
{
    return String(text.c_str());
}

std::string StringUtil::stringToCString(const String& text)
{
    return std::string(text.c_str());
}

std::string StringUtil::charsToCString(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

void StringUtil::cstringToChars(const std::string& text, char* buf, int size)
{
    if (buf == nullptr || size < 1)
        return;
    const size_t n =
        text.size() < static_cast<size_t>(size - 1) ? text.size() : static_cast<size_t>(size - 1);
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
}
