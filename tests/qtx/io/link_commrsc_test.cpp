// The comm resources: their operations when closed and open, the no-throw codes, the FIFO size,
// the listener names, and the serial resource over a pseudo-terminal.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/comm/SerialPort.h"
#include "common/io/IOExc.h"
#include "marncomm/source/MCDataIntegrity.h"
#include "qtx/io/InputStreamListener.h"
#include "qtx/io/SerialPortCommRsc.h"
#include "qtx/io/SocketCommRsc.h"
#include "qtx/io/link_test_support.h"

using linktest::eventually;

namespace {

// The resource is built but never opened, so it counts as closed from the start. The plain calls
// report that by throwing, and the two no-throw forms turn the same condition into -1.
TEST(CommRsc, ClosedResourceRefusesEveryOperation)
{
    linktest::SocketPair pair;
    SocketCommRsc rsc(pair.socket(), 256, "ClientSock", nullptr);
    unsigned char buf[4] = {};
    EXPECT_FALSE(rsc.isOpen());
    EXPECT_FALSE(rsc.isListening());
    EXPECT_THROW(rsc.clearInput(), IOStreamClosedExc);
    EXPECT_THROW(rsc.write(buf, 4, 100), IOStreamClosedExc);
    EXPECT_THROW(rsc.read(buf, 4, 100), IOStreamClosedExc);
    EXPECT_THROW(rsc.readAvailable(buf, 4), IOStreamClosedExc);
    EXPECT_THROW(rsc.peek(buf, 4), IOStreamClosedExc);
    EXPECT_THROW(rsc.waitForInput(4, 10), IOStreamClosedExc);
    EXPECT_THROW(rsc.available(), IOStreamClosedExc);
    EXPECT_EQ(-1, rsc.writeNoThrow(buf, 4, 100));
    EXPECT_EQ(-1, rsc.readNoThrow(buf, 4, 100));
}

TEST(CommRsc, OpenResourceMovesBytesBothWays)
{
    linktest::SocketPair pair;
    SocketCommRsc rsc(pair.socket(), 256, "ClientSock", nullptr);
    EXPECT_EQ(pair.socket(), rsc.getSocket());
    // The comparison is by address: a resource that was given no integrity object of its own hands
    // out the one shared null object.
    EXPECT_EQ(&globalNullDataIntegrity(), rsc.getDataIntegrity());
    rsc.open();
    EXPECT_TRUE(rsc.isOpen());
    // Opening twice is an error at this level, although QTXCInt::open() accepts a repeated call
    // and returns true.
    EXPECT_THROW(rsc.open(), IOStreamAlreadyOpenExc);

    const unsigned char out[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(5, rsc.write(out, 5, 100));
    // An empty write gives 0 here but -2 from the no-throw form, so a caller cannot swap one for
    // the other without changing its checks. Neither puts anything on the wire: the peer sees just
    // 5 + 3 = 8 bytes.
    EXPECT_EQ(0, rsc.write(out, 0, 100));
    EXPECT_EQ(-2, rsc.writeNoThrow(out, 0, 100));
    EXPECT_EQ(3, rsc.writeNoThrow(out, 3, 100));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 1, 2, 3}), pair.receive(8));

    pair.send({10, 11, 12, 13, 14, 15});
    // All six bytes have to be in the FIFO before the exact counts below can hold, because input
    // arrives independently of this thread.
    EXPECT_EQ(6, rsc.waitForInput(6, 5000));
    unsigned char in[8] = {};
    EXPECT_EQ(2, rsc.peek(in, 2));
    // Still 6, because peek copies bytes without taking them.
    EXPECT_EQ(6, rsc.available());
    EXPECT_EQ(0, rsc.readNoThrow(in, 0, 100));
    EXPECT_EQ(2, rsc.readAvailable(in, 2));
    EXPECT_EQ(10, in[0]);
    EXPECT_EQ(11, in[1]);
    // The two bytes taken above were 10 and 11, so this read starts at 12. It leaves 6 - 2 - 3 = 1
    // byte, which clearInput then discards.
    EXPECT_EQ(3, rsc.readNoThrow(in, 3, 100));
    EXPECT_EQ(12, in[0]);
    rsc.clearInput();
    EXPECT_EQ(0, rsc.available());
    // A no-throw read that times out hands over what it took.
    pair.send({20});
    // Without this wait the 50 ms read could run out before the byte arrives and return nothing,
    // which would hide the partial result tested here.
    ASSERT_TRUE(eventually([&rsc] { return rsc.available() == 1; }));
    EXPECT_EQ(1, rsc.readNoThrow(in, 4, 50));
    EXPECT_EQ(20, in[0]);
    EXPECT_FALSE(rsc.isBusy());

    rsc.close();
    EXPECT_FALSE(rsc.isOpen());
    EXPECT_EQ(-1, rsc.readNoThrow(in, 1, 10));
}

TEST(CommRsc, SettingTheInputSizeEmptiesTheFifo)
{
    linktest::SocketPair pair;
    SocketCommRsc rsc(pair.socket(), 256, "ClientSock", nullptr);
    EXPECT_EQ(256, rsc.getListener()->getReceiveBufferSize());
    rsc.open();
    // One size is below the original 256 and one above it, since the queued bytes must go whether
    // the FIFO shrinks or grows. The wait comes first because bytes arriving after the resize
    // would be counted as new input.
    for (int size : {100, 1024}) {
        pair.send({1, 2, 3});
        ASSERT_TRUE(eventually([&rsc] { return rsc.available() == 3; }));
        EXPECT_TRUE(rsc.setInputSize(size));
        EXPECT_EQ(0, rsc.available());
    }
    // 1000 bytes fit in the last size set, 1024, and show that the resized FIFO still delivers
    // data whole and in order.
    const auto bytes = linktest::pattern(1000, 2);
    pair.send(bytes);
    std::vector<uint8_t> got(bytes.size());
    EXPECT_EQ(1000, rsc.read(got.data(), 1000, 5000));
    EXPECT_EQ(bytes, got);
    rsc.close();
}

TEST(CommRsc, SmallFifoGivesTheListenerItsMinimumBuffer)
{
    linktest::SocketPair pair;
    SocketCommRsc rsc(pair.socket(), 16, "ClientSock", nullptr);
    EXPECT_EQ(InputStreamListener::MIN_RECV_BUF_SIZE, rsc.getListener()->getReceiveBufferSize());
}

// A pseudo-terminal plays the host's end of the serial line.
class PtyLine {
public:
    PtyLine()
    {
        // grantpt and unlockpt have to succeed before the other side can be opened by name.
        // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(master_, 0);
        EXPECT_EQ(0, ::grantpt(master_));
        EXPECT_EQ(0, ::unlockpt(master_));
        slave_ = ::ptsname(master_);
        // Raw mode turns off echo, line editing and newline translation. The test patterns contain
        // control bytes, which a terminal in its default mode would change or act on.
        termios t{};
        EXPECT_EQ(0, ::tcgetattr(master_, &t));
        ::cfmakeraw(&t);
        EXPECT_EQ(0, ::tcsetattr(master_, TCSANOW, &t));
    }
    // The tests declare the line before the port that uses it, so the port is destroyed first and
    // the master outlives it.
    ~PtyLine() { ::close(master_); }
    const std::string& slave() const { return slave_; }
    void send(const std::vector<uint8_t>& bytes)
    {
        EXPECT_EQ(static_cast<ssize_t>(bytes.size()), ::write(master_, bytes.data(), bytes.size()));
    }
    std::vector<uint8_t> receive(size_t n)
    {
        std::vector<uint8_t> out;
        while (out.size() < n) {
            // The 5 seconds apply to each wait, not to the whole call. On a timeout, error or end
            // of input the bytes so far are returned, and the caller's comparison exposes the
            // shortfall.
            pollfd pfd{master_, POLLIN, 0};
            if (::poll(&pfd, 1, 5000) <= 0)
                break;
            uint8_t buf[256];
            const ssize_t got = ::read(master_, buf, std::min(sizeof buf, n - out.size()));
            if (got <= 0)
                break;
            out.insert(out.end(), buf, buf + got);
        }
        return out;
    }

private:
    int master_ = -1;
    std::string slave_;
};

TEST(CommRsc, ListenerNamesCountAcrossResourcesAndSerialIsAlwaysRS232)
{
    PtyLine line;
    SerialPort port(line.slave().c_str(), 4096, 4096);
    ASSERT_EQ(SerialPort::OPEN_SUCCESS, port.open(115200, 8, 1, 0, 0));
    linktest::SocketPair pair;
    SocketCommRsc sock(pair.socket(), 256, "ClientSock", nullptr);
    SerialPortCommRsc serial(&port, "ignored", 4096, nullptr);

    const std::string sockName = sock.getListenerName();
    ASSERT_EQ(0u, sockName.rfind("ClientSockTh", 0)) << sockName;
    // 12 is the length of "ClientSockTh"; what follows is the counter. Its value depends on the
    // resources built earlier in the process, so the test relies just on the next one being first
    // + 1.
    const int first = std::stoi(sockName.substr(12));
    EXPECT_GE(first, 1);
    EXPECT_EQ("RS232Th" + std::to_string(first + 1), std::string(serial.getListenerName()));
    EXPECT_STREQ(serial.getListenerName(), serial.getListener()->getName());
}

TEST(CommRsc, SerialResourceCarriesBytesOverTheLine)
{
    PtyLine line;
    SerialPort port(line.slave().c_str(), 4096, 4096);
    ASSERT_EQ(SerialPort::OPEN_SUCCESS, port.open(115200, 8, 1, 0, 0));
    // The counter is shared by the whole process, so it is reset before the callback is installed.
    // It must still be 0 at the end, because closing from this side is not a disconnect.
    linktest::g_disconnects = 0;
    SerialPortCommRsc rsc(&port, "COM1", 4096, &linktest::countDisconnect);
    rsc.open();
    const auto down = linktest::pattern(3000, 9);
    line.send(down);
    std::vector<uint8_t> got(down.size());
    EXPECT_EQ(static_cast<int>(down.size()), rsc.read(got.data(), static_cast<int>(got.size()), 10000));
    EXPECT_EQ(down, got);
    const auto up = linktest::pattern(100, 4);
    EXPECT_EQ(100, rsc.write(up.data(), 100, 1000));
    EXPECT_EQ(up, line.receive(100));
    rsc.close();
    EXPECT_EQ(0, linktest::g_disconnects.load());
}

}  // namespace
