/*
 * Builds the command packets a client sends for one class or instance and decodes the responses. A
 * command's payload is written first, by a put method or by the data object; cmd then adds header,
 * length and integrity value and assembles the packet. For a response, parseResp picks the handler
 * by the service byte, and the get methods move values from the payload to the caller. Both
 * directions share the instance number and the data object, so a response should be handled while
 * the object still holds the values its command was built with.
 */
#include "marncomm/client/MCCClass.h"

#include <cassert>
#include <cstring>

#include "marncomm/source/MCDataIntegrity.h"
#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCSerializable.h"
#include "marncomm/source/MCWire.h"

MCCClass::MCCClass() : MCCClass(0, nullptr, 0) {}

MCCClass::MCCClass(uint8_t classId, MCSerializable* obj) : MCCClass(classId, obj, 0) {}

MCCClass::MCCClass(uint8_t classId, MCSerializable* obj, uint8_t inst)
    : p_dataObj_(obj), classId_(classId), instId_(inst), connInst_(0), p_integrity_(nullptr)
{}

uint8_t MCCClass::headerByte(const MCPacket& pk, int index)
{
    // The header starts after the length prefix, hence the offset. A packet without a buffer reads
    // as 0.
    const uint8_t* buf = pk.getBuffer();
    return buf != nullptr ? buf[MC_LENGTH_SIZE + index] : 0;
}

// Refuses a NAK and the types that are no answer at all. This is looser than demanding an ACK, as
// the handlers for set copy, reset and destroy do.
bool MCCClass::isRefusedType(const MCPacket& pk)
{
    const uint8_t type = headerByte(pk, e_mchdrType);
    return type == e_mcpktNAK || type == e_mcpktCommand || type == e_mcpktHeartbeat;
}

uint8_t MCCClass::checkService(const MCPacket& pk, uint8_t service)
{
    // The type is tested first, so a NAK is reported as e_mcerrUnknownMsgID even when its service
    // byte differs too.
    if (isRefusedType(pk))
        return e_mcerrUnknownMsgID;
    if (headerByte(pk, e_mchdrService) != service)
        return e_mcerrUnknownService;
    return e_mcerrSuccess;
}

uint8_t MCCClass::checkClassResponse(const MCPacket& pk, uint8_t service)
{
    const uint8_t rc = checkService(pk, service);
    if (rc != e_mcerrSuccess)
        return rc;
    // Class-level commands go out with instance 0, so the answer must carry 0 as well.
    return headerByte(pk, e_mchdrInstance) == 0 ? e_mcerrSuccess : e_mcerrUnknownAttrib;
}

uint8_t MCCClass::checkInstanceResponse(const MCPacket& pk, uint8_t service) const
{
    const uint8_t rc = checkService(pk, service);
    if (rc != e_mcerrSuccess)
        return rc;
    return headerByte(pk, e_mchdrInstance) == instId_ ? e_mcerrSuccess : e_mcerrUnknownInstance;
}

int MCCClass::payloadLength(const MCPacket& pk)
{
    // A null payload counts as length 0, so a caller that has tested for at least one byte may
    // also use the pointer.
    return pk.getPayload() != nullptr ? pk.getReadablePayloadLength() : 0;
}

// Expects the payload to be in the packet already. With inst false the instance byte is 0, which
// addresses the class itself.
uint8_t MCCClass::cmd(MCPacket& cmd, uint8_t service, uint8_t id, int payloadLen, bool inst)
{
    const uint8_t header[MC_HEADER_SIZE] = {
        e_mcpktCommand, connInst_, service, classId_, static_cast<uint8_t>(inst ? instId_ : 0), id};
    cmd.writeHeader(header);
    cmd.setPayloadLength(payloadLen);
    // Calculated over the body, so header and payload length must be set before this. Without an
    // integrity object the value is 0; the cast below keeps the low 16 bits, so 0x12345 is sent as
    // 0x2345.
    const int value =
        p_integrity_ != nullptr ? p_integrity_->calculate(cmd.getBody(), cmd.getBodyLength()) : 0;
    cmd.setIntegrity(static_cast<uint16_t>(value));
    return cmd.assemble();
}

uint8_t MCCClass::setAttribCommand(MCPacket& cmd, uint8_t putResult, uint8_t attr, int width, bool inst)
{
    // putResult is the outcome of writing the value into the payload; if that failed, its error is
    // passed on and no command is built.
    if (putResult != e_mcerrSuccess)
        return putResult;
    return this->cmd(cmd, e_mcsvcSetAttrib, attr, width, inst);
}

uint8_t MCCClass::cmdGetObjCopy(MCPacket& cmd)
{
    // The request itself needs no data object, but respGetObjCopy could not store the answer
    // without one, so the command is refused up front.
    if (instId_ == 0 || p_dataObj_ == nullptr)
        return e_mcerrNotAllowed;
    return this->cmd(cmd, e_mcsvcGetObjCopy, 0, 0, true);
}

uint8_t MCCClass::cmdSetObjCopy(MCPacket& cmd)
{
    if (instId_ == 0 || p_dataObj_ == nullptr)
        return e_mcerrNotAllowed;
    // Serializes straight into the packet, before cmd, because the length and the integrity value
    // depend on these bytes.
    const int n = p_dataObj_->serialize(cmd.getPayload(), cmd.getMaxPayloadSize());
    if (n < 1)
        return e_mcerrNoRoom;
    return this->cmd(cmd, e_mcsvcSetObjCopy, 0, n, true);
}

uint8_t MCCClass::cmdCreateInst(MCPacket& cmd, int, int)
{
    return this->cmd(cmd, e_mcsvcCreateInst, 0, 0, false);
}

uint8_t MCCClass::cmdDestroyInst(MCPacket& cmd, uint8_t inst)
{
    // cmd takes the instance from the member, so the target is lent to it for one call. A return
    // between the two assignments would leave this object with the wrong instance.
    const uint8_t own = instId_;
    instId_ = inst;
    const uint8_t result = this->cmd(cmd, e_mcsvcDestroyInst, 0, 0, true);
    instId_ = own;
    return result;
}

uint8_t MCCClass::cmdGetInstList(MCPacket& cmd)
{
    return this->cmd(cmd, e_mcsvcGetInstList, 0, 0, false);
}

// What param must point to depends on the service: two bytes for service 6, one for a created
// instance. The handlers for set copy, reset and destroy use neither param nor len.
uint8_t MCCClass::parseResp(MCPacket& resp, void* param, int len)
{
    if (isRefusedType(resp))
        return e_mcerrUnknownMsgID;
    const uint8_t id = headerByte(resp, e_mchdrId);
    switch (headerByte(resp, e_mchdrService)) {
    case e_mcsvcGetAttrib:
        return respGetAttrib(resp, id, param, len);
    case e_mcsvcSetAttrib:
        return respSetAttrib(resp, id);
    case e_mcsvcExecute:
        return respExecute(resp, id, param, len);
    case e_mcsvcGetObjCopy:
        return respGetObjCopy(resp);
    case e_mcsvcSetObjCopy:
        return respSetObjCopy(resp);
    case e_mcsvcService6: {
        if (len < 2)
            return e_mcerrInvalidLength;
        assert(param != nullptr);
        // The assert vanishes in builds with NDEBUG, so this test is what stops a null pointer
        // there.
        if (param == nullptr)
            return e_mcerrInvalidParam;
        uint16_t value = 0;
        const uint8_t result = respService6(resp, &value);
        // Copied even on failure: respService6 sets the value to 0 first, so param then holds 0
        // beside the error.
        std::memcpy(param, &value, sizeof(value));  // param need not be aligned
        return result;
    }
    case e_mcsvcReset:
        return respReset(resp);
    case e_mcsvcCreateInst:
        if (len < 1)
            return e_mcerrInvalidLength;
        assert(param != nullptr);
        if (param == nullptr)
            return e_mcerrInvalidParam;
        return respCreateInst(resp, static_cast<uint8_t*>(param));
    case e_mcsvcDestroyInst:
        return respDestroyInst(resp);
    case e_mcsvcGetInstList:
        // An instance list needs two arrays and a count, more than param and len can describe, so
        // this route ends in an error; respGetInstList takes them as separate arguments.
        assert(param != nullptr);
        return e_mcerrUnknown;
    default:
        return e_mcerrUnknownService;
    }
}

uint8_t MCCClass::respGetObjCopy(MCPacket& resp)
{
    if (instId_ == 0 || p_dataObj_ == nullptr)
        return e_mcerrNotAllowed;
    if (isRefusedType(resp))
        return e_mcerrUnknownMsgID;
    // Only a positive result from deserialize counts as success; with no payload it is called with
    // length 0.
    return p_dataObj_->deserialize(resp.getPayload(), payloadLength(resp)) > 0 ? e_mcerrSuccess
                                                                               : e_mcerrInvalidLength;
}

uint8_t MCCClass::respSetObjCopy(MCPacket& resp)
{
    return headerByte(resp, e_mchdrType) == e_mcpktACK ? e_mcerrSuccess : e_mcerrUnknownMsgID;
}

uint8_t MCCClass::respService6(MCPacket& resp, uint16_t* out)
{
    assert(out != nullptr);
    if (out != nullptr)
        *out = 0;
    if (isRefusedType(resp))
        return e_mcerrUnknownMsgID;
    if (payloadLength(resp) < 2)
        return e_mcerrInvalidLength;
    if (out != nullptr)
        *out = getBE16(resp.getPayload());
    return e_mcerrSuccess;
}

uint8_t MCCClass::respReset(MCPacket& resp)
{
    return headerByte(resp, e_mchdrType) == e_mcpktACK ? e_mcerrSuccess : e_mcerrUnknownMsgID;
}

// The new number arrives in the instance byte of the header, not in the payload. It is only handed
// to the caller; instId_ stays as it was.
uint8_t MCCClass::respCreateInst(MCPacket& resp, uint8_t* inst)
{
    assert(inst != nullptr);
    if (isRefusedType(resp))
        return e_mcerrUnknownMsgID;
    if (inst == nullptr)
        return e_mcerrInvalidParam;
    *inst = headerByte(resp, e_mchdrInstance);
    return e_mcerrSuccess;
}

uint8_t MCCClass::respDestroyInst(MCPacket& resp)
{
    return headerByte(resp, e_mchdrType) == e_mcpktACK ? e_mcerrSuccess : e_mcerrUnknownMsgID;
}

uint8_t MCCClass::respGetInstList(MCPacket& resp, uint8_t* numInst, uint8_t* classList, uint8_t* instList,
                                  int maxCount)
{
    assert(numInst != nullptr);
    if (isRefusedType(resp))
        return e_mcerrUnknownMsgID;
    const int len = payloadLength(resp);
    if (len < 1)
        return e_mcerrInvalidLength;
    if (classList == nullptr || instList == nullptr || numInst == nullptr)
        return e_mcerrInvalidParam;
    const uint8_t* payload = resp.getPayload();
    const int n = payload[0];
    *numInst = static_cast<uint8_t>(n);
    // The count is already stored at this point, so a caller whose arrays are too small learns how
    // many entries to provide.
    if (n > maxCount)
        return e_mcerrInvalidParam;
    // The count byte is the peer's word: never read pairs that the payload does not hold.
    if (len < 1 + 2 * n)
        return e_mcerrInvalidLength;
    // Pairs of class and instance follow the count byte. A count of 3 needs 7 bytes, and the pair
    // for i = 1 sits in bytes 3 and 4.
    for (int i = 0; i < n; ++i) {
        classList[i] = payload[1 + 2 * i];
        instList[i] = payload[2 + 2 * i];
    }
    return e_mcerrSuccess;
}

uint8_t MCCClass::putU8(MCPacket& cmd, uint8_t* store, const void* value, int len)
{
    assert(value != nullptr);
    if (value == nullptr || len < 1 || cmd.getMaxPayloadSize() < 1)
        return e_mcerrInvalidLength;
    const uint8_t v = *static_cast<const uint8_t*>(value);
    cmd.getPayload()[0] = v;
    // The stored copy changes once the value is in the payload, not when the peer confirms it. A
    // failed check above leaves both untouched.
    if (store != nullptr)
        *store = v;
    return e_mcerrSuccess;
}

uint8_t MCCClass::putU16(MCPacket& cmd, uint16_t* store, const void* value, int len)
{
    assert(value != nullptr);
    if (value == nullptr || len < 2 || cmd.getMaxPayloadSize() < 2)
        return e_mcerrInvalidLength;
    uint16_t v = 0;
    // The caller's value is in host order and may be unaligned, hence memcpy; the payload is
    // big-endian, so 0x1234 goes out as 12 34.
    std::memcpy(&v, value, sizeof(v));
    putBE16(cmd.getPayload(), v);
    if (store != nullptr)
        *store = v;
    return e_mcerrSuccess;
}

uint8_t MCCClass::putU32(MCPacket& cmd, uint32_t* store, const void* value, int len)
{
    assert(value != nullptr);
    // A longer source is accepted, but only its first four bytes are used.
    if (value == nullptr || len < 4 || cmd.getMaxPayloadSize() < 4)
        return e_mcerrInvalidLength;
    uint32_t v = 0;
    std::memcpy(&v, value, sizeof(v));
    putBE32(cmd.getPayload(), v);
    if (store != nullptr)
        *store = v;
    return e_mcerrSuccess;
}

// Checks lengths only; type, service and instance have to be checked beforehand. Either
// destination may be null, and dstLen matters only when dst is given.
uint8_t MCCClass::getU8(MCPacket& resp, uint8_t* store, void* dst, int dstLen)
{
    if (payloadLength(resp) < 1 || (dst != nullptr && dstLen < 1))
        return e_mcerrNoRoom;
    const uint8_t v = resp.getPayload()[0];
    if (store != nullptr)
        *store = v;
    if (dst != nullptr)
        *static_cast<uint8_t*>(dst) = v;
    return e_mcerrSuccess;
}

uint8_t MCCClass::getU16(MCPacket& resp, uint16_t* store, void* dst, int dstLen)
{
    // A short payload and a short destination give the same error, and neither destination is
    // written then.
    if (payloadLength(resp) < 2 || (dst != nullptr && dstLen < 2))
        return e_mcerrNoRoom;
    const uint16_t v = getBE16(resp.getPayload());
    if (store != nullptr)
        *store = v;
    if (dst != nullptr)
        std::memcpy(dst, &v, sizeof(v));
    return e_mcerrSuccess;
}

uint8_t MCCClass::getU32(MCPacket& resp, uint32_t* store, void* dst, int dstLen)
{
    if (payloadLength(resp) < 4 || (dst != nullptr && dstLen < 4))
        return e_mcerrNoRoom;
    // The bytes 00 01 00 00 give 65536, handed over in host order; payload bytes after the fourth
    // are ignored.
    const uint32_t v = getBE32(resp.getPayload());
    if (store != nullptr)
        *store = v;
    if (dst != nullptr)
        std::memcpy(dst, &v, sizeof(v));
    return e_mcerrSuccess;
}
