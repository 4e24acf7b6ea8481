/*
 * Decodes acquisition replies into dataset objects supplied by the caller, and guards access to
 * the class record with a lock. The single and batch paths pass the same gate: first the dataset's
 * concrete type through acceptsDataset, then the reply header through checkDatasetReply, and only
 * then does the dataset's own deserialize see the payload. The concrete classes at the end differ
 * in their class id and in the dynamic_cast that names their dataset kind.
 */
#include "qtx/client/QTXCDAQClass.h"

#include "marncomm/source/MCPacket.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx/source/ArcFile.h"
#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdDataset.h"

QTXCDAQClass::QTXCDAQClass(uint8_t classId, uint8_t inst) : MCCDAQClass(classId, nullptr, inst) {}

QTXCDAQClass::~QTXCDAQClass() = default;

uint8_t QTXCDAQClass::cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst)
{
    // The guard lives until the base call has returned, so the base's whole use of the record
    // falls under one hold of the lock.
    CriticalSectionGuard guard(getClassRecordLock());
    return MCCDAQClass::cmdSetAttrib(cmd, attr, value, len, inst);
}

uint8_t QTXCDAQClass::respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen)
{
    CriticalSectionGuard guard(getClassRecordLock());
    return MCCDAQClass::respGetAttrib(resp, attr, dst, dstLen);
}

void QTXCDAQClass::setClassRecord(const MCT_DAQClassAttrs& rec)
{
    CriticalSectionGuard guard(getClassRecordLock());
    MCCDAQClass::setClassRecord(rec);
}

MCT_DAQClassAttrs& QTXCDAQClass::getClassRecord(MCT_DAQClassAttrs& rec)
{
    CriticalSectionGuard guard(getClassRecordLock());
    return MCCDAQClass::getClassRecord(rec);
}

uint8_t QTXCDAQClass::respExecGetNext(MCPacket& resp, void* dst, int)
{
    // The cast from void* is unchecked and adjusts nothing, so the caller must have converted a
    // QTXDataset* to void*, not a pointer to a derived type. acceptsDataset can test the kind only
    // after this cast.
    return respGetNextDataset(resp, static_cast<QTXDataset*>(dst));
}

uint8_t QTXCDAQClass::respExecGetLast(MCPacket& resp, void* dst, int)
{
    return respGetLastDataset(resp, static_cast<QTXDataset*>(dst));
}

uint8_t QTXCDAQClass::respExecGetDatasets(MCPacket&, void*, int)
{
    return e_mcerrNotImplemented;
}

uint8_t QTXCDAQClass::respClear(MCPacket& resp)
{
    return headerByte(resp, e_mchdrType) == e_mcpktReply ? e_mcerrSuccess : e_mcerrUnknownMsgID;
}

uint8_t QTXCDAQClass::checkDatasetReply(const MCPacket& resp) const
{
    return checkInstanceResponse(resp, e_mcsvcExecute);
}

uint8_t QTXCDAQClass::decodeOne(MCPacket& resp, QTXDataset* p_ds)
{
    // The dataset is judged before the reply, so a wrong dataset gives e_mcerrInvalidParam even
    // when the header is bad too.
    if (p_ds == nullptr || !acceptsDataset(p_ds))
        return e_mcerrInvalidParam;
    const uint8_t check = checkDatasetReply(resp);
    if (check != e_mcerrSuccess)
        return check;
    // deserialize returns the bytes it consumed. Bytes left over are no error: 90 consumed out of
    // 100 still succeeds.
    return p_ds->deserialize(resp.getPayload(), payloadLength(resp)) > 0 ? e_mcerrSuccess
                                                                         : e_mcerrInvalidLength;
}

uint8_t QTXCDAQClass::respGetNextDataset(MCPacket& resp, QTXDataset* p_ds)
{
    return decodeOne(resp, p_ds);
}

uint8_t QTXCDAQClass::respGetLastDataset(MCPacket& resp, QTXDataset* p_ds)
{
    return decodeOne(resp, p_ds);
}

uint8_t QTXCDAQClass::decodeDatasets(MCPacket& resp, QTXDataPool* p_pool, QTXDataset* p_ds, int* p_count)
{
    // Tested apart from the other pointers so that the count can be zeroed before any later check
    // returns.
    if (p_count == nullptr)
        return e_mcerrInvalidParam;
    *p_count = 0;
    if (p_pool == nullptr || p_ds == nullptr || !acceptsDataset(p_ds))
        return e_mcerrInvalidParam;
    const uint8_t check = checkDatasetReply(resp);
    if (check != e_mcerrSuccess)
        return check;
    const int len = payloadLength(resp);
    if (len < 1)
        return e_mcerrNoRoom;
    const uint8_t* payload = resp.getPayload();
    // One byte, so a batch holds at most 255 datasets; with 0 the loop is skipped and the result
    // is success with a count of 0.
    const int n = payload[0];
    // Starts behind the count byte. With len 61 and two datasets of 30 bytes, the first is read at
    // 1 with 60 bytes left, the second at 31 with 30 left, and offset ends at 61.
    int offset = 1;
    for (int i = 0; i < n; ++i) {
        // A dataset that does not decode leaves the offset of the next one unknown: nothing after it can be
        // read in step, so the batch ends here.
        const int used = p_ds->deserialize(payload + offset, len - offset);
        // The upper limit keeps offset from passing len, so the length given to the next
        // deserialize is never negative.
        if (used < 1 || used > len - offset)
            return e_mcerrInvalidLength;
        // The same work dataset is overwritten on the next turn, so it has to go into the pool
        // before that.
        if (!p_pool->put(p_ds))
            return e_mcerrNoRoom;
        // Counted only after the pool took it, so the count is right at every exit.
        ++*p_count;
        offset += used;
    }
    return e_mcerrSuccess;
}

QTXCStdDAQClass::QTXCStdDAQClass() : QTXCStdDAQClass(e_qtxclsStdDAQ, 0) {}

// Here the caller may choose the class id; the sweep, time-domain and arc constructors fix theirs.
QTXCStdDAQClass::QTXCStdDAQClass(uint8_t classId, uint8_t inst) : QTXCDAQClass(classId, inst) {}

QTXCStdDAQClass::~QTXCStdDAQClass() = default;

bool QTXCStdDAQClass::acceptsDataset(const QTXDataset* p_ds) const
{
    // The cast also succeeds for classes derived from StdDataset, and yields false for a null
    // pointer.
    return dynamic_cast<const StdDataset*>(p_ds) != nullptr;
}

QTXCSweepDAQClass::QTXCSweepDAQClass() : QTXCSweepDAQClass(0) {}

QTXCSweepDAQClass::QTXCSweepDAQClass(uint8_t inst) : QTXCDAQClass(e_qtxclsSweepDAQ, inst) {}

QTXCSweepDAQClass::~QTXCSweepDAQClass() = default;

bool QTXCSweepDAQClass::acceptsDataset(const QTXDataset* p_ds) const
{
    return dynamic_cast<const SweepDataset*>(p_ds) != nullptr;
}

QTXCTdDAQClass::QTXCTdDAQClass() : QTXCTdDAQClass(0) {}

QTXCTdDAQClass::QTXCTdDAQClass(uint8_t inst) : QTXCDAQClass(e_qtxclsTdDAQ, inst) {}

QTXCTdDAQClass::~QTXCTdDAQClass() = default;

bool QTXCTdDAQClass::acceptsDataset(const QTXDataset* p_ds) const
{
    return dynamic_cast<const TdDataset*>(p_ds) != nullptr;
}

QTXCArcDAQClass::QTXCArcDAQClass() : QTXCArcDAQClass(0) {}

QTXCArcDAQClass::QTXCArcDAQClass(uint8_t inst) : QTXCDAQClass(e_qtxclsArcDAQ, inst) {}

QTXCArcDAQClass::~QTXCArcDAQClass() = default;

bool QTXCArcDAQClass::acceptsDataset(const QTXDataset* p_ds) const
{
    return dynamic_cast<const ArcFile*>(p_ds) != nullptr;
}
