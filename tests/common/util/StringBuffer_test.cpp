/*
 * Edits text in place through StringBuffer: appending, changing case, trimming and truncating.
 * Buffers that own their storage grow as needed, while those wrapped around a caller's array must
 * keep to its size and leave the result in that array. A buffer without storage is tried as well
 * and must accept the calls without gaining any storage from trimming.
 */
#include "common/util/StringBuffer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(StringBufferAppend, OwningBufferGrows)
{
    StringBuffer s("ab");
    s.append("cdef");
    EXPECT_STREQ("abcdef", s.c_str());
    // The source is the buffer itself, so its text must still be readable after the storage has
    // been replaced by a larger one.
    s.append(s);
    EXPECT_STREQ("abcdefabcdef", s.c_str());
    // Null and a String without storage both add nothing; the cast chooses between the overloads.
    s.append(static_cast<const char*>(nullptr));
    s.append(String());
    EXPECT_STREQ("abcdefabcdef", s.c_str());

    StringBuffer empty;
    empty.append("x");
    EXPECT_STREQ("x", empty.c_str());
}

TEST(StringBufferAppend, WrappingBufferIsAllOrNothing)
{
    char five[5] = "ab";
    StringBuffer small(five, 5);
    // Two and three characters plus the terminator need 6 places, but there are 5. Nothing is
    // added then, not even the part that would fit.
    small.append("xyz");
    EXPECT_STREQ("ab", small.c_str());

    char six[6] = "ab";
    StringBuffer fits(six, 6);
    fits.append("xyz");
    EXPECT_STREQ("abxyz", fits.c_str());
    // The caller's own array holds the result, so the text was not moved to other storage.
    EXPECT_STREQ("abxyz", six);
}

TEST(StringBufferCase, InPlaceConversionReturnsTheLength)
{
    // The last byte lies outside ASCII: it counts towards the length of 8 but is not changed by
    // either conversion.
    StringBuffer s("MiXeD 1\xE9");
    EXPECT_EQ(8, s.toLowerInPlace());
    EXPECT_STREQ("mixed 1\xE9", s.c_str());
    EXPECT_EQ(8, s.toUpperInPlace());
    EXPECT_STREQ("MIXED 1\xE9", s.c_str());
    StringBuffer none;
    EXPECT_EQ(0, none.toUpperInPlace());
}

struct EditCase {
    const char* what;
    const char* text;
    std::function<void(StringBuffer&)> edit;
    const char* expected;
};

TEST(StringBufferEdit, TrimAndTruncate)
{
    // Without an argument, control characters such as CR and LF are trimmed like blanks. The byte
    // 0xE9 must stay, although it is negative where char is signed and would then compare below a
    // blank. The order of characters in a set does not matter, a null set trims nothing, and
    // truncate() ignores a length that is negative or beyond the text.
    const EditCase cases[] = {
        {"trimLeft blanks only", " \t ", [](StringBuffer& s) { s.trimLeft(); }, ""},
        {"trimRight blanks only", " \t ", [](StringBuffer& s) { s.trimRight(); }, ""},
        {"trimRight blanks", "ab  ", [](StringBuffer& s) { s.trimRight(); }, "ab"},
        {"trimRight control", "ab\r\n", [](StringBuffer& s) { s.trimRight(); }, "ab"},
        {"trimLeft blanks", "\t ab ", [](StringBuffer& s) { s.trimLeft(); }, "ab "},
        {"trim keeps high bytes", "\xE9 ", [](StringBuffer& s) { s.trimRight(); }, "\xE9"},
        {"trimLeft char", "xxa", [](StringBuffer& s) { s.trimLeft('x'); }, "a"},
        {"trimRight char", "axx", [](StringBuffer& s) { s.trimRight('x'); }, "a"},
        {"trimLeft char all", "xxx", [](StringBuffer& s) { s.trimLeft('x'); }, ""},
        {"trimLeft set", "=# a", [](StringBuffer& s) { s.trimLeft("#= "); }, "a"},
        {"trimRight set", "a\t=\t", [](StringBuffer& s) { s.trimRight(String("\t=")); }, "a"},
        {"trim null set", " a ", [](StringBuffer& s) { s.trimRight(static_cast<const char*>(nullptr)); },
         " a "},
        {"nothing qualifies", "abc", [](StringBuffer& s) { s.trimLeft(); }, "abc"},
        {"truncate inside", "abcdef", [](StringBuffer& s) { s.truncate(2); }, "ab"},
        {"truncate to empty", "abc", [](StringBuffer& s) { s.truncate(0); }, ""},
        {"truncate at length", "abc", [](StringBuffer& s) { s.truncate(3); }, "abc"},
        {"truncate beyond length", "abc", [](StringBuffer& s) { s.truncate(10); }, "abc"},
        {"truncate negative", "abc", [](StringBuffer& s) { s.truncate(-1); }, "abc"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        StringBuffer s(c.text);
        c.edit(s);
        EXPECT_STREQ(c.expected, s.c_str());
    }
}

TEST(StringBufferEdit, TrimLeftMovesTheTextToTheFrontOfAWrappedBuffer)
{
    char field[10] = "  12,3";
    StringBuffer s(field, 10);
    s.trimLeft();
    EXPECT_STREQ("12,3", field);
    // The text shrinks from 6 to 4 characters. Moving it with its terminator would leave the old
    // '3' at index 5, so the freed tail has to be cleared too.
    EXPECT_EQ('\0', field[5]);
    StringBuffer none;
    none.trimLeft();
    none.trimRight();
    // Trimming must not allocate: a buffer without storage still has none afterwards.
    EXPECT_EQ(nullptr, none.getData());
}

}  // namespace
