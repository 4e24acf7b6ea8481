/*
 * Checks CArchive and the line streams built on it by writing or reading real files in a temporary
 * folder and comparing exact bytes. Buffers of a few bytes force chunks and lines across buffer
 * boundaries, which one large buffer would hide. Successful stores are read back after Close or
 * flush, since buffered bytes need not be on disk before that. The failure tests use
 * FailingArchive to stop the writing after a chosen number of bytes.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/io/IOExc.h"
#include "qtx2gui/platform/archive/ArchiveStreams.h"
#include "qtx2gui/platform/archive/CArchive.h"
#include "qtxdocs/DocsTestUtil.h"
#include "qtxdocs/FailingArchive.h"

namespace {

// An empty line comes back as an empty string and null ends the loop, so blank lines in the file
// are kept in the result. The buffer has one byte more than maxChars for the terminating zero.
std::vector<std::string> readAllLines(const std::string& path, unsigned maxChars)
{
    ReadFd in(path);
    CArchive ar(in.fd(), CArchive::load, 8);
    std::vector<std::string> lines;
    std::vector<char> buf(maxChars + 1);
    while (ar.ReadString(buf.data(), maxChars) != nullptr) {
        lines.emplace_back(buf.data());
    }
    return lines;
}

}  // namespace

TEST(CArchive, StoresBytesUnchangedAcrossBufferBoundaries)
{
    TempDir dir;
    const std::string path = dir.file("a.bin");
    std::string expected;
    {
        AppendFd out(path);
        CArchive ar(out.fd(), CArchive::store, 7);
        for (int i = 0; i < 50; ++i) {
            const std::string chunk = "line " + std::to_string(i) + "\r\n";
            ar.WriteString(chunk);
            expected += chunk;
        }
        // The explicit length carries the zero byte, where a C string would stop; the bare LF must
        // not gain a CR.
        ar.Write("\0\n", 2);
        expected.append("\0\n", 2);
        ar.Close();
    }
    EXPECT_EQ(expected, readBytes(path));
}

TEST(CArchive, ReadStringSplitsAtLineEndsAndMaximum)
{
    TempDir dir;
    const std::string path = dir.file("lines.txt");
    writeBytes(path, "one\r\ntwo\nthree\rXfour\r\n\r\nabcdefghij\nlast");
    // A CR takes the next character with it, so the X after "three" is lost. With a maximum of 4,
    // "three" splits into "thre" and "e", while "four" fits exactly and its line end adds no empty
    // line; the one empty string comes from the second CR LF.
    EXPECT_EQ((std::vector<std::string>{"one", "two", "thre", "e", "four", "", "abcd", "efgh", "ij", "last"}),
              readAllLines(path, 4));
    EXPECT_EQ((std::vector<std::string>{"one", "two", "three", "four", "", "abcdefghij", "last"}),
              readAllLines(path, 1023));
}

TEST(CArchive, ReadCopiesWhatTheFileHolds)
{
    TempDir dir;
    const std::string path = dir.file("b.bin");
    writeBytes(path, "0123456789");
    ReadFd in(path);
    CArchive ar(in.fd(), CArchive::load, 4);
    char buf[16] = {};
    EXPECT_EQ(6u, ar.Read(buf, 6));
    // Ten bytes are asked for and four are left: the short count marks the end of the file, not an
    // error. The zeroed tail of buf ends the string compared next.
    EXPECT_EQ(4u, ar.Read(buf + 6, 10));
    EXPECT_EQ("0123456789", std::string(buf));
    EXPECT_EQ(0u, ar.Read(buf, 1));
    EXPECT_EQ(nullptr, ar.ReadString(buf, 8));
}

TEST(CArchive, WrongModeAndClosedArchiveThrow)
{
    TempDir dir;
    const std::string path = dir.file("c.bin");
    AppendFd out(path);
    CArchive ar(out.fd(), CArchive::store);
    char buf[4];
    EXPECT_THROW(ar.Read(buf, 1), IOExc);
    ar.Close();
    EXPECT_THROW(ar.WriteString("x"), IOExc);
}

TEST(CArchive, FullDiskThrowsWithTheSystemText)
{
    TempDir dir;
    AppendFd out(dir.file("full.csv"));
    FailingArchive ar(out.fd(), 0, 16, "failing.csv");
    try {
        // The failure may surface here or at Close, so both calls sit inside the try.
        ar.WriteString("data that cannot be stored");
        ar.Close();
        FAIL() << "no exception";
    } catch (const IOExc& e) {
        EXPECT_STREQ("failing.csv: No space left on device", e.getMessage());
    }
}

TEST(CArchive, RollbackCutsTheFileToItsLengthAtTheStart)
{
    TempDir dir;
    const std::string path = dir.file("d.csv");
    writeBytes(path, "kept\r\n");
    {
        AppendFd out(path);
        FailingArchive ar(out.fd(), 20, 16, "failing.csv");
        EXPECT_EQ(6, ar.GetStartLength());
        // Of the 100 bytes offered 20 get through, so the file stands at 6 + 20 = 26 bytes when
        // the exception arrives, and Rollback must take it back to 6.
        EXPECT_THROW(
            {
                for (int i = 0; i < 10; ++i) {
                    ar.WriteString("0123456789");
                }
                ar.Close();
            },
            IOExc);
        EXPECT_EQ("kept\r\n01234567890123456789", readBytes(path));
        ar.Rollback();
        // The next store appends at the old end.
        ASSERT_EQ(5, ::write(out.fd(), "next\n", 5));
    }
    EXPECT_EQ("kept\r\nnext\n", readBytes(path));
}

TEST(ArchiveStreams, WriteLineAddsTheTextAndCrLf)
{
    TempDir dir;
    const std::string path = dir.file("e.txt");
    {
        AppendFd out(path);
        CArchive ar(out.fd(), CArchive::store);
        ArchiveStreamSource src(&ar);
        ASCIIArchiveOutputStream os(&src);
        EXPECT_TRUE(os.writeLine("a=1"));
        os.flush();
        EXPECT_EQ(5u, readBytes(path).size());
        EXPECT_FALSE(os.writeLine(nullptr));
        os.close();  // closes the archive through the source
        EXPECT_TRUE(ar.IsClosed());
        EXPECT_FALSE(os.writeLine("b=2"));  // the closed archive throws; writeLine answers false
    }
    EXPECT_EQ("a=1\r\n", readBytes(path));
}

TEST(ArchiveStreams, ReadLineGivesLinesWithoutEndsThenNull)
{
    TempDir dir;
    const std::string path = dir.file("f.txt");
    writeBytes(path, "first\r\nsecond\r\nabcdefgh\r\nlast");
    ReadFd in(path);
    CArchive ar(in.fd(), CArchive::load);
    ArchiveStreamSource src(&ar);
    ASCIIArchiveInputStream is(&src);
    char buf[8];
    std::vector<std::string> lines;
    while (is.readLine(buf, 5) != nullptr) {
        lines.emplace_back(buf);
    }
    // readLine takes at most 5 characters here, so "second" gives "secon" and then "d" with the
    // next call.
    EXPECT_EQ((std::vector<std::string>{"first", "secon", "d", "abcde", "fgh", "last"}), lines);
    EXPECT_EQ(-1, is.available());
    EXPECT_FALSE(is.isBlocking());
}

TEST(ArchiveStreams, StreamsWithoutSourceNeverTouchAnArchive)
{
    ASCIIArchiveInputStream is;
    ASCIIArchiveOutputStream os;
    char buf[8];
    unsigned char bytes[4] = {};
    EXPECT_EQ(nullptr, is.readLine(buf, 7));
    EXPECT_EQ(-1, is.read(bytes, 0, 4));
    // A null buffer gives 0 even without a source, while a real buffer gives -1.
    EXPECT_EQ(0, is.read(nullptr, 0, 4));
    EXPECT_FALSE(os.writeLine("x"));
    os.write(bytes, 0, 4);
    os.flush();
    ArchiveStreamSource none;
    EXPECT_FALSE(none.isOpen());
    none.close();
}
