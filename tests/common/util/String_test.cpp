/*
 * Exercises String in its two forms: one owns its storage and grows, the other wraps a caller's
 * buffer and cuts text to the capacity minus one. A third state, no storage at all, is tested as a
 * case of its own, since it differs from an empty text in comparisons and searches. Methods come
 * in pairs, one returning a new String and one writing into a given String, and the second must
 * also cope with its own source as the target. The last tests cover the free copy functions, which
 * reserve a place for the terminator in the same way.
 */
#include "common/util/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

TEST(StringAssign, WrappingBufferKeepsCapacityMinusOneCharacters)
{
    char buf[8];
    // The filler shows that the terminator at index 7 was really written and not just left over
    // from a zeroed array.
    std::memset(buf, 'x', sizeof buf);
    String s(buf, 8);
    s = "properties";
    EXPECT_STREQ("propert", s.c_str());
    EXPECT_EQ(7, s.length());
    EXPECT_EQ('\0', buf[7]);
    EXPECT_FALSE(s.isOwner());
    // Even a text that is too long must not make the String leave the caller's buffer for storage
    // of its own.
    EXPECT_EQ(buf, s.getData());
}

TEST(StringAssign, OwningStringGrowsButNeverShrinks)
{
    String s("abc");
    // The capacity counts the terminator, so three characters need 4 and the eight below need 9.
    EXPECT_EQ(4, s.getCapacity());
    s = "abcdefgh";
    EXPECT_STREQ("abcdefgh", s.c_str());
    EXPECT_EQ(9, s.getCapacity());
    s = "x";
    EXPECT_STREQ("x", s.c_str());
    EXPECT_EQ(9, s.getCapacity());
    // Every assignment clears the whole storage: nothing of the longer text remains behind.
    EXPECT_EQ('\0', s.charAt(2));
}

TEST(StringAssign, SourceInsideOwnStorageSurvivesReallocation)
{
    String s("abcdef");
    // From here on the source is the target's own storage, which an assignment clears before it is
    // filled, so the text has to be saved first. The steps build on each other: "abcdef",
    // characters 2 to 4 "cde", doubled "cdecde", the first two "cd".
    s.assign(s);
    EXPECT_STREQ("abcdef", s.c_str());
    s.substring(s, 2, 5);
    EXPECT_STREQ("cde", s.c_str());
    s.concat(s, s);
    EXPECT_STREQ("cdecde", s.c_str());
    s.left(s, 2);
    EXPECT_STREQ("cd", s.c_str());
}

TEST(StringAssign, NullAndNegativeCountChangeNothing)
{
    String s("keep");
    s.assign(static_cast<const char*>(nullptr));
    // A negative count is ignored as a whole; it neither empties the text nor means the full
    // length.
    s.assign("zzz", -1);
    EXPECT_STREQ("keep", s.c_str());

    String none;
    // Without storage getData() gives null, but c_str() still gives a readable empty text, so
    // callers can print it without a test.
    EXPECT_EQ(nullptr, none.getData());
    EXPECT_STREQ("", none.c_str());
    EXPECT_EQ(0, none.length());
    EXPECT_EQ(0, none.copyTo(nullptr, 4));
}

TEST(StringAssign, CopiesAlwaysOwnTheirStorage)
{
    char buf[6] = "abc";
    const String wrapped(buf, 6);
    String copy(wrapped);
    EXPECT_TRUE(copy.isOwner());
    // Changing the wrapped buffer afterwards shows whether the copy still points into it.
    buf[0] = 'z';
    EXPECT_STREQ("abc", copy.c_str());
    const String moved(std::move(copy));
    // The new String is checked and the moved one is not read again.
    EXPECT_STREQ("abc", moved.c_str());
}

TEST(StringCompare, EqualsNeedsStorageAndAText)
{
    const String none;
    const String abc("abc");
    EXPECT_FALSE(abc.equals(static_cast<const char*>(nullptr)));
    // Having no storage is not the same as being empty: this String equals nothing, not even "",
    // while String("") does.
    EXPECT_FALSE(none.equals(""));
    EXPECT_TRUE(String("").equals(""));
    EXPECT_TRUE(abc == "abc");
    EXPECT_TRUE(abc != "abcd");
    EXPECT_TRUE(abc != "ab");
    EXPECT_TRUE(abc == String("abc"));
    EXPECT_TRUE(abc.equalsIgnoreCase("ABC"));
    EXPECT_FALSE(abc.equalsIgnoreCase("ABCD"));
    EXPECT_FALSE(abc.equalsIgnoreCase(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(none.equalsIgnoreCase(""));
}

TEST(StringAccess, CharAtAndCopyToTestTheCapacity)
{
    const String abc("abc");
    EXPECT_EQ('c', abc.charAt(2));
    // Index 3 is the terminator and still inside the capacity of 4; index 5 and -1 lie outside and
    // give the same '\0', so the result does not tell the cases apart.
    EXPECT_EQ('\0', abc.charAt(3));
    EXPECT_EQ('\0', abc.charAt(5));
    EXPECT_EQ('\0', abc.charAt(-1));

    char out[8];
    std::memset(out, 'x', sizeof out);
    // The terminator is counted, so "abc" gives 4. A destination of 2 limits the result to 2.
    EXPECT_EQ(4, abc.copyTo(out, 8));
    EXPECT_STREQ("abc", out);
    EXPECT_EQ(2, abc.copyTo(out, 2));
}

struct SearchCase {
    const char* what;
    const char* text;
    std::function<int(const String&)> search;
    int expected;
};

TEST(StringSearch, ForwardAndBackwardSearches)
{
    // Forward searches return the first index of a match, backward ones the last: in "abcdcd" the
    // final "cd" starts at 4, but lastIndexOf() gives 5. A match must also end at or before the
    // start index, so starting at 3 gives 3 and starting at 2 gives -1. A start of -1 means the
    // end of the text for backward searches, but finds nothing in forward ones. A start beyond the
    // last character is treated as the end when going backward.
    const SearchCase cases[] = {
        {"indexOf sub", "abcdcd", [](const String& s) { return s.indexOf(String("cd"), 0); }, 2},
        {"indexOf sub from", "abcdcd", [](const String& s) { return s.indexOf(String("cd"), 3); }, 4},
        {"indexOf sub too long", "ab", [](const String& s) { return s.indexOf(String("abc"), 0); }, -1},
        {"indexOf sub at end", "abcd", [](const String& s) { return s.indexOf(String("cd"), 2); }, 2},
        {"indexOf char", "abcdcd", [](const String& s) { return s.indexOf('c', 3); }, 4},
        {"indexOf char absent", "abc", [](const String& s) { return s.indexOf('z', 0); }, -1},
        {"indexOf negative from", "abc", [](const String& s) { return s.indexOf('a', -1); }, -1},
        {"indexOf from at capacity", "abc", [](const String& s) { return s.indexOf('a', 4); }, -1},
        {"indexOf sub without storage", "abc", [](const String& s) { return s.indexOf(String(), 0); }, -1},
        {"findFirstOf", "key = v", [](const String& s) { return s.findFirstOf(String(" ="), 0); }, 3},
        {"findFirstOf none", "key", [](const String& s) { return s.findFirstOf(String(" ="), 0); }, -1},
        {"findFirstNotOf char", "aab", [](const String& s) { return s.findFirstNotOf('a', 0); }, 2},
        {"findFirstNotOf set", " \tx ", [](const String& s) { return s.findFirstNotOf(String("\t "), 0); },
         2},
        {"findFirstNotOf all in set", "  ", [](const String& s) { return s.findFirstNotOf(String(" "), 0); },
         -1},
        {"lastIndexOf sub", "abcdcd", [](const String& s) { return s.lastIndexOf(String("cd"), -1); }, 5},
        {"lastIndexOf sub from", "abcdcd", [](const String& s) { return s.lastIndexOf(String("cd"), 3); }, 3},
        {"lastIndexOf sub before match", "abcdcd",
         [](const String& s) { return s.lastIndexOf(String("cd"), 2); }, -1},
        {"lastIndexOf sub from beyond", "abcdcd",
         [](const String& s) { return s.lastIndexOf(String("cd"), 6); }, 5},
        {"lastIndexOf char", "abcdcd", [](const String& s) { return s.lastIndexOf('c', 3); }, 2},
        {"lastIndexOf char absent", "abc", [](const String& s) { return s.lastIndexOf('z', -1); }, -1},
        {"findLastOf", "a=b c", [](const String& s) { return s.findLastOf(String(" ="), -1); }, 3},
        {"findLastOf from", "a=b c", [](const String& s) { return s.findLastOf(String(" ="), 2); }, 1},
        {"findLastNotOf char", "abxx", [](const String& s) { return s.findLastNotOf('x', -1); }, 1},
        {"findLastNotOf set", "ab \t", [](const String& s) { return s.findLastNotOf(String("\t "), -1); }, 1},
        {"findLastNotOf all in set", " \t",
         [](const String& s) { return s.findLastNotOf(String("\t "), -1); }, -1},
        {"backward in empty text", "", [](const String& s) { return s.lastIndexOf('a', -1); }, -1},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, c.search(String(c.text)));
    }
}

TEST(StringSearch, WithoutStorageEverySearchAnswersMinusOne)
{
    // Has no storage to look into, so each kind of search must answer before it reads a character.
    const String none;
    EXPECT_EQ(-1, none.indexOf('a', 0));
    EXPECT_EQ(-1, none.indexOf(String("a"), 0));
    EXPECT_EQ(-1, none.findFirstOf(String("a"), 0));
    EXPECT_EQ(-1, none.findFirstNotOf('a', 0));
    EXPECT_EQ(-1, none.lastIndexOf('a', -1));
    EXPECT_EQ(-1, none.lastIndexOf(String("a"), -1));
    EXPECT_EQ(-1, none.findLastOf(String("a"), -1));
    EXPECT_EQ(-1, none.findLastNotOf(String("a"), -1));
}

TEST(StringSearch, ForwardSearchStopsAtTheLengthInsideALargerBuffer)
{
    char buf[16] = "ab";
    // The array now holds "ab", a terminator and "ab" again. A search bounded by the capacity of
    // 16 would find the second "ab" at index 3, but the length of 2 has to end it.
    std::memcpy(buf + 3, "ab", 3);  // stale text after the terminator
    const String s(buf, 16);
    EXPECT_EQ(-1, s.indexOf('a', 3));
    EXPECT_EQ(-1, s.indexOf(String("ab"), 1));
}

struct SliceCase {
    const char* what;
    std::function<String()> make;
    const char* expected;
};

TEST(StringSlices, SubstringLeftConcatAndCase)
{
    const String abcdef("abcdef");
    // The end index is exclusive, so (1, 3) gives "bc"; -1 or an end beyond the length means up to
    // the end of the text. A start that is negative, past the end or behind the end index gives an
    // empty result. With concat() the two sides differ: a missing first text counts as empty, but
    // a missing second one makes the whole result empty.
    const SliceCase cases[] = {
        {"substring to end", [&] { return abcdef.substring(2, -1); }, "cdef"},
        {"substring range", [&] { return abcdef.substring(1, 3); }, "bc"},
        {"substring end beyond length", [&] { return abcdef.substring(4, 99); }, "ef"},
        {"substring reversed", [&] { return abcdef.substring(4, 2); }, ""},
        {"substring negative start", [&] { return abcdef.substring(-1, 2); }, ""},
        {"substring start beyond length", [&] { return abcdef.substring(9, -1); }, ""},
        {"left shorter", [&] { return abcdef.left(2); }, "ab"},
        {"left longer", [] { return String("abc").left(10); }, "abc"},
        {"left negative", [&] { return abcdef.left(-1); }, ""},
        {"concat empty first", [] { return String("").concat(String("xyz")); }, "xyz"},
        {"concat no storage first", [] { return String().concat(String("xyz")); }, "xyz"},
        {"concat", [] { return String("ab").concat(String("cdef")); }, "abcdef"},
        {"concat other without storage", [] { return String("ab").concat(String()); }, ""},
        {"toLowerCase", [] { return String("AbC-9\xC9").toLowerCase(); }, "abc-9\xC9"},
        {"toUpperCase", [] { return String("aBc-9\xE9").toUpperCase(); }, "ABC-9\xE9"},
        {"toLowerCase empty", [] { return String("").toLowerCase(); }, ""},
    };
    for (const SliceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary String lives until the comparison is done, so the pointer from c_str()
        // stays valid that long.
        EXPECT_STREQ(c.expected, c.make().c_str());
    }
}

TEST(StringSlices, ResultsIntoAWrappingStringAreCutToItsCapacity)
{
    char buf[5];
    String out(buf, 5);
    // The joined text "abcdef" needs 7 places but the target has 5, so four characters and the
    // terminator remain.
    String("ab").concat(out, String("cdef"));
    EXPECT_STREQ("abcd", out.c_str());

    char small[3];
    String lower(small, 3);
    String("ABCDE").toLowerCase(lower);
    EXPECT_STREQ("ab", lower.c_str());

    // An untouched out keeps its text when nothing is to be written.
    String keep("keep");
    // The range is reversed. The form that returns a String gives an empty one here, while this
    // form leaves its target alone.
    String("abc").substring(keep, 2, 1);
    EXPECT_STREQ("keep", keep.c_str());
}

TEST(StringStorage, AllocateAndReleaseTakeOverOwnership)
{
    char buf[4] = "abc";
    String s(buf, 4);
    s.release();
    EXPECT_EQ(buf, s.getData());  // a wrapping String keeps the caller's buffer
    // Allocating turns the wrapping String into an owning one; from then on it may grow, as the 13
    // characters below require, and the caller's buffer is no longer written.
    s.allocate(10);
    EXPECT_TRUE(s.isOwner());
    EXPECT_EQ(10, s.getCapacity());
    s = "0123456789abc";
    EXPECT_STREQ("0123456789abc", s.c_str());
    EXPECT_STREQ("abc", buf);
    // On an owning String release() drops the storage, which leaves the same state as a String
    // created without a text.
    s.release();
    EXPECT_EQ(nullptr, s.getData());
    EXPECT_EQ(0, s.length());

    // A number sets the capacity and is not turned into text; the new storage starts out empty.
    const String sized(6);
    EXPECT_EQ(6, sized.getCapacity());
    EXPECT_STREQ("", sized.c_str());
}

TEST(CharCopies, CopyCharsNeverWritesBeyondTheDestination)
{
    char dst[6];
    std::memset(dst, '#', sizeof dst);
    // The result is the number of characters without the terminator, and the last byte of dst lies
    // outside the given size as a guard.
    EXPECT_EQ(4, copyChars("abcd", dst, 5));
    EXPECT_STREQ("abcd", dst);
    EXPECT_EQ('#', dst[5]);

    std::memset(dst, '#', sizeof dst);
    // A size of 4 leaves room for three characters, so the text is cut and still terminated.
    EXPECT_EQ(3, copyChars("overlong text", dst, 4));
    EXPECT_STREQ("ove", dst);
    EXPECT_EQ('#', dst[4]);

    // A null source, a size of zero and a null destination all give 0 instead of being used.
    EXPECT_EQ(0, copyChars(nullptr, dst, 4));
    EXPECT_EQ(0, copyChars("x", dst, 0));
    EXPECT_EQ(0, copyChars("x", nullptr, 4));
}

TEST(CharCopies, WideningSignExtendsAndNarrowingKeepsTheLowByte)
{
    char16_t wide[8] = {};
    // Bytes from 0x80 on are taken as negative, so 0x80 becomes 0xFF80 and not 0x0080. Code that
    // compares widened text with real UTF-16 characters has to know this.
    EXPECT_EQ(3, widenChars("a\x80\xFF", wide, 8));
    EXPECT_EQ(u'a', wide[0]);
    EXPECT_EQ(char16_t{0xFF80}, wide[1]);
    EXPECT_EQ(char16_t{0xFFFF}, wide[2]);
    EXPECT_EQ(u'\0', wide[3]);
    EXPECT_EQ(1, widenChars("abc", wide, 2));

    const std::u16string w = toStdWString("x\xE9");
    ASSERT_EQ(2u, w.size());
    EXPECT_EQ(char16_t{0xFFE9}, w[1]);
    // Narrowing drops the upper byte, so 0xFFE9 turns back into 0xE9 and the round trip loses
    // nothing.
    EXPECT_EQ("x\xE9", narrowToStdString(w.c_str()));
    EXPECT_EQ("", toStdString(""));
    EXPECT_EQ("abc", toStdString("abc"));
    EXPECT_EQ("", toStdString(nullptr));
}

TEST(CharCopies, CaseCopiesStopAtTheFirstByteFrom0x80)
{
    char dst[16];
    // The copy ends before the byte 0xE9, and the 'x' after it is lost too. The case methods of
    // String behave differently: they keep such bytes and go on.
    EXPECT_EQ(dst, toUpperCopy(dst, "abc\xE9x", sizeof dst));
    EXPECT_STREQ("ABC", dst);
    EXPECT_EQ(dst, toLowerCopy(dst, "MiXeD-1", sizeof dst));
    EXPECT_STREQ("mixed-1", dst);
    // The size includes the terminator, so 4 allows three characters.
    EXPECT_EQ(dst, toUpperCopy(dst, "abcdef", 4));
    EXPECT_STREQ("ABC", dst);
    // Success returns the destination; null on either side returns null.
    EXPECT_EQ(nullptr, toUpperCopy(nullptr, "a", 4));
    EXPECT_EQ(nullptr, toLowerCopy(dst, nullptr, 4));
}

}  // namespace
