/*
 * Tests a list of point lines in its three settings: edited in memory, packed into bytes and
 * stored as a CSV file. The packet tests compare exact bytes in both directions and feed damaged
 * forms, while the file tests work in a temporary folder and compare raw file contents. The same
 * limits run through them all: 99 characters for a name, 511 for a line and 100 lines. What
 * happens beyond a limit differs by route, since unpacking cuts a long line, adding refuses it and
 * loading a file skips it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/io/IOExc.h"
#include "libpnp/source/IOPointListObj.h"
#include "support/HexBytes.h"

namespace {

using testhex::Bytes;

// Allocates exactly what size() announces and then trims to what serialize() reports. If the two
// disagreed, the result would come out short or empty and the byte comparison would fail.
Bytes packetOf(IOPointListObj& obj)
{
    Bytes out(static_cast<size_t>(obj.size()));
    const int n = obj.serialize(out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n > 0 ? n : 0));
    return out;
}

std::string lineAt(IOPointListObj& obj, int i)
{
    char buf[IOPointListObj::LINE_SIZE];
    return obj.getLine(i, buf, sizeof(buf)) ? std::string(buf) : std::string("<none>");
}

// A folder of its own for each test, removed afterwards.
class IOPointListObjFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/iopointlist_XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(tmpl));
        dir_ = tmpl;
    }
    // Recursive, because some tests create folders inside this one.
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    void writeRaw(const std::string& name, const std::string& bytes) const
    {
        // Binary mode keeps CR and LF as given. The temporary stream is closed at the end of the
        // statement, so the bytes are on disk before the list reads them.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string readRaw(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The message of the IOExc that fn raises; "<none>" when it raises none.
    template <class Fn>
    static std::string ioError(Fn&& fn)
    {
        // Only IOExc becomes text. Any other exception passes through and fails the test.
        try {
            fn();
        } catch (const IOExc& exc) {
            return exc.getMessage();
        }
        return "<none>";
    }

    std::string dir_;
};

}  // namespace

TEST(IOPointListObjTest, PacketForm)
{
    IOPointListObj obj;
    EXPECT_EQ(testhex::bytes("00 00"), packetOf(obj));
    // An empty list still takes two bytes: the NUL of its empty name and a count of 0.
    EXPECT_EQ(2, obj.size());
    obj.setName("L1");
    ASSERT_TRUE(obj.addLine("a"));
    ASSERT_TRUE(obj.addLine("bc"));
    // Name "L1" and NUL are 3 bytes, the count 1, "a" 2 and "bc" 3, which makes 9.
    EXPECT_EQ(testhex::bytes("4C 31 00 02 61 00 62 63 00"), packetOf(obj));
    uint8_t small[8];
    // One byte short of the 9 needed, so nothing is reported as written; there is no partial form.
    EXPECT_EQ(0, obj.serialize(small, sizeof(small)));
    EXPECT_EQ(0, obj.serialize(nullptr, 100));

    IOPointListObj back;
    const Bytes form = testhex::bytes("4C 31 00 02 61 00 62 63 00");
    EXPECT_EQ(9, back.deserialize(form.data(), static_cast<int>(form.size())));
    EXPECT_EQ("L1", back.name());
    EXPECT_EQ(2, back.getCount());
    EXPECT_EQ("bc", lineAt(back, 1));
}

TEST(IOPointListObjTest, DeserializeNeverPassesThePayload)
{
    // Each form is read from a buffer of exactly its size, so a read past it is caught.
    struct Case {
        std::string label;
        Bytes form;
        int consumed;
        int count;
    };
    // All 150 announced lines are really present, so the stop at 100 comes from the list's limit
    // and not from the end of the data. Consumed are 3 bytes of header and 100 lines of 2 bytes,
    // 203 of the 303.
    Bytes count150 = {'N', 0, 150};
    for (int i = 0; i < 150; ++i) {
        count150.push_back('x');
        count150.push_back(0);
    }
    const std::vector<Case> cases = {
        {"empty list", testhex::bytes("00 00"), 2, 0},
        {"count 150 takes 100", count150, 3 + 200, 100},
        {"name without NUL", testhex::bytes("4C 31"), 0, 0},
        {"no count byte", testhex::bytes("4C 31 00"), 0, 0},
        {"line without NUL", testhex::bytes("4C 00 01 61 62"), 0, 0},
        {"count 3, two lines", testhex::bytes("4C 00 03 61 00 62 00"), 0, 0},
        {"one byte", testhex::bytes("00"), 0, 0},
    };
    for (const Case& c : cases) {
        IOPointListObj obj;
        // Old content is put in first, so that a refused form is seen to clear the name and the
        // lines instead of leaving them or a half-read mixture.
        obj.setName("before");
        ASSERT_TRUE(obj.addLine("old"));
        std::vector<uint8_t> exact(c.form);
        EXPECT_EQ(c.consumed, obj.deserialize(exact.data(), static_cast<int>(exact.size()))) << c.label;
        EXPECT_EQ(c.count, obj.getCount()) << c.label;
        if (c.consumed == 0) {
            EXPECT_EQ("", obj.name()) << c.label;
        }
    }
    IOPointListObj obj;
    EXPECT_EQ(0, obj.deserialize(nullptr, 10));
}

TEST(IOPointListObjTest, OverLongFieldsAreCutAndReadToTheirNul)
{
    // The form has 150 + 1 + 1 + 600 + 1 + 2 = 755 bytes and all are consumed. The reader stores
    // 99 and 511 characters but moves on to each NUL; stopping at the cut would turn the remaining
    // x characters into the second line and lose "y".
    Bytes form(150, 'n');
    form.push_back(0);
    form.push_back(2);
    form.insert(form.end(), 600, 'x');
    form.push_back(0);
    form.push_back('y');
    form.push_back(0);
    IOPointListObj obj;
    EXPECT_EQ(static_cast<int>(form.size()), obj.deserialize(form.data(), static_cast<int>(form.size())));
    EXPECT_EQ(std::string(99, 'n'), obj.name());
    EXPECT_EQ(std::string(511, 'x'), lineAt(obj, 0));
    EXPECT_EQ("y", lineAt(obj, 1));
}

TEST(IOPointListObjTest, AddLineTrimsAndBounds)
{
    struct Case {
        std::string text;
        bool added;
        std::string stored;
    };
    // Control characters and 0x7F are trimmed from the ends like blanks, but bytes from 0x80 up
    // are kept, so the UTF-8 ending of the sixth text survives. Length 511 is the last accepted;
    // 512 is refused, not cut. Text with nothing left after trimming is not added.
    const std::vector<Case> cases = {
        {"   a,b,Meas   ", true, "a,b,Meas"},
        {std::string(511, 'x'), true, std::string(511, 'x')},
        {std::string(512, 'x'), false, ""},
        {"\tline\r", true, "line"},
        {"\x7F x \x01", true, "x"},
        {"caf\xC3\xA9", true, "caf\xC3\xA9"},
        {"   \t ", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        IOPointListObj obj;
        EXPECT_EQ(c.added, obj.addLine(c.text.c_str())) << c.text;
        EXPECT_EQ(c.added ? 1 : 0, obj.getCount());
        if (c.added) {
            EXPECT_EQ(c.stored, lineAt(obj, 0));
        }
    }
    IOPointListObj full;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(full.addLine("l"));
    }
    EXPECT_FALSE(full.addLine("101st"));
    EXPECT_EQ(100, full.getCount());
    EXPECT_FALSE(full.addLine(nullptr));
}

TEST(IOPointListObjTest, LineAccessAndNames)
{
    IOPointListObj obj;
    ASSERT_TRUE(obj.addLine("abcd"));
    char buf[5];
    EXPECT_FALSE(obj.getLine(0, buf, 4));  // the terminator needs room
    EXPECT_TRUE(obj.getLine(0, buf, 5));
    EXPECT_STREQ("abcd", buf);
    EXPECT_FALSE(obj.getLine(1, buf, 5));
    // Unlike addLine, setLine does not trim.
    EXPECT_TRUE(obj.setLine(0, "  kept as given "));
    EXPECT_EQ("  kept as given ", lineAt(obj, 0));
    // Index 1 is just past the only line: setLine replaces and does not append.
    EXPECT_FALSE(obj.setLine(1, "x"));
    EXPECT_FALSE(obj.setLine(0, std::string(512, 'x').c_str()));

    obj.setName(std::string(120, 'n').c_str());
    EXPECT_EQ(std::string(99, 'n'), obj.name());
    char small[4];
    // getName cuts to the buffer, 3 characters and the NUL here, where getLine refuses a buffer
    // that is too small.
    obj.getName(small, sizeof(small));
    EXPECT_STREQ("nnn", small);
    obj.setName(nullptr);
    EXPECT_EQ("", obj.name());

    struct Case {
        const char* path;
        bool ok;
        const char* name;
    };
    // The name runs from the last slash or backslash to the first dot after it, so "Line.A.csv"
    // gives "Line". When nothing remains, the call fails and also clears the name set by the
    // previous row.
    for (const Case& c : {Case{"C:\\lists\\Line.A.csv", true, "Line"}, Case{"lists/Probe.csv", true, "Probe"},
                          Case{".csv", false, ""}, Case{"dir/", false, ""}, Case{"plain", true, "plain"}}) {
        EXPECT_EQ(c.ok, obj.setNameFromPath(c.path)) << c.path;
        EXPECT_EQ(c.name, obj.name()) << c.path;
    }
}

TEST_F(IOPointListObjFileTest, LoadSkipsBlankLongAndOverLongLines)
{
    std::string text;
    for (int i = 0; i < 120; ++i) {
        // Alternates CR LF and bare LF endings, so both must be stripped for the comparisons below
        // to hold.
        text += "p" + std::to_string(i) + (i % 2 == 0 ? "\r\n" : "\n");
        if (i == 3) {
            // Two blank lines and two that are too long, placed after p3. They must not use up any
            // of the 100 places: the stored lines are p0 to p99 without a gap, and p100 to p119
            // are dropped without an error.
            text += "\n   \r\n" + std::string(512, 'x') + "\n" + std::string(1500, 'y') + "\r\n";
        }
    }
    writeRaw("Probe.list.csv", text);
    IOPointListObj obj;
    obj.setName("other");
    obj.loadFile(path("Probe.list.csv").c_str());
    EXPECT_EQ("Probe", obj.name());
    EXPECT_EQ(path("Probe.list.csv"), obj.filePath());
    ASSERT_EQ(100, obj.getCount());
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ("p" + std::to_string(i), lineAt(obj, i));
    }
}

TEST_F(IOPointListObjFileTest, OverLongLineIsDroppedWholeNotSplit)
{
    // The middle line has 1500 characters, several times the limit, so its tail must be skipped as
    // well. The last line has no line ending and still counts.
    writeRaw("a.csv", "first\n" + std::string(100, 'z') + std::string(1400, 'q') + "\nlast");
    IOPointListObj obj;
    obj.loadFile(path("a.csv").c_str());
    ASSERT_EQ(2, obj.getCount());
    EXPECT_EQ("first", lineAt(obj, 0));
    EXPECT_EQ("last", lineAt(obj, 1));
}

TEST_F(IOPointListObjFileTest, WritesCrLfLinesAndExportKeepsTheName)
{
    IOPointListObj obj;
    obj.setName("Main");
    obj.addLine("a,,Meas,A,,0,0,0,1,Vrms");
    obj.addLine("b,,Transient");
    obj.exportFile(path("Other.csv").c_str());
    // Every line ends in CR LF, the last one included. The list's name stays "Main", since an
    // export is only a copy.
    EXPECT_EQ("a,,Meas,A,,0,0,0,1,Vrms\r\nb,,Transient\r\n", readRaw("Other.csv"));
    EXPECT_EQ("Main", obj.name());

    obj.saveFile(path("Saved.x.csv").c_str());
    // Saving, in contrast, renames the list after the file, again up to the first dot.
    EXPECT_EQ("Saved", obj.name());
    IOPointListObj back;
    back.loadFile(path("Saved.x.csv").c_str());
    EXPECT_EQ(2, back.getCount());
    EXPECT_EQ("b,,Transient", lineAt(back, 1));
}

TEST_F(IOPointListObjFileTest, DefaultFolderUnderHome)
{
    const char* oldHome = std::getenv("HOME");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string saved = oldHome != nullptr ? oldHome : "";
    ::setenv("HOME", dir_.c_str(), 1);
    const std::string folder = dir_ + "/data/qtx_app_persist/QTX_plugins_files/IO_config_files/";
    // The folder follows HOME as it is at the time of the call, which is how the test redirects it
    // into its own temporary folder.
    EXPECT_EQ(folder, IOPointListObj::defaultFolder());
    std::system(("mkdir -p '" + folder + "'").c_str());
    IOPointListObj obj;
    // A list without a name has no default path.
    EXPECT_FALSE(obj.makeFilePath());
    obj.setName("Line1");
    obj.addLine("x,,Transient");
    EXPECT_FALSE(IOPointListObj::existsInFolder("Line1"));
    // Takes no path: the file goes to the default folder under the list's name with ".csv" added,
    // and filePath() reports it afterwards.
    obj.writeFile();
    EXPECT_EQ(folder + "Line1.csv", obj.filePath());
    EXPECT_TRUE(IOPointListObj::existsInFolder("Line1"));
    ::setenv("HOME", saved.c_str(), 1);
}

TEST_F(IOPointListObjFileTest, FailuresNameThePathAndTheCause)
{
    IOPointListObj obj;
    obj.addLine("x,,Transient");
    ::mkdir(path("folder.csv").c_str(), 0700);
    struct Case {
        std::string label;
        std::function<void()> fn;
        std::string message;
    };
    // The functions run in the loop below, one after another on the same list. Where the system
    // refuses the file, the message is the path, a colon and the system's error text; a path that
    // yields no name is reported alone.
    const std::vector<Case> cases = {
        {"missing file", [&] { obj.loadFile(path("missing.csv").c_str()); },
         path("missing.csv") + ": No such file or directory"},
        {"read a folder", [&] { obj.loadFile(path("folder.csv").c_str()); },
         path("folder.csv") + ": Is a directory"},
        {"write a folder", [&] { obj.exportFile(path("folder.csv").c_str()); },
         path("folder.csv") + ": Is a directory"},
        {"empty path", [&] { obj.loadFile(""); }, "Empty filename"},
        {"no name in path", [&] { obj.saveFile(path(".csv").c_str()); }, path(".csv")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.message, ioError(c.fn)) << c.label;
    }
    // A device that takes no more: a pipe nobody reads from stands in for a full disk.
    int fds[2];
    ASSERT_EQ(0, ::pipe(fds));
    ::close(fds[0]);
    ::signal(SIGPIPE, SIG_IGN);
    // Gives the pipe's write end a path, as exportFile takes no descriptor. With SIGPIPE ignored,
    // the write fails with EPIPE and can be reported; otherwise the signal would end the test
    // process.
    const std::string device = "/proc/self/fd/" + std::to_string(fds[1]);
    ASSERT_TRUE(obj.addLine("x,,Transient"));  // the failed reads above left the list empty
    EXPECT_EQ(device + ": Broken pipe", ioError([&] { obj.exportFile(device.c_str()); }));
    ::close(fds[1]);

    IOPointListObj nameless;
    EXPECT_EQ("Empty filename", ioError([&] { nameless.readFile(); }));
    EXPECT_EQ("Empty filename", ioError([&] { nameless.writeFile(); }));
}
