/*
 * Converts a tracked frequency component to and from its text name and holds its six values. The
 * identity (frequency, harmonic, product order, partner) determines the name, while the values sit
 * in an array indexed by unit whose element addresses are handed to the expression parser. toText
 * and parse are counterparts for the identity, but parse also zeroes the values and drops the
 * unit. Value changes are made in place, so an address from valueAddress holds as long as the
 * object does.
 */
#include "qtx/equation/FreqVariable.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Indexed by the Units enumerators, so the order here must follow theirs.
const char* const UNIT_NAMES[FreqVariable::e_vunitsLast] = {"V", "I", "Ph", "Z", "Pwr", "dBm"};

bool isUnit(int unit)
{
    return unit >= 0 && unit < FreqVariable::e_vunitsLast;
}

// A decimal number at the start of text; 0 when it does not start with one.
template <typename T>
T leadingNumber(std::string_view text)
{
    // from_chars leaves value untouched when there are no digits or the number does not fit, so
    // both cases give 0. "12ab" gives 12, and 4294967296 read as uint32_t gives 0.
    T value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

FreqVariable::FreqVariable(uint32_t frequency, int32_t harmonic, int8_t imOrder, uint32_t partner)
    : frequency_(frequency), harmonic_(harmonic), imOrder_(imOrder), partner_(partner)
{}

// Null text leaves the member defaults, which is an unset variable.
FreqVariable::FreqVariable(const char* text)
{
    FreqVariable::parse(text);
}

FreqVariable::FreqVariable(const FreqVariable& other) : Variable()
{
    FreqVariable::assign(other);
}

FreqVariable& FreqVariable::operator=(const FreqVariable& other)
{
    assign(other);
    return *this;
}

const char* FreqVariable::unitName(int unit)
{
    return isUnit(unit) ? UNIT_NAMES[unit] : nullptr;
}

char* FreqVariable::toText(char* buf, int length, int unit, bool withoutPrefix) const
{
    if (buf == nullptr || length < 1) {
        return nullptr;
    }
    char text[96];
    const char* prefix = withoutPrefix ? "" : "_";
    // The product form needs both an order and a partner; with either at 0 the name falls back to
    // the harmonic form.
    if (imOrder_ != 0 && partner_ != 0) {
        const int magnitude = imOrder_ < 0 ? -static_cast<int>(imOrder_) : imOrder_;
        std::snprintf(text, sizeof text, "%s%u_IMD_%s_%d_%u", prefix, static_cast<unsigned>(frequency_),
                      imOrder_ < 0 ? "neg" : "pos", magnitude, static_cast<unsigned>(partner_));
    } else {
        // The harmonic is narrowed to one byte for the name, so -1 is written as H255 and 256 as
        // H0.
        std::snprintf(text, sizeof text, "%s%u_H%d", prefix, static_cast<unsigned>(frequency_),
                      static_cast<int>(static_cast<uint8_t>(harmonic_)));
    }

    std::string out(text);
    if (out.size() > static_cast<size_t>(length - 1)) {
        out.resize(static_cast<size_t>(length - 1));
    } else if (isUnit(unit)) {
        // The unit goes in whole or not at all. "_13560000_H0" has 12 characters: with length 48
        // the room is 35 and "_V" needs 2, so it is added; with length 13 the room is 0 and the
        // name stays without a unit.
        const size_t room = static_cast<size_t>(length - 1) - out.size();
        const size_t need = 1 + std::strlen(UNIT_NAMES[unit]);
        if (need <= room) {
            out += '_';
            out += UNIT_NAMES[unit];
        }
    }
    std::memcpy(buf, out.c_str(), out.size() + 1);
    return buf;
}

void FreqVariable::parse(const char* text)
{
    if (text == nullptr) {
        return;
    }
    reset();
    std::string copy(text, strnlen(text, MAX_NAME_LENGTH));
    if (!copy.empty() && copy[0] == '_') {
        // Blanking the leading underscore keeps the split from yielding an empty first part.
        // "_13560000_IMD_neg_3_2000000_Z" becomes " 13560000", "IMD", "neg", "3", "2000000", "Z".
        copy[0] = ' ';
    }

    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = copy.find('_', start);
        parts.push_back(copy.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // The blank that stands for the leading underscore (and any other leading blanks) is not a digit.
    const std::string_view first(parts[0]);
    // For a blank or empty part the search returns npos, which substr would reject with an
    // exception; min clamps it to the size, giving an empty view and frequency 0.
    frequency_ = leadingNumber<uint32_t>(first.substr(std::min(first.find_first_not_of(' '), first.size())));
    if (parts.size() < 2) {
        return;
    }
    if (parts[1] == "IMD") {
        const bool negative = parts.size() > 2 && parts[2] == "neg";
        const int magnitude = parts.size() > 3 ? leadingNumber<int>(parts[3]) : 0;
        imOrder_ = static_cast<int8_t>(negative ? -magnitude : magnitude);
        partner_ = parts.size() > 4 ? leadingNumber<uint32_t>(parts[4]) : 0;
    } else if (parts[1].size() > 1) {
        // The first character is skipped without being compared, so "H2" gives 2. A part of one
        // character leaves the harmonic at 0.
        harmonic_ = leadingNumber<int32_t>(std::string_view(parts[1]).substr(1));
    }
}

void FreqVariable::clearValues()
{
    for (double& v : values_) {
        v = 0.0;
    }
}

void FreqVariable::reset()
{
    frequency_ = 0;
    harmonic_ = 0;
    imOrder_ = 0;
    partner_ = 0;
    clearValues();
}

void FreqVariable::setValue(double value, int unit)
{
    assert((unit < FreqVariable::e_vunitsLast) && (unit >= 0));
    // Where asserts are compiled out (NDEBUG), this check remains: a unit outside the range is
    // ignored here, reads as 0.0 in getValue and gives null in valueAddress.
    if (isUnit(unit)) {
        values_[unit] = value;
    }
}

double FreqVariable::getValue(int unit) const
{
    assert((unit < FreqVariable::e_vunitsLast) && (unit >= 0));
    return isUnit(unit) ? values_[unit] : 0.0;
}

double* FreqVariable::valueAddress(int unit)
{
    assert((unit < FreqVariable::e_vunitsLast) && (unit >= 0));
    return isUnit(unit) ? &values_[unit] : nullptr;
}

// Copies values as well as identity, into the existing array, so addresses handed out for this
// object stay good and show the new numbers.
void FreqVariable::assign(const FreqVariable& other)
{
    if (&other == this) {
        return;
    }
    frequency_ = other.frequency_;
    harmonic_ = other.harmonic_;
    imOrder_ = other.imOrder_;
    partner_ = other.partner_;
    std::memcpy(values_, other.values_, sizeof values_);
}

// Leaves the values alone; a caller giving the object a new meaning has to clear them itself, as
// VariableList::setEntry does.
void FreqVariable::setIdentity(uint32_t frequency, int32_t harmonic, int8_t imOrder, uint32_t partner)
{
    frequency_ = frequency;
    harmonic_ = harmonic;
    imOrder_ = imOrder;
    partner_ = partner;
}
