/*
 * Builds heartbeat and NAK packets in a caller's MCPacket and reads the error code back out of a
 * NAK. Both builders fill in the header and set the payload length before closePacket() computes
 * the check word and has the packet assembled.
 */
#include "marncomm/source/MCPacketAsm.h"

#include <cassert>

#include "marncomm/source/MCDataIntegrity.h"
#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCTypes.h"

namespace {

uint8_t closePacket(MCPacket& pk, MCDataIntegrity* integrity)
{
    // The covered length derives from the payload length, so that must already be set. The word is
    // stored before assemble(), which writes it into the buffer.
    const int value = integrity != nullptr ? integrity->calculate(pk.getBody(), pk.getBodyLength()) : 0;
    pk.setIntegrity(static_cast<uint16_t>(value));
    return pk.assemble();
}

}  // namespace

uint8_t MCPacketAsm::assembleHeartbeat(MCPacket& hb, uint8_t connInst, MCDataIntegrity* integrity)
{
    const uint8_t header[MC_HEADER_SIZE] = {e_mcpktHeartbeat, connInst, 0, 0, 0, 0};
    hb.writeHeader(header);
    hb.setPayloadLength(0);
    return closePacket(hb, integrity);
}

uint8_t MCPacketAsm::assembleNAK(MCPacket& pk, const uint8_t header[6], uint8_t err,
                                 MCDataIntegrity* integrity)
{
    assert(header != nullptr);
    // header must not point into pk's own buffer, because this zeroes it before the copy below.
    pk.clear();
    uint8_t nakHeader[MC_HEADER_SIZE] = {0, 0, 0, 0, 0, 0};
    if (header != nullptr)
        for (int i = 0; i < MC_HEADER_SIZE; ++i)
            nakHeader[i] = header[i];
    nakHeader[e_mchdrType] = e_mcpktNAK;
    // A packet buffer holds at least 10 bytes, so the payload byte at offset 8 is always there.
    uint8_t* payload = pk.getPayload();
    if (payload == nullptr)
        return e_mcerrNoRoom;
    payload[0] = err;
    pk.writeHeader(nakHeader);
    pk.setPayloadLength(1);
    return closePacket(pk, integrity);
}

uint8_t MCPacketAsm::getNAKCode(const MCPacket& pk, uint8_t* err)
{
    assert(err != nullptr);
    uint8_t code = 0;
    uint8_t result = e_mcerrInvalidLength;
    if (pk.getReadablePayloadLength() >= 1) {
        code = pk.getPayload()[0];
        result = e_mcerrSuccess;
    }
    if (err != nullptr)
        *err = code;
    return result;
}
