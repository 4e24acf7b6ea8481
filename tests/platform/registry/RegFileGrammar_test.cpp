// Registry files as the registry editor reads them, imported through the store: what the store holds
// afterwards (read back from its own file by a second store), or the line and reason of the refusal.
#include "qtx2gui/platform/registry/RegistryError.h"
#include "qtx2gui/platform/registry/RegistryStore.h"

#include "platform/registry/RegistryTestUtil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The one root the cases are checked under. holds() reads it and starts dump() with an empty path,
// so the root's name does not appear in the expected lines.
const std::string HKCU = "HKEY_CURRENT_USER";

// Makes control bytes visible, so that an embedded NUL counts in comparisons and can be seen in a
// failure message: the bytes 61 00 62 become a\0b. Bytes from 0x20 up, the backslash included, are
// copied unchanged, so the text is for comparing and cannot be turned back into data.
std::string showText(const std::string& data)
{
    std::string out;
    for (const char c : data) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and would pass the
        // test for less than 0x20 below.
        const auto b = static_cast<unsigned char>(c);
        if (b == 0) {
            out += "\\0";
        } else if (b < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The prefix comes from the stored type, so two values with the same bytes but different types do
// not compare equal.
std::string showValue(const RegValue& value)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    for (const char c : value.data()) {
        // The cast comes before the shift because a negative char would give a negative index. The
        // high half goes first: 0x2a gives "2", then "a".
        hex.push_back(DIGITS[static_cast<unsigned char>(c) >> 4]);
        hex.push_back(DIGITS[static_cast<unsigned char>(c) & 0xF]);
    }
    switch (value.type()) {
    case e_regtypeSz:
        return "sz:" + showText(value.data());
    case e_regtypeExpandSz:
        return "expand:" + showText(value.data());
    case e_regtypeMultiSz:
        return "multi:" + showText(value.data());
    case e_regtypeBinary:
        return "hex:" + hex;
    default:
        // Types without a case of their own land here. A value that reads as a number is shown
        // without leading zeros, so dword:0000002a in a file is expected as "dword:2a"; the others
        // show their type number and raw bytes.
        if (const auto number = value.asDword()) {
            // "dword:" with at most eight digits and the terminator takes 15 bytes.
            char text[16];
            std::snprintf(text, sizeof text, "dword:%x", *number);
            return text;
        }
        return "hex(" + std::to_string(value.type()) + "):" + hex;
    }
}

// One line per value ("key|name=value") and per key without values ("key"), paths below HKEY_CURRENT_USER.
void dump(const RegKey& key, const std::string& path, std::vector<std::string>& out)
{
    // A key that has only subkeys gets no line of its own, as it already shows in their paths.
    // That is why the program's top key in SETUP_EXPORT is not among the lines its case expects.
    if (!path.empty() && key.values().empty() && key.subKeys().empty()) {
        out.push_back(path);
    }
    // Values come before subkeys, in the order the key keeps them and not in file order. The
    // expected lists must follow it: a file giving S, D, H, E is expected as D, E, H, S.
    for (const auto& [name, value] : key.values()) {
        out.push_back(path + "|" + name + "=" + showValue(value));
    }
    for (const auto& [name, sub] : key.subKeys()) {
        // The test for an empty path keeps a backslash from leading the names directly below the
        // root.
        dump(*sub, path.empty() ? sub->name() : path + "\\" + sub->name(), out);
    }
}

// Gives an empty list both when the root cannot be read and when it holds nothing. The refusal
// cases rely on this to show that nothing was stored.
std::vector<std::string> holds(RegistryStore& store)
{
    std::vector<std::string> out;
    if (const std::optional<RegKey> root = store.readKey(HKCU)) {
        dump(*root, "", out);
    }
    return out;
}

// One file and its outcome. An empty refusal marks the file as acceptable and has holds compared;
// with a refusal set, holds is not looked at and is written as {}.
struct GrammarCase {
    const char* what;
    std::string text;  // ASCII; imported as 8-bit text and as UTF-16LE with its byte-order mark
    std::vector<std::string> holds;  // what the store holds afterwards, when the file is accepted
    std::string refusal = {};  // else the start of the reason ("line 7: ...")
};

std::string r4(const std::string& body)
{
    return "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\T]\r\n" + body;
}

// The same three lines in front as r4(), but under this header the bytes of hex(1), hex(2) and
// hex(7) are UTF-16LE: 61,00,62,00 is "ab" here, while under REGEDIT4 each byte is a character and
// a 00 between letters is an embedded NUL.
std::string v5(const std::string& body)
{
    return "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\T]\r\n" + body;
}

// The key of the program exported by the registry editor of the original platform: UTF-16LE with its
// byte-order mark (added by the table), CRLF, hex data wrapped after 80 columns.
const std::string SETUP_EXPORT =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Marn\\QTX2_GUI]\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Marn\\QTX2_GUI\\0]\r\n"
    "\"MainBarState\"=hex:0c,00,00,00,e8,03,00,00,01,00,00,00,00,00,00,00,9a,02,00,00,\\\r\n"
    "  e9,03,00,00,00,00,00,00,10,00,00,00,02,00,00,00,00,00,00,00,e8,03,00,00,01,\\\r\n"
    "  00,00,00,ff,ff,ff,ff,00,00,00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Marn\\QTX2_GUI\\0\\ConnOpts]\r\n"
    "\"TCPIPHost\"=\"192.168.1.20\"\r\n"
    "\"TCPIPPort\"=dword:00002742\r\n"
    "\"CommPort\"=dword:00000001\r\n"
    "\"UseTCPIP\"=dword:00000001\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Marn\\QTX2_GUI\\0\\StdCfg]\r\n"
    "\"NumProps\"=dword:00000002\r\n"
    "\"P1\"=\"Freq=1.000000\"\r\n"
    "\"P2\"=\"Mode=2\"\r\n"
    "\"SetupFolder\"=hex(2):25,00,55,00,53,00,45,00,52,00,50,00,52,00,4f,00,46,00,49,\\\r\n"
    "  00,4c,00,45,00,25,00,5c,00,51,00,54,00,58,00,5c,00,53,00,65,00,74,00,75,00,\\\r\n"
    "  70,00,73,00,00,00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Marn\\QTX2_GUI\\AppInstanceOpts]\r\n"
    "\"AppInstancesCode\"=dword:00000001\r\n"
    "\r\n";

// The program's key as dump() prints it, without the root. It must stay above CASES, which is
// built from it: objects in one source file are initialized in the order they are written.
const std::string APP_PATH = "Software\\Marn\\QTX2_GUI";

const GrammarCase CASES[] = {
    // Line ends.
    {"crlf", r4("\"A\"=dword:1\r\n\"B\"=\"x\"\r\n"), {"T|A=dword:1", "T|B=sz:x"}},
    {"lf", "REGEDIT4\n\n[HKEY_CURRENT_USER\\T]\n\"A\"=dword:1\n\"B\"=\"x\"\n", {"T|A=dword:1", "T|B=sz:x"}},
    {"lone cr",
     "REGEDIT4\r\r[HKEY_CURRENT_USER\\T]\r\"A\"=dword:1\r\"B\"=\"x\"\r",
     {"T|A=dword:1", "T|B=sz:x"}},
    {"mixed line ends",
     "REGEDIT4\r[HKEY_CURRENT_USER\\T]\n\"A\"=dword:1\r\n\"H\"=hex:01,\\\r  02\n",
     {"T|A=dword:1", "T|H=hex:0102"}},
    {"lone cr counts lines",
     "REGEDIT4\r\r[HKEY_CURRENT_USER\\T]\r\"A\"=dword:1\r\"B\"=dword:zz\r",
     {},
     "line 5: dword value needs 1 to 8 hexadecimal digits"},
    // Comments.
    {"comment lines",
     r4("; semicolon\r\n# hash\r\n   ; indented\r\n\t# indented\r\n\"A\"=dword:1\r\n#\"B\"=dword:2\r\n"),
     {"T|A=dword:1"}},
    {"comments after complete values",
     r4("\"S\"=\"x;y\" ; said \"so\"\r\n\"D\"=dword:0000002a;tight\r\n\"H\"=hex:01,02 ; c\r\n"
        "\"E\"=hex: ; none\r\n\"Gone\"=dword:1\r\n\"Gone\"=- ; deleted\r\n"
        "[HKEY_CURRENT_USER\\T\\Sub]   ; after the key\r\n@=\"d\"\t;tab\r\n"),
     {"T|D=dword:2a", "T|E=hex:", "T|H=hex:0102", "T|S=sz:x;y", "T\\Sub|=sz:d"}},
    {"comments inside wrapped hex",
     r4("\"H\"=hex:01,02,\\\r\n; a comment\r\n  # another\r\n  03,04,\\ ; after the backslash\r\n    05\r\n"),
     {"T|H=hex:0102030405"}},
    {"hash after a value is no comment",
     r4("\"A\"=dword:1 # no\r\n"),
     {},
     "line 4: dword value needs 1 to 8 hexadecimal digits"},
    {"text after a string", r4("\"A\"=\"x\" y\r\n"), {}, "line 4: text after the string value"},
    {"text after a key",
     r4("[HKEY_CURRENT_USER\\T\\X] junk\r\n"),
     {},
     "line 4: text after the key's closing ']'"},
    // Wrapped hex values.
    {"wrapped hex with blanks",
     r4("\"H\"=hex(3):01, 02 ,\\\r\n\t 03\r\n\"A\"=dword:1\r\n"),
     {"T|A=dword:1", "T|H=hex:010203"}},
    {"backslash without comma",
     r4("\"A\"=dword:1\r\n\"H\"=hex:01,02\\\r\n  03\r\n"),
     {},
     "line 5: '\\' without ',' before it in hex data"},
    {"backslash without bytes", r4("\"H\"=hex:\\\r\n  01\r\n"), {}, "line 4: '\\' without ','"},
    {"line holding only a backslash",
     r4("\"A\"=dword:1\r\n\"H\"=hex:01,\\\r\n  \\\r\n  02\r\n"),
     {},
     "line 6: line holding only '\\' where hex data should go on (in the hex value of line 5)"},
    {"blank line inside wrapped hex",
     r4("\"A\"=dword:1\r\n\"H\"=hex:01,\\\r\n\r\n  02\r\n"),
     {},
     "line 6: blank line where hex data should go on (in the hex value of line 5)"},
    {"statement where hex should go on",
     r4("\"A\"=dword:1\r\n\"H\"=hex:01,\\\r\n\"B\"=dword:2\r\n"),
     {},
     "line 6: expected hex bytes where hex data should go on"},
    {"bad byte on a continued line",
     r4("\"H\"=hex:01,\\\r\n  02,zz\r\n"),
     {},
     "line 5: bad byte \"zz\" in hex data (in the hex value of line 4)"},
    {"file ends inside wrapped hex",
     r4("\"A\"=dword:1\r\n\"H\"=hex:01,\\"),
     {},
     "line 5: the file ends where hex data should go on"},
    {"trailing comma", r4("\"H\"=hex:01,02,\r\n"), {}, "line 4: hex data ends with ','"},
    {"text after the backslash",
     r4("\"H\"=hex:01,\\ 02\r\n  03\r\n"),
     {},
     "line 4: text after the '\\' that continues hex data"},
    {"bytes without comma", r4("\"H\"=hex:01 02\r\n"), {}, "line 4: expected ',' between the bytes"},
    // Text values: every byte is kept, those after an embedded NUL too.
    {"hex(1) with embedded NUL, 8-bit text", r4("\"T\"=hex(1):61,00,62,63,00\r\n"), {"T|T=sz:a\\0bc"}},
    {"hex(2) with embedded NUL, UTF-16 text",
     v5("\"T\"=hex(2):25,00,41,00,25,00,00,00,62,00,00,00\r\n"),
     {"T|T=expand:%A%\\0b"}},
    {"hex(1) without terminator", v5("\"T\"=hex(1):61,00,62,00\r\n"), {"T|T=sz:ab"}},
    {"empty hex(1) and hex(2)", v5("\"T\"=hex(1):\r\n\"X\"=hex(2):00,00\r\n"), {"T|T=sz:", "T|X=expand:"}},
    {"hex(7) strings after an empty one",
     v5("\"L\"=hex(7):6f,00,00,00,00,00,74,00,00,00,00,00\r\n"),
     {"T|L=multi:o\\0\\0t"}},
    {"odd UTF-16 text", v5("\"T\"=hex(1):61,00,62\r\n"), {}, "line 4: hex(1) text is not valid UTF-16"},
    // The store's own decisions.
    {"unknown escapes stay as written",
     r4("\"S\"=\"a\\nb\\tc\\\\d\\\"e\\x\"\r\n"),
     {"T|S=sz:a\\nb\\tc\\d\"e\\x"}},
    {"key name runs to the last bracket",
     r4("[HKEY_CURRENT_USER\\T\\a]b]\r\n\"A\"=dword:1\r\n"),
     {"T\\a]b|A=dword:1"}},
    {"empty key name",
     r4("\"A\"=dword:1\r\n[HKEY_CURRENT_USER\\T\\\\X]\r\n"),
     {},
     "line 5: registry key path \"HKEY_CURRENT_USER\\T\\\\X\" has an empty key name"},
    {"key path ending in a backslash", r4("[HKEY_CURRENT_USER\\T\\]\r\n"), {}, "line 4: registry key path"},
    {"control character in a key",
     r4("[HKEY_CURRENT_USER\\T\\a\x01z]\r\n"),
     {},
     "line 4: registry key path \"HKEY_CURRENT_USER\\T\\a\x01z\" holds a control character"},
    {"tab in a key", r4("[HKEY_CURRENT_USER\\T\\a\tz]\r\n"), {}, "line 4: registry key path"},
    {"windows 3.1 format",
     "REGEDIT\r\nHKEY_CLASSES_ROOT\\.qtx = QTX.Setup\r\n",
     {},
     "line 1: the Windows 3.1 registry format (\"REGEDIT\") cannot be read"},
    {"no header", "[HKEY_CURRENT_USER\\T]\r\n\"A\"=dword:1\r\n", {}, "line 1: not a registry file"},
    // A setup exported by the registry editor.
    {"setup export",
     SETUP_EXPORT,
     {APP_PATH +
          "\\0|MainBarState=hex:0c000000e803000001000000000000009a020000e9030000000000001000000002000000"
          "00000000e803000001000000ffffffff000000",
      APP_PATH + "\\0\\ConnOpts|CommPort=dword:1", APP_PATH + "\\0\\ConnOpts|TCPIPHost=sz:192.168.1.20",
      APP_PATH + "\\0\\ConnOpts|TCPIPPort=dword:2742", APP_PATH + "\\0\\ConnOpts|UseTCPIP=dword:1",
      APP_PATH + "\\0\\StdCfg|NumProps=dword:2", APP_PATH + "\\0\\StdCfg|P1=sz:Freq=1.000000",
      APP_PATH + "\\0\\StdCfg|P2=sz:Mode=2",
      APP_PATH + "\\0\\StdCfg|SetupFolder=expand:%USERPROFILE%\\QTX\\Setups",
      APP_PATH + "\\AppInstanceOpts|AppInstancesCode=dword:1"}},
};

// GoogleTest takes only letters, digits and underscores in these names, and each must be unique
// within the suite. "lone cr" becomes "lone_cr"; two descriptions that differ only in punctuation
// would clash.
std::string testName(const char* what)
{
    std::string name;
    for (const char* c = what; *c != '\0'; ++c) {
        // std::isalnum is undefined for negative values other than EOF, hence the cast.
        name.push_back(std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
    }
    return name;
}

class RegFileGrammarTest : public testing::TestWithParam<GrammarCase> {};

}  // namespace

// Imports the case into an empty store and then takes one of two paths: an accepted file must
// leave exactly the expected lines, a refused one must give the expected reason and leave nothing.
TEST_P(RegFileGrammarTest, ImportHoldsOrRefusesWithLineAndReason)
{
    const GrammarCase& c = GetParam();
    // The encoding of the file must not change the outcome, line numbers included, so both rounds
    // share one expectation. The trace tells which round failed.
    for (const bool utf16 : {false, true}) {
        SCOPED_TRACE(utf16 ? "UTF-16LE" : "8-bit");
        // A new folder for each round; with a shared one, the second round would start from the
        // store file the first one wrote.
        TempDir dir;
        const std::string file = dir.file("case.reg");
        writeFileBytes(file, utf16 ? utf16leWithBom(c.text) : c.text);
        RegistryStore store(dir.file("registry.reg"));
        // Stays empty when the import returns normally, so empty means accepted. Exceptions of
        // other types are not caught and fail the test.
        std::string refusal;
        try {
            store.importFile(file);
        } catch (const RegistryError& e) {
            refusal = e.what();
        }
        if (c.refusal.empty()) {
            EXPECT_EQ("", refusal);
            // The second store has only the file to go by, so data that merely sat in the memory
            // of the first would be missed here.
            RegistryStore again(dir.file("registry.reg"));
            EXPECT_EQ(c.holds, holds(again));
        } else {
            const std::string prefix = "cannot import \"" + file + "\": ";
            // Only the start is compared, as the cases give just the beginning of a reason. If a
            // bad file is accepted, the right side is empty and the comparison fails.
            EXPECT_EQ(prefix + c.refusal, refusal.substr(0, prefix.size() + c.refusal.size())) << refusal;
            EXPECT_TRUE(refusal.ends_with("; nothing was imported")) << refusal;
            EXPECT_EQ(std::vector<std::string>(), holds(store));
        }
    }
}

// Naming the tests after their descriptions lets a single row be run by filter, for example
// Files/RegFileGrammarTest.ImportHoldsOrRefusesWithLineAndReason/lone_cr.
INSTANTIATE_TEST_SUITE_P(Files, RegFileGrammarTest, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<GrammarCase>& info) {
                             return testName(info.param.what);
                         });
