// What the host refuses, and what it leaves unanswered.
#include <gtest/gtest.h>

#include <string>

#include "tools/qtx2host/HostFixture.h"

namespace {

using RefusalTest = HostTest;

// A command and the code of the NAK that answers it; ci stands for the link's connection
// instance, filled in after the log-in.
struct RefusalCase {
    const char* what;
    Bytes command;
    uint8_t code;
};

constexpr uint8_t ci = 0xC1;

Bytes withConnInst(Bytes bytes, uint8_t inst)
{
    for (size_t i = 2; i < bytes.size() && i < 8; ++i) {
        if (bytes[i] == ci) {
            bytes[i] = inst;
        }
    }
    return bytes;
}

TEST_F(RefusalTest, RefusedCommandsGetACleanNak)
{
    const RefusalCase cases[] = {
        {"unknown class", makePacket({2, ci, 1, 77, 1, 1}), e_mcerrUnknownClass},
        {"service outside 1 to 10", makePacket({2, ci, 11, 1, ci, 0}), e_mcerrUnknownService},
        {"connection attribute 9", makePacket({2, ci, 1, 1, ci, 9}), e_mcerrUnknownAttrib},
        {"class-level connection attribute", makePacket({2, ci, 1, 1, 0, 7}), e_mcerrUnknownAttrib},
        {"identity attribute 8", makePacket({2, ci, 1, 2, 1, 8}), e_mcerrUnknownAttrib},
        {"execute on the identity class", makePacket({2, ci, 3, 2, 1, 1}), e_mcerrNotImplemented},
        {"reset of the connection class", makePacket({2, ci, 7, 1, ci, 0}), e_mcerrNotImplemented},
        {"the host's identity is read-only", makePacket({2, ci, 5, 2, 1, 0}, {0, 1}), e_mcerrNotAllowed},
        {"identity instance 3", makePacket({2, ci, 4, 2, 3, 0}), e_mcerrUnknownInstance},
        {"another link's connection instance", makePacket({2, 0x77, 4, 2, 1, 0}), e_mcerrUnknownConnInst},
        {"connection object too short", makePacket({2, ci, 5, 1, ci, 0}, {0, 1, 2}), e_mcerrInvalidLength},
        {"check word not 0", {0x00, 0x08, 0x02, ci, 0x04, 0x02, 0x01, 0x00, 0x12, 0x34}, e_mcerrCorruptData},
        {"unknown packet type", makePacket({9, ci, 4, 2, 1, 0}), e_mcerrUnknownMsgID},
    };
    auto link = connect();
    const uint8_t inst = link->logIn();
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes cmd = withConnInst(c.command, inst);
        Bytes header(cmd.begin() + 2, cmd.begin() + 8);
        header[0] = e_mcpktNAK;
        Bytes expected = {0x00, 0x09};
        expected.insert(expected.end(), header.begin(), header.end());
        expected.insert(expected.end(), {c.code, 0x00, 0x00});
        EXPECT_EQ(expected, link->transact(cmd));
    }
    // The link still serves after every refusal.
    EXPECT_STREQ("QTX2Host", link->hostIdentity(inst).name);
}

TEST_F(RefusalTest, LengthBelowTheHeaderIsRefusedAndTheStreamStaysInStep)
{
    auto link = connect();
    // Length 5: the peer's frame is 7 bytes (length field and five more).
    link->send({0x00, 0x05, 0x02, 0x00, 0x04, 0x02, 0x01});
    EXPECT_EQ((Bytes{0x00, 0x09, 0x00, 0x00, 0x04, 0x02, 0x01, 0x00, e_mcerrInvalidLength, 0x00, 0x00}),
              link->readPacket());
    EXPECT_STREQ("QTX2Host", link->hostIdentity(0).name);
}

TEST_F(RefusalTest, HeartbeatsAndTheClientsOwnAcksAreNeverAnswered)
{
    auto link = connect();
    const uint8_t inst = link->logIn();
    // A heartbeat, an acknowledge and a NAK from the client, a heartbeat with a bad check word,
    // then a command: the first bytes that come back are the command's reply.
    link->send(makePacket({e_mcpktHeartbeat, inst, 0, 0, 0, 0}));
    link->send(makePacket({e_mcpktACK, inst, 3, 38, 1, 6}));
    link->send(makePacket({e_mcpktNAK, inst, 3, 38, 1, 6}, {9}));
    link->send({0x00, 0x08, e_mcpktHeartbeat, inst, 0, 0, 0, 0, 0xAB, 0xCD});
    EXPECT_STREQ("QTX2Host", link->hostIdentity(inst).name);
    // Three log-in commands, the four unanswered packets, the last command: all recorded.
    EXPECT_EQ(8u, host_->received().size());
}

TEST_F(RefusalTest, CommandsSplitAndBatchedAreAnsweredInOrder)
{
    auto link = connect();
    const Bytes a = makePacket({2, 0, 1, 2, 1, e_mcidentBuild});
    const Bytes b = makePacket({2, 0, 1, 2, 1, e_mcidentVersion});
    const Bytes c = makePacket({2, 0, 1, 77, 0, 0});
    // a and b in one write, c split across three.
    Bytes ab = a;
    ab.insert(ab.end(), b.begin(), b.end());
    link->send(ab);
    link->send(Bytes(c.begin(), c.begin() + 1));
    link->send(Bytes(c.begin() + 1, c.begin() + 5));
    link->send(Bytes(c.begin() + 5, c.end()));
    Bytes build = {0, 0, 0, 0};
    putBE32(build.data(), StandInHost::HOST_BUILD);
    EXPECT_EQ(makePacket({3, 0, 1, 2, 1, e_mcidentBuild}, build), link->readPacket());
    EXPECT_EQ(makePacket({3, 0, 1, 2, 1, e_mcidentVersion},
                         {0, StandInHost::HOST_VERSION_MAJOR, 0, StandInHost::HOST_VERSION_MINOR}),
              link->readPacket());
    EXPECT_EQ(makePacket({0, 0, 1, 77, 0, 0}, {e_mcerrUnknownClass}), link->readPacket());
}

}  // namespace
