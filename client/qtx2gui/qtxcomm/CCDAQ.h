// The class clients of the receiver's data acquisition. CCDAQ is the client of the DAQ class as a
// whole: it selects the data instance and method the receiver acquires with, sets the sample
// period, reads the DAQ status, counts and clears the datasets of its instance. The derived
// clients stand for one data instance each (instance 1 of their class) and fetch the next or the
// last dataset, and (tracking, sweep, time domain) a batch of datasets straight into a pool.
//
// How failures arrive: without a protocol class an operation sends nothing and returns its initial
// result (0). Failures raise LocalNAKExc or NAKExc (MCClassClient), also for a reply that does not
// decode, except the two tracking batch reads, which return a code instead: the host's own code
// for a refusal, 0 (`e_mcerrUnknown`) for a local failure, whose cause the client keeps
// (QTXClient::getLastFailure).
//
// The class-level attributes live in the one DAQ class record of the process (MCCDAQClass), which
// the protocol classes read and write under its own lock.
#pragma once

#include <cstdint>

#include "qtx2gui/qtxcomm/MCClassClient.h"

class ArcFile;
class MCCDAQClass;
class QTXDataPool;
class QTXDataset;
class StdDataset;
class SweepDataset;
class TdDataset;

class CCDAQ : public MCClassClient {
public:
    static constexpr int CMD_BUF_SIZE = 20;

    // The class-level client over a generic DAQ protocol class (class id 5, instance 0).
    CCDAQ(QTXClient* p_client, int respBufSize, CriticalSection* p_lock);
    // Over p_cls (taken over; created on the heap).
    CCDAQ(QTXClient* p_client, MCCDAQClass* p_cls, int respBufSize, CriticalSection* p_lock);
    ~CCDAQ() override;

    // Reads the active data instance, the method and the sample period into the class record.
    void refresh() override;
    // The number of datasets the instance holds (0 to 65535).
    virtual int getNumDatasets();
    // Clears the instance's datasets.
    virtual void clear();

    // The DAQ status word (class level).
    uint32_t getStatus();
    void setActiveDataInst(uint8_t inst);
    void setMethod(uint8_t method);
    void setSamplePeriod(uint32_t ms);
    // From the class record, without a transaction.
    uint8_t getMethod();
    uint32_t getSamplePeriod();

protected:
    MCCDAQClass* daqCls() const;
    // One get-attribute transaction, the value into dst (len bytes; may be null).
    void getAttrib(uint8_t attr, bool inst, void* dst, int len);
    void setAttrib(uint8_t attr, const void* value, int len);
    // Execute fn (no parameter, instance-addressed) and decode the reply into p_ds. 1 once done, 0
    // without a protocol class or a dataset.
    int getOne(uint8_t fn, QTXDataset* p_ds);
    // One batch of the sweep and time-domain clients (CCSweepDAQ::getDatasets).
    template <class Cls, class Ds>
    int pooledBatch(Cls* p_cls, QTXDataPool* p_pool, Ds* p_ds, int most);
};

// Standard tracking datasets (class 54).
class CCStdTrkDAQ : public CCDAQ {
public:
    static constexpr int RESP_BUF_SIZE = 28000;

    CCStdTrkDAQ(QTXClient* p_client, CriticalSection* p_lock);
    ~CCStdTrkDAQ() override;

    virtual int getNextDataset(StdDataset* p_ds);
    virtual int getLastDataset(StdDataset* p_ds);
    // Asks for at most `most` datasets (at most 65535 are asked for) and puts what arrives into the
    // pool through the staging dataset p_ds; *p_count receives how many were pooled. Returns a
    // protocol code: 1 when every dataset of the reply was pooled; the builder's code when the
    // command cannot be built (nothing sent); the decoder's code when the reply does not decode or
    // a dataset in it does not (the batch stops there: what came before it is pooled and counted,
    // nothing after it is read); the host's code when it refuses the command (NAK); 0
    // (`e_mcerrUnknown`) for a null pool, dataset or count, a count below 1, no protocol class, a
    // lost link, a reply time-out or any other failure of the transaction (its cause is then
    // getClient()->getLastFailure()). Never throws.
    virtual uint8_t getDatasets(QTXDataPool* p_pool, StdDataset* p_ds, int* p_count, int most);
    // The same with the triggered batch (function 7).
    virtual uint8_t getTrigDatasets(QTXDataPool* p_pool, StdDataset* p_ds, int* p_count, int most);

private:
    uint8_t batch(uint8_t fn, QTXDataPool* p_pool, StdDataset* p_ds, int* p_count, int most);
};

// Sweep datasets (class 38).
class CCSweepDAQ : public CCDAQ {
public:
    static constexpr int RESP_BUF_SIZE = 26000;

    CCSweepDAQ(QTXClient* p_client, CriticalSection* p_lock);
    CCSweepDAQ(QTXClient* p_client, int respBufSize, CriticalSection* p_lock);
    ~CCSweepDAQ() override;

    virtual int getNextDataset(SweepDataset* p_ds);
    virtual int getLastDataset(SweepDataset* p_ds);
    // Asks for at most `most` datasets (at most 65535) and pools them through p_ds; returns how
    // many were pooled. 0 without sending for a null argument or a count below 1. A reply or a
    // dataset in it that does not decode raises LocalNAKExc with the decoder's code: the datasets
    // before it stay pooled, nothing after it is read.
    virtual int getDatasets(QTXDataPool* p_pool, SweepDataset* p_ds, int most);
};

// Time-domain datasets (class 56).
class CCTdDAQ : public CCDAQ {
public:
    static constexpr int RESP_BUF_SIZE = 26000;

    CCTdDAQ(QTXClient* p_client, CriticalSection* p_lock);
    CCTdDAQ(QTXClient* p_client, int respBufSize, CriticalSection* p_lock);
    ~CCTdDAQ() override;

    virtual int getNextDataset(TdDataset* p_ds);
    virtual int getLastDataset(TdDataset* p_ds);
    // As CCSweepDAQ::getDatasets.
    virtual int getDatasets(QTXDataPool* p_pool, TdDataset* p_ds, int most);
};

// Arc (transient) records (class 41).
class CCArcDAQ : public CCDAQ {
public:
    static constexpr int RESP_BUF_SIZE = 28000;

    CCArcDAQ(QTXClient* p_client, CriticalSection* p_lock);
    ~CCArcDAQ() override;

    virtual int getNextDataset(ArcFile* p_ds);
    virtual int getLastDataset(ArcFile* p_ds);
    // The number of arc records the receiver holds.
    virtual int getNumPending();
};
