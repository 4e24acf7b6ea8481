/*
 * Exercises the registry store and the profile layer on top of it against real files in temporary
 * folders. Most checks write through one object and read through a second store on the same path,
 * so that the value must have passed through the file and not through memory. The fixture gives a
 * test a store whose file does not exist yet. Sections given to the profile are relative to the
 * application key, while the store takes full key paths, and the tests use both to compare the two
 * views. The last two tests stand outside the fixture and cover the default path and the file
 * replacement that readers rely on to notice changes.
 */
#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegFs.h"
#include "qtx2gui/platform/registry/RegistryError.h"
#include "qtx2gui/platform/registry/RegistryStore.h"

#include "platform/registry/RegistryTestUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The key below which the profile's sections land: section "0\A" is the store's key APP + "\0\A".
// The doubled backslashes are C++ escapes, the path itself has single ones.
const std::string APP = "HKEY_CURRENT_USER\\Software\\Marn\\QTX2_GUI";

// Members are built in the order of declaration, and each needs the one before it: the path lies
// in the folder, the store takes the path, the profile takes the store. Reordering them would hand
// an unbuilt member to the next. Destruction runs the other way, so the folder outlives the store.
class RegistryStoreTest : public testing::Test {
protected:
    TempDir dir_;
    // Folders that do not exist yet: the first write creates them.
    std::string path_ = dir_.file("config/qtx2gui/registry.reg");
    RegistryStore store_{path_};
    AppProfile profile_{store_};
};

// Runs the action and turns a RegistryError into its message, for checks on the wording. Any other
// exception type passes through and fails the test. "no error" contains none of the wanted texts,
// so an action that wrongly succeeds fails the check too.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const RegistryError& e) {
        return e.what();
    }
    return "no error";
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Makes repeatable test bytes: byte i is i * 13 + 1 cut to 8 bits, so 1, 14, 27 and so on, with i
// = 20 giving 261 - 256 = 5. As 13 is odd, the pattern repeats only after 256 bytes, and a blob of
// 300 holds every byte value.
std::vector<std::uint8_t> blobBytes(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 13 + 1);
    }
    return bytes;
}

}  // namespace

TEST_F(RegistryStoreTest, ValuesOfEveryKindSurviveTheFile)
{
    // The negative numbers and both limits must come back with their sign, although the file holds
    // an integer as an unsigned dword.
    const std::vector<int> ints = {0, 1, -1, 10050, INT_MAX, INT_MIN};
    // Each string strains the file's syntax in its own way: nothing at all, quotes and backslashes
    // that need escapes, a line break inside a value, UTF-8 beyond ASCII, and the characters that
    // mark keys, values and comments.
    const std::vector<std::string> strings = {
        "", "localhost", "C:\\Data\\x \"q\"", "line1\r\nline2", "Zo\xC3\xAB", "=;[]@"};
    const std::vector<std::vector<std::uint8_t>> blobs = {{}, {0, 1, 255}, blobBytes(300)};
    for (std::size_t i = 0; i < ints.size(); ++i) {
        ASSERT_TRUE(profile_.writeProfileInt("0\\Ints", numbered("I", i), ints[i]));
    }
    for (std::size_t i = 0; i < strings.size(); ++i) {
        ASSERT_TRUE(profile_.writeProfileString("0\\Strings", numbered("S", i), strings[i]));
    }
    for (std::size_t i = 0; i < blobs.size(); ++i) {
        ASSERT_TRUE(profile_.writeProfileBinary("0\\Blobs", numbered("B", i), blobs[i]));
    }

    // A second store on the same file reads everything back from the file.
    RegistryStore again(path_);
    AppProfile reader(again);
    for (std::size_t i = 0; i < ints.size(); ++i) {
        // The default 12345 is not among the stored numbers, so a value that got lost cannot pass.
        // The string loop does the same with "default", which also tells a stored empty string
        // from an absent one.
        EXPECT_EQ(ints[i], reader.getProfileInt("0\\Ints", numbered("I", i), 12345)) << i;
    }
    for (std::size_t i = 0; i < strings.size(); ++i) {
        EXPECT_EQ(strings[i], reader.getProfileString("0\\Strings", numbered("S", i), "default")) << i;
    }
    for (std::size_t i = 0; i < blobs.size(); ++i) {
        // Filled beforehand to show that a successful read replaces the contents: for the empty
        // blob the two bytes must be gone.
        std::vector<std::uint8_t> bytes = {9, 9};
        EXPECT_TRUE(reader.getProfileBinary("0\\Blobs", numbered("B", i), bytes)) << i;
        EXPECT_EQ(blobs[i], bytes) << i;
    }
    // 33 is the length of the expected text: 12 for the header line and the blank line, 19 for the
    // bracketed key and 2 for its line end. The parent key gets a line of its own although it
    // holds no values.
    EXPECT_EQ("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER]\r\n", readFileBytes(path_).substr(0, 33));
}

TEST_F(RegistryStoreTest, MissingValuesGiveTheDefaults)
{
    EXPECT_EQ(10050, profile_.getProfileInt("0\\ConnOpts", "TCPIPPort", 10050));
    EXPECT_EQ(-3, profile_.getProfileInt("AppInstanceOpts", "AppInstancesCode", -3));
    EXPECT_EQ("", profile_.getProfileString("0\\ConnOpts", "TCPIPHost"));
    EXPECT_EQ("dflt", profile_.getProfileString("0\\ConnOpts", "TCPIPHost", "dflt"));
    std::vector<std::uint8_t> bytes = {1};
    // A failed binary read reports false and leaves the caller's bytes as they were, which the
    // next check relies on.
    EXPECT_FALSE(profile_.getProfileBinary("0\\ConnOpts", "Block", bytes));
    EXPECT_EQ(std::vector<std::uint8_t>{1}, bytes);
    // Reading creates nothing.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("config")));

    // A value of another kind reads as absent, as the profile of the original platform does.
    ASSERT_TRUE(profile_.writeProfileString("0\\ConnOpts", "Text", "17"));
    ASSERT_TRUE(profile_.writeProfileInt("0\\ConnOpts", "Number", 17));
    // Both values stand for 17, so a conversion between text and number would show as 17 in place
    // of the defaults 5 and "d".
    EXPECT_EQ(5, profile_.getProfileInt("0\\ConnOpts", "Text", 5));
    EXPECT_EQ("d", profile_.getProfileString("0\\ConnOpts", "Number", "d"));
    EXPECT_FALSE(profile_.getProfileBinary("0\\ConnOpts", "Number", bytes));
}

TEST_F(RegistryStoreTest, SectionsNestBelowTheApplicationKey)
{
    EXPECT_EQ("3\\TriggerOpts", AppProfile::instanceSection(3, "TriggerOpts"));
    ASSERT_TRUE(profile_.writeProfileInt(AppProfile::instanceSection(3, "TriggerOpts"), "Level", 30));
    ASSERT_TRUE(profile_.writeProfileInt(AppProfile::instanceSection(0, "TriggerOpts"), "Level", 0));
    ASSERT_TRUE(profile_.writeProfileInt("AppInstanceOpts", "AppInstancesCode", 5));

    EXPECT_EQ(30, profile_.getProfileInt("3\\TriggerOpts", "Level", -1));
    // The stored 0 is read with the default -1, which tells a real zero from a missing value. It
    // also shows that instance 3 did not overwrite instance 0.
    EXPECT_EQ(0, profile_.getProfileInt("0\\TriggerOpts", "Level", -1));
    EXPECT_EQ(std::optional<RegValue>(RegValue::fromDword(30)),
              store_.getValue(APP + "\\3\\TriggerOpts", "Level"));
    // Nobody wrote to key 3 itself; it came into being as the parent of its TriggerOpts section.
    EXPECT_TRUE(store_.readKey(APP + "\\3").has_value());
    EXPECT_EQ(std::optional<RegValue>(RegValue::fromDword(5)),
              store_.getValue(APP + "\\AppInstanceOpts", "AppInstancesCode"));
    const std::string text = readFileBytes(path_);
    // The leading line break pins the header to the start of a line, and the value must follow at
    // once. A dword is written as eight lower-case hexadecimal digits, so 30 becomes 0000001e.
    EXPECT_TRUE(contains(text, "\r\n[" + APP + "\\3\\TriggerOpts]\r\n\"Level\"=dword:0000001e\r\n")) << text;
    EXPECT_TRUE(
        contains(text, "\r\n[" + APP + "\\AppInstanceOpts]\r\n\"AppInstancesCode\"=dword:00000005\r\n"))
        << text;
}

TEST_F(RegistryStoreTest, DeletesValuesAndSections)
{
    ASSERT_TRUE(profile_.writeProfileInt("0\\A", "X", 1));
    ASSERT_TRUE(profile_.writeProfileInt("0\\A", "Y", 2));
    ASSERT_TRUE(profile_.writeProfileInt("0\\A\\Sub", "Z", 3));
    ASSERT_TRUE(profile_.writeProfileInt("0\\B", "X", 4));

    EXPECT_TRUE(profile_.deleteProfileValue("0\\A", "X"));
    EXPECT_TRUE(profile_.deleteProfileValue("0\\A", "X")) << "an absent value is no failure";
    EXPECT_EQ(-1, profile_.getProfileInt("0\\A", "X", -1));
    EXPECT_EQ(2, profile_.getProfileInt("0\\A", "Y", -1));

    // Takes the whole subtree with it: A\Sub must be gone as well, while the sibling B keeps its
    // value. The second store proves that the file was changed too.
    EXPECT_TRUE(store_.deleteKey(APP + "\\0\\A"));
    RegistryStore again(path_);
    EXPECT_FALSE(again.readKey(APP + "\\0\\A").has_value());
    EXPECT_FALSE(again.readKey(APP + "\\0\\A\\Sub").has_value());
    EXPECT_EQ(std::optional<RegValue>(RegValue::fromDword(4)), again.getValue(APP + "\\0\\B", "X"));
    // Deleting an absent key returns false, whereas deleting an absent profile value counts as
    // success.
    EXPECT_FALSE(again.deleteKey(APP + "\\0\\A"));
}

TEST_F(RegistryStoreTest, UpdateWritesSeveralChangesOnceOrNothing)
{
    // The callback gets the root key and changes it directly; the changes can be read through the
    // store once update has returned.
    store_.update([](RegKey& root) {
        RegKey& key = root.createKey(APP + "\\0\\Batch");
        for (int i = 0; i < 30; ++i) {
            key.setValue(numbered("V", i), RegValue::fromDword(static_cast<std::uint32_t>(i)));
        }
        return true;
    });
    EXPECT_EQ(29, profile_.getProfileInt("0\\Batch", "V29", -1));

    const std::string before = readFileBytes(path_);
    // The lambda sets V0 to 99 before it throws, so there is a change to discard. The exception
    // reaches the caller with its own type, and V0 must still read 0. The return type is spelled
    // out because a body that only throws would be deduced as void.
    EXPECT_THROW(store_.update([](RegKey& root) -> bool {
        root.createKey(APP + "\\0\\Batch").setValue("V0", RegValue::fromDword(99));
        throw std::runtime_error("cancelled");
    }),
                 std::runtime_error);
    EXPECT_EQ(0, profile_.getProfileInt("0\\Batch", "V0", -1)) << "a failed update changes nothing";
    // A callback must work on the key it is given. Calling the same store from inside its own
    // update is refused with std::logic_error.
    EXPECT_THROW(store_.update([&](RegKey&) { return store_.readKey(APP).has_value(); }), std::logic_error);
    // Neither the thrown exception nor the refused nested call may have altered a byte of the
    // file.
    EXPECT_EQ(before, readFileBytes(path_));
}

TEST_F(RegistryStoreTest, BadNamesAreRefusedLoudly)
{
    // Three rules for names at the store: a path starts with a root key, no part between two
    // backslashes is empty, and a value name holds no line break. Breaking one throws
    // std::invalid_argument.
    EXPECT_THROW(store_.setValue("Software\\NoRoot", "X", RegValue::fromDword(1)), std::invalid_argument);
    EXPECT_THROW(store_.setValue(APP + "\\\\Empty", "X", RegValue::fromDword(1)), std::invalid_argument);
    EXPECT_THROW(store_.setValue(APP, "two\nlines", RegValue::fromDword(1)), std::invalid_argument);

    testing::internal::CaptureStderr();
    // The profile does not throw on a bad path as the store does. A write returns false, a read
    // gives the default, and the cause goes to standard error. "0\" has an empty last part and
    // "\0" an empty first one.
    EXPECT_FALSE(profile_.writeProfileInt("0\\", "X", 1));
    EXPECT_EQ(7, profile_.getProfileInt("\\0", "X", 7));
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(messages, "writing \"X\" of \"0\\\" failed: registry key path")) << messages;
    // The refused names are found before anything is written, so not even the file was created.
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(RegistryStoreTest, ExportThenImportRestoresEverySection)
{
    ASSERT_TRUE(profile_.writeProfileInt("AppInstanceOpts", "AppInstancesCode", 3));
    ASSERT_TRUE(profile_.writeProfileString("0\\ConnOpts", "TCPIPHost", "host \"a\" C:\\b"));
    ASSERT_TRUE(profile_.writeProfileInt("0\\ConnOpts", "TCPIPPort", 10050));
    ASSERT_TRUE(profile_.writeProfileString("1\\ConnOpts", "TCPIPHost", "second"));
    ASSERT_TRUE(profile_.writeProfileInt("0\\StdCfg", "NumProps", 2));
    ASSERT_TRUE(profile_.writeProfileString("0\\StdCfg", "P1", "Freq=1.000000"));
    ASSERT_TRUE(profile_.writeProfileString("0\\StdCfg", "P2", "Mode=2"));
    ASSERT_TRUE(profile_.writeProfileBinary("0", "MainBarState", blobBytes(120)));
    ASSERT_TRUE(profile_.writeProfileString("0\\Graph\\Sub\\Deeper", "Text", "multi\r\nline"));
    // A key without values, which the export must still carry or it would be missing after the
    // import.
    store_.createKey(APP + "\\FolderHistory");
    // Lies outside the application key. It must stay out of the exported file and survive both the
    // deletion and the import below.
    store_.setValue("HKEY_CURRENT_USER\\Software\\Other", "Keep", RegValue::fromDword(1));
    // The snapshot is taken before the deletion and is what the restored sections are compared
    // with.
    const std::optional<RegKey> saved = store_.readKey(APP);
    ASSERT_TRUE(saved.has_value());

    // Blanks and a path far longer than the 260 characters of the original program.
    std::string folder = dir_.path();
    // Each round adds 34 characters, so ten rounds give 340 and pass 260 whatever the length of
    // the temporary folder. None of these folders exists; the export has to create them.
    for (int i = 0; i < 10; ++i) {
        folder += numbered("/Setup folder with blanks number ", i);
    }
    const std::string setup = folder + "/QTX Setup.reg";
    ASSERT_GT(setup.size(), 260u);
    profile_.exportProfile(setup);

    const std::string text = readFileBytes(setup);
    // 12 is the header with its blank line, and 4 stands for the two brackets and the line end.
    // Unlike the store's own file, the export begins with the application key and has no lines for
    // its parents.
    EXPECT_EQ("REGEDIT4\r\n\r\n[" + APP + "]\r\n", text.substr(0, 12 + APP.size() + 4));
    EXPECT_FALSE(contains(text, "Other")) << "only the application key is exported";
    for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1)) {
        ASSERT_EQ('\r', text[i - 1]) << "bare line feed at byte " << i;
    }

    // The import meets an application key that lacks the old sections and has one that the setup
    // file does not know, so restoring and merging are tested together.
    ASSERT_TRUE(store_.deleteKey(APP));
    ASSERT_TRUE(profile_.writeProfileInt("5\\Later", "X", 1));
    profile_.importProfile(setup);

    const std::optional<RegKey> restored = store_.readKey(APP);
    ASSERT_TRUE(restored.has_value());
    // Compares section by section, starting from the snapshot. The application keys as a whole
    // would differ, since the restored one also has section 5.
    for (const auto& [name, section] : saved->subKeys()) {
        const RegKey* back = restored->findKey(name);
        ASSERT_NE(nullptr, back) << name;
        EXPECT_EQ(*section, *back) << name;
    }
    EXPECT_EQ(1, profile_.getProfileInt("5\\Later", "X", -1))
        << "an import adds, as the registry editor does";
    EXPECT_EQ(std::optional<RegValue>(RegValue::fromDword(1)),
              store_.getValue("HKEY_CURRENT_USER\\Software\\Other", "Keep"));
}

TEST_F(RegistryStoreTest, PathsLongerThanTheSystemLimitWork)
{
    std::string folder = dir_.path();
    // A path beyond PATH_MAX is refused by the system when passed whole in one call, so it has to
    // be reached in shorter steps. Each folder name has 212 characters, which stays below the
    // usual limit of 255 for a single name.
    while (folder.size() <= PATH_MAX) {
        folder += "/" + std::string(200, 'f') + " with blanks";
    }
    RegistryStore deep(folder + "/registry.reg");
    AppProfile deepProfile(deep);
    ASSERT_TRUE(deepProfile.writeProfileString("0\\ConnOpts", "TCPIPHost", "deep"));
    RegistryStore again(folder + "/registry.reg");
    EXPECT_EQ(std::optional<RegValue>(RegValue::fromString("deep")),
              again.getValue(APP + "\\0\\ConnOpts", "TCPIPHost"));

    // The setup file lies in the same deep folder, so both export and import have to cope with the
    // long path. The import goes into the fixture's ordinary store, which has no values yet.
    const std::string setup = folder + "/setup " + std::string(200, 's') + ".reg";
    deepProfile.exportProfile(setup);
    profile_.importProfile(setup);
    EXPECT_EQ("deep", profile_.getProfileString("0\\ConnOpts", "TCPIPHost"));
}

TEST_F(RegistryStoreTest, ImportsUtf16Version5FileWithDeletions)
{
    // The starting state gives each deletion form something to remove: a key with a subkey, and a
    // single value. "Stays" is not mentioned in the setup file and must survive.
    ASSERT_TRUE(profile_.writeProfileInt("0\\Old", "X", 1));
    ASSERT_TRUE(profile_.writeProfileInt("0\\Old\\Below", "Y", 1));
    ASSERT_TRUE(profile_.writeProfileString("0\\Opts", "Gone", "soon"));
    ASSERT_TRUE(profile_.writeProfileString("0\\Opts", "Stays", "here"));

    const std::string setup = dir_.file("v5 setup.reg");
    // A leading minus in the brackets deletes a key, and a minus after the equals sign deletes a
    // value. In version 5 the hex text types hold two bytes per character, so 25,00 is a percent
    // sign. The "List" value runs over two lines joined by a trailing backslash.
    writeFileBytes(
        setup,
        utf16leWithBom("Windows Registry Editor Version 5.00\r\n"
                       "\r\n"
                       "[-" +
                       APP +
                       "\\0\\Old]\r\n"
                       "\r\n"
                       "[" +
                       APP +
                       "\\0\\Opts]\r\n"
                       "\"Gone\"=-\r\n"
                       "\"Port\"=dword:00002742\r\n"
                       "\"Host\"=\"a \\\"quoted\\\" C:\\\\path\"\r\n"
                       "@=\"default\"\r\n"
                       "\"Path\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,5c,00,78,00,00,00\r\n"
                       "\"List\"=hex(7):6f,00,6e,00,65,00,00,00,74,00,77,00,6f,00,00,00,74,00,68,00,\\\r\n"
                       "  72,00,65,00,65,00,00,00,00,00\r\n"
                       "\"Big\"=hex(b):01,02,03,04,05,06,07,08\r\n"
                       "\"Raw\"=hex:de,ad,be,ef\r\n"
                       "\r\n"
                       "[" +
                       APP +
                       "\\0\\New\\Empty]\r\n"
                       "\r\n"));
    profile_.importProfile(setup);

    RegistryStore again(path_);
    const std::string opts = APP + "\\0\\Opts";
    EXPECT_FALSE(again.readKey(APP + "\\0\\Old").has_value());
    EXPECT_EQ(std::nullopt, again.getValue(opts, "Gone"));
    EXPECT_EQ(std::optional<RegValue>(RegValue::fromString("here")), again.getValue(opts, "Stays"));
    // Hexadecimal 2742 is 8192 + 1792 + 64 + 2 = 10050.
    EXPECT_EQ(std::optional<RegValue>(RegValue::fromDword(10050)), again.getValue(opts, "Port"));
    EXPECT_EQ(std::optional<RegValue>(RegValue::fromString("a \"quoted\" C:\\path")),
              again.getValue(opts, "Host"));
    // The "@" line sets the key's unnamed value, which is addressed by the empty name.
    EXPECT_EQ(std::optional<RegValue>(RegValue::fromString("default")), again.getValue(opts, ""));
    // The closing NUL of the file's bytes is not part of the value, and %HOME% is kept as written,
    // not expanded.
    EXPECT_EQ(std::optional<RegValue>(RegValue(e_regtypeExpandSz, "%HOME%\\x")),
              again.getValue(opts, "Path"));
    // The length 13 is needed because a plain literal would end at the first NUL. The NUL after
    // "three" and the one that ends the list are both dropped, while those between the strings
    // stay.
    EXPECT_EQ(std::optional<RegValue>(RegValue(e_regtypeMultiSz, std::string("one\0two\0three", 13))),
              again.getValue(opts, "List"));
    // A qword is kept as its eight raw bytes in the order of the file.
    EXPECT_EQ(std::optional<RegValue>(RegValue(e_regtypeQword, "\x01\x02\x03\x04\x05\x06\x07\x08")),
              again.getValue(opts, "Big"));
    EXPECT_EQ(std::optional<RegValue>(RegValue::fromBinary({0xde, 0xad, 0xbe, 0xef})),
              again.getValue(opts, "Raw"));
    // A header with no values below it still creates its key, along with the parent "New" that did
    // not exist.
    EXPECT_TRUE(again.readKey(APP + "\\0\\New\\Empty").has_value());

    // What came in goes out again: the store's own file holds the same values.
    const std::string copy = dir_.file("copy.reg");
    again.exportKey(opts, copy);
    RegistryStore other(dir_.file("other.reg"));
    other.importFile(copy);
    EXPECT_EQ(again.readKey(opts), other.readKey(opts));
}

TEST_F(RegistryStoreTest, ImportsRegedit4Utf8WithBom)
{
    const std::string setup = dir_.file("r4.reg");
    // This file has bare line feeds and a UTF-8 byte order mark. Under REGEDIT4 the hex text types
    // hold one byte per character, so 25,41,25,00 is "%A%" and its closing NUL, where version 5
    // would need eight bytes.
    writeFileBytes(setup, "\xEF\xBB\xBFREGEDIT4\n\n[" + APP +
                              "\\2\\ConnOpts]\n\"TCPIPHost\"=\"h\xC3\xB6st\"\n"
                              "\"Path\"=hex(2):25,41,25,00\n");
    profile_.importProfile(setup);
    EXPECT_EQ("h\xC3\xB6st", profile_.getProfileString("2\\ConnOpts", "TCPIPHost"));
    EXPECT_EQ(std::optional<RegValue>(RegValue(e_regtypeExpandSz, "%A%")),
              store_.getValue(APP + "\\2\\ConnOpts", "Path"));
}

TEST_F(RegistryStoreTest, FailedImportsChangeNothingAndSayWhy)
{
    ASSERT_TRUE(profile_.writeProfileInt("0\\Opts", "Value", 1));
    const std::string before = readFileBytes(path_);
    // A folder with the name of a setup file: it exists but cannot be read as a file.
    std::filesystem::create_directories(dir_.file("folder.reg"));
    // Here and in the next file a good line sets Value to 2 before the line that fails. An import
    // that applied lines as it read them would leave 2 behind.
    writeFileBytes(dir_.file("bad line.reg"),
                   "REGEDIT4\r\n\r\n[" + APP + "\\0\\Opts]\r\n\"Value\"=dword:2\r\n\"Broken\"=dword:zz\r\n");
    writeFileBytes(dir_.file("outside.reg"),
                   "REGEDIT4\r\n\r\n[" + APP +
                       "\\0\\Opts]\r\n\"Value\"=dword:2\r\n"
                       "[HKEY_CURRENT_USER\\Software\\Elsewhere]\r\n\"X\"=dword:1\r\n");
    writeFileBytes(dir_.file("text.reg"), "just some text\r\n");

    const struct {
        std::string file;
        std::string cause;
    } cases[] = {
        {dir_.file("missing.reg"), "No such file or directory"},
        {dir_.file("folder.reg"), "Is a directory"},
        {dir_.file("bad line.reg"),
         "line 5: dword value needs 1 to 8 hexadecimal digits; nothing was imported"},
        {dir_.file("outside.reg"), "line 5: the key \"HKEY_CURRENT_USER\\Software\\Elsewhere\" lies outside"},
        {dir_.file("text.reg"), "line 1: not a registry file"},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf([&] { profile_.importProfile(c.file); });
        EXPECT_TRUE(contains(error, "cannot import \"" + c.file + "\"")) << error;
        EXPECT_TRUE(contains(error, c.cause)) << error;
        EXPECT_EQ(1, profile_.getProfileInt("0\\Opts", "Value", -1)) << c.file;
    }
    // Compared after all the failures: the file on disk must be as untouched as the values read
    // through the profile.
    EXPECT_EQ(before, readFileBytes(path_));
}

TEST_F(RegistryStoreTest, FailedExportsSayWhyAndKeepTheOldFile)
{
    const std::string setup = dir_.file("setup.reg");
    writeFileBytes(setup, "an earlier setup");
    // Nothing has been written yet, so the application key does not exist. This check has to come
    // before the first write below.
    const std::string missingKey = errorOf([&] { profile_.exportProfile(setup); });
    EXPECT_TRUE(
        contains(missingKey, "cannot export \"" + APP + "\" to \"" + setup + "\": the key does not exist"))
        << missingKey;

    ASSERT_TRUE(profile_.writeProfileInt("0\\Opts", "Value", 1));
    // An ordinary file used as a folder in the next path makes the system answer "Not a
    // directory".
    writeFileBytes(dir_.file("plain"), "a file, not a folder");
    const std::string notFolder = errorOf([&] { profile_.exportProfile(dir_.file("plain/setup.reg")); });
    EXPECT_TRUE(contains(notFolder, "Not a directory")) << notFolder;
    EXPECT_TRUE(contains(errorOf([&] { profile_.exportProfile(dir_.path() + "/"); }), "names a folder"));

    std::filesystem::create_directories(dir_.file("taken.reg"));
    const std::string isFolder = errorOf([&] { profile_.exportProfile(dir_.file("taken.reg")); });
    EXPECT_TRUE(contains(isFolder, "Is a directory")) << isFolder;
    // New contents first go to a file with ".tmp-" in its name. The search covers the whole
    // temporary folder, because a failed export must not leave such a file anywhere.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
        EXPECT_FALSE(contains(entry.path().filename().string(), ".tmp-")) << "left behind: " << entry.path();
    }
    EXPECT_EQ("an earlier setup", readFileBytes(setup));
}

TEST_F(RegistryStoreTest, DamagedFileIsKeptAndReported)
{
    std::filesystem::create_directories(dir_.file("config/qtx2gui"));
    const std::string damaged = "REGEDIT4\r\n\r\n[" + APP +
                                "\\0\\Opts]\r\n\"Kept\"=dword:00000007\r\n"
                                "\"Torn\"=hex:01,0\x01garbage\r\n[" +
                                APP + "\\1\\Opts]\r\n\"Also\"=\"kept\"\r\n";
    writeFileBytes(path_, damaged);

    testing::internal::CaptureStderr();
    // The store was built before the damaged file was put in place. Loading, setting the backup
    // aside and reporting all happen in this first read.
    EXPECT_EQ(7, profile_.getProfileInt("0\\Opts", "Kept", -1));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(message, "\"" + path_ + "\" is damaged (line 5: bad byte")) << message;
    EXPECT_TRUE(contains(message, "the 2 values that could be read")) << message;

    // The end of a backup's name is not fixed here, so the folder is searched for the known
    // beginning, and the name found is then compared with the one in the message.
    std::vector<std::string> backups;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.file("config/qtx2gui"))) {
        if (contains(entry.path().filename().string(), "registry.reg.damaged-")) {
            backups.push_back(entry.path().string());
        }
    }
    ASSERT_EQ(1u, backups.size());
    EXPECT_TRUE(contains(message, "kept as \"" + backups[0] + "\"")) << message;
    EXPECT_EQ(damaged, readFileBytes(backups[0]));

    // The store goes on from what could be read, and its file is sound again.
    EXPECT_EQ("kept", profile_.getProfileString("1\\Opts", "Also"));
    ASSERT_TRUE(profile_.writeProfileInt("0\\Opts", "New", 8));
    // Only one capture may be open at a time; the earlier one ended when its text was fetched. The
    // second store has to load the repaired file without a word on standard error.
    testing::internal::CaptureStderr();
    RegistryStore again(path_);
    EXPECT_EQ(std::optional<RegValue>(RegValue::fromDword(7)), again.getValue(APP + "\\0\\Opts", "Kept"));
    EXPECT_EQ(std::optional<RegValue>(RegValue::fromDword(8)), again.getValue(APP + "\\0\\Opts", "New"));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST_F(RegistryStoreTest, GarbageFileIsKeptAndTheStoreStartsEmpty)
{
    std::filesystem::create_directories(dir_.file("config/qtx2gui"));
    // The literal is split because E is a hexadecimal digit and would otherwise be taken into the
    // \x7f escape. The explicit length carries the text past its NUL bytes.
    const std::string garbage("\x7f"
                              "ELF\x02\x01\x01\x00\x00\x00 binary",
                              16);
    writeFileBytes(path_, garbage);

    testing::internal::CaptureStderr();
    // Here the first access is a write. It has to set the unreadable file aside and still succeed,
    // starting from an empty registry.
    ASSERT_TRUE(profile_.writeProfileInt("0\\Opts", "Value", 3));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(message, "is damaged (line 1: not a registry file")) << message;
    EXPECT_EQ(3, profile_.getProfileInt("0\\Opts", "Value", -1));
    std::size_t kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.file("config/qtx2gui"))) {
        if (contains(entry.path().filename().string(), ".damaged-")) {
            EXPECT_EQ(garbage, readFileBytes(entry.path().string()));
            ++kept;
        }
    }
    EXPECT_EQ(1u, kept);
}

TEST_F(RegistryStoreTest, TextValuesKeepTheBytesAfterAnEmbeddedNul)
{
    const std::string key = APP + "\\0\\Texts";
    // The lengths are explicit because a plain literal would end at its first NUL. The 14 of the
    // second value counts the literal's own terminator, so that text ends in two NULs. NULs at the
    // end matter because the file adds one of its own, and a reader must take off just that one.
    const RegValue values[] = {
        RegValue::fromString(std::string("before\0after", 12)),
        RegValue(e_regtypeExpandSz, std::string("%HOME%\0\0tail\0", 14)),
        RegValue(e_regtypeMultiSz, std::string("one\0\0three\0", 11)),
        RegValue::fromString(std::string("\0", 1)),
    };
    for (std::size_t i = 0; i < std::size(values); ++i) {
        store_.setValue(key, numbered("V", i), values[i]);
    }

    // Saved and loaded by another store, exported and imported into a third.
    RegistryStore again(path_);
    const std::string setup = dir_.file("texts.reg");
    again.exportKey(key, setup);
    RegistryStore other(dir_.file("other.reg"));
    other.importFile(setup);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(std::optional<RegValue>(values[i]), again.getValue(key, numbered("V", i))) << i;
        EXPECT_EQ(std::optional<RegValue>(values[i]), other.getValue(key, numbered("V", i))) << i;
    }
    // A reader of the text sees it up to the first NUL.
    EXPECT_EQ("before", profile_.getProfileString("0\\Texts", "V0", "default"));
    // A text made of a single NUL reads as empty and not as the default, since the value does
    // exist.
    EXPECT_EQ("", profile_.getProfileString("0\\Texts", "V3", "default"));
    // Text with a NUL inside goes out as hex(1) instead of a quoted string: its 12 bytes and one
    // closing NUL make 13 pairs.
    EXPECT_TRUE(contains(readFileBytes(setup), "\"V0\"=hex(1):62,65,66,6f,72,65,00,61,66,74,65,72,00\r\n"));
}

// A file that holds no registry, whether 0 bytes or blank, is reported, kept aside and replaced.
TEST_F(RegistryStoreTest, EmptyAndBlankFilesAreReportedAndKeptAside)
{
    std::filesystem::create_directories(dir_.file("config/qtx2gui"));
    for (const std::string blank : {"", "\n", "\r\n", " \t"}) {
        SCOPED_TRACE("\"" + blank + "\"");
        writeFileBytes(path_, blank);
        // A new store in each round, so that it loads the blank file just written and knows
        // nothing of the round before.
        RegistryStore store(path_);
        AppProfile profile(store);
        testing::internal::CaptureStderr();
        EXPECT_EQ(-1, profile.getProfileInt("0\\Opts", "Value", -1));
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(contains(message, "\"" + path_ + "\" is damaged (the file is empty")) << message;
        EXPECT_TRUE(contains(message, "the registry starts empty")) << message;
        // Checked before any write: the read alone has replaced the blank file with one that holds
        // just the header. A missing file, by contrast, is not created by reading.
        EXPECT_EQ("REGEDIT4\r\n\r\n", readFileBytes(path_));
        ASSERT_TRUE(profile.writeProfileInt("0\\Opts", "Value", 1));

        std::size_t kept = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.file("config/qtx2gui"))) {
            if (contains(entry.path().filename().string(), ".damaged-")) {
                EXPECT_EQ(blank, readFileBytes(entry.path().string()));
                // Removed so that the next round counts only its own backup.
                std::filesystem::remove(entry.path());
                ++kept;
            }
        }
        EXPECT_EQ(1u, kept);
    }
}

// A folder in the file's place would fail every read and write: it is set aside as a damaged file is.
TEST_F(RegistryStoreTest, FolderInTheFilesPlaceIsReportedAndSetAside)
{
    std::filesystem::create_directories(path_);
    writeFileBytes(path_ + "/inside.txt", "kept");
    for (const bool readFirst : {true, false}) {
        SCOPED_TRACE(readFirst ? "read first" : "write first");
        // The first round left a regular file in this place, so the second has to put a folder
        // there again. That one is empty; only the first holds inside.txt.
        if (!readFirst) {
            std::filesystem::remove(path_);
            std::filesystem::create_directories(path_);
        }
        RegistryStore store(path_);
        AppProfile profile(store);
        testing::internal::CaptureStderr();
        if (readFirst) {
            EXPECT_EQ(-1, profile.getProfileInt("0\\Opts", "Value", -1));
        }
        ASSERT_TRUE(profile.writeProfileInt("0\\Opts", "Value", 5));
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(contains(message, "\"" + path_ + "\" is a folder, not a registry file; it is kept as \""))
            << message;
        EXPECT_TRUE(std::filesystem::is_regular_file(path_));
        RegistryStore again(path_);
        EXPECT_EQ(std::optional<RegValue>(RegValue::fromDword(5)),
                  again.getValue(APP + "\\0\\Opts", "Value"));
    }
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.file("config/qtx2gui"))) {
        if (contains(entry.path().filename().string(), ".damaged-")) {
            EXPECT_TRUE(entry.is_directory()) << entry.path();
            kept.push_back(entry.path().string());
        }
    }
    // Two backups show that the second did not overwrite the first. A directory listing has no
    // fixed order, so inside.txt may be in either of them.
    ASSERT_EQ(2u, kept.size());
    EXPECT_TRUE(std::filesystem::exists(kept[0] + "/inside.txt") ||
                std::filesystem::exists(kept[1] + "/inside.txt"));
}

// A registry file that is a symbolic link (a configuration kept elsewhere) stays a link: writes go to the
// file it points at, whether that exists yet or not, under the lock beside that file, so that a store opened
// on the link and one opened on the file itself exclude each other.
TEST_F(RegistryStoreTest, WritesThroughASymbolicLinkToItsTarget)
{
    for (const bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "target exists" : "target missing");
        TempDir dir;
        std::filesystem::create_directories(dir.file("real"));
        std::filesystem::create_directories(dir.file("config"));
        const std::string target = dir.file("real/registry.reg");
        const std::string link = dir.file("config/registry.reg");
        // A relative link is resolved from the folder of the link, here "config", and not from the
        // working directory.
        std::filesystem::create_symlink("../real/registry.reg", link);
        // The value "Kept" shows later that a write through the link adds to the target's contents
        // and does not start afresh.
        if (targetExists) {
            RegistryStore direct(target);
            direct.setValue(APP + "\\0\\Opts", "Kept", RegValue::fromDword(1));
        }
        RegistryStore viaLink(link);
        AppProfile profile(viaLink);
        ASSERT_TRUE(profile.writeProfileInt("0\\Opts", "Value", 5));
        // A second write, because replacing the link itself by a regular file in the first one
        // would send this one to the wrong place. The checks below want the link with its text
        // unchanged.
        ASSERT_TRUE(profile.writeProfileInt("0\\Opts", "Again", 6));

        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ("../real/registry.reg", std::filesystem::read_symlink(link).string());
        EXPECT_TRUE(std::filesystem::exists(target + ".lock"));
        EXPECT_FALSE(std::filesystem::exists(link + ".lock"));
        RegistryStore direct(target);
        EXPECT_EQ(std::optional<RegValue>(RegValue::fromDword(5)),
                  direct.getValue(APP + "\\0\\Opts", "Value"));
        EXPECT_EQ(std::optional<RegValue>(RegValue::fromDword(6)),
                  direct.getValue(APP + "\\0\\Opts", "Again"));
        EXPECT_EQ(targetExists ? std::optional<RegValue>(RegValue::fromDword(1)) : std::nullopt,
                  direct.getValue(APP + "\\0\\Opts", "Kept"));
        // The other store has already used this file, so it must notice a change made behind its
        // back and load the file again.
        direct.setValue(APP + "\\0\\Opts", "Value", RegValue::fromDword(7));
        EXPECT_EQ(7, profile.getProfileInt("0\\Opts", "Value", -1));
        // Only the link may be in its folder. Lock, temporary and replaced files belong beside the
        // target.
        for (const auto& entry : std::filesystem::directory_iterator(dir.file("config"))) {
            EXPECT_EQ("registry.reg", entry.path().filename().string());
        }
    }
}

TEST(RegistryStorePathTest, DefaultPathFollowsTheEnvironment)
{
    const char* names[] = {"QTX2_REGISTRY", "XDG_CONFIG_HOME", "HOME"};
    // The environment belongs to the whole process, so the old values are put back at the end.
    // They are copied, since setenv may invalidate what getenv returned, and the optional keeps
    // "not set" apart from "set but empty".
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    // A null pointer means the variable is not set. The first variable wins over the others when
    // it has text, and empty counts as not set. A relative XDG_CONFIG_HOME is ignored in favour of
    // .config below HOME.
    const struct {
        const char* registry;
        const char* xdg;
        const char* expected;
    } cases[] = {
        {"/tmp/x y/r.reg", "/cfg", "/tmp/x y/r.reg"},
        {"", "/cfg", "/cfg/qtx2gui/registry.reg"},
        {nullptr, "/cfg", "/cfg/qtx2gui/registry.reg"},
        {nullptr, "relative", "/home/someone/.config/qtx2gui/registry.reg"},
        {nullptr, nullptr, "/home/someone/.config/qtx2gui/registry.reg"},
    };
    ::setenv("HOME", "/home/someone", 1);
    // The check inside uses EXPECT and not ASSERT, which would leave the test at once and skip
    // restoring the environment.
    for (const auto& c : cases) {
        c.registry != nullptr ? ::setenv("QTX2_REGISTRY", c.registry, 1) : ::unsetenv("QTX2_REGISTRY");
        c.xdg != nullptr ? ::setenv("XDG_CONFIG_HOME", c.xdg, 1) : ::unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(c.expected, RegistryStore::defaultPath());
    }
    for (std::size_t i = 0; i < saved.size(); ++i) {
        saved[i] ? ::setenv(names[i], saved[i]->c_str(), 1) : ::unsetenv(names[i]);
    }
}

// Readers notice a change by (inode, size, modification time); a rewrite within one tick of a coarse file
// system clock must still move the time on.
TEST(RegFsTest, ReplacedFileIsAlwaysNewerThanTheOneItReplaces)
{
    TempDir dir;
    UniqueFd dirFd = RegFs::openDirectory(dir.path(), false);
    const struct stat first =
        RegFs::replaceFile(dirFd.get(), "f.reg", "one", 0600, nullptr, dir.file("f.reg"));
    // Pretends that the file to be replaced carries a time one hour in the future, so the clock
    // alone could not give a newer one. The new file must get that time plus one nanosecond: 5
    // becomes 6, with no carry into the seconds.
    struct timespec ahead = first.st_mtim;
    ahead.tv_sec += 3600;
    ahead.tv_nsec = 5;
    const struct stat second =
        RegFs::replaceFile(dirFd.get(), "f.reg", "two", 0600, &ahead, dir.file("f.reg"));
    EXPECT_EQ(ahead.tv_sec, second.st_mtim.tv_sec);
    EXPECT_EQ(6, second.st_mtim.tv_nsec);
    struct stat onDisk {};
    // The returned data must match the file now in place, inode included, or its writer would take
    // its own file for one changed by someone else.
    ASSERT_TRUE(RegFs::statPath(dir.file("f.reg"), onDisk));
    EXPECT_EQ(second.st_mtim.tv_nsec, onDisk.st_mtim.tv_nsec);
    EXPECT_EQ(second.st_ino, onDisk.st_ino);
    EXPECT_EQ("two", readFileBytes(dir.file("f.reg")));
}
