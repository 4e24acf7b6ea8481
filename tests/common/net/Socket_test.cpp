/*
 * Runs client and server sockets against each other over a real loopback connection. The fixture
 * opens a listener on a free port and swaps the reachability check for fakeCheck, which notes the
 * host and returns the answer chosen by the test through two globals. A test normally connects a
 * client first and then calls accept() for the other end, in one thread, because the kernel queues
 * the finished connection. The cases cover whole transfers, the difference between a peer's close
 * and a local one, failed sends, reconnecting and socket options. The last tests need no
 * connection and check detached streams and exception texts.
 */
#include "common/net/Socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "common/io/IOExc.h"
#include "support/ReachabilityCheck.h"
#include "common/net/SocketIOExc.h"

namespace {

std::string g_checkedHost;
// Zero lets a connect go ahead; the value 1 used below makes it fail before a connection is tried.
int g_checkResult = 0;

int fakeCheck(const char* host)
{
    g_checkedHost = host != nullptr ? host : "";
    return g_checkResult;
}

// Makes test data in which displaced bytes show. Multiplying by 31 alone would repeat every 256
// bytes; the i / 251 term breaks that cycle. With seed 1, byte 0 is 1 and byte 256 is (7936 + 1 +
// 1) & 0xFF = 2.
std::vector<unsigned char> pattern(size_t size, unsigned seed)
{
    std::vector<unsigned char> data(size);
    for (size_t i = 0; i < size; ++i) {
        data[i] = static_cast<unsigned char>((i * 31 + seed + i / 251) & 0xFF);
    }
    return data;
}

// Reads exactly size bytes from a stream; stops early at the end of the stream.
std::vector<unsigned char> readAll(InputStream& in, size_t size)
{
    std::vector<unsigned char> data(size);
    size_t got = 0;
    while (got < size) {
        // A single read may bring fewer bytes than asked for, so each one continues at the offset
        // reached so far.
        const int n = in.read(data.data(), static_cast<int>(got), static_cast<int>(size - got));
        if (n < 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    // Dropping the unfilled tail lets callers recognise an early end by the size.
    data.resize(got);
    return data;
}

// A loopback listener on an ephemeral port, and the reachability check replaced by one that
// answers as the test wishes.
class SocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The check is shared by the whole process, so the earlier one is kept for TearDown to put
        // back.
        previousCheck_ = setReachabilityCheck(&fakeCheck);
        g_checkResult = 0;
        g_checkedHost.clear();
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(listener_, 0);
        // The zeroed port asks the kernel to pick a free one; getsockname below reads back which
        // it was.
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(0, ::bind(listener_, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
        // With a backlog, a client's connect completes before accept() is called, which is why the
        // tests need no server thread.
        ASSERT_EQ(0, ::listen(listener_, 4));
        socklen_t len = sizeof sa;
        ASSERT_EQ(0, ::getsockname(listener_, reinterpret_cast<sockaddr*>(&sa), &len));
        port_ = ntohs(sa.sin_port);
    }

    void TearDown() override
    {
        // A test that closes the listener itself sets it to -1, so that the descriptor is not
        // closed twice.
        if (listener_ >= 0) {
            ::close(listener_);
        }
        setReachabilityCheck(previousCheck_);
    }

    // The server side of the next connection, as a server-side Socket.
    std::unique_ptr<Socket> accept()
    {
        // Blocks until a connection is queued, so a client must connect first.
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        EXPECT_GE(fd, 0);
        SocketStreamSource source(fd);
        return std::make_unique<Socket>(source);
    }

    bool connectionPending()
    {
        // The listener is readable while a connection waits to be accepted; the zero time-out
        // makes this a look without waiting.
        pollfd pfd{listener_, POLLIN, 0};
        return ::poll(&pfd, 1, 0) > 0;
    }

    static InetAddress loopback() { return InetAddress::getByName("127.0.0.1"); }

    ReachabilityCheck previousCheck_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
};

TEST_F(SocketTest, BlocksLargerThanASegmentTravelWholeBothWays)
{
    Socket client(loopback(), port_);
    EXPECT_TRUE(client.isOpen());
    EXPECT_TRUE(client.isClient());
    EXPECT_EQ("127.0.0.1", g_checkedHost);
    EXPECT_EQ(port_, client.getRemoteAddress().getPort());
    auto server = accept();
    EXPECT_FALSE(server->isClient());

    const size_t size = 1 << 20;
    const auto up = pattern(size, 1);
    const auto down = pattern(size, 7);
    // A megabyte may not fit in the socket buffers, and then a write blocks until the peer reads.
    // Writing on a second thread avoids a deadlock, and the reads below follow the same order as
    // the writes.
    std::thread writer([&] {
        client.getOutputStream()->write(up.data(), 0, static_cast<int>(size));
        server->getOutputStream()->write(down.data(), 0, static_cast<int>(size));
    });
    const auto received = readAll(*server->getInputStream(), size);
    const auto returned = readAll(*client.getInputStream(), size);
    writer.join();
    EXPECT_EQ(size, received.size());
    EXPECT_TRUE(received == up);
    EXPECT_EQ(size, returned.size());
    EXPECT_TRUE(returned == down);
}

TEST_F(SocketTest, OffsetAndDegenerateArguments)
{
    Socket client(loopback(), port_);
    auto server = accept();
    const unsigned char text[] = "xxhello";
    // Offset 2 skips the "xx", so exactly "hello" travels. The null and zero-length writes after
    // it must return without an exception.
    client.getOutputStream()->write(text, 2, 5);
    client.getOutputStream()->write(nullptr, 0, 5);
    client.getOutputStream()->write(text, 0, 0);
    unsigned char buf[16] = {};
    const auto got = readAll(*server->getInputStream(), 5);
    EXPECT_EQ("hello", std::string(got.begin(), got.end()));
    // The five bytes have been taken, so a call that really reached the socket would wait for
    // data; null and zero length have to return 0 at once.
    EXPECT_EQ(0, server->getInputStream()->read(nullptr, 0, 5));
    EXPECT_EQ(0, server->getInputStream()->read(buf, 0, 0));
    EXPECT_EQ(-1, server->getInputStream()->available());
    EXPECT_TRUE(server->getInputStream()->isBlocking());
}

TEST_F(SocketTest, PeerCloseEndsTheStreamEachTimeItIsRead)
{
    Socket client(loopback(), port_);
    auto server = accept();
    const unsigned char last[3] = {1, 2, 3};
    server->getOutputStream()->write(last, 0, 3);
    server->close();
    EXPECT_FALSE(server->isOpen());
    EXPECT_TRUE(server->isClosed());

    const auto got = readAll(*client.getInputStream(), 3);
    EXPECT_EQ(3u, got.size());
    unsigned char buf[8];
    // The end of the stream is a lasting state, reported again on the next read. It does not close
    // the local socket.
    EXPECT_EQ(-1, client.getInputStream()->read(buf, 0, 8));
    EXPECT_EQ(-1, client.getInputStream()->read(buf, 0, 8));
    EXPECT_TRUE(client.isOpen());
}

// The user's own disconnect must not look like the host going away: a read blocked in another
// thread wakes and reports the stream closed, not the end of the stream.
TEST_F(SocketTest, LocalCloseReleasesBlockedReadAsClosedStream)
{
    Socket client(loopback(), port_);
    auto server = accept();
    std::atomic<int> outcome{0};  // 1 closed stream, 2 end of stream, 3 other
    std::atomic<bool> started{false};
    std::thread reader([&] {
        unsigned char buf[64];
        started = true;
        try {
            const int n = client.getInputStream()->read(buf, 0, sizeof buf);
            outcome = n < 0 ? 2 : 3;
        } catch (const IOStreamClosedExc&) {
            outcome = 1;
        } catch (...) {
            outcome = 3;
        }
    });
    while (!started) {
        std::this_thread::yield();
    }
    // The flag is set just before the read, so this pause gives the thread time to block in it. If
    // close() still came first, the read would throw the same exception, as checked below, and the
    // outcome would not change.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client.close();
    reader.join();
    EXPECT_EQ(1, outcome.load());
    EXPECT_FALSE(client.isOpen());

    // The peer sees the connection end.
    unsigned char buf[4];
    EXPECT_EQ(-1, server->getInputStream()->read(buf, 0, 4));

    EXPECT_THROW(client.getInputStream()->read(buf, 0, 4), IOStreamClosedExc);
    EXPECT_THROW(client.getOutputStream()->write(buf, 0, 4), IOStreamClosedExc);
    // Closing a closed socket is allowed.
    client.close();
}

// A block that cannot go out whole (here: the peer reads nothing and the send time-out ends the
// wait) must fail loudly instead of returning as if it had been sent.
TEST_F(SocketTest, BlockThatCannotGoOutWholeThrows)
{
    Socket client(loopback(), port_);
    auto server = accept();
    client.setSendTimeout(100);
    // 32 MiB has to exceed what the buffers of both ends can absorb; otherwise the write would
    // succeed and the time-out of 100 ms would never apply.
    const std::vector<unsigned char> block(32 << 20);
    try {
        client.getOutputStream()->write(block.data(), 0, static_cast<int>(block.size()));
        FAIL() << "write returned although the peer took only part of the block";
    } catch (const SocketIOExc& e) {
        // Linux reports an expired send time-out as EAGAIN.
        EXPECT_EQ(EAGAIN, e.getErrorCode()) << e.getMessage();
    }
}

TEST_F(SocketTest, WriteToAVanishedPeerThrowsWithoutSignal)
{
    Socket client(loopback(), port_);
    auto server = accept();
    server->close();
    const auto block = pattern(64 * 1024, 3);
    try {
        // The first writes may succeed, because they only fill the local buffer; the peer's reset
        // makes a later one fail. Whether that shows as EPIPE or ECONNRESET depends on timing. A
        // SIGPIPE would end the whole test program.
        for (int i = 0; i < 1000; ++i) {
            client.getOutputStream()->write(block.data(), 0, static_cast<int>(block.size()));
        }
        FAIL() << "writes to a closed peer kept succeeding";
    } catch (const SocketIOExc& e) {
        EXPECT_TRUE(e.getErrorCode() == EPIPE || e.getErrorCode() == ECONNRESET) << e.getMessage();
    }
}

TEST_F(SocketTest, RefusedConnectionThrowsAndLeavesSocketClosed)
{
    ::close(listener_);
    listener_ = -1;
    // The port number is still known but no longer listened on, so the kernel refuses the
    // connection.
    Socket client;
    EXPECT_FALSE(client.isOpen());
    try {
        client.connect(SocketAddress(loopback(), port_));
        FAIL() << "no exception";
    } catch (const SocketIOExc& e) {
        EXPECT_EQ(ECONNREFUSED, e.getErrorCode());
        EXPECT_EQ("TCP/IP Client connect (WSA code=" + std::to_string(ECONNREFUSED) + ")",
                  std::string(e.getMessage()));
    }
    EXPECT_FALSE(client.isOpen());
    EXPECT_THROW(Socket(loopback(), port_), SocketIOExc);
}

TEST_F(SocketTest, UnreachableHostIsNotConnected)
{
    g_checkResult = 1;
    try {
        Socket client(loopback(), port_);
        FAIL() << "no exception";
    } catch (const SocketIOExc& e) {
        // rfind with position 0 is a prefix test; the rest of the message is left open.
        EXPECT_EQ(0, std::string(e.getMessage()).rfind("TCP/IP Client not found", 0)) << e.getMessage();
    }
    EXPECT_EQ("127.0.0.1", g_checkedHost);
    // Nothing queued at the listener shows that the check ran before the connect, not after it.
    EXPECT_FALSE(connectionPending());
}

TEST_F(SocketTest, ConnectAgainOnlyWhenClosed)
{
    Socket client(loopback(), port_);
    auto first = accept();
    // An open socket refuses a second connect instead of dropping its connection; after close()
    // the same object can be used again.
    EXPECT_THROW(client.connect(SocketAddress(loopback(), port_)), IOStreamAlreadyOpenExc);
    client.close();
    client.connect(SocketAddress(loopback(), port_));
    auto second = accept();
    const unsigned char byte = 42;
    client.getOutputStream()->write(&byte, 0, 1);
    const auto got = readAll(*second->getInputStream(), 1);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(42, got[0]);
}

TEST_F(SocketTest, OptionsReadBackAndAnswerDefaultsWhenClosed)
{
    Socket client(loopback(), port_);
    client.setSendTimeout(2500);
    EXPECT_EQ(2500, client.getSendTimeout());
    client.setReceiveTimeout(1200);
    EXPECT_EQ(1200, client.getReceiveTimeout());
    EXPECT_TRUE(client.setTcpNoDelay(true));
    EXPECT_EQ(1, client.getTcpNoDelay());
    EXPECT_TRUE(client.setTcpNoDelay(false));
    EXPECT_EQ(0, client.getTcpNoDelay());
    client.setSendBufferSize(65536);
    // Linux doubles the requested buffer size for its own bookkeeping, so the value read back may
    // be larger.
    EXPECT_GE(client.getSendBufferSize(), 65536);
    client.setReceiveBufferSize(65536);
    EXPECT_GE(client.getReceiveBufferSize(), 65536);

    client.close();
    EXPECT_FALSE(client.setTcpNoDelay(true));
    // Here 0 would mean that the option is off, so a closed socket answers -1; the time-out and
    // buffer size getters answer 0.
    EXPECT_EQ(-1, client.getTcpNoDelay());
    EXPECT_EQ(0, client.getSendTimeout());
    EXPECT_EQ(0, client.getReceiveBufferSize());
    int value = 1;
    int len = sizeof value;
    EXPECT_FALSE(client.getOption(SO_KEEPALIVE, &value, &len));
}

TEST(SocketStreamTest, DetachedOrClosedStreamsRefuseTransfers)
{
    SocketInputStream in;
    SocketOutputStream out;
    unsigned char buf[4] = {};
    // The null buffer is looked at before the missing socket: this returns 0, while a real buffer
    // throws.
    EXPECT_EQ(0, in.read(nullptr, 0, 4));
    EXPECT_THROW(in.read(buf, 0, 4), IOStreamClosedExc);
    EXPECT_THROW(out.write(buf, 0, 4), IOStreamClosedExc);

    SocketStreamSource source;
    EXPECT_FALSE(source.isOpen());
    EXPECT_EQ(-1, source.getSocket());
    source.close();
}

TEST(SocketIOExcTest, MessagesCarryTheErrorNumber)
{
    const SocketIOExc coded("TCP/IP Client", 24);
    EXPECT_STREQ("TCP/IP Client (WSA code=24)", coded.getMessage());
    EXPECT_EQ(24, coded.getErrorCode());
    const SocketIOExc plain("plain");
    EXPECT_STREQ("plain", plain.getMessage());
    const SocketIOExc nullText(nullptr, 3);
    // Null counts as empty text, so the message starts with the space that precedes the code.
    EXPECT_STREQ(" (WSA code=3)", nullText.getMessage());
    const std::string longText(300, 'x');
    // The message holds at most 255 characters, whatever the length of the text.
    const SocketIOExc cut(longText.c_str(), 1);
    EXPECT_EQ(255u, std::string(cut.getMessage()).size());
    try {
        // Catching it as IOExc shows that code handling general stream errors receives accept
        // failures too.
        throw ServerAcceptSocketIOExc(7);
    } catch (const IOExc& e) {
        EXPECT_STREQ(" (WSA code=7)", e.getMessage());
    }
}

}  // namespace
