/*
 * Builds the data-acquisition commands and decodes their responses, with class attributes kept in
 * one static record. Ids are read by level: the same number means one thing for the class and
 * another for an instance, where attributes and functions share one numbering. Methods that read
 * or write the record take the lock from getClassRecordLock(). Responses to functions go from
 * respExecute to virtual handlers, which answer 20 here until a derived class replaces them.
 */
#include "marncomm/client/MCCDAQClass.h"

#include <cstring>

#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCSerializable.h"
#include "marncomm/source/MCWire.h"

MCT_DAQClassAttrs MCCDAQClass::s_classAttrs_ = {};

MCCDAQClass::MCCDAQClass() : MCCClass(e_mcclsDAQ, nullptr) {}

MCCDAQClass::MCCDAQClass(uint8_t classId, MCSerializable* obj) : MCCClass(classId, obj) {}

MCCDAQClass::MCCDAQClass(uint8_t classId, MCSerializable* obj, uint8_t inst) : MCCClass(classId, obj, inst) {}

uint8_t MCCDAQClass::cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst)
{
    // Class and instance ids overlap, so the level must be settled before the id is judged.
    if (!inst) {
        if (attr < e_mccdaqActiveDataInst || attr > e_mccdaqLast)
            return e_mcerrUnknownAttrib;
        return this->cmd(cmd, e_mcsvcGetAttrib, attr, 0, false);
    }
    if (attr == e_mcidaqNumDatasets || attr == e_mcidaqInstAttr2)
        return this->cmd(cmd, e_mcsvcGetAttrib, attr, 0, true);
    // These ids are functions of the instance: known, but run through cmdExecute rather than read,
    // hence 21 and not 9.
    if (attr >= e_mcidaqFn3 && attr <= e_mcidaqLast)
        return e_mcerrNotAllowed;
    return e_mcerrUnknownAttrib;
}

uint8_t MCCDAQClass::cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst)
{
    // Taken before the puts, because they write the shared record while the command is built.
    CriticalSectionGuard guard(getClassRecordLock());
    if (inst)
        return attr >= 1 && attr <= e_mcidaqLast ? e_mcerrNotAllowed : e_mcerrUnknownAttrib;
    switch (attr) {
    case e_mccdaqActiveDataInst:
        return setAttribCommand(cmd, putU8(cmd, &s_classAttrs_.activeDataInst, value, len), attr, 1, false);
    case e_mccdaqMethod:
        return setAttribCommand(cmd, putU8(cmd, &s_classAttrs_.method, value, len), attr, 1, false);
    case e_mccdaqSamplePeriod:
        // A period of 1000 ms (0x3E8) goes out as 00 00 03 E8, and the command announces 4 bytes.
        return setAttribCommand(cmd, putU32(cmd, &s_classAttrs_.samplePeriod, value, len), attr, 4, false);
    case e_mccdaqClassAttr2:
    case e_mccdaqStatus:
        return e_mcerrNotAllowed;
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t MCCDAQClass::cmdExecute(MCPacket& cmd, uint8_t fn, const void* param, int len, bool inst)
{
    if (!inst)
        return e_mcerrNotImplemented;
    switch (fn) {
    // Ids 1 and 2 are instance attributes, so they can be read but not executed.
    case e_mcidaqNumDatasets:
    case e_mcidaqInstAttr2:
        return e_mcerrNotAllowed;
    case e_mcidaqFn3: {
        if (param == nullptr || len < 3 || cmd.getMaxPayloadSize() < 3)
            return e_mcerrInvalidParam;
        uint16_t v = 0;
        // memcpy reads the native value without requiring param to be aligned. A value of 0x0102
        // ends up as payload 01 02 00.
        std::memcpy(&v, param, sizeof(v));
        uint8_t* payload = cmd.getPayload();
        putBE16(payload, v);
        payload[2] = 0;  // announced as part of the payload: never stale buffer contents
        return this->cmd(cmd, e_mcsvcExecute, fn, 3, true);
    }
    case e_mcidaqFnGetNextDataset:
    case e_mcidaqFnGetLastDataset:
    case e_mcidaqFnClear:
        return this->cmd(cmd, e_mcsvcExecute, fn, 0, true);
    case e_mcidaqFnGetDatasets:
    case e_mcidaqFn7: {
        // The sizes are checked first, since the two bytes are read from param and written to the
        // packet without further tests.
        if (param == nullptr || len < 2 || cmd.getMaxPayloadSize() < 2)
            return e_mcerrInvalidParam;
        uint16_t v = 0;
        std::memcpy(&v, param, sizeof(v));
        putBE16(cmd.getPayload(), v);
        return this->cmd(cmd, e_mcsvcExecute, fn, 2, true);
    }
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t MCCDAQClass::cmdReset(MCPacket& cmd, bool inst)
{
    // A null data object, or one that is not an MCObject, is skipped and the command is still
    // built. The defaults are set first, whatever the build then returns.
    if (inst)
        if (auto* obj = dynamic_cast<MCObject*>(p_dataObj_))
            obj->setDefaults();
    return this->cmd(cmd, e_mcsvcReset, 0, 0, inst);
}

uint8_t MCCDAQClass::respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen)
{
    // Held over the whole decode, so another thread that takes the lock never sees a half-updated
    // record.
    CriticalSectionGuard guard(getClassRecordLock());
    if (const uint8_t rc = checkService(resp, e_mcsvcGetAttrib); rc != e_mcerrSuccess)
        return rc;
    // The level is taken from the response's instance byte, as the caller passes only the
    // attribute id.
    if (headerByte(resp, e_mchdrInstance) != 0) {
        // The store is null because these values belong to one instance and have no field in the
        // class record; with a null dst as well, the value is only length-checked.
        if (attr == e_mcidaqNumDatasets || attr == e_mcidaqInstAttr2)
            return getU16(resp, nullptr, dst, dstLen);
        return e_mcerrUnknownAttrib;
    }
    switch (attr) {
    case e_mccdaqActiveDataInst:
        return getU8(resp, &s_classAttrs_.activeDataInst, dst, dstLen);
    case e_mccdaqClassAttr2:
        return getU16(resp, &s_classAttrs_.classAttr2, dst, dstLen);
    case e_mccdaqMethod:
        return getU8(resp, &s_classAttrs_.method, dst, dstLen);
    case e_mccdaqSamplePeriod:
        return getU32(resp, &s_classAttrs_.samplePeriod, dst, dstLen);
    case e_mccdaqStatus:
        return getU32(resp, &s_classAttrs_.status, dst, dstLen);
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t MCCDAQClass::respSetAttrib(MCPacket& resp, uint8_t)
{
    return headerByte(resp, e_mchdrType) == e_mcpktACK ? e_mcerrSuccess : e_mcerrUnknownMsgID;
}

uint8_t MCCDAQClass::respExecute(MCPacket& resp, uint8_t fn, void* dst, int dstLen)
{
    if (const uint8_t rc = checkService(resp, e_mcsvcExecute); rc != e_mcerrSuccess)
        return rc;
    // The handlers are virtual, so a derived class changes the decoding of one function without
    // replacing this dispatcher.
    switch (fn) {
    case e_mcidaqFn3:
        return respExecFn3(resp, dst, dstLen);
    case e_mcidaqFnGetNextDataset:
        return respExecGetNextDataset(resp, dst, dstLen);
    case e_mcidaqFnGetLastDataset:
        return respExecGetLastDataset(resp, dst, dstLen);
    case e_mcidaqFnGetDatasets:
    case e_mcidaqFn7:
        return respExecGetDatasets(resp, dst, dstLen);
    case e_mcidaqFnClear:
        return respClear(resp);
    default:
        // Ids 1 and 2 also end here with 9, whereas cmdExecute refuses them with 21.
        return e_mcerrUnknownAttrib;
    }
}

void MCCDAQClass::setClassRecord(const MCT_DAQClassAttrs& rec)
{
    CriticalSectionGuard guard(getClassRecordLock());
    s_classAttrs_ = rec;
}

MCT_DAQClassAttrs& MCCDAQClass::getClassRecord(MCT_DAQClassAttrs& rec)
{
    CriticalSectionGuard guard(getClassRecordLock());
    // Copied under the lock, so the caller gets fields that belong together.
    rec = s_classAttrs_;
    return rec;
}

MCT_DAQClassAttrs* MCCDAQClass::getClassRecordPtr()
{
    // No lock is taken for handing out the address; a caller that uses the pointer must hold
    // getClassRecordLock() while it does.
    return &s_classAttrs_;
}

uint8_t MCCDAQClass::respExecFn3(MCPacket&, void*, int)
{
    return e_mcerrNotImplemented;
}

uint8_t MCCDAQClass::respExecGetNextDataset(MCPacket& resp, void* dst, int dstLen)
{
    // A virtual call, so a derived class that replaces only respExecGetNext is reached from here.
    return respExecGetNext(resp, dst, dstLen);
}

uint8_t MCCDAQClass::respExecGetLastDataset(MCPacket& resp, void* dst, int dstLen)
{
    return respExecGetLast(resp, dst, dstLen);
}

uint8_t MCCDAQClass::respExecGetDatasets(MCPacket&, void*, int)
{
    return e_mcerrNotImplemented;
}

uint8_t MCCDAQClass::respClear(MCPacket&)
{
    return e_mcerrNotImplemented;
}

uint8_t MCCDAQClass::respExecGetNext(MCPacket&, void*, int)
{
    return e_mcerrNotImplemented;
}

uint8_t MCCDAQClass::respExecGetLast(MCPacket&, void*, int)
{
    return e_mcerrNotImplemented;
}

CriticalSection& MCCDAQClass::getClassRecordLock()
{
    // A local static is constructed on the first call, and the language makes that construction
    // thread-safe, so the lock exists even for callers that run during static initialisation.
    static CriticalSection s_lock;
    return s_lock;
}
