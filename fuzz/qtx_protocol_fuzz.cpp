// Arbitrary bytes as a reply packet into every response decoder of the instrument's protocol classes:
// configuration (host, attenuators, sweep, arc, extended averaging, tracking, time domain), data
// acquisition (next, last and batches of datasets into a pool), triggers, component information, debug and
// features. Every caller's buffer is exactly as long as it claims, so a read or write past a payload or a
// buffer, or a text left without its terminator, is caught by the sanitizers.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "marncomm/source/MCPacket.h"
#include "marncomm/source/MCWire.h"
#include "qtx/client/QTXCArcCfgClass.h"
#include "qtx/client/QTXCAttnCfgClass.h"
#include "qtx/client/QTXCAvgExCfgClass.h"
#include "qtx/client/QTXCComponentInfoClass.h"
#include "qtx/client/QTXCDAQClass.h"
#include "qtx/client/QTXCDebugClass.h"
#include "qtx/client/QTXCFeatureClass.h"
#include "qtx/client/QTXCHostCfgClass.h"
#include "qtx/client/QTXCStdCfgClass.h"
#include "qtx/client/QTXCSweepCfgClass.h"
#include "qtx/client/QTXCTdCfgClass.h"
#include "qtx/client/QTXCTriggerClass.h"
#include "qtx/source/ArcFile.h"
#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdDataset.h"

namespace {

const int k_lengths[] = {0, 1, 2, 4, 15, 16, 47, 143, 144, 199, 200, 256};

// A caller's buffer of exactly len bytes, filled with a byte that is not a terminator.
std::unique_ptr<uint8_t[]> exactBuffer(int len)
{
    std::unique_ptr<uint8_t[]> buf(new uint8_t[static_cast<size_t>(len)]);
    if (len > 0)
        std::memset(buf.get(), 'Z', static_cast<size_t>(len));
    return buf;
}

// A text handed to a caller must end within the caller's buffer.
void checkTerminated(const uint8_t* buf, int len, uint8_t code)
{
    if (code != e_mcerrSuccess || len < 1)
        return;
    if (std::memchr(buf, 0, static_cast<size_t>(len)) == nullptr)
        __builtin_trap();
}

// textId: the attribute whose reply is a text (-1 for none).
void attributeReplies(MCCClass& cls, MCPacket& pk, int textId)
{
    static const int k_ids[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  32,
                                33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 100};
    for (int len : k_lengths) {
        for (int id : k_ids) {
            auto dst = exactBuffer(len);
            const uint8_t code = cls.respGetAttrib(pk, static_cast<uint8_t>(id), dst.get(), len);
            if (id == textId)
                checkTerminated(dst.get(), len, code);
            cls.respGetAttrib(pk, static_cast<uint8_t>(id), nullptr, len);
        }
    }
    cls.respSetAttrib(pk, 1);
    cls.respGetObjCopy(pk);
    cls.respSetObjCopy(pk);
}

// The dispatcher with a parameter of every size (not for the DAQ classes, whose execute replies take a
// dataset as the parameter).
void dispatch(MCCClass& cls, MCPacket& pk)
{
    for (int len : k_lengths) {
        auto param = exactBuffer(len < 2 ? 2 : len);
        cls.parseResp(pk, param.get(), len);
    }
}

void configClasses(MCPacket& pk)
{
    QTXCHostCfgClass host(1);
    QTXCAttnCfgClass attn(1);
    QTXCSweepCfgClass sweep(1);
    QTXCArcCfgClass arc(1, nullptr);
    QTXCAvgExCfgClass avg(1);
    QTXCStdCfgClass std(1);
    QTXCTdCfgClass td(1);
    QTXCConfigClass* const classes[] = {&host, &attn, &sweep, &arc, &avg, &std, &td};
    for (QTXCConfigClass* p_cls : classes) {
        attributeReplies(*p_cls, pk, -1);
        dispatch(*p_cls, pk);
    }
    // The host's text attributes into buffers of every size.
    for (int len : k_lengths)
        for (int id = 33; id <= 37; ++id) {
            auto dst = exactBuffer(len);
            const uint8_t code = host.respGetAttrib(pk, static_cast<uint8_t>(id), dst.get(), len);
            if (id != 35)
                checkTerminated(dst.get(), len, code);
        }
}

void daqClasses(MCPacket& pk)
{
    QTXDataPool pool;
    pool.allocate(4, StdDataset::calcSize(64));
    int count = 0;

    QTXCStdDAQClass stdCls(54, 1);
    StdDataset stdDs(64);
    stdCls.respGetNextDataset(pk, &stdDs);
    stdCls.respGetLastDataset(pk, &stdDs);
    stdCls.respGetDatasets(pk, &pool, &stdDs, &count);
    QTXDataset* p_std = &stdDs;
    for (int fn = 0; fn <= 9; ++fn)
        stdCls.respExecute(pk, static_cast<uint8_t>(fn), p_std, 0);
    stdCls.respClear(pk);
    attributeReplies(stdCls, pk, -1);

    QTXDataPool dsPool;
    dsPool.allocate(4, SweepDataset::calcSize(300));
    QTXCSweepDAQClass sweepCls(1);
    SweepDataset sweepDs(300);
    sweepCls.respGetNextDataset(pk, &sweepDs);
    sweepCls.respGetDatasets(pk, &dsPool, &sweepDs, &count);
    QTXCTdDAQClass tdCls(1);
    TdDataset tdDs(300);
    tdCls.respGetLastDataset(pk, &tdDs);
    tdCls.respGetDatasets(pk, &dsPool, &tdDs, &count);
    // A work dataset of another kind is refused before anything is read.
    sweepCls.respGetDatasets(pk, &dsPool, &tdDs, &count);

    QTXCArcDAQClass arcCls(1);
    ArcFile rec(ArcFile::MAX_SAMPLES);
    arcCls.respGetNextDataset(pk, &rec);
    arcCls.respGetLastDataset(pk, &rec);
    QTXDataset* p_rec = &rec;
    arcCls.respExecute(pk, 4, p_rec, 0);
}

void otherClasses(MCPacket& pk)
{
    QTXCThresholdTriggerClass thr(1);
    QTXCWaferTriggerClass wafer(1);
    QTXCStepTriggerClass step(1);
    QTXCComponentInfoClass info(1);
    QTXCDebugClass debug;
    QTXCFeatureClass feature(1);
    MCCClass* const triggers[] = {&thr, &wafer, &step};
    for (MCCClass* p_cls : triggers) {
        attributeReplies(*p_cls, pk, 5);
        dispatch(*p_cls, pk);
    }
    MCCClass* const others[] = {&info, &debug, &feature};
    for (MCCClass* p_cls : others) {
        attributeReplies(*p_cls, pk, -1);
        dispatch(*p_cls, pk);
    }
    // Text attributes of the component information and the features end within the caller's buffer.
    for (int len : k_lengths)
        for (int id = 1; id <= 3; ++id) {
            auto dst = exactBuffer(len);
            checkTerminated(dst.get(), len, info.respGetAttrib(pk, static_cast<uint8_t>(id), dst.get(), len));
            if (id == 1)
                checkTerminated(dst.get(), len, feature.respGetAttrib(pk, 1, dst.get(), len));
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 70000)
        return 0;
    const int n = static_cast<int>(size);
    // The bytes as a packet off the wire, in a buffer of exactly their size (at least the smallest packet):
    // the announced length when the buffer holds it, else as many bytes as there are.
    const int capacity = n < 10 ? 10 : n;
    std::vector<uint8_t> buf(static_cast<size_t>(capacity), 0);
    if (size > 0)
        std::memcpy(buf.data(), data, size);
    MCPacket pk(buf.data(), capacity);
    const int announced = n >= 2 ? getBE16(data) : 0;
    if (pk.setLength(announced) != e_mcerrSuccess)
        pk.setLength(n - 2);

    configClasses(pk);
    daqClasses(pk);
    otherClasses(pk);
    return 0;
}
