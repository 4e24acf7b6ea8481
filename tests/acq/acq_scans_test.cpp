// The acquisition road end to end against the stand-in host: connect and log in, configure a scan,
// run it, and see what reaches the test document, the main frame and the host.

#include "acq/AcqFixture.h"

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "qtx/client/QTXCTypes.h"
#include "qtx/source/DateTimeUtil.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx2gui/qtxcomm/CCDAQ.h"
#include "qtx2gui/qtxcomm/PollScanner.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "support/CommPeer.h"
#include "support/TriggerPlans.h"
#include "support/PollSleeps.h"

namespace acqtest {
namespace {

using Cmd = std::vector<int>;

// Free-run options in the registry: DisplayDataRate, NumSamples, continuous flag.
FreeRunOpts saveFreeRun(int rateMs, int numSamples, bool continuous)
{
    FreeRunOpts opts;
    opts.setDisplayDataRate(rateMs);
    opts.setNumSamples(numSamples);
    opts.setContinuousScan(continuous);
    EXPECT_TRUE(opts.save());
    return opts;
}

// Whether a command list holds the receiver's start.
bool holdsStart(const std::vector<Cmd>& cmds)
{
    const Cmd start{e_mcsvcExecute, e_mcclsSupervisor, 0, e_mccsupFnStart};
    return std::find(cmds.begin(), cmds.end(), start) != cmds.end();
}

TEST_F(AcqTest, AFullBatchIsFollowedByTheNextRequestAtOnce)
{
    connect();
    ASSERT_TRUE(mngr()->isConnected());
    const StdCfgObj cfg = freeRunConfig(2);
    const FreeRunOpts opts = saveFreeRun(1000, 0, true);  // a poll a second
    scanner()->configStdTracking(opts, cfg, &doc_);
    doc_.startTracking(cfg, true, 0);
    host_->clearReceived();
    ASSERT_TRUE(scanner()->startScan(e_smodeFree));
    ASSERT_TRUE(waitFor([&] { return holdsStart(commands()); }));
    const int sleptBefore = pollsleeps::count();
    host_->advanceClock(2000);  // 1000 datasets wait: several full batches
    // However long the poll period, what waits is read batch after batch, not a batch a period.
    EXPECT_TRUE(waitFor([&] { return doc_.rowCount() >= 1000; }, 30000)) << doc_.rowCount();
    EXPECT_LE(pollsleeps::count() - sleptBefore, 2);
    EXPECT_TRUE(scanner()->stopScan(5000));
}

// Every polling loop at the edge of a full batch. The host answers each request with at most `limit`
// datasets (0: as many as asked) while far more wait; a batch of at least nine-tenths of the request is
// followed by the next request at once, a smaller one by the poll period's sleep. Tracking requests of
// 6-record datasets ask for 130 (nine-tenths: 117); sweep and time-domain requests ask for 2 segments.
// What is measured is how many sleeps the backlog's read took: fewer than one between each two batches,
// or one after every batch (each at least the poll period long).
struct BatchEdgeCase {
    const char* name;
    int mode;
    int limit;
    bool full;
};

class BatchEdge : public AcqTest, public testing::WithParamInterface<BatchEdgeCase> {};

// 13.56 MHz with harmonics 1 to 5 and 2 MHz alone: 6 records, 130 datasets a request (nine-tenths: 117).
StdCfgObj sixRecordConfig()
{
    StdCfgObj cfg = freeRunConfig(2);
    StdCfgAttr a{};
    cfg.getAttr(a);
    a.NumFundamentals = 2;
    a.Fundamentals[1] = a.Fundamentals[0];
    a.Fundamentals[1].Freq = 2000000;
    a.Fundamentals[1].HarmSel = 0x01;
    std::fill(std::begin(a.Fundamentals[1].StateFreq), std::end(a.Fundamentals[1].StateFreq), 2000000u);
    cfg.setAttr(a);
    return cfg;
}

TEST_P(BatchEdge, AFullBatchIsFollowedAtOnceASmallerOneAfterThePollPeriod)
{
    const BatchEdgeCase& c = GetParam();
    constexpr int TRACKING_POLL_MS = 250;
    constexpr int TRACKING_BATCHES = 8;
    constexpr int SEGMENTS = 60;  // at least
    connect();
    ASSERT_TRUE(mngr()->isConnected());
    host_->limitBatches(c.limit);
    int pollMs = PollScanner::SEGMENT_POLL_MS;
    int fullBatches = 0;
    uint32_t advanceMs = 60000;
    std::function<bool()> allRead;
    if (c.mode == e_smodeFree || c.mode == e_smodeTrigger) {
        StdCfgObj cfg = sixRecordConfig();
        auto* p_scanner = static_cast<PollScanner*>(scanner());
        ASSERT_EQ(130, PollScanner::datasetsPerRequest(CommPeer::stdTrkDAQ(*p_scanner)->getRxBufSize(),
                                                       cfg.getNumRecords()));
        TriggerOpts trig;
        if (c.mode == e_smodeTrigger) {
            ASSERT_TRUE(testplans::saveVoltageTrigger(true, trig));
            host_->setOutputLevel(10.0);  // every dataset is a trigger event's
        }
        const FreeRunOpts opts = saveFreeRun(TRACKING_POLL_MS, 0, true);
        if (c.mode == e_smodeTrigger)
            scanner()->configTriggeredStd(trig, cfg, &doc_);
        else
            scanner()->configStdTracking(opts, cfg, &doc_);
        doc_.startTracking(cfg, true, 0);
        pollMs = TRACKING_POLL_MS;
        fullBatches = TRACKING_BATCHES;
        const size_t backlog = static_cast<size_t>(c.limit) * TRACKING_BATCHES;
        advanceMs = static_cast<uint32_t>(backlog) * 2;
        allRead = [this, backlog] { return doc_.rowCount() >= backlog; };
    } else if (c.mode == e_smodeSweep) {
        SweepCfgObj cfg;
        cfg.setStartFreq(1000000);
        cfg.setStopFreq(18999000);  // 18,000 points: 60 segments, within the host's queue
        cfg.setStepFreq(1000);
        cfg.setStepMode(0);
        cfg.setCont(0);
        ASSERT_GE(cfg.getNumSegments(), SEGMENTS);
        fullBatches = (cfg.getNumSegments() + 1) / 2;
        scanner()->configSweep(cfg, &doc_);
        allRead = [this] { return !doc_.captures().empty(); };
    } else {
        TdCfgObj cfg;
        cfg.setTimeScale(10000);  // 20,000 points: 67 segments
        cfg.setCont(0);
        ASSERT_GE(cfg.getNumSegments(), SEGMENTS);
        fullBatches = (cfg.getNumSegments() + 1) / 2;
        scanner()->configTd(cfg, &doc_);
        allRead = [this] { return !doc_.captures().empty(); };
    }
    host_->clearReceived();
    ASSERT_TRUE(scanner()->startScan(c.mode));
    ASSERT_TRUE(waitFor([&] { return holdsStart(commands()); }));
    const int sleptBefore = pollsleeps::count();
    host_->advanceClock(advanceMs);  // the whole backlog waits at once
    // A bound, not a timing: a backlog of batches read one poll period apart takes a while under a sanitizer on
    // a loaded machine.
    ASSERT_TRUE(waitFor(allRead, 120000));
    const int slept = pollsleeps::count() - sleptBefore;
    EXPECT_TRUE(scanner()->stopScan(5000));
    // Counted, not timed: a loop that sleeps after every batch sleeps between each two of them; one that asks
    // again at once after a full batch sleeps fewer times (around the backlog's first and last batch, and
    // where a loaded machine let the host hand over a short batch).
    const int sleepsBetweenBatches = fullBatches - 1;
    if (c.full)
        EXPECT_LT(slept, sleepsBetweenBatches) << "poll " << pollMs << " ms";
    else
        EXPECT_GE(slept, sleepsBetweenBatches);
}

INSTANTIATE_TEST_SUITE_P(AcqScans, BatchEdge,
                         testing::Values(BatchEdgeCase{"FreeRunAtNineTenths", e_smodeFree, 117, true},
                                         BatchEdgeCase{"FreeRunOneBelow", e_smodeFree, 116, false},
                                         BatchEdgeCase{"TriggeredAtNineTenths", e_smodeTrigger, 117, true},
                                         BatchEdgeCase{"TriggeredOneBelow", e_smodeTrigger, 116, false},
                                         BatchEdgeCase{"SweepWhole", e_smodeSweep, 0, true},
                                         BatchEdgeCase{"SweepOneBelow", e_smodeSweep, 1, false},
                                         BatchEdgeCase{"TimeDomainWhole", e_smodeTd, 0, true},
                                         BatchEdgeCase{"TimeDomainOneBelow", e_smodeTd, 1, false}),
                         [](const testing::TestParamInfo<BatchEdgeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AcqTest, FreeRunOfOneFundamentalHandsOverEveryDatasetInOrderThenStops)
{
    connect();
    ASSERT_TRUE(mngr()->isConnected());
    const StdCfgObj cfg = freeRunConfig(10);
    const FreeRunOpts opts = saveFreeRun(20, 1000, false);
    scanner()->configStdTracking(opts, cfg, &doc_);
    doc_.startTracking(cfg, false, 1000);
    host_->clearReceived();
    const MCT_Timestamp before = getTimestampNow();
    ASSERT_TRUE(scanner()->startScan(e_smodeFree));
    ASSERT_TRUE(runUntil([&] { return doc_.countLine("event 122") > 0; }));
    EXPECT_TRUE(scanner()->stopScan(5000));

    // The set-up in order and the receiver's status read at the start, then only the polls of the tracking DAQ
    // class and, when the run takes more than a second (a loaded machine) and a poll brings nothing, the status
    // read once a second.
    const Cmd readStatus{e_mcsvcGetAttrib, e_mcclsSupervisor, 0, e_mccsupStatus};
    const Cmd poll{e_mcsvcExecute, e_qtxclsStdDAQ, 1, e_mcidaqFnGetDatasets};
    const std::vector<Cmd> expected{
        {e_mcsvcSetObjCopy, e_qtxclsStdCfg, 1, 0},
        {e_mcsvcExecute, e_qtxclsStdCfg, 1, e_mcicgfFnSaveAsDefaults},
        {e_mcsvcSetObjCopy, e_qtxclsAvgExCfg, 1, 0},
        {e_mcsvcExecute, e_qtxclsAvgExCfg, 1, e_mcicgfFnSaveAsDefaults},
        {e_mcsvcSetObjCopy, e_qtxclsStdCfg, 1, 0},
        {e_mcsvcSetObjCopy, e_qtxclsArcCfg, 1, 0},
        {e_mcsvcExecute, e_qtxclsArcCfg, 1, e_mcicgfFnSaveAsDefaults},
        {e_mcsvcSetAttrib, e_mcclsDAQ, 0, e_mccdaqActiveDataInst},
        {e_mcsvcSetAttrib, e_qtxclsThresholdTrigger, 0, 1},
        {e_mcsvcSetAttrib, e_mcclsSupervisor, 0, e_mccsupRunMode},
        {e_mcsvcExecute, e_mcclsSupervisor, 0, e_mccsupFnStart},
        readStatus,
    };
    const std::vector<Cmd> got = commands();
    ASSERT_GT(got.size(), expected.size());
    EXPECT_EQ(expected, std::vector<Cmd>(got.begin(), got.begin() + static_cast<long>(expected.size())));
    EXPECT_EQ(poll, got[expected.size()]);
    for (size_t i = expected.size() + 1; i < got.size(); ++i)
        EXPECT_TRUE(got[i] == poll || got[i] == readStatus)
            << "command " << i << " " << testing::PrintToString(got[i]);

    // Exactly 1000 datasets, consecutive, each with the configured records.
    const std::vector<TrkRow> rows = doc_.rows();
    ASSERT_EQ(1000u, rows.size());
    EXPECT_EQ(1000, doc_.contents().getNumDatasets());
    StdDataset last(static_cast<uint16_t>(255));
    ASSERT_EQ(1, doc_.contents().getLastDataset(last));
    EXPECT_EQ(rows.back().seq,
              last.getHeaderPtr()->words[1] | (uint32_t(last.getHeaderPtr()->words[2]) << 16));
    const std::vector<uint32_t> keys{0x01010001, 0x01020001, 0x01030001, 0x01040001, 0x01050001};
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[0].seq + i, rows[i].seq) << "dataset " << i;
        ASSERT_EQ(keys, rows[i].keys) << "dataset " << i;
    }
    // Stamped with the host's clock as the client set it (local time); the interval word holds
    // microseconds: 10 ms between datasets.
    EXPECT_EQ(before.date, rows[1].stamp.date);
    EXPECT_EQ(0u, rows[0].elapsed);
    EXPECT_EQ(10000u, rows[1].elapsed);
    EXPECT_EQ(10000u, rows[999].elapsed);

    // The sample limit: DN_SCAN_STOPPED and DN_STOP_SCAN once, after the 1000th dataset; then the
    // scan's own end.
    const std::vector<std::string> events = doc_.events();
    const std::vector<std::string> tail(events.end() - 3, events.end());
    EXPECT_EQ((std::vector<std::string>{"event 152", "event 122", "event 152"}), tail);
    EXPECT_EQ(1, doc_.countLine("event 122"));
    EXPECT_FALSE(scanner()->isScanning());
}

// The receiver holds its answer to the scan's last request, so that the stop's wait runs out: the scan is still
// ending (its run is the stopping one) and nothing says it ended; once the answer comes and the scan has ended, its
// end is posted once, naming its run. A stop whose wait sees the end posts nothing. While the program closes, the
// manager's stop asks the scan to end without a wait, and a wait that runs out says that the program closes
// without the answer (each wait told through the manager's wait sink).
TEST_F(AcqTest, AStopWhoseWaitRanOutIsToldOnceTheScanHasEnded)
{
    connect();
    const StdCfgObj cfg = freeRunConfig(10);
    const FreeRunOpts opts = saveFreeRun(20, 1000, true);
    std::vector<std::pair<std::string, bool>> told;
    mngr()->setWaitSink([&told](const std::string& text, bool waiting) { told.emplace_back(text, waiting); });
    struct Case {
        const char* name;
        bool closing;
        unsigned run;
        std::vector<std::pair<std::string, bool>> told;
    };
    const Case cases[] = {
        {"a stop", false, 7, {{PollScanner::WAITING_TEXT, true}, {PollScanner::NOT_ANSWERED_TEXT, false}}},
        {"the program's close",
         true,
         8,
         {{PollScanner::WAITING_TEXT, true}, {PollScanner::CLOSING_TEXT, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame_.clear();
        told.clear();
        doc_.startTracking(cfg, true, 0);
        scanner()->configStdTracking(opts, cfg, &doc_);
        const size_t rows = doc_.rowCount();
        ASSERT_TRUE(scanner()->startRun(e_smodeFree, c.run));
        ASSERT_TRUE(runUntil([&] { return doc_.rowCount() > rows; }));
        host_->holdNext();
        ASSERT_TRUE(runUntil([&] { return host_->heldReplies() == 1; }));
        mngr()->setClosing(c.closing);
        mngr()->stopScan();
        if (c.closing) {
            EXPECT_TRUE(told.empty()) << "the close's stop waited";
        }
        // Longer than a wait that goes untold.
        EXPECT_FALSE(scanner()->stopScan(PollScanner::WAIT_TOLD_AFTER_MS + 100));
        mngr()->setClosing(false);
        EXPECT_EQ(c.run, scanner()->stoppingRun());
        EXPECT_EQ(0, frame_.count(UWM_SCAN_LEFT)) << "told before the scan ended";
        host_->releaseHeld();
        ASSERT_TRUE(waitFor([&] { return !scanner()->isScanning(); }));
        EXPECT_EQ(0u, scanner()->stoppingRun());
        EXPECT_EQ(1, frame_.count(UWM_SCAN_LEFT));
        for (const Posted& p : frame_.posts()) {
            if (p.message == UWM_SCAN_LEFT) {
                EXPECT_EQ(static_cast<WPARAM>(c.run), p.wParam);
            }
        }
        // The stop's own wait (none while closing), then the one above.
        ASSERT_EQ(c.closing ? 2u : 4u, told.size());
        const std::vector<std::pair<std::string, bool>> last(told.end() - 2, told.end());
        EXPECT_EQ(c.told, last);
    }

    // A stop that sees the end.
    frame_.clear();
    scanner()->configStdTracking(opts, cfg, &doc_);
    const size_t rows = doc_.rowCount();
    ASSERT_TRUE(scanner()->startRun(e_smodeFree, 9));
    ASSERT_TRUE(runUntil([&] { return doc_.rowCount() > rows; }));
    EXPECT_TRUE(scanner()->stopScan(20000));
    EXPECT_EQ(0, frame_.count(UWM_SCAN_LEFT));
    mngr()->setWaitSink(nullptr);
}

// The client falls behind the receiver by more than its queue holds: the receiver drops the oldest datasets.
// The gap in the numbering is counted, exactly, and told once when the capture ends, in the status bar (no
// box while the capture runs); the datasets on both sides of it reach the document in order.
TEST_F(AcqTest, DatasetsTheReceiverDroppedAreCountedAndToldOnceInTheStatusBar)
{
    connect();
    ASSERT_TRUE(mngr()->isConnected());
    const StdCfgObj cfg = freeRunConfig(10);
    const FreeRunOpts opts = saveFreeRun(20, 0, true);
    scanner()->configStdTracking(opts, cfg, &doc_);
    doc_.startTracking(cfg, true, 0);
    ASSERT_TRUE(scanner()->startScan(e_smodeFree));
    ASSERT_TRUE(runUntil([&] { return doc_.rowCount() >= 20; }));

    // 500 datasets more than the queue holds fall due at once.
    const uint64_t droppedBefore = host_->production().droppedTracking;
    const uint32_t seqBefore = host_->production().tracking;
    host_->advanceClock(10 * (4096 + 500));
    ASSERT_TRUE(runUntil([&] {
        const std::vector<TrkRow> rows = doc_.rows();
        return !rows.empty() && rows.back().seq > seqBefore + 4096 + 500;
    }));
    EXPECT_TRUE(scanner()->stopScan(5000));
    const uint64_t dropped = host_->production().droppedTracking - droppedBefore;
    ASSERT_GE(dropped, 500u);

    const std::vector<TrkRow> rows = doc_.rows();
    uint64_t missing = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_LT(rows[i - 1].seq, rows[i].seq) << i;
        missing += rows[i].seq - rows[i - 1].seq - 1;
    }
    EXPECT_EQ(dropped, missing);
    const auto* p_poll = dynamic_cast<PollScanner*>(scanner());
    ASSERT_NE(nullptr, p_poll);
    EXPECT_EQ(dropped, CommPeer::droppedDatasets(*p_poll));

    std::string text;
    ASSERT_NO_FATAL_FAILURE(takeWaitingStatusText(text));
    EXPECT_EQ("The receiver dropped " + std::to_string(dropped) +
                  " datasets of this capture before they were read.",
              text);
    EXPECT_EQ(0, frame_.count(UWM_SHOW_WARNING_MSG));
    EXPECT_EQ(0, frame_.count(UWM_SHOW_STOPPED_MSG));

    // The next capture starts its own count: without a gap it tells nothing.
    frame_.clear();
    scanner()->configStdTracking(opts, cfg, &doc_);
    ASSERT_TRUE(scanner()->startScan(e_smodeFree));
    const size_t held = doc_.rowCount();
    ASSERT_TRUE(runUntil([&] { return doc_.rowCount() >= held + 20; }));
    EXPECT_TRUE(scanner()->stopScan(5000));
    EXPECT_EQ(0u, CommPeer::droppedDatasets(*p_poll));
    EXPECT_FALSE(mngr()->takeStatusText(text));
}

// A free run whose document holds the analyzer's hand-off: once the scanner has read everything the receiver
// measured (it asks again and again without anything new), `read` is the count of datasets read.
class HeldHandOffTest : public AcqTest {
protected:
    void startHeldFreeRun(WaitingDocument& doc, uint64_t& read)
    {
        const StdCfgObj cfg = freeRunConfig(10);
        const FreeRunOpts opts = saveFreeRun(20, 1000, true);
        scanner()->configStdTracking(opts, cfg, &doc);
        doc.startTracking(cfg, true, 0);
        ASSERT_TRUE(scanner()->startScan(e_smodeFree));
        ASSERT_TRUE(runUntil([&] { return host_->production().tracking >= 20; }));
        ASSERT_TRUE(doc.waitEntered());
        const uint64_t packets = host_->packetCount();
        ASSERT_TRUE(host_->waitForPacketCount(packets + 3, 10000));
        read = host_->production().tracking - host_->production().droppedTracking;
    }
};

// The connection closes during a free run while the document takes its time with the analyzer's hand-off (as a
// window busy drawing does): the close lets the scan end with that hand-off, so that every dataset the program
// read from the receiver reaches the document before the threads stop.
TEST_F(HeldHandOffTest, AClosingConnectionLetsTheLastHandOffEndFirst)
{
    connect();
    ASSERT_TRUE(mngr()->isConnected());
    WaitingDocument doc;
    uint64_t read = 0;
    ASSERT_NO_FATAL_FAILURE(startHeldFreeRun(doc, read));

    std::thread closer([&] { mngr()->disconnect(); });
    ASSERT_TRUE(waitFor([&] { return !mngr()->isConnected(); }));
    // Time for a close that does not wait for the scan to stop the analyzer under the hand-off.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    doc.release();
    closer.join();
    EXPECT_EQ(read, doc.rowCount());
}

// The connection closes while the analyzer's hand-off of the last datasets waits at the document for longer than
// the close waits for the scan to end: the close then asks the analyzer to stop, and its hand-off still gives the
// document every dataset read. The hand-off is let go only once the analyzer has been asked to stop.
TEST_F(HeldHandOffTest, AnAnalyzerAskedToStopStillHandsOverEveryDatasetRead)
{
    connect();
    WaitingDocument doc;
    uint64_t read = 0;
    ASSERT_NO_FATAL_FAILURE(startHeldFreeRun(doc, read));
    AnalyzerThread* p_analyzer = scanner()->getAnalyzer();
    std::thread releaser([&] {
        waitFor([&] { return !p_analyzer->isRunning(); }, 60000);
        doc.release();
    });
    mngr()->disconnect();
    releaser.join();
    EXPECT_EQ(read, doc.rowCount());
}

}  // namespace
}  // namespace acqtest
