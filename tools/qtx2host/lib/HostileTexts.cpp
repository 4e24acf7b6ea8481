/*
 * Builds awkward test strings by cycling through a table of fragments until the requested length
 * is reached.
 */
#include "qtx2host/lib/HostileTexts.h"

#include <array>
#include <string_view>

namespace hostile {

namespace {

constexpr std::array<std::string_view, 16> PIECES = {
    "../",      "..",   "/etc/", "\\..\\", "%s%n%x", ",",        "\"", "\r\n", "\n", "\x01\x1b[2J\x7f",
    "\xff\xfe", "\xc3", ":*?|>", " .",     "%%%n",   "\xe2\x82",
};
constexpr std::string_view MARK = "<?>";

}  // namespace

std::string text(std::size_t bytes, unsigned variant)
{
    const bool withMark = variant % 2 == 0;
    std::string out;
    out.reserve(bytes);
    // Variants 1 and 17 both start at piece 1, as the table has 16 entries.
    std::size_t piece = variant % PIECES.size();
    bool marked = false;
    while (out.size() < bytes) {
        // The mark sits in the middle, so both parts of the description carry hostile text.
        if (withMark && !marked && out.size() >= bytes / 2) {
            out += MARK;
            marked = true;
            continue;
        }
        out += PIECES[piece];
        piece = (piece + 1) % PIECES.size();
    }
    // The last piece may overshoot and is cut, even in mid-sequence: 10 bytes of variant 0 give
    // "../..<?>/e".
    out.resize(bytes);
    return out;
}

}  // namespace hostile
