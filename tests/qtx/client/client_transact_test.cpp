// The client against a host that the test plays: log-in results, the host identity, and what a
// transaction does with replies that are late, stray, damaged or missing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "common/io/IOExc.h"
#include "marncomm/client/MCCSupervisorClass.h"
#include "marncomm/source/MCPacket.h"
#include "qtx/client/QTXClient.h"
#include "qtx/client/link_scripted_peer.h"
#include "tools/qtx2host/GuiIdentity.h"

using linktest::Answer;
using linktest::Bytes;
using linktest::replyTo;
using linktest::ScriptedLink;
using linktest::wirePacket;

namespace {

// Checks QTXClient against scripted answers. An Answer is a function from the bytes of a received
// command to the bytes sent back, and serve() takes one for each command expected; nak() and
// runMode() make the two common kinds. A test hands over its script first, then calls the client,
// and calls join() before it reads the recorded commands or serves another script. Tests of
// ClientTransact start from a finished log-in, while the others build their own client. The last
// test uses a resource that refuses writes instead of the script.
Answer nak(uint8_t code)
{
    return [code](const Bytes& c) { return replyTo(c, 0, {code}); };
}

TEST(ClientLogIn, RefusalsGiveTheHostsCodeAndLeaveTheClientOut)
{
    struct Case {
        const char* what;
        int refusedStep;
        uint8_t code;
        uint8_t connInstAfter;
    };
    // The step is an index into the log-in answers. Once step 0 has given instance 7, a refusal
    // with 21 or 13 leaves it set, but 3 at the identity step clears it; in no case is the client
    // connected.
    const Case cases[] = {
        {"create instance refused", 0, 17, 0},
        {"connection parameters refused", 1, 21, 7},
        {"identity rejected", 2, 3, 0},
        {"identity refused otherwise", 2, 13, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedLink peer;
        auto answers = linktest::loginAnswers(7);
        answers[static_cast<size_t>(c.refusedStep)] = nak(c.code);
        // The script ends with the refusal, as the client should send nothing after it: a refusal
        // at step 1 leaves 2 answers.
        answers.resize(static_cast<size_t>(c.refusedStep) + 1);
        peer.serve(answers);
        QTXClient client(peer.link(), guiIdentity());
        MCT_Connection params{};
        params.attr1 = 26000;
        params.attr2 = 1000;
        // connect() returns the host's code itself, unlike transact(), which returns 1 and puts
        // the code in nakCode.
        EXPECT_EQ(c.code, client.connect(params));
        EXPECT_EQ(c.connInstAfter, client.getConnInstance());
        EXPECT_FALSE(client.isConnected());
    }
}

TEST(ClientLogIn, CompletedLogInFillsTheInstanceIntoLaterCommands)
{
    ScriptedLink peer;
    peer.serve(linktest::loginAnswers(7));
    QTXClient client(peer.link(), guiIdentity());
    EXPECT_EQ(1, client.logIn());
    peer.join();
    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(7, client.getConnInstance());
    // The identity went out after the create-instance reply, with the instance filled in.
    const auto commands = peer.commands();
    ASSERT_EQ(3u, commands.size());
    EXPECT_EQ(7, commands[2][3]);

    MCCSupervisorClass supervisor;
    uint8_t buf[20] = {};
    MCPacket cmd(buf, sizeof buf);
    ASSERT_EQ(1, supervisor.cmdGetAttrib(cmd, e_mccsupRunMode, false));
    // The command was built without an instance, so finishPacket() puts in the client's own 7. The
    // 9 set on the supervisor below is left as it is.
    EXPECT_EQ(1, client.finishPacket(cmd));
    EXPECT_EQ(7, buf[3]);
    supervisor.setConnInst(9);
    ASSERT_EQ(1, supervisor.cmdGetAttrib(cmd, e_mccsupRunMode, false));
    EXPECT_EQ(1, client.finishPacket(cmd));
    EXPECT_EQ(9, buf[3]);

    peer.serve({[](const Bytes& c) { return replyTo(c, 1); }});
    EXPECT_EQ(1, client.disconnect());
    peer.join();
    // The instance appears twice: in the header's connection byte and as the instance of class 1
    // that service 9 is applied to.
    EXPECT_EQ((Bytes{0x00, 0x08, 0x02, 0x07, 0x09, 0x01, 0x07, 0x00, 0x00, 0x00}), peer.commands().back());
    EXPECT_EQ(0, client.getConnInstance());
    EXPECT_FALSE(client.isConnected());
    // Without a log-in there is nothing to log out of.
    EXPECT_EQ(1, client.disconnect());
}

TEST(ClientHostIdentity, OnlyAValidIdentityIsSuccess)
{
    MCIdentityObj host;
    MCT_Identity rec = guiIdentity();
    std::strcpy(rec.name, "QTX2Host");
    host.setAttr(rec);
    Bytes valid(host.size());
    host.serialize(valid.data(), static_cast<int>(valid.size()));
    // 18 bytes are an identity with an empty name: the GUI's takes 26, of which 8 are the letters
    // of its name. It can be read but is no valid identity, so it gives 11, while an object that
    // can't be read gives 10.
    const Bytes zeros(18, 0);
    // Four bytes come before the name, and the name then runs to the end of the payload without a
    // zero.
    const Bytes noTerminator = {0, 1, 0, 1, 'Q', 'T', 'X'};

    struct Case {
        const char* what;
        Answer answer;
        uint8_t result;
    };
    const Case cases[] = {
        {"valid", [&](const Bytes& c) { return replyTo(c, 3, valid); }, 1},
        {"name without end", [&](const Bytes& c) { return replyTo(c, 3, noTerminator); }, 10},
        {"all zero", [&](const Bytes& c) { return replyTo(c, 3, zeros); }, 11},
        {"refused", nak(8), 8},
        {"acknowledge without object", [](const Bytes& c) { return replyTo(c, 1); }, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedLink peer;
        peer.serve({c.answer});
        QTXClient client(peer.link());
        MCT_Identity out{};
        EXPECT_EQ(c.result, client.getHostIdentity(out));
        peer.join();
        ASSERT_EQ(1u, peer.commands().size());
        EXPECT_EQ((Bytes{0x00, 0x08, 0x02, 0x00, 0x04, 0x02, 0x01, 0x00, 0x00, 0x00}), peer.commands()[0]);
        if (c.result == 1) {
            EXPECT_STREQ("QTX2Host", out.name);
            EXPECT_EQ(20210420u, out.build);
        } else {
            EXPECT_STREQ("", out.name);
        }
    }
}

TEST(ClientVerify, ResponseBytesGiveTheirCodes)
{
    struct Case {
        const char* what;
        Bytes wire;
        // The value of the length word, which doesn't count its own two bytes: 8 for a packet of
        // 10.
        int n;
        int capacity;
        uint8_t result;
        uint8_t nak;
    };
    // 8 is the smallest length, 6 header bytes and 2 check bytes, so 7 gives 10. A refusal needs a
    // code byte as well and gives 10 without one. A length of 30 doesn't fit a buffer of 20 and
    // gives 16.
    const Case cases[] = {
        {"acknowledge", {0, 8, 1, 3, 2, 33, 1, 2, 0, 0}, 8, 20, 1, 1},
        {"reply", {0, 9, 3, 3, 1, 33, 1, 2, 42, 0, 0}, 9, 20, 1, 1},
        {"refusal", {0, 9, 0, 3, 1, 33, 1, 2, 21, 0, 0}, 9, 20, 1, 21},
        {"refusal without code", {0, 8, 0, 3, 1, 33, 1, 2, 0, 0}, 8, 20, 10, 0},
        {"check word not 0", {0, 8, 1, 3, 2, 33, 1, 2, 0xBE, 0xEF}, 8, 20, 12, 0},
        {"too short", {0, 7, 1, 3, 2, 33, 1, 2, 0}, 7, 20, 10, 0},
        {"larger than the buffer",
         {0, 30, 3, 3, 1, 33, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         30,
         20,
         16,
         0},
    };
    ScriptedLink peer;
    QTXClient client(peer.link());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> buf(static_cast<size_t>(c.capacity), 0);
        // The length word stays 0 in the buffer, since the length is passed separately, and the
        // copy stops at the buffer's capacity.
        std::copy(c.wire.begin() + 2, c.wire.begin() + std::min<long>(c.wire.size(), c.capacity),
                  buf.begin() + 2);
        MCPacket resp(buf.data(), c.capacity);
        uint8_t nakCode = 99;
        EXPECT_EQ(c.result, client.verifyResponse(c.n, resp, &nakCode));
        EXPECT_EQ(c.nak, nakCode);
    }
}

class ClientTransact : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Instance 4 is the second header byte of the packets that the tests below write by hand.
        peer_.serve(linktest::loginAnswers(4));
        ASSERT_EQ(1, client_.logIn());
        peer_.join();
    }

    // A get-attribute transaction of the supervisor's run mode; the reply payload's first byte.
    uint8_t getRunMode(int timeoutMs, uint8_t* nakCode, int* value)
    {
        uint8_t cmdBuf[20] = {};
        uint8_t respBuf[20] = {};
        MCPacket cmd(cmdBuf, sizeof cmdBuf);
        MCPacket resp(respBuf, sizeof respBuf);
        EXPECT_EQ(1, supervisor_.cmdGetAttrib(cmd, e_mccsupRunMode, false));
        const uint8_t result = client_.transact(cmd, resp, timeoutMs, nakCode);
        *value = resp.getPayloadLength() > 0 ? resp.getPayload()[0] : -1;
        return result;
    }

    // Declared before client_, whose initializer takes the link from it.
    ScriptedLink peer_;
    QTXClient client_{peer_.link()};
    MCCSupervisorClass supervisor_;
};

Answer runMode(uint8_t mode)
{
    return [mode](const Bytes& c) { return replyTo(c, 3, {mode}); };
}

TEST_F(ClientTransact, PacketsThatAreNoReplyAreDroppedWhileWaiting)
{
    peer_.serve({[](const Bytes& c) {
        Bytes out = wirePacket({4, 4, 0, 0, 0, 0});  // the host's heartbeat
        const Bytes push = wirePacket({5, 4, 3, 54, 2, 4}, {1, 2, 3});  // pushed data
        // Matches the awaited reply in service, class, instance and attribute, so only its type 2
        // tells it apart.
        const Bytes command = wirePacket({2, 4, 1, 3, 0, 1});  // a command
        out.insert(out.end(), push.begin(), push.end());
        out.insert(out.end(), command.begin(), command.end());
        const Bytes reply = replyTo(c, 3, {5});
        out.insert(out.end(), reply.begin(), reply.end());
        return out;
    }});
    uint8_t nakCode = 0;
    int value = 0;
    EXPECT_EQ(1, getRunMode(5000, &nakCode, &value));
    EXPECT_EQ(1, nakCode);
    EXPECT_EQ(5, value);
}

TEST_F(ClientTransact, InputLeftBeforeTheCommandIsNeverItsReply)
{
    peer_.pair().send(wirePacket({3, 4, 1, 3, 0, 1}, {9}));
    // Waits for the whole packet, 2 + 6 + 1 + 2 = 11 bytes, to be in the input before the command
    // goes out; arriving later, it couldn't be told from the real reply.
    ASSERT_TRUE(linktest::eventually([this] { return peer_.rsc().available() == 11; }));
    peer_.serve({runMode(5)});
    uint8_t nakCode = 0;
    int value = 0;
    EXPECT_EQ(1, getRunMode(5000, &nakCode, &value));
    EXPECT_EQ(5, value);
}

// The reply to a command that timed out comes while the next transaction waits: it is not taken
// for the next command's reply.
TEST_F(ClientTransact, LateReplyAfterATimeOutIsNotTakenForTheNextOne)
{
    // An empty answer sends nothing, so the first command runs into its 50 ms time-out.
    peer_.serve({[](const Bytes&) { return Bytes{}; },
                 [](const Bytes& c) {
                     Bytes late = wirePacket({3, 4, 1, 3, 0, 1}, {9});
                     const Bytes reply = replyTo(c, 3, Bytes{0, 1});
                     late.insert(late.end(), reply.begin(), reply.end());
                     return late;
                 }});
    uint8_t nakCode = 7;
    int value = 0;
    EXPECT_EQ(0, getRunMode(50, &nakCode, &value));
    EXPECT_EQ(0, nakCode);

    MCCIdentityClass identity(1);
    uint8_t cmdBuf[20] = {};
    uint8_t respBuf[40] = {};
    MCPacket cmd(cmdBuf, sizeof cmdBuf);
    MCPacket resp(respBuf, sizeof respBuf);
    ASSERT_EQ(1, identity.cmdGetObjCopy(cmd));
    EXPECT_EQ(1, client_.transact(cmd, resp, 5000, &nakCode));
    EXPECT_EQ(1, nakCode);
    EXPECT_EQ(4, respBuf[4]);  // the get-object-copy reply, not the late get-attribute one
    EXPECT_EQ(2, resp.getPayloadLength());
    EXPECT_FALSE(peer_.link()->needsResync());
}

TEST_F(ClientTransact, DamagedReplyFailsAndTheNextTransactionIsFramed)
{
    struct Case {
        const char* what;
        Answer answer;
        uint8_t result;
    };
    const Case cases[] = {
        {"check word",
         [](const Bytes& c) {
             Bytes r = replyTo(c, 3, {5});
             r[r.size() - 1] = 1;
             return r;
         },
         12},
        {"no reply", [](const Bytes&) { return Bytes{}; }, 0},
        {"truncated",
         [](const Bytes& c) {
             Bytes r = replyTo(c, 3, {5, 6, 7});
             // Cuts 13 bytes to 6; the length still promises the rest, so the wait runs out.
             r.resize(6);
             return r;
         },
         0},
        {"length too short",
         [](const Bytes& c) {
             Bytes r = replyTo(c, 3, {5, 6, 7});
             // The length goes from 6 + 3 + 2 = 11 to 5, below the smallest packet of 8.
             r[1] = 5;
             return r;
         },
         10},
        {"longer than the buffer", [](const Bytes& c) { return replyTo(c, 3, Bytes(5000, 1)); }, 16},
        {"refused", nak(9), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first answer is followed by a good one, which must be read from its first byte
        // whatever the former left in the input.
        peer_.serve({c.answer, runMode(6)});
        uint8_t nakCode = 0;
        int value = 0;
        EXPECT_EQ(c.result, getRunMode(200, &nakCode, &value));
        // Only the refusal arrives with result 1, and its code is 9; the failures must leave
        // nakCode at 0.
        EXPECT_EQ(c.result == 1 ? 9 : 0, nakCode);
        EXPECT_EQ(1, getRunMode(5000, &nakCode, &value));
        EXPECT_EQ(1, nakCode);
        EXPECT_EQ(6, value);
        peer_.join();
    }
}

TEST_F(ClientTransact, ClosedLinkFailsAtOnce)
{
    peer_.link()->close();
    uint8_t nakCode = 3;
    int value = 0;
    EXPECT_EQ(0, getRunMode(-1, &nakCode, &value));
    EXPECT_EQ(0, nakCode);
    EXPECT_FALSE(client_.isConnected());
}

// A resource that takes no write and whose reads would wait out their whole time-out.
class UnwritableRsc : public CommRsc {
public:
    void open() override {}
    void close() override {}
    void clearInput() override {}
    int write(const unsigned char*, int, int) override { throw IOExc("write failed"); }
    int writeNoThrow(const unsigned char*, int, int) override { return -3; }
    int read(unsigned char*, int, int timeoutMs) override
    {
        ++reads_;
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        throw TimeoutIOExc("no input");
    }
    int readNoThrow(unsigned char*, int, int) override { return 0; }
    int readAvailable(unsigned char*, int) override { return 0; }
    int peek(unsigned char*, int) override { return 0; }
    int waitForInput(int, int) override { return 0; }
    int available() override { return 0; }
    // Reports an open link, so that the failure comes from the write and not from a closed link.
    bool isOpen() override { return true; }
    bool isBusy() override { return false; }
    bool setInputSize(int) override { return true; }
    MCDataIntegrity* getDataIntegrity() override { return nullptr; }
    bool isListening() override { return true; }
    InputStreamListener* createListener() override { return nullptr; }

    int reads_ = 0;
};

TEST(ClientSend, CommandThatCannotBeSentFailsWithoutWaitingForAReply)
{
    UnwritableRsc rsc;
    QTXCInt link(&rsc);
    QTXClient client(&link);
    MCCSupervisorClass supervisor;
    uint8_t cmdBuf[20] = {};
    uint8_t respBuf[20] = {};
    MCPacket cmd(cmdBuf, sizeof cmdBuf);
    MCPacket resp(respBuf, sizeof respBuf);
    ASSERT_EQ(1, supervisor.cmdGetAttrib(cmd, e_mccsupRunMode, false));
    uint8_t nakCode = 5;
    // With 100 s to wait, a client that went on to read would hold the test up; reads_ shows that
    // it doesn't.
    EXPECT_EQ(0, client.transact(cmd, resp, 100000, &nakCode));
    EXPECT_EQ(0, nakCode);
    EXPECT_EQ(0, rsc.reads_);
    // Part of the command may have gone out, so the link counts as out of step.
    EXPECT_TRUE(link.needsResync());
    EXPECT_EQ("Write failed: write failed", client.getLastFailure());

    // A client may be built on no link at all; its calls then fail with a text of their own.
    QTXClient noLink(nullptr);
    EXPECT_EQ(0, noLink.transact(cmd, resp, 10, &nakCode));
    EXPECT_FALSE(noLink.isConnected());
    EXPECT_EQ("No link to the host.", noLink.getLastFailure());
}

}  // namespace
