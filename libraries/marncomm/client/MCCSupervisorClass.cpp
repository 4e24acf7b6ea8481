/*
 * Builds and decodes the supervisor's class-level requests, with the attribute values in one
 * static record that all instances share. Setting the run mode writes the record as the request is
 * built, and a get response writes it when decoded. Both hold the lock from getClassRecordLock
 * over the whole step, as do the constructor and the record copies. Attributes and functions share
 * one range of ids, so an id used with the wrong service gets a different code from one that is
 * unknown.
 */
#include "marncomm/client/MCCSupervisorClass.h"

#include "marncomm/source/MCPacket.h"

MCT_SupervisorClassAttrs MCCSupervisorClass::s_classAttrs_ = {};

MCCSupervisorClass::MCCSupervisorClass() : MCCClass(e_mcclsSupervisor, nullptr)
{
    // The record is shared, so constructing a further instance also clears what earlier ones have
    // decoded.
    CriticalSectionGuard guard(getClassRecordLock());
    s_classAttrs_ = MCT_SupervisorClassAttrs{};
}

uint8_t MCCSupervisorClass::cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst)
{
    if (inst)
        return e_mcerrNotImplemented;
    if (attr >= e_mccsupRunMode && attr <= e_mccsupError)
        return this->cmd(cmd, e_mcsvcGetAttrib, attr, 0, false);
    // Ids 6 to 9 are functions: known to the class, but not readable. Id 7 gives 21, id 10 gives
    // 9.
    if (attr >= e_mccsupFnStart && attr <= e_mccsupLast)
        return e_mcerrNotAllowed;
    return e_mcerrUnknownAttrib;
}

uint8_t MCCSupervisorClass::cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst)
{
    // Taken before putU8, which is handed the address of the shared run mode.
    CriticalSectionGuard guard(getClassRecordLock());
    if (inst)
        return e_mcerrNotImplemented;
    if (attr == e_mccsupRunMode)
        return setAttribCommand(cmd, putU8(cmd, &s_classAttrs_.runMode, value, len), attr, 1, false);
    if (attr > e_mccsupRunMode && attr <= e_mccsupLast)
        return e_mcerrNotAllowed;
    return e_mcerrUnknownAttrib;
}

uint8_t MCCSupervisorClass::cmdExecute(MCPacket& cmd, uint8_t fn, const void* param, int len, bool inst)
{
    if (inst)
        return e_mcerrNotImplemented;
    switch (fn) {
    case e_mccsupFnStart:
    case e_mccsupFnStop:
    case e_mccsupFnClearStatus:
        return this->cmd(cmd, e_mcsvcExecute, fn, 0, false);
    case e_mccsupFn8:
        // The parameter and the packet's room are both checked before the one payload byte is
        // written.
        if (param == nullptr || len < 1 || cmd.getMaxPayloadSize() < 1)
            return e_mcerrInvalidParam;
        cmd.getPayload()[0] = *static_cast<const uint8_t*>(param);
        return this->cmd(cmd, e_mcsvcExecute, fn, 1, false);
    default:
        // The mirror of cmdGetAttrib: ids 1 to 5 are attributes and cannot be executed, so 3 gives
        // 21, while 0 or 10 gives 9.
        return fn >= e_mccsupRunMode && fn <= e_mccsupError ? e_mcerrNotAllowed : e_mcerrUnknownAttrib;
    }
}

uint8_t MCCSupervisorClass::cmdReset(MCPacket& cmd, bool)
{
    return this->cmd(cmd, e_mcsvcReset, 0, 0, false);
}

uint8_t MCCSupervisorClass::respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen)
{
    // Held through the check and the decode, so another thread that takes the lock never sees a
    // half-updated record.
    CriticalSectionGuard guard(getClassRecordLock());
    if (const uint8_t rc = checkClassResponse(resp, e_mcsvcGetAttrib); rc != e_mcerrSuccess)
        return rc;
    switch (attr) {
    case e_mccsupRunMode:
        return getU8(resp, &s_classAttrs_.runMode, dst, dstLen);
    case e_mccsupIsRunning:
        return getU8(resp, &s_classAttrs_.isRunning, dst, dstLen);
    case e_mccsupStatus:
        return getU32(resp, &s_classAttrs_.status, dst, dstLen);
    case e_mccsupWarning:
        return getU32(resp, &s_classAttrs_.warning, dst, dstLen);
    case e_mccsupError:
        return getU32(resp, &s_classAttrs_.error, dst, dstLen);
    default:
        return e_mcerrUnknownAttrib;
    }
}

uint8_t MCCSupervisorClass::respSetAttrib(MCPacket& resp, uint8_t)
{
    return headerByte(resp, e_mchdrType) == e_mcpktACK ? e_mcerrSuccess : e_mcerrUnknownMsgID;
}

uint8_t MCCSupervisorClass::respExecute(MCPacket& resp, uint8_t, void*, int)
{
    // Unlike a set, which is answered by a plain acknowledgement, an execute must be answered by a
    // reply. Its payload is not read and dst is not written.
    return headerByte(resp, e_mchdrType) == e_mcpktReply ? e_mcerrSuccess : e_mcerrUnknownMsgID;
}

void MCCSupervisorClass::setClassRecord(const MCT_SupervisorClassAttrs& rec)
{
    CriticalSectionGuard guard(getClassRecordLock());
    s_classAttrs_ = rec;
}

MCT_SupervisorClassAttrs& MCCSupervisorClass::getClassRecord(MCT_SupervisorClassAttrs& rec)
{
    CriticalSectionGuard guard(getClassRecordLock());
    // The caller gets its own copy, and the returned reference is to that copy, so it can be used
    // after the lock is released.
    rec = s_classAttrs_;
    return rec;
}

MCT_SupervisorClassAttrs* MCCSupervisorClass::getClassRecordPtr()
{
    // Only the address is taken here, without the lock; the caller holds getClassRecordLock()
    // while it reads or writes through the pointer.
    return &s_classAttrs_;
}

CriticalSection& MCCSupervisorClass::getClassRecordLock()
{
    // Built on the first call, so an instance constructed during static initialisation already
    // finds a working lock.
    static CriticalSection s_lock;
    return s_lock;
}
