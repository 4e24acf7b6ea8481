// The asynchronous client: a transaction waits for the reply that a reader thread hands over.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "marncomm/client/MCCSupervisorClass.h"
#include "marncomm/source/MCDataIntegrity.h"
#include "marncomm/source/MCPacket.h"
#include "qtx/client/QTXAsyncClient.h"
#include "qtx/io/IOStreamCommRsc.h"
#include "qtx/io/QTXCInt.h"
#include "qtx/io/link_test_support.h"

using linktest::eventually;

namespace {

// A link over a socket pair (the peer only swallows commands) and a client whose replies the
// test hands over as the reader would.
class AsyncClientTest : public ::testing::Test {
protected:
    void open(MCDataIntegrity* integrity)
    {
        rsc_ = std::make_unique<IOStreamCommRsc>(pair_.socket(), 256, "AsyncSock", integrity, nullptr);
        rsc_->createListener();
        link_ = std::make_unique<QTXCInt>(rsc_.get());
        link_->open();
        client_ = std::make_unique<QTXAsyncClient>(link_.get());
    }
    void TearDown() override
    {
        if (link_)
            link_->close();
    }

    // A supervisor run-mode reply with the check word of the link's integrity.
    void buildReply(MCPacket& reply, uint8_t mode)
    {
        const uint8_t header[6] = {3, 0, 1, 3, 0, 1};
        reply.writeHeader(header);
        reply.getPayload()[0] = mode;
        reply.setPayloadLength(1);
        MCDataIntegrity* integrity = link_->getDataIntegrity();
        reply.setIntegrity(
            static_cast<uint16_t>(integrity->calculate(reply.getBody(), reply.getBodyLength())));
        ASSERT_EQ(1, reply.assemble());
    }

    // Runs a run-mode transaction on a thread of its own.
    void startTransaction(int timeoutMs)
    {
        ASSERT_EQ(1, supervisor_.cmdGetAttrib(cmd_, e_mccsupRunMode, false));
        worker_ =
            std::thread([this, timeoutMs] { result_ = client_->transact(cmd_, resp_, timeoutMs, &nak_); });
        // The command on the wire means the transaction waits.
        ASSERT_EQ(10u, pair_.receive(10).size());
    }
    void finish()
    {
        if (worker_.joinable())
            worker_.join();
    }

    linktest::SocketPair pair_;
    std::unique_ptr<IOStreamCommRsc> rsc_;
    std::unique_ptr<QTXCInt> link_;
    std::unique_ptr<QTXAsyncClient> client_;
    MCCSupervisorClass supervisor_;
    uint8_t cmdBuf_[20] = {};
    uint8_t respBuf_[20] = {};
    MCPacket cmd_{cmdBuf_, sizeof cmdBuf_};
    MCPacket resp_{respBuf_, sizeof respBuf_};
    std::thread worker_;
    std::atomic<uint8_t> result_{99};
    uint8_t nak_ = 99;
};

TEST_F(AsyncClientTest, HandedOverReplyCompletesTheTransaction)
{
    open(nullptr);
    startTransaction(10000);
    uint8_t buf[20] = {};
    MCPacket reply(buf, sizeof buf);
    buildReply(reply, 5);
    client_->onResponse(9, reply);
    finish();
    EXPECT_EQ(1, result_.load());
    EXPECT_EQ(1, nak_);
    EXPECT_EQ(5, resp_.getPayload()[0]);
}

// A packet that answers another command (here the running flag, not the run mode) is not taken:
// the transaction goes on waiting for its own reply.
TEST_F(AsyncClientTest, HandOverThatAnswersAnotherCommandIsDropped)
{
    open(nullptr);
    startTransaction(10000);
    uint8_t otherBuf[20] = {};
    MCPacket other(otherBuf, sizeof otherBuf);
    const uint8_t header[6] = {3, 0, 1, 3, 0, 2};
    other.writeHeader(header);
    other.getPayload()[0] = 1;
    other.setPayloadLength(1);
    ASSERT_EQ(1, other.assemble());
    client_->onResponse(9, other);
    uint8_t buf[20] = {};
    MCPacket reply(buf, sizeof buf);
    buildReply(reply, 5);
    client_->onResponse(9, reply);
    finish();
    EXPECT_EQ(1, result_.load());
    EXPECT_EQ(1, nak_);
    EXPECT_EQ(1, respBuf_[7]);  // the run mode's attribute id
    EXPECT_EQ(5, resp_.getPayload()[0]);
}

// The check word travels with the hand-over, so a link with integrity verifies the reply.
TEST_F(AsyncClientTest, ChecksummedReplyKeepsItsCheckWord)
{
    open(&globalChecksum16());
    startTransaction(10000);
    uint8_t buf[20] = {};
    MCPacket reply(buf, sizeof buf);
    buildReply(reply, 6);
    ASSERT_NE(0, reply.getIntegrity());
    client_->onResponse(9, reply);
    finish();
    EXPECT_EQ(1, result_.load());
    EXPECT_EQ(6, resp_.getPayload()[0]);
}

TEST_F(AsyncClientTest, TimeOutIsACodeAndALateReplyTouchesNothing)
{
    open(nullptr);
    startTransaction(50);
    finish();
    EXPECT_EQ(0, result_.load());
    EXPECT_EQ(0, nak_);
    uint8_t buf[20] = {};
    MCPacket reply(buf, sizeof buf);
    buildReply(reply, 5);
    client_->onResponse(9, reply);
    const uint8_t zeros[20] = {};
    EXPECT_EQ(0, std::memcmp(zeros, respBuf_, sizeof respBuf_));
}

TEST_F(AsyncClientTest, CancelledWaitGivesFatal)
{
    open(nullptr);
    startTransaction(30000);
    client_->cancelWait();
    finish();
    EXPECT_EQ(18, result_.load());
}

TEST_F(AsyncClientTest, ReplyBeforeAnyTransactionIsDropped)
{
    open(nullptr);
    uint8_t buf[20] = {};
    MCPacket reply(buf, sizeof buf);
    buildReply(reply, 5);
    client_->onResponse(9, reply);
    startTransaction(50);
    finish();
    EXPECT_EQ(0, result_.load());
}

TEST_F(AsyncClientTest, ReplyLongerThanTheResponseIsCutAndRefused)
{
    open(nullptr);
    startTransaction(10000);
    uint8_t buf[64] = {};
    MCPacket reply(buf, sizeof buf);
    const uint8_t header[6] = {3, 0, 1, 3, 0, 1};
    reply.writeHeader(header);
    reply.setPayloadLength(30);
    ASSERT_EQ(1, reply.assemble());
    client_->onResponse(38, reply);
    finish();
    EXPECT_EQ(16, result_.load());
}

}  // namespace
