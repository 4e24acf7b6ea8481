/*
 * Checks how text is turned into one file name component and how a path is searched for dot
 * components. Table rows pair an input with the exact bytes expected back, so a changed
 * replacement rule fails under the row's name. The limit tests show that a cut counts bytes, not
 * characters, and that the trailing dot rule holds for the shortened text.
 */
#include <string>

#include <gtest/gtest.h>

#include "common/io/PathComponent.h"

namespace {

using pathcomp::safePathComponent;

struct ComponentCase {
    const char* name;
    std::string text;
    std::string expected;
};

TEST(PathComponentTest, MakesOneSafeName)
{
    // Each refused byte becomes one underscore, so the length stays the same. In
    // "../../tmp/evil\x" only the first dot and the separators change, because inner dots are
    // harmless to a single name; "a\xFF\xC3(b\xE2\x82" gives "a__(b__", one mark for each broken
    // byte.
    const ComponentCase cases[] = {
        {"plain text unchanged", "ToolA Lot7-w3 (x)", "ToolA Lot7-w3 (x)"},
        {"empty", "", ""},
        {"UTF-8 kept", "Wafer \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "Wafer \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"separators", "../../tmp/evil\\x", "_._.._tmp_evil_x"},
        {"absolute", "/etc/x", "_etc_x"},
        {"dot", ".", "_"},
        {"dot dot", "..", "__"},
        {"hidden", ".profile", "_profile"},
        {"trailing dot and space", "name. .", "name___"},
        {"control characters", std::string("a\nb\rc\td\x7F") + std::string(1, '\0') + "e", "a_b_c_d__e"},
        {"characters Windows refuses", "A:B*C?D\"E<F>G|H", "A_B_C_D_E_F_G_H"},
        {"format text kept", "%s%n%d", "%s%n%d"},
        {"invalid UTF-8", "a\xFF\xC3(b\xE2\x82", "a__(b__"},
        {"overlong and surrogate", "\xC0\xAF\xED\xA0\x80", "_____"},
    };
    for (const ComponentCase& c : cases)
        EXPECT_EQ(c.expected, safePathComponent(c.text)) << c.name;
}

TEST(PathComponentTest, CutsAtTheLimitBeforeAWholeCharacter)
{
    EXPECT_EQ(std::string(255, 'x'), safePathComponent(std::string(300, 'x')));
    // 127 two-byte characters (254 bytes) and the half of the 128th that would pass 255.
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "\xC3\xA9";
    const std::string cut = safePathComponent(text);
    EXPECT_EQ(254u, cut.size());
    EXPECT_EQ(text.substr(0, 254), cut);
    EXPECT_EQ("abc", safePathComponent("abcdef", 3));
    // A larger limit from the caller does not raise the ceiling of 255 bytes.
    EXPECT_EQ(std::string(255, 'y'), safePathComponent(std::string(400, 'y'), 1000));
    // A cut that ends on a dot does not leave a trailing dot.
    EXPECT_EQ("ab_", safePathComponent("ab.cd", 3));
}

TEST(PathComponentTest, FindsDotComponents)
{
    // Only a whole component of "." or ".." counts; "..b" and "b.." are ordinary names.
    const struct {
        const char* path;
        bool expected;
    } cases[] = {
        {"/home/u/data/", false}, {"/home/u/../x", true}, {"..", true},       {"a/./b", true},
        {"a/..b/c", false},       {"a/b../c", false},     {"/data/..", true}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, pathcomp::hasDotComponent(c.path)) << c.path;
}

}  // namespace
