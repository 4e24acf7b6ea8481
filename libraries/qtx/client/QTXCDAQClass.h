// The common part of the instrument's data-acquisition protocol classes (standard tracking 54, sweep 38,
// time domain 56, arc 41). Each derives MCCDAQClass, which builds the DAQ services, and decodes the replies
// that carry datasets: one dataset (get next, get last), a batch of datasets into a pool (get datasets), and
// the clear acknowledgement. They have no data object: the dataset and the pool are passed with each call.
//
// How failures arrive: as result codes, never as exceptions; a batch decoder also gives the count of datasets
// pooled before it stopped. Reply checks of every dataset decoder, in order: packet type 0, 2 or 4: 4
// (`e_mcerrUnknownMsgID`); a service other than execute: 6 (`e_mcerrUnknownService`); an instance other than
// the class's own: 8 (`e_mcerrUnknownInstance`).
//
// The DAQ class record (one for the process) is written and copied here under
// MCCDAQClass::getClassRecordLock().
#pragma once

#include <cstdint>

#include "marncomm/client/MCCDAQClass.h"

class QTXDataPool;
class QTXDataset;

class QTXCDAQClass : public MCCDAQClass {
public:
    ~QTXCDAQClass() override;

    // The inherited operations that touch the DAQ class record, under its lock.
    uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) override;
    uint8_t respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen) override;
    void setClassRecord(const MCT_DAQClassAttrs& rec) override;
    MCT_DAQClassAttrs& getClassRecord(MCT_DAQClassAttrs& rec) override;

    // Function 4 and 5 replies reached through respExecute: dst is the dataset to fill, a QTXDataset*
    // passed as void*; dstLen is not used.
    uint8_t respExecGetNext(MCPacket& resp, void* dst, int dstLen) override;
    uint8_t respExecGetLast(MCPacket& resp, void* dst, int dstLen) override;
    // 20: a batch is decoded only through respGetDatasets, which needs the pool.
    uint8_t respExecGetDatasets(MCPacket& resp, void* dst, int dstLen) override;
    // 1 for a reply with data (type 3), else 4 (`e_mcerrUnknownMsgID`); the service is not looked at.
    uint8_t respClear(MCPacket& resp) override;

    // The reply checks, then the dataset reads itself from the whole payload: 1 when it consumed bytes,
    // 10 (`e_mcerrInvalidLength`) when it consumed none (the dataset is then as its reader left it). 15
    // (`e_mcerrInvalidParam`) for a null dataset or one of
    // another class than the class's own.
    virtual uint8_t respGetNextDataset(MCPacket& resp, QTXDataset* p_ds);
    virtual uint8_t respGetLastDataset(MCPacket& resp, QTXDataset* p_ds);

protected:
    QTXCDAQClass(uint8_t classId, uint8_t inst);

    // Whether p_ds (not null) is a dataset of the class's own kind.
    virtual bool acceptsDataset(const QTXDataset* p_ds) const = 0;

    // The batch decoder (public in the tracking, sweep and time-domain classes). *p_count is set to 0 first
    // and counts the datasets put into the pool. After the reply checks: 16 (`e_mcerrNoRoom`) for an empty
    // payload; the first payload byte is the number n of datasets, which follow back to back. Each is read
    // through the work dataset and put into the pool in reply order. A dataset that does not decode stops the
    // batch with 10 (`e_mcerrInvalidLength`), one that the pool refuses (no buffer, image larger than the
    // record size) with 16 (`e_mcerrNoRoom`); what was pooled before stays and is counted. 1 when all n were
    // pooled. 15 (`e_mcerrInvalidParam`) for a null pool, dataset or count, or a dataset of another class.
    uint8_t decodeDatasets(MCPacket& resp, QTXDataPool* p_pool, QTXDataset* p_ds, int* p_count);

private:
    uint8_t checkDatasetReply(const MCPacket& resp) const;
    uint8_t decodeOne(MCPacket& resp, QTXDataset* p_ds);
};

// Tracking datasets (StdDataset) of class 54 by default.
class QTXCStdDAQClass : public QTXCDAQClass {
public:
    // Class id 54, instance 0.
    QTXCStdDAQClass();
    QTXCStdDAQClass(uint8_t classId, uint8_t inst);
    ~QTXCStdDAQClass() override;

    uint8_t respGetDatasets(MCPacket& resp, QTXDataPool* p_pool, QTXDataset* p_ds, int* p_count)
    {
        return decodeDatasets(resp, p_pool, p_ds, p_count);
    }

protected:
    bool acceptsDataset(const QTXDataset* p_ds) const override;
};

// Sweep datasets (SweepDataset) of class 38.
class QTXCSweepDAQClass : public QTXCDAQClass {
public:
    QTXCSweepDAQClass();
    explicit QTXCSweepDAQClass(uint8_t inst);
    ~QTXCSweepDAQClass() override;

    uint8_t respGetDatasets(MCPacket& resp, QTXDataPool* p_pool, QTXDataset* p_ds, int* p_count)
    {
        return decodeDatasets(resp, p_pool, p_ds, p_count);
    }

protected:
    bool acceptsDataset(const QTXDataset* p_ds) const override;
};

// Time-domain datasets (TdDataset) of class 56.
class QTXCTdDAQClass : public QTXCDAQClass {
public:
    QTXCTdDAQClass();
    explicit QTXCTdDAQClass(uint8_t inst);
    ~QTXCTdDAQClass() override;

    uint8_t respGetDatasets(MCPacket& resp, QTXDataPool* p_pool, QTXDataset* p_ds, int* p_count)
    {
        return decodeDatasets(resp, p_pool, p_ds, p_count);
    }

protected:
    bool acceptsDataset(const QTXDataset* p_ds) const override;
};

// Arc (transient) records (ArcFile and its subclasses) of class 41: next and last only, no batch.
class QTXCArcDAQClass : public QTXCDAQClass {
public:
    QTXCArcDAQClass();
    explicit QTXCArcDAQClass(uint8_t inst);
    ~QTXCArcDAQClass() override;

protected:
    bool acceptsDataset(const QTXDataset* p_ds) const override;
};
