// Number texts of the capture files, always in the "C" form whatever locale the process runs in: integers
// as "%d" / "%u" and fixed-point values as "%.<n>f" print them in the "C" locale.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

#include "marncomm/source/MCTimestamp.h"

namespace csvtext {

inline void appendInt(std::string& out, long long value)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

inline void appendUInt(std::string& out, unsigned long long value)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

// "%.<decimals>f": every digit of the value, so a large value is written whole.
inline void appendFixed(std::string& out, double value, int decimals = 6)
{
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec == std::errc()) {
        out.append(buf, r.ptr);
    } else {
        std::string big(2000, '\0');
        const auto r2 =
            std::to_chars(big.data(), big.data() + big.size(), value, std::chars_format::fixed, decimals);
        out.append(big.data(), r2.ptr);
    }
}

// A time stamp as the capture files write it.
inline std::string timestampText(const MCT_Timestamp& ts)
{
    char buf[48];
    MCTimestamp(ts).toString(buf, sizeof buf, true, true, false);
    return buf;
}

// A text (from the host or the user) as one CSV field on the current line: line breaks and other control
// characters become spaces, so the row stays one line for every line-based reader; a text that then holds a
// comma or a double quote is quoted, its double quotes doubled (csvrows::splitFields reads it back).
inline void appendField(std::string& out, const char* text)
{
    std::string s = text != nullptr ? text : "";
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            c = ' ';
        }
    }
    if (s.find_first_of(",\"") == std::string::npos) {
        out += s;
        return;
    }
    out += '"';
    for (const char c : s) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

}  // namespace csvtext
