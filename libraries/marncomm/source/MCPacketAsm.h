// The two ready-made packets, heartbeat and NAK, and the reader of a NAK's error code.
#pragma once

#include <cstdint>

class MCDataIntegrity;
class MCPacket;

class MCPacketAsm {
public:
    // Header {4, connInst, 0, 0, 0, 0}, no payload, check word from integrity (0 when null),
    // assembled; the packet is not cleared first. Result of assemble().
    static uint8_t assembleHeartbeat(MCPacket& hb, uint8_t connInst, MCDataIntegrity* integrity);
    // Clears the packet, copies the refused request's header with type 0, one payload byte err,
    // check word, assembled (11 bytes on the wire). Result of assemble().
    static uint8_t assembleNAK(MCPacket& pk, const uint8_t header[6], uint8_t err,
                               MCDataIntegrity* integrity);
    // *err = the first payload byte and 1; *err = 0 and 10 for an empty payload.
    static uint8_t getNAKCode(const MCPacket& pk, uint8_t* err);
};
