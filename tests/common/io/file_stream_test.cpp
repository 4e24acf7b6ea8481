/*
 * Checks line and byte transfers over stdio files, where a FileStreamSource holds the FILE pointer
 * and the input and output streams reach the file through it. The fixture gives each test a
 * temporary directory and helpers that prepare input and read results back without the stream
 * classes. Closing a stream or its source closes the file, while destroying the source leaves it
 * open, so the tests close explicitly. Line reading is driven by a table that runs over a regular
 * file and over a pipe.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "common/io/File.h"

namespace {

namespace fs = std::filesystem;

class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "filestream_XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer, and
        // the path is taken from that buffer afterwards.
        ASSERT_NE(nullptr, ::mkdtemp(templ.data()));
        dir_ = templ;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const char* name) const { return (dir_ / name).string(); }

    std::string writeFile(const char* name, const std::string& bytes) const
    {
        const std::string p = path(name);
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    static std::string readFile(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Opens the bytes as a regular file or as the read end of a pipe (which cannot seek).
    std::FILE* openBytes(const std::string& bytes, bool pipe) const
    {
        if (!pipe)
            return std::fopen(writeFile("in.txt", bytes).c_str(), "rb");
        int fds[2];
        if (::pipe(fds) != 0)
            return nullptr;
        // The whole input is written before anyone reads, so it has to fit into the pipe's buffer;
        // a larger one would block here. Closing the write end afterwards is what lets the reader
        // reach end of file.
        const bool written =
            ::write(fds[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(fds[1]);
        if (!written) {
            ::close(fds[0]);
            return nullptr;
        }
        // From here the FILE owns the descriptor, and closing the FILE closes it too.
        return ::fdopen(fds[0], "rb");
    }

    // Every line readLine gives with the bound, until it answers null.
    static std::vector<std::string> readLines(std::FILE* file, int bound)
    {
        FileStreamSource src(file);
        ASCIIFileInputStream in(&src);
        // The bound counts characters without the terminator: a bound of 4 needs 5 bytes for
        // "0123" and its NUL.
        std::vector<char> buf(static_cast<size_t>(bound) + 1);
        std::vector<std::string> lines;
        while (const char* line = in.readLine(buf.data(), bound)) {
            lines.emplace_back(line);
            // Stops after 101 lines, so a reader that never answers null fails the comparison
            // instead of looping forever.
            if (lines.size() > 100)
                break;
        }
        // The source does not close its file when destroyed, so the file handed in by the caller
        // is closed here.
        src.close();
        return lines;
    }

    fs::path dir_;
};

struct ReadLineCase {
    const char* name;
    std::string bytes;
    int bound;
    std::vector<std::string> lines;
};

TEST_F(FileStreamTest, ReadLineSplitsLinesOfBothEndings)
{
    // With a bound of 4, "0123456789" comes out as "0123", "4567" and "89". A line end right after
    // a full piece belongs to that piece: "abcd", CRLF, "ef" gives two lines, with no empty one
    // between. In "abcd\rx" no LF follows the CR, so the CR must be kept for the next piece,
    // "\rx". The NUL case passes its length of 6, since the string would otherwise end at the NUL.
    const ReadLineCase cases[] = {
        {"mixed line ends", "a\r\nb\n\nc", 80, {"a", "b", "", "c"}},
        {"empty file", "", 80, {}},
        {"only line ends", "\r\n\n", 80, {"", ""}},
        {"long line in pieces", "0123456789\n", 4, {"0123", "4567", "89"}},
        {"line of exactly the bound, LF", "abcd\nef\n", 4, {"abcd", "ef"}},
        {"line of exactly the bound, CRLF", "abcd\r\nef\r\n", 4, {"abcd", "ef"}},
        {"CRLF just at the bound", "abc\r\nd", 4, {"abc", "d"}},
        {"lone CR stays", "a\rb\n", 80, {"a\rb"}},
        {"lone CR after a full piece stays", "abcd\rx\n", 4, {"abcd", "\rx"}},
        {"CR at the end of the file stays", "ab\r", 80, {"ab\r"}},
        {"NUL ends the line", std::string("ab\0cd\n", 6), 80, {"ab", "cd"}},
        {"bound of one", "ab\r\nc", 1, {"a", "b", "c"}},
    };
    // A pipe cannot seek, so looking past a full piece for its line end must work without moving
    // the file position back.
    for (const bool pipe : {false, true}) {
        for (const ReadLineCase& c : cases) {
            std::FILE* file = openBytes(c.bytes, pipe);
            ASSERT_NE(nullptr, file) << c.name;
            EXPECT_EQ(c.lines, readLines(file, c.bound)) << c.name << (pipe ? " (pipe)" : " (file)");
        }
    }
}

TEST_F(FileStreamTest, ReadLineWithoutRoomConsumesNothing)
{
    FileStreamSource src(std::fopen(writeFile("in.txt", "first\n").c_str(), "rb"));
    ASCIIFileInputStream in(&src);
    char buf[81] = {};
    // Three refused calls, for a zero bound, a negative bound and a null buffer. The first line
    // must still be complete afterwards.
    EXPECT_EQ(nullptr, in.readLine(buf, 0));
    EXPECT_EQ(nullptr, in.readLine(buf, -3));
    EXPECT_EQ(nullptr, in.readLine(nullptr, 80));
    ASSERT_NE(nullptr, in.readLine(buf, 80));
    EXPECT_STREQ("first", buf);
    EXPECT_EQ(nullptr, in.readLine(buf, 80));
    src.close();
}

TEST_F(FileStreamTest, WrittenLinesEndInCRLFAndReadBack)
{
    const std::string p = path("out.prop");
    FileStreamSource src(std::fopen(p.c_str(), "wb"));
    ASCIIFileOutputStream out(&src);
    EXPECT_TRUE(out.writeLine("x"));
    EXPECT_TRUE(out.writeLine(""));
    EXPECT_TRUE(out.writeLine("key=value"));
    // Null is refused without writing anything, unlike the empty string above, which gives a bare
    // CRLF. The file content below shows both.
    EXPECT_FALSE(out.writeLine(nullptr));
    out.close();
    EXPECT_FALSE(src.isOpen());
    EXPECT_EQ("x\r\n\r\nkey=value\r\n", readFile(p));

    EXPECT_EQ((std::vector<std::string>{"x", "", "key=value"}), readLines(std::fopen(p.c_str(), "rb"), 80));
}

TEST_F(FileStreamTest, WriteLineReportsAFileThatRefusesWriting)
{
    FileStreamSource src(std::fopen(writeFile("ro.txt", "data").c_str(), "rb"));
    ASCIIFileOutputStream out(&src);
    // The file was opened for reading, so stdio rejects the write and the result must say so.
    EXPECT_FALSE(out.writeLine("lost"));
    src.close();
}

TEST_F(FileStreamTest, ByteTransfersUseTheOffset)
{
    const std::string p = path("bytes.bin");
    const unsigned char data[] = {9, 9, 1, 2, 3, 9};
    {
        FileStreamSource src(std::fopen(p.c_str(), "wb"));
        ASCIIFileOutputStream out(&src);
        // Takes three bytes from index 2 on, that is 1, 2, 3. The nines around them would show up
        // in the file if the offset or the length were wrong.
        out.write(data, 2, 3);
        out.write(nullptr, 0, 3);
        out.write(data, 0, 0);
        // Without the flush the bytes could still sit in the stdio buffer when the file is read
        // back through a second stream.
        out.flush();
        EXPECT_EQ(std::string("\1\2\3"), readFile(p));  // visible before the close
        out.close();
    }
    FileStreamSource src(std::fopen(p.c_str(), "rb"));
    ASCIIFileInputStream in(&src);
    EXPECT_FALSE(in.isBlocking());
    EXPECT_EQ(-1, in.available());
    unsigned char buf[8] = {};
    // A null buffer consumes nothing: the next read still begins with the first byte.
    EXPECT_EQ(0, in.read(nullptr, 0, 4));
    EXPECT_EQ(2, in.read(buf, 4, 2));
    EXPECT_EQ(1, buf[4]);
    EXPECT_EQ(2, buf[5]);
    EXPECT_EQ(0, buf[0]);
    // Eight bytes are asked for but one is left, so a short count comes back. The 0 that follows
    // means end of file, as distinct from the -1 of a stream without an open file.
    EXPECT_EQ(1, in.read(buf, 0, 8));
    EXPECT_EQ(3, buf[0]);
    EXPECT_EQ(0, in.read(buf, 0, 8));  // end of file
    in.close();
}

// Once the source is closed, or without one, the streams answer as unbound and never throw.
TEST_F(FileStreamTest, StreamsWithoutAnOpenFileAnswerFailureValues)
{
    FileStreamSource closedSrc(std::fopen(writeFile("in.txt", "line\n").c_str(), "rb"));
    closedSrc.close();
    closedSrc.close();  // a second close does nothing
    EXPECT_FALSE(closedSrc.isOpen());

    // One stream of each direction has no source at all, the other has a source whose file is
    // closed. Both must behave alike.
    ASCIIFileInputStream inDetached;
    ASCIIFileInputStream inOverClosed(&closedSrc);
    ASCIIFileOutputStream outDetached;
    ASCIIFileOutputStream outOverClosed(&closedSrc);

    unsigned char bytes[4] = {};
    char line[8];
    for (ASCIIFileInputStream* in : {&inDetached, &inOverClosed}) {
        EXPECT_EQ(-1, in->read(bytes, 0, 4));
        EXPECT_EQ(nullptr, in->readLine(line, 7));
        in->close();
    }
    for (ASCIIFileOutputStream* out : {&outDetached, &outOverClosed}) {
        EXPECT_FALSE(out->writeLine("x"));
        // write, flush and close return nothing to check; what counts is that they come back
        // without touching a file.
        out->write(bytes, 0, 4);
        out->flush();
        out->close();
    }
}

TEST_F(FileStreamTest, SourceLeavesItsFileOpenWhenDestroyedOrReplaced)
{
    std::FILE* first = std::fopen(writeFile("a.txt", "a").c_str(), "rb");
    std::FILE* second = std::fopen(writeFile("b.txt", "b").c_str(), "rb");
    {
        FileStreamSource src(first);
        EXPECT_EQ(first, src.getFile());
        src.setFile(second);
        EXPECT_EQ(second, src.getFile());
        EXPECT_TRUE(src.isOpen());
    }
    // Reading a byte from each shows that neither setFile nor the destructor closed them, so the
    // test has to.
    EXPECT_EQ('a', std::fgetc(first));
    EXPECT_EQ('b', std::fgetc(second));
    std::fclose(first);
    std::fclose(second);

    FileStreamSource none;
    EXPECT_FALSE(none.isOpen());
    EXPECT_EQ(nullptr, none.getFile());
}

TEST_F(FileStreamTest, StreamIsBoundOnce)
{
    FileStreamSource a;
    FileStreamSource b;
    ASCIIFileInputStream in;
    EXPECT_EQ(nullptr, in.getSource());
    in.setSource(&a);
    EXPECT_EQ(&a, in.getSource());
    // In a debug build the call runs in a child process and must die on the assertion. With
    // assertions disabled it runs right here, and the check below then shows that the first source
    // is kept.
    EXPECT_DEBUG_DEATH(in.setSource(&b), "p_src_ == nullptr");
    EXPECT_EQ(&a, in.getSource());
}

}  // namespace
