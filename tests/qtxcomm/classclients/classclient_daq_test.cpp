// The DAQ class clients against the stand-in host and its simulated receiver: the class-level
// settings, counts and clears, next and last datasets, batches of every mode checked against the
// configuration they were measured with, arc records, and batches that do not decode.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qtx/client/QTXCTypes.h"
#include "qtx/source/ArcFile.h"
#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx/source/TdDataset.h"
#include "qtx2gui/qtxcomm/CCConfig.h"
#include "qtx2gui/qtxcomm/CCDAQ.h"
#include "qtx2gui/qtxcomm/CCSupervisor.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/SimReceiver.h"
#include "qtx2host/lib/SimSignals.h"
#include "qtxcomm/classclients/ClassClientFixture.h"
#include "support/ReplyTimeout.h"

namespace cctest {
namespace {

// Passed to supervisor.start() to choose the measurement. The datasets must then be fetched with
// the DAQ client of the same kind.
constexpr uint8_t kRunSweep = 2;
constexpr uint8_t kRunTracking = 5;
constexpr uint8_t kRunTd = 6;

using DaqClientTest = ClassClientTest;

// Sizes the buffer from size(), then cuts it to the length serialize() reports, so no unused bytes
// are left at the end to shift the next dataset in a batch.
template <class DS>
Bytes wireOf(DS& ds)
{
    Bytes out(static_cast<size_t>(ds.size()));
    out.resize(static_cast<size_t>(ds.serialize(out.data(), static_cast<int>(out.size()))));
    return out;
}

// A complete tracking dataset of n records whose status word is its name.
Bytes trackingWire(uint32_t name, int n)
{
    StdDataset ds(static_cast<uint16_t>(n));
    ds.allocate(n, true);
    for (int i = 0; i < n; ++i) {
        // Zeroed first, so the fields not set here have known values on the wire.
        StdRecord rec{};
        rec.fundamental = 1;
        rec.harmonic = static_cast<uint8_t>(i + 1);
        rec.state = 1;
        // Each record is a multiple of 13.56 MHz matching its harmonic number: i = 2 gives
        // harmonic 3 at 40680000.
        rec.frequency = 13560000u * static_cast<uint32_t>(i + 1);
        ds.addRecord(&rec);
    }
    // The status survives the trip over the wire, so a test can tell which dataset of a batch
    // reached the pool.
    ds.setStatus(name);
    return wireOf(ds);
}

// A sweep dataset of n points whose status word is its name.
Bytes sweepWire(uint32_t name, int n)
{
    SweepDataset ds(n);
    for (int i = 0; i < n; ++i) {
        DsPoint pt{};
        pt.x = 1000000u + static_cast<uint32_t>(i);
        ds.addPoint(&pt);
    }
    // The same word reads back through getSweepNum() on a sweep dataset.
    ds.setStatus(name);
    return wireOf(ds);
}

// A batch reply's payload: the count, then the datasets back to back.
Bytes batchOf(const std::vector<Bytes>& datasets)
{
    // Braces make a vector holding one byte, the count; parentheses would make that many zero
    // bytes. A single byte limits a batch to 255 datasets.
    Bytes out{static_cast<uint8_t>(datasets.size())};
    for (const Bytes& ds : datasets) {
        // No length is put between datasets, so the start of each one is known only once the one
        // before it has been decoded.
        out.insert(out.end(), ds.begin(), ds.end());
    }
    return out;
}

TEST_F(DaqClientTest, ClassSettingsAreClassLevelAndCountsAddressTheInstance)
{
    CCDAQ daq(client(), 26000, &lock_);
    daq.setActiveDataInst(3);
    daq.setMethod(0);
    daq.setSamplePeriod(250);
    {
        CriticalSectionGuard hold(host_->state().lock());
        const HostDaqClassRecord& rec = host_->state().instrument().daqClass();
        // The host's record is checked directly first, so that the later read through refresh()
        // tests the reading side on its own.
        EXPECT_EQ(3, rec.activeDataInst);
        EXPECT_EQ(0, rec.method);
        EXPECT_EQ(250u, rec.samplePeriodMs);
    }
    daq.refresh();
    EXPECT_EQ(0, daq.getMethod());
    EXPECT_EQ(250u, daq.getSamplePeriod());

    CCSupervisor supervisor(client(), &lock_);
    supervisor.start(kRunTracking);
    // The status is a set of bits, so only the running bit is compared and others may be set.
    EXPECT_EQ(SimReceiver::DAQ_RUNNING, daq.getStatus() & SimReceiver::DAQ_RUNNING);
    supervisor.stop();

    CCStdTrkDAQ tracking(client(), &lock_);
    // Discards the commands from the setup above, leaving just the two reads to be counted.
    host_->clearReceived();
    tracking.getNumDatasets();
    daq.getStatus();
    const std::vector<Bytes> sent = commands();
    ASSERT_EQ(2u, sent.size());
    // The count goes to the tracking class, instance 1. The status goes to the general DAQ class
    // with instance 0, which addresses the class itself.
    EXPECT_EQ((Bytes{e_mcsvcGetAttrib, e_qtxclsStdDAQ, 1, e_mcidaqNumDatasets}), sent[0]);
    EXPECT_EQ((Bytes{e_mcsvcGetAttrib, e_mcclsDAQ, 0, e_mccdaqStatus}), sent[1]);
}

TEST_F(DaqClientTest, TrackingDatasetsCarryTheConfiguredTones)
{
    CCStdTrkConfig cfg(client(), &lock_);
    cfg.getCfg().setAttr(trackingPlan());
    cfg.setObjCopy();
    const int tones = cfg.getCfg().getNumTones();
    // Stops here on a mismatch, because the pool slots and both datasets below are sized by the
    // number of tones.
    ASSERT_EQ(7, tones);

    CCSupervisor supervisor(client(), &lock_);
    supervisor.start(kRunTracking);
    // A dataset falls due every 50 on the host's clock, so 250 gives exactly five without any real
    // waiting.
    host_->advanceClock(5 * 50);

    CCStdTrkDAQ daq(client(), &lock_);
    EXPECT_EQ(5, daq.getNumDatasets());
    QTXDataPool pool;
    // Each slot holds one serialized dataset of this many tones. Sixteen slots, and a request for
    // 16, leave the five waiting datasets as the only limit.
    ASSERT_TRUE(pool.allocate(16, StdDataset::calcSize(tones)));
    StdDataset staging(static_cast<uint16_t>(tones));
    // Starts at a value no batch can give, so the check shows that the call wrote it.
    int count = -1;
    EXPECT_EQ(e_mcerrSuccess, daq.getDatasets(&pool, &staging, &count, 16));
    EXPECT_EQ(5, count);
    ASSERT_EQ(5, pool.getCount());

    StdDataset ds(static_cast<uint16_t>(tones));
    // Empties the pool in turn. Afterwards ds still holds the last dataset taken, which the
    // findRecord() checks rely on.
    while (pool.get(&ds)) {
        ASSERT_EQ(tones, ds.getCount());
        for (int i = 0; i < tones; ++i) {
            const StdRecord& r = *ds.getRecord(i);
            SCOPED_TRACE(i);
            // Records number fundamental, harmonic and state from 1, while getToneFreq() counts
            // from 0. Fundamental 1, harmonic 3 becomes 0 and 2. The intermod is a signed order
            // and is passed unchanged.
            EXPECT_EQ(cfg.getCfg().getToneFreq(r.fundamental - 1, r.harmonic - 1, r.intermod, r.state - 1),
                      r.frequency);
            EXPECT_GT(r.voltage, 0.0f);
        }
    }
    EXPECT_NE(nullptr, ds.findRecord(1, 3, 0, 1));  // 40.68 MHz
    EXPECT_NE(nullptr, ds.findRecord(1, 1, -1, 1));  // 13.56 - 2 MHz
    EXPECT_NE(nullptr, ds.findRecord(2, 2, 0, 1));  // 4 MHz

    // Next takes the oldest, last reads the newest and leaves it.
    host_->advanceClock(3 * 50);
    // The batch removed the first five from the host, so only the three new ones count.
    EXPECT_EQ(3, daq.getNumDatasets());
    EXPECT_EQ(1, daq.getNextDataset(&ds));
    EXPECT_EQ(tones, ds.getCount());
    EXPECT_EQ(2, daq.getNumDatasets());
    EXPECT_EQ(1, daq.getLastDataset(&ds));
    EXPECT_EQ(2, daq.getNumDatasets());
    daq.clear();
    EXPECT_EQ(0, daq.getNumDatasets());
    // With nothing waiting the host refuses, so the caller gets an exception and not a result of
    // 0.
    EXPECT_EQ(e_mcerrNoData, hostRefusal([&] { daq.getNextDataset(&ds); }));
    supervisor.stop();
}

TEST_F(DaqClientTest, SweepDatasetsCoverTheConfiguredSweep)
{
    CCSweepConfig cfg(client(), &lock_);
    cfg.getObjCopy();
    // A reference into the client, so the settings below are what setObjCopy() sends.
    SweepCfgObj& sweep = cfg.getCfg();
    sweep.setStepMode(e_qtxStepModeLinear);
    // Continuous sweeping is off, so the long clock advance below still yields one sweep and the
    // dataset count is fixed.
    sweep.setCont(0);
    sweep.setStartFreq(1000000);
    // Both ends are measured: 599 steps of 1000 give 600 points, which split into two segments of
    // 300.
    sweep.setStopFreq(1000000 + 599 * 1000);
    sweep.setStepFreq(1000);
    cfg.setObjCopy();
    ASSERT_EQ(600u, sweep.getNumSweepPts());
    ASSERT_EQ(2, sweep.getNumSegments());

    CCSupervisor supervisor(client(), &lock_);
    supervisor.start(kRunSweep);
    host_->advanceClock(2000);

    CCSweepDAQ daq(client(), &lock_);
    QTXDataPool pool;
    ASSERT_TRUE(pool.allocate(8, SweepDataset::calcSize(300)));
    SweepDataset staging(300);
    // Unlike the tracking client, this one returns the number of datasets and raises on failure.
    EXPECT_EQ(2, daq.getDatasets(&pool, &staging, 8));
    SweepDataset ds(300);
    for (int block = 0; block < 2; ++block) {
        ASSERT_TRUE(pool.get(&ds));
        ASSERT_EQ(300, ds.getCount());
        for (int i = 0; i < 300; ++i) {
            // The frequency runs on from one block to the next: the first point of block 1 is
            // number 300, at 1300000.
            EXPECT_EQ(1000000u + static_cast<uint32_t>(block * 300 + i) * 1000u, ds.getPoint(i)->x);
        }
    }
    supervisor.stop();
}

TEST_F(DaqClientTest, TimeDomainDatasetsCoverTheCapture)
{
    CCTdConfig cfg(client(), &lock_);
    cfg.getObjCopy();
    cfg.getCfg().setCont(0);
    cfg.getCfg().setTimeScale(300);
    cfg.setObjCopy();
    const int points = cfg.getCfg().getNumPts();
    const int segments = cfg.getCfg().getNumSegments();
    // A capture that fitted in one dataset would not test how the time axis continues across
    // segments.
    ASSERT_GT(segments, 1);

    CCSupervisor supervisor(client(), &lock_);
    supervisor.start(kRunTd);
    host_->advanceClock(2000);

    CCTdDAQ daq(client(), &lock_);
    QTXDataPool pool;
    // One slot more than expected, with a request for 255, so a surplus dataset would show up in
    // the result.
    ASSERT_TRUE(pool.allocate(segments + 1, TdDataset::calcSize(300)));
    TdDataset staging(300);
    EXPECT_EQ(segments, daq.getDatasets(&pool, &staging, 255));
    TdDataset ds(300);
    // Counts points over the whole capture and is not reset per dataset, because simTdTimeNs()
    // takes the position in the capture. The inner loop uses each dataset's own count, so a
    // shorter last segment is handled too.
    int n = 0;
    while (pool.get(&ds)) {
        for (int i = 0; i < ds.getCount(); ++i, ++n) {
            ASSERT_EQ(simTdTimeNs(n), ds.getPoint(i)->x) << n;
        }
    }
    EXPECT_EQ(points, n);
    supervisor.stop();
}

TEST_F(DaqClientTest, ArcRecordsArePendingUntilRead)
{
    CCArcDAQ arc(client(), &lock_);
    EXPECT_EQ(0, arc.getNumPending());
    const uint16_t id = host_->injectArcRecord("Arc<1>Host");
    EXPECT_EQ(1, arc.getNumPending());
    ArcFile rec(2048);
    EXPECT_EQ(1, arc.getLastDataset(&rec));
    EXPECT_EQ(id, rec.getArcId());
    EXPECT_EQ(1, arc.getNumPending());
    // Emptied so that the id checked next must come from the second read and not be left over from
    // the first.
    rec.clear();
    EXPECT_EQ(1, arc.getNextDataset(&rec));
    EXPECT_EQ(id, rec.getArcId());
    EXPECT_STREQ("Arc<1>Host", rec.getHeader().description);
    EXPECT_GT(rec.getCount(), 0);
    // Reading the last record left it pending; taking the next one removes it.
    EXPECT_EQ(0, arc.getNumPending());
}

TEST_F(DaqClientTest, BatchArgumentsAreCheckedBeforeAnythingIsSent)
{
    CCStdTrkDAQ tracking(client(), &lock_);
    CCSweepDAQ sweep(client(), &lock_);
    QTXDataPool pool;
    ASSERT_TRUE(pool.allocate(4, SweepDataset::calcSize(300)));
    StdDataset std(8);
    SweepDataset ds(300);
    int count = -1;
    // A batch size of 0 returns 0 and still resets the count, so a caller never sees the -1 it
    // started with.
    EXPECT_EQ(0, tracking.getDatasets(&pool, &std, &count, 0));
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, tracking.getDatasets(&pool, &std, nullptr, 4));
    EXPECT_EQ(0, tracking.getDatasets(nullptr, &std, &count, 4));
    EXPECT_EQ(0, tracking.getTrigDatasets(&pool, nullptr, &count, 4));
    EXPECT_EQ(0, sweep.getDatasets(&pool, &ds, -1));
    EXPECT_EQ(0, sweep.getDatasets(&pool, nullptr, 4));
    EXPECT_EQ(0, sweep.getNextDataset(nullptr));
    // Covers all the calls above at once: a null pool, dataset or count, or a size below 1, ends
    // before a command is built.
    EXPECT_TRUE(commands().empty());

    // A request above the 16-bit parameter asks for the most it can.
    EXPECT_EQ(0, sweep.getDatasets(&pool, &ds, 70000));
    // The result is ignored; the call is made for its command, which differs from a plain batch in
    // the function byte and sends 3 with the high byte first.
    tracking.getTrigDatasets(&pool, &std, &count, 3);
    const std::vector<Bytes> sent = commands();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ((Bytes{e_mcsvcExecute, e_qtxclsSweepDAQ, 1, e_mcidaqFnGetDatasets, 0xFF, 0xFF}), sent[0]);
    EXPECT_EQ((Bytes{e_mcsvcExecute, e_qtxclsStdDAQ, 1, e_qtxStdDaqFnGetTrigDatasets, 0x00, 0x03}), sent[1]);
}

TEST_F(DaqClientTest, TrackingBatchesReturnACodeWhereTheOthersRaise)
{
    CCStdTrkDAQ tracking(client(), &lock_);
    CCSweepDAQ sweep(client(), &lock_);
    QTXDataPool pool;
    ASSERT_TRUE(pool.allocate(4, SweepDataset::calcSize(300)));
    StdDataset std(8);
    SweepDataset ds(300);
    int count = -1;

    // A refusal keeps the host's code; a local failure is 0 with its cause in the client.
    host_->nakNext(18);
    EXPECT_EQ(18, tracking.getDatasets(&pool, &std, &count, 4));
    EXPECT_EQ(0, count);
    host_->nakNext(23);
    EXPECT_EQ(23, tracking.getTrigDatasets(&pool, &std, &count, 4));
    host_->nakNext(18);
    // The same refusal as for the tracking client, but here it arrives as an exception.
    EXPECT_EQ(18, hostRefusal([&] { sweep.getDatasets(&pool, &ds, 4); }));

    const replytimeout::Shortened shortTimeout(300);
    host_->stallNext(1);
    // Bad arguments return 0 as well, so the code alone does not show what happened. The cause has
    // to be read from getLastFailure(), whose text includes the shortened timeout.
    EXPECT_EQ(0, tracking.getDatasets(&pool, &std, &count, 4));
    EXPECT_EQ(0, pool.getCount());
    EXPECT_EQ("No reply within 300 ms.", client()->getLastFailure());
}

TEST_F(DaqClientTest, ABatchStopsAtTheFirstDatasetThatDoesNotDecode)
{
    // The middle dataset holds more than the staging dataset can take: it does not decode, and the
    // one after it must not be read from the wrong place.
    script(e_qtxclsStdDAQ).onExecute = [](HostCall& c) {
        // With room for two records in the staging dataset, the first and third would fit and the
        // second, with three, does not.
        const Bytes b = batchOf({trackingWire(0xA1, 2), trackingWire(0xA2, 3), trackingWire(0xA3, 2)});
        c.reply.putBytes(b.data(), static_cast<int>(b.size()));
        return e_mcerrSuccess;
    };
    script(e_qtxclsSweepDAQ).onExecute = [](HostCall& c) {
        // The same pattern for points: 5, 20 and 5 against a staging dataset of 10.
        const Bytes b = batchOf({sweepWire(0xB1, 5), sweepWire(0xB2, 20), sweepWire(0xB3, 5)});
        c.reply.putBytes(b.data(), static_cast<int>(b.size()));
        return e_mcerrSuccess;
    };

    CCStdTrkDAQ tracking(client(), &lock_);
    QTXDataPool trackingPool;
    // Eight slots for three datasets, so it is the decoding that ends the batch and not a full
    // pool.
    ASSERT_TRUE(trackingPool.allocate(8, StdDataset::calcSize(2)));
    StdDataset std(2);
    int count = -1;
    EXPECT_EQ(e_mcerrInvalidLength, tracking.getDatasets(&trackingPool, &std, &count, 8));
    // The code and the count are both meaningful here: the batch failed, yet the one dataset
    // before the failure was delivered and stays in the pool.
    EXPECT_EQ(1, count);
    ASSERT_EQ(1, trackingPool.getCount());
    StdDataset first(2);
    ASSERT_TRUE(trackingPool.get(&first));
    EXPECT_EQ(0xA1u, first.getStatus());

    CCSweepDAQ sweep(client(), &lock_);
    QTXDataPool sweepPool;
    ASSERT_TRUE(sweepPool.allocate(8, SweepDataset::calcSize(10)));
    SweepDataset ds(10);
    // The exception takes the place of the returned number, so the caller learns from the pool
    // itself how many datasets arrived before the failure.
    EXPECT_EQ(e_mcerrInvalidLength, localFailure([&] { sweep.getDatasets(&sweepPool, &ds, 8); }));
    ASSERT_EQ(1, sweepPool.getCount());
    SweepDataset pooled(10);
    ASSERT_TRUE(sweepPool.get(&pooled));
    // Shows that the pooled dataset is the first of the batch and not the third, which would also
    // have fitted.
    EXPECT_EQ(0xB1u, pooled.getSweepNum());
}

}  // namespace
}  // namespace cctest
