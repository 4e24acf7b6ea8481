// The simulated receiver and the host's clock on their own: what a run produces, when, and how it
// stays bounded.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qtx/source/ArcFile.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdCfgTones.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepDataset.h"
#include "qtx2host/lib/HostClock.h"
#include "qtx2host/lib/SimReceiver.h"
#include "qtx2host/lib/SimSignals.h"

namespace {

// Drives one simulated receiver through tracking, sweep and transient capture, and tests the tone
// list and the host clock on their own. The receiver tests start a run, move a manual clock
// forward, and pump, which produces whatever fell due in that time; the datasets are then taken
// from their queue and decoded. Because time moves only by hand, exact counts, sequence numbers
// and status words can be expected. Clock and receiver are fixture members, so each test begins
// with fresh ones, and steps within a test build on the state the earlier steps left.
StdCfgAttr oneFundamental(uint32_t hz, uint16_t harmSel, int32_t measMode, uint8_t states, int32_t rateMs)
{
    StdCfgAttr a;
    a.NumFundamentals = 1;
    a.Fundamentals[0].Freq = hz;
    a.Fundamentals[0].HarmSel = harmSel;
    a.Fundamentals[0].MeasMode = measMode;
    // The state entries are filled whatever the number of states, so a case can raise that number
    // and still measure one frequency.
    for (uint32_t& f : a.Fundamentals[0].StateFreq) {
        f = hz;
    }
    a.NumStates = states;
    a.DataUpdateRate = rateMs;
    return a;
}

// The clock must be declared before the receiver, which is constructed with a reference to it. It
// goes manual in SetUp, before a test starts a run, so no real time enters the counts.
class SimReceiverTest : public ::testing::Test {
protected:
    void SetUp() override { clock_.useManual(); }

    void startTracking(const StdCfgAttr& cfg)
    {
        SimRunSetup setup;
        setup.runMode = SimReceiver::RUN_TRACKING;
        setup.tracking = cfg;
        rx_.start(setup, 1);
    }

    // Pumps first, so a dataset that fell due since the last clock step can be taken without a
    // separate pump. An empty queue is recorded as a failure but the helper still returns, since
    // the fatal ASSERT macros work only in functions returning void; callers see the problem again
    // when decoding.
    std::vector<uint8_t> next(SimQueue q)
    {
        std::vector<uint8_t> out;
        rx_.pump();
        EXPECT_TRUE(rx_.takeNext(q, out));
        return out;
    }

    // Takes the oldest tracking dataset out of the queue, so successive calls walk through the
    // datasets in the order they were measured. The status returned is the one stored in that
    // dataset, which can differ from what the receiver's own status says by now.
    uint32_t nextTrackingStatus()
    {
        const std::vector<uint8_t> bytes = next(SimQueue::Tracking);
        StdDataset ds(255);
        EXPECT_GT(ds.deserialize(bytes.data(), static_cast<int>(bytes.size())), 0);
        return ds.getStatus();
    }

    HostClock clock_;
    SimReceiver rx_{clock_};
};

// The number of tones must agree with countRecords. With harmonic mask 0x1F there are five
// harmonics: measuring mode 2 with 4 states gives 5 x 4 = 20 records, while mode 0 ignores the
// states and stays at 5.
TEST(SimTonesTest, OneRecordPerToneAndStateAsTheConfigurationCountsThem)
{
    struct Case {
        const char* what;
        StdCfgAttr cfg;
        int records;
    };
    // The second fundamental at 2 MHz mixes with the first at 13.56 MHz. Products up to twice the
    // 2 MHz give 13.56 - 4, - 2, + 2 and + 4 MHz, so the total is one tone, four products and the
    // second fundamental: 6.
    StdCfgAttr products = oneFundamental(13560000, 0x01, 0, 1, 2);
    products.NumFundamentals = 2;
    products.Fundamentals[0].IMF2 = 2;
    products.Fundamentals[0].IMSel = 2;
    products.Fundamentals[1] = oneFundamental(2000000, 0x01, 0, 1, 2).Fundamentals[0];
    const Case cases[] = {
        {"all five harmonics", oneFundamental(13560000, 0x1F, 0, 1, 2), 5},
        {"multi-level, 4 states", oneFundamental(13560000, 0x1F, 2, 4, 2), 20},
        {"CW with 4 states configured", oneFundamental(13560000, 0x1F, 0, 4, 2), 5},
        {"second-order products", products, 6},
        {"no fundamentals", StdCfgAttr{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<SimTone> tones = simTones(c.cfg);
        EXPECT_EQ(c.records, static_cast<int>(tones.size()));
        EXPECT_EQ(countRecords(c.cfg), static_cast<int>(tones.size()));
    }
    const std::vector<SimTone> p = simTones(products);
    std::vector<uint32_t> hz;
    for (const SimTone& t : p) {
        hz.push_back(t.setFreq);
    }
    // Order matters as well as content: a fundamental comes first, then its products by rising
    // frequency, then the next fundamental. Entry 1 is 13.56 - 2 x 2 = 9.56 MHz, hence harmonic 1
    // and intermod -2 below.
    EXPECT_EQ((std::vector<uint32_t>{13560000, 9560000, 11560000, 15560000, 17560000, 2000000}), hz);
    EXPECT_EQ(-2, p[1].intermod);
    EXPECT_EQ(1, p[1].harmonic);
}

TEST_F(SimReceiverTest, DatasetsFallDueAtTheConfiguredRate)
{
    startTracking(oneFundamental(13560000, 0x07, 0, 1, 2));
    // At 2 ms per dataset, 99,999 us hold 49 full periods; the one microsecond added next
    // completes the 50th. The first dataset is due one period after the start, not at the start.
    clock_.advanceUs(99999);
    rx_.pump();
    EXPECT_EQ(49, rx_.count(SimQueue::Tracking));
    clock_.advanceUs(1);
    rx_.pump();
    EXPECT_EQ(50, rx_.count(SimQueue::Tracking));
    EXPECT_EQ(0u, rx_.warning());

    // A client that takes nothing for long: the oldest are dropped and the warning says so.
    clock_.advanceUs(60000000);
    rx_.pump();
    EXPECT_EQ(SimReceiver::capacity(SimQueue::Tracking), rx_.count(SimQueue::Tracking));
    EXPECT_EQ(SimReceiver::WARNING_OVERFLOW, rx_.warning());
    rx_.clearStatus();
    EXPECT_EQ(0u, rx_.warning());
    // The dropped ones were numbered all the same: the oldest kept tells how many went before it (receiver
    // words 1 and 2, big-endian at packet offsets 32 and 34).
    const std::vector<uint8_t> oldest = next(SimQueue::Tracking);
    ASSERT_GE(oldest.size(), 36u);
    // The low 16 bits come first and the high 16 bits second, although the bytes within each word
    // are big-endian. Numbering starts at 1, so with n datasets dropped the oldest one kept
    // carries n + 1.
    const uint32_t seq = static_cast<uint32_t>(oldest[32] << 8 | oldest[33]) |
                         static_cast<uint32_t>(oldest[34] << 8 | oldest[35]) << 16;
    EXPECT_EQ(rx_.dropped(SimQueue::Tracking) + 1, seq);
    // The sequence number counts dropped datasets too, so it equals everything produced, not what
    // is still queued.
    EXPECT_EQ(rx_.produced(SimQueue::Tracking), rx_.trackingSequence());
}

TEST_F(SimReceiverTest, TheSameSeedMeasuresTheSameValues)
{
    // A second receiver needs its own clock, and both clocks must advance by the same amount, here
    // one 10 ms period, so that each has measured exactly one dataset.
    HostClock otherClock;
    otherClock.useManual();
    SimReceiver other(otherClock);
    const StdCfgAttr cfg = oneFundamental(27120000, 0x03, 0, 1, 10);
    startTracking(cfg);
    SimRunSetup setup;
    setup.runMode = SimReceiver::RUN_TRACKING;
    setup.tracking = cfg;
    other.start(setup, 1);
    clock_.advanceUs(10000);
    otherClock.advanceUs(10000);
    // The helper next() pumps only the fixture's receiver, so this one has to be pumped by hand
    // before its dataset is taken.
    other.pump();
    std::vector<uint8_t> a = next(SimQueue::Tracking);
    std::vector<uint8_t> b;
    ASSERT_TRUE(other.takeNext(SimQueue::Tracking, b));
    // The time fields differ (each clock started at its own instant); the records do not.
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::vector<uint8_t>(a.begin() + 58, a.end()), std::vector<uint8_t>(b.begin() + 58, b.end()));
}

TEST_F(SimReceiverTest, RecordsFollowOneLoadImpedance)
{
    startTracking(oneFundamental(13560000, 0x1F, 0, 1, 5));
    clock_.advanceUs(5000);
    const std::vector<uint8_t> bytes = next(SimQueue::Tracking);
    StdDataset ds(255);
    ASSERT_GT(ds.deserialize(bytes.data(), static_cast<int>(bytes.size())), 0);
    ASSERT_EQ(5, ds.getCount());
    for (int i = 0; i < ds.getCount(); ++i) {
        const StdRecord& r = *ds.getRecord(i);
        const std::complex<double> z = simLoadImpedance(r.frequency);
        // Voltage over current must give the magnitude of the load at that frequency, within 2 %,
        // and the phase must be its angle in radians. The margin allows for the measured values
        // not being exactly the model's.
        EXPECT_NEAR(std::abs(z), r.voltage / r.current, std::abs(z) * 0.02) << i;
        EXPECT_NEAR(std::arg(z), r.phase, 0.02) << i;
    }
    // Every impedance of the load lies near 50 ohm: within 6 % reflection.
    for (double hz = 300000; hz < 253000000; hz *= 1.3) {
        // This is the reflection coefficient against 50 ohm. A magnitude of 0.06 keeps the
        // impedance between 50 x 0.94 / 1.06 = 44.3 and 50 x 1.06 / 0.94 = 56.4 ohm in magnitude;
        // the model itself is checked, so the tolerance is tiny.
        const double gamma = std::abs((simLoadImpedance(hz) - 50.0) / (simLoadImpedance(hz) + 50.0));
        EXPECT_NEAR(0.06, gamma, 1e-9) << hz;
    }
}

TEST_F(SimReceiverTest, ASweepWaitsWhileItsQueueIsFullAndEndsAfterItsLastBlock)
{
    SweepCfgObj cfg;
    cfg.setStopFreq(253000000);
    cfg.setStepFreq(100000);  // 2521 points: 9 blocks
    SimRunSetup setup;
    setup.runMode = SimReceiver::RUN_SWEEP;
    setup.sweep = simSweepPlan(cfg, StdCfgAttr{}, AttnCfgAttr{});
    ASSERT_EQ(9, setup.sweep.numSegments);
    rx_.start(setup, 1);
    // A hundred block times are far more than nine blocks need, so finding just nine shows that
    // the sweep ends by itself and does not start over.
    clock_.advanceUs(setup.sweep.blockUs * 100);
    rx_.pump();
    EXPECT_EQ(9, rx_.count(SimQueue::Sweep));

    // Blocks arrive in order and cover the range.
    SweepDataset ds(300);
    uint32_t expectNext = 1000000;
    for (int b = 0; b < 9; ++b) {
        const std::vector<uint8_t> bytes = next(SimQueue::Sweep);
        ASSERT_GT(ds.deserialize(bytes.data(), static_cast<int>(bytes.size())), 0);
        EXPECT_EQ(static_cast<uint32_t>(b), ds.getInfoWord());
        EXPECT_EQ(expectNext, ds.getPointPtr()[0].x);
        // The next block must begin one step after this block's last point, so a gap or an overlap
        // between blocks fails. After the last point at 253,000,000 Hz the expectation stands one
        // step beyond, at 253,100,000.
        expectNext = ds.getPointPtr()[ds.getCount() - 1].x + 100000;
    }
    EXPECT_EQ(253100000u, expectNext);
    clock_.advanceUs(setup.sweep.blockUs * 100);
    rx_.pump();
    EXPECT_EQ(0, rx_.count(SimQueue::Sweep));

    // A sweep longer than the queue: it pauses at the queue's size and goes on when blocks are taken.
    cfg.setStepFreq(1000);  // 252001 points
    setup.sweep = simSweepPlan(cfg, StdCfgAttr{}, AttnCfgAttr{});
    rx_.start(setup, 1);
    clock_.advanceUs(setup.sweep.blockUs * 1000);
    rx_.pump();
    EXPECT_EQ(SimReceiver::capacity(SimQueue::Sweep), rx_.count(SimQueue::Sweep));
    // Unlike the tracking queue, a full sweep queue drops nothing, so no overflow warning is
    // raised; a lost block would leave a hole in the range.
    EXPECT_EQ(0u, rx_.warning());
    std::vector<uint8_t> taken;
    EXPECT_EQ(2, rx_.takeBatch(SimQueue::Sweep, 2, 1 << 20, taken));
    // Ten block times pass but only two places are free, so two blocks are added and the sweep
    // pauses again.
    clock_.advanceUs(setup.sweep.blockUs * 10);
    rx_.pump();
    EXPECT_EQ(SimReceiver::capacity(SimQueue::Sweep), rx_.count(SimQueue::Sweep));
    ASSERT_TRUE(rx_.peekLast(SimQueue::Sweep, taken));
    ASSERT_GT(ds.deserialize(taken.data(), static_cast<int>(taken.size())), 0);
    // Blocks are numbered from 0. The queue's 64 plus the two taken make 66 blocks produced, so
    // the newest is number 65.
    EXPECT_EQ(65u, ds.getInfoWord());
}

TEST_F(SimReceiverTest, ATransientMarksOneDatasetAndTheStatusUntilCleared)
{
    startTracking(oneFundamental(13560000, 0x01, 0, 1, 10));
    clock_.advanceUs(10000);
    EXPECT_EQ(0u, nextTrackingStatus());
    EXPECT_EQ(1, rx_.injectArc(ArcCfgAttr{}, "one"));
    // Two transients before the next dataset still mark just one dataset as transient.
    EXPECT_EQ(2, rx_.injectArc(ArcCfgAttr{}, "two"));
    EXPECT_EQ(SimReceiver::STATUS_ARC_WAITING | SimReceiver::STATUS_TRANSIENT, rx_.status());
    // Two datasets are measured here while both arc records wait. The transient mark goes into the
    // first only; the waiting mark is in both, as it lasts until the arc queue is empty.
    clock_.advanceUs(20000);
    EXPECT_EQ(SimReceiver::STATUS_ARC_WAITING | SimReceiver::STATUS_TRANSIENT, nextTrackingStatus());
    EXPECT_EQ(SimReceiver::STATUS_ARC_WAITING, nextTrackingStatus());

    std::vector<uint8_t> bytes;
    ArcFile rec(2048);
    ASSERT_TRUE(rx_.takeNext(SimQueue::Arc, bytes));
    ASSERT_GT(rec.deserialize(bytes.data(), static_cast<int>(bytes.size())), 0);
    EXPECT_STREQ("one", rec.getDescription());
    ASSERT_TRUE(rx_.takeNext(SimQueue::Arc, bytes));
    clock_.advanceUs(10000);
    EXPECT_EQ(0u, nextTrackingStatus());
    // Taking the records ends the waiting bit, but the transient bit of the receiver's own status
    // stays until clearStatus, although new datasets no longer carry it.
    EXPECT_EQ(SimReceiver::STATUS_TRANSIENT, rx_.status());
    rx_.clearStatus();
    EXPECT_EQ(0u, rx_.status());
}

TEST_F(SimReceiverTest, AnArcRecordShowsTheConfiguredCapture)
{
    ArcCfgAttr cfg;
    cfg.flags = ARC_FLAG_ENABLED | ARC_FLAG_VOLTAGE;
    cfg.peakSample = 200;
    cfg.window = 1600;  // 8 samples
    cfg.trigDelay = 25.0f;
    cfg.pwrThreshold = 2;
    // No run is started and nothing is pumped: an injected record is in the queue at once.
    rx_.injectArc(cfg, "A12<?>R7");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(rx_.takeNext(SimQueue::Arc, bytes));
    ArcFile rec(2048);
    ASSERT_EQ(static_cast<int>(bytes.size()), rec.deserialize(bytes.data(), static_cast<int>(bytes.size())));
    const ArcHeader& h = rec.getHeader();
    EXPECT_EQ(20, h.samplePeriod);
    EXPECT_EQ(8, h.arcLength);
    // The delay is stored in hundredths: 25.0 becomes 2500. The arc length is the window over the
    // sample setting, 1600 / 200 = 8.
    EXPECT_EQ(2500, h.trigDelay);
    EXPECT_EQ(2, h.pwrThreshold);
    EXPECT_EQ(1, h.reportV);
    EXPECT_EQ(0, h.reportI);
    EXPECT_EQ(1u, h.voltageInfo.sign);
    EXPECT_EQ(0u, h.currentInfo.sign);
    // The trigger lies where a quarter of the capture follows it; the voltage collapses there.
    EXPECT_EQ(768, h.voltageInfo.start);
    int lowInArc = 0;
    // The eight samples from the trigger at 768 up to 775 are the arc, and each must read inside
    // the collapsed voltage band.
    for (int n = 768; n < 776; ++n) {
        const unsigned v = arcSampleVoltageADC(*rec.getSamplePtr(n));
        lowInArc += v > 1700 && v < 2400 ? 1 : 0;
    }
    EXPECT_EQ(8, lowInArc);
}

// Transient records on their own, one every 10 ms while a run goes on, and a client that reads them after a
// pause. Of a pause longer than the queue's worth of periods the client finds the queue's worth (the newest),
// numbered on from the last it read: no record is numbered and then dropped unread. Records are dropped only
// when a client falls behind its queue: those it left unread, as many as the new ones need room for.
TEST_F(SimReceiverTest, TransientRecordsAreDroppedOnlyWhenAClientFallsBehindItsQueue)
{
    constexpr int PERIOD_MS = 10;
    const int cap = SimReceiver::capacity(SimQueue::Arc);
    struct Case {
        int64_t pauseUs;
        int leftUnread;  // records the client leaves in the queue before the pause
        int found;  // records waiting after it
        uint64_t dropped;
    };
    // With 5 left unread, a pause of cap - 3 periods makes cap + 2 records, so the 2 oldest go. A
    // pause of 3 x cap periods pushes out all 5, but no more count as dropped, since records
    // beyond the queue's worth are never numbered.
    const Case cases[] = {
        {PERIOD_MS * 1000, 0, 1, 0},
        {(cap - 1) * PERIOD_MS * 1000, 0, cap - 1, 0},
        {cap * PERIOD_MS * 1000, 0, cap, 0},
        {cap * PERIOD_MS * 1000 + 5000, 0, cap, 0},
        {(cap + 1) * PERIOD_MS * 1000, 0, cap, 0},
        {40 * cap * PERIOD_MS * 1000, 0, cap, 0},
        {(cap - 5) * PERIOD_MS * 1000, 5, cap, 0},
        {(cap - 3) * PERIOD_MS * 1000, 5, cap, 2},
        {3 * cap * PERIOD_MS * 1000, 5, cap, 5},
    };
    startTracking(oneFundamental(13560000, 0x01, 0, 1, 10));
    rx_.produceArcs(PERIOD_MS, {"pulse"}, [] { return ArcCfgAttr{}; });
    ArcFile rec(2048);
    uint16_t lastRead = 0;
    const auto readOne = [&]() {
        std::vector<uint8_t> bytes;
        if (!rx_.takeNext(SimQueue::Arc, bytes))
            return false;
        EXPECT_GT(rec.deserialize(bytes.data(), static_cast<int>(bytes.size())), 0);
        lastRead = rec.getHeader().arcId;
        return true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pause " << c.pauseUs << " us, " << c.leftUnread << " left");
        // The client catches up, then lets a few wait.
        clock_.advanceUs(c.leftUnread * PERIOD_MS * 1000);
        rx_.pump();
        // Reading down to the wanted remainder also sets lastRead, from which the first unread
        // number follows. The previous case emptied the queue, so the periods just advanced supply
        // exactly the records to be left.
        while (rx_.count(SimQueue::Arc) > c.leftUnread)
            ASSERT_TRUE(readOne());
        ASSERT_EQ(c.leftUnread, rx_.count(SimQueue::Arc));
        const uint16_t firstUnread = static_cast<uint16_t>(lastRead + 1);
        const uint64_t droppedBefore = rx_.dropped(SimQueue::Arc);

        clock_.advanceUs(c.pauseUs);
        rx_.pump();
        EXPECT_EQ(c.found, rx_.count(SimQueue::Arc));
        EXPECT_EQ(c.dropped, rx_.dropped(SimQueue::Arc) - droppedBefore);
        // What waits is numbered on without a gap, from the oldest kept.
        std::vector<uint16_t> expected;
        std::vector<uint16_t> ids;
        for (int i = 0; i < c.found; ++i) {
            // If 40 was read last and 2 of the waiting records were dropped, the oldest kept is 41
            // + 2 = 43. The cast makes the expected number wrap at 16 bits as the record's id
            // does.
            expected.push_back(static_cast<uint16_t>(firstUnread + c.dropped + static_cast<unsigned>(i)));
            ASSERT_TRUE(readOne());
            ids.push_back(lastRead);
        }
        EXPECT_EQ(expected, ids);
        EXPECT_EQ(0, rx_.count(SimQueue::Arc));
    }
}

TEST(HostClockTest, DatesAreValidatedAndRunOnWithTheClock)
{
    struct Case {
        MCT_DateAndTime dt;
        bool valid;
    };
    // A negative result means the date is rejected. The pairs sit at the edges: a leap day in a
    // leap year and in a common one, the first second of 1970 and the last before it, and fields
    // one past their maximum.
    const Case cases[] = {
        {{2024, 2, 29, 23, 59, 59, 999, 999}, true}, {{2021, 2, 29, 0, 0, 0, 0, 0}, false},
        {{1970, 1, 1, 0, 0, 0, 0, 0}, true},         {{1969, 12, 31, 23, 59, 59, 0, 0}, false},
        {{2038, 1, 1, 0, 0, 0, 0, 0}, false},        {{2021, 13, 1, 0, 0, 0, 0, 0}, false},
        {{2021, 4, 20, 24, 0, 0, 0, 0}, false},      {{2021, 4, 20, 12, 0, 0, 1000, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt.year * 10000 + c.dt.month * 100 + c.dt.day);
        EXPECT_EQ(c.valid, HostClock::fromDateAndTime(c.dt) >= 0);
    }

    HostClock clock;
    clock.useManual();
    ASSERT_TRUE(clock.setDateTime({2024, 2, 29, 23, 59, 59, 999, 999}));
    // One microsecond carries through every field at once, over the leap day into March.
    clock.advanceUs(1);
    const MCT_DateAndTime next = clock.dateTime();
    EXPECT_EQ((std::vector<int>{2024, 3, 1, 0, 0, 0, 0, 0}),
              (std::vector<int>{next.year, next.month, next.day, next.hour, next.minute, next.second,
                                next.millisecond, next.microsecond}));
    const TimeVal tv = HostClock::toTimeVal(clock.wallNowUs());
    EXPECT_EQ(1709251200, tv.tv_sec);  // 2024-03-01 00:00:00 counted as UTC
    const MCT_Timestamp ts = HostClock::toTimestamp(clock.wallNowUs());
    EXPECT_EQ((std::vector<uint32_t>{20240301, 0, 0}),
              (std::vector<uint32_t>{ts.date, ts.time, ts.subsecond}));
    // A rejected date must leave the clock as it was, so the year is still 2024 afterwards.
    EXPECT_FALSE(clock.setDateTime({2021, 2, 29, 0, 0, 0, 0, 0}));
    EXPECT_EQ(2024, clock.dateTime().year);
}

}  // namespace
