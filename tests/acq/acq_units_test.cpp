// The manager's checks and limits, the scanner's request sizes, rates, trigger times and alert
// reports, the analyzer's trigger-info queue, transient reports and step condition, and the ADC
// monitor.

#include "acq/AcqFixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/registry/RegistryTestUtil.h"
#include "qtx/source/StepTrigger.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx2gui/qtxcomm/ADCStatus.h"
#include "qtx2gui/qtxcomm/CCDAQ.h"
#include "qtx2gui/qtxcomm/PollScanner.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "qtx2gui/source/ui/TriggerInfo.h"
#include "support/CommPeer.h"
#include "support/FolderFreeSpace.h"
#include "support/HeapInUse.h"

namespace acqtest {
namespace {

// --- receiver limits from the host's features ---

struct LimitsCase {
    const char* name;
    std::vector<FeatureAttr> features;
    int32_t minFreq, maxFreq, maxComponents, tdMode;
};

class Limits : public AcqTest, public testing::WithParamInterface<LimitsCase> {};

TEST_P(Limits, FollowTheFeaturesWithinTheBand)
{
    const LimitsCase& c = GetParam();
    host_->setFeatures(c.features);
    connect();
    const ReceiverLimits& l = *getReceiverLimits();
    EXPECT_EQ(c.minFreq, l.minFreq);
    EXPECT_EQ(c.maxFreq, l.maxFreq);
    EXPECT_EQ(c.maxComponents, l.maxFreqComponents);
    EXPECT_EQ(c.tdMode, l.tdMode);
    EXPECT_EQ(2, l.minDisplayDataRate);
    mngr()->disconnect();
    EXPECT_EQ(300000, l.minFreq);
    EXPECT_EQ(12, l.maxFreqComponents);
}

FeatureAttr feature(float f, uint32_t i = 0)
{
    FeatureAttr a;
    a.floatValue = f;
    a.intValue = i;
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    AcqLimits, Limits,
    testing::Values(LimitsCase{"FiveFeaturesGiveTheDefaults",
                               {feature(1e6f), feature(1e8f), feature(1), feature(8), feature(1, 1)},
                               300000,
                               253000000,
                               12,
                               1},
                    LimitsCase{"BelowAndAboveTheBand",
                               {feature(150000.0f), feature(300000000.0f), feature(1), feature(9.9f),
                                feature(1, 1), feature(0, 0)},
                               300000,
                               253000000,
                               9,
                               0},
                    LimitsCase{"ZeroMaximum",
                               {feature(400000.5f), feature(0.0f), feature(2), feature(6), feature(1, 1),
                                feature(0, 2)},
                               400000,
                               253000000,
                               6,
                               2}),
    [](const testing::TestParamInfo<LimitsCase>& info) { return std::string(info.param.name); });

// --- checks with their messages ---

class Checks : public AcqTest {};

// A capture folder with a "." or ".." level (an older profile, a recalled setup) could put captures outside
// the folder the user sees chosen: it is refused with the file options' message and the folder, even when the
// folder it names exists. A name that only holds dots among other characters is a plain name.
TEST_F(Checks, ACaptureFolderWithADotLevelIsRefusedWithTheFileOptionsMessage)
{
    TempDir dir;
    ASSERT_EQ(0, ::mkdir((dir.path() + "/a").c_str(), 0700));
    ASSERT_EQ(0, ::mkdir((dir.path() + "/..b").c_str(), 0700));
    freespace::setQuery([](const std::string&, uint64_t& bytes) {
        bytes = 64ull << 30;
        return true;
    });
    struct Case {
        std::string folder;
        bool ok;
    };
    const Case cases[] = {{dir.path() + "/a/..", false},
                          {dir.path() + "/./a", false},
                          {dir.path() + "/a/../a/", false},
                          {dir.path() + "/..b", true},
                          {dir.path() + "/a", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        uint64_t required = 5;
        messages_.clear();
        EXPECT_EQ(c.ok, mngr()->checkCaptureFolder(c.folder, required));
        EXPECT_EQ(5u, required);
        EXPECT_EQ(c.ok ? std::vector<std::string>{}
                       : std::vector<std::string>{"The data were not saved: " +
                                                  SaveFileOpts::rootDirRefusal(c.folder)},
                  messages());
    }
    freespace::setQuery(nullptr);
}

TEST_F(Checks, CaptureFolderNeedsTheRequiredSpacePlus100MB)
{
    TempDir dir;
    struct Case {
        uint64_t freeMB, required, after;
        bool ok;
    };
    const Case cases[] = {
        {350, 200, 200, true}, {300, 200, 100, false}, {150, 200, 0, false}, {301, 200, 200, true}};
    for (const Case& c : cases) {
        freespace::setQuery([&](const std::string& folder, uint64_t& bytes) {
            EXPECT_EQ(dir.path(), folder);
            bytes = c.freeMB * 1048576 + 1000;
            return true;
        });
        uint64_t required = c.required;
        messages_.clear();
        EXPECT_EQ(c.ok, mngr()->checkCaptureFolder(dir.path(), required)) << c.freeMB;
        EXPECT_EQ(c.after, required) << c.freeMB;
        if (!c.ok) {
            ASSERT_EQ(1u, messages().size());
            EXPECT_EQ(
                "WARNING: Low disk space: Not enough disk space to save capture file (200 MB).\nCurrent disk "
                "space (" +
                    std::to_string(c.freeMB) + " MB).\nA minimum of 100 MB required.\nCurrent Drive path:(" +
                    dir.path() + ").",
                messages()[0]);
        } else {
            EXPECT_TRUE(messages().empty());
        }
    }
    freespace::setQuery(nullptr);
    uint64_t required = 5;
    messages_.clear();
    EXPECT_FALSE(mngr()->checkCaptureFolder(dir.path() + "/nope", required));
    EXPECT_EQ(5u, required);
    ASSERT_EQ(1u, messages().size());
    EXPECT_EQ("WARNING: the set capture folder(" + dir.path() +
                  "/nope)does not exist.\nPlease select another folder.",
              messages()[0]);
}

TEST_F(Checks, DisplayDataRateAndFrequencies)
{
    ReceiverLimits& limits = *getReceiverLimits();
    StdCfgObj cfg = freeRunConfig(10);
    EXPECT_EQ(0, mngr()->checkDisplayDataRate(cfg));
    limits.minDisplayDataRate = 20;  // a serial link
    EXPECT_EQ(-1, mngr()->checkDisplayDataRate(cfg));
    ASSERT_EQ(1u, messages().size());
    EXPECT_EQ("Display Data Rate (10 ms) is lower the the minimun display data rate(20 ms).\n",
              messages()[0]);
    limits.setDefaults();

    EXPECT_EQ(0, mngr()->checkFrequencies(cfg));
    StdCfgAttr a{};
    cfg.getAttr(a);
    a.Fundamentals[0].Freq = 260000000;
    std::fill(std::begin(a.Fundamentals[0].StateFreq), std::end(a.Fundamentals[0].StateFreq), 260000000u);
    cfg.setAttr(a);
    EXPECT_EQ(-1, mngr()->checkFrequencies(cfg));
    ASSERT_EQ(2u, messages().size());
    EXPECT_EQ(QTXMngr::FREQ_OUT_OF_RANGE_TEXT, messages()[1]);
}

TEST_F(AcqTest, ADisplayDataRateOfZeroPollsAtTheReceiversMinimum)
{
    connect();
    FreeRunOpts opts;
    opts.setDisplayDataRate(0);
    opts.setContinuousScan(true);
    ASSERT_TRUE(opts.save());
    scanner()->configStdTracking(opts, freeRunConfig(10), &doc_);
    ASSERT_TRUE(scanner()->startScan(e_smodeFree));
    ASSERT_TRUE(runUntil([&] { return doc_.rowCount() > 3; }));
    EXPECT_EQ(getReceiverLimits()->minDisplayDataRate, doc_.rows().back().period)
        << "the minimum display period handed to the document";
    EXPECT_TRUE(scanner()->stopScan(5000));
}

TEST_F(AcqTest, HeartbeatsAreSentOnlyWhileIdleAndAFailedOneIsReported)
{
    EXPECT_TRUE(mngr()->sendHeartbeat());  // no client: none due
    connect();
    host_->clearReceived();
    EXPECT_TRUE(mngr()->sendHeartbeat());
    ASSERT_TRUE(waitFor([&] { return !host_->received().empty(); }));
    EXPECT_EQ(e_mcpktHeartbeat, host_->received().back().bytes[2]);
    host_->dropNow();
    ASSERT_TRUE(waitFor([&] { return frame_.count(WM_COMMAND) > 0; }));
    EXPECT_FALSE(mngr()->sendHeartbeat());
}

// --- the scanner without a connection ---

class ScannerUnit : public ProfileTest {
protected:
    CriticalSection lock_;
    PollScanner scanner_{nullptr, &lock_};
    RecordingTarget frame_;
    void SetUp() override { getNotifier().setTarget(&frame_); }
    void TearDown() override { getNotifier().setTarget(nullptr); }
};

TEST_F(ScannerUnit, RequestSizesKeepEveryReplyWithinTheTrackingBuffer)
{
    struct Case {
        int records, expected;
    };
    const Case cases[] = {{0, 0}, {1, 255}, {5, 148}, {10, 88}, {48, 21}, {255, 4}};
    const int buffer = 28000;
    for (const Case& c : cases) {
        const int k = PollScanner::datasetsPerRequest(buffer, c.records);
        EXPECT_EQ(c.expected, k) << c.records;
        EXPECT_LE(11 + k * (58 + 26 * c.records), buffer) << c.records;
    }
    EXPECT_EQ(28000, CommPeer::stdTrkDAQ(scanner_)->getRxBufSize());
}

// Where the reply's own frame (11 bytes) decides: one dataset fewer than the bare records would allow.
TEST_F(ScannerUnit, RequestSizesLeaveRoomForTheRepliesFrame)
{
    struct Case {
        int buffer, records, expected;
    };
    const Case cases[] = {{845, 1, 9}, {569, 5, 2}, {84 * 255 + 5, 1, 254}, {94, 1, 0}, {95, 1, 1}};
    for (const Case& c : cases) {
        const int k = PollScanner::datasetsPerRequest(c.buffer, c.records);
        EXPECT_EQ(c.expected, k) << c.buffer << " " << c.records;
        EXPECT_LE(11 + k * (58 + 26 * c.records), c.buffer) << c.buffer;
        EXPECT_GT(11 + (k + 1) * (58 + 26 * c.records), c.buffer) << c.buffer;
    }
}

// However slowly the display is refreshed, the receiver is polled at least once a second; the analyzer
// keeps the configured rate.
TEST_F(ScannerUnit, TrackingPollsAtLeastOnceASecondWhileTheAnalyzerKeepsTheRate)
{
    struct Case {
        int rate, pollMs, analyzerRate;
    };
    const Case cases[] = {
        {100, 100, 100}, {1000, 1000, 1000}, {1001, 1000, 1001}, {5000, 1000, 5000}, {60000, 1000, 60000}};
    for (const Case& c : cases) {
        FreeRunOpts opts;
        opts.setDisplayDataRate(c.rate);
        ASSERT_TRUE(opts.save());
        int pollMs = 0;
        int analyzerRate = 0;
        scanner_.pollRates(pollMs, analyzerRate);
        EXPECT_EQ(c.pollMs, pollMs) << c.rate;
        EXPECT_EQ(c.analyzerRate, analyzerRate) << c.rate;
    }
}

TEST_F(ScannerUnit, DisplayBlockSizesAndTriggerTimes)
{
    const std::pair<int, int> blocks[] = {{9, 100000}, {10, 50000}, {48, 10416}, {100, 10000}, {0, 100000}};
    for (const auto& [n, size] : blocks) {
        EXPECT_EQ(size, AnalyzerThread::displayBlockSize(n)) << n;
    }
    TriggerOpts opts;
    opts.setAboveThreshSec(2.9);
    opts.setBelowThreshSec(2.9);
    opts.setPreTrigWin(7);
    scanner_.configTriggers(opts, nullptr);
    EXPECT_EQ(2000u, scanner_.getAboveThreshMs());
    EXPECT_EQ(2900, scanner_.trigAttr().postTrigTimeMs);
    EXPECT_EQ(7, scanner_.trigAttr().numPreTrigDS);
    EXPECT_TRUE(scanner_.isReadOnlyScan());
    EXPECT_FALSE(scanner_.startScan(e_smodeFree));  // no thread behind it
}

TEST_F(ScannerUnit, AlertReportsPostOnlyChangesOncePerReportPeriod)
{
    scanner_.setReportPeriod(50);  // 20 polls a report
    MCT_Timestamp stamp{20240101, 120000, 0};
    int bits = 0;
    for (int poll = 1; poll <= 19; ++poll) {
        bits |= poll == 3 ? 0x8000 : 0;
        scanner_.reportStatus(bits, stamp, false);
    }
    EXPECT_EQ(0, frame_.count(UWM_UPDATE_ALERTS));
    EXPECT_EQ(0x8000, bits);
    scanner_.reportStatus(bits, stamp, false);  // the 20th poll reports
    EXPECT_EQ(1, frame_.count(UWM_UPDATE_ALERTS));
    EXPECT_EQ(0, bits);
    int got = 0;
    MCT_Timestamp gotStamp{};
    scanner_.getAlertStatus(got, gotStamp);
    EXPECT_EQ(0x8000, got);
    EXPECT_EQ(stamp.date, gotStamp.date);
    bits = 0x8000;
    scanner_.reportStatus(bits, stamp, true);  // unchanged: no post
    EXPECT_EQ(1, frame_.count(UWM_UPDATE_ALERTS));
    bits = 0;
    scanner_.reportStatus(bits, stamp, true);  // changed back to 0
    EXPECT_EQ(2, frame_.count(UWM_UPDATE_ALERTS));
    scanner_.setReportPeriod(0);
    bits = 0x10000;
    scanner_.reportStatus(bits, stamp, false);
    EXPECT_EQ(3, frame_.count(UWM_UPDATE_ALERTS));
}

// --- the analyzer thread on its own ---

class AnalyzerUnit : public ProfileTest {
protected:
    void SetUp() override
    {
        getNotifier().setTarget(&frame_);
        analyzer_.start();
    }
    void TearDown() override
    {
        analyzer_.requestStop();
        analyzer_.stop();
        analyzer_.Thread::stop();
        getNotifier().setTarget(nullptr);
    }
    // One dataset of one record with this status and step.
    const StdDataset& dataset(uint32_t status, uint16_t step)
    {
        StdDataset& ds = ds_;
        StdRecord rec{};
        rec.fundamental = 1;
        rec.harmonic = 1;
        rec.state = 1;
        rec.frequency = 13560000;
        ds.clear();
        ds.addRecord(&rec);
        ds.setStatus(status);
        ds.setStep(step);
        return ds;
    }

    RecordingTarget frame_;
    TestDocument doc_;
    AnalyzerThread analyzer_{4};
    StdDataset ds_{static_cast<uint16_t>(1)};
};

TEST_F(AnalyzerUnit, ATransientIsReportedOnceUntilACleanDatasetArrives)
{
    SweepCfgObj sweep;
    analyzer_.setupSweep(sweep, &doc_);
    StdCfgObj cfg = freeRunConfig(10);
    analyzer_.setStdCfg(cfg);
    analyzer_.addStdDataset(dataset(0x200000, 1));
    analyzer_.postTransientDetected();
    analyzer_.addStdDataset(dataset(0x200000, 1));
    analyzer_.postTransientDetected();
    EXPECT_EQ(1, doc_.countLine("event 126"));
    EXPECT_EQ(0x200000, QTXMngr::getInstance()->getDatasetStatus());
    analyzer_.addStdDataset(dataset(0, 1));
    analyzer_.postTransientDetectedInSweep();
    EXPECT_EQ(1, doc_.countLine("event 197"));
}

// A display block ends once its size in datasets has been handed to the document (the size follows the
// records per dataset), and every dataset goes with the minimum display period.
TEST_F(AnalyzerUnit, ADisplayBlockEndsAfterItsSizeInDatasets)
{
    FreeRunOpts opts;
    opts.setContinuousScan(true);
    StdCfgObj cfg = freeRunConfig(10);
    const std::string blockEnd = "event " + std::to_string(DN_TRK_DATA) + " 2";
    const std::pair<int, size_t> cases[] = {{100, 10000}, {48, 10416}};
    for (const auto& [records, size] : cases) {
        SCOPED_TRACE(records);
        TestDocument doc;
        analyzer_.setupFreeRunCfg(opts, cfg, &doc);
        analyzer_.setRates(records, 5000);
        // In steps the pool holds, one dataset past the block.
        constexpr size_t STEP = 100;
        while (doc.rowCount() <= size) {
            const size_t to = std::min(doc.rowCount() + STEP, size + 1);
            for (size_t k = doc.rowCount(); k < to; ++k) {
                analyzer_.addStdDataset(dataset(0, 1));
            }
            analyzer_.signalData();
            ASSERT_TRUE(waitFor([&] { return doc.rowCount() == to; }));
        }
        analyzer_.detachDoc(&doc);
        EXPECT_EQ((std::vector<std::string>{"datasets " + std::to_string(size), blockEnd}), doc.logLines());
        const std::vector<TrkRow> rows = doc.rows();
        EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [](const TrkRow& r) { return r.period == 5000; }));
    }
}

TEST_F(AnalyzerUnit, AFundamentalTheReceiverDidNotFindIsBlanked)
{
    FreeRunOpts opts;
    opts.setContinuousScan(true);
    StdCfgObj cfg = freeRunConfig(10);
    analyzer_.setupFreeRunCfg(opts, cfg, &doc_);
    StdDataset ds(static_cast<uint16_t>(2));
    ds.clear();
    StdRecord found{};
    found.fundamental = 1;
    found.harmonic = 1;
    found.state = 1;
    found.voltage = 5.0f;
    found.current = 1.0f;
    StdRecord harmonic = found;
    harmonic.harmonic = 2;
    harmonic.frequency = 0;  // only the fundamental's own record is checked
    ds.addRecord(&found);  // frequency 0: not found
    ds.addRecord(&harmonic);
    analyzer_.addStdDataset(ds);
    found.frequency = 13560000;
    ds.clear();
    ds.addRecord(&found);
    ds.addRecord(&harmonic);
    analyzer_.addStdDataset(ds);
    analyzer_.signalData();
    ASSERT_TRUE(waitFor([&] { return doc_.rowCount() == 2; }));
    EXPECT_EQ((std::vector<float>{0.0f, 5.0f}), doc_.rows()[0].volts);
    EXPECT_EQ((std::vector<float>{5.0f, 5.0f}), doc_.rows()[1].volts);
}

TEST_F(AnalyzerUnit, AStepTriggerEndsOnlyAfterADatasetOfItsLastStep)
{
    TriggerOpts opts;
    StepTrigger& step = opts.getStepTrigger();
    step.setEnabled(true);
    step.setNumSteps(5);
    for (int i = 0; i < 5; ++i) {
        step.setStep(i, i + 1);
    }
    opts.setContinuousScan(false);
    ASSERT_TRUE(opts.save());
    StdCfgObj cfg = freeRunConfig(10);
    analyzer_.setupTriggerCfg(opts, cfg, &doc_);
    analyzer_.addStdDataset(dataset(0, 4));
    EXPECT_FALSE(analyzer_.triggerEnd(false, false));
    analyzer_.addStdDataset(dataset(0, 5));
    EXPECT_TRUE(analyzer_.triggerEnd(false, false));
    EXPECT_FALSE(analyzer_.triggerEnd(false, false));  // the next trigger waits for the last step again
    EXPECT_EQ(1, doc_.countLine("TriggerEnd stop"));
}

TEST_F(AnalyzerUnit, AStoredDescriptionKeeps255CharactersAndItsTerminator)
{
    TriggerOpts opts;
    opts.setContinuousScan(true);
    opts.setAutoResetTrigger(true);
    ASSERT_TRUE(opts.save());
    StdCfgObj cfg = freeRunConfig(10);
    analyzer_.setupTriggerCfg(opts, cfg, &doc_);
    ASSERT_TRUE(analyzer_.triggerEnd(false, false));  // re-armed
    analyzer_.detachDoc(&doc_);
    const std::string longText(300, 'x');
    analyzer_.triggerBegin(longText.c_str());  // no document: kept for the next one
    analyzer_.setDoc(&doc_);
    ASSERT_TRUE(waitFor([&] { return doc_.countLine("TriggerBegin " + std::string(255, 'x')) == 1; }));
}

struct HandOffCase {
    const char* name;
    bool triggered;
};

class AnalyzerHandOff : public AnalyzerUnit, public testing::WithParamInterface<HandOffCase> {
protected:
    // The dataset of this sequence number (receiver words 1 and 2), in trigger event 1 when triggered.
    const StdDataset& numbered(uint32_t seq)
    {
        (void)dataset(0, 1);
        StdDataset& ds = ds_;
        ds.getHeaderPtr()->words[0] = GetParam().triggered ? 1 : 0;
        ds.getHeaderPtr()->words[1] = static_cast<uint16_t>(seq & 0xFFFF);
        ds.getHeaderPtr()->words[2] = static_cast<uint16_t>(seq >> 16);
        return ds;
    }
};

// The scanner's side never waits for the document: while the analyzer hands a dataset over to a document that
// takes its time, the scanner keeps adding datasets; once the document goes on, every one reaches it, in order.
TEST_P(AnalyzerHandOff, ADocumentThatTakesItsTimeHoldsUpNeitherTheScannerNorTheOrder)
{
    constexpr uint32_t COUNT = 100;  // within what the pool holds
    WaitingDocument doc;
    StdCfgObj cfg = freeRunConfig(10);
    if (GetParam().triggered) {
        TriggerOpts opts;
        opts.setContinuousScan(true);
        ASSERT_TRUE(opts.save());
        analyzer_.setupTriggerCfg(opts, cfg, &doc);
    } else {
        FreeRunOpts opts;
        opts.setContinuousScan(true);
        analyzer_.setupFreeRunCfg(opts, cfg, &doc);
    }
    analyzer_.addStdDataset(numbered(1));
    analyzer_.signalData();
    ASSERT_TRUE(doc.waitEntered());

    std::atomic<bool> added{false};
    std::thread scanner([&] {
        for (uint32_t seq = 2; seq <= COUNT; ++seq) {
            analyzer_.addStdDataset(numbered(seq));
            analyzer_.signalData();
        }
        added = true;
    });
    // A guard against a hang, not a timing check: with the document waiting, the adds must all return.
    const bool returned = waitFor([&] { return added.load(); });
    doc.release();
    scanner.join();
    EXPECT_TRUE(returned) << "the scanner's adds waited for the document";

    ASSERT_TRUE(waitFor([&] { return doc.rowCount() == COUNT; }));
    const std::vector<TrkRow> rows = doc.rows();
    for (uint32_t i = 0; i < COUNT; ++i) {
        ASSERT_EQ(i + 1, rows[i].seq) << i;
        ASSERT_EQ(static_cast<int>(i), rows[i].sample) << "the analyzer's count of datasets handed over";
    }
}

INSTANTIATE_TEST_SUITE_P(AcqHandOff, AnalyzerHandOff,
                         testing::Values(HandOffCase{"FreeRun", false}, HandOffCase{"Triggered", true}),
                         [](const testing::TestParamInfo<HandOffCase>& info) {
                             return std::string(info.param.name);
                         });

// A sweep (or time-domain record) longer than the analyzer's pool: the pool holds the whole of it. Only a
// whole sweep reaches the document: every segment once and in order (its index is info byte A, counted
// modulo 256 like the byte), each carrying the sweep's segment count (info byte B, modulo 256), the last one
// flagged last, and none refused by the pool. Any other is dropped and the status line says so, once per
// sweep.
struct SegmentRun {
    const char* name;
    int segments;  // of the configured sweep
    std::vector<int> sent;  // the indexes of the segments that arrive, in order
    std::vector<int> stored;  // the captures the document stores (segments each)
    int dropped;  // sweeps the status line reports as dropped
    int lastFlagAt = -1;  // the position in `sent` that carries the last flag instead of the last index
    int countByte = -1;  // the segment count every segment carries instead of the configured one
    int refusedAt = -1;  // the position in `sent` whose segment the pool cannot take
};

void PrintTo(const SegmentRun& run, std::ostream* os)
{
    *os << run.name;
}

std::vector<int> indexes(int from, int to)  // from to `to` inclusive
{
    std::vector<int> out;
    for (int i = from; i <= to; ++i) {
        out.push_back(i);
    }
    return out;
}

std::vector<int> joined(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> out;
    for (const std::vector<int>& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

class AnalyzerSegments : public AnalyzerUnit, public testing::WithParamInterface<SegmentRun> {};

TEST_P(AnalyzerSegments, OnlyWholeSweepsReachTheDocument)
{
    const SegmentRun& run = GetParam();
    SweepCfgObj sweep;
    sweep.setStepMode(e_qtxStepModeLinear);
    sweep.setStartFreq(300000);
    sweep.setStopFreq(300000 +
                      (run.segments * SWEEP_SEGMENT_POINTS - 1) * 1000);  // more than a pool of 4 holds
    sweep.setStepFreq(1000);
    const int segments = sweep.getNumSegments();
    ASSERT_EQ(run.segments, segments);
    analyzer_.setupSweep(sweep, &doc_);
    frame_.clear();
    SweepDataset ds(static_cast<uint16_t>(SWEEP_SEGMENT_POINTS));
    SweepDataset unstorable;  // no room for points: the pool cannot take its image
    int ended = 0;
    for (size_t at = 0; at < run.sent.size(); ++at) {
        const int i = run.sent[at];
        const bool last = run.lastFlagAt >= 0 ? static_cast<int>(at) == run.lastFlagAt : i == segments - 1;
        SweepDataset& segment = static_cast<int>(at) == run.refusedAt ? unstorable : ds;
        segment.setInfoByteA(static_cast<uint8_t>(i));
        segment.setInfoByteB(static_cast<uint8_t>(run.countByte >= 0 ? run.countByte : segments));
        segment.setEndByte(static_cast<uint8_t>((i == 0 ? 1 : 0) | (last ? 2 : 0)));
        ended += analyzer_.addSweepDataset(segment) ? 1 : 0;
    }
    EXPECT_EQ(run.stored, doc_.captures());
    EXPECT_EQ(run.dropped, frame_.count(UWM_SET_STATUS_TEXT, AnalyzerThread::IDS_SWEEP_DROPPED));
    // Every sweep that arrived with its last segment ended, whole or not, so that a continuous scan goes on.
    int lastFlags = 0;
    for (size_t at = 0; at < run.sent.size(); ++at) {
        lastFlags +=
            (run.lastFlagAt >= 0 ? static_cast<int>(at) == run.lastFlagAt : run.sent[at] == segments - 1) ? 1
                                                                                                          : 0;
    }
    EXPECT_EQ(lastFlags, ended);
}

INSTANTIATE_TEST_SUITE_P(
    AcqSweepPool, AnalyzerSegments,
    testing::Values(
        SegmentRun{"WholeSweepIsHeld", 12, indexes(0, 11), {12}, 0},
        SegmentRun{"SweepJoinedMidwayIsDropped", 12, indexes(3, 11), {}, 1},
        SegmentRun{"MiddleSegmentMissing", 12, joined({indexes(0, 4), indexes(6, 11)}), {}, 1},
        SegmentRun{
            "LastSegmentMissingThenAWholeSweep", 12, joined({indexes(0, 10), indexes(0, 11)}), {12}, 1},
        SegmentRun{"LastFlagOnTheEleventhOfTwelve", 12, indexes(0, 10), {}, 1, 10},
        SegmentRun{"DuplicateSegment", 12, joined({indexes(0, 5), indexes(5, 11)}), {}, 1},
        SegmentRun{"SegmentsOutOfOrder", 12, joined({indexes(0, 4), {6, 5}, indexes(7, 11)}), {}, 1},
        SegmentRun{"SegmentCountDisagrees", 12, indexes(0, 11), {}, 1, -1, 11},
        SegmentRun{"SegmentRefusedByThePool", 12, indexes(0, 11), {}, 1, -1, -1, 4},
        SegmentRun{"TwoBrokenSweepsAreEachTold",
                   12,
                   joined({indexes(0, 4), indexes(6, 11), indexes(0, 2), indexes(4, 11)}),
                   {},
                   2},
        SegmentRun{"IndexesPast255CountOnInTheByte", 300, indexes(0, 299), {300}, 0}),
    [](const testing::TestParamInfo<SegmentRun>& info) { return info.param.name; });

// The time-domain record follows the same rule, and its status line names the record.
TEST_F(AnalyzerUnit, ATimeDomainRecordMissingASegmentIsDroppedAndTheNextWholeOneKept)
{
    TdCfgObj td;
    td.setNumPts(static_cast<uint16_t>(4 * TD_SEGMENT_POINTS));
    const int segments = td.getNumSegments();
    ASSERT_EQ(4, segments);
    analyzer_.setupTd(td, &doc_);
    frame_.clear();
    TdDataset ds(static_cast<uint16_t>(TD_SEGMENT_POINTS));
    for (int i : {0, 1, 3, 0, 1, 2, 3}) {
        ds.setInfoByteA(static_cast<uint8_t>(i));
        ds.setInfoByteB(static_cast<uint8_t>(segments));
        ds.setEndByte(static_cast<uint8_t>((i == 0 ? 1 : 0) | (i == segments - 1 ? 2 : 0)));
        analyzer_.addTdDataset(ds);
    }
    EXPECT_EQ(std::vector<int>{4}, doc_.captures());
    EXPECT_EQ(1, frame_.count(UWM_SET_STATUS_TEXT, AnalyzerThread::IDS_TD_DROPPED));
    EXPECT_EQ(0, frame_.count(UWM_SET_STATUS_TEXT, AnalyzerThread::IDS_SWEEP_DROPPED));
}

// The longest sweep the receiver allows, or a logarithmic one of n points.
SweepCfgObj sweepOf(uint32_t logPoints = 0)
{
    SweepCfgAttr a{};
    a.start = SWEEP_MIN_FREQ;
    a.stop = SWEEP_MAX_FREQ;
    a.step = SWEEP_MIN_STEP;
    a.stepMode = logPoints == 0 ? e_qtxStepModeLinear : e_qtxStepModeLog;
    a.numPts = logPoints;
    return SweepCfgObj(a);
}

// The pool is sized for the sweep it is to hold, up to the longest sweep the receiver allows, and holds the
// whole of it; one point more is not held at all. The sweep's memory goes back when the sweep ends: at the end
// of its scan, or at the next tracking configuration. The memory is read from the process's allocator.
TEST_F(AnalyzerUnit, TheSweepPoolHoldsUpToTheLongestSweepAndIsGivenBackWhenTheSweepEnds)
{
    const int64_t trackingBytes = 4 * static_cast<int64_t>(StdDataset::calcSize(255));  // the pool factor's
    const int64_t segmentBytes = SweepDataset::calcSize(SWEEP_SEGMENT_POINTS);
    // What else the calls allocate and keep (a registry read) is far less than one segment; the allocator's own
    // rounding is at most a page for each of the two buffers.
    const int64_t slack = std::max(segmentBytes / 2, 2 * heapinuse::GRAIN);
    struct Case {
        const char* name;
        uint32_t logPoints;  // 0: the longest linear sweep
        int held;  // the segments the pool holds
        std::function<void()> end;
    };
    const Case cases[] = {
        {"longest sweep, scan stopped", 0, SWEEP_MAX_SEGMENTS, [&] { analyzer_.stopAndWait(2000, false); }},
        {"longest sweep, tracking configured", 0, SWEEP_MAX_SEGMENTS,
         [&] {
             StdCfgObj cfg = freeRunConfig(10);
             analyzer_.setStdCfg(cfg);
         }},
        {"as many logarithmic points", SWEEP_MAX_POINTS, SWEEP_MAX_SEGMENTS,
         [&] { analyzer_.stopAndWait(2000, false); }},
        {"one point more", SWEEP_MAX_POINTS + 1, 0, [&] { analyzer_.stopAndWait(2000, false); }},
    };
    std::vector<int> stored;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SweepCfgObj sweep = sweepOf(c.logPoints);
        const int segments = sweep.getNumSegments();
        const int64_t sweepBytes = std::max(trackingBytes, c.held * segmentBytes) - trackingBytes;
        const int64_t before = heapinuse::bytes();
        analyzer_.setupSweep(sweep, &doc_);
        EXPECT_NEAR(sweepBytes, heapinuse::bytes() - before, slack) << "the pool's buffer";
        frame_.clear();
        SweepDataset ds(static_cast<uint16_t>(SWEEP_SEGMENT_POINTS));
        for (int i = 0; i < segments; ++i) {
            ds.setInfoByteA(static_cast<uint8_t>(i));
            ds.setInfoByteB(static_cast<uint8_t>(segments));
            ds.setEndByte(static_cast<uint8_t>((i == 0 ? 1 : 0) | (i == segments - 1 ? 2 : 0)));
            analyzer_.addSweepDataset(ds);
        }
        if (c.held > 0) {
            stored.push_back(c.held);
        }
        EXPECT_EQ(stored, doc_.captures());
        EXPECT_EQ(c.held > 0 ? 0 : 1, frame_.count(UWM_SET_STATUS_TEXT, AnalyzerThread::IDS_SWEEP_DROPPED));
        const int64_t held = heapinuse::bytes();
        c.end();
        EXPECT_NEAR(sweepBytes, held - heapinuse::bytes(), slack) << "the sweep's memory given back";
    }
}

TEST(TriggerInfoListTest, KeepsTenDescriptionsOldestFirst)
{
    TriggerInfoList list;
    char text[32];
    for (int i = 0; i < 11; ++i) {
        std::snprintf(text, sizeof(text), "event %d", i);
        TriggerInfo info{static_cast<uint8_t>(i), text, 32};
        EXPECT_EQ(i < 10, list.push(info)) << i;
    }
    EXPECT_EQ(10, list.getCount());
    char out[5];
    TriggerInfo into{0, out, sizeof(out)};
    ASSERT_TRUE(list.pop(into));
    EXPECT_EQ(0, into.state);
    EXPECT_STREQ("even", out);  // at most size - 1 characters
    TriggerInfo noBuffer{0, nullptr, 99};
    ASSERT_TRUE(list.pop(noBuffer));
    EXPECT_EQ(1, noBuffer.state);
    EXPECT_EQ(0, noBuffer.size);
    TriggerInfo nullText{3, nullptr, 0};
    list.clear();
    ASSERT_TRUE(list.push(nullText));
    std::memset(out, 'z', sizeof(out));
    into.size = sizeof(out);
    ASSERT_TRUE(list.pop(into));
    EXPECT_EQ(std::string(sizeof(out), '\0'), std::string(out, sizeof(out)));
    EXPECT_FALSE(list.pop(into));
}

// --- the ADC overload monitor ---

TEST(ADCStatusTest, FlagsRiseOnTheSixthSampleAndAreAnnouncedOnce)
{
    RecordingTarget frame;
    getNotifier().setTarget(&frame);
    struct Step {
        uint32_t status;
        int repeat;
        bool v, i;
        std::vector<LPARAM> posts;  // overload messages so far
    };
    const std::vector<Step> steps{
        {0x20000, 5, false, false, {}},
        {0, 3, false, false, {}},  // samples without the bit still count toward it
        {0x20000, 1, true, false, {61236}},
        {0x20000, 4, true, false, {61236}},
        {0x40000, 6, true, true, {61236, 61238}},  // then both: not the current-only text
    };
    ADCStatus adc;
    for (const Step& s : steps) {
        for (int k = 0; k < s.repeat; ++k) {
            adc.update(&s.status);
        }
        EXPECT_EQ(s.v, adc.isVoltageOverload());
        EXPECT_EQ(s.i, adc.isCurrentOverload());
        std::vector<LPARAM> posts;
        for (const Posted& p : frame.posts()) {
            posts.push_back(p.lParam);
        }
        EXPECT_EQ(s.posts, posts);
    }
    adc.reset();
    frame.clear();
    const uint32_t both = 0x60000;
    for (int k = 0; k < 6; ++k) {
        adc.update(&both);
    }
    EXPECT_EQ((std::vector<Posted>{{UWM_ADC_OVERLOAD, 0, 61238}}), frame.posts());
    // The level flag: six samples with the bit set it, one without restarts the count, six clear it.
    adc.reset();
    const uint32_t level = 0x8000;
    const uint32_t none = 0;
    for (int k = 0; k < 6; ++k) {
        adc.update(&level);
    }
    EXPECT_TRUE(CommPeer::isVoltageLevel(adc));
    for (int k = 0; k < 5; ++k) {
        adc.update(&none);
    }
    EXPECT_TRUE(CommPeer::isVoltageLevel(adc));
    adc.update(&none);
    EXPECT_FALSE(CommPeer::isVoltageLevel(adc));
    getNotifier().setTarget(nullptr);
}

}  // namespace
}  // namespace acqtest
