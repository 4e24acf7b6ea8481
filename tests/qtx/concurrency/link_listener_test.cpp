// The comm resource's listener thread and timed read: bytes handed from the stream to a waiting
// reader, replies larger than the FIFO, and which endings call the disconnect callback.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/io/IOExc.h"
#include "qtx/io/IOStreamCommRsc.h"
#include "qtx/io/InputStreamListener.h"
#include "qtx/io/SocketCommRsc.h"
#include "qtx/io/link_scripted_stream.h"
#include "qtx/io/link_test_support.h"

using linktest::countDisconnect;
using linktest::eventually;
using linktest::g_disconnects;
using linktest::pattern;

namespace {

// Exercises a comm resource whose listener thread moves bytes from the stream into a FIFO while
// read() drains it under a time limit. The fixture puts a SocketCommRsc on one end of a socket
// pair, and the tests feed, starve or close the other end. The ListenerErrors tests use a scripted
// stream instead, which yields errors on demand. How a link ended is judged by getStopReason(),
// read only after a stop() or close(), and by g_disconnects, a global counter that has to be
// zeroed before each scenario.
class ListenerTest : public ::testing::Test {
protected:
    void SetUp() override { g_disconnects = 0; }

    void openResource(int fifoSize)
    {
        rsc_ = std::make_unique<SocketCommRsc>(pair_.socket(), fifoSize, "ClientSock", &countDisconnect);
        rsc_->open();
        ASSERT_TRUE(eventually([this] { return rsc_->isListening(); }));
    }

    void TearDown() override
    {
        // Tests that build their own resource leave rsc_ empty, and others have closed it already,
        // so this may be a second close.
        if (rsc_)
            rsc_->close();
    }

    linktest::SocketPair pair_;
    std::unique_ptr<SocketCommRsc> rsc_;
};

TEST_F(ListenerTest, ReadCompletesWithBytesThatArriveWhileItWaits)
{
    openResource(256);
    const auto bytes = pattern(10, 3);
    pair_.send({bytes.begin(), bytes.begin() + 4});
    // Waiting for the first 4 bytes makes the read start on a partly filled request. The other 6
    // are sent about 50 ms later, well inside its 10 s limit.
    ASSERT_TRUE(eventually([this] { return rsc_->available() == 4; }));
    std::thread late([this, &bytes] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pair_.send({bytes.begin() + 4, bytes.end()});
    });
    std::vector<uint8_t> got(10);
    EXPECT_EQ(10, rsc_->read(got.data(), 10, 10000));
    late.join();
    EXPECT_EQ(bytes, got);
    EXPECT_FALSE(rsc_->isBusy());
}

TEST_F(ListenerTest, TimedOutReadLosesWhatItTookAndNamesTheCounts)
{
    openResource(256);
    pair_.send({1, 2, 3, 4});
    ASSERT_TRUE(eventually([this] { return rsc_->available() == 4; }));
    std::vector<uint8_t> got(10);
    try {
        rsc_->read(got.data(), 10, 100);
        FAIL() << "no time-out";
    } catch (const TimeoutIOExc& e) {
        // Of the 10 bytes asked for, the 4 present were taken out of the FIFO, so the message
        // reports 6 still to read, 4 read and none available. The 4 are not put back, as the next
        // check shows.
        EXPECT_STREQ("Time=100ms, numAvail=0,bytesToRead=6,bytesRead=4", e.getMessage());
    }
    EXPECT_EQ(0, rsc_->available());
    EXPECT_FALSE(rsc_->isBusy());
    // A time-out does not end the link: the following read begins with the newly sent byte.
    pair_.send({9});
    EXPECT_EQ(1, rsc_->read(got.data(), 1, 5000));
    EXPECT_EQ(9, got[0]);
    EXPECT_EQ(0, g_disconnects.load());
}

// A reply many times the FIFO's size is taken as it arrives: the FIFO never overflows and the
// link stays up.
TEST_F(ListenerTest, BlockLargerThanTheFifoPassesThroughIt)
{
    struct Case {
        int fifo;
        size_t size;
    };
    // 100000 bytes are over 1500 fillings of a 64-byte FIFO, 65537 is one more than 16 bits can
    // count, and 129 exceeds its FIFO by a single byte.
    const Case cases[] = {{64, 100000}, {26124, 65537}, {128, 129}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fifo);
        linktest::SocketPair pair;
        SocketCommRsc rsc(pair.socket(), c.fifo, "ClientSock", &countDisconnect);
        rsc.open();
        const auto bytes = pattern(c.size, static_cast<unsigned>(c.fifo));
        // The block is sent from a thread of its own, because a send larger than the socket
        // buffers blocks until the read below makes room.
        std::thread sender([&pair, &bytes] { pair.send(bytes); });
        std::vector<uint8_t> got(c.size);
        EXPECT_EQ(static_cast<int>(c.size), rsc.read(got.data(), static_cast<int>(c.size), 20000));
        sender.join();
        EXPECT_EQ(bytes, got);
        EXPECT_TRUE(rsc.isListening());
        rsc.close();
        EXPECT_EQ(InputStreamListener::e_lstRequested, rsc.getListener()->getStopReason());
    }
    EXPECT_EQ(0, g_disconnects.load());
}

TEST_F(ListenerTest, FifoThatStaysFullEndsTheLinkWithOneCallback)
{
    rsc_ = std::make_unique<SocketCommRsc>(pair_.socket(), 64, "ClientSock", &countDisconnect);
    rsc_->open();
    // Nobody reads, so at least 136 of the 200 bytes find no room in the 64-byte FIFO.
    pair_.send(pattern(200, 1));
    // The link ends once the FIFO stayed full for the listener's whole grace time.
    ASSERT_TRUE(eventually([this] { return !rsc_->isOpen(); },
                           InputStreamListener::DEFAULT_FULL_FIFO_WAIT_MS + 30000));
    rsc_->getListener()->stop();
    EXPECT_EQ(InputStreamListener::e_lstFIFOOverflow, rsc_->getListener()->getStopReason());
    EXPECT_EQ(1, g_disconnects.load());
    EXPECT_FALSE(rsc_->isListening());
}

TEST_F(ListenerTest, PeerCloseWakesTheReaderAndCallsBackOnce)
{
    openResource(256);
    std::atomic<bool> closedSeen{false};
    std::thread reader([this, &closedSeen] {
        std::vector<uint8_t> got(10);
        try {
            rsc_->read(got.data(), 10, 30000);
        } catch (const IOStreamClosedExc&) {
            closedSeen = true;
        }
    });
    // isBusy() tells that the reader is inside read(), so the 3 bytes and the close reach a
    // waiting reader. With 10 bytes requested, the 3 cannot satisfy it and it must end with the
    // exception.
    ASSERT_TRUE(eventually([this] { return rsc_->isBusy(); }));
    pair_.send({1, 2, 3});
    pair_.closePeer();
    reader.join();
    EXPECT_TRUE(closedSeen.load());
    ASSERT_TRUE(eventually([] { return g_disconnects.load() == 1; }));
    // Closing our side afterwards must neither replace the recorded stop reason nor add a second
    // callback.
    rsc_->close();
    EXPECT_EQ(InputStreamListener::e_lstPeerClosed, rsc_->getListener()->getStopReason());
    EXPECT_EQ(1, g_disconnects.load());
    EXPECT_THROW(rsc_->available(), IOStreamClosedExc);
}

// The host's last reply arrives whole and the host closes the connection before the reader gets to it: the
// listener has stopped and called back by the time the read comes, and the reply is read all the same; only a
// read that needs more than arrived finds the link closed.
TEST_F(ListenerTest, AReplyReceivedWholeBeforeThePeerClosedIsStillRead)
{
    openResource(256);
    const auto bytes = pattern(10, 7);
    pair_.send(bytes);
    pair_.closePeer();
    // Once the callback has come and the listener is no longer running, nothing more can enter the
    // FIFO. The reads of 4 and 6 bytes are therefore served from the 10 it already holds.
    ASSERT_TRUE(eventually([] { return g_disconnects.load() == 1; }));
    ASSERT_FALSE(rsc_->isListening());
    std::vector<uint8_t> got(4);
    ASSERT_EQ(4, rsc_->read(got.data(), 4, 1000));
    std::vector<uint8_t> rest(6);
    ASSERT_EQ(6, rsc_->readNoThrow(rest.data(), 6, 1000));
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(bytes, got);
    // With the FIFO empty and the link closed, read throws, while readNoThrow reports the same
    // state as -1.
    EXPECT_THROW(rsc_->read(got.data(), 1, 1000), IOStreamClosedExc);
    EXPECT_EQ(-1, rsc_->readNoThrow(got.data(), 1, 1000));
}

TEST_F(ListenerTest, LocalCloseWakesTheReaderWithoutCallback)
{
    openResource(256);
    std::atomic<bool> closedSeen{false};
    std::thread reader([this, &closedSeen] {
        std::vector<uint8_t> got(10);
        try {
            rsc_->read(got.data(), 10, 30000);
        } catch (const IOStreamClosedExc&) {
            closedSeen = true;
        }
    });
    ASSERT_TRUE(eventually([this] { return rsc_->isBusy(); }));
    // The reader waits with a 30 s limit, so it is this close from another thread that has to wake
    // it.
    rsc_->close();
    reader.join();
    EXPECT_TRUE(closedSeen.load());
    EXPECT_EQ(InputStreamListener::e_lstRequested, rsc_->getListener()->getStopReason());
    EXPECT_EQ(0, g_disconnects.load());
}

// The user's close meets the listener at every point of its loop: inside a read, between reads,
// while bytes flow. None of these is ever reported as a lost link.
TEST_F(ListenerTest, RepeatedLocalClosesNeverCallBack)
{
    for (int i = 0; i < 30; ++i) {
        linktest::SocketPair pair;
        SocketCommRsc rsc(pair.socket(), 256, "ClientSock", &countDisconnect);
        rsc.open();
        std::atomic<bool> stop{false};
        std::thread sender([&pair, &stop] {
            const auto chunk = pattern(64, 5);
            while (!stop.load()) {
                // MSG_DONTWAIT keeps a full socket buffer from blocking the sender after the
                // listener has stopped reading, so it still sees the stop flag and can be joined.
                // MSG_NOSIGNAL turns a broken connection into an error return instead of a signal
                // that would end the process.
                if (::send(pair.peer(), chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        // Moves the close through delays of 0 to 1800 microseconds in steps of 300; round 8, for
        // example, waits 300.
        std::this_thread::sleep_for(std::chrono::microseconds(300 * (i % 7)));
        rsc.close();
        stop = true;
        sender.join();
        EXPECT_EQ(InputStreamListener::e_lstRequested, rsc.getListener()->getStopReason());
    }
    EXPECT_EQ(0, g_disconnects.load());
}

TEST(ListenerErrors, ThirdFailedTurnInARowEndsTheListener)
{
    using Kind = linktest::ScriptedInput::Kind;
    struct Case {
        std::vector<Kind> turns;
        bool ends;
        InputStreamListener::StopReason reason;
    };
    // In the first case four errors occur, but the bytes after the second restart the count, so no
    // three come in a row and the listener runs on until closed. The second case has three in a
    // row. In the third, an end of stream finishes the listener at once, without any count.
    const Case cases[] = {
        {{Kind::Error, Kind::Error, Kind::Bytes, Kind::Error, Kind::Error, Kind::Bytes},
         false,
         InputStreamListener::e_lstRequested},
        {{Kind::Error, Kind::Error, Kind::Error}, true, InputStreamListener::e_lstIOErrors},
        {{Kind::Bytes, Kind::EndOfStream}, true, InputStreamListener::e_lstPeerClosed},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // These tests have no fixture to zero the counter, and every case expects its own count.
        g_disconnects = 0;
        linktest::ScriptedIOStream stream;
        IOStreamCommRsc rsc(&stream, 256, "Scripted", nullptr, &countDisconnect);
        rsc.createListener();
        rsc.open();
        for (Kind kind : cases[i].turns)
            stream.input().push(kind, {7});
        // A drained script only means that the turns were taken. Their effect on the resource may
        // come a little later, so it is awaited separately below.
        ASSERT_TRUE(eventually([&stream] { return stream.input().drained(); }));
        if (cases[i].ends) {
            ASSERT_TRUE(eventually([&rsc] { return !rsc.isOpen(); }));
            rsc.getListener()->stop();
            EXPECT_EQ(1, g_disconnects.load());
            EXPECT_EQ(0, rsc.getListener()->isListening());
        } else {
            // The two Bytes turns carry one byte each, so 2 available bytes show that the errors
            // between them lost nothing.
            ASSERT_TRUE(eventually([&rsc] { return rsc.available() == 2; }));
            EXPECT_TRUE(rsc.isListening());
            rsc.close();
            EXPECT_EQ(0, g_disconnects.load());
        }
        EXPECT_EQ(cases[i].reason, rsc.getListener()->getStopReason());
    }
}

// A read that the close of our own stream ends (IOStreamClosedExc) is a requested stop.
TEST(ListenerErrors, StreamClosedByOurCloseIsNoLostLink)
{
    g_disconnects = 0;
    linktest::ScriptedIOStream stream;
    IOStreamCommRsc rsc(&stream, 256, "Scripted", nullptr, &countDisconnect);
    rsc.createListener();
    rsc.open();
    stream.input().push(linktest::ScriptedInput::Kind::Bytes, {1});
    // The arrived byte proves that the listener has completed a turn before the close, so the stop
    // reason comes from a listener that was really at work.
    ASSERT_TRUE(eventually([&rsc] { return rsc.available() == 1; }));
    rsc.close();
    EXPECT_EQ(InputStreamListener::e_lstRequested, rsc.getListener()->getStopReason());
    EXPECT_EQ(0, g_disconnects.load());
}

}  // namespace
