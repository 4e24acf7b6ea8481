// The client against the stand-in host, over TCP on an ephemeral loopback port and over a
// pseudo-terminal: log-in, the host's identity, every misbehaviour the host can show on cue, the
// link lost and regained, and a close of our own.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/comm/SerialPort.h"
#include "common/net/InetAddress.h"
#include "support/ReachabilityCheck.h"
#include "common/net/Socket.h"
#include "marncomm/client/MCCIdentityClass.h"
#include "marncomm/source/MCPacket.h"
#include "qtx/client/HeartbeatThread.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx/client/QTXClient.h"
#include "qtx/io/InputStreamListener.h"
#include "qtx/io/QTXCInt.h"
#include "qtx/io/SerialPortCommRsc.h"
#include "qtx/io/SocketCommRsc.h"
#include "qtx/io/link_test_support.h"
#include "qtx2host/lib/StandInHost.h"
#include "tools/qtx2host/GuiIdentity.h"

using linktest::eventually;
using linktest::g_disconnects;
using Bytes = std::vector<uint8_t>;

namespace {

// Runs a QTXClient against a StandInHost in the same process. The ClientHostTest fixture starts
// the host, and a test then builds a Connection, logs in and sends commands over it; a cue set on
// the host beforehand decides how the next command is answered. Results are checked on both sides:
// the client's return value, NAK code and failure text, and what the host recorded. Lost links are
// counted in the shared g_disconnects, which SetUp() zeroes and the resource's callback raises.
// The serial fixture reuses all this over a pseudo-terminal.
constexpr int kFifoSize = 26124;
constexpr int kShortTimeoutMs = 300;

// Takes the place of the reachability check while a test runs: it returns 0 at once whatever it is
// given, so connecting depends on no real probe.
int hostAnswers(const char*)
{
    return 0;
}

// The two values come back as bytes in the tests: 26000 is 0x6590 and 1000 is 0x03E8. The other
// fields stay zero, which LogInCommandsHaveTheirExactBytes also expects.
MCT_Connection scannerParams()
{
    MCT_Connection p{};
    p.attr1 = 26000;
    p.attr2 = 1000;
    return p;
}

// Stream, resource, link and client of one connection, built and torn down in the manager's order.
struct Connection {
    // Each layer gets a raw pointer to the one before it, so this struct owns them all. Over TCP
    // port stays null, over a serial line socket does.
    std::unique_ptr<Socket> socket;
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<IOStreamCommRsc> rsc;
    std::unique_ptr<QTXCInt> link;
    std::unique_ptr<QTXClient> client;

    void finish()
    {
        link = std::make_unique<QTXCInt>(rsc.get());
        link->open();
        client = std::make_unique<QTXClient>(link.get(), guiIdentity());
    }
    // Closes the link while everything built on it still exists, then frees users before what they
    // use: client, link, resource, stream. link is null if finish() never ran.
    ~Connection()
    {
        if (link)
            link->close();
        client.reset();
        link.reset();
        rsc.reset();
        socket.reset();
        port.reset();
    }
};

std::unique_ptr<Connection> connectTcp(int port)
{
    auto c = std::make_unique<Connection>();
    c->socket = std::make_unique<Socket>(InetAddress::getByName("127.0.0.1"), port);
    c->rsc =
        std::make_unique<SocketCommRsc>(c->socket.get(), kFifoSize, "ClientSock", &linktest::countDisconnect);
    c->finish();
    return c;
}

std::unique_ptr<Connection> connectSerial(const std::string& path)
{
    auto c = std::make_unique<Connection>();
    c->port = std::make_unique<SerialPort>(path.c_str(), kFifoSize, kFifoSize);
    EXPECT_EQ(SerialPort::OPEN_SUCCESS, c->port->open(115200, 8, 1, 0, 0));
    c->rsc =
        std::make_unique<SerialPortCommRsc>(c->port.get(), "COM1", kFifoSize, &linktest::countDisconnect);
    c->finish();
    return c;
}

// One transaction that the host serves: get the build number of the host's identity.
uint8_t probeBuild(QTXClient& client, int timeoutMs, uint8_t* nakCode, uint32_t* build)
{
    MCCIdentityClass host(QTXClient::HOST_IDENTITY_INST);
    uint8_t cmdBuf[20] = {};
    uint8_t respBuf[300] = {};
    MCPacket cmd(cmdBuf, sizeof cmdBuf);
    MCPacket resp(respBuf, sizeof respBuf);
    EXPECT_EQ(1, host.cmdGetAttrib(cmd, e_mcidentBuild, true));
    const uint8_t result = client.transact(cmd, resp, timeoutMs, nakCode);
    *build = 0;
    // A result of 1 only says that a sound reply came; a refusal gives 1 too, with its code in
    // *nakCode. The build number is read only when that code is 1, otherwise *build stays 0.
    if (result == 1 && *nakCode == 1) {
        EXPECT_EQ(1, host.respGetAttrib(resp, e_mcidentBuild, build, sizeof *build));
    }
    return result;
}

// One attribute service (get: no value; set: value) addressed by hand; the reply's payload into
// *payload when a reply came.
uint8_t attribute(QTXClient& client, uint8_t service, uint8_t classId, uint8_t inst, uint8_t attr,
                  const Bytes& value, int timeoutMs, uint8_t* nakCode, Bytes* payload)
{
    uint8_t cmdBuf[40] = {};
    uint8_t respBuf[300] = {};
    MCPacket cmd(cmdBuf, sizeof cmdBuf);
    MCPacket resp(respBuf, sizeof respBuf);
    // The second byte is the connection instance, left at 0 here. The type and this byte come
    // before service, class, instance and attribute.
    const uint8_t header[6] = {e_mcpktCommand, 0, service, classId, inst, attr};
    cmd.writeHeader(header);
    std::copy(value.begin(), value.end(), cmd.getPayload());
    cmd.setPayloadLength(static_cast<int>(value.size()));
    EXPECT_EQ(1, cmd.assemble());
    const uint8_t result = client.transact(cmd, resp, timeoutMs, nakCode);
    payload->assign(resp.getPayload(), resp.getPayload() + resp.getPayloadLength());
    return result;
}

// A command that the host answers late (after the client gave up on it) is followed by commands
// of the same class (another attribute, another instance) and of other classes: each takes its
// own reply, never the late one, and the link stays in step.
void lateRepliesAreNeverTakenForTheNextCommand(StandInHost& host, QTXClient& client)
{
    // The reply falls due about 350 ms after the client gave up, while the next command is waiting
    // with its 5000 ms. The failure text checked below spells out the 50.
    constexpr int kGiveUpMs = 50;
    constexpr int kLateByMs = 400;
    const uint8_t ci = client.getConnInstance();
    uint8_t nakCode = 0;
    Bytes payload;
    // The DAQ class's active data instance, set beforehand so that it is not 0.
    ASSERT_EQ(1, attribute(client, e_mcsvcSetAttrib, e_qtxclsStdDAQ, 0, e_mccdaqActiveDataInst, {3}, 5000,
                           &nakCode, &payload));
    ASSERT_EQ(1, nakCode);

    struct Next {
        const char* what;
        uint8_t classId;
        uint8_t inst;
        uint8_t attr;
        Bytes expected;
    };
    // No expected value equals the late reply's 01 34 D6 E5, so a mix-up shows in the payload. 01
    // 34 62 F4 is 20210420, the client's own build; 65 90 is 26000, the first value of
    // scannerParams(); 3 was set above.
    const Next nexts[] = {
        {"same class, other attribute: the host's version",
         e_mcclsIdentity,
         1,
         e_mcidentVersion,
         {0, 2, 0, 0}},
        {"same class and attribute, other instance: the client's build",
         e_mcclsIdentity,
         2,
         e_mcidentBuild,
         {0x01, 0x34, 0x62, 0xF4}},
        {"connection class: its first field", e_mcclsConnection, ci, 1, {0x65, 0x90}},
        {"DAQ class: the active data instance", e_qtxclsStdDAQ, 0, e_mccdaqActiveDataInst, {3}},
    };
    for (const Next& next : nexts) {
        SCOPED_TRACE(next.what);
        // The host's build number, answered after the client gave up.
        host.lateNext(kLateByMs);
        // 99 is no outcome expected here, so the 0 checked below proves that the call wrote the
        // code.
        nakCode = 99;
        EXPECT_EQ(0, attribute(client, e_mcsvcGetAttrib, e_mcclsIdentity, 1, e_mcidentBuild, {}, kGiveUpMs,
                               &nakCode, &payload));
        EXPECT_EQ(0, nakCode);
        EXPECT_EQ("No reply within 50 ms.", client.getLastFailure());

        EXPECT_EQ(1, attribute(client, e_mcsvcGetAttrib, next.classId, next.inst, next.attr, {}, 5000,
                               &nakCode, &payload));
        EXPECT_EQ(1, nakCode);
        EXPECT_EQ(next.expected, payload);
        EXPECT_EQ("", client.getLastFailure());
    }
    // In step afterwards: the build number is the build number.
    EXPECT_EQ(1, attribute(client, e_mcsvcGetAttrib, e_mcclsIdentity, 1, e_mcidentBuild, {}, 5000, &nakCode,
                           &payload));
    EXPECT_EQ((Bytes{0x01, 0x34, 0xD6, 0xE5}), payload);
    EXPECT_EQ(0, host.pendingCues());
}

class ClientHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any connection is made, and the old check is kept for TearDown(), because the
        // setting outlives the test.
        previousCheck_ = setReachabilityCheck(&hostAnswers);
        // The counter is global and would otherwise carry over from an earlier test.
        g_disconnects = 0;
        StandInHostOptions options;
        options.port = 0;
        options.servePty = servePty();
        host_ = std::make_unique<StandInHost>(options);
        host_->start();
        ASSERT_GT(host_->port(), 0);
    }
    void TearDown() override
    {
        // The client's side goes first, so that stopping the host can't show up as a lost link.
        conn_.reset();
        host_->stop();
        setReachabilityCheck(previousCheck_);
    }
    // Asked from SetUp(), which runs after construction, so a derived fixture's answer counts.
    virtual bool servePty() const { return false; }

    void logIn()
    {
        // The new connection is built before an old one in conn_ is destroyed, which is why tests
        // that log in twice reset conn_ first.
        conn_ = connectTcp(host_->port());
        ASSERT_EQ(1, conn_->client->connect(scannerParams()));
        ASSERT_TRUE(conn_->client->isConnected());
    }

    // Shows that the link is in step: bytes left over from an earlier reply would be read as the
    // start of this one, and the build number would not come out right.
    void expectFramed()
    {
        uint8_t nakCode = 0;
        uint32_t build = 0;
        EXPECT_EQ(1, probeBuild(*conn_->client, 5000, &nakCode, &build));
        EXPECT_EQ(1, nakCode);
        EXPECT_EQ(StandInHost::HOST_BUILD, build);
    }

    ReachabilityCheck previousCheck_ = nullptr;
    std::unique_ptr<StandInHost> host_;
    std::unique_ptr<Connection> conn_;
};

TEST_F(ClientHostTest, LogInAndHostIdentity)
{
    logIn();
    EXPECT_EQ(1, conn_->socket->getTcpNoDelay());
    const uint8_t inst = conn_->client->getConnInstance();
    EXPECT_NE(0, inst);
    MCT_Identity hostId{};
    EXPECT_EQ(1, conn_->client->getHostIdentity(hostId));
    EXPECT_STREQ(StandInHost::HOST_NAME, hostId.name);
    EXPECT_EQ(StandInHost::HOST_VERSION_MAJOR, hostId.versionMajor);
    EXPECT_EQ(StandInHost::HOST_VERSION_MINOR, hostId.versionMinor);
    EXPECT_EQ(StandInHost::HOST_BUILD, hostId.build);

    const auto sessions = host_->sessions();
    ASSERT_EQ(1u, sessions.size());
    EXPECT_EQ(inst, sessions[0].connInst);
    EXPECT_TRUE(sessions[0].hasConnParams);
    EXPECT_EQ(26000, sessions[0].connParams.attr1);
    EXPECT_EQ(1000, sessions[0].connParams.attr2);
    EXPECT_TRUE(sessions[0].identified);
    EXPECT_STREQ("QTX2 GUI", sessions[0].identity.name);
    EXPECT_EQ(20210420u, sessions[0].identity.build);
}

TEST_F(ClientHostTest, LogInCommandsHaveTheirExactBytes)
{
    logIn();
    MCT_Identity hostId{};
    ASSERT_EQ(1, conn_->client->getHostIdentity(hostId));
    const uint8_t ci = conn_->client->getConnInstance();
    // The first word is a packet's length without the word itself: 6 header bytes, the payload and
    // 2 check bytes. The parameters make 6 + 12 + 2 = 20, or 0x14; the identity makes 6 + 26 + 2 =
    // 34, or 0x22. The first command has instance 0 because the host hasn't given one yet, and the
    // check word is 0 throughout.
    const std::vector<Bytes> expected = {
        {0x00, 0x08, 0x02, 0x00, 0x08, 0x01, 0x00, 0x00, 0x00, 0x00},
        {0x00, 0x14, 0x02, ci,   0x05, 0x01, ci,   0x00, 0x65, 0x90, 0x03,
         0xE8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0x00, 0x22, 0x02, ci,   0x05, 0x02, 0x02, 0x00, 0x00, 0x01, 0x00, 0x01,
         'Q',  'T',  'X',  '2',  ' ',  'G',  'U',  'I',  0x00, 0x00, 0x03, 0x00,
         0x06, 0x01, 0x34, 0x62, 0xF4, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00},
        {0x00, 0x08, 0x02, ci, 0x04, 0x02, 0x01, 0x00, 0x00, 0x00},
    };
    const auto received = host_->received();
    ASSERT_EQ(expected.size(), received.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i], received[i].bytes);
    }
}

// Each misbehaviour gives its code within the short time-out, and the next transaction is served
// as if nothing had happened.
TEST_F(ClientHostTest, MisbehavioursGiveTheirCodesAndLeaveTheLinkFramed)
{
    logIn();
    struct Case {
        const char* what;
        std::function<void(StandInHost&)> cue;
        uint8_t result;
        uint8_t nak;
    };
    // A build reply has length 6 + 4 + 2 = 12. A claimed 7 is below the smallest packet of 8 and
    // fails as 10, a claimed 40 leaves the client waiting for more until the time-out gives 0, and
    // 0xFFFF exceeds probeBuild()'s 300-byte buffer and gives 16. A refusal counts as a reply, so
    // NAK gives 1 with code 13.
    const Case cases[] = {
        {"stall", [](StandInHost& h) { h.stallNext(); }, 0, 0},
        {"NAK", [](StandInHost& h) { h.nakNext(13); }, 1, 13},
        {"wrong length", [](StandInHost& h) { h.wrongLengthNext(7); }, 10, 0},
        {"longer length", [](StandInHost& h) { h.wrongLengthNext(40); }, 0, 0},
        {"bad check word", [](StandInHost& h) { h.badCheckWordNext(); }, 12, 0},
        {"truncated", [](StandInHost& h) { h.truncateNext(); }, 0, 0},
        {"oversized", [](StandInHost& h) { h.oversizeNext(0xFFFF); }, 16, 0},
        {"extra heartbeat", [](StandInHost& h) { h.extraPacketNext(); }, 1, 1},
        {"extra pushed data",
         [](StandInHost& h) {
             // This packet takes 2 + 6 + 300 + 2 = 310 bytes, more than the reply buffer holds,
             // and still must be skipped without harm to the real reply.
             h.extraPacketNext(linktest::wirePacket({5, 1, 3, 54, 2, 4}, Bytes(300, 7)));
         },
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.cue(*host_);
        uint8_t nakCode = 99;
        uint32_t build = 0;
        EXPECT_EQ(c.result, probeBuild(*conn_->client, kShortTimeoutMs, &nakCode, &build));
        EXPECT_EQ(c.nak, nakCode);
        // The cue is spent on this one command, so expectFramed() gets an ordinary answer.
        EXPECT_EQ(0, host_->pendingCues());
        expectFramed();
    }
    EXPECT_TRUE(conn_->client->isConnected());
    EXPECT_EQ(0, g_disconnects.load());
}

TEST_F(ClientHostTest, LateRepliesAreNeverTakenForTheNextCommand)
{
    logIn();
    lateRepliesAreNeverTakenForTheNextCommand(*host_, *conn_->client);
    EXPECT_EQ(0, g_disconnects.load());
}

TEST_F(ClientHostTest, HostThatClosesCallsBackOnceAndFailsTransactionsAtOnce)
{
    struct Case {
        const char* what;
        bool midReply;
    };
    for (const Case c : {Case{"mid-reply", true}, Case{"dropped", false}}) {
        SCOPED_TRACE(c.what);
        // SetUp() zeroes the counter only once, but each case counts from 0.
        g_disconnects = 0;
        logIn();
        uint8_t nakCode = 99;
        uint32_t build = 0;
        if (c.midReply) {
            host_->closeMidReplyNext();
            EXPECT_EQ(0, probeBuild(*conn_->client, 30000, &nakCode, &build));
        } else {
            host_->dropNow();
        }
        ASSERT_TRUE(eventually([] { return g_disconnects.load() == 1; }));
        EXPECT_FALSE(conn_->client->isConnected());
        EXPECT_EQ(0, probeBuild(*conn_->client, 30000, &nakCode, &build));
        EXPECT_EQ(0, nakCode);
        conn_.reset();
        // Tearing down a link that was already lost must not count a second time.
        EXPECT_EQ(1, g_disconnects.load());
        EXPECT_TRUE(host_->waitForConnectionCount(0, 5000));
    }
}

TEST_F(ClientHostTest, UserCloseIsNoLostLink)
{
    logIn();
    conn_->link->close();
    EXPECT_FALSE(conn_->client->isConnected());
    EXPECT_TRUE(host_->waitForConnectionCount(0, 5000));
    // Closes the link a second time, through ~Connection(), and this must not count either.
    conn_.reset();
    EXPECT_EQ(0, g_disconnects.load());
}

TEST_F(ClientHostTest, ReconnectAfterALostLink)
{
    logIn();
    const uint8_t first = conn_->client->getConnInstance();
    host_->dropNow();
    ASSERT_TRUE(eventually([] { return g_disconnects.load() == 1; }));
    conn_.reset();
    logIn();
    EXPECT_NE(first, conn_->client->getConnInstance());
    MCT_Identity hostId{};
    EXPECT_EQ(1, conn_->client->getHostIdentity(hostId));
    expectFramed();
    EXPECT_EQ(1, g_disconnects.load());
}

TEST_F(ClientHostTest, HeartbeatsGoUnansweredUntilTheLinkIsClosed)
{
    logIn();
    const uint8_t ci = conn_->client->getConnInstance();
    // Drops the log-in commands from the record, so that only heartbeats are counted below.
    host_->clearReceived();
    HeartbeatThread beat(conn_->link.get());
    MCT_Connection settings{};
    settings.attr3 = 1;
    settings.attr6 = 1;
    settings.attr7 = 30;
    // This 3 comes back in the failure text and as the number of packets that the host received.
    settings.attr8 = 3;
    beat.setConnInstance(ci);
    beat.setSettings(settings);
    beat.start();
    // The heartbeat thread itself closes the link once its heartbeats stay unanswered.
    ASSERT_TRUE(eventually([this] { return !conn_->link->isOpen(); }));
    beat.shutdown();
    // The closed link names why it was closed.
    uint8_t nakCode = 99;
    uint32_t build = 0;
    EXPECT_EQ(0, probeBuild(*conn_->client, kShortTimeoutMs, &nakCode, &build));
    EXPECT_EQ("The host answered none of 3 heartbeats: the link was closed.",
              conn_->client->getLastFailure());
    const Bytes heartbeat = {0x00, 0x08, 0x04, ci, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // Once the host has seen the close, its record can't grow any more.
    EXPECT_TRUE(host_->waitForConnectionCount(0, 5000));
    const auto received = host_->received();
    ASSERT_EQ(3u, received.size());
    for (const auto& r : received)
        EXPECT_EQ(heartbeat, r.bytes);
    // A close by the heartbeat thread is made on our side and isn't reported through the
    // disconnect callback.
    EXPECT_EQ(0, g_disconnects.load());
}

class ClientSerialTest : public ClientHostTest {
protected:
    bool servePty() const override { return true; }
};

TEST_F(ClientSerialTest, LogInAndMisbehavioursOverTheSerialLine)
{
    ASSERT_FALSE(host_->ptyPath().empty());
    conn_ = connectSerial(host_->ptyPath());
    EXPECT_STREQ("RS232", std::string(static_cast<SerialPortCommRsc*>(conn_->rsc.get())->getListenerName())
                              .substr(0, 5)
                              .c_str());
    ASSERT_EQ(1, conn_->client->connect(scannerParams()));
    MCT_Identity hostId{};
    EXPECT_EQ(1, conn_->client->getHostIdentity(hostId));
    EXPECT_STREQ(StandInHost::HOST_NAME, hostId.name);

    struct Case {
        const char* what;
        std::function<void(StandInHost&)> cue;
        uint8_t result;
    };
    const Case cases[] = {
        {"bad check word", [](StandInHost& h) { h.badCheckWordNext(); }, 12},
        {"oversized", [](StandInHost& h) { h.oversizeNext(0xFFFF); }, 16},
        {"stall", [](StandInHost& h) { h.stallNext(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.cue(*host_);
        uint8_t nakCode = 99;
        uint32_t build = 0;
        // Three times the wait of the TCP tests, or 900 ms, which is also what the stall case
        // costs.
        EXPECT_EQ(c.result, probeBuild(*conn_->client, kShortTimeoutMs * 3, &nakCode, &build));
        expectFramed();
    }
    conn_->link->close();
    conn_.reset();
    EXPECT_EQ(0, g_disconnects.load());
}

TEST_F(ClientSerialTest, LateRepliesAreNeverTakenForTheNextCommand)
{
    ASSERT_FALSE(host_->ptyPath().empty());
    conn_ = connectSerial(host_->ptyPath());
    ASSERT_EQ(1, conn_->client->connect(scannerParams()));
    lateRepliesAreNeverTakenForTheNextCommand(*host_, *conn_->client);
    EXPECT_EQ(0, g_disconnects.load());
}

}  // namespace
