// One command as the host handles it: the command received, the reply being built, the link's
// session and the state shared by every link.
#pragma once

#include <cstdint>

#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCTypes.h"

class HostSession;
class HostState;
class MCSerializable;

// A received command whose frame has been checked (length, type, check word).
struct HostCommand {
    uint8_t header[MC_HEADER_SIZE] = {};
    const uint8_t* payload = nullptr;
    int payloadLength = 0;

    uint8_t type() const { return header[e_mchdrType]; }
    uint8_t connInst() const { return header[e_mchdrConnInst]; }
    uint8_t service() const { return header[e_mchdrService]; }
    uint8_t classId() const { return header[e_mchdrClass]; }
    // 0 addresses the class itself.
    uint8_t instance() const { return header[e_mchdrInstance]; }
    // The attribute (services 1, 2) or function (service 3).
    uint8_t id() const { return header[e_mchdrId]; }
};

// The reply to one command, built in place in a packet as large as the length field allows.
// begin() starts it as the command's header with the service's usual packet type (acknowledge
// for set attribute, set object copy, reset and destroy instance; reply otherwise), the link's
// connection instance and an empty payload; handlers change what they need and append payload.
class HostReply {
public:
    // The largest payload a packet can carry (the 16-bit length field counts 8 bytes more).
    static constexpr int MAX_PAYLOAD = MC_MAX_LENGTH - MC_MIN_LENGTH;

    HostReply();

    void begin(const HostCommand& cmd, uint8_t connInst);

    void setType(uint8_t type) { header_[e_mchdrType] = type; }
    uint8_t type() const { return header_[e_mchdrType]; }
    void setConnInst(uint8_t connInst) { header_[e_mchdrConnInst] = connInst; }
    void setInstance(uint8_t inst) { header_[e_mchdrInstance] = inst; }
    const uint8_t* header() const { return header_; }

    // An acknowledge without payload.
    void ack();
    // Appending to the payload: false (payload unchanged) when it would not fit.
    bool putU8(uint8_t v);
    bool putU16(uint16_t v);
    bool putU32(uint32_t v);
    bool putBytes(const void* src, int n);
    // The text and its NUL.
    bool putString(const char* text);
    // Appends the object's packet form: 1 (`e_mcerrSuccess`), or 16 (`e_mcerrNoRoom`) when it does not fit.
    uint8_t putObject(MCSerializable& obj);
    int payloadLength() const { return payloadLength_; }
    const uint8_t* payload() const { return packet_.getPayload(); }

    // The packet ready for the wire (check word 0): assembled from header and payload.
    MCPacket& assemble();
    // Builds a NAK of the command instead: its header with type 0, one payload byte, check word 0.
    MCPacket& assembleNAK(const HostCommand& cmd, uint8_t code);

private:
    uint8_t* room() { return packet_.getPayload() + payloadLength_; }

    MCPacket packet_;
    uint8_t header_[MC_HEADER_SIZE] = {};
    int payloadLength_ = 0;
};

// What a class handler works with. The host's lock is held for the whole call.
struct HostCall {
    const HostCommand& command;
    HostReply& reply;
    HostSession& session;
    HostState& host;
};
