// The supervisor and the DAQ classes on the wire: runs started the way the client starts them,
// datasets polled the way it polls them, decoded with the client's dataset classes.
#include <gtest/gtest.h>

#include <cmath>

#include "qtx/source/ArcFile.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx/source/TdDataset.h"
#include "tools/qtx2host/InstrumentFixture.h"

namespace {

using DaqTest = InstrumentTest;

// Decodes a get-datasets payload: the count byte, then the datasets back to back.
template <class Dataset>
std::vector<std::unique_ptr<Dataset>> decodeBatch(const Bytes& payload, int capacity)
{
    std::vector<std::unique_ptr<Dataset>> out;
    // An ASSERT macro returns without a value, so it does not compile in a function that returns a
    // vector. The failure is recorded with EXPECT and the function leaves by hand, before
    // payload[0] would read past an empty payload.
    EXPECT_FALSE(payload.empty());
    if (payload.empty()) {
        return out;
    }
    // Byte 0 is the count, so the first dataset starts at offset 1. From there pos moves by what
    // deserialize reports as consumed, because the length varies with the content: a tracking
    // dataset of 3 records takes 136 bytes, one of 10 records 318.
    size_t pos = 1;
    for (int i = 0; i < payload[0]; ++i) {
        // The capacity is the number of records or points the object is built to take: the tests
        // pass 255 for tracking datasets and 300 for sweep and time-domain blocks.
        auto ds = std::make_unique<Dataset>(capacity);
        const int n = ds->deserialize(payload.data() + pos, static_cast<int>(payload.size() - pos));
        EXPECT_GT(n, 0) << "dataset " << i;
        // Without a length there is no offset for the next dataset, so decoding ends here. The
        // caller gets the datasets decoded so far, and the size check after the loop normally
        // fails too, since pos stays short of the end.
        if (n <= 0) {
            break;
        }
        pos += static_cast<size_t>(n);
        out.push_back(std::move(ds));
    }
    // This catches a count byte that is too low and a dataset form longer than its decoder reads.
    // An empty batch, the single byte 0, passes: its size and pos are both 1.
    EXPECT_EQ(payload.size(), pos) << "bytes after the announced datasets";
    return out;
}

std::vector<std::unique_ptr<StdDataset>> decodeTracking(const Bytes& payload)
{
    return decodeBatch<StdDataset>(payload, 255);
}

int64_t micros(const TimeVal& tv)
{
    // The seconds are widened before the multiplication. A time in 2021 is about 1.6e15
    // microseconds, far beyond 32 bits, and tv_sec may be a 32-bit type.
    return static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

// A row is compared with the record at the same index, so the order of the rows is part of the
// expectation. f, h, m and s stand against the record's fundamental, harmonic, intermod and state.
struct ExpectedRecord {
    uint8_t f;
    uint8_t h;
    int8_t m;
    uint8_t s;
    uint32_t hz;
    // True where the reported frequency may deviate from hz by 20 ppm, false where it must equal
    // hz exactly.
    bool tracked;
};

// The clock is set first, then the tracking configuration, and only then the run is started, so
// that the time stamps and the record layout of the datasets can be predicted in full.
TEST_F(DaqTest, TrackingDatasetsCarryEveryConfiguredToneAtItsFrequency)
{
    const MCT_DateAndTime set = {2021, 4, 20, 15, 30, 7, 0, 0};
    uint8_t dt[16];
    writeDateAndTime(dt, sizeof(dt), &set);
    ASSERT_EQ(e_mcpktACK, setAttr(e_qtxclsHostCfg, 1, e_qtxHostDateTime, Bytes(dt, dt + 16)).type());
    StdCfgObj cfg(twoFundamentals());
    ASSERT_EQ(e_mcpktACK, setCopy(e_qtxclsStdCfg, 1, packetOf(cfg)).type());
    ASSERT_EQ(e_mcpktACK, setAttr(e_mcclsDAQ, 0, e_mccdaqActiveDataInst, {2}).type());
    startRun(5);
    // The configuration gives a dataset every 50 ms, so five fall due. The exact time comparison
    // below relies on the clock moving by precisely this amount after the date was set.
    host_->advanceClock(5 * 50);

    // Fundamental 1 is 13.56 MHz with harmonics at 2 and 3 times that. The intermodulation rows
    // lie one step of 2 MHz, the frequency of fundamental 2, to either side: 13.56 - 2 = 11.56 and
    // 13.56 + 2 = 15.56 MHz. Fundamental 2 has two states, at 2.0 and 2.1 MHz, with two harmonics
    // in each.
    const ExpectedRecord expected[] = {
        {1, 1, 0, 1, 13560000, false},  {1, 2, 0, 1, 27120000, false}, {1, 3, 0, 1, 40680000, false},
        {1, 1, -1, 1, 11560000, false}, {1, 1, 1, 1, 15560000, false}, {2, 1, 0, 1, 2000000, true},
        {2, 2, 0, 1, 4000000, true},    {2, 1, 0, 2, 2100000, true},   {2, 2, 0, 2, 4200000, true},
    };
    // The table must match the configuration object before the datasets are judged by it. A
    // changed twoFundamentals() then fails here and not in the middle of the record loop.
    ASSERT_EQ(static_cast<int>(std::size(expected)), cfg.getNumRecords());

    // More datasets are requested than are waiting; the reply carries the five that are there and
    // does not wait for others.
    const auto datasets = decodeTracking(getDatasets(e_qtxclsStdDAQ, 1, 255));
    ASSERT_EQ(5u, datasets.size());
    for (size_t d = 0; d < datasets.size(); ++d) {
        SCOPED_TRACE(d);
        StdDataset& ds = *datasets[d];
        EXPECT_EQ(0u, ds.getStatus());
        EXPECT_EQ(1, ds.getHdrByte(1));
        // The host's time values count the local time the client set as UTC.
        EXPECT_EQ(int64_t{1618932607} * 1000000 + 50000 * static_cast<int64_t>(d + 1),
                  micros(ds.getTimeVal()));
        // The time stamp packs date and time as decimal digits: 20 April 2021 is 20210420 and
        // 15:30:07 is 153007. The fractions of a second are not in these two words, so all five
        // datasets share them.
        const MCT_Timestamp ts = ds.getTimestamp();
        EXPECT_EQ(20210420u, ts.date);
        EXPECT_EQ(153007u, ts.time);
        // This has to be an ASSERT, because the loop below takes the records by index.
        ASSERT_EQ(std::size(expected), ds.getCount());
        for (size_t i = 0; i < std::size(expected); ++i) {
            const ExpectedRecord& e = expected[i];
            SCOPED_TRACE(i);
            const StdRecord* rec = ds.getRecord(static_cast<int>(i));
            ASSERT_NE(nullptr, rec);
            // Comparing vectors of int reports the four fields in one failure and prints them as
            // numbers; as uint8_t and int8_t they would be printed as characters.
            EXPECT_EQ((std::vector<int>{e.f, e.h, e.m, e.s}),
                      (std::vector<int>{rec->fundamental, rec->harmonic, rec->intermod, rec->state}));
            if (e.tracked) {
                // 20 ppm is 40 Hz at 2 MHz and 84 Hz at 4.2 MHz, far less than the 100 kHz between
                // the two states of fundamental 2. A record with the wrong state's frequency
                // therefore cannot pass.
                EXPECT_NEAR(static_cast<double>(e.hz), rec->frequency, e.hz * 20e-6);
            } else {
                EXPECT_EQ(e.hz, rec->frequency);
            }
            // A 50-ohm load with a little mismatch.
            ASSERT_GT(rec->current, 0.0f);
            // The current was asserted to be above zero, so the division is valid. The ratio may
            // lie between 42 and 58 ohms.
            EXPECT_NEAR(50.0, rec->voltage / rec->current, 8.0);
            EXPECT_LT(std::fabs(rec->phase), 0.2f);
            EXPECT_GT(rec->voltage, 0.5f);
        }
        // The harmonics lie below their fundamental.
        EXPECT_LT(ds.findRecord(1, 2, 0, 1)->voltage, ds.findRecord(1, 1, 0, 1)->voltage / 2);
        // The first harmonic of fundamental 1 is expected to have a relative phase of exactly
        // zero, not merely a small one.
        EXPECT_EQ(0.0f, ds.findRecord(1, 1, 0, 1)->relPhase);
    }
    // All taken: nothing is left until the next dataset falls due.
    EXPECT_EQ(Bytes{0}, getDatasets(e_qtxclsStdDAQ, 1, 255));
    // The count is a 16-bit attribute, unlike the single count byte in front of a batch. It must
    // agree with the empty batch just received.
    EXPECT_EQ(be16(0), ok(getAttr(e_qtxclsStdDAQ, 1, e_mcidaqNumDatasets)));
    // One more period of 50 ms makes one more dataset wait, which shows that the run goes on after
    // its datasets were taken.
    host_->advanceClock(50);
    EXPECT_EQ(be16(1), ok(getAttr(e_qtxclsStdDAQ, 1, e_mcidaqNumDatasets)));
}

TEST_F(DaqTest, BatchesStopAtWhatTheClientsBufferHolds)
{
    // Ten records of 26 bytes: a dataset of 318 bytes. The client asks for (26000 - 60) / 250 = 103
    // datasets, which would take 32755 bytes; its buffer holds 26000.
    StdCfgAttr a = twoFundamentals();
    // Five bits select five harmonics. With the intermodulation products off and one state per
    // fundamental, two fundamentals give the 10 records on which the byte counts of this test
    // rest.
    a.Fundamentals[0].HarmSel = 0x1F;
    a.Fundamentals[0].IMSel = 0;
    a.Fundamentals[1].HarmSel = 0x1F;
    a.Fundamentals[1].MeasMode = 0;
    a.DataUpdateRate = 10;
    StdCfgObj cfg(a);
    ASSERT_EQ(10, cfg.getNumRecords());
    ASSERT_EQ(e_mcpktACK, setCopy(e_qtxclsStdCfg, 1, packetOf(cfg)).type());
    startRun(5);
    // 200 periods of 10 ms leave 200 datasets waiting, more than the 103 requested. Only the
    // buffer size can then limit the reply.
    host_->advanceClock(200 * 10);

    const Reply r = exec(e_qtxclsStdDAQ, 1, e_mcidaqFnGetDatasets, be16(103));
    // The wire size is that of the whole reply and not just of its payload, since the whole reply
    // has to fit into the client's buffer.
    EXPECT_LE(r.wire.size(), 26000u);
    // 81 datasets take 1 + 81 * 318 = 25759 bytes. An 82nd would make 26077 and no longer fit into
    // 26000.
    ASSERT_EQ(81, ok(r).at(0));
    EXPECT_EQ(81u, decodeTracking(ok(r)).size());
    // Datasets that did not fit are kept for the next request and not dropped: 200 - 81 = 119.
    EXPECT_EQ(be16(119), ok(getAttr(e_qtxclsStdDAQ, 1, e_mcidaqNumDatasets)));

    // A client with a 4000-byte buffer gets what fits into it.
    auto small = connect();
    // The first member of MCT_Connection is the buffer size this client announces at login. The
    // host must apply the limit of the client that asks, not one limit for the connections
    // together.
    const uint8_t smallInst = small->logIn(MCT_Connection{4000, 1000, 0, 0, 0, 0, 0, 0}, guiIdentity());
    const Reply few =
        send(*small, smallInst, e_mcsvcExecute, e_qtxclsStdDAQ, 1, e_mcidaqFnGetDatasets, be16(255));
    EXPECT_LE(few.wire.size(), 4000u);
    // 12 datasets take 1 + 12 * 318 = 3817 bytes; a 13th would make 4135, more than 4000.
    EXPECT_EQ(12, few.payload().at(0));
}

// The limit tested here is the count byte, which can hold no more than 255. All 300 waiting
// datasets would take 1 + 300 * 136 = 40801 bytes, so this client's buffer is no obstacle.
TEST_F(DaqTest, GetDatasetsGivesAtMost255)
{
    // The factory configuration's datasets (3 records, 136 bytes) to a client with a 65535-byte buffer.
    auto big = connect();
    const uint8_t bigInst = big->logIn(MCT_Connection{65535, 1000, 0, 0, 0, 0, 0, 0}, guiIdentity());
    startRun(5);
    host_->advanceClock(300 * 100);
    const Reply r = send(*big, bigInst, e_mcsvcExecute, e_qtxclsStdDAQ, 1, e_mcidaqFnGetDatasets, be16(1000));
    EXPECT_EQ(255u, decodeTracking(r.payload()).size());
    // The fixture's own client asks for the count after the other client took 255 of the 300. It
    // sees 45, because the waiting datasets form one queue that the clients share.
    EXPECT_EQ(be16(45), ok(getAttr(e_qtxclsStdDAQ, 1, e_mcidaqNumDatasets)));
}

// Last reads the newest dataset and leaves it in the queue, next takes the oldest one out, and
// clear empties the queue. The count after each step tells the three apart.
TEST_F(DaqTest, NextLastAndClear)
{
    startRun(5);
    host_->advanceClock(3 * 100);  // the factory configuration: a dataset every 100 ms
    StdDataset last(255);
    const Bytes newest = ok(exec(e_qtxclsStdDAQ, 1, e_mcidaqFnGetLastDataset));
    ASSERT_GT(last.deserialize(newest.data(), static_cast<int>(newest.size())), 0);
    EXPECT_EQ(be16(3), ok(getAttr(e_qtxclsStdDAQ, 1, e_mcidaqNumDatasets)));

    StdDataset first(255);
    const Reply next = exec(e_qtxclsStdDAQ, 1, e_mcidaqFnGetNextDataset);
    EXPECT_EQ(1, next.instance());
    // The reply to next is a bare dataset without a count byte, so decoding starts at offset 0 and
    // must consume the whole payload.
    EXPECT_EQ(static_cast<int>(next.payload().size()),
              first.deserialize(next.payload().data(), static_cast<int>(next.payload().size())));
    // The datasets were due at 100, 200 and 300 ms. The newest and the oldest lie 300 - 100 = 200
    // ms apart, which proves that the two functions read opposite ends of the queue.
    EXPECT_EQ(200000, micros(last.getTimeVal()) - micros(first.getTimeVal()));
    EXPECT_EQ(be16(2), ok(getAttr(e_qtxclsStdDAQ, 1, e_mcidaqNumDatasets)));

    const Reply cleared = exec(e_qtxclsStdDAQ, 1, e_mcidaqFnClear);
    EXPECT_EQ(e_mcpktReply, cleared.type());
    EXPECT_EQ(be16(0), ok(getAttr(e_qtxclsStdDAQ, 1, e_mcidaqNumDatasets)));
    // An empty queue is answered with a refusal here, whereas get-datasets answers it with a count
    // of 0.
    EXPECT_EQ(e_mcerrNoData, exec(e_qtxclsStdDAQ, 1, e_mcidaqFnGetNextDataset).nak());
    EXPECT_EQ(e_mcerrNoData, exec(e_qtxclsStdDAQ, 1, e_mcidaqFnGetLastDataset).nak());

    // Stopped, the receiver measures nothing more; what it holds stays readable.
    host_->advanceClock(100);
    // The 100 ms before the stop left one dataset in the emptied queue. It must still be the only
    // one after another second, in which a running receiver would have added ten.
    EXPECT_EQ(e_mcpktReply, exec(e_mcclsSupervisor, 0, e_mccsupFnStop).type());
    host_->advanceClock(1000);
    EXPECT_EQ(be16(1), ok(getAttr(e_qtxclsStdDAQ, 1, e_mcidaqNumDatasets)));
    EXPECT_EQ(Bytes{0}, ok(getAttr(e_mcclsSupervisor, 0, e_mccsupIsRunning)));
}

TEST_F(DaqTest, SweepBlocksCoverTheConfiguredRangeInBlocksOf300Points)
{
    SweepCfgObj sweep;  // 1 MHz to 100 MHz by 100 kHz: 991 points, 4 blocks
    // (100 MHz - 1 MHz) / 100 kHz + 1 = 991 points, that is 3 * 300 + 91.
    ASSERT_EQ(4, sweep.getNumSegments());
    ASSERT_EQ(e_mcpktACK, setCopy(e_qtxclsSweepCfg, 1, packetOf(sweep)).type());
    startRun(2);
    host_->advanceClock(1000);

    std::vector<std::unique_ptr<SweepDataset>> blocks;
    // At most 10 polls are made, so a host that delivers nothing fails the count check below and
    // does not hang the test. An empty batch just uses up a poll.
    for (int polls = 0; polls < 10 && blocks.size() < 4; ++polls) {
        // Two blocks are requested at a time but no more than are still missing: 2, then 2 again
        // when the first poll was answered in full.
        const uint16_t want = static_cast<uint16_t>(std::min<size_t>(2, 4 - blocks.size()));
        for (auto& b : decodeBatch<SweepDataset>(getDatasets(e_qtxclsSweepDAQ, 1, want), 300)) {
            blocks.push_back(std::move(b));
        }
    }
    ASSERT_EQ(4u, blocks.size());
    uint32_t n = 0;
    float atPeak = 0.0f;
    float farAway = 0.0f;
    for (size_t b = 0; b < blocks.size(); ++b) {
        SCOPED_TRACE(b);
        SweepDataset& ds = *blocks[b];
        EXPECT_EQ(b < 3 ? 300 : 91, ds.getCount());
        EXPECT_EQ((std::vector<int>{4, 5, 6}),
                  (std::vector<int>{ds.getUnits(0), ds.getUnits(1), ds.getUnits(2)}));
        // n counts on across the blocks while i starts again in each. The frequency check thus
        // also covers the seams: block 1 must begin with n = 300 at 31 MHz, and a lost, repeated
        // or swapped block fails at its first point.
        for (int i = 0; i < ds.getCount(); ++i, ++n) {
            const DsPoint& p = ds.getPointPtr()[i];
            ASSERT_EQ(1000000u + n * 100000u, p.x);
            // Frequencies on the 100 kHz grid are integers and can be compared for equality. 13.6
            // MHz is the grid point nearest to 13.56 MHz and falls on n = 126; 80 MHz is n = 790,
            // in the third block.
            if (p.x == 13600000) {
                atPeak = p.value1;
            }
            if (p.x == 80000000) {
                farAway = p.value1;
            }
            // The ratio must hold at the weak points too, so value1 and value2 have to fall off
            // together away from the peak.
            EXPECT_NEAR(50.0, p.value1 / p.value2, 10.0);
        }
    }
    EXPECT_EQ(991u, n);
    EXPECT_GT(atPeak, 10.0f);
    EXPECT_LT(farAway, 0.1f);

    // One sweep per start: nothing more until the client starts the next one.
    host_->advanceClock(1000);
    EXPECT_EQ(Bytes{0}, getDatasets(e_qtxclsSweepDAQ, 1, 2));
    startRun(2);
    host_->advanceClock(1000);
    // The second start must begin a new sweep. Its first block therefore starts at 1 MHz again and
    // does not continue after the 991 points of the first one.
    const auto again = decodeBatch<SweepDataset>(getDatasets(e_qtxclsSweepDAQ, 1, 2), 300);
    ASSERT_EQ(2u, again.size());
    EXPECT_EQ(1000000u, again[0]->getPointPtr()[0].x);
}

TEST_F(DaqTest, TimeDomainRecordsSpanTheConfiguredTimeScale)
{
    TdCfgObj td;
    td.setTimeScale(300);  // 601 points: segments of 300, 300 and 1
    ASSERT_EQ(3, td.getNumSegments());
    ASSERT_EQ(e_mcpktACK, setCopy(e_qtxclsTdCfg, 1, packetOf(td)).type());
    // The time-domain run works with data instance 5 and run mode 6; the tracking test above
    // selects instance 2 and uses run mode 5.
    ASSERT_EQ(e_mcpktACK, setAttr(e_mcclsDAQ, 0, e_mccdaqActiveDataInst, {5}).type());
    startRun(6);
    host_->advanceClock(50);

    std::vector<std::unique_ptr<TdDataset>> segments;
    // Two polls are enough for three segments at two per request; the limit of 5 keeps the loop
    // finite if segments fail to come.
    for (int polls = 0; polls < 5 && segments.size() < 3; ++polls) {
        for (auto& s : decodeBatch<TdDataset>(getDatasets(e_qtxclsTdDAQ, 1, 2), 300)) {
            segments.push_back(std::move(s));
        }
    }
    ASSERT_EQ(3u, segments.size());
    std::vector<DsPoint> points;
    for (auto& s : segments) {
        // The segments are joined in the order of arrival, so the checks by index below also prove
        // that order. The last segment contributes a single point.
        points.insert(points.end(), s->getPointPtr(), s->getPointPtr() + s->getCount());
        EXPECT_EQ(4, s->getUnits(0));
    }
    ASSERT_EQ(601u, points.size());
    EXPECT_EQ(0u, points.front().x);
    // Point 300 is the first one of the second segment: 300 * 500 ns = 150000 ns. The last point,
    // 600, lies at 300000 ns, the full time scale of 300 microseconds.
    EXPECT_EQ(150000u, points[300].x);  // the time word in nanoseconds, one point every 500 ns
    EXPECT_EQ(300000u, points.back().x);
    // Quiet before the trigger at half the capture, a burst after it.
    float peak = 0.0f;
    for (const DsPoint& p : points) {
        peak = std::max(peak, p.value1);
    }
    // Point 100 lies at 50 microseconds, well before the trigger at 150.
    EXPECT_LT(points[100].value1, 5.0f);
    EXPECT_GT(peak, 50.0f);
    EXPECT_EQ(Bytes{0}, getDatasets(e_qtxclsTdDAQ, 1, 2));
}

TEST_F(DaqTest, AnArcRecordOnRequestWithItsStatusBits)
{
    startRun(5);
    host_->advanceClock(300);
    // The injection returns the number of the record, the same value that getArcId() gives after
    // decoding. Three datasets are due before it and three after it.
    EXPECT_EQ(1, host_->injectArcRecord("A12<?>R7"));
    host_->advanceClock(300);

    EXPECT_EQ(0x600000u, u32(getAttr(e_mcclsSupervisor, 0, e_mccsupStatus)));
    const auto datasets = decodeTracking(getDatasets(e_qtxclsStdDAQ, 1, 255));
    ASSERT_EQ(6u, datasets.size());
    // The fourth dataset, the first one after the injection, alone carries 0x400000, the
    // transient. 0x200000, a record that waits, stays in the datasets for as long as nobody reads
    // the record. Together they make 0x600000.
    const uint32_t status[] = {0, 0, 0, 0x600000, 0x200000, 0x200000};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(status[i], datasets[i]->getStatus()) << i;
    }

    EXPECT_EQ(be16(1), ok(getAttr(e_qtxclsArcDAQ, 1, e_mcidaqNumDatasets)));
    const Reply r = exec(e_qtxclsArcDAQ, 1, e_mcidaqFnGetNextDataset);
    EXPECT_EQ(1, r.instance());
    // The capacity of 2048 is above the 1024 points the record is expected to have, so it does not
    // limit the decoding.
    ArcFile rec(2048);
    const Bytes form = ok(r);
    ASSERT_EQ(static_cast<int>(form.size()), rec.deserialize(form.data(), static_cast<int>(form.size())));
    EXPECT_EQ(1, rec.getArcId());
    EXPECT_STREQ("A12<?>R7", rec.getDescription());
    EXPECT_EQ(1024, rec.getCount());
    EXPECT_NE(0u, rec.getStatus() & 0x400000u);
    MCT_Timestamp at{};
    rec.getTimestamp(at);
    // The record was injected at 300 ms, the moment the third dataset fell due, so both must carry
    // the same time down to the fraction of a second.
    const MCT_Timestamp third = datasets[2]->getTimestamp();
    EXPECT_EQ((std::vector<uint32_t>{third.date, third.time, third.subsecond}),
              (std::vector<uint32_t>{at.date, at.time, at.subsecond}));

    // Read, the record no longer waits; the transient stays in the status until it is cleared.
    EXPECT_EQ(e_mcerrNoData, exec(e_qtxclsArcDAQ, 1, e_mcidaqFnGetNextDataset).nak());
    host_->advanceClock(100);
    // Reading the record cleared 0x200000, and 0x400000 was told in one dataset already, so a new
    // dataset is unmarked although the supervisor's status still has the transient.
    EXPECT_EQ(0u, decodeTracking(getDatasets(e_qtxclsStdDAQ, 1, 255)).at(0)->getStatus());
    EXPECT_EQ(0x400000u, u32(getAttr(e_mcclsSupervisor, 0, e_mccsupStatus)));
    EXPECT_EQ(e_mcpktReply, exec(e_mcclsSupervisor, 0, e_mccsupFnClearStatus).type());
    EXPECT_EQ(0u, u32(getAttr(e_mcclsSupervisor, 0, e_mccsupStatus)));
}

// A client that has read the overflow clears that bit of the warning word alone (function 8 names the bits):
// the transient the status keeps for every client stays.
TEST_F(DaqTest, FunctionEightClearsOnlyTheWarningBitsItNames)
{
    startRun(5);
    host_->advanceClock(100);
    // The record puts bits into the status word, so the test can show that function 8 leaves that
    // word as it is.
    EXPECT_EQ(1, host_->injectArcRecord("A12<?>R7"));
    host_->advanceClock(600000);  // ten minutes untaken: more than the receiver's queue holds
    // The bit must be set before function 8 is tried; otherwise the clearing below would prove
    // nothing.
    ASSERT_EQ(1u, u32(getAttr(e_mcclsSupervisor, 0, e_mccsupWarning)));
    ASSERT_EQ(0x600000u, u32(getAttr(e_mcclsSupervisor, 0, e_mccsupStatus)));

    EXPECT_EQ(e_mcpktReply, exec(e_mcclsSupervisor, 0, e_mccsupFn8, {0x2}).type());
    EXPECT_EQ(1u, u32(getAttr(e_mcclsSupervisor, 0, e_mccsupWarning))) << "a bit it did not name";
    EXPECT_EQ(e_mcpktReply, exec(e_mcclsSupervisor, 0, e_mccsupFn8, {0x1}).type());
    EXPECT_EQ(0u, u32(getAttr(e_mcclsSupervisor, 0, e_mccsupWarning)));
    EXPECT_EQ(0x600000u, u32(getAttr(e_mcclsSupervisor, 0, e_mccsupStatus)));
}

TEST_F(DaqTest, AConfigurationChangeByAnotherClientMarksTheDatasets)
{
    // The factory configuration is sent back unchanged throughout this test. What marks the
    // datasets is therefore who writes the configuration, not a difference in its content.
    const Bytes factory = ok(getCopy(e_qtxclsStdCfg, 1));
    startRun(5);
    // The client that started the run may send its configuration again.
    ASSERT_EQ(e_mcpktACK, setCopy(e_qtxclsStdCfg, 1, factory).type());
    host_->advanceClock(100);
    EXPECT_EQ(0u, decodeTracking(getDatasets(e_qtxclsStdDAQ, 1, 255)).at(0)->getStatus());

    auto other = connect();
    const uint8_t otherInst = other->logIn();
    EXPECT_EQ(e_mcpktACK, send(*other, otherInst, e_mcsvcSetObjCopy, e_qtxclsStdCfg, 1, 0, factory).type());
    host_->advanceClock(100);
    // Bit 0x1 is the running flag and 0x2 the change. Both status words are read before the
    // datasets, because taking the datasets is what ends the mark.
    EXPECT_EQ(0x3u, u32(getAttr(e_mcclsDAQ, 0, e_mccdaqStatus)));
    EXPECT_EQ(0x10u, u32(getAttr(e_mcclsSupervisor, 0, e_mccsupStatus)));
    for (const auto& p_ds : decodeTracking(getDatasets(e_qtxclsStdDAQ, 1, 255)))
        EXPECT_EQ(0x10u, p_ds->getStatus());
    // Told once: the datasets taken later and the status words no longer carry it.
    host_->advanceClock(100);
    EXPECT_EQ(0u, decodeTracking(getDatasets(e_qtxclsStdDAQ, 1, 255)).at(0)->getStatus());
    EXPECT_EQ(0x1u, u32(getAttr(e_mcclsDAQ, 0, e_mccdaqStatus)));
    // A sweep configuration does not concern a tracking run; after a new start the mark, told, stays gone.
    startRun(5);
    EXPECT_EQ(e_mcpktACK, send(*other, otherInst, e_mcsvcSetAttrib, e_qtxclsSweepCfg, 1,
                               e_qtxSweepCfgStartFreq, be32(2000000))
                              .type());
    host_->advanceClock(100);
    EXPECT_EQ(0u, decodeTracking(getDatasets(e_qtxclsStdDAQ, 1, 255)).at(0)->getStatus());
    EXPECT_EQ(0x1u, u32(getAttr(e_mcclsDAQ, 0, e_mccdaqStatus)));
}

// A second client changes the tracking configuration and starts a run of its own: the first, whose run it
// replaced, still finds the change in the next datasets it takes, once; the second, which made the change,
// never does.
TEST_F(DaqTest, AChangeByAnotherClientReachesTheFirstClientAfterTheSecondOnesStart)
{
    const Bytes factory = ok(getCopy(e_qtxclsStdCfg, 1));
    startRun(5);
    host_->advanceClock(100);
    EXPECT_EQ(0u, decodeTracking(getDatasets(e_qtxclsStdDAQ, 1, 255)).at(0)->getStatus());

    auto other = connect();
    const uint8_t otherInst = other->logIn();
    // Wraps requests at instance 0, the class level, sent under the second client's login. The
    // configuration itself goes to instance 1 and so is sent directly.
    auto otherSends = [&](uint8_t service, uint8_t cls, uint8_t id, const Bytes& payload = {}) {
        return send(*other, otherInst, service, cls, 0, id, payload);
    };
    ASSERT_EQ(e_mcpktACK, send(*other, otherInst, e_mcsvcSetObjCopy, e_qtxclsStdCfg, 1, 0, factory).type());
    ASSERT_EQ(e_mcpktACK, otherSends(e_mcsvcSetAttrib, e_mcclsSupervisor, e_mccsupRunMode, {5}).type());
    ASSERT_EQ(e_mcpktReply, otherSends(e_mcsvcExecute, e_mcclsSupervisor, e_mccsupFnStart).type());
    host_->advanceClock(100);
    const Reply theirs =
        send(*other, otherInst, e_mcsvcExecute, e_qtxclsStdDAQ, 1, e_mcidaqFnGetDatasets, be16(255));
    ASSERT_EQ(e_mcpktReply, theirs.type());
    for (const auto& p_ds : decodeTracking(theirs.payload()))
        EXPECT_EQ(0u, p_ds->getStatus()) << "the change is the second client's own";

    // The second client's request emptied the shared queue, so another period has to pass before
    // the first client can find a dataset.
    host_->advanceClock(100);
    const auto mine = decodeTracking(getDatasets(e_qtxclsStdDAQ, 1, 255));
    // Without this check an empty batch would pass the loop below without a single comparison.
    ASSERT_FALSE(mine.empty());
    for (const auto& p_ds : mine)
        EXPECT_EQ(0x10u, p_ds->getStatus());
    host_->advanceClock(100);
    EXPECT_EQ(0u, decodeTracking(getDatasets(e_qtxclsStdDAQ, 1, 255)).at(0)->getStatus());
}

// A request with its expected answer: a refusal code, or the payload of an accepted reply.
struct DaqCase {
    const char* what;
    uint8_t service;
    uint8_t cls;
    uint8_t inst;
    uint8_t id;
    Bytes payload;
    uint8_t code;  // expected NAK; 0xFF: accepted
    Bytes expected;  // payload of an accepted reply
};

TEST_F(DaqTest, SupervisorAndDaqAttributesAndRefusals)
{
    const uint8_t A = 0xFF;
    // The rows run in this order against one host, and some depend on earlier ones: the run mode
    // 6, the data instance 3 and the sample period are read back after they were set. No row
    // starts a run, which the idle rows need.
    const DaqCase cases[] = {
        {"run mode", e_mcsvcSetAttrib, e_mcclsSupervisor, 0, e_mccsupRunMode, {6}, A, {}},
        {"run mode read back", e_mcsvcGetAttrib, e_mcclsSupervisor, 0, e_mccsupRunMode, {}, A, {6}},
        {"run mode 3 does not exist",
         e_mcsvcSetAttrib,
         e_mcclsSupervisor,
         0,
         e_mccsupRunMode,
         {3},
         e_mcerrInvalidData,
         {}},
        {"not running", e_mcsvcGetAttrib, e_mcclsSupervisor, 0, e_mccsupIsRunning, {}, A, {0}},
        {"warning", e_mcsvcGetAttrib, e_mcclsSupervisor, 0, e_mccsupWarning, {}, A, {0, 0, 0, 0}},
        {"error", e_mcsvcGetAttrib, e_mcclsSupervisor, 0, e_mccsupError, {}, A, {0, 0, 0, 0}},
        {"running flag is read only",
         e_mcsvcSetAttrib,
         e_mcclsSupervisor,
         0,
         e_mccsupIsRunning,
         {1},
         e_mcerrNotAllowed,
         {}},
        {"start is no attribute",
         e_mcsvcGetAttrib,
         e_mcclsSupervisor,
         0,
         e_mccsupFnStart,
         {},
         e_mcerrNotAllowed,
         {}},
        {"supervisor attribute 12", e_mcsvcGetAttrib, e_mcclsSupervisor, 0, 12, {}, e_mcerrUnknownAttrib, {}},
        {"supervisor at an instance",
         e_mcsvcGetAttrib,
         e_mcclsSupervisor,
         1,
         e_mccsupStatus,
         {},
         e_mcerrNotImplemented,
         {}},
        {"function 8 without its byte",
         e_mcsvcExecute,
         e_mcclsSupervisor,
         0,
         e_mccsupFn8,
         {},
         e_mcerrInvalidParam,
         {}},
        {"function 8", e_mcsvcExecute, e_mcclsSupervisor, 0, e_mccsupFn8, {4}, A, {}},
        {"function 1 of the supervisor", e_mcsvcExecute, e_mcclsSupervisor, 0, 1, {}, e_mcerrNotAllowed, {}},
        {"active data instance", e_mcsvcSetAttrib, e_mcclsDAQ, 0, e_mccdaqActiveDataInst, {3}, A, {}},
        {"active data instance read by another DAQ class",
         e_mcsvcGetAttrib,
         e_qtxclsTdDAQ,
         0,
         e_mccdaqActiveDataInst,
         {},
         A,
         {3}},
        {"no data instance 7",
         e_mcsvcSetAttrib,
         e_mcclsDAQ,
         0,
         e_mccdaqActiveDataInst,
         {7},
         e_mcerrInvalidData,
         {}},
        {"method", e_mcsvcSetAttrib, e_mcclsDAQ, 0, e_mccdaqMethod, {0}, A, {}},
        {"sample period", e_mcsvcSetAttrib, e_qtxclsStdDAQ, 0, e_mccdaqSamplePeriod, be32(1000), A, {}},
        {"sample period read back", e_mcsvcGetAttrib, e_mcclsDAQ, 0, e_mccdaqSamplePeriod, {}, A, be32(1000)},
        {"DAQ status while idle", e_mcsvcGetAttrib, e_mcclsDAQ, 0, e_mccdaqStatus, {}, A, be32(0)},
        {"DAQ status is read only",
         e_mcsvcSetAttrib,
         e_mcclsDAQ,
         0,
         e_mccdaqStatus,
         be32(1),
         e_mcerrNotAllowed,
         {}},
        {"DAQ class attribute 6", e_mcsvcGetAttrib, e_mcclsDAQ, 0, 6, {}, e_mcerrUnknownAttrib, {}},
        {"datasets held by the sweep data",
         e_mcsvcGetAttrib,
         e_mcclsDAQ,
         3,
         e_mcidaqNumDatasets,
         {},
         A,
         be16(0)},
        {"most datasets held", e_mcsvcGetAttrib, e_qtxclsSweepDAQ, 1, e_mcidaqInstAttr2, {}, A, be16(64)},
        {"instance attribute 3", e_mcsvcGetAttrib, e_qtxclsStdDAQ, 1, 3, {}, e_mcerrNotAllowed, {}},
        {"instance attribute 9", e_mcsvcGetAttrib, e_qtxclsStdDAQ, 1, 9, {}, e_mcerrUnknownAttrib, {}},
        {"datasets held cannot be set",
         e_mcsvcSetAttrib,
         e_qtxclsStdDAQ,
         1,
         e_mcidaqNumDatasets,
         be16(1),
         e_mcerrNotAllowed,
         {}},
        {"DAQ instance 2 of the tracking class",
         e_mcsvcExecute,
         e_qtxclsStdDAQ,
         2,
         e_mcidaqFnGetNextDataset,
         {},
         e_mcerrUnknownInstance,
         {}},
        {"DAQ function at class level",
         e_mcsvcExecute,
         e_qtxclsStdDAQ,
         0,
         e_mcidaqFnGetDatasets,
         be16(1),
         e_mcerrNotImplemented,
         {}},
        {"get datasets without its count",
         e_mcsvcExecute,
         e_qtxclsSweepDAQ,
         1,
         e_mcidaqFnGetDatasets,
         {5},
         e_mcerrInvalidParam,
         {}},
        {"function 3 with 3 bytes", e_mcsvcExecute, e_qtxclsStdDAQ, 1, e_mcidaqFn3, {0, 1, 0}, A, {}},
        {"function 3 with 2 bytes",
         e_mcsvcExecute,
         e_qtxclsStdDAQ,
         1,
         e_mcidaqFn3,
         {0, 1},
         e_mcerrInvalidParam,
         {}},
        {"DAQ function 1", e_mcsvcExecute, e_qtxclsStdDAQ, 1, 1, {}, e_mcerrNotAllowed, {}},
        {"DAQ function 9", e_mcsvcExecute, e_qtxclsStdDAQ, 1, 9, {}, e_mcerrUnknownAttrib, {}},
    };
    for (const DaqCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply r = send(c.service, c.cls, c.inst, c.id, c.payload);
        // An accepted request must also return exactly the expected payload, which is empty for a
        // plain acknowledgement. For a refusal only the code counts.
        if (c.code == A) {
            EXPECT_NE(e_mcpktNAK, r.type()) << "refused with " << static_cast<int>(r.nak());
            EXPECT_EQ(c.expected, r.payload());
        } else {
            EXPECT_EQ(c.code, r.nak());
        }
    }

    // Start needs a run mode; running shows in the flag and the DAQ status.
    EXPECT_EQ(e_mcpktACK, setAttr(e_mcclsSupervisor, 0, e_mccsupRunMode, {0}).type());
    // Run mode 0 is accepted as a value, but the start is then refused.
    EXPECT_EQ(e_mcerrNotAllowed, exec(e_mcclsSupervisor, 0, e_mccsupFnStart).nak());
    startRun(2);
    EXPECT_EQ(Bytes{1}, ok(getAttr(e_mcclsSupervisor, 0, e_mccsupIsRunning)));
    EXPECT_EQ(be32(1), ok(getAttr(e_mcclsDAQ, 0, e_mccdaqStatus)));
    // Reset does more than stop: it also puts the run mode back to 0, so a new start needs a run
    // mode first.
    EXPECT_EQ(e_mcpktACK, send(e_mcsvcReset, e_mcclsSupervisor, 0, 0).type());
    EXPECT_EQ(Bytes{0}, ok(getAttr(e_mcclsSupervisor, 0, e_mccsupIsRunning)));
    EXPECT_EQ(Bytes{0}, ok(getAttr(e_mcclsSupervisor, 0, e_mccsupRunMode)));
}

}  // namespace
