/*
 * Builds the debug channel's commands and checks its replies without keeping any value between
 * calls. Bytes move only between the caller's buffer and the packet, which is why putU8 and getU8
 * get null where other classes pass a local variable.
 */
#include "qtx/client/QTXCDebugClass.h"

#include <cstring>

#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCWire.h"
#include "qtx/client/QTXCTypes.h"

QTXCDebugClass::QTXCDebugClass() : MCCClass(e_qtxclsDebug, nullptr, 0) {}

QTXCDebugClass::~QTXCDebugClass() = default;

uint8_t QTXCDebugClass::cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool)
{
    if (attr != e_qtxDbgClsAttr1 && attr != e_qtxDbgClsLevel)
        return e_mcerrUnknownAttrib;
    return this->cmd(cmd, e_mcsvcGetAttrib, attr, 0, false);
}

uint8_t QTXCDebugClass::cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool)
{
    if (attr != e_qtxDbgClsAttr1 && attr != e_qtxDbgClsLevel)
        return e_mcerrUnknownAttrib;
    // putU8 runs first as an argument: it fills the payload, and setAttribCommand receives its
    // result code along with the payload length of 1.
    return setAttribCommand(cmd, putU8(cmd, nullptr, value, len), attr, 1, false);
}

uint8_t QTXCDebugClass::cmdExecute(MCPacket& cmd, uint8_t fn, const void* param, int len, bool)
{
    if (fn != e_qtxDbgClsFnGetData)
        return e_mcerrUnknownAttrib;
    // Both lengths are tested before the two-byte copy out of param and the two-byte write into
    // the payload.
    if (param == nullptr || len < 2 || cmd.getMaxPayloadSize() < 2)
        return e_mcerrInvalidParam;
    uint16_t v = 0;
    // Copied bytewise because param need not be aligned for a 16-bit read. A value of 1000
    // (0x03E8) then goes out as 03 E8.
    std::memcpy(&v, param, sizeof(v));
    putBE16(cmd.getPayload(), v);
    return this->cmd(cmd, e_mcsvcExecute, fn, 2, true);
}

uint8_t QTXCDebugClass::cmdReset(MCPacket& cmd, bool inst)
{
    return this->cmd(cmd, e_mcsvcReset, 0, 0, inst);
}

uint8_t QTXCDebugClass::respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen)
{
    // The header is checked before the id, so a bad reply is reported ahead of an unknown
    // attribute.
    if (const uint8_t rc = checkClassResponse(resp, e_mcsvcGetAttrib); rc != e_mcerrSuccess)
        return rc;
    if (attr != e_qtxDbgClsAttr1 && attr != e_qtxDbgClsLevel)
        return e_mcerrUnknownAttrib;
    return getU8(resp, nullptr, dst, dstLen);
}

uint8_t QTXCDebugClass::respSetAttrib(MCPacket& resp, uint8_t)
{
    return headerByte(resp, e_mchdrType) == e_mcpktACK ? e_mcerrSuccess : e_mcerrUnknownMsgID;
}

uint8_t QTXCDebugClass::respExecute(MCPacket& resp, uint8_t, void*, int)
{
    return headerByte(resp, e_mchdrType) == e_mcpktReply ? e_mcerrSuccess : e_mcerrUnknownMsgID;
}
