/*
 * Builds the commands for a receiver's point lists and decodes the replies to them. A caller fills
 * a packet with a cmd method and hands the answer to the matching resp method. Commands take their
 * level, class or instance, from the inst flag, while attribute replies take it from the instance
 * byte in the header. Attributes not handled here go on to the base class. The list's name and the
 * active instance are kept in this object, both when a set command is built and when a reply is
 * read.
 */
#include "libpnp/client/PnPCIOPointListClass.h"

#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCWire.h"

// list_ is a member and is constructed after the base, so the base constructor may store its
// address but must not use the object yet.
PnPCIOPointListClass::PnPCIOPointListClass() : QTXCConfigClass(e_pnpclsIOPointList, &list_) {}

PnPCIOPointListClass::PnPCIOPointListClass(uint8_t inst) : QTXCConfigClass(e_pnpclsIOPointList, &list_, inst)
{}

PnPCIOPointListClass::~PnPCIOPointListClass() = default;

uint8_t PnPCIOPointListClass::cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst)
{
    if (inst && (attr == e_ptLstName || attr == e_ptLstAttr2)) {
        return this->cmd(cmd, e_mcsvcGetAttrib, attr, 0, true);
    }
    if (!inst) {
        if (attr == e_ptLstClsActiveInst) {
            return this->cmd(cmd, e_mcsvcGetAttrib, attr, 0, false);
        }
        // Refused before any packet is built. Instance attribute 2 shares the number with a class
        // attribute but has already been handled above.
        if (attr == 2 || attr == 3) {
            return e_mcerrNotAllowed;
        }
    }
    return MCCConfigClass::cmdGetAttrib(cmd, attr, inst);
}

uint8_t PnPCIOPointListClass::cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst)
{
    if (inst && attr == e_ptLstName) {
        char name[IOPointListObj::NAME_SIZE] = {};
        const char* src = static_cast<const char*>(value);
        // Stops at len, at a NUL or at the last free place, so value needs no terminator. A null
        // value gives an empty name.
        for (int i = 0; src != nullptr && i < len && i < IOPointListObj::NAME_SIZE - 1 && src[i] != '\0';
             ++i) {
            name[i] = src[i];
        }
        const int n = writeString(cmd.getPayload(), cmd.getMaxPayloadSize(), name);
        // Nothing written means no room in the payload; returning here leaves the object's name
        // unchanged.
        if (n == 0) {
            return e_mcerrInvalidLength;
        }
        list_.setName(name);
        return this->cmd(cmd, e_mcsvcSetAttrib, attr, n, true);
    }
    if (inst && attr == e_ptLstAttr2) {
        return e_mcerrNotAllowed;
    }
    if (!inst && attr == e_ptLstClsActiveInst) {
        return setAttribCommand(cmd, putU8(cmd, &activeInst_, value, len), attr, 1, false);
    }
    if (!inst && (attr == 2 || attr == 3)) {
        return e_mcerrNotAllowed;
    }
    return QTXCConfigClass::cmdSetAttrib(cmd, attr, value, len, inst);
}

uint8_t PnPCIOPointListClass::cmdExecute(MCPacket& cmd, uint8_t fn, const void*, int, bool inst)
{
    // The level must be tested first because numbers overlap: function 3 empties one list at
    // instance level but is a different function at class level.
    if (inst) {
        return fn == e_ptLstFnDelete ? this->cmd(cmd, e_mcsvcExecute, fn, 0, true)
                                     : static_cast<uint8_t>(e_mcerrUnknownAttrib);
    }
    if (fn == e_ptLstClsFn1) {
        return e_mcerrNotAllowed;
    }
    if (fn == e_ptLstClsFnSave || fn == e_ptLstClsFn3) {
        return this->cmd(cmd, e_mcsvcExecute, fn, 0, false);
    }
    return e_mcerrUnknownAttrib;
}

uint8_t PnPCIOPointListClass::respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen)
{
    // A failed check returns before dst, the list name or the active instance is touched.
    const uint8_t rc = checkGetAttribReply(resp);
    if (rc != e_mcerrSuccess) {
        return rc;
    }
    // Attribute 1 is the list's name when the instance byte is set and the active instance when it
    // is 0.
    if (headerByte(resp, e_mchdrInstance) != 0) {
        if (attr == e_ptLstName) {
            char name[IOPointListObj::NAME_SIZE] = {};
            if (readString(resp.getPayload(), payloadLength(resp), name, sizeof(name)) == 0) {
                return e_mcerrNoRoom;
            }
            list_.setName(name);
            if (dst != nullptr && dstLen > 0) {
                char* out = static_cast<char*>(dst);
                int n = 0;
                // A short dst cuts the text without an error: with dstLen 4, "Yard7" arrives as
                // "Yar" and a NUL, while the object keeps the full name.
                for (; n < dstLen - 1 && name[n] != '\0'; ++n) {
                    out[n] = name[n];
                }
                out[n] = '\0';
            }
            return e_mcerrSuccess;
        }
        if (attr == e_ptLstAttr2) {
            // No member is passed to keep this byte; it goes to dst alone.
            return getU8(resp, nullptr, dst, dstLen);
        }
        return QTXCConfigClass::respGetAttrib(resp, attr, dst, dstLen);
    }
    if (attr == e_ptLstClsActiveInst) {
        return getU8(resp, &activeInst_, dst, dstLen);
    }
    return QTXCConfigClass::respGetAttrib(resp, attr, dst, dstLen);
}

uint8_t PnPCIOPointListClass::respExecute(MCPacket& resp, uint8_t, void*, int)
{
    if (isRefusedType(resp)) {
        return e_mcerrUnknownMsgID;
    }
    return headerByte(resp, e_mchdrType) == e_mcpktReply ? e_mcerrSuccess : e_mcerrUnknownAttrib;
}
