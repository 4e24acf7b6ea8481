/*
 * Checks how packets are framed and how their check word is formed. On the wire a packet is a
 * 16-bit length L, a 6-byte header, the payload and a 16-bit check word; L does not count its own
 * two bytes, so L is payload + 8 and the whole packet is payload + 10. A sender writes the header
 * and payload, sets the payload length, computes the check word over the body and then assembles.
 * A receiver puts the bytes in place first and then calls setLength, which loads the check word
 * from the buffer.
 */
#include "marncomm/source/MCPacket.h"

#include <gtest/gtest.h>

#include "marncomm/McTestPackets.h"
#include "marncomm/source/MCDataIntegrity.h"
#include "marncomm/source/MCPacketAsm.h"
#include "marncomm/source/MCTypes.h"

namespace {

TEST(MCPacketTest, HeartbeatWireBytes)
{
    struct Case {
        uint8_t connInst;
        MCDataIntegrity* integrity;
        Bytes wire;
    };
    // The checksum is 0xFFFF minus the byte sum of header and payload: 4 + 5 = 9 gives 0xFFF6. No
    // integrity object and the null one both leave the check word at 0.
    const Case cases[] = {
        {5, nullptr, {0x00, 0x08, 0x04, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {5, &globalNullDataIntegrity(), {0x00, 0x08, 0x04, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {5, &globalChecksum16(), {0x00, 0x08, 0x04, 0x05, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xF6}},
        {0, nullptr, {0x00, 0x08, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        TestCommand hb(10);
        EXPECT_EQ(e_mcerrSuccess, MCPacketAsm::assembleHeartbeat(hb.pk(), c.connInst, c.integrity));
        EXPECT_EQ(hex(c.wire), hex(hb.wire()));
    }
}

TEST(MCPacketTest, NakWireBytesAndCode)
{
    // The NAK repeats this header with its first byte changed from 2 to 0, so the other five bytes
    // still tie it to the request. The error code 9 is the single payload byte; 5 + 1 + 32 + 7 + 9
    // = 54 gives the check word 0xFFC9.
    const uint8_t request[6] = {2, 5, 1, 32, 0, 7};
    struct Case {
        MCDataIntegrity* integrity;
        Bytes wire;
    };
    const Case cases[] = {
        {nullptr, {0x00, 0x09, 0x00, 0x05, 0x01, 0x20, 0x00, 0x07, 0x09, 0x00, 0x00}},
        {&globalNullDataIntegrity(), {0x00, 0x09, 0x00, 0x05, 0x01, 0x20, 0x00, 0x07, 0x09, 0x00, 0x00}},
        {&globalChecksum16(), {0x00, 0x09, 0x00, 0x05, 0x01, 0x20, 0x00, 0x07, 0x09, 0xFF, 0xC9}},
    };
    for (const Case& c : cases) {
        TestCommand nak(32);
        EXPECT_EQ(e_mcerrSuccess, MCPacketAsm::assembleNAK(nak.pk(), request, 9, c.integrity));
        EXPECT_EQ(hex(c.wire), hex(nak.wire()));
        uint8_t err = 0;
        EXPECT_EQ(e_mcerrSuccess, MCPacketAsm::getNAKCode(nak.pk(), &err));
        EXPECT_EQ(9, err);
    }

    // A NAK takes 11 bytes with its one payload byte, one more than this buffer holds.
    TestCommand tooSmall(10);
    EXPECT_EQ(e_mcerrNoRoom, MCPacketAsm::assembleNAK(tooSmall.pk(), request, 9, nullptr));
}

TEST(MCPacketTest, NakCodeOfEmptyPayloadIsRefused)
{
    TestResponse resp({0, 5, 1, 32, 0, 7}, {});
    // The 77 shows that err is set to 0 even when the call is refused, so a caller can't take an
    // old value for the code.
    uint8_t err = 77;
    EXPECT_EQ(e_mcerrInvalidLength, MCPacketAsm::getNAKCode(resp.pk(), &err));
    EXPECT_EQ(0, err);
}

TEST(MCPacketTest, AssembleChecksTheCapacity)
{
    struct Case {
        int capacity;
        int payload;
        uint8_t result;
    };
    // The limit is payload + 10 <= capacity, tried on both sides: 54 fills 64 bytes exactly and 55
    // is one too many. A negative payload is a length error, not a lack of room.
    const Case cases[] = {
        {10, 0, e_mcerrSuccess},        {10, 1, e_mcerrNoRoom},   {11, 1, e_mcerrSuccess},
        {11, 2, e_mcerrNoRoom},         {64, 54, e_mcerrSuccess}, {64, 55, e_mcerrNoRoom},
        {64, -1, e_mcerrInvalidLength},
    };
    for (const Case& c : cases) {
        TestCommand pk(c.capacity);
        const uint8_t header[6] = {2, 0, 1, 3, 0, 1};
        pk.pk().writeHeader(header);
        pk.pk().setPayloadLength(c.payload);
        EXPECT_EQ(c.result, pk.pk().assemble()) << "capacity " << c.capacity << ", payload " << c.payload;
        if (c.result == e_mcerrSuccess) {
            EXPECT_EQ(c.payload + 10, pk.pk().getWireLength());
            EXPECT_EQ(0, pk.pk().getBuffer()[0]);
            EXPECT_EQ(c.payload + 8, pk.pk().getBuffer()[1]);
        } else {
            // writeHeader leaves the length field alone, so byte 0 still shows the buffer's fill
            // pattern unless assemble wrote to it.
            EXPECT_EQ(0xEE, pk.pk().getBuffer()[0]) << "nothing is written on a refusal";
        }
    }
}

// The length field holds 16 bits: a payload that does not fit it is refused, never sent with a
// wrapped length.
TEST(MCPacketTest, PayloadBeyondTheLengthFieldIsRefused)
{
    // The capacity is large enough for each payload here, so only the length field can be the
    // cause of a refusal. 65527 + 8 = 65535 just fits; 65528 would wrap to a length of 0, and
    // 65546 to 18.
    MCPacket pk(70000);
    const uint8_t header[6] = {2, 0, 5, 3, 1, 0};
    pk.writeHeader(header);
    pk.setPayloadLength(65527);
    EXPECT_EQ(e_mcerrSuccess, pk.assemble());
    EXPECT_EQ(0xFF, pk.getBuffer()[0]);
    EXPECT_EQ(0xFF, pk.getBuffer()[1]);
    pk.setPayloadLength(65528);
    EXPECT_EQ(e_mcerrInvalidLength, pk.assemble());
    pk.setPayloadLength(65536 + 10);
    EXPECT_EQ(e_mcerrInvalidLength, pk.assemble());
}

TEST(MCPacketTest, SetLengthAcceptsWhatFitsAndLoadsTheCheckWord)
{
    Bytes buf(20, 0);
    buf[12] = 0xAB;  // check word of L = 12
    buf[13] = 0xCD;
    // The packet is told of 14 bytes although the buffer has 20, and it must go by the 14. L = 12
    // uses them all, and its check word sits in the last two, at offset 12.
    MCPacket pk(buf.data(), 14);
    EXPECT_EQ(e_mcerrSuccess, pk.setLength(12));
    EXPECT_EQ(12, pk.getLength());
    EXPECT_EQ(0xABCD, pk.getIntegrity());
    EXPECT_EQ(4, pk.getPayloadLength());
    EXPECT_EQ(10, pk.getBodyLength());

    // 13 needs 15 bytes with the length field. 7 is below the 8 that the header and check word
    // take even without a payload.
    EXPECT_EQ(e_mcerrNoRoom, pk.setLength(13));
    EXPECT_EQ(e_mcerrInvalidLength, pk.setLength(7));
    EXPECT_EQ(12, pk.getLength()) << "a refused length leaves the packet as it was";
    EXPECT_EQ(0xABCD, pk.getIntegrity());
}

TEST(MCPacketTest, ClearedPacketHasNoNegativeLengths)
{
    MCPacket pk(16);
    // With L still 0, plain subtraction would give a body of -2 and a payload of -8, so both are
    // held at 0.
    EXPECT_EQ(0, pk.getBodyLength());
    EXPECT_EQ(0, pk.getPayloadLength());
    EXPECT_EQ(6, pk.getMaxPayloadSize());
    for (int i = 0; i < pk.getCapacity(); ++i) {
        EXPECT_EQ(0, pk.getBuffer()[i]);
    }

    MCPacket none;
    EXPECT_EQ(nullptr, none.getBuffer());
    EXPECT_EQ(0, none.getMaxPayloadSize());
}

// The receiving side's check: the check word over the body, recomputed, matches the one sent.
TEST(MCPacketTest, ChecksumVerifiesAfterATripOverTheWire)
{
    TestCommand cmd(32);
    const uint8_t header[6] = {2, 7, 2, 5, 0, 4};
    cmd.pk().writeHeader(header);
    const uint8_t payload[4] = {0x00, 0x00, 0x03, 0xE8};
    for (int i = 0; i < 4; ++i)
        cmd.pk().getPayload()[i] = payload[i];
    // The payload length has to be set before the sum, since getBodyLength depends on it, and the
    // check word before assemble, which puts it on the wire.
    cmd.pk().setPayloadLength(4);
    Checksum16 sum;
    cmd.pk().setIntegrity(static_cast<uint16_t>(sum.calculate(cmd.pk().getBody(), cmd.pk().getBodyLength())));
    ASSERT_EQ(e_mcerrSuccess, cmd.pk().assemble());

    Bytes wire = cmd.wire();
    Bytes rx(wire.size(), 0);
    MCPacket in(rx.data(), static_cast<int>(rx.size()));
    const int len = (wire[0] << 8) | wire[1];
    // The body starts right behind the two length bytes. It must be copied before setLength, or
    // the check word would be loaded from the zeroed buffer.
    std::copy(wire.begin() + 2, wire.end(), in.getBody());
    ASSERT_EQ(e_mcerrSuccess, in.setLength(len));
    EXPECT_EQ(in.getIntegrity(), sum.calculate(in.getBody(), in.getBodyLength()));

    // Body byte 7 is the second payload byte, behind six header bytes. Its change from 0 to 1
    // moves the byte sum from 255 to 256, so the check word no longer matches.
    in.getBody()[7] ^= 1;  // one damaged payload bit
    EXPECT_NE(in.getIntegrity(), sum.calculate(in.getBody(), in.getBodyLength()));
}

TEST(MCDataIntegrityTest, Checksum16WrapsAndKeepsItsRunningState)
{
    Checksum16 sum;
    for (int i = 0; i < 300; ++i)
        sum.add(255);
    EXPECT_EQ(54571, sum.getValue());  // 65535 - (300 * 255 mod 65536)

    EXPECT_EQ(0, sum.calculate(nullptr, 5));
    EXPECT_EQ(54571, sum.getValue()) << "a null buffer leaves the running sum alone";
    // update returns the number of bytes taken so far, not the sum: 300 from the add calls, then
    // 302 after two more. A null buffer adds nothing to it.
    EXPECT_EQ(300, sum.update(nullptr, 5));
    const uint8_t two[2] = {1, 2};
    EXPECT_EQ(302, sum.update(two, 2));

    EXPECT_EQ(0xFFFF - 3, sum.calculate(two, 2)) << "calculate starts from a reset";
    sum.reset();
    // After a reset the sum is 0, and its complement is 0xFFFF rather than 0.
    EXPECT_EQ(0xFFFF, sum.getValue());
}

TEST(MCDataIntegrityTest, NullIntegrityIsAlwaysZeroAndGlobalsAreSingletons)
{
    const uint8_t bytes[3] = {1, 2, 3};
    NullDataIntegrity& null = globalNullDataIntegrity();
    EXPECT_EQ(0, null.calculate(bytes, 3));
    EXPECT_EQ(0, null.add(9));
    EXPECT_EQ(0, null.update(bytes, 3));
    EXPECT_EQ(0, null.getValue());
    EXPECT_EQ(&null, &globalNullDataIntegrity());
    EXPECT_EQ(&globalChecksum16(), &globalChecksum16());
}

}  // namespace
