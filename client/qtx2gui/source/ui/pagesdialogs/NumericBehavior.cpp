/*
 * Keeps an edit field's text a number with a limited count of whole and decimal digits. onChar and
 * onKeyDown decide per key whether to insert, overwrite, move the caret or ignore, working from
 * the text and selection that edit_ holds at that moment. getValidText reduces arbitrary text to
 * the allowed form, while extractNumber and getDouble turn the shown text into a value and
 * textForValue goes the other way. The digit limits, the sign flag and the three symbol characters
 * are shared by all of these, so a change to a limit or to the sign flag is followed by adjust.
 */
#include "qtx2gui/source/ui/pagesdialogs/CEditValidation.h"

#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/platform/window/Utf.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// Only the first code point of a symbol is used, so a longer sign string is cut to one character.
// The fallback stands in for an empty symbol.
char32_t firstOf(const std::string& s, char32_t fallback)
{
    const std::u32string u = utf8ToUtf32(s);
    return u.empty() ? fallback : u[0];
}

}  // namespace

// The sign of maxWholeDigits carries a second meaning: -5 allows five whole digits and forbids
// negative numbers, 5 allows both signs. Zero whole digits is not accepted and becomes 1 where
// asserts are off, and a negative number of decimals becomes 0.
CEditValidation::NumericBehavior::NumericBehavior(EditModel* edit, int maxWholeDigits, int maxDecimalPlaces,
                                                  const NumberSymbols& symbols, CEditValidation* mirror)
    : Behavior(edit), mirror_(mirror), symbols_(symbols)
{
    assert(maxWholeDigits != 0);
    assert(maxDecimalPlaces >= 0);
    maxWhole_ = std::max(1, std::abs(maxWholeDigits));
    maxDecimals_ = std::max(0, maxDecimalPlaces);
    neg_ = firstOf(symbols.negativeSign, U'-');
    dec_ = firstOf(symbols.decimal, U'.');
    group_ = firstOf(symbols.group, U',');
    // Decimal and group characters must differ to be told apart, so on a clash the decimal keeps
    // its character and the group takes the other of comma and point.
    if (dec_ == group_)
        group_ = dec_ == U',' ? U'.' : U',';
    flags_ = AddDecimalAfterMaxWholeDigits | (maxWholeDigits < 0 ? CannotBeNegative : 0u);
    // The validation object keeps its own copy of the sign rule, which has to change together with
    // flags_ here and in the later setters.
    if (mirror_ != nullptr)
        mirror_->negativeAllowed_ = maxWholeDigits > 0;
}

// Builds the text in one pass, skipping characters that are neither digit, sign nor decimal, group
// separators among them. With 3 whole and 2 decimal digits, "1,234.567" becomes "123.56": the 4 is
// dropped, but the 7 ends the scan. A sign found during the scan goes to the front, so "12-3"
// becomes "-123" if negatives are allowed and "123" if not.
std::u32string CEditValidation::NumericBehavior::getValidText(const std::u32string& text) const
{
    const bool allowNegative = isNegativeAllowed();
    bool negative = false;
    bool seenDecimal = false;
    int whole = 0;
    int decimals = 0;
    std::u32string out;
    for (char32_t c : text) {
        if (c == neg_) {
            if (allowNegative)
                negative = true;  // wherever it stands
            continue;
        }
        if (isDigit(c)) {
            if (!seenDecimal) {
                if (whole < maxWhole_) {
                    out.push_back(c);
                    ++whole;
                }
                continue;  // further whole digits are dropped
            }
            if (decimals >= maxDecimals_)
                break;  // the first digit beyond D ends the number
            out.push_back(c);
            ++decimals;
            continue;
        }
        if (c == dec_ && !seenDecimal) {
            // Stopping here cuts "12.5" to "12" when no decimals are allowed; reading on would
            // join the digits into "125".
            if (maxDecimals_ == 0)
                break;
            seenDecimal = true;
            out.push_back(c);
        }
    }
    if (negative)
        out.insert(out.begin(), neg_);
    return out;
}

// Applies no digit limits, unlike getValidText; it only strips what is not part of the number.
// With plain set, decimal and sign come out as '.' and '-', the form std::from_chars reads
// whatever symbols the field shows. Without it the field's own characters stay.
std::u32string CEditValidation::NumericBehavior::extractNumber(const std::u32string& text, bool plain) const
{
    std::u32string out;
    bool seenDecimal = false;
    bool negative = false;
    for (char32_t c : text) {
        if (isDigit(c)) {
            out.push_back(c);
        } else if (c == dec_ && !seenDecimal) {
            seenDecimal = true;
            out.push_back(plain ? U'.' : dec_);
        } else if (c == neg_) {
            negative = true;
        }
    }
    if (negative)
        out.insert(out.begin(), plain ? U'-' : neg_);
    return out;
}

int CEditValidation::NumericBehavior::wholeDigitsOf(const std::u32string& number) const
{
    int n = 0;
    for (char32_t c : number) {
        // Both characters end the whole part, so the count works for plain text and for text in
        // the field's own symbols.
        if (c == dec_ || c == U'.')
            break;
        if (isDigit(c))
            ++n;
    }
    return n;
}

int CEditValidation::NumericBehavior::decimalsOf(const std::u32string& number) const
{
    const auto p = number.find(dec_);
    if (p == std::u32string::npos)
        return 0;
    int n = 0;
    for (std::size_t i = p + 1; i < number.size(); ++i)
        if (isDigit(number[i]))
            ++n;
    return n;
}

void CEditValidation::NumericBehavior::onChar(char32_t c)
{
    if (edit_->isReadOnly())
        return;
    int s = 0;
    int e = 0;
    edit_->getSel(s, e);
    const std::u32string t = edit_->text();
    const std::u32string n = extractNumber(t, false);
    const int len = static_cast<int>(t.size());
    const bool numberNegative = !n.empty() && n[0] == neg_;
    const auto decimalAt = t.find(dec_);
    // dp is the position of the decimal character in the text, or -1 without one. The branches
    // below compare it with the selection start s to tell the whole part from the decimals.
    const int dp = decimalAt == std::u32string::npos ? -1 : static_cast<int>(decimalAt);

    if (c == neg_) {
        if (!isNegativeAllowed()) {
            MessageBeep(MB_OK);
            return;
        }
        // At the very start a sign is typed rather than toggled. On "-5" with the caret at 0 the
        // existing sign is overwritten by itself, so the caret just steps over it; if the
        // selection runs to the end of the text, the whole content gives way to a lone sign.
        if (s == 0) {
            if (numberNegative) {
                if (e != len)
                    edit_->setSel(s, s + 1);
                edit_->replaceSel(std::u32string(1, neg_));
            } else {
                edit_->defaultChar(c);
            }
            return;
        }
        // Elsewhere the sign toggles, the selection following the text.
        if (!t.empty() && t[0] == neg_) {
            edit_->setText(t.substr(1));
            edit_->setSel(s - 1, e - 1);
        } else {
            // The text grows by one character in front, so both selection ends move by one: "12"
            // with the caret at 1 becomes "-12" with the caret at 2. Removing the sign moves them
            // back.
            edit_->setText(std::u32string(1, neg_) + t);
            edit_->setSel(s + 1, e + 1);
        }
        return;
    }

    if (c == dec_ && maxDecimals_ > 0) {
        // A new decimal character is let in only if there is none yet or the selection is about to
        // replace it. Otherwise the key moves the caret behind the existing one, so "12.50" can be
        // typed through without a second separator.
        if (dp < 0 || (dp >= s && dp < e)) {
            edit_->defaultChar(c);
            adjustAfterEdit();
        } else {
            edit_->setSel(dp + 1, dp + 1);
        }
        return;
    }

    if (isDigit(c)) {
        if (dp < 0 || s <= dp) {
            const int signOffset = numberNegative ? 1 : 0;
            // The caret stands right behind a full whole part, where a leading sign takes up one
            // position more. The digit goes to the first decimal place: with 3 whole digits, "123"
            // and a typed 4 gives "123.4".
            if (s == maxWhole_ + signOffset) {
                if ((flags_ & AddDecimalAfterMaxWholeDigits) != 0 && maxDecimals_ > 0) {
                    // Inside longer text the old separator and first decimal are replaced
                    // together, so 9 typed at position 3 of "123.45" gives "123.95". When the
                    // selection reaches the end, it is replaced as it stands.
                    if (e != len)
                        edit_->setSel(s, s + 2);
                    // The braces make a string of two characters; with parentheses the first
                    // argument would be a repeat count.
                    edit_->replaceSel(std::u32string{dec_, c});
                }
                return;
            }
            // With the whole part full, a digit overwrites the one after the caret instead of
            // pushing it on: 9 typed at position 1 of "123.45" gives "193.45".
            if (wholeDigitsOf(n) >= maxWhole_) {
                if (e != len)
                    edit_->setSel(s, s + 1);
                edit_->replaceSel(std::u32string(1, c));
                return;
            }
            edit_->defaultChar(c);
            adjustAfterEdit();
            return;
        }
        // Full decimals are overwritten in the same way, so with 2 places 9 typed at position 2 of
        // "1.23" gives "1.93". Behind the last place the key does nothing.
        if (decimalsOf(n) >= maxDecimals_) {
            if (s < dp + 1 + maxDecimals_) {
                edit_->setSel(s, s + 1);
                edit_->replaceSel(std::u32string(1, c));
            }
            return;
        }
        edit_->defaultChar(c);
        return;
    }

    if (isPrintable(c))
        return;  // ignored, without a beep
    // What is left are control characters such as backspace, which the edit handles itself; the
    // text is adjusted afterwards since its digits may have changed.
    edit_->defaultChar(c);
    adjustAfterEdit();
}

void CEditValidation::NumericBehavior::onKeyDown(UINT virtualKey)
{
    if (virtualKey != VK_DELETE) {
        edit_->defaultKeyDown(virtualKey);
        return;
    }
    int s = 0;
    int e = 0;
    edit_->getSel(s, e);
    const int len = static_cast<int>(edit_->text().size());
    edit_->defaultKeyDown(virtualKey);
    adjustAfterEdit();
    // The adjustment may move the caret. After deleting up to the end of the text it belongs where
    // the deleted selection began.
    if (e == len)
        edit_->setSel(s, s);
}

// As in the constructor, the sign of digits decides whether negatives are allowed, so a call that
// only means to change the count still sets that rule. Zero leaves everything as it was.
void CEditValidation::NumericBehavior::setMaxWholeDigits(int digits)
{
    assert(digits != 0);
    if (digits == 0)
        return;
    const bool allow = digits > 0;
    maxWhole_ = std::abs(digits);
    if (mirror_ != nullptr)
        mirror_->negativeAllowed_ = allow;
    modifyFlags(allow ? 0u : UINT(CannotBeNegative), allow ? UINT(CannotBeNegative) : 0u);
    adjust();
}

void CEditValidation::NumericBehavior::setMaxDecimalPlaces(int places)
{
    assert(places >= 0);
    if (places < 0 || places == maxDecimals_)
        return;
    maxDecimals_ = places;
    adjust();
}

// The largest number the digit limits can show: 3 whole and 2 decimal digits give 1000 - 0.01 =
// 999.99.
double CEditValidation::NumericBehavior::largestValue() const
{
    return std::pow(10.0, maxWhole_) - std::pow(10.0, -maxDecimals_);
}

// Clamps to what the field can show, with 0 as the lower end when negatives are forbidden.
// Not-a-number fails both comparisons and comes back unchanged.
double CEditValidation::NumericBehavior::heldValue(double value) const
{
    const double largest = largestValue();
    const double least = isNegativeAllowed() ? -largest : 0.0;
    return value > largest ? largest : value < least ? least : value;
}

void CEditValidation::NumericBehavior::setAllowNegative(bool allow)
{
    if (mirror_ != nullptr)
        mirror_->negativeAllowed_ = allow;
    const UINT before = flags_;
    modifyFlags(allow ? 0u : UINT(CannotBeNegative), allow ? UINT(CannotBeNegative) : 0u);
    // Adjusting can rewrite the text, so it is left out when the flag already had this state. The
    // mirror is written regardless.
    if (flags_ != before)
        adjust();
}

void CEditValidation::NumericBehavior::setRange(double minValue, double maxValue)
{
    min_ = minValue;
    max_ = maxValue;
}

// Both bounds belong to the range. Text without a number counts as 0, so an empty field is valid
// exactly when the range contains 0.
bool CEditValidation::NumericBehavior::isValid() const
{
    const double v = getDouble();
    return v >= min_ && v <= max_;
}

double CEditValidation::NumericBehavior::getDouble() const
{
    const std::string plain = utf32ToUtf8(extractNumber(edit_->text(), true));
    double value = 0;
    const char* begin = plain.data();
    const char* end = plain.data() + plain.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // Reached for text without a readable number too. Such text fails the second attempt as well
    // and yields 0, so callers cannot tell an empty field from a typed 0.
    if (ec != std::errc() || ptr == begin) {
        // "-.5" and ".5": from_chars wants a digit first.
        const bool negative = !plain.empty() && plain[0] == '-';
        std::string digits = plain.substr(negative ? 1 : 0);
        if (!digits.empty() && digits[0] == '.')
            digits.insert(digits.begin(), '0');
        value = 0;
        auto [p2, e2] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (e2 != std::errc() || p2 == digits.data())
            return 0;
        if (negative)
            value = -value;
    }
    return value;
}

// Writes the value in fixed notation with maxDecimals places, then strips trailing zeros down to
// minDecimals. With 0 and 2, the value 2.5 goes from "2.50" to "2.5" and 3 goes from "3.00" to
// "3". Infinities come out as "NaN" as well.
std::u32string CEditValidation::NumericBehavior::formatNumber(double value, int minDecimals, int maxDecimals,
                                                              const NumberSymbols& symbols)
{
    if (!std::isfinite(value))
        return U"NaN";
    // The largest double has 309 whole digits, so sign, point and a usual number of decimals fit.
    // If the result still does not fit, to_chars reports an error and "0" is used.
    char buf[400];
    auto [ptr, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::max(0, maxDecimals));
    std::string s = ec == std::errc() ? std::string(buf, ptr) : std::string("0");
    if (const auto dot = s.find('.'); dot != std::string::npos) {
        std::size_t keep = s.size();
        while (keep > dot + 1 + static_cast<std::size_t>(std::max(0, minDecimals)) && s[keep - 1] == '0')
            --keep;
        s.resize(keep);
        if (s.back() == '.')
            s.pop_back();
    }
    std::u32string out;
    for (char ch : s) {
        if (ch == '.')
            out += utf8ToUtf32(symbols.decimal).substr(0, 1);
        else if (ch == '-')
            out += utf8ToUtf32(symbols.negativeSign).substr(0, 1);
        else
            out.push_back(static_cast<char32_t>(ch));
    }
    return out;
}

// Returns false and leaves text untouched if the field cannot show the value.
bool CEditValidation::NumericBehavior::textForValue(double value, int decimals, std::u32string& text) const
{
    if ((!isNegativeAllowed() && value < 0) || !std::isfinite(value))
        return false;
    NumberSymbols shown = symbols_;
    // formatNumber writes nothing for an empty symbol, so it is given the resolved characters,
    // fallbacks included. These are the ones the other methods look for when the text is read
    // back.
    shown.decimal = utf32ToUtf8(std::u32string(1, dec_));
    shown.negativeSign = utf32ToUtf8(std::u32string(1, neg_));
    const std::u32string formatted = formatNumber(value, 0, decimals, shown);
    // A value whose whole part does not fit would show as a different number.
    if (wholeDigitsOf(formatted) > maxWhole_)
        return false;
    text = formatted;
    return true;
}
