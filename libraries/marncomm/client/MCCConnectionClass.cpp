/*
 * Builds and decodes the attribute and reset services of the connection class over a connection
 * object that it owns. Sets and gets work directly on that object's record: a set stores the value
 * while the command is built, a get stores what the response carries. Object copies go through the
 * base class, which reaches the same object through p_dataObj_. Both switches pair an id with a
 * record field and a width, and must stay in step.
 */
#include "marncomm/client/MCCConnectionClass.h"

#include "marncomm/source/MCPacket.h"

MCCConnectionClass::MCCConnectionClass() : MCCConnectionClass(0) {}

MCCConnectionClass::MCCConnectionClass(uint8_t inst) : MCCClass(e_mcclsConnection, nullptr, inst)
{
    // The base is constructed before obj_, so it gets nullptr first and the address is set once
    // the member exists. The pointer refers into this very object, which is why copying is
    // deleted.
    p_dataObj_ = &obj_;
}

uint8_t MCCConnectionClass::cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst)
{
    if (!inst || attr < 1 || attr > e_mcconnLast)
        return e_mcerrUnknownAttrib;
    return this->cmd(cmd, e_mcsvcGetAttrib, attr, 0, true);
}

uint8_t MCCConnectionClass::cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst)
{
    if (!inst)
        return e_mcerrUnknownAttrib;
    // A reference to the live record, so the puts below change the object itself.
    MCT_Connection& rec = obj_.record();
    switch (attr) {
    case e_mcconnAttr1:
        // For a native value of 0x1234, putU16 stores it in attr1 and writes 12 34 to the payload,
        // and the command announces 2 bytes. Put and width must agree in each case.
        return setAttribCommand(cmd, putU16(cmd, &rec.attr1, value, len), attr, 2, true);
    case e_mcconnAttr2:
        return setAttribCommand(cmd, putU16(cmd, &rec.attr2, value, len), attr, 2, true);
    case e_mcconnAttr3:
        return setAttribCommand(cmd, putU8(cmd, &rec.attr3, value, len), attr, 1, true);
    case e_mcconnAttr4:
        return setAttribCommand(cmd, putU8(cmd, &rec.attr4, value, len), attr, 1, true);
    case e_mcconnAttr5:
        return setAttribCommand(cmd, putU16(cmd, &rec.attr5, value, len), attr, 2, true);
    case e_mcconnAttr6:
        return setAttribCommand(cmd, putU8(cmd, &rec.attr6, value, len), attr, 1, true);
    case e_mcconnHeartbeatPeriod:
        return setAttribCommand(cmd, putU16(cmd, &rec.attr7, value, len), attr, 2, true);
    case e_mcconnHeartbeatCount:
        return setAttribCommand(cmd, putU8(cmd, &rec.attr8, value, len), attr, 1, true);
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t MCCConnectionClass::cmdExecute(MCPacket&, uint8_t, const void*, int, bool)
{
    return e_mcerrNotImplemented;
}

uint8_t MCCConnectionClass::cmdReset(MCPacket& cmd, bool inst)
{
    // The defaults are set before the command is built, so they stay even if the build fails.
    if (inst)
        obj_.setDefaults();
    return this->cmd(cmd, e_mcsvcReset, 0, 0, inst);
}

uint8_t MCCConnectionClass::respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen)
{
    if (const uint8_t rc = checkService(resp, e_mcsvcGetAttrib); rc != e_mcerrSuccess)
        return rc;
    MCT_Connection& rec = obj_.record();
    switch (attr) {
    case e_mcconnAttr1:
        // The getter checks the lengths before storing, so a short payload or dst leaves the
        // record unchanged.
        return getU16(resp, &rec.attr1, dst, dstLen);
    case e_mcconnAttr2:
        return getU16(resp, &rec.attr2, dst, dstLen);
    case e_mcconnAttr3:
        return getU8(resp, &rec.attr3, dst, dstLen);
    case e_mcconnAttr4:
        return getU8(resp, &rec.attr4, dst, dstLen);
    case e_mcconnAttr5:
        return getU16(resp, &rec.attr5, dst, dstLen);
    case e_mcconnAttr6:
        return getU8(resp, &rec.attr6, dst, dstLen);
    case e_mcconnHeartbeatPeriod:
        return getU16(resp, &rec.attr7, dst, dstLen);
    case e_mcconnHeartbeatCount:
        return getU8(resp, &rec.attr8, dst, dstLen);
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t MCCConnectionClass::respSetAttrib(MCPacket& resp, uint8_t)
{
    // Only the packet type is looked at; the attribute id plays no part.
    return headerByte(resp, e_mchdrType) == e_mcpktACK ? e_mcerrSuccess : e_mcerrUnknownMsgID;
}

uint8_t MCCConnectionClass::respExecute(MCPacket&, uint8_t, void*, int)
{
    return e_mcerrUnknownMsgID;
}
