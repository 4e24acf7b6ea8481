// The packet link: framing of received packets (short, exact, longer than the buffer, malformed),
// the control packets it builds, and its write retries.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/io/IOExc.h"
#include "support/StubCommRsc.h"
#include "marncomm/source/MCPacket.h"
#include "qtx/io/QTXCInt.h"
#include "qtx/io/SocketCommRsc.h"
#include "qtx/io/link_test_support.h"

using linktest::wirePacket;

namespace {

// The members depend on each other through raw pointers: the link uses the resource, which uses
// the pair's socket. Declaration order makes destruction run the other way, link first and socket
// last.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rsc_ = std::make_unique<SocketCommRsc>(pair_.socket(), 256, "ClientSock", nullptr);
        link_ = std::make_unique<QTXCInt>(rsc_.get());
        ASSERT_TRUE(link_->open());
        // The repeated call is deliberate: opening an open link succeeds, where opening an open
        // resource throws.
        ASSERT_TRUE(link_->open());
    }
    void TearDown() override { link_->close(); }

    linktest::SocketPair pair_;
    std::unique_ptr<SocketCommRsc> rsc_;
    std::unique_ptr<QTXCInt> link_;
};

// Each case is followed by a well-formed packet, which must still be read whole: the link stays
// framed after every case.
TEST_F(LinkTest, ReceivedPacketsLandAtTheirWireOffsets)
{
    struct Case {
        const char* what;
        int capacity;
        std::vector<uint8_t> wire;
        // The expected return value is the length the wire declares, even if the buffer holds
        // less. A 22-byte payload gives 8 + 22 = 30 with a capacity of 20, and setLength(30) then
        // answers 16 instead of 1.
        int result;
        uint8_t setLength;
        bool resync;
    };
    const std::vector<uint8_t> payload6 = {1, 2, 3, 4, 5, 6};
    const std::vector<uint8_t> payload22(22, 0x5A);
    const Case cases[] = {
        {"empty payload", 20, wirePacket({3, 1, 1, 2, 1, 0}), 8, 1, false},
        {"fills a 20-byte buffer", 20, wirePacket({3, 1, 4, 32, 1, 0}, payload6), 14, 1, false},
        {"longer than the buffer", 20, wirePacket({3, 1, 4, 32, 1, 0}, payload22), 30, 16, false},
        {"length below 8", 20, {0x00, 0x07, 3, 1, 1, 2, 1, 0, 0}, 7, 10, true},
    };
    const auto follower = wirePacket({1, 1, 2, 33, 1, 5});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag is cleared for each case so that the later check reflects this packet alone.
        link_->setResync(false);
        std::vector<uint8_t> bytes = c.wire;
        bytes.insert(bytes.end(), follower.begin(), follower.end());
        pair_.send(bytes);
        // The 0xEE fill makes untouched bytes stand out, so the zeros expected in the first two
        // bytes cannot be there by chance.
        std::vector<uint8_t> buf(static_cast<size_t>(c.capacity), 0xEE);
        MCPacket packet(buf.data(), c.capacity);
        const int n = link_->receivePacket(packet, 5000);
        EXPECT_EQ(c.result, n);
        EXPECT_EQ(c.setLength, packet.setLength(n));
        EXPECT_EQ(c.resync, link_->needsResync());
        // The length field stays 0; what followed it stands from offset 2 on, cut to the buffer.
        EXPECT_EQ(0, buf[0]);
        EXPECT_EQ(0, buf[1]);
        // The longest case has 32 wire bytes, so 30 follow the length field, but the buffer has
        // room for 20 - 2 = 18. The malformed one declares 7 and carries exactly 7 more bytes, all
        // kept.
        const size_t kept = std::min(c.wire.size() - 2, buf.size() - 2);
        EXPECT_TRUE(
            std::equal(c.wire.begin() + 2, c.wire.begin() + 2 + static_cast<long>(kept), buf.begin() + 2));

        uint8_t nextBuf[20] = {};
        MCPacket next(nextBuf, sizeof nextBuf);
        // This succeeds even after the malformed case set the resync flag, because the link
        // consumed as many bytes as the bad length announced.
        EXPECT_EQ(8, link_->receivePacket(next, 5000));
        EXPECT_EQ(1, next.setLength(8));
        EXPECT_TRUE(std::equal(follower.begin() + 2, follower.end(), nextBuf + 2));
    }
}

TEST_F(LinkTest, PacketThatDoesNotArriveTimesOutAndMarksTheLinkOutOfStep)
{
    uint8_t buf[20] = {};
    MCPacket packet(buf, sizeof buf);
    // The length field promises 10 more bytes and two arrive, so the read must run into its 50 ms
    // limit with a packet half taken.
    pair_.send({0x00, 0x0A, 3, 1});
    EXPECT_THROW(link_->receivePacket(packet, 50), TimeoutIOExc);
    EXPECT_TRUE(link_->needsResync());
    link_->clearInput();
    EXPECT_EQ(0, rsc_->available());
}

TEST_F(LinkTest, ControlPacketsHaveTheirWireForm)
{
    // An acknowledgement puts 1 in the first header byte and the argument 7 in the second, then
    // repeats the last four bytes of the given header. The result 10 counts the two length bytes
    // plus the declared 8.
    const uint8_t header[6] = {0x05, 0x00, 0x03, 0x26, 0x01, 0x06};
    EXPECT_EQ(10, link_->sendACK(header, 7, 2000));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x08, 0x01, 0x07, 0x03, 0x26, 0x01, 0x06, 0x00, 0x00}),
              pair_.receive(10));

    EXPECT_EQ(10, link_->sendHeartbeat(5, 2000));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x08, 0x04, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}),
              pair_.receive(10));

    // Here the request's second byte, 5, is kept and its first becomes 0. The argument 9 travels
    // as a one-byte payload, which raises the length to 9 and the total to 11.
    const uint8_t request[6] = {2, 5, 1, 32, 0, 7};
    EXPECT_EQ(11, link_->sendNAK(request, 9, 0, 2000));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x09, 0x00, 0x05, 0x01, 0x20, 0x00, 0x07, 0x09, 0x00, 0x00}),
              pair_.receive(11));

    EXPECT_TRUE(link_->heartbeatIfListening(9));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x08, 0x04, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}),
              pair_.receive(10));
}

TEST_F(LinkTest, RawWriteAndReadPassBytesThrough)
{
    const unsigned char out[] = {9, 8, 7};
    EXPECT_EQ(3, link_->write(out, 3, 1000));
    EXPECT_EQ((std::vector<uint8_t>{9, 8, 7}), pair_.receive(3));
    pair_.send({4, 5});
    unsigned char in[2] = {};
    EXPECT_EQ(2, link_->read(in, 2, 5000));
    EXPECT_EQ(4, in[0]);
    EXPECT_EQ(5, in[1]);
}

TEST_F(LinkTest, ClosedLinkSendsNothingAndSaysSo)
{
    link_->close();
    EXPECT_FALSE(link_->isOpen());
    // True is also the answer on a closed link, so it does not prove that a heartbeat went out;
    // sendHeartbeat's 0 does tell the difference.
    EXPECT_TRUE(link_->heartbeatIfListening(1));
    EXPECT_EQ(0, link_->sendHeartbeat(1, 100));
    EXPECT_THROW(link_->clearInput(), IOStreamClosedExc);
    uint8_t buf[20] = {};
    MCPacket packet(buf, sizeof buf);
    EXPECT_THROW(link_->receivePacket(packet, 100), IOStreamClosedExc);
    // Closing again must be harmless, and TearDown closes once more after this.
    link_->close();
}

// A resource whose writes fail, open or closed as the test says; it counts the writes tried.
class FailingRsc : public StubCommRsc {
public:
    void close() override { open_ = false; }
    int write(const unsigned char*, int, int) override
    {
        ++writes_;
        // Closing inside the failing write imitates a line lost in mid-send, so the link finds the
        // resource closed when it decides whether to try again.
        if (closeOnWrite_)
            open_ = false;
        throw IOExc("write failed");
    }
    // Both write forms count and fail, so the tally holds whichever one the link calls.
    int writeNoThrow(const unsigned char*, int, int) override
    {
        ++writes_;
        return -3;
    }
    int read(unsigned char*, int, int) override { throw TimeoutIOExc("no input"); }
    bool isOpen() override { return open_; }
    bool isListening() override { return open_; }

    bool open_ = true;
    bool closeOnWrite_ = false;
    int writes_ = 0;
};

TEST(LinkRetries, FailedWritesAreTriedAgainOnlyWhileTheResourceStaysOpen)
{
    struct Case {
        int tries;
        bool closeOnWrite;
        int writes;
    };
    const Case cases[] = {{3, false, 3}, {3, true, 1}, {1, false, 1}};
    for (const Case& c : cases) {
        // The trace number combines both inputs: 30, 31 and 10 for the three cases.
        SCOPED_TRACE(c.tries * 10 + c.closeOnWrite);
        FailingRsc rsc;
        rsc.closeOnWrite_ = c.closeOnWrite;
        QTXCInt link(&rsc);
        // Ten bytes are exactly an empty packet: 2 for the length, 6 of header and 2 for the check
        // word.
        uint8_t buf[10] = {};
        MCPacket packet(buf, sizeof buf);
        packet.setPayloadLength(0);
        ASSERT_EQ(1, packet.assemble());
        // The link itself was never opened; the resource reporting itself open is enough for
        // sending. The exceptions from the failed writes stay inside, and the caller sees 0.
        EXPECT_EQ(0, link.sendPacket(packet, 100, c.tries));
        EXPECT_EQ(c.writes, rsc.writes_);
    }
    FailingRsc rsc;
    QTXCInt link(&rsc);
    const unsigned char bytes[] = {1};
    EXPECT_EQ(0, link.write(bytes, 1, 100));
    // A raw write takes no number of tries and makes three attempts.
    EXPECT_EQ(3, rsc.writes_);
}

}  // namespace
