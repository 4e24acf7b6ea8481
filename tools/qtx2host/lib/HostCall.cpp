/*
 * Builds one reply at a time in a reusable packet. begin sets a private copy of the header, the
 * put methods append payload straight into the packet, and assemble joins the two. The header
 * reaches the packet only in assemble, so handlers can still change it after adding payload.
 * assembleNAK drops what was built and answers from the command instead.
 */
#include "qtx2host/lib/HostCall.h"

#include <cstring>

#include "marncomm/source/MCPacketAsm.h"
#include "marncomm/source/MCSerializable.h"
#include "marncomm/source/MCWire.h"

// Room for the longest length the field can announce plus the check word, which that length does
// not count. Appending therefore needs no reallocation.
HostReply::HostReply() : packet_(MC_MAX_LENGTH + MC_CHECKWORD_SIZE) {}

void HostReply::begin(const HostCommand& cmd, uint8_t connInst)
{
    std::memcpy(header_, cmd.header, sizeof(header_));
    switch (cmd.service()) {
    case e_mcsvcSetAttrib:
    case e_mcsvcSetObjCopy:
    case e_mcsvcReset:
    case e_mcsvcDestroyInst:
        header_[e_mchdrType] = e_mcpktACK;
        break;
    default:
        header_[e_mchdrType] = e_mcpktReply;
        break;
    }
    // Replaces the connection instance copied from the command, so it has to follow the memcpy.
    header_[e_mchdrConnInst] = connInst;
    payloadLength_ = 0;
}

void HostReply::ack()
{
    header_[e_mchdrType] = e_mcpktACK;
    payloadLength_ = 0;
}

bool HostReply::putU8(uint8_t v)
{
    return putBytes(&v, 1);
}

bool HostReply::putU16(uint16_t v)
{
    uint8_t b[2];
    putBE16(b, v);
    return putBytes(b, 2);
}

bool HostReply::putU32(uint32_t v)
{
    uint8_t b[4];
    putBE32(b, v);
    return putBytes(b, 4);
}

bool HostReply::putBytes(const void* src, int n)
{
    // Compares with the space left instead of adding n to the length, so a huge n cannot overflow
    // the sum. A negative n is refused, and n of 0 succeeds without reading src.
    if (n < 0 || n > MAX_PAYLOAD - payloadLength_) {
        return false;
    }
    if (n > 0) {
        std::memcpy(room(), src, static_cast<size_t>(n));
    }
    payloadLength_ += n;
    return true;
}

bool HostReply::putString(const char* text)
{
    const int n = writeString(room(), MAX_PAYLOAD - payloadLength_, text);
    if (n <= 0) {
        return false;
    }
    payloadLength_ += n;
    return true;
}

uint8_t HostReply::putObject(MCSerializable& obj)
{
    // The length grows only on success, so whatever a failed serialize wrote lies beyond the
    // payload and is not sent.
    const int n = obj.serialize(room(), MAX_PAYLOAD - payloadLength_);
    if (n <= 0) {
        return e_mcerrNoRoom;
    }
    payloadLength_ += n;
    return e_mcerrSuccess;
}

MCPacket& HostReply::assemble()
{
    packet_.writeHeader(header_);
    packet_.setPayloadLength(payloadLength_);
    packet_.setIntegrity(0);
    packet_.assemble();  // cannot fail: the payload is bounded by MAX_PAYLOAD
    return packet_;
}

MCPacket& HostReply::assembleNAK(const HostCommand& cmd, uint8_t code)
{
    payloadLength_ = 0;
    // Uses the command's own header, so a type or instance the handler set on the reply does not
    // leak into the refusal.
    MCPacketAsm::assembleNAK(packet_, cmd.header, code, nullptr);
    return packet_;
}
