// The log-in as the client runs it, byte for byte, and what the host keeps of it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/qtx2host/HostFixture.h"

namespace {

using LoginTest = HostTest;

TEST_F(LoginTest, LogInExchangeOnTheWire)
{
    auto link = connect();

    // Create instance of the connection class: the new instance comes back in header byte 4.
    const Bytes create = {0x00, 0x08, 0x02, 0x00, 0x08, 0x01, 0x00, 0x00, 0x00, 0x00};
    const Bytes created = link->transact(create);
    ASSERT_EQ(10u, created.size());
    const uint8_t inst = created[2 + e_mchdrInstance];
    ASSERT_NE(0, inst);
    EXPECT_EQ((Bytes{0x00, 0x08, e_mcpktReply, inst, 0x08, 0x01, inst, 0x00, 0x00, 0x00}), created);

    // Set object copy of the connection object: acknowledged.
    MCCConnectionClass conn(inst);
    conn.setConnInst(inst);
    conn.getConnectionObj().setAttr(MCT_Connection{26000, 1000, 0, 0, 0, 0, 0, 0});
    MCPacket cmd(110);
    ASSERT_EQ(e_mcerrSuccess, conn.cmdSetObjCopy(cmd));
    const Bytes setConn = wireOf(cmd);
    const Bytes expectedConn = {0x00, 0x14, 0x02, inst, 0x05, 0x01, inst, 0x00, 0x65, 0x90, 0x03,
                                0xE8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    ASSERT_EQ(expectedConn, setConn);
    EXPECT_EQ((Bytes{0x00, 0x08, e_mcpktACK, inst, 0x05, 0x01, inst, 0x00, 0x00, 0x00}),
              link->transact(setConn));

    // Set object copy of identity instance 2 (the client's identity): acknowledged.
    MCCIdentityClass ident(2);
    ident.setConnInst(inst);
    ident.getIdentityObj().setAttr(guiIdentity());
    cmd.clear();
    ASSERT_EQ(e_mcerrSuccess, ident.cmdSetObjCopy(cmd));
    const Bytes setIdent = wireOf(cmd);
    EXPECT_EQ((Bytes{0x00, 0x08, e_mcpktACK, inst, 0x05, 0x02, 0x02, 0x00, 0x00, 0x00}),
              link->transact(setIdent));

    // Get object copy of identity instance 1: the host's identity.
    const MCT_Identity host = link->hostIdentity(inst);
    EXPECT_STREQ("QTX2Host", host.name);
    EXPECT_EQ(StandInHost::HOST_VERSION_MAJOR, host.versionMajor);
    EXPECT_EQ(StandInHost::HOST_VERSION_MINOR, host.versionMinor);
    EXPECT_EQ(StandInHost::HOST_BUILD, host.build);
    EXPECT_TRUE(MCIdentityObj(host).isValid());

    // The host recorded the client's commands exactly as they were sent.
    const std::vector<HostPacketRecord> seen = host_->received();
    ASSERT_EQ(4u, seen.size());
    EXPECT_EQ(create, seen[0].bytes);
    EXPECT_EQ(setConn, seen[1].bytes);
    EXPECT_EQ(setIdent, seen[2].bytes);
    EXPECT_EQ(1u, seen[0].link);

    // And it keeps the log-in per link.
    const std::vector<HostSessionInfo> sessions = host_->sessions();
    ASSERT_EQ(1u, sessions.size());
    EXPECT_EQ(inst, sessions[0].connInst);
    EXPECT_TRUE(sessions[0].hasConnParams);
    EXPECT_EQ(26000, sessions[0].connParams.attr1);
    EXPECT_EQ(1000, sessions[0].connParams.attr2);
    EXPECT_TRUE(sessions[0].identified);
    EXPECT_STREQ("QTX2 GUI", sessions[0].identity.name);
    EXPECT_EQ(20210420u, sessions[0].identity.build);
}

TEST_F(LoginTest, EachConnectionGetsItsOwnInstance)
{
    auto first = connect();
    auto second = connect();
    const uint8_t a = first->logIn();
    const uint8_t b = second->logIn();
    EXPECT_NE(0, a);
    EXPECT_NE(0, b);
    EXPECT_NE(a, b);

    // A client that closes without logging out is simply gone; its instance is not reused by the
    // next log-in.
    first->close();
    ASSERT_TRUE(host_->waitForConnectionCount(1, RawLink::WAIT_MS));
    auto third = connect();
    const uint8_t c = third->logIn();
    EXPECT_NE(0, c);
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);
    EXPECT_EQ("QTX2Host", std::string(third->hostIdentity(c).name));
}

TEST_F(LoginTest, LogOutReleasesTheInstance)
{
    auto link = connect();
    const uint8_t inst = link->logIn();
    MCCConnectionClass conn(inst);
    conn.setConnInst(inst);
    MCPacket cmd(20);
    MCPacket resp(20);
    conn.cmdDestroyInst(cmd, inst);
    RawLink::toPacket(link->transact(cmd), resp);
    EXPECT_EQ(e_mcerrSuccess, conn.respDestroyInst(resp));
    const std::vector<HostSessionInfo> sessions = host_->sessions();
    ASSERT_EQ(1u, sessions.size());
    EXPECT_EQ(0, sessions[0].connInst);
    EXPECT_FALSE(sessions[0].identified);

    // The old instance is no longer this link's.
    EXPECT_EQ(makePacket({e_mcpktNAK, inst, 0x04, 0x02, 0x01, 0x00}, {e_mcerrUnknownConnInst}),
              link->transact(makePacket({e_mcpktCommand, inst, 0x04, 0x02, 0x01, 0x00})));
    // A new log-in on the same link works.
    EXPECT_NE(0, link->logIn());
}

TEST_F(LoginTest, InvalidIdentityIsRejected)
{
    auto link = connect();
    MCT_Identity bad = guiIdentity();
    bad.idByte7 = 0;
    MCCConnectionClass conn;
    MCPacket cmd(110);
    MCPacket resp(110);
    conn.cmdCreateInst(cmd, 0, 0);
    const uint8_t inst = link->transact(cmd)[2 + e_mchdrInstance];
    MCCIdentityClass ident(2);
    ident.setConnInst(inst);
    ident.getIdentityObj().setAttr(bad);
    cmd.clear();
    ASSERT_EQ(e_mcerrSuccess, ident.cmdSetObjCopy(cmd));
    const Bytes reply = link->transact(cmd);
    ASSERT_EQ(11u, reply.size());
    EXPECT_EQ(e_mcpktNAK, reply[2]);
    EXPECT_EQ(e_mcerrConnRejected, reply[8]);
}

TEST_F(LoginTest, AttributesOfTheLogInClasses)
{
    auto link = connect();
    const uint8_t inst = link->logIn();
    MCPacket cmd(20);
    MCPacket resp(300);

    // The heartbeat period the client sent, read back as connection attribute 7.
    MCCConnectionClass conn(inst);
    conn.setConnInst(inst);
    const uint16_t period = 5000;
    ASSERT_EQ(e_mcerrSuccess, conn.cmdSetAttrib(cmd, e_mcconnHeartbeatPeriod, &period, 2, true));
    RawLink::toPacket(link->transact(cmd), resp);
    EXPECT_EQ(e_mcerrSuccess, conn.respSetAttrib(resp, e_mcconnHeartbeatPeriod));
    cmd.clear();
    ASSERT_EQ(e_mcerrSuccess, conn.cmdGetAttrib(cmd, e_mcconnHeartbeatPeriod, true));
    const Bytes got = link->transact(cmd);
    EXPECT_EQ(makePacket({e_mcpktReply, inst, 0x01, 0x01, inst, 0x07}, {0x13, 0x88}), got);

    // The host's name as identity attribute 3 of instance 1 (the reply carries that instance).
    MCCIdentityClass ident(1);
    ident.setConnInst(inst);
    cmd.clear();
    ASSERT_EQ(e_mcerrSuccess, ident.cmdGetAttrib(cmd, e_mcidentName, true));
    RawLink::toPacket(link->transact(cmd), resp);
    char name[64] = {};
    EXPECT_EQ(e_mcerrSuccess, ident.respGetAttrib(resp, e_mcidentName, name, sizeof(name)));
    EXPECT_STREQ("QTX2Host", name);

    // The instance lists: this link's connection; both identities.
    EXPECT_EQ(makePacket({e_mcpktReply, inst, 0x0A, 0x01, 0x00, 0x00}, {1, 1, inst}),
              link->transact(makePacket({e_mcpktCommand, inst, 0x0A, 0x01, 0x00, 0x00})));
    EXPECT_EQ(makePacket({e_mcpktReply, inst, 0x0A, 0x02, 0x00, 0x00}, {2, 2, 1, 2, 2}),
              link->transact(makePacket({e_mcpktCommand, inst, 0x0A, 0x02, 0x00, 0x00})));
}

// Each connection attribute 1 to 8 is a field of its own at its own width: the values set come back
// unchanged after all were set, also in the object copy; a value shorter than the width is refused with
// 10 and changes nothing; 0 and 9 are no attributes (9).
TEST_F(LoginTest, ConnectionAttributesKeepTheirFieldsAndWidths)
{
    auto link = connect();
    const uint8_t inst = link->logIn();
    const auto command = [&](uint8_t service, uint8_t attr, const Bytes& value = {}) {
        return link->transact(
            makePacket({e_mcpktCommand, inst, service, e_mcclsConnection, inst, attr}, value));
    };
    const auto nakCode = [](const Bytes& reply) {
        return reply.size() == 11 && reply[2] == e_mcpktNAK ? reply[8] : 0xFF;
    };
    struct Case {
        uint8_t attr;
        Bytes value;
    };
    const Case cases[] = {{1, {0x12, 0x34}}, {2, {0x23, 0x45}}, {3, {0x56}},       {4, {0x67}},
                          {5, {0x34, 0x56}}, {6, {0x78}},       {7, {0x45, 0x67}}, {8, {0x09}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.attr));
        const Bytes reply = command(e_mcsvcSetAttrib, c.attr, c.value);
        ASSERT_LE(3u, reply.size());
        EXPECT_EQ(e_mcpktACK, reply[2]);
        const Bytes shorter(c.value.begin(), c.value.end() - 1);
        EXPECT_EQ(e_mcerrInvalidLength, nakCode(command(e_mcsvcSetAttrib, c.attr, shorter)));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.attr));
        EXPECT_EQ(
            makePacket({e_mcpktReply, inst, e_mcsvcGetAttrib, e_mcclsConnection, inst, c.attr}, c.value),
            command(e_mcsvcGetAttrib, c.attr));
    }
    // The object copy holds the same values in the record's order.
    Bytes record;
    for (const Case& c : cases) {
        record.insert(record.end(), c.value.begin(), c.value.end());
    }
    EXPECT_EQ(makePacket({e_mcpktReply, inst, e_mcsvcGetObjCopy, e_mcclsConnection, inst, 0}, record),
              command(e_mcsvcGetObjCopy, 0));
    for (const uint8_t attr : {uint8_t{0}, uint8_t{9}}) {
        SCOPED_TRACE(static_cast<int>(attr));
        EXPECT_EQ(e_mcerrUnknownAttrib, nakCode(command(e_mcsvcGetAttrib, attr)));
        EXPECT_EQ(e_mcerrUnknownAttrib, nakCode(command(e_mcsvcSetAttrib, attr, {0x01, 0x02})));
    }
}

TEST_F(LoginTest, SetHostIdentityChangesWhatClientsRead)
{
    MCT_Identity id{};
    id.idWord1 = 1;
    id.idWord2 = 1;
    std::strcpy(id.name, "QTX2Host");
    id.versionMajor = 7;
    id.versionMinor = 3;
    id.build = 12345;
    id.idByte7 = 1;
    host_->setHostIdentity(id);
    auto link = connect();
    const MCT_Identity got = link->hostIdentity(link->logIn());
    EXPECT_EQ(7, got.versionMajor);
    EXPECT_EQ(3, got.versionMinor);
    EXPECT_EQ(12345u, got.build);
}

}  // namespace
