#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Registry value types, numbered as in registry files ("hex(n):").
enum RegType : std::uint32_t {
    e_regtypeNone = 0,
    e_regtypeSz = 1,
    e_regtypeExpandSz = 2,
    e_regtypeBinary = 3,
    e_regtypeDword = 4,
    e_regtypeMultiSz = 7,
    e_regtypeQword = 11,
};

// One registry value: a type number and its data.
// Text types (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) hold UTF-8 text without terminator, whole: an embedded
// NUL and the bytes after it are kept. The strings of a REG_MULTI_SZ are separated by one NUL each. Every other type holds its raw bytes (a DWORD: 4 bytes,
// little-endian).
class RegValue {
public:
    RegValue() = default;
    RegValue(std::uint32_t type, std::string data);

    static RegValue fromDword(std::uint32_t value);
    static RegValue fromString(std::string text);
    static RegValue fromBinary(const std::vector<std::uint8_t>& bytes);

    std::uint32_t type() const { return type_; }
    const std::string& data() const { return data_; }

    bool isText() const;

    // The number of a DWORD value (4 bytes); nothing for any other value.
    std::optional<std::uint32_t> asDword() const;
    // The text of a REG_SZ or REG_EXPAND_SZ value up to its first NUL, as a reader of a text sees it;
    // nothing for any other type.
    std::optional<std::string> asString() const;
    // The data as bytes, whatever the type.
    std::vector<std::uint8_t> bytes() const;

    bool operator==(const RegValue& other) const = default;

private:
    std::uint32_t type_ = e_regtypeNone;
    std::string data_;
};
