/*
 * Checks the registry text format in memory, with no store and no file on disk. A key tree is
 * formatted to text, text is parsed into entries and a list of errors, and the entries are applied
 * to a root key that is then searched. Parsing does not stop at the first bad line, so errors and
 * usable entries can come back together. Tests of good input go through parseKey(), which expects
 * no errors; tests of bad input call the parser themselves and look at both results.
 */
#include "qtx2gui/platform/registry/RegFile.h"

#include "platform/registry/RegistryTestUtil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// Serves both as the path that format() writes for the top key and as the path under which the
// parsed key is looked up again.
const std::string KEY = "HKEY_CURRENT_USER\\Software\\Marn\\QTX2_GUI";

// Multiples of 7 cut to a byte: 0, 7, 14 and so on to 252, then 3. As 7 is odd, the first 256 are
// all different, so a lost or swapped byte shows, and 300 bytes cover every byte value.
std::vector<std::uint8_t> counting(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    }
    return bytes;
}

// Returns a copy, since the tree it was found in ends with this call. A key that was not found
// comes back as a stand-alone key named "<missing>", so callers fail on their own checks instead
// of following a null pointer.
RegKey parseKey(const std::string& text, const std::string& path)
{
    const RegFileContent content = RegFile::parse(text);
    // Comparing with an empty list, not just testing for emptiness, prints the unexpected
    // messages. The ASSERT form cannot be used in a function that returns a value.
    EXPECT_EQ(std::vector<std::string>(), content.errors);
    RegKey root;
    RegFile::apply(content.entries, root);
    const RegKey* key = root.findKey(path);
    return key != nullptr ? *key : RegKey("<missing>");
}

}  // namespace

// Pins the output byte for byte. The keys and values are set in another order than they are
// written: TCPIPHost comes before CommPort here but after it in the text, and the default value,
// set last, leads its section as "@".
TEST(RegFileTest, WritesRegedit4TextThatPeersRead)
{
    RegKey app("QTX2_GUI");
    // Also creates the key "0" on the way, which is why the expected text has a section for it
    // with no values.
    RegKey& conn = app.createKey("0\\ConnOpts");
    conn.setValue("TCPIPHost", RegValue::fromString("my \"host\" C:\\x"));
    conn.setValue("CommPort", RegValue::fromDword(1));
    conn.setValue("TCPIPPort", RegValue::fromDword(10050));
    app.createKey("AppInstanceOpts").setValue("AppInstancesCode", RegValue::fromDword(0xFFFFFFFFu));
    app.setValue("", RegValue::fromString("default"));

    const std::string expected = "REGEDIT4\r\n"
                                 "\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Marn\\QTX2_GUI]\r\n"
                                 "@=\"default\"\r\n"
                                 "\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Marn\\QTX2_GUI\\0]\r\n"
                                 "\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Marn\\QTX2_GUI\\0\\ConnOpts]\r\n"
                                 "\"CommPort\"=dword:00000001\r\n"
                                 "\"TCPIPHost\"=\"my \\\"host\\\" C:\\\\x\"\r\n"
                                 "\"TCPIPPort\"=dword:00002742\r\n"
                                 "\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Marn\\QTX2_GUI\\AppInstanceOpts]\r\n"
                                 "\"AppInstancesCode\"=dword:ffffffff\r\n"
                                 "\r\n";
    EXPECT_EQ(expected, RegFile::format(app, KEY));
}

// Formats and parses one tree and compares the whole of it, so a change of type, length, name or
// nesting in either direction shows up.
TEST(RegFileTest, EveryValueKindSurvivesWriteAndRead)
{
    RegKey key("QTX2_GUI");
    key.setValue("", RegValue::fromString("default value"));
    key.setValue("Zero", RegValue::fromDword(0));
    key.setValue("Max", RegValue::fromDword(0xFFFFFFFFu));
    key.setValue("Empty", RegValue::fromString(""));
    // The data is a\b"c\\" ;x. If the quote after the two backslashes were taken as the end of the
    // string, the rest would read as a comment.
    key.setValue("Escapes", RegValue::fromString("a\\b\"c\\\\\" ;x"));
    // Written without escaping, the last backslash would turn the closing quote into part of the
    // string.
    key.setValue("TrailingBackslash", RegValue::fromString("C:\\"));
    key.setValue("Lines", RegValue::fromString("one\r\ntwo\nthree"));
    key.setValue("Utf8", RegValue::fromString("Zo\xC3\xAB \xE2\x82\xAC"));
    key.setValue("Name with \"quotes\" and \\", RegValue::fromDword(7));
    key.setValue("NoBytes", RegValue::fromBinary({}));
    key.setValue("Bytes", RegValue::fromBinary({0x00, 0x01, 0xFF}));
    key.setValue("ManyBytes", RegValue::fromBinary(counting(300)));
    key.setValue("Expand", RegValue(e_regtypeExpandSz, "%HOME%\\x"));
    // The length is given because a plain literal would end at its first NUL: 5 + 1 + 6 + 1 + 5 =
    // 18 bytes.
    key.setValue("Multi", RegValue(e_regtypeMultiSz, std::string("first\0second\0third", 18)));
    key.setValue("Qword", RegValue(e_regtypeQword, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)));
    key.setValue("None", RegValue(e_regtypeNone, std::string("\x00\x10", 2)));
    // Two bytes do not fill a dword, yet both the type and the short length must come back.
    key.setValue("ShortDword", RegValue(e_regtypeDword, std::string("\x01\x02", 2)));
    key.createKey("0\\Deep\\Er").setValue("X", RegValue::fromDword(3));
    // With neither values nor subkeys, this key can survive only through its own section line.
    key.createKey("1\\EmptyKey");

    EXPECT_EQ(key, parseKey(RegFile::format(key, KEY), KEY));
}

TEST(RegFileTest, LongHexDataIsWrappedWithContinuationLines)
{
    RegKey key("K");
    key.setValue("Block", RegValue::fromBinary(counting(200)));
    const std::string text = RegFile::format(key, "HKEY_CURRENT_USER\\K");

    std::size_t continued = 0;
    std::size_t start = 0;
    // Takes one line at a time, up to the next CR LF, and then steps over both characters.
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        // Must stop the test: npos + 2 wraps around to 1, and the loop would start over from
        // there.
        ASSERT_NE(std::string::npos, end) << "every line ends with CR LF";
        const std::string line = text.substr(start, end - start);
        EXPECT_LE(line.size(), 80u) << line;
        // The split is made at CR LF pairs only, so a bare line feed would be left inside a line.
        EXPECT_EQ(std::string::npos, line.find('\n')) << line;
        if (!line.empty() && line.back() == '\\') {
            ++continued;
            EXPECT_EQ("  ", text.substr(end + 2, 2)) << "continuation lines are indented";
        }
        start = end + 2;
    }
    // 200 bytes need 599 characters as two digits each with commas between. At 80 a line that is
    // at least 8 lines, so at least 7 of them are continued.
    EXPECT_GT(continued, 5u);
    EXPECT_EQ(key, parseKey(text, "HKEY_CURRENT_USER\\K"));
}

TEST(RegFileTest, ReadsUtf8WithBomAndBareLineFeeds)
{
    const std::string text =
        "\xEF\xBB\xBFREGEDIT4\n\n; a comment\n[HKEY_CURRENT_USER\\A]\n\"S\" = \"x\"\n\"D\"=DWORD:2a\n"
        "\"B\"=hex:01, 02 ,\\\n   03\n";
    const RegKey key = parseKey(text, "HKEY_CURRENT_USER\\A");
    ASSERT_NE(nullptr, key.findValue("S"));
    EXPECT_EQ(std::optional<std::string>("x"), key.findValue("S")->asString());
    // Asks for "d" although the file says "D", which also checks that lookup ignores case; 0x2a is
    // 42.
    EXPECT_EQ(std::optional<std::uint32_t>(42), key.findValue("d")->asDword());
    EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3}), key.findValue("B")->bytes());
}

TEST(RegFileTest, Version5TextValuesAreUtf16)
{
    // hex(1) "é😀" as UTF-16LE with its terminator: é, then a surrogate pair.
    const std::string text =
        utf16leWithBom("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n"
                       "\"T\"=hex(1):e9,00,3d,d8,00,de,00,00\r\n");
    const RegKey key = parseKey(text, "HKEY_CURRENT_USER\\A");
    ASSERT_NE(nullptr, key.findValue("T"));
    // The units are 00E9, D83D, DE00 and the terminator. The pair gives 10000 + (3D << 10) + 200 =
    // 1F600 in hexadecimal, which takes four bytes in UTF-8.
    EXPECT_EQ(std::optional<std::string>("\xC3\xA9\xF0\x9F\x98\x80"), key.findValue("T")->asString());
}

// The second section names the same key and value in other letter cases. It must update the first,
// not add to it: the spelling seen first stays, the data read last wins.
TEST(RegFileTest, KeyAndValueNamesIgnoreCase)
{
    const std::string text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\App]\r\n\"Value\"=dword:1\r\n\r\n"
                             "[hkey_current_user\\SOFTWARE\\app]\r\n\"VALUE\"=dword:2\r\n";
    RegKey root;
    RegFile::apply(RegFile::parse(text).entries, root);
    const RegKey* key = root.findKey("HKEY_CURRENT_USER\\Software\\App");
    ASSERT_NE(nullptr, key);
    EXPECT_EQ("App", key->name());
    ASSERT_EQ(1u, key->values().size());
    EXPECT_EQ("Value", key->values().begin()->first);
    EXPECT_EQ(std::optional<std::uint32_t>(2), key->values().begin()->second.asDword());
}

struct BadFile {
    const char* what;
    std::string bytes;
    const char* error;  // start of the first error
};

class RegFileBadInputTest : public testing::TestWithParam<BadFile> {};

// The first error must start as expected, and entries from readable lines must still be usable.
TEST_P(RegFileBadInputTest, ReportsTheLineAndKeepsTheRest)
{
    const BadFile& bad = GetParam();
    const RegFileContent content = RegFile::parse(bad.bytes);
    // Ends the test here if there are no errors, because front() on an empty vector is undefined.
    ASSERT_FALSE(content.errors.empty()) << bad.what;
    EXPECT_EQ(bad.error, content.errors.front().substr(0, std::string(bad.error).size()))
        << content.errors.front();

    // The lines that could be read are still there.
    RegKey root;
    RegFile::apply(content.entries, root);
    const RegKey* key = root.findKey("HKEY_CURRENT_USER\\Good");
    if (bad.bytes.find("\"Kept\"") != std::string::npos) {
        ASSERT_NE(nullptr, key) << bad.what;
        EXPECT_NE(nullptr, key->findValue("Kept")) << bad.what;
    }
}

const std::string GOOD = "[HKEY_CURRENT_USER\\Good]\r\n\"Kept\"=dword:1\r\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, RegFileBadInputTest,
    testing::Values(
        BadFile{"empty", "", "the file is empty"},
        BadFile{"no header", "[HKEY_CURRENT_USER\\Good]\r\n\"Kept\"=dword:1\r\n",
                "line 1: not a registry file"},
        BadFile{"no closing bracket", "REGEDIT4\r\n[HKEY_CURRENT_USER\\A\r\n" + GOOD,
                "line 2: key line without"},
        BadFile{"unknown root key", "REGEDIT4\r\n[HKEY_NOWHERE\\A]\r\n" + GOOD,
                "line 2: key \"HKEY_NOWHERE\\A\""},
        BadFile{"empty key name", "REGEDIT4\r\n[HKEY_CURRENT_USER\\\\A]\r\n" + GOOD,
                "line 2: registry key path"},
        BadFile{"value outside a key", "REGEDIT4\r\n\"a\"=dword:1\r\n" + GOOD, "line 2: value outside a key"},
        BadFile{"value after a deleted key", "REGEDIT4\r\n[-HKEY_CURRENT_USER\\A]\r\n\"a\"=\"x\"\r\n" + GOOD,
                "line 3: value outside a key"},
        BadFile{"dword too long", "REGEDIT4\r\n" + GOOD + "\"a\"=dword:123456789\r\n", "line 4: dword value"},
        BadFile{"dword not hex", "REGEDIT4\r\n" + GOOD + "\"a\"=dword:xyz\r\n", "line 4: dword value"},
        BadFile{"bad hex byte", "REGEDIT4\r\n" + GOOD + "\"a\"=hex:01,zz\r\n", "line 4: bad byte \"zz\""},
        BadFile{"three-digit byte", "REGEDIT4\r\n" + GOOD + "\"a\"=hex:100\r\n", "line 4: bad byte \"100\""},
        BadFile{"bad hex type", "REGEDIT4\r\n" + GOOD + "\"a\"=hex(q):00\r\n", "line 4: hex(n) needs"},
        BadFile{"unterminated string", "REGEDIT4\r\n" + GOOD + "\"a\"=\"open\r\n",
                "line 4: string value without"},
        BadFile{"unterminated name", "REGEDIT4\r\n" + GOOD + "\"a=1\r\n", "line 4: value name without"},
        BadFile{"no equals sign", "REGEDIT4\r\n" + GOOD + "\"a\" \"b\"\r\n", "line 4: expected '='"},
        BadFile{"text after string", "REGEDIT4\r\n" + GOOD + "\"a\"=\"x\" y\r\n",
                "line 4: text after the string"},
        BadFile{"unknown data", "REGEDIT4\r\n" + GOOD + "\"a\"=qword:1\r\n", "line 4: unknown value data"},
        BadFile{"garbage line", "REGEDIT4\r\n" + GOOD + "garbage\r\n", "line 4: expected a [key]"},
        BadFile{
            "odd UTF-16 text bytes",
            utf16leWithBom("Windows Registry Editor Version 5.00\r\n" + GOOD + "\"a\"=hex(1):41,00,42\r\n"),
            "line 4: hex(1) text is not valid UTF-16"},
        BadFile{"unpaired surrogate", utf16leWithBom("REGEDIT4\r\n" + GOOD) + std::string("\x00\xD8", 2),
                "the file is not valid UTF-16"}),
    [](const testing::TestParamInfo<BadFile>& info) {
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c) {
            name.push_back(std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
        }
        return name;
    });

// One long key line of a stray file must not nest keys without end.
TEST(RegFileTest, KeyPathsNestAtMost512Keys)
{
    // The last depth that is accepted and the first that is not.
    for (const std::size_t depth : {512u, 513u}) {
        std::string path = "HKEY_CURRENT_USER";
        // Starts at 1 because the root counts as a key: depth 512 is the root and 511 times "\k".
        for (std::size_t i = 1; i < depth; ++i) {
            path += "\\k";
        }
        const RegFileContent content = RegFile::parse("REGEDIT4\r\n[" + path + "]\r\n\"V\"=dword:1\r\n");
        if (depth == 512) {
            EXPECT_EQ(std::vector<std::string>(), content.errors);
        } else {
            ASSERT_EQ(2u, content.errors.size());
            // The path is 17 + 2 * 512 = 1041 characters long here; the message quotes the first
            // 100 and then dots.
            EXPECT_EQ("line 2: registry key path \"" + path.substr(0, 100) + "...\" is deeper than 512 keys",
                      content.errors[0]);
            // The refused key line leaves no key open, so the value after it is reported as well.
            EXPECT_EQ("line 3: value outside a key", content.errors[1]);
        }
    }
}
