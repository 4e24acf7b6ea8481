/*
 * Builds and checks the packets for the settings shared by the instances of a trigger class, while
 * each concrete class adds only its class id and the trigger object it owns. Command methods
 * filter the request before building anything; response methods check the reply before decoding
 * into the caller's buffer. Only a class-level reset touches the local trigger object.
 */
#include "qtx/client/QTXCTriggerClass.h"

#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCWire.h"
#include "qtx/client/QTXCTypes.h"

QTXCTriggerClass::QTXCTriggerClass() : MCCClass() {}

QTXCTriggerClass::QTXCTriggerClass(uint8_t classId, MCSerializable* obj) : MCCClass(classId, obj) {}

QTXCTriggerClass::QTXCTriggerClass(uint8_t classId, MCSerializable* obj, uint8_t inst)
    : MCCClass(classId, obj, inst)
{}

QTXCTriggerClass::~QTXCTriggerClass() = default;

uint8_t QTXCTriggerClass::cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst)
{
    if (inst || attr < e_qtxTrigClsEnabled || attr > e_qtxTrigClsDescription)
        return e_mcerrUnknownAttrib;
    return this->cmd(cmd, e_mcsvcGetAttrib, attr, 0, false);
}

uint8_t QTXCTriggerClass::cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst)
{
    if (inst)
        return e_mcerrUnknownAttrib;
    switch (attr) {
    case e_qtxTrigClsEnabled:
        // putU8 runs first as an argument, and its result code goes into setAttribCommand along
        // with the payload length. The null second argument means the value is not read back here
        // for a local store.
        return setAttribCommand(cmd, putU8(cmd, nullptr, value, len), attr, 1, false);
    case e_qtxTrigClsNumPreTrigDS:
    case e_qtxTrigClsPostTrigTime:
        return setAttribCommand(cmd, putU32(cmd, nullptr, value, len), attr, 4, false);
    // These two ids exist but can only be read, hence an answer different from that for an unknown
    // id.
    case e_qtxTrigClsState:
    case e_qtxTrigClsDescription:
        return e_mcerrNotAllowed;
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t QTXCTriggerClass::cmdExecute(MCPacket&, uint8_t, const void*, int, bool)
{
    return e_mcerrNotImplemented;
}

uint8_t QTXCTriggerClass::cmdReset(MCPacket& cmd, bool inst)
{
    if (!inst) {
        // The cast gives null both for a missing data object and for one that is not an MCObject,
        // so either case ends before a packet is built. An instance reset skips this block and
        // leaves the local object alone.
        auto* p_obj = dynamic_cast<MCObject*>(p_dataObj_);
        if (p_obj == nullptr)
            return e_mcerrNotAllowed;
        p_obj->setDefaults();
    }
    return this->cmd(cmd, e_mcsvcReset, 0, 0, inst);
}

uint8_t QTXCTriggerClass::respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen)
{
    if (const uint8_t rc = checkClassResponse(resp, e_mcsvcGetAttrib); rc != e_mcerrSuccess)
        return rc;
    switch (attr) {
    case e_qtxTrigClsEnabled:
    case e_qtxTrigClsState:
        return getU8(resp, nullptr, dst, dstLen);
    case e_qtxTrigClsNumPreTrigDS:
    case e_qtxTrigClsPostTrigTime:
        return getU32(resp, nullptr, dst, dstLen);
    case e_qtxTrigClsDescription:
        if (dst == nullptr || dstLen < 1)
            return e_mcerrNoRoom;
        // readString always terminates within dstLen bytes and leaves dst as it was when it refuses.
        return readString(resp.getPayload(), payloadLength(resp), static_cast<char*>(dst), dstLen) > 0
                   ? e_mcerrSuccess
                   : e_mcerrNoRoom;
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t QTXCTriggerClass::respSetAttrib(MCPacket& resp, uint8_t)
{
    // Only the packet type is looked at: neither the attribute id nor the class of the reply is
    // compared here.
    return headerByte(resp, e_mchdrType) == e_mcpktACK ? e_mcerrSuccess : e_mcerrUnknownMsgID;
}

uint8_t QTXCTriggerClass::respExecute(MCPacket&, uint8_t, void*, int)
{
    return e_mcerrNotImplemented;
}

QTXCThresholdTriggerClass::QTXCThresholdTriggerClass() : QTXCThresholdTriggerClass(0) {}

// trigger_ is constructed after the base, so the base constructor may keep this address but must
// not use the object yet.
QTXCThresholdTriggerClass::QTXCThresholdTriggerClass(uint8_t inst)
    : QTXCTriggerClass(e_qtxclsThresholdTrigger, &trigger_, inst)
{}

QTXCThresholdTriggerClass::~QTXCThresholdTriggerClass() = default;

QTXCWaferTriggerClass::QTXCWaferTriggerClass() : QTXCWaferTriggerClass(0) {}

QTXCWaferTriggerClass::QTXCWaferTriggerClass(uint8_t inst)
    : QTXCTriggerClass(e_qtxclsWaferTrigger, &trigger_, inst)
{}

QTXCWaferTriggerClass::~QTXCWaferTriggerClass() = default;

QTXCStepTriggerClass::QTXCStepTriggerClass() : QTXCStepTriggerClass(0) {}

QTXCStepTriggerClass::QTXCStepTriggerClass(uint8_t inst)
    : QTXCTriggerClass(e_qtxclsStepTrigger, &trigger_, inst)
{}

QTXCStepTriggerClass::~QTXCStepTriggerClass() = default;
