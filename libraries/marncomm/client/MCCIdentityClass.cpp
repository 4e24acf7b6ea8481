/*
 * Builds requests for the identity attributes and decodes the answers, with obj_ as the local copy
 * of the values. A set request stores the value in obj_ while it fills the payload; a get response
 * is decoded into obj_ and, if the caller gives a buffer, copied there too. The payload is written
 * before the base's cmd is called with the service, the attribute and the payload length.
 * respGetAttrib takes the attribute id from its caller, who must pass the one used in the request.
 */
#include "marncomm/client/MCCIdentityClass.h"

#include <cstring>

#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCWire.h"

namespace {

// Two native 16-bit values at value, sent big-endian as 4 payload bytes.
bool putPair(MCPacket& cmd, uint16_t& first, uint16_t& second, const void* value, int len)
{
    // Every condition is tested before first and second are written, so a refused value leaves the
    // record as it was. Bytes of value past the fourth are ignored.
    if (value == nullptr || len < 4 || cmd.getMaxPayloadSize() < 4)
        return false;
    uint16_t pair[2] = {0, 0};
    // Copied rather than read through a cast pointer, because value need not be aligned for 16-bit
    // access. The values 0x0102 and 0x0304 go out as bytes 01 02 03 04 whatever the host's byte
    // order.
    std::memcpy(pair, value, sizeof(pair));
    first = pair[0];
    second = pair[1];
    putBE16(cmd.getPayload(), first);
    putBE16(cmd.getPayload() + 2, second);
    return true;
}

}  // namespace

MCCIdentityClass::MCCIdentityClass() : MCCIdentityClass(0) {}

MCCIdentityClass::MCCIdentityClass(uint8_t inst) : MCCClass(e_mcclsIdentity, nullptr, inst)
{
    // The base is constructed before obj_, so it is given nullptr first and receives the address
    // here, once the member exists.
    p_dataObj_ = &obj_;
}

uint8_t MCCIdentityClass::cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst)
{
    if (!inst || attr < 1 || attr > e_mcidentLast)
        return e_mcerrUnknownAttrib;
    return this->cmd(cmd, e_mcsvcGetAttrib, attr, 0, true);
}

uint8_t MCCIdentityClass::cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst)
{
    if (!inst)
        return e_mcerrUnknownAttrib;
    MCT_Identity& rec = obj_.attr_;
    switch (attr) {
    case e_mcidentIdWord1:
        return setAttribCommand(cmd, putU16(cmd, &rec.idWord1, value, len), attr, 2, true);
    case e_mcidentIdWord2:
        return setAttribCommand(cmd, putU16(cmd, &rec.idWord2, value, len), attr, 2, true);
    case e_mcidentName: {
        // The packet is filled from rec.name and not from value, so it carries the same cut and
        // terminated text as the object. The value itself needs no NUL within len.
        obj_.setName(static_cast<const char*>(value), len);
        const int n = writeString(cmd.getPayload(), cmd.getMaxPayloadSize(), rec.name);
        if (n == 0)
            return e_mcerrInvalidLength;
        return this->cmd(cmd, e_mcsvcSetAttrib, attr, n, true);
    }
    case e_mcidentVersion:
        if (!putPair(cmd, rec.versionMajor, rec.versionMinor, value, len))
            return e_mcerrNoRoom;
        return this->cmd(cmd, e_mcsvcSetAttrib, attr, 4, true);
    case e_mcidentBuild:
        return setAttribCommand(cmd, putU32(cmd, &rec.build, value, len), attr, 4, true);
    case e_mcidentIdPair:
        if (!putPair(cmd, rec.idPair1, rec.idPair2, value, len))
            return e_mcerrInvalidLength;
        return this->cmd(cmd, e_mcsvcSetAttrib, attr, 4, true);
    case e_mcidentIdByte7:
        return setAttribCommand(cmd, putU8(cmd, &rec.idByte7, value, len), attr, 1, true);
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t MCCIdentityClass::cmdExecute(MCPacket&, uint8_t, const void*, int, bool)
{
    return e_mcerrNotImplemented;
}

uint8_t MCCIdentityClass::cmdReset(MCPacket& cmd, bool inst)
{
    // The local copy is cleared while the request is built, without waiting for the host's answer;
    // a class-level reset leaves it alone.
    if (inst)
        obj_.setDefaults();
    return this->cmd(cmd, e_mcsvcReset, 0, 0, inst);
}

uint8_t MCCIdentityClass::respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen)
{
    // Must come first: a response refused here has changed neither obj_ nor dst.
    if (const uint8_t rc = checkInstanceResponse(resp, e_mcsvcGetAttrib); rc != e_mcerrSuccess)
        return rc;
    MCT_Identity& rec = obj_.attr_;
    const uint8_t* payload = resp.getPayload();
    const int len = payloadLength(resp);
    switch (attr) {
    case e_mcidentIdWord1:
        return getU16(resp, &rec.idWord1, dst, dstLen);
    case e_mcidentIdWord2:
        return getU16(resp, &rec.idWord2, dst, dstLen);
    case e_mcidentName: {
        if (readString(payload, len, rec.name, MC_IDENTITY_NAME_SIZE) == 0)
            return e_mcerrNoRoom;
        if (dst != nullptr && dstLen >= 1) {
            const size_t n = std::strlen(rec.name);
            // Keeps one byte of dst for the NUL: with dstLen 5 and a name of 6 characters, 4 are
            // copied and the NUL goes to index 4. The object still holds the longer name.
            const size_t copied = n < static_cast<size_t>(dstLen - 1) ? n : static_cast<size_t>(dstLen - 1);
            std::memcpy(dst, rec.name, copied);
            static_cast<char*>(dst)[copied] = 0;
        }
        return e_mcerrSuccess;
    }
    case e_mcidentVersion:
    case e_mcidentIdPair: {
        // dstLen is tested even when dst is null, so a caller that only wants the object filled
        // still passes at least 4.
        if (dstLen < 4 || len < 4)
            return e_mcerrNoRoom;
        const uint16_t pair[2] = {getBE16(payload), getBE16(payload + 2)};
        if (attr == e_mcidentVersion) {
            rec.versionMajor = pair[0];
            rec.versionMinor = pair[1];
        } else {
            rec.idPair1 = pair[0];
            rec.idPair2 = pair[1];
        }
        if (dst != nullptr)
            std::memcpy(dst, pair, sizeof(pair));
        return e_mcerrSuccess;
    }
    case e_mcidentBuild:
        return getU32(resp, &rec.build, dst, dstLen);
    case e_mcidentIdByte7:
        return getU8(resp, &rec.idByte7, dst, dstLen);
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t MCCIdentityClass::respSetAttrib(MCPacket& resp, uint8_t)
{
    // No value is handled here, since cmdSetAttrib stored it when it built the request.
    return headerByte(resp, e_mchdrType) == e_mcpktACK ? e_mcerrSuccess : e_mcerrUnknownMsgID;
}

uint8_t MCCIdentityClass::respExecute(MCPacket&, uint8_t, void*, int)
{
    return e_mcerrUnknownMsgID;
}
