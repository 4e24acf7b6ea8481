/*
 * Builds the commands of the configuration class and decodes their responses, without sending
 * anything itself. A command method checks the id and level, puts its payload in the packet and
 * leaves header and check word to the inherited cmd(). A set writes the value into the static
 * class record while building, and respGetAttrib later overwrites that record with what the host
 * reports. The record is static, so all objects of this class and of classes derived from it share
 * it.
 */
#include "marncomm/client/MCCConfigClass.h"

#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCSerializable.h"

MCT_ConfigClassAttrs MCCConfigClass::s_classAttrs_ = {};

MCCConfigClass::MCCConfigClass() : MCCClass() {}

MCCConfigClass::MCCConfigClass(uint8_t classId, MCSerializable* obj) : MCCClass(classId, obj) {}

MCCConfigClass::MCCConfigClass(uint8_t classId, MCSerializable* obj, uint8_t inst)
    : MCCClass(classId, obj, inst)
{}

uint8_t MCCConfigClass::cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst)
{
    // The id is tested before the level, so an unknown id at instance level gives 9, not 21.
    if (attr != e_mcccfgClassAttr1 && attr != e_mcccfgClassAttr2)
        return e_mcerrUnknownAttrib;
    if (inst)
        return e_mcerrNotAllowed;
    return this->cmd(cmd, e_mcsvcGetAttrib, attr, 0, false);
}

uint8_t MCCConfigClass::cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst)
{
    if (attr != e_mcccfgClassAttr1 && attr != e_mcccfgClassAttr2)
        return e_mcerrUnknownAttrib;
    if (inst || attr == e_mcccfgClassAttr2)
        return e_mcerrNotAllowed;
    // putU8 runs first, as an argument, so the record already holds the new value before the host
    // has answered. The width 1 must match the put.
    return setAttribCommand(cmd, putU8(cmd, &s_classAttrs_.classAttr1, value, len), attr, 1, false);
}

uint8_t MCCConfigClass::cmdExecute(MCPacket& cmd, uint8_t fn, const void* param, int len, bool inst)
{
    if (!inst)
        return e_mcerrNotImplemented;
    switch (fn) {
    case e_mcicgfFnSaveAsDefaults:
    case e_mcicgfFnRestore:
    case e_mcicgfRestoreFactory:
        return this->cmd(cmd, e_mcsvcExecute, fn, 0, true);
    case e_mcicgfSetFpgaMode:
        if (param == nullptr || len < 1 || cmd.getMaxPayloadSize() < 1)
            return e_mcerrInvalidParam;
        // The payload byte must be in place before cmd(), which adds the check word behind it.
        cmd.getPayload()[0] = *static_cast<const uint8_t*>(param);
        return this->cmd(cmd, e_mcsvcExecute, fn, 1, true);
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t MCCConfigClass::cmdReset(MCPacket& cmd, bool inst)
{
    // The cast gives null for a missing data object or one that is not an MCObject; the reset
    // command is still built then.
    if (inst)
        if (auto* obj = dynamic_cast<MCObject*>(p_dataObj_))
            obj->setDefaults();
    return this->cmd(cmd, e_mcsvcReset, 0, 0, inst);
}

uint8_t MCCConfigClass::respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen)
{
    if (const uint8_t rc = checkClassResponse(resp, e_mcsvcGetAttrib); rc != e_mcerrSuccess)
        return rc;
    // The id comes from the caller, not from the response, so it must be the one the request was
    // built with.
    switch (attr) {
    case e_mcccfgClassAttr1:
        return getU8(resp, &s_classAttrs_.classAttr1, dst, dstLen);
    case e_mcccfgClassAttr2:
        return getU16(resp, &s_classAttrs_.classAttr2, dst, dstLen);
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t MCCConfigClass::respSetAttrib(MCPacket& resp, uint8_t)
{
    return headerByte(resp, e_mchdrType) == e_mcpktACK ? e_mcerrSuccess : e_mcerrUnknownMsgID;
}

uint8_t MCCConfigClass::respExecute(MCPacket& resp, uint8_t, void*, int)
{
    if (const uint8_t rc = checkService(resp, e_mcsvcExecute); rc != e_mcerrSuccess)
        return rc;
    // A plain acknowledgement is refused here too, with 9.
    if (headerByte(resp, e_mchdrType) != e_mcpktReply)
        return e_mcerrUnknownAttrib;
    return e_mcerrSuccess;
}

void MCCConfigClass::setClassRecord(const MCT_ConfigClassAttrs& rec)
{
    s_classAttrs_ = rec;
}

MCT_ConfigClassAttrs& MCCConfigClass::getClassRecord(MCT_ConfigClassAttrs& rec)
{
    rec = s_classAttrs_;
    return rec;
}

MCT_ConfigClassAttrs* MCCConfigClass::getClassRecordPtr()
{
    // Hands out the live record, not a copy: writes through the pointer are seen by all objects of
    // the class.
    return &s_classAttrs_;
}
