// Misbehaviour on cue, as a client sees it on the wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

#include "tools/qtx2host/HostFixture.h"

namespace {

// One packet after another, as the wire carries them.
Bytes joined(const Bytes& first, const Bytes& second)
{
    Bytes both(first.size() + second.size());
    std::copy(first.begin(), first.end(), both.begin());
    std::copy(second.begin(), second.end(), both.begin() + static_cast<std::ptrdiff_t>(first.size()));
    return both;
}

// Waits until `done` holds; false after the guard against a hang (not a timing check).
bool waitUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 10000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

class CueTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        link_ = connect();
        inst_ = link_->logIn();
        ASSERT_NE(0, inst_);
    }

    // Get identity attribute attr of the host's identity.
    Bytes probe(uint8_t attr = e_mcidentBuild) const { return makePacket({2, inst_, 1, 2, 1, attr}); }

    // The host's honest reply to probe(e_mcidentBuild).
    Bytes buildReply() const
    {
        Bytes build = {0, 0, 0, 0};
        putBE32(build.data(), StandInHost::HOST_BUILD);
        return makePacket({3, inst_, 1, 2, 1, e_mcidentBuild}, build);
    }

    std::unique_ptr<RawLink> link_;
    uint8_t inst_ = 0;
};

struct ReplyCue {
    const char* what;
    std::function<void(StandInHost&)> cue;
    // What the host sends in place of the honest reply.
    std::function<Bytes(const Bytes& honest, uint8_t inst)> expected;
};

TEST_F(CueTest, CuesThatChangeTheReplyBytes)
{
    const ReplyCue cases[] = {
        {"NAK of a given code", [](StandInHost& h) { h.nakNext(17); },
         [](const Bytes&, uint8_t inst) {
             return makePacket({0, inst, 1, 2, 1, e_mcidentBuild}, {17});
         }},
        {"wrong length field", [](StandInHost& h) { h.wrongLengthNext(7); },
         [](const Bytes& honest, uint8_t) {
             Bytes b = honest;
             b[0] = 0x00;
             b[1] = 0x07;
             return b;
         }},
        {"bad check word", [](StandInHost& h) { h.badCheckWordNext(0xBEEF); },
         [](const Bytes& honest, uint8_t) {
             Bytes b = honest;
             b[b.size() - 2] = 0xBE;
             b[b.size() - 1] = 0xEF;
             return b;
         }},
        {"extra heartbeat before the reply", [](StandInHost& h) { h.extraPacketNext(); },
         [](const Bytes& honest, uint8_t inst) {
             return joined(makePacket({e_mcpktHeartbeat, inst, 0, 0, 0, 0}), honest);
         }},
        {"extra given packet before the reply",
         [](StandInHost& h) {
             h.extraPacketNext(makePacket({3, 0, 3, 38, 1, 4}, {1, 2, 3}));
         },
         [](const Bytes& honest, uint8_t) {
             return joined(makePacket({3, 0, 3, 38, 1, 4}, {1, 2, 3}), honest);
         }},
        {"oversized reply", [](StandInHost& h) { h.oversizeNext(); },
         [](const Bytes& honest, uint8_t) {
             Bytes b(65537, 0);
             std::copy(honest.begin(), honest.end() - 2, b.begin());
             b[0] = 0xFF;
             b[1] = 0xFF;
             return b;
         }},
        {"oversized reply of a given length", [](StandInHost& h) { h.oversizeNext(300); },
         [](const Bytes& honest, uint8_t) {
             Bytes b(302, 0);
             std::copy(honest.begin(), honest.end() - 2, b.begin());
             b[0] = 0x01;
             b[1] = 0x2C;
             return b;
         }},
    };
    for (const ReplyCue& c : cases) {
        SCOPED_TRACE(c.what);
        c.cue(*host_);
        link_->send(probe());
        const Bytes expected = c.expected(buildReply(), inst_);
        EXPECT_EQ(expected, link_->read(expected.size()));
        EXPECT_EQ(0, host_->pendingCues());
        // Only that command was touched.
        EXPECT_EQ(buildReply(), link_->transact(probe()));
    }
}

TEST_F(CueTest, StallDropsTheNextCommands)
{
    host_->stallNext(2);
    EXPECT_EQ(2, host_->pendingCues());
    link_->send(probe(e_mcidentIdWord1));
    link_->send(probe(e_mcidentIdWord2));
    // The first reply that comes is the third command's.
    EXPECT_EQ(buildReply(), link_->transact(probe()));
    EXPECT_EQ(0, host_->pendingCues());
}

TEST_F(CueTest, TruncatedReplyThenSilence)
{
    host_->truncateNext();
    link_->send(probe());
    const Bytes honest = buildReply();
    EXPECT_EQ(Bytes(honest.begin(), honest.begin() + 7), link_->read(7));
    // Nothing more of it comes: the next bytes are the next command's reply.
    EXPECT_EQ(buildReply(), link_->transact(probe()));
}

TEST_F(CueTest, LateReplyKeepsItsPlaceInLine)
{
    host_->lateNext(100);
    link_->send(probe());
    link_->send(probe(e_mcidentVersion));
    // The late reply first, then the next command's, each whole.
    EXPECT_EQ(buildReply(), link_->readPacket());
    EXPECT_EQ(makePacket({3, inst_, 1, 2, 1, e_mcidentVersion}, {0, 2, 0, 0}), link_->readPacket());
    EXPECT_EQ(0, host_->pendingCues());

    // A drop ends the wait: the reply is never sent.
    host_->lateNext(600000);
    const uint64_t before = host_->packetCount();
    link_->send(probe());
    ASSERT_TRUE(host_->waitForPacketCount(before + 1, RawLink::WAIT_MS));
    host_->dropNow();
    EXPECT_TRUE(link_->readsEnd());
}

// A held reply goes once released, before the replies of the commands that came after it; a drop ends the hold
// without the reply.
TEST_F(CueTest, HeldReplyGoesOnceReleasedAndKeepsItsPlaceInLine)
{
    host_->holdNext();
    link_->send(probe());
    link_->send(probe(e_mcidentVersion));
    ASSERT_TRUE(waitUntil([&] { return host_->heldReplies() == 1; }));
    EXPECT_EQ(0, host_->pendingCues());
    host_->releaseHeld();
    EXPECT_EQ(buildReply(), link_->readPacket());
    EXPECT_EQ(makePacket({3, inst_, 1, 2, 1, e_mcidentVersion}, {0, 2, 0, 0}), link_->readPacket());
    EXPECT_EQ(0, host_->heldReplies());

    host_->holdNext();
    link_->send(probe());
    ASSERT_TRUE(waitUntil([&] { return host_->heldReplies() == 1; }));
    host_->dropNow();
    EXPECT_TRUE(link_->readsEnd());
    EXPECT_EQ(0, host_->heldReplies());
}

TEST_F(CueTest, CloseMidReply)
{
    host_->closeMidReplyNext(5);
    link_->send(probe());
    const Bytes honest = buildReply();
    EXPECT_EQ(Bytes(honest.begin(), honest.begin() + 5), link_->read(6));
    EXPECT_TRUE(host_->waitForConnectionCount(0, RawLink::WAIT_MS));
}

TEST_F(CueTest, CuesQueueUpAndHeartbeatsTakeNone)
{
    host_->nakNext(9);
    host_->badCheckWordNext(1);
    EXPECT_EQ(2, host_->pendingCues());
    link_->send(makePacket({e_mcpktHeartbeat, inst_, 0, 0, 0, 0}));
    EXPECT_EQ(makePacket({0, inst_, 1, 2, 1, e_mcidentBuild}, {9}), link_->transact(probe()));
    Bytes bad = buildReply();
    bad[bad.size() - 1] = 1;
    EXPECT_EQ(bad, link_->transact(probe()));
    EXPECT_EQ(buildReply(), link_->transact(probe()));

    // A pass lets a cue reach a later command.
    host_->passNext(2);
    host_->nakNext(21);
    EXPECT_EQ(3, host_->pendingCues());
    EXPECT_EQ(buildReply(), link_->transact(probe()));
    EXPECT_EQ(buildReply(), link_->transact(probe()));
    EXPECT_EQ(makePacket({0, inst_, 1, 2, 1, e_mcidentBuild}, {21}), link_->transact(probe()));

    host_->stallNext(3);
    host_->clearCues();
    EXPECT_EQ(0, host_->pendingCues());
    EXPECT_EQ(buildReply(), link_->transact(probe()));
}

TEST_F(CueTest, NakCueLeavesTheCommandUnhandled)
{
    // A refused create instance gives no new connection instance.
    host_->nakNext(e_mcerrConnRejected);
    const Bytes refused = link_->transact(makePacket({2, 0, 8, 1, 0, 0}));
    EXPECT_EQ(makePacket({0, 0, 8, 1, 0, 0}, {e_mcerrConnRejected}), refused);
    ASSERT_EQ(1u, host_->sessions().size());
    EXPECT_EQ(inst_, host_->sessions()[0].connInst);
}

TEST_F(CueTest, DropNowClosesEveryLink)
{
    auto other = connect();
    ASSERT_NE(0, other->logIn());
    ASSERT_TRUE(host_->waitForConnectionCount(2, RawLink::WAIT_MS));
    host_->dropNow();
    EXPECT_TRUE(link_->readsEnd());
    EXPECT_TRUE(other->readsEnd());
    EXPECT_TRUE(host_->waitForConnectionCount(0, RawLink::WAIT_MS));
    // The host goes on serving new links.
    auto again = connect();
    EXPECT_NE(0, again->logIn());
}

}  // namespace
