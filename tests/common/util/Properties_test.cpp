/*
 * Runs a Properties list through its whole cycle: lines are parsed into ordered key and value
 * entries, changed through setters, written out and read back. The fixture gives each file test
 * its own temporary directory, while small stream classes stand in for devices and for a writer
 * that fails. Most checks flatten the list with entriesOf(), so the order of the entries is
 * compared as well as their content. Further tests cover the limits: line length, capacity, absent
 * keys and null arguments.
 */
#include "common/util/Properties.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/io/File.h"
#include "common/io/IOExc.h"
#include "common/util/Exc.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Copies the entries by index into plain strings, so a result stays comparable after the list is
// changed or destroyed.
Entries entriesOf(Properties& p)
{
    Entries out;
    for (int i = 0; i < p.getCount(); ++i) {
        const PropEntry* e = p.entryAt(i);
        out.emplace_back(e->key->c_str(), e->value->c_str());
    }
    return out;
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps CR LF as two characters, which the comparisons rely on. A file that cannot
    // be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before a test loads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A byte stream without a line reader or writer, as a device stream would be.
class ByteInput : public InputStream {
public:
    explicit ByteInput(std::string bytes) : bytes_(std::move(bytes)) {}
    bool isBlocking() const override { return false; }
    int available() override { return static_cast<int>(bytes_.size() - pos_); }
    // Delivers at most length bytes from the current position and returns 0, not -1, once the text
    // is used up.
    int read(unsigned char* buf, int offset, int length) override
    {
        int n = 0;
        while (n < length && pos_ < bytes_.size()) {
            buf[offset + n++] = static_cast<unsigned char>(bytes_[pos_++]);
        }
        return n;
    }

private:
    std::string bytes_;
    // Never passes bytes_.size(), so the unsigned subtraction in available() cannot wrap around.
    size_t pos_ = 0;
};

// Collects the written bytes in a public string, where a test can compare them exactly, line ends
// included.
class ByteOutput : public OutputStream {
public:
    bool isBlocking() const override { return false; }
    void flush() override {}
    void write(const unsigned char* buf, int offset, int length) override
    {
        bytes.append(reinterpret_cast<const char*>(buf) + offset, static_cast<size_t>(length));
    }
    std::string bytes;
};

// A line writer that refuses every line from the given one on.
class FailingLines : public ASCIIOutputStream {
public:
    explicit FailingLines(int okLines) : okLines_(okLines) {}
    bool isBlocking() const override { return false; }
    void flush() override {}
    // Raw bytes are dropped, so lines holds nothing but what came through writeLine().
    void write(const unsigned char*, int, int) override {}
    bool writeLine(const char* text) override
    {
        // The counter is tested before it is lowered: started with 2, it accepts two lines and
        // refuses the third and those after it.
        if (okLines_-- <= 0) {
            return false;
        }
        lines.emplace_back(text);
        return true;
    }
    std::vector<std::string> lines;

private:
    int okLines_;
};

class PropertiesFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp() replaces the X characters in place, so the template must be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/props_test_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir_ = tmpl;
    }
    void TearDown() override
    {
        // The overload with an error code does not throw, so a failed removal cannot disturb the
        // result of the test.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string path(const char* name) const { return dir_ + "/" + name; }

    // Loads text through the file line streams.
    Entries loadText(const std::string& text)
    {
        // Every call overwrites the same file and loads it into a new Properties, so rows of a
        // table cannot affect one another.
        const std::string file = path("in.properties");
        writeFile(file, text);
        Properties p;
        p.load(file.c_str(), true);
        return entriesOf(p);
    }

    std::string dir_;
};

struct LinesCase {
    const char* what;
    const char* text;
    Entries expected;
};

TEST_F(PropertiesFile, LinesBecomeEntries)
{
    // Blanks are trimmed before a comment is cut, which is why "value # note" keeps the blank
    // after "value". A second equals sign ends the value, so "url=a=b" gives "a". A line with an
    // empty key is dropped, but a line of blanks alone counts as a key, because text made up of
    // blanks is not trimmed.
    const LinesCase cases[] = {
        {"blanks around", "Sweep.Freq.Start = 1000000\n", {{"Sweep.Freq.Start", "1000000"}}},
        {"comment after value", "key=value # note\n", {{"key", "value "}}},
        {"second equals", "url=a=b\n", {{"url", "a"}}},
        {"comments and empty", "# comment\n\n=x\n  #x=1\n", {}},
        {"blank key", "   \n", {{"   ", ""}}},
        {"no value", "key\nkey2=\n", {{"key", ""}, {"key2", ""}}},
        {"repeated key keeps place", "a=1\nb=2\na=3\n", {{"a", "3"}, {"b", "2"}}},
        {"tabs and CRLF", "\tk\t=\t v \t\r\n", {{"k", "v"}}},
        {"mixed line ends, last unterminated", "a=1\r\nb=2\nc=3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"case-sensitive keys", "Key=1\nkey=2\n", {{"Key", "1"}, {"key", "2"}}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, loadText(c.text));
    }
}

TEST_F(PropertiesFile, StoreWritesHeaderDateAndEntriesWithCrLf)
{
    Properties p;
    p.setProperty("Sweep.Freq.Start", "1000000");
    p.setProperty("Name", "QTX 2");
    const std::string file = path("out.properties");
    // Opened in binary mode so that the C library does not translate the line ends. The caller
    // keeps the FILE and closes it, which also flushes it before readFile() looks.
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    p.store(f, "Test", true);
    std::fclose(f);

    // The date line changes from run to run, so its shape is matched instead of its value: the day
    // may be padded with a blank, and the seconds may reach the sixties for a leap second.
    const std::regex form("#Test\r\n"
                          "#(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                          "[ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\r\n"
                          "Sweep.Freq.Start=1000000\r\n"
                          "Name=QTX 2\r\n");
    const std::string written = readFile(file);
    EXPECT_TRUE(std::regex_match(written, form)) << written;

    f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    // A null header together with false for the date leaves no comment line at all.
    p.store(f, nullptr, false);
    std::fclose(f);
    EXPECT_EQ("Sweep.Freq.Start=1000000\r\nName=QTX 2\r\n", readFile(file));
}

TEST_F(PropertiesFile, StoredListLoadsBackInOrder)
{
    Properties p;
    p.setFileName(path("list.properties").c_str());
    p.setHeader("Setup");
    p.setProperty("b", "2");
    p.setProperty("a", "one two");
    p.setProperty("empty", "");
    p.store();
    // A result of 0 from rfind() with start 0 means that the text begins with this prefix. The
    // second '#' belongs to the date line, which store() without arguments also writes.
    EXPECT_EQ(0, readFile(path("list.properties")).rfind("#Setup\r\n#", 0));

    Properties back;
    back.load(path("list.properties").c_str(), true);
    // The value with an inner blank and the empty value must both survive the way through the
    // file.
    EXPECT_EQ(entriesOf(p), entriesOf(back));
    EXPECT_STREQ(path("list.properties").c_str(), back.getFileName().c_str());

    // store(fileName, header) leaves the remembered name alone.
    back.store(path("other.properties").c_str(), nullptr);
    EXPECT_STREQ(path("list.properties").c_str(), back.getFileName().c_str());
    // The change exists in memory alone, so seeing "one two" again proves that reload() read the
    // file.
    back.setProperty("a", "changed");
    back.reload();
    EXPECT_STREQ("one two", back.getProperty("a", "").c_str());
}

TEST_F(PropertiesFile, MergingLoadKeepsEntriesAndClearingLoadDropsThem)
{
    writeFile(path("m.properties"), "b=new\nc=3\n");
    Properties p;
    p.setProperty("a", "1");
    p.setProperty("b", "2");
    p.load(path("m.properties").c_str(), false);
    // "b" takes its new value at its old place, "c" is added at the end, and "a" stays because the
    // file does not mention it.
    EXPECT_EQ((Entries{{"a", "1"}, {"b", "new"}, {"c", "3"}}), entriesOf(p));
    p.load(path("m.properties").c_str(), true);
    EXPECT_EQ((Entries{{"b", "new"}, {"c", "3"}}), entriesOf(p));
}

TEST_F(PropertiesFile, OverlongLineIsRefusedAndTheFileKept)
{
    writeFile(path("keep.properties"), "old=1\r\n");
    Properties p;
    p.setProperty("short", "x");
    p.setProperty("long", std::string(1019, 'v').c_str());  // "long=" + 1019 = 1024 characters
    // The entry "short" comes first and would fit. The old content can survive only if all lines
    // are measured before the file is opened for writing.
    EXPECT_THROW(p.store(path("keep.properties").c_str(), nullptr), IOExc);
    EXPECT_EQ("old=1\r\n", readFile(path("keep.properties")));

    ByteOutput out;
    // A stream follows the same rule: not even the short first line may reach it.
    EXPECT_THROW(p.store(&out, nullptr, false), IOExc);
    EXPECT_EQ("", out.bytes);

    // 1023 characters still fit and read back whole.
    p.setProperty("long", std::string(1018, 'v').c_str());
    // The '#' counts towards the limit, so a header of 1022 characters makes a line of 1023, which
    // fits; one more character is refused below.
    p.store(path("keep.properties").c_str(), std::string(1022, 'h').c_str());
    Properties back;
    back.load(path("keep.properties").c_str(), true);
    EXPECT_EQ(entriesOf(p), entriesOf(back));

    EXPECT_THROW(p.store(path("keep.properties").c_str(), std::string(1023, 'h').c_str()), IOExc);
}

TEST_F(PropertiesFile, FileNameErrors)
{
    Properties p;
    try {
        p.load("", true);
        FAIL() << "no exception";
    } catch (const InvalidFilenameIOExc& e) {
        EXPECT_STREQ("Empty filename", e.getMessage());
    }
    // The cast picks the file name overload, since a bare nullptr would also match the stream
    // versions.
    EXPECT_THROW(p.load(static_cast<const char*>(nullptr), true), InvalidFilenameIOExc);
    EXPECT_THROW(p.store(static_cast<const char*>(nullptr), "h"), InvalidFilenameIOExc);

    const std::string missing = path("missing.properties");
    try {
        p.load(missing.c_str(), true);
        FAIL() << "no exception";
    } catch (const IOExc& e) {
        EXPECT_EQ(missing, e.getMessage());
    }
    // The name is remembered although the load failed, so it has to be set before the file is
    // opened.
    EXPECT_STREQ(missing.c_str(), p.getFileName().c_str());

    const std::string noDir = path("no/such/dir.properties");
    try {
        p.store(noDir.c_str(), nullptr);
        FAIL() << "no exception";
    } catch (const IOExc& e) {
        EXPECT_EQ(noDir, e.getMessage());
    }
}

TEST(PropertiesStreams, PlainByteStreamsCarryTheSameLines)
{
    // Covers both line ends, a comment and a last line without any line end, which must still
    // become an entry.
    ByteInput in("a = 1\r\nb=2\n#c\nd");
    Properties p;
    p.load(&in, true);
    EXPECT_EQ((Entries{{"a", "1"}, {"b", "2"}, {"d", ""}}), entriesOf(p));

    ByteOutput out;
    p.store(&out, "H", false);
    EXPECT_EQ("#H\r\na=1\r\nb=2\r\nd=\r\n", out.bytes);

    // A null stream returns before the clearing takes effect: the flag is true, yet the three
    // entries are still counted below.
    p.load(static_cast<InputStream*>(nullptr), true);  // nothing
    p.store(static_cast<OutputStream*>(nullptr), "H", false);
    EXPECT_EQ(3, p.getCount());
}

TEST(PropertiesStreams, ARefusedLineIsReportedNotSwallowed)
{
    Properties p;
    p.setProperty("a", "1");
    p.setProperty("b", "2");
    // Room for the header and "a=1"; the line "b=2" is refused. Lines the writer has already
    // accepted stay written, unlike with an overlong line, which is found beforehand.
    FailingLines out(2);
    EXPECT_THROW(p.store(&out, "H", false), IOExc);
    EXPECT_EQ((std::vector<std::string>{"#H", "a=1"}), out.lines);
}

TEST(PropertiesBag, FullListDropsNewKeysButChangesExistingOnes)
{
    Properties p;
    // One key more than the default capacity of 256. The last one is dropped without an exception,
    // so a caller can notice it only by asking for it.
    for (int i = 1; i <= 257; ++i) {
        const std::string key = "k" + std::to_string(i);
        p.setProperty(key.c_str(), "v");
    }
    EXPECT_EQ(256, p.getCount());
    EXPECT_STREQ("dflt", p.getProperty("k257", "dflt").c_str());
    EXPECT_THROW(p.getProperty(String("k257")), PropNotFoundExc);
    // Changing the value of a known key needs no free place, so it must work in a full list.
    p.setProperty("k256", "changed");
    EXPECT_STREQ("changed", p.getProperty("k256", "").c_str());
    // An index equal to the count or below zero gives null instead of an exception.
    EXPECT_EQ(nullptr, p.entryAt(256));
    EXPECT_EQ(nullptr, p.entryAt(-1));
    EXPECT_STREQ("k256", p.entryAt(255)->key->c_str());

    // Setting the capacity empties the list, even when the number is the same as before.
    p.setCapacity(256);
    EXPECT_EQ(0, p.getCount());
    p.setCapacity(10);
    for (int i = 0; i < 12; ++i) {
        p.setProperty(("n" + std::to_string(i)).c_str(), "v");
    }
    EXPECT_EQ(10, p.getCount());
    Properties small(2);
    small.setProperty("x", "1");
    small.setProperty("y", "2");
    small.setProperty("z", "3");
    EXPECT_EQ((Entries{{"x", "1"}, {"y", "2"}}), entriesOf(small));
}

TEST(PropertiesBag, GettersAndSettersForAbsentKeys)
{
    Properties p;
    p.setProperty("Sweep.Freq.Start", "1000000");
    try {
        p.getProperty(String("Sweep.Freq.Stop"));
        FAIL() << "no exception";
    } catch (const PropNotFoundExc& e) {
        EXPECT_STREQ("Sweep.Freq.Stop", e.getMessage());
    }
    // The old text shows whether a getter that throws has touched its output before it failed.
    String out("old");
    EXPECT_THROW(p.getProperty(out, String("missing")), PropNotFoundExc);
    EXPECT_STREQ("old", out.c_str());
    p.getProperty(out, "missing", "dflt");
    EXPECT_STREQ("dflt", out.c_str());
    p.getProperty(out, String("Sweep.Freq.Start"), String("dflt"));
    EXPECT_STREQ("1000000", out.c_str());
    EXPECT_STREQ("d2", p.getProperty(String("missing"), String("d2")).c_str());
    EXPECT_STREQ("1000000", p.getProperty(String("Sweep.Freq.Start")).c_str());
    // The prefix goes in front of the result, whether that is the stored value or the default.
    EXPECT_STREQ("Hz:1000000", p.getPrefixedProperty("Hz:", "Sweep.Freq.Start", "0").c_str());
    EXPECT_STREQ("Hz:0", p.getPrefixedProperty("Hz:", "missing", "0").c_str());

    // With false as the last argument a new key is an error and must not be added; changing an
    // existing key stays allowed.
    EXPECT_THROW(p.setProperty("new", "1", false), PropNotFoundExc);
    EXPECT_EQ(1, p.getCount());
    p.setProperty("Sweep.Freq.Start", "5", false);
    p.setProperty("new", "1", true);
    EXPECT_EQ((Entries{{"Sweep.Freq.Start", "5"}, {"new", "1"}}), entriesOf(p));
    p.setProperty("nullvalue", nullptr);
    EXPECT_STREQ("", p.getProperty(String("nullvalue")).c_str());
    // A null key is ignored, while the null value before it was stored as an empty text, so the
    // count is 3.
    p.setProperty(static_cast<const char*>(nullptr), "x");
    EXPECT_EQ(3, p.getCount());
}

TEST(PropertiesBag, CopiesAreIndependent)
{
    Properties p;
    p.setHeader("H");
    p.setProperty("a", "1");
    Properties copy(p);
    // The change is made in the copy and looked for in the source, which would show entries shared
    // by both.
    copy.setProperty("a", "2");
    EXPECT_STREQ("1", p.getProperty("a", "").c_str());
    EXPECT_STREQ("H", copy.getHeader().c_str());
    p = copy;
    EXPECT_STREQ("2", p.getProperty("a", "").c_str());
    p.clear();
    EXPECT_EQ(0, p.getCount());
    EXPECT_EQ(1, copy.getCount());
}

TEST(PropertiesText, TrimValue)
{
    // Trimming comes before the cut at '#', so "a # b" becomes "a " with its blank, and "  x#"
    // becomes "x". Text of blanks alone stays whole, which explains the blank key in the file
    // tests.
    const std::pair<const char*, const char*> cases[] = {
        {" \tvalue\t ", "value"}, {"   ", "   "}, {"a # b", "a "}, {"#all", ""}, {"  x#", "x"}, {"", ""},
        {"in ner", "in ner"},
    };
    Properties p;
    for (const auto& [in, expected] : cases) {
        SCOPED_TRACE(in);
        EXPECT_STREQ(expected, p.trimValue(in).c_str());
    }
    EXPECT_STREQ("", p.trimValue(nullptr).c_str());
}

}  // namespace
