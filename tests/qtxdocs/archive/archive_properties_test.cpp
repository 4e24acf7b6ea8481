/*
 * Checks how ArchiveProperties writes its keys and values as a marked block in an archive, and how
 * it reads such blocks back. Both directions go through a chain of a file descriptor, a CArchive,
 * a stream source and a line stream, each built on the one before. Tests of the reading rules
 * start from literal bytes and use loadFrom, while the storing tests build the chain themselves.
 */
#include <gtest/gtest.h>

#include <string>

#include "qtx2gui/platform/archive/ArchiveStreams.h"
#include "qtx2gui/platform/archive/CArchive.h"
#include "qtx2gui/qtxcomm/ArchiveProperties.h"
#include "qtxdocs/DocsTestUtil.h"

namespace {

// Loads the bag from the bytes of a file through the archive line streams.
void loadFrom(const std::string& bytes, ArchiveProperties& props, bool clearFirst)
{
    TempDir dir;
    const std::string path = dir.file("p.txt");
    writeBytes(path, bytes);
    ReadFd in(path);
    CArchive ar(in.fd(), CArchive::load);
    ArchiveStreamSource src(&ar);
    ASCIIArchiveInputStream is(&src);
    props.load(&is, clearFirst);
}

std::string valueOf(ArchiveProperties& props, const char* key)
{
    // The marker tells a missing key from one whose value is empty.
    return props.getProperty(key, "<absent>").c_str();
}

}  // namespace

TEST(ArchiveProperties, StoresABlockAndReadsItBackWithLongLines)
{
    TempDir dir;
    const std::string path = dir.file("block.txt");
    // Long enough to show a reader that cuts or splits lines at a small fixed buffer.
    const std::string longValue(5000, 'v');
    {
        // The block closes the archive and then the descriptor before the file is read back.
        ArchiveProperties props;
        props.setProperty("StdCfg.NumFundamentals", "2");
        props.setProperty("Long", longValue.c_str());
        AppendFd out(path);
        CArchive ar(out.fd(), CArchive::store);
        ar.WriteString("Run Mode=ADC Data\r\n");
        ArchiveStreamSource src(&ar);
        ASCIIArchiveOutputStream os(&src);
        props.store(&os, "Config", false);
        ar.WriteString("Acquire Time=x\r\n");
        ar.Close();
    }
    // Keys appear in the order they were set, not sorted: "Long" comes second. "#Config" is the
    // title passed to store, and the false argument leaves out the date line.
    EXPECT_EQ(
        "Run Mode=ADC Data\r\n#Archive properties : begin\r\n#Config\r\nStdCfg.NumFundamentals=2\r\nLong=" +
            longValue + "\r\n#Archive properties : end\r\nAcquire Time=x\r\n",
        readBytes(path));

    ReadFd in(path);
    CArchive ar(in.fd(), CArchive::load);
    char first[64];
    // 63 leaves one byte of the buffer for the terminator.
    ASSERT_NE(nullptr, ar.ReadString(first, 63));
    ArchiveStreamSource src(&ar);
    ASCIIArchiveInputStream is(&src);
    ArchiveProperties back;
    back.load(&is, true);
    EXPECT_EQ(2, back.getCount());
    EXPECT_EQ("2", valueOf(back, "StdCfg.NumFundamentals"));
    EXPECT_EQ(longValue, valueOf(back, "Long"));
    // The stream stands after the end line.
    ASSERT_NE(nullptr, ar.ReadString(first, 63));
    EXPECT_STREQ("Acquire Time=x", first);
}

TEST(ArchiveProperties, DateLineIsTheAsctimeForm)
{
    TempDir dir;
    const std::string path = dir.file("dated.txt");
    {
        ArchiveProperties props;
        AppendFd out(path);
        CArchive ar(out.fd(), CArchive::store);
        ArchiveStreamSource src(&ar);
        ASCIIArchiveOutputStream os(&src);
        props.store(&os, nullptr, true);
        ar.Close();
    }
    const std::string bytes = readBytes(path);
    const std::string begin = "#Archive properties : begin\r\n#";
    ASSERT_EQ(0u, bytes.find(begin));
    // The asctime form without its newline is 24 characters long. Skipping that many checks the
    // length of the date but not its content, which changes with each run.
    EXPECT_EQ("\r\n#Archive properties : end\r\n", bytes.substr(begin.size() + 24));
}

TEST(ArchiveProperties, LinesFromSpreadsheetsAndComments)
{
    ArchiveProperties props;
    // Trailing commas, as a spreadsheet adds for empty cells, are dropped, while the one inside
    // "1,2" stays. A '#' ends the value but the blank before it is kept, giving "5 ". A second '='
    // ends the value too, so c is 1. Loading stops at the end line, which leaves "after" unread.
    loadFrom("#Archive properties : begin\r\nk=10000,,,,\r\na=1,2\r\nb=1,\r\nx=5 #note\r\nc=1=2\r\n"
             "#Archive properties : end\r\nafter=1\r\n",
             props, true);
    EXPECT_EQ("10000", valueOf(props, "k"));
    EXPECT_EQ("1,2", valueOf(props, "a"));
    EXPECT_EQ("1", valueOf(props, "b"));
    EXPECT_EQ("5 ", valueOf(props, "x"));
    EXPECT_EQ("1", valueOf(props, "c"));
    EXPECT_EQ("<absent>", valueOf(props, "after"));
    EXPECT_EQ(5, props.getCount());
}

TEST(ArchiveProperties, ALineWithoutEqualsSignIsAKeyWithAnEmptyValueAsInTheRegistry)
{
    ArchiveProperties props;
    // Blanks around the key are stripped, unlike the one that ends the value "5 " in the test
    // above.
    loadFrom("#Archive properties : begin\r\nflag\r\n  spaced  \r\n\r\nk=1\r\n#Archive properties : end\r\n",
             props, true);
    EXPECT_EQ("", valueOf(props, "flag"));
    EXPECT_EQ("", valueOf(props, "spaced"));
    EXPECT_EQ("1", valueOf(props, "k"));
    EXPECT_EQ(3, props.getCount()) << "the block's own lines and the empty line add nothing";
}

TEST(ArchiveProperties, MissingEndLineAndMergingLoads)
{
    ArchiveProperties props;
    props.setProperty("old", "1");
    // The last line counts although it has neither a line end nor an end marker after it, and a
    // bare '\n' separates lines as well. Without clearing, "old" survives.
    loadFrom("#Archive properties : begin\nnew=2\nmore=3", props, false);
    EXPECT_EQ("1", valueOf(props, "old"));
    EXPECT_EQ("2", valueOf(props, "new"));
    EXPECT_EQ("3", valueOf(props, "more"));
    // Lines load without a begin marker too; the clearing leaves this one key.
    loadFrom("only=4\n", props, true);
    EXPECT_EQ(1, props.getCount());
}

TEST(ArchiveProperties, TrimLine)
{
    ArchiveProperties props;
    const std::pair<std::string, std::string> cases[] = {
        {"k=10000,,,,", "k=10000"}, {"a=1,2", "a=1,2"}, {"a=1,", "a=1"}, {",,", ""}, {"x", "x"}, {"", ""}};
    for (const auto& [in, out] : cases) {
        // trimLine edits its argument in place, so it gets a copy of the constant input.
        std::string line = in;
        props.trimLine(line);
        EXPECT_EQ(out, line) << in;
    }
}
