/*
 * Puts one process-wide lock around the base operations that can touch the shared class record,
 * then hands over to MCCConfigClass unchanged. Derived classes come here for ids they do not
 * serve, and use checkGetAttribReply for those they do.
 */
#include "qtx/client/QTXCConfigClass.h"

#include "marncomm/source/MCPacket.h"

QTXCConfigClass::QTXCConfigClass() : MCCConfigClass() {}

QTXCConfigClass::QTXCConfigClass(uint8_t classId, MCSerializable* obj) : MCCConfigClass(classId, obj) {}

QTXCConfigClass::QTXCConfigClass(uint8_t classId, MCSerializable* obj, uint8_t inst)
    : MCCConfigClass(classId, obj, inst)
{}

QTXCConfigClass::~QTXCConfigClass() = default;

CriticalSection& QTXCConfigClass::getClassLock()
{
    // A function-local static is built once, even if several threads call first, and every derived
    // class gets the same lock.
    static CriticalSection s_lock;
    return s_lock;
}

uint8_t QTXCConfigClass::cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst)
{
    CriticalSectionGuard guard(getClassLock());
    // The guard lasts until the base has returned, so no other locked access sees a half-written
    // record.
    return MCCConfigClass::cmdSetAttrib(cmd, attr, value, len, inst);
}

uint8_t QTXCConfigClass::respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen)
{
    CriticalSectionGuard guard(getClassLock());
    return MCCConfigClass::respGetAttrib(resp, attr, dst, dstLen);
}

void QTXCConfigClass::setClassRecord(const MCT_ConfigClassAttrs& rec)
{
    CriticalSectionGuard guard(getClassLock());
    MCCConfigClass::setClassRecord(rec);
}

MCT_ConfigClassAttrs& QTXCConfigClass::getClassRecord(MCT_ConfigClassAttrs& rec)
{
    CriticalSectionGuard guard(getClassLock());
    return MCCConfigClass::getClassRecord(rec);
}

uint8_t QTXCConfigClass::checkGetAttribReply(const MCPacket& resp)
{
    // Covers the header only; the payload length is left to the decoder the derived class calls
    // next.
    return checkService(resp, e_mcsvcGetAttrib);
}
