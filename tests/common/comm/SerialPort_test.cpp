/*
 * Exercises SerialPort against real descriptors: opening and its result codes, transfers in both
 * directions, purge and close from another thread, line events, and the lookup of port names. In
 * most tests the port opens the terminal side of a pseudo-terminal by name while the test reads,
 * writes and inspects settings through master_. Calls that are expected to block run inside an
 * Outcome, which turns the way they ended into a text the test can compare. The port name tests
 * redirect the process environment to a temporary folder and put it back afterwards.
 */
#include "common/comm/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/comm/SerialPortIOExc.h"

namespace {

using Bytes = std::vector<unsigned char>;
using namespace std::chrono_literals;

// A pseudo-terminal stands for the line: the port opens the terminal side, the test plays the
// instrument on the controlling side.
class SerialPortTest : public ::testing::Test {
protected:
    // The terminal side cannot be opened before grantpt and unlockpt have succeeded, so their
    // order matters. The name from ptsname lives in a static buffer, which is why it is copied
    // into slave_ at once.
    void SetUp() override
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(0, ::grantpt(master_));
        ASSERT_EQ(0, ::unlockpt(master_));
        const char* name = ::ptsname(master_);
        ASSERT_NE(nullptr, name);
        slave_ = name;
        // The controlling side passes bytes untouched.
        termios t{};
        ASSERT_EQ(0, ::tcgetattr(master_, &t));
        ::cfmakeraw(&t);
        ASSERT_EQ(0, ::tcsetattr(master_, TCSANOW, &t));
    }

    void TearDown() override
    {
        if (master_ >= 0) {
            ::close(master_);
        }
    }

    // On Linux, tcgetattr on the controlling side returns the settings of the terminal side, so
    // this sees what the port has set. It uses EXPECT because the ASSERT macros work only in
    // functions that return void.
    termios lineSettings() const
    {
        termios t{};
        EXPECT_EQ(0, ::tcgetattr(master_, &t));
        return t;
    }

    // A write may take only part of the data, so the loop goes on from done. A failing ASSERT
    // leaves this helper but not the calling test.
    void sendFromLine(const Bytes& data) const
    {
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::write(master_, data.data() + done, data.size() - done);
            ASSERT_GT(n, 0) << std::strerror(errno);
            done += static_cast<size_t>(n);
        }
    }

    // What the port sent, read until size bytes came or nothing more comes for 10 s.
    Bytes receiveOnLine(size_t size) const
    {
        Bytes data(size);
        size_t got = 0;
        while (got < size) {
            pollfd pfd{master_, POLLIN, 0};
            if (::poll(&pfd, 1, 10000) <= 0) {
                break;
            }
            const ssize_t n = ::read(master_, data.data() + got, size - got);
            if (n <= 0) {
                break;
            }
            got += static_cast<size_t>(n);
        }
        // After a timeout or an error the result is shorter than asked for, so callers must
        // compare sizes as well as contents.
        data.resize(got);
        return data;
    }

    // Opens the port with the link's settings.
    void openLink(SerialPort& port) const { ASSERT_EQ(1, port.open(115200, 8, 1, 0, 0)); }

    // The value -1 means there is nothing to close; a test that closes the descriptor itself must
    // set it back to -1.
    int master_ = -1;
    std::string slave_;
};

// Because 7 is odd, each full block of 256 indexes contains every byte value once, including 0 and
// 0xFF. The i / 256 term shifts each following block by one, so a lost or swapped block shows:
// index 0 gives 0, while index 256 gives 1792 + 1, which is 1 after masking.
Bytes everyByteValue(size_t size)
{
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) {
        data[i] = static_cast<unsigned char>((i * 7 + i / 256) & 0xFF);
    }
    return data;
}

// Runs body in a thread and records which exception ended it.
class Outcome {
public:
    // The handlers map a normal end to "returned", a closed stream to "closed", a port error to
    // its bare message and another Exc to "other: " plus its message. Anything else would leave
    // the thread function and terminate the process. Bodies here capture locals by reference, so
    // those locals must be declared before the Outcome to outlive the thread.
    template <typename Body>
    explicit Outcome(Body body)
        : thread_([this, body] {
              try {
                  body();
                  set("returned");
              } catch (const IOStreamClosedExc&) {
                  set("closed");
              } catch (const SerialPortIOExc& e) {
                  set(e.getMessage());
              } catch (const Exc& e) {
                  set(std::string("other: ") + e.getMessage());
              }
          })
    {}
    // Waits for the body when the test did not call join, since destroying a std::thread that is
    // still joinable terminates the process. The body must therefore be able to end by itself or
    // through an earlier purge or close.
    ~Outcome()
    {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    bool done() const { return done_.load(); }
    // Reading text_ needs no lock because the thread has finished by then. It can be called only
    // once, as a second join on the same std::thread throws.
    std::string join()
    {
        thread_.join();
        return text_;
    }

private:
    void set(const std::string& text)
    {
        // The text is written before the flag, so done() never reports an outcome whose text is
        // still being stored.
        text_ = text;
        done_ = true;
    }

    std::string text_;
    std::atomic<bool> done_{false};
    // Declared last so that text_ and done_ are already constructed when the thread starts and may
    // call set.
    std::thread thread_;
};

// Repeats action every 20 ms until the outcome is there (at most 10 s): a purge only ends a
// transfer that is already under way.
template <typename Action>
void repeatUntilDone(const Outcome& outcome, Action action)
{
    for (int i = 0; i < 500 && !outcome.done(); ++i) {
        action();
        std::this_thread::sleep_for(20ms);
    }
}

struct SerialLineCase {
    int baud;
    int dataBits;
    int parity;
    int stopBits;
    int handshake;
    speed_t speed;
    tcflag_t parityFlags;  // PARODD, CMSPAR as expected
    bool twoStopBits;
    bool rtsCts;
    bool xonXoff;
};

// Every setting combination the original driver accepted reads back from the terminal.
TEST_F(SerialPortTest, OpenSetsTheLineAsAsked)
{
    const SerialLineCase cases[] = {
        {115200, 8, 1, 0, 0, B115200, PARODD, false, false, false},
        {9600, 7, 2, 2, 0, B9600, 0, true, false, false},
        {19200, 5, 3, 1, 2, B19200, PARODD | CMSPAR, true, false, true},
        {57600, 6, 4, 7, 1, B57600, CMSPAR, false, true, false},
        {110, 8, 0, 0, 0, B110, 0, false, false, false},
    };
    for (const SerialLineCase& c : cases) {
        SCOPED_TRACE(c.baud);
        // The port is local to the loop body, so it is gone before the next row opens the same
        // device. An open port would make that open return 27.
        SerialPort port(slave_.c_str(), 1024, 1024);
        ASSERT_EQ(1, port.open(c.baud, c.dataBits, c.parity, c.stopBits, c.handshake));
        EXPECT_TRUE(port.isOpen());
        const termios t = lineSettings();
        EXPECT_EQ(c.speed, cfgetospeed(&t));
        EXPECT_EQ(c.speed, cfgetispeed(&t));
        // A pseudo-terminal keeps 8 data bits without parity (SerialLineSettings_test covers
        // the frame); the parity kind still reads back.
        EXPECT_EQ(static_cast<tcflag_t>(CS8), t.c_cflag & CSIZE);
        // PARENB cannot be checked here, so the kind is told by the other two flags: parity 1
        // gives PARODD, 3 gives both, 4 gives CMSPAR alone, and 0 and 2 give neither.
        EXPECT_EQ(c.parityFlags, t.c_cflag & (PARODD | CMSPAR));
        EXPECT_EQ(c.twoStopBits, (t.c_cflag & CSTOPB) != 0);
        EXPECT_EQ(c.rtsCts, (t.c_cflag & CRTSCTS) != 0);
        EXPECT_EQ(c.xonXoff, (t.c_iflag & IXON) != 0);
        EXPECT_EQ(c.xonXoff, (t.c_iflag & IXOFF) != 0);
        EXPECT_EQ(0u, t.c_lflag & (ICANON | ECHO | ISIG));
        EXPECT_EQ(0u, t.c_oflag & OPOST);
        EXPECT_NE(0u, t.c_iflag & PARMRK);
    }
}

TEST_F(SerialPortTest, RefusedSettingReturnsAnErrorNumberAndClosesThePort)
{
    struct Refused {
        const char* what;
        int baud, dataBits, parity, handshake;
    };
    const Refused cases[] = {
        {"baud outside the list", 1000, 8, 1, 0}, {"baud without terminal speed", 14400, 8, 1, 0},
        {"data bits", 115200, 9, 1, 0},           {"parity", 115200, 8, 5, 0},
        {"handshake", 115200, 8, 1, 3},
    };
    // One port object takes all the refusals in turn. The final openLink shows that none of them
    // left the device held or the object unusable.
    SerialPort port(slave_.c_str(), 1024, 1024);
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        const int result = port.open(c.baud, c.dataBits, c.parity, 0, c.handshake);
        EXPECT_EQ(EINVAL, result);
        EXPECT_FALSE(port.isOpen());
    }
    openLink(port);
}

TEST_F(SerialPortTest, OpenFailuresNeverReadAsSuccess)
{
    struct Missing {
        const char* name;
        int expected;
    };
    // Result 28 covers names that lead to no usable serial device: a missing path, an empty or
    // null name, a bare name without a folder, and /dev/null, which exists but is not a terminal.
    const Missing cases[] = {
        {"/nonexistent/ttyQ0", 28}, {"", 28}, {nullptr, 28}, {"ttyS0", 28}, {"/dev/null", 28},
    };
    for (const Missing& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        SerialPort port(c.name, 32, 32);
        EXPECT_EQ(c.expected, port.open(115200, 8, 1, 0, 0));
    }
    EXPECT_FALSE(SerialPort::isValidPort("/nonexistent/ttyQ0"));
    EXPECT_TRUE(SerialPort::isValidPort(slave_.c_str()));
}

// Since open returns 1 for success and uses 27 and 28 for its own refusals, a system error with
// one of those numbers would be misread. Such numbers, and 0, become EIO; others such as EACCES
// pass through unchanged.
TEST(SerialPortOpenCodeTest, FailureNumbersNeverCollideWithResultCodes)
{
    const int cases[][2] = {{0, EIO},         {1, EIO},         {27, EIO},       {28, EIO},
                            {EINVAL, EINVAL}, {EACCES, EACCES}, {ENOTTY, ENOTTY}};
    for (const auto& c : cases) {
        EXPECT_EQ(c[1], SerialPort::openFailureCode(c[0])) << c[0];
    }
}

TEST_F(SerialPortTest, OpenTwiceIsRefusedUntilClosed)
{
    SerialPort first(slave_.c_str(), 1024, 1024);
    openLink(first);
    // The refused second open must leave the running connection alone, which the isOpen check
    // after it confirms.
    EXPECT_EQ(27, first.open(115200, 8, 1, 0, 0));
    EXPECT_TRUE(first.isOpen());

    SerialPort second(slave_.c_str(), 1024, 1024);
    EXPECT_EQ(27, second.open(115200, 8, 1, 0, 0));
    EXPECT_FALSE(second.isOpen());
    // A device that another port holds counts as not valid, although the same name was accepted
    // while it was free.
    EXPECT_FALSE(SerialPort::isValidPort(slave_.c_str()));

    first.close();
    EXPECT_FALSE(first.isOpen());
    openLink(second);
    second.close();
    openLink(first);
}

TEST_F(SerialPortTest, QueueSizesHaveAFloor)
{
    // Sizes 0 and 8 are both raised to 16, while 26124 is kept. The getters answer without the
    // port ever being opened.
    const SerialPort small("/dev/null", 0, 8);
    EXPECT_EQ(16, small.getReceiveQueueSize());
    EXPECT_EQ(16, small.getTransmitQueueSize());
    const SerialPort link("/dev/null", 26124, 26124);
    EXPECT_EQ(26124, link.getReceiveQueueSize());
}

TEST_F(SerialPortTest, BytesTravelBothWaysUnchanged)
{
    SerialPort port(slave_.c_str(), 26124, 26124);
    openLink(port);
    // The sizes are far larger than a pseudo-terminal buffers, so both sides must handle partial
    // transfers. The odd 3 bytes keep the last piece from ending on a round block boundary.
    const Bytes up = everyByteValue(64 * 1024);
    const Bytes down = everyByteValue(48 * 1024 + 3);

    Bytes received;
    // The line side has to drain in its own thread while the port writes, otherwise the write
    // would block with nobody reading. It sends its own data only after it has everything, so the
    // main thread can finish writing before it starts to read.
    std::thread line([&] {
        received = receiveOnLine(up.size());
        sendFromLine(down);
    });
    port.getOutputStream()->write(up.data(), 0, static_cast<int>(up.size()));
    Bytes got(down.size());
    int total = 0;
    while (total < static_cast<int>(got.size())) {
        const int n = port.getInputStream()->read(got.data(), total, static_cast<int>(got.size()) - total);
        ASSERT_GT(n, 0);
        total += n;
    }
    // Only after this join may the main thread look at received, which the line thread fills.
    line.join();
    EXPECT_EQ(up.size(), received.size());
    EXPECT_TRUE(up == received);
    EXPECT_TRUE(down == got);
}

// The terminal marks line events in the input; bytes that look like marks must still arrive as
// they were sent.
TEST_F(SerialPortTest, MarkLikeBytesArriveAsSent)
{
    SerialPort port(slave_.c_str(), 64, 64);
    openLink(port);
    // The first three bytes look like a break mark. With PARMRK the terminal doubles each of the
    // four 0xFF bytes, so 11 bytes wait in its queue while available must report 7.
    const Bytes sent = {0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x41, 0xFF};
    sendFromLine(sent);
    // The listener reads what available promises: it must count bytes, not their marked form.
    int available = 0;
    for (int i = 0; i < 500 && available < 7; ++i) {
        available = port.getInputStream()->available();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(7, available);
    Bytes got(sent.size());
    EXPECT_EQ(static_cast<int>(sent.size()),
              port.getInputStream()->read(got.data(), 0, static_cast<int>(got.size())));
    EXPECT_EQ(sent, got);
}

// Line events reach the reader where they happened on the line: the bytes before an event are
// delivered first, the next read throws it, and the bytes after it follow. A pipe stands for a
// terminal here, as a pseudo-terminal can make neither breaks nor line errors.
TEST(SerialPortEventTest, LineEventsArriveInPlace)
{
    int fds[2];
    ASSERT_EQ(0, ::pipe2(fds, O_NONBLOCK | O_CLOEXEC));
    SerialStreamSource source(fds[0]);
    AutoEvent cancel;
    SerialPortInputStream in(&source, &cancel, 64);
    // Decoded in order this is a, b, a break, c, one data byte 0xFF, the character x in error, and
    // d.
    const Bytes line = {'a', 'b', 0xFF, 0, 0, 'c', 0xFF, 0xFF, 0xFF, 0, 'x', 'd'};
    ASSERT_EQ(static_cast<ssize_t>(line.size()), ::write(fds[1], line.data(), line.size()));

    unsigned char buf[8] = {};
    // The read asks for 8 bytes but returns 2, because a pending event ends the block early.
    // available then reports 0, as the event comes before any further data.
    EXPECT_EQ(2, in.read(buf, 0, 8));
    EXPECT_EQ("ab", std::string(reinterpret_cast<char*>(buf), 2));
    EXPECT_EQ(0, in.available());
    EXPECT_THROW(in.read(buf, 0, 8), BreakSerialPortIOExc);
    // Throwing the break also consumed it, so the bytes up to the next event, c and the single
    // 0xFF, now count as available.
    EXPECT_EQ(2, in.available());
    EXPECT_EQ(2, in.read(buf, 0, 8));
    EXPECT_EQ('c', buf[0]);
    EXPECT_EQ(0xFF, buf[1]);
    try {
        in.read(buf, 0, 1);
        FAIL() << "no line error";
    } catch (const SerialPortIOExc& e) {
        EXPECT_STREQ("Hardware comm error. (err code=12)", e.getMessage());
        // A mark only says that a character was bad, not why, so the error number carries both the
        // parity and the frame flag. The character x itself is not delivered, and the next read
        // returns d.
        EXPECT_EQ(SERIAL_ERR_PARITY | SERIAL_ERR_FRAME, e.getErrorNumber());
    }
    EXPECT_EQ(1, in.read(buf, 0, 1));
    EXPECT_EQ('d', buf[0]);

    source.close();
    EXPECT_THROW(in.read(buf, 0, 1), IOStreamClosedExc);
    ::close(fds[1]);
}

TEST_F(SerialPortTest, ReadWaitsForTheWholeBlockAndAvailableCountsIt)
{
    SerialPort port(slave_.c_str(), 1024, 1024);
    openLink(port);
    InputStream* in = port.getInputStream();
    EXPECT_EQ(0, in->available());
    unsigned char buf[16] = {};
    // A zero length or a null buffer returns 0 at once instead of waiting for data.
    EXPECT_EQ(0, in->read(buf, 0, 0));
    EXPECT_EQ(0, in->read(nullptr, 0, 4));

    sendFromLine({'a', 'b', 'c'});
    int available = 0;
    for (int i = 0; i < 500 && available < 3; ++i) {
        available = in->available();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(3, available);

    // Three bytes are already queued and seven more come later, so the read must keep waiting
    // after its first partial result. The block goes to offset 2, filling buf[2] to buf[11]; a
    // short count would appear as "other: short read".
    Outcome reader([&] {
        if (in->read(buf, 2, 10) != 10) {
            throw Exc("short read");
        }
    });
    std::this_thread::sleep_for(50ms);
    sendFromLine({'d', 'e', 'f', 'g', 'h', 'i', 'j'});
    EXPECT_EQ("returned", reader.join());
    EXPECT_EQ("abcdefghij", std::string(reinterpret_cast<char*>(buf) + 2, 10));
}

TEST_F(SerialPortTest, PurgeEndsABlockedReadAndThePortGoesOn)
{
    SerialPort port(slave_.c_str(), 1024, 1024);
    openLink(port);
    // The first argument selects the receiving side and the second the sending side. With neither
    // selected there is nothing to purge and the result is false.
    EXPECT_FALSE(port.purge(false, false));
    unsigned char buf[8];
    Outcome reader([&] { port.getInputStream()->read(buf, 0, 8); });
    // A single purge could come before the reader thread has entered its read and would then end
    // nothing, so it is repeated.
    repeatUntilDone(reader, [&] { port.purge(true, false); });
    EXPECT_EQ("::GetOverlappedResult() (err code=" + std::to_string(ECANCELED) + ")", reader.join());

    // The purge ends only the transfer: the port stays open and the next read works normally.
    sendFromLine({'x', 'y', 'z'});
    EXPECT_EQ(3, port.getInputStream()->read(buf, 0, 3));
    EXPECT_EQ("xyz", std::string(reinterpret_cast<char*>(buf), 3));
}

TEST_F(SerialPortTest, CloseEndsABlockedReadAsClosedStream)
{
    SerialPort port(slave_.c_str(), 1024, 1024);
    openLink(port);
    unsigned char buf[8];
    Outcome reader([&] { port.getInputStream()->read(buf, 0, 8); });
    std::this_thread::sleep_for(50ms);
    // No repetition is needed here, unlike with purge: a read that starts only after the close is
    // refused with the same exception.
    port.close();
    EXPECT_EQ("closed", reader.join());
    EXPECT_FALSE(port.isOpen());
    // Closed for good: the descriptor is released, so the device opens again.
    openLink(port);
}

// A write that purge or close ends must not look as if the block went out.
TEST_F(SerialPortTest, BlockedWriteEndedByPurgeOrCloseThrows)
{
    // One megabyte is far more than the terminal buffers and nobody reads master_, so the write is
    // certain to block until it is ended from outside.
    const Bytes block = everyByteValue(1 << 20);
    {
        SerialPort port(slave_.c_str(), 1024, 1024);
        openLink(port);
        Outcome writer(
            [&] { port.getOutputStream()->write(block.data(), 0, static_cast<int>(block.size())); });
        repeatUntilDone(writer, [&] { port.purge(false, true); });
        EXPECT_EQ("::WriteFile() (err code=" + std::to_string(ECANCELED) + ")", writer.join());
    }
    {
        SerialPort port(slave_.c_str(), 1024, 1024);
        openLink(port);
        Outcome writer(
            [&] { port.getOutputStream()->write(block.data(), 0, static_cast<int>(block.size())); });
        std::this_thread::sleep_for(50ms);
        // Purge leaves a port error with ECANCELED, whereas close has to surface as a closed
        // stream, so a caller can tell the two apart.
        port.close();
        EXPECT_EQ("closed", writer.join());
    }
}

TEST_F(SerialPortTest, LineHangUpIsAnError)
{
    SerialPort port(slave_.c_str(), 1024, 1024);
    openLink(port);
    ::close(master_);
    // Keeps TearDown from closing the same descriptor number a second time, when it might already
    // belong to something else.
    master_ = -1;
    unsigned char buf[4];
    try {
        port.getInputStream()->read(buf, 0, 4);
        FAIL() << "no exception";
    } catch (const SerialPortIOExc& e) {
        EXPECT_EQ(EIO, e.getErrorNumber());
        // rfind with start position 0 can match only at the beginning, so this tests the prefix
        // and leaves the rest of the message open.
        EXPECT_EQ(0, std::string(e.getMessage()).rfind("::ReadFile()", 0)) << e.getMessage();
    }
}

TEST_F(SerialPortTest, ClosedPortRefusesEveryOperation)
{
    SerialPort port(slave_.c_str(), 1024, 1024);
    unsigned char buf[4] = {};
    EXPECT_FALSE(port.isOpen());
    EXPECT_THROW(port.purge(true, true), IOStreamClosedExc);
    EXPECT_THROW(port.setBlocking(true), IOStreamClosedExc);
    EXPECT_THROW(port.getInputStream()->read(buf, 0, 4), IOStreamClosedExc);
    EXPECT_THROW(port.getInputStream()->available(), IOStreamClosedExc);
    EXPECT_THROW(port.getOutputStream()->write(buf, 0, 4), IOStreamClosedExc);
    // A null buffer returns before the check for a closed port, so this call must not throw; an
    // exception would fail the test.
    port.getOutputStream()->write(nullptr, 0, 4);
    EXPECT_TRUE(port.getInputStream()->isBlocking());
    EXPECT_TRUE(port.getOutputStream()->isBlocking());
}

TEST_F(SerialPortTest, BlockingChunksWaitBriefly)
{
    SerialPort port(slave_.c_str(), 1024, 1024);
    openLink(port);
    // readChunk is not reached through the InputStream pointer that the port returns, hence the
    // cast.
    auto* in = static_cast<SerialPortInputStream*>(port.getInputStream());
    unsigned char buf[4] = {};
    EXPECT_EQ(0, in->readChunk(buf, 4));
    port.setBlocking(true);
    EXPECT_EQ(0, in->readChunk(buf, 4));
    sendFromLine({'q'});
    int n = 0;
    for (int i = 0; i < 500 && n == 0; ++i) {
        // Unlike read, readChunk returns what is there: 1 byte although 4 were asked for, and 0
        // when nothing came in time. Callers therefore have to repeat it.
        n = in->readChunk(buf, 4);
    }
    EXPECT_EQ(1, n);
    EXPECT_EQ('q', buf[0]);
}

// Port names: COMn through the user's port links, else the n-1th standard serial device.
class PortNameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name into its argument, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/qtx-ports-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(pattern));
        dir_ = pattern;
        save("XDG_CONFIG_HOME", savedXdg_, hadXdg_);
        save("HOME", savedHome_, hadHome_);
    }

    void TearDown() override
    {
        restore("XDG_CONFIG_HOME", savedXdg_, hadXdg_);
        restore("HOME", savedHome_, hadHome_);
        std::filesystem::remove_all(dir_);
    }

    // The had flag keeps an unset variable apart from an empty one, so that restore can remove it
    // again instead of leaving an empty value behind. The environment belongs to the whole
    // process, and later tests would see the difference.
    static void save(const char* name, std::string& value, bool& had)
    {
        const char* v = std::getenv(name);
        had = v != nullptr;
        value = had ? v : "";
    }
    static void restore(const char* name, const std::string& value, bool had)
    {
        if (had) {
            ::setenv(name, value.c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

    std::string dir_;
    std::string savedXdg_, savedHome_;
    bool hadXdg_ = false, hadHome_ = false;
};

TEST_F(PortNameTest, ResolvesNamesToDevices)
{
    const std::string ports = dir_ + "/qtx2gui/ports";
    std::filesystem::create_directories(ports);
    // The link name is lower case on purpose: COM7 and com7 must both find it, and the result is
    // the path as spelled on disk.
    std::filesystem::create_symlink("/dev/ptmx", ports + "/com7");
    // An ordinary file under a port name does not count as a link, so COM9 falls back to
    // /dev/ttyS8.
    std::ofstream(ports + "/COM9") << "not a link\n";
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);

    struct Case {
        const char* name;
        std::string device;
    };
    // Without a link, COMn becomes ttyS with n - 1, so COM12 gives /dev/ttyS11. COM0 has no such
    // device and gives an empty name, as do a missing number, letters in its place and a bare
    // device name. An absolute path passes through unchanged.
    const Case cases[] = {
        {"COM7", ports + "/com7"},
        {"com7", ports + "/com7"},
        {"COM1", "/dev/ttyS0"},
        {"COM12", "/dev/ttyS11"},
        {"COM9", "/dev/ttyS8"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"COM0", ""},
        {"COM", ""},
        {"COMx", ""},
        {"ttyS0", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.device, SerialPort::resolveDeviceName(c.name));
    }
    EXPECT_EQ("", SerialPort::resolveDeviceName(nullptr));
    // The constructor already resolves the name, so the device is known before open is called.
    EXPECT_STREQ((ports + "/com7").c_str(), SerialPort("Com7", 16, 16).getDeviceName());

    // Without XDG_CONFIG_HOME the links live under the home folder.
    ::unsetenv("XDG_CONFIG_HOME");
    const std::string homePorts = dir_ + "/home/.config/qtx2gui/ports";
    std::filesystem::create_directories(homePorts);
    std::filesystem::create_symlink("/dev/ptmx", homePorts + "/COM3");
    ::setenv("HOME", (dir_ + "/home").c_str(), 1);
    EXPECT_EQ(homePorts + "/COM3", SerialPort::resolveDeviceName("COM3"));
    // The link for COM7 exists only in the first folder, which is no longer consulted, so the
    // standard device is returned. This also shows that the environment is read anew on each call.
    EXPECT_EQ("/dev/ttyS6", SerialPort::resolveDeviceName("COM7"));
}

TEST_F(PortNameTest, PortOpensThroughItsLink)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(0, ::grantpt(master));
    ASSERT_EQ(0, ::unlockpt(master));
    const std::string slave = ::ptsname(master);
    const std::string ports = dir_ + "/qtx2gui/ports";
    std::filesystem::create_directories(ports);
    // The link must exist and the variable must be set before the port is constructed, because the
    // name is resolved there.
    std::filesystem::create_symlink(slave, ports + "/COM4");
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);

    SerialPort port("COM4", 256, 256);
    EXPECT_EQ(1, port.open(115200, 8, 1, 0, 0));
    const unsigned char hello[] = {'h', 'i'};
    port.getOutputStream()->write(hello, 0, 2);
    char got[2] = {};
    pollfd pfd{master, POLLIN, 0};
    ASSERT_EQ(1, ::poll(&pfd, 1, 10000));
    // The test never makes this terminal raw itself; the bytes arrive unchanged because open has
    // switched output processing off.
    ASSERT_EQ(2, ::read(master, got, 2));
    EXPECT_EQ("hi", std::string(got, 2));
    port.close();
    ::close(master);
}

TEST(SerialPortIOExcTest, MessagesAndKinds)
{
    const SerialPortIOExc coded("::ReadFile()", 5);
    EXPECT_STREQ("::ReadFile() (err code=5)", coded.getMessage());
    EXPECT_EQ(5, coded.getErrorNumber());
    EXPECT_STREQ("Write timeout.", SerialPortIOExc("Write timeout.").getMessage());
    const InvalidParamSerialPortIOExc invalid("Handshake (Flow Control)");
    EXPECT_STREQ("Handshake (Flow Control)", invalid.getMessage());
    EXPECT_EQ(EINVAL, invalid.getErrorNumber());
    // Catching the base type shows that code which handles SerialPortIOExc also receives breaks.
    try {
        throw BreakSerialPortIOExc();
    } catch (const SerialPortIOExc& e) {
        EXPECT_STREQ("Comm Break", e.getMessage());
    }
    const std::string longText(300, 'y');
    // The 300 characters plus the appended code do not fit, so the message is cut to 255
    // characters.
    EXPECT_EQ(255u, std::string(SerialPortIOExc(longText.c_str(), 1).getMessage()).size());
}

}  // namespace
