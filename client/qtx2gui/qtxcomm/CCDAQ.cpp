/*
 * Turns each acquisition request into a transaction: the protocol class held by the base builds
 * the command, the receiver answers, and the same protocol class decodes the reply. Attributes
 * pass through getAttrib and setAttrib, single datasets through getOne, sweep and time-domain
 * batches through pooledBatch. The tracking batches take their own path through batch, which turns
 * failures into return codes. getMethod and getSamplePeriod send nothing and show only what the
 * shared class record holds, so a refresh has to come first when the receiver's current values
 * matter.
 */
#include "qtx2gui/qtxcomm/CCDAQ.h"

#include "marncomm/client/MCCDAQClass.h"
#include "qtx/client/QTXCDAQClass.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx/source/ArcFile.h"
#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdDataset.h"

namespace {

// Every data instance client stands for instance 1 of its class.
constexpr uint8_t kDaqInstance = 1;

// The count parameter of the batch functions is 16 bits wide: a larger request asks for the most it
// can, never for its low 16 bits.
uint16_t batchParam(int most)
{
    // For 70000 this gives 65535, where a bare cast would give 70000 - 65536 = 4464. Both callers
    // turn away counts below 1 first, so no negative number reaches the cast.
    return static_cast<uint16_t>(most > 0xFFFF ? 0xFFFF : most);
}

}  // namespace

CCDAQ::CCDAQ(QTXClient* p_client, int respBufSize, CriticalSection* p_lock)
    : MCClassClient(p_client, new MCCDAQClass(), CMD_BUF_SIZE, respBufSize, p_lock)
{}

CCDAQ::CCDAQ(QTXClient* p_client, MCCDAQClass* p_cls, int respBufSize, CriticalSection* p_lock)
    : MCClassClient(p_client, p_cls, CMD_BUF_SIZE, respBufSize, p_lock)
{}

CCDAQ::~CCDAQ()
{
    // The protocol object was created on the heap for this client, so it ends here. The pointer is
    // then cleared because the base destructor still runs and must not find a deleted object.
    delete getCls();
    setCls(nullptr);
}

MCCDAQClass* CCDAQ::daqCls() const
{
    // The downcast is unchecked. It relies on the constructors, which accept nothing but an
    // MCCDAQClass or a class derived from it; a null pointer stays null.
    return static_cast<MCCDAQClass*>(getCls());
}

void CCDAQ::getAttrib(uint8_t attr, bool inst, void* dst, int len)
{
    // There is no null test here, unlike in setAttrib: a caller has to check daqCls() before
    // calling.
    MCCDAQClass* p_cls = daqCls();
    exchange([&](MCPacket& cmd) { return p_cls->cmdGetAttrib(cmd, attr, inst); },
             [&](MCPacket& resp) { return p_cls->respGetAttrib(resp, attr, dst, len); });
}

void CCDAQ::setAttrib(uint8_t attr, const void* value, int len)
{
    MCCDAQClass* p_cls = daqCls();
    if (p_cls == nullptr) {
        return;
    }
    // The false addresses the class, not the instance. The setters pass the address of their own
    // parameter, so value must not be kept beyond this call.
    exchange([&](MCPacket& cmd) { return p_cls->cmdSetAttrib(cmd, attr, value, len, false); },
             [&](MCPacket& resp) { return p_cls->respSetAttrib(resp, attr); });
}

void CCDAQ::refresh()
{
    if (daqCls() == nullptr) {
        return;
    }
    // With a null destination the values go only into the class record, where getMethod and
    // getSamplePeriod find them. If one read raises, the later ones are not sent and their fields
    // keep the older values.
    getAttrib(e_mccdaqActiveDataInst, false, nullptr, 0);
    getAttrib(e_mccdaqMethod, false, nullptr, 0);
    getAttrib(e_mccdaqSamplePeriod, false, nullptr, 0);
}

int CCDAQ::getNumDatasets()
{
    if (daqCls() == nullptr) {
        return 0;
    }
    uint16_t count = 0;
    // The count belongs to the instance, hence the true. The variable is 16 bits wide to match the
    // length passed, and it starts at 0 so that nothing undefined is returned when no reply is
    // decoded.
    getAttrib(e_mcidaqNumDatasets, true, &count, sizeof count);
    return count;
}

void CCDAQ::clear()
{
    MCCDAQClass* p_cls = daqCls();
    if (p_cls == nullptr) {
        return;
    }
    exchange([&](MCPacket& cmd) { return p_cls->cmdExecute(cmd, e_mcidaqFnClear, nullptr, 0, true); },
             [&](MCPacket& resp) { return p_cls->respExecute(resp, e_mcidaqFnClear, nullptr, 0); });
}

uint32_t CCDAQ::getStatus()
{
    if (daqCls() == nullptr) {
        return 0;
    }
    uint32_t status = 0;
    getAttrib(e_mccdaqStatus, false, &status, sizeof status);
    return status;
}

void CCDAQ::setActiveDataInst(uint8_t inst)
{
    setAttrib(e_mccdaqActiveDataInst, &inst, 1);
}

void CCDAQ::setMethod(uint8_t method)
{
    setAttrib(e_mccdaqMethod, &method, 1);
}

void CCDAQ::setSamplePeriod(uint32_t ms)
{
    setAttrib(e_mccdaqSamplePeriod, &ms, sizeof ms);
}

uint8_t CCDAQ::getMethod()
{
    MCCDAQClass* p_cls = daqCls();
    if (p_cls == nullptr) {
        return 0;
    }
    MCT_DAQClassAttrs rec{};
    // The record is shared by the whole process, so the answer may stem from a refresh made
    // through another DAQ client.
    return p_cls->getClassRecord(rec).method;
}

uint32_t CCDAQ::getSamplePeriod()
{
    MCCDAQClass* p_cls = daqCls();
    if (p_cls == nullptr) {
        return 0;
    }
    MCT_DAQClassAttrs rec{};
    return p_cls->getClassRecord(rec).samplePeriod;
}

int CCDAQ::getOne(uint8_t fn, QTXDataset* p_ds)
{
    MCCDAQClass* p_cls = daqCls();
    if (p_cls == nullptr || p_ds == nullptr) {
        return 0;
    }
    // The execute reply goes to the class's dataset handler of fn (next or last), which fills p_ds.
    exchange([&](MCPacket& cmd) { return p_cls->cmdExecute(cmd, fn, nullptr, 0, true); },
             [&](MCPacket& resp) { return p_cls->respExecute(resp, fn, p_ds, 0); });
    // Failures leave exchange as exceptions, so this line is reached only when none was raised.
    return 1;
}

// --- tracking ---

CCStdTrkDAQ::CCStdTrkDAQ(QTXClient* p_client, CriticalSection* p_lock)
    : CCDAQ(p_client, new QTXCStdDAQClass(e_qtxclsStdDAQ, kDaqInstance), RESP_BUF_SIZE, p_lock)
{}

CCStdTrkDAQ::~CCStdTrkDAQ() = default;

int CCStdTrkDAQ::getNextDataset(StdDataset* p_ds)
{
    return getOne(e_mcidaqFnGetNextDataset, p_ds);
}

int CCStdTrkDAQ::getLastDataset(StdDataset* p_ds)
{
    return getOne(e_mcidaqFnGetLastDataset, p_ds);
}

uint8_t CCStdTrkDAQ::getDatasets(QTXDataPool* p_pool, StdDataset* p_ds, int* p_count, int most)
{
    return batch(e_mcidaqFnGetDatasets, p_pool, p_ds, p_count, most);
}

uint8_t CCStdTrkDAQ::getTrigDatasets(QTXDataPool* p_pool, StdDataset* p_ds, int* p_count, int most)
{
    return batch(e_qtxStdDaqFnGetTrigDatasets, p_pool, p_ds, p_count, most);
}

uint8_t CCStdTrkDAQ::batch(uint8_t fn, QTXDataPool* p_pool, StdDataset* p_ds, int* p_count, int most)
{
    // Zeroed before the argument checks, so an early return also leaves the caller a defined
    // count.
    if (p_count != nullptr) {
        *p_count = 0;
    }
    // The cast holds because the constructor puts a QTXCStdDAQClass in place.
    auto* p_cls = static_cast<QTXCStdDAQClass*>(getCls());
    if (p_cls == nullptr || p_pool == nullptr || p_ds == nullptr || p_count == nullptr || most < 1) {
        return e_mcerrUnknown;
    }
    // Building, sending and decoding all sit inside the try block, since an exception from one of
    // them must become a return code.
    try {
        const uint16_t param = batchParam(most);
        MCPacket cmd = cmdPacket();
        MCPacket resp = respPacket();
        // The command is built here and not through exchange because the builder's code has to be
        // returned, where exchange would raise it.
        const uint8_t built = p_cls->cmdExecute(cmd, fn, &param, sizeof param, true);
        if (built != e_mcerrSuccess) {
            return built;
        }
        transact(cmd, resp);
        // Without a client there is no reply in resp, so the decoder must not be given the buffer.
        if (getClient() == nullptr) {
            return e_mcerrUnknown;
        }
        // The code and the count have to be read together: if the third of five datasets does not
        // decode, the decoder's code comes back while *p_count is 2.
        return p_cls->respGetDatasets(resp, p_pool, p_ds, p_count);
    } catch (const LocalNAKExc&) {
        // The cause stays readable in the client (QTXClient::getLastFailure).
        return e_mcerrUnknown;
    } catch (const NAKExc& exc) {
        return exc.getErrorCode();
    } catch (...) {
        return e_mcerrUnknown;
    }
}

// --- sweep and time domain ---

template <class Cls, class Ds>
int CCDAQ::pooledBatch(Cls* p_cls, QTXDataPool* p_pool, Ds* p_ds, int most)
{
    if (p_cls == nullptr || p_pool == nullptr || p_ds == nullptr || most < 1) {
        return 0;
    }
    const uint16_t param = batchParam(most);
    // The count is handed over only by the return below. When decoding raises midway, the caller
    // gets no number although the pool already holds the earlier datasets.
    int count = 0;
    exchange(
        [&](MCPacket& cmd) {
            return p_cls->cmdExecute(cmd, e_mcidaqFnGetDatasets, &param, sizeof param, true);
        },
        [&](MCPacket& resp) { return p_cls->respGetDatasets(resp, p_pool, p_ds, &count); });
    return count;
}

CCSweepDAQ::CCSweepDAQ(QTXClient* p_client, CriticalSection* p_lock)
    : CCSweepDAQ(p_client, RESP_BUF_SIZE, p_lock)
{}

CCSweepDAQ::CCSweepDAQ(QTXClient* p_client, int respBufSize, CriticalSection* p_lock)
    : CCDAQ(p_client, new QTXCSweepDAQClass(kDaqInstance), respBufSize, p_lock)
{}

CCSweepDAQ::~CCSweepDAQ() = default;

int CCSweepDAQ::getNextDataset(SweepDataset* p_ds)
{
    return getOne(e_mcidaqFnGetNextDataset, p_ds);
}

int CCSweepDAQ::getLastDataset(SweepDataset* p_ds)
{
    return getOne(e_mcidaqFnGetLastDataset, p_ds);
}

int CCSweepDAQ::getDatasets(QTXDataPool* p_pool, SweepDataset* p_ds, int most)
{
    // The cast has to name the class the constructor created, because the template calls that
    // class's own respGetDatasets with the matching dataset type.
    return pooledBatch(static_cast<QTXCSweepDAQClass*>(getCls()), p_pool, p_ds, most);
}

CCTdDAQ::CCTdDAQ(QTXClient* p_client, CriticalSection* p_lock) : CCTdDAQ(p_client, RESP_BUF_SIZE, p_lock) {}

CCTdDAQ::CCTdDAQ(QTXClient* p_client, int respBufSize, CriticalSection* p_lock)
    : CCDAQ(p_client, new QTXCTdDAQClass(kDaqInstance), respBufSize, p_lock)
{}

CCTdDAQ::~CCTdDAQ() = default;

int CCTdDAQ::getNextDataset(TdDataset* p_ds)
{
    return getOne(e_mcidaqFnGetNextDataset, p_ds);
}

int CCTdDAQ::getLastDataset(TdDataset* p_ds)
{
    return getOne(e_mcidaqFnGetLastDataset, p_ds);
}

int CCTdDAQ::getDatasets(QTXDataPool* p_pool, TdDataset* p_ds, int most)
{
    return pooledBatch(static_cast<QTXCTdDAQClass*>(getCls()), p_pool, p_ds, most);
}

// --- arc records ---

CCArcDAQ::CCArcDAQ(QTXClient* p_client, CriticalSection* p_lock)
    : CCDAQ(p_client, new QTXCArcDAQClass(kDaqInstance), RESP_BUF_SIZE, p_lock)
{}

CCArcDAQ::~CCArcDAQ() = default;

int CCArcDAQ::getNextDataset(ArcFile* p_ds)
{
    return getOne(e_mcidaqFnGetNextDataset, p_ds);
}

int CCArcDAQ::getLastDataset(ArcFile* p_ds)
{
    return getOne(e_mcidaqFnGetLastDataset, p_ds);
}

int CCArcDAQ::getNumPending()
{
    // Pending arc records are simply the datasets of the instance, so an override of
    // getNumDatasets changes this result too.
    return getNumDatasets();
}
