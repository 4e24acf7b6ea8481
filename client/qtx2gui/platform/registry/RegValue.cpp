/*
 * Carries a registry value as a type number and a byte string. The constructor does not check that
 * the two fit, so the typed readers check the type, and for a number also the length, and return
 * nothing on a mismatch.
 */
#include "qtx2gui/platform/registry/RegValue.h"

#include <utility>

RegValue::RegValue(std::uint32_t type, std::string data) : type_(type), data_(std::move(data)) {}

RegValue RegValue::fromDword(std::uint32_t value)
{
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i) {
        // The lowest byte goes first on any machine: 0x01020304 is stored as 04 03 02 01.
        data[i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
    }
    return RegValue(e_regtypeDword, std::move(data));
}

RegValue RegValue::fromString(std::string text)
{
    return RegValue(e_regtypeSz, std::move(text));
}

RegValue RegValue::fromBinary(const std::vector<std::uint8_t>& bytes)
{
    return RegValue(e_regtypeBinary, std::string(bytes.begin(), bytes.end()));
}

bool RegValue::isText() const
{
    return type_ == e_regtypeSz || type_ == e_regtypeExpandSz || type_ == e_regtypeMultiSz;
}

std::optional<std::uint32_t> RegValue::asDword() const
{
    if (type_ != e_regtypeDword || data_.size() != 4) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        // Reads from the last byte back, undoing fromDword(). The unsigned cast prevents a byte
        // such as 0xFF from spreading its sign over the upper bits.
        value = (value << 8) | static_cast<std::uint8_t>(data_[i]);
    }
    return value;
}

std::optional<std::string> RegValue::asString() const
{
    if (type_ != e_regtypeSz && type_ != e_regtypeExpandSz) {
        return std::nullopt;
    }
    // Without a NUL, find() gives npos and substr() returns the whole text.
    return data_.substr(0, data_.find('\0'));
}

std::vector<std::uint8_t> RegValue::bytes() const
{
    return std::vector<std::uint8_t>(data_.begin(), data_.end());
}
