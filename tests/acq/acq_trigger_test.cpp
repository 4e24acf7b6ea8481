// Triggered tracking scans against the stand-in host: the wait text, the trigger's begin with the
// host's description, its data and trigger info, its end, with and without re-arming.

#include "acq/AcqFixture.h"

#include "qtx/client/QTXCTypes.h"
#include "qtx2gui/qtxcomm/PollScanner.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostState.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "support/TriggerPlans.h"

namespace acqtest {
namespace {

const char* const WAIT_TEXT =
    "Waiting for trigger event...\r\nThreshold settings: \r\nVolts > 200 for ANY frequency\r\n"
    "\r\nTool Settings: (none)\r\n"
    "\r\nCollect 2 datasets before the trigger event has been detected.\r\n"
    "Collect data for 100 seconds once a trigger event is detected.\r\n"
    "Collect data for an additional 0 seconds after the trigger event is lost.\r\n";
const char* const HOST_DESCRIPTION = "Threshold 1: Vrms > 200 at ANY frequency";

// The document's log without the dataset counts.
std::vector<std::string> trimmed(const TestDocument& doc)
{
    std::vector<std::string> out;
    for (const std::string& line : doc.logLines()) {
        if (line.rfind("datasets ", 0) != 0) {
            out.push_back(line);
        }
    }
    return out;
}

struct TriggerCase {
    const char* name;
    bool rearm;
    std::vector<std::string> afterEnd;  // the document's log from TriggerEnd on
};

class TriggeredScan : public AcqTest, public testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggeredScan, WaitsBeginsCollectsAndEnds)
{
    const TriggerCase& c = GetParam();
    connect();
    ASSERT_TRUE(mngr()->isTL());
    TriggerOpts opts;
    EXPECT_TRUE(testplans::saveVoltageTrigger(c.rearm, opts));
    scanner()->configTriggeredStd(opts, freeRunConfig(10), &doc_);
    ASSERT_TRUE(scanner()->startScan(e_smodeTrigger));

    // Armed: the wait text, exactly, in the manager and the trigger-status window shown.
    ASSERT_TRUE(runUntil([&] { return frame_.count(UWM_SHOW_TRIGGER_STATUS) > 0; }));
    std::string text;
    mngr()->getTriggerText(text);
    EXPECT_EQ(WAIT_TEXT, text);
    EXPECT_EQ(1, frame_.count(UWM_SET_STATUS_TEXT, 61265));

    // The output steps up: the trigger begins with the host's description, and its data carry its id.
    host_->setOutputLevel(10.0);
    ASSERT_TRUE(runUntil([&] { return doc_.rowCount() >= 20; }));
    const std::vector<TrkRow> rows = doc_.rows();
    EXPECT_NE(0, rows.front().triggerId);
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i - 1].seq + 1, rows[i].seq) << i;
    }
    // Down again: the trigger ends once the post-trigger time has passed.
    host_->setOutputLevel(1.0);
    ASSERT_TRUE(runUntil([&] { return doc_.countLine("event 120") > 0; }));
    if (c.rearm) {
        ASSERT_TRUE(runUntil([&] { return frame_.count(UWM_SHOW_TRIGGER_STATUS) >= 2; }));
    }
    scanner()->stopScan(5000);

    const std::vector<std::string> log = trimmed(doc_);
    const std::vector<std::string> begin{
        std::string("TriggerBegin ") + HOST_DESCRIPTION,
        "event 124",
        std::string("trigger text ") + HOST_DESCRIPTION,
        "event 125",
    };
    ASSERT_GE(log.size(), begin.size() + c.afterEnd.size());
    EXPECT_EQ(begin, std::vector<std::string>(log.begin(), log.begin() + 4));
    const auto end = std::find(log.begin(), log.end(), c.afterEnd.front());
    ASSERT_NE(log.end(), end);
    EXPECT_EQ(c.afterEnd, std::vector<std::string>(end, end + static_cast<long>(c.afterEnd.size())));
}

INSTANTIATE_TEST_SUITE_P(
    AcqTrigger, TriggeredScan,
    testing::Values(TriggerCase{"Rearmed", true, {"TriggerEnd rearm", "event 120", "event 152", "event 127"}},
                    TriggerCase{"Single", false, {"TriggerEnd stop", "event 120", "event 152", "event 122"}}),
    [](const testing::TestParamInfo<TriggerCase>& info) { return std::string(info.param.name); });

// A re-arming capture whose events follow one another closely: the receiver is idle only for a moment between
// two of them, so the scanner goes from one event to the next by their ids. The above-threshold time belongs to
// each event: the capture runs on past several of it, and the events keep reaching the document.
TEST_F(AcqTest, ARearmingCaptureOfCloseEventsRunsPastSeveralAboveThresholdTimes)
{
    constexpr double ABOVE_SEC = 2.0;
    connect();
    TriggerOpts opts;
    ASSERT_TRUE(testplans::saveVoltageTrigger(
        {.rearm = true, .preTrigger = 0, .aboveSec = ABOVE_SEC, .belowSec = 0.0, .displayRateMs = 10}, opts));
    scanner()->configTriggeredStd(opts, freeRunConfig(10), &doc_);
    ASSERT_TRUE(scanner()->startScan(e_smodeTrigger));
    ASSERT_TRUE(runUntil([&] { return frame_.count(UWM_SHOW_TRIGGER_STATUS) > 0; }));

    // Events of 40 ms, 10 ms apart; between two steps of the test the receiver is inside an event.
    const auto event = [&] {
        host_->setOutputLevel(1.0);
        host_->advanceClock(10);
        host_->setOutputLevel(10.0);
        host_->advanceClock(40);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start <
           std::chrono::milliseconds(static_cast<int>(3500 * ABOVE_SEC))) {
        event();
    }
    EXPECT_TRUE(scanner()->isScanning());
    EXPECT_EQ(0, doc_.countLine("TriggerEnd stop"));
    const size_t held = doc_.rowCount();
    const uint16_t lastEvent = doc_.rows().back().triggerId;
    ASSERT_TRUE(waitFor([&] { return doc_.rowCount() > held && doc_.rows().back().triggerId > lastEvent; },
                        20000, event));
    EXPECT_TRUE(scanner()->isScanning());
    EXPECT_GT(doc_.countLine("TriggerEnd rearm"), 3 * static_cast<int>(ABOVE_SEC));
    scanner()->stopScan(5000);
}

// Whole trigger events dropped by the receiver leave no gap in the numbering of the events that reach the
// client: the supervisor's warning word tells of them, and the capture's end says that datasets were dropped.
TEST_F(AcqTest, EventsTheReceiverDroppedWholeAreToldFromItsWarningWord)
{
    connect();
    TriggerOpts opts;
    ASSERT_TRUE(testplans::saveVoltageTrigger(
        {.rearm = true, .preTrigger = 0, .aboveSec = 100.0, .belowSec = 0.0, .displayRateMs = 10}, opts));
    scanner()->configTriggeredStd(opts, freeRunConfig(10), &doc_);
    ASSERT_TRUE(scanner()->startScan(e_smodeTrigger));
    ASSERT_TRUE(runUntil([&] { return frame_.count(UWM_SHOW_TRIGGER_STATUS) > 0; }));

    // 600 events of 10 datasets each, more than the receiver's queue holds, while the client reads one dataset
    // a poll.
    const uint64_t droppedBefore = host_->production().droppedTriggered;
    host_->limitBatches(1);
    for (int i = 0; i < 600; ++i) {
        host_->setOutputLevel(10.0);
        host_->advanceClock(100);
        host_->setOutputLevel(1.0);
        host_->advanceClock(10);
    }
    host_->limitBatches(0);
    ASSERT_GT(host_->production().droppedTriggered - droppedBefore, 1000u);
    host_->clearReceived();
    const std::vector<int> readWarning{e_mcsvcGetAttrib, e_mcclsSupervisor, 0, e_mccsupWarning};
    ASSERT_TRUE(runUntil([&] {
        const std::vector<std::vector<int>> sent = commands();
        return std::find(sent.begin(), sent.end(), readWarning) != sent.end();
    }));
    EXPECT_TRUE(scanner()->stopScan(5000));

    std::string text;
    ASSERT_NO_FATAL_FAILURE(takeWaitingStatusText(text));
    const bool counted = text.rfind("The receiver dropped at least ", 0) == 0;
    EXPECT_TRUE(counted || text == "The receiver dropped datasets of this capture before they were read.")
        << text;
    EXPECT_EQ(0, frame_.count(UWM_SHOW_WARNING_MSG));
}

// An overflow while every poll brings data (a trigger event goes on while the client stalls longer than the
// receiver's queue lasts): the warning word is read while the event goes on, or as the capture ends when the
// stop comes first, and the client clears the overflow bit alone, never the status, whose flags are every
// client's.
TEST_F(AcqTest, AnOverflowInABusyStretchIsReadAndOnlyItsBitIsCleared)
{
    connect();
    TriggerOpts opts;
    ASSERT_TRUE(testplans::saveVoltageTrigger(
        {.rearm = true, .preTrigger = 0, .aboveSec = 100.0, .belowSec = 0.0, .displayRateMs = 10}, opts));
    const std::vector<int> readWarning{e_mcsvcGetAttrib, e_mcclsSupervisor, 0, e_mccsupWarning};
    auto warningRead = [&] {
        const std::vector<std::vector<int>> sent = commands();
        return std::find(sent.begin(), sent.end(), readWarning) != sent.end();
    };
    for (const bool stopAtOnce : {false, true}) {
        SCOPED_TRACE(stopAtOnce ? "the stop comes first" : "read while the event goes on");
        host_->setOutputLevel(1.0);
        frame_.clear();
        scanner()->configTriggeredStd(opts, freeRunConfig(10), &doc_);
        ASSERT_TRUE(scanner()->startScan(e_smodeTrigger));
        ASSERT_TRUE(runUntil([&] { return frame_.count(UWM_SHOW_TRIGGER_STATUS) > 0; }));
        // One long event: from now on every poll brings data.
        host_->setOutputLevel(10.0);
        const size_t rows = doc_.rowCount();
        ASSERT_TRUE(runUntil([&] { return doc_.rowCount() > rows + 20; }, 10));
        host_->clearReceived();
        host_->advanceClock(60000);  // 6000 datasets fall due at once: more than the receiver's queue holds
        if (!stopAtOnce) {
            ASSERT_TRUE(runUntil(warningRead, 10)) << "the overflow is never read";
            EXPECT_TRUE(scanner()->isScanning());
        }
        EXPECT_TRUE(scanner()->stopScan(5000));

        std::string text;
        ASSERT_NO_FATAL_FAILURE(takeWaitingStatusText(text));
        const bool counted = text.rfind("The receiver dropped at least ", 0) == 0;
        EXPECT_TRUE(counted || text == "The receiver dropped datasets of this capture before they were read.")
            << text;
        int overflowCleared = 0;
        for (const HostPacketRecord& r : host_->received()) {
            if (r.bytes.size() < 10 || r.bytes[2] != e_mcpktCommand || r.bytes[4] != e_mcsvcExecute ||
                r.bytes[5] != e_mcclsSupervisor) {
                continue;
            }
            EXPECT_NE(e_mccsupFnClearStatus, r.bytes[7]) << "the status of every client cleared";
            if (r.bytes[7] == e_mccsupFn8) {
                ASSERT_EQ(11u, r.bytes.size());
                EXPECT_EQ(PollScanner::WARNING_OVERFLOW, r.bytes[8]);
                ++overflowCleared;
            }
        }
        EXPECT_EQ(1, overflowCleared);
    }
}

// A start while the scanner is still in a scan that was asked to end (the receiver has not answered its last
// request yet) starts nothing and says so; once the scanner has left that scan the start runs. Each scan's
// trigger information names the run it was started with, also what a stopped scan posts on its way out.
TEST_F(AcqTest, AStartIsNeverTakenByAScanStillEndingAndInformationNamesItsOwnRun)
{
    connect();
    TriggerOpts opts;
    ASSERT_TRUE(testplans::saveVoltageTrigger(true, opts));
    auto oneEvent = [&] {
        const size_t infos = doc_.infoRuns().size();
        const int begun = doc_.countLine("event 124");
        host_->setOutputLevel(10.0);
        ASSERT_TRUE(runUntil([&] { return doc_.countLine("event 124") > begun; }));
        host_->setOutputLevel(1.0);
        ASSERT_TRUE(runUntil([&] { return doc_.infoRuns().size() > infos; }));
    };
    scanner()->configTriggeredStd(opts, freeRunConfig(10), &doc_);
    ASSERT_TRUE(scanner()->startRun(e_smodeTrigger, 7));
    oneEvent();

    // The receiver's answer to the next request comes late: the stop's wait runs out.
    host_->lateNext(1500);
    ASSERT_TRUE(waitFor([&] { return host_->pendingCues() == 0; }));
    EXPECT_FALSE(scanner()->stopScan(50));
    ASSERT_TRUE(scanner()->isScanning());
    EXPECT_TRUE(scanner()->isStopping());
    EXPECT_FALSE(scanner()->startRun(e_smodeTrigger, 8)) << "a start taken by a scan that is ending";
    ASSERT_TRUE(waitFor([&] { return !scanner()->isScanning(); }));
    EXPECT_FALSE(scanner()->isStopping());

    scanner()->configTriggeredStd(opts, freeRunConfig(10), &doc_);
    ASSERT_TRUE(scanner()->startRun(e_smodeTrigger, 8));
    const size_t before = doc_.infoRuns().size();
    oneEvent();
    scanner()->stopScan(5000);
    const std::vector<unsigned> runs = doc_.infoRuns();
    ASSERT_GT(runs.size(), before);
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(i < before ? 7u : 8u, runs[i]) << i;
}

}  // namespace
// The trigger page's two times reach the receiver as the page shows them, at its longest too: the post-trigger
// time in milliseconds is 2147483000, which the receiver's signed field holds, and the capture starts. A time
// stored beyond it (3000000 s, which became -2147483648 ms) loads as the page's bound and is sent as that.
TEST_F(AcqTest, TheTriggerPagesLongestTimesReachTheReceiverAsShown)
{
    connect();
    for (const char* stored : {"2147483.000000", "3000000.000000"}) {
        SCOPED_TRACE(stored);
        testplans::VoltageTrigger plan;
        plan.aboveSec = 2147483;
        TriggerOpts opts;
        ASSERT_TRUE(testplans::saveVoltageTrigger(plan, opts));
        Persistent record("TriggerOpts");
        ASSERT_TRUE(record.writeProfileString("BelowThreshSec", stored));
        opts.load();
        EXPECT_EQ(2147483.0, opts.getBelowThreshSec());
        scanner()->configTriggeredStd(opts, freeRunConfig(10), &doc_);
        ASSERT_TRUE(scanner()->startScan(e_smodeTrigger));
        ASSERT_TRUE(runUntil([&] { return frame_.count(UWM_SHOW_TRIGGER_STATUS) > 0; }));
        {
            CriticalSectionGuard hold(host_->state().lock());
            const HostTriggerSettings* p_set =
                host_->state().instrument().triggerSettings(e_qtxclsThresholdTrigger);
            ASSERT_NE(nullptr, p_set);
            EXPECT_EQ(2147483000, p_set->postTrigTimeMs);
        }
        EXPECT_EQ(2147483000u, scanner()->getAboveThreshMs());
        scanner()->stopScan(5000);
        frame_.clear();
    }
}

}  // namespace acqtest
