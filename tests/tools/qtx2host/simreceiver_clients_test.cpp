// The simulated receiver towards several clients: another client's start or stop ends a client's acquisition
// in every mode and is told to that client alone, after what it measured before; what a full queue drops is
// counted for the clients that read that queue, and only their warning words say so.
#include <gtest/gtest.h>

#include <vector>

#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx2host/lib/HostClock.h"
#include "qtx2host/lib/SimReceiver.h"
#include "qtx2host/lib/SimSignals.h"

namespace {

constexpr uint32_t FIRST = 1;
constexpr uint32_t SECOND = 2;

enum class Mode { FreeRun, TriggerWaiting, Sweep, Td };

const char* name(Mode m)
{
    switch (m) {
    case Mode::FreeRun:
        return "FreeRun";
    case Mode::TriggerWaiting:
        return "TriggerWaiting";
    case Mode::Sweep:
        return "Sweep";
    default:
        return "Td";
    }
}

class SimClientsTest : public ::testing::Test {
protected:
    void SetUp() override { clock_.useManual(); }

    SimRunSetup setupOf(Mode m)
    {
        SimRunSetup setup;
        switch (m) {
        case Mode::FreeRun:
        case Mode::TriggerWaiting: {
            setup.runMode = SimReceiver::RUN_TRACKING;
            StdCfgAttr& a = setup.tracking;
            a.NumFundamentals = 1;
            a.Fundamentals[0].Freq = 13560000;
            a.Fundamentals[0].HarmSel = 0x07;
            for (uint32_t& f : a.Fundamentals[0].StateFreq)
                f = 13560000;
            a.NumStates = 1;
            a.DataUpdateRate = 2;
            break;
        }
        case Mode::Sweep: {
            setup.runMode = SimReceiver::RUN_SWEEP;
            SweepCfgObj cfg;
            cfg.setStopFreq(253000000);
            cfg.setStepFreq(100000);
            setup.sweep = simSweepPlan(cfg, StdCfgAttr{}, AttnCfgAttr{});
            break;
        }
        case Mode::Td: {
            setup.runMode = SimReceiver::RUN_TD;
            TdCfgObj cfg;
            setup.td = simTdPlan(cfg, AttnCfgAttr{});
            break;
        }
        }
        return setup;
    }

    // The client starts a run of this mode, as its scan does: a trigger capture arms the trigger first, the
    // others disarm it.
    void start(Mode m, uint32_t link)
    {
        SimTriggerSetup trig;
        trig.armed = m == Mode::TriggerWaiting;
        rx_.setTriggers(trig);
        rx_.start(setupOf(m), link);
    }

    static SimQueue queueOf(Mode m)
    {
        switch (m) {
        case Mode::FreeRun:
            return SimQueue::Tracking;
        case Mode::TriggerWaiting:
            return SimQueue::Triggered;
        case Mode::Sweep:
            return SimQueue::Sweep;
        default:
            return SimQueue::Td;
        }
    }

    // The status words of what one batch request of this client brings (at most 4 datasets).
    std::vector<uint32_t> take(Mode m, uint32_t link)
    {
        rx_.pump();
        std::vector<uint8_t> bytes;
        const int n = rx_.takeBatch(queueOf(m), 4, 1 << 22, bytes, link);
        std::vector<uint32_t> statuses;
        size_t at = 0;
        for (int i = 0; i < n; ++i) {
            StdDataset std(255);
            SweepDataset sweep(300);
            TdDataset td(300);
            DsDataset* p_ds = m == Mode::Sweep ? static_cast<DsDataset*>(&sweep) : &td;
            const int used = m == Mode::FreeRun || m == Mode::TriggerWaiting
                                 ? std.deserialize(bytes.data() + at, static_cast<int>(bytes.size() - at))
                                 : p_ds->deserialize(bytes.data() + at, static_cast<int>(bytes.size() - at));
            EXPECT_GT(used, 0);
            if (used <= 0)
                break;
            statuses.push_back(m == Mode::FreeRun || m == Mode::TriggerWaiting ? std.getStatus()
                                                                               : p_ds->getStatus());
            at += static_cast<size_t>(used);
        }
        return statuses;
    }

    HostClock clock_;
    SimReceiver rx_{clock_};
};

// The first client's acquisition in each mode, and another client's start of another mode (or the same one,
// for a free run) or its stop of the receiver.
struct TakeoverCase {
    Mode mine;
    Mode theirs;
    bool stopOnly;  // the other client stops the receiver instead of starting it
};

class SimTakeoverTest : public SimClientsTest, public ::testing::WithParamInterface<TakeoverCase> {};

TEST_P(SimTakeoverTest, TheFirstClientReadsWhatItMeasuredThenLearnsTheChangeAlone)
{
    const TakeoverCase c = GetParam();
    start(c.mine, FIRST);
    clock_.advanceUs(2000000);
    // What it has measured so far, unread when the other client acts (a trigger waiting has measured nothing).
    rx_.pump();
    const int mine = rx_.countFor(queueOf(c.mine), FIRST);
    EXPECT_EQ(c.mine == Mode::TriggerWaiting, mine == 0) << mine;
    ASSERT_EQ(0u, rx_.status(FIRST) & SimReceiver::STATUS_CFG_CHANGED);

    if (c.stopOnly) {
        rx_.stop(SECOND);
    } else {
        start(c.theirs, SECOND);
    }
    clock_.advanceUs(200000);
    rx_.pump();
    EXPECT_EQ(0u, rx_.status(SECOND) & SimReceiver::STATUS_CFG_CHANGED) << "the change is the other's own";
    if (!c.stopOnly) {
        // None of the first client's datasets reach the other one.
        const std::vector<uint32_t> theirs = take(c.theirs, SECOND);
        ASSERT_FALSE(theirs.empty());
        for (const uint32_t s : theirs)
            EXPECT_EQ(0u, s & SimReceiver::STATUS_CFG_CHANGED);
    }

    // The first client takes what it measured, unmarked, and is told nothing before it has them all; what it
    // takes of the other's run carries the change, and tells it.
    int read = 0;
    bool told = false;
    while (read < mine) {
        EXPECT_EQ(0u, rx_.status(FIRST) & SimReceiver::STATUS_CFG_CHANGED) << "told before its own were read";
        const std::vector<uint32_t> batch = take(c.mine, FIRST);
        ASSERT_FALSE(batch.empty());
        for (const uint32_t s : batch) {
            EXPECT_EQ(read < mine ? 0u : SimReceiver::STATUS_CFG_CHANGED, s & SimReceiver::STATUS_CFG_CHANGED)
                << "dataset " << read << " of " << mine;
            told = told || read >= mine;
            ++read;
        }
    }
    if (!told) {
        EXPECT_EQ(SimReceiver::STATUS_CFG_CHANGED, rx_.status(FIRST) & SimReceiver::STATUS_CFG_CHANGED);
        EXPECT_EQ(SimReceiver::DAQ_CFG_CHANGED, rx_.daqStatus(FIRST) & SimReceiver::DAQ_CFG_CHANGED);
        for (const uint32_t s : take(c.mine, FIRST))
            EXPECT_EQ(SimReceiver::STATUS_CFG_CHANGED, s & SimReceiver::STATUS_CFG_CHANGED);
    }

    // Its own next start: a change it was told of is gone; one still owed stays a while as an old mark.
    const bool owed = rx_.owesConfigChanged(FIRST);
    start(c.mine, FIRST);
    EXPECT_EQ(owed ? SimReceiver::STATUS_CFG_CHANGED : 0u,
              rx_.status(FIRST) & SimReceiver::STATUS_CFG_CHANGED);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, SimTakeoverTest,
                         ::testing::Values(TakeoverCase{Mode::FreeRun, Mode::FreeRun, false},
                                           TakeoverCase{Mode::FreeRun, Mode::Sweep, false},
                                           TakeoverCase{Mode::TriggerWaiting, Mode::FreeRun, false},
                                           TakeoverCase{Mode::TriggerWaiting, Mode::Td, false},
                                           TakeoverCase{Mode::Sweep, Mode::FreeRun, false},
                                           TakeoverCase{Mode::Sweep, Mode::Sweep, true},
                                           TakeoverCase{Mode::Td, Mode::Sweep, false},
                                           TakeoverCase{Mode::Td, Mode::FreeRun, true}),
                         [](const ::testing::TestParamInfo<TakeoverCase>& info) {
                             return std::string(name(info.param.mine)) + "_" +
                                    (info.param.stopOnly ? std::string("Stopped")
                                                         : std::string("Then") + name(info.param.theirs));
                         });

// The first client's acquisition ends by another client's start before it took a dataset that tells it, and it
// starts again (a Start after the takeover): the receiver keeps the old mark a while, as a receiver may. Its
// status words carry it from the start until the third dataset of its new run is measured, and so do those
// three datasets; the datasets after them do not. A change that comes later is told as ever.
class SimOldMarkTest : public SimClientsTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(SimOldMarkTest, AClientsOwnStartKeepsAnOldMarkForItsFirstThreeDatasets)
{
    const Mode m = GetParam();
    constexpr uint32_t CHANGED = SimReceiver::STATUS_CFG_CHANGED;
    start(m, FIRST);
    clock_.advanceUs(200000);
    rx_.pump();
    start(Mode::FreeRun, SECOND);
    clock_.advanceUs(100000);
    rx_.pump();
    ASSERT_TRUE(rx_.owesConfigChanged(FIRST));

    start(m, FIRST);
    EXPECT_EQ(CHANGED, rx_.status(FIRST) & CHANGED) << "the old mark is kept at the start";
    EXPECT_EQ(SimReceiver::DAQ_CFG_CHANGED, rx_.daqStatus(FIRST) & SimReceiver::DAQ_CFG_CHANGED);
    EXPECT_EQ(0u, rx_.status(SECOND) & CHANGED);
    clock_.advanceUs(2000000);
    rx_.pump();
    EXPECT_EQ(0u, rx_.status(FIRST) & CHANGED) << "cleared once three datasets were measured";
    EXPECT_EQ(0u, rx_.daqStatus(FIRST) & SimReceiver::DAQ_CFG_CHANGED);
    std::vector<uint32_t> marks;
    while (marks.size() < 8) {
        const std::vector<uint32_t> batch = take(m, FIRST);
        ASSERT_FALSE(batch.empty()) << marks.size();
        for (const uint32_t s : batch)
            marks.push_back(s & CHANGED);
    }
    marks.resize(8);
    EXPECT_EQ((std::vector<uint32_t>{CHANGED, CHANGED, CHANGED, 0, 0, 0, 0, 0}), marks);

    // Another change by the other client, now: told as ever, by the datasets measured after it or, once the
    // client has taken what was measured before, by its status.
    rx_.configChangedByOther(SECOND);
    clock_.advanceUs(200000);
    bool told = false;
    for (std::vector<uint32_t> batch = take(m, FIRST); !batch.empty() && !told; batch = take(m, FIRST))
        told = (batch.back() & CHANGED) != 0;
    EXPECT_TRUE(told || (rx_.status(FIRST) & CHANGED) != 0);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, SimOldMarkTest, ::testing::Values(Mode::FreeRun, Mode::Sweep, Mode::Td),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             return std::string(name(info.param));
                         });

// A trigger capture reads the triggered queue: the tracking queue that fills beside it (read by nobody) drops
// none of its datasets, while a free run's own queue does.
TEST_F(SimClientsTest, AnOverflowIsChargedToTheClientsThatReadTheQueueAlone)
{
    struct Case {
        Mode mode;
        bool charged;
    };
    for (const Case c : {Case{Mode::TriggerWaiting, false}, Case{Mode::FreeRun, true}}) {
        SCOPED_TRACE(name(c.mode));
        const uint64_t before = rx_.dropped(SimQueue::Tracking);
        const uint64_t firstBefore = rx_.droppedFor(FIRST);
        start(c.mode, FIRST);
        take(c.mode, FIRST);
        clock_.advanceUs(20000000);  // 10,000 datasets: more than the tracking queue holds
        take(c.mode, FIRST);
        const uint64_t dropped = rx_.dropped(SimQueue::Tracking) - before;
        ASSERT_GT(dropped, 0u);
        EXPECT_EQ(SimReceiver::WARNING_OVERFLOW, rx_.warning()) << "the receiver's own word tells of it";
        EXPECT_EQ(c.charged ? dropped : 0u, rx_.droppedFor(FIRST) - firstBefore);
        EXPECT_EQ(c.charged ? SimReceiver::WARNING_OVERFLOW : 0u, rx_.warning(FIRST));
        EXPECT_EQ(0u, rx_.warning(SECOND)) << "a client that reads nothing lost nothing";
        EXPECT_EQ(0u, rx_.droppedFor(SECOND));
        rx_.clearWarning(SimReceiver::WARNING_OVERFLOW, FIRST);
        EXPECT_EQ(0u, rx_.warning(FIRST));
        rx_.stop(FIRST);
        rx_.clearStatus();
    }
}

// Datasets the first client had not read when another client started its own free run are kept for it: the
// other's full queue drops them as the first client's loss, counted for it alone.
TEST_F(SimClientsTest, WhatAFullQueueDropsOfDatasetsKeptForAClientIsThatClientsLoss)
{
    start(Mode::FreeRun, FIRST);
    take(Mode::FreeRun, FIRST);
    clock_.advanceUs(20000);  // 10 of its datasets unread
    start(Mode::FreeRun, SECOND);
    take(Mode::FreeRun, SECOND);
    clock_.advanceUs(2 * 4096 * 2000);
    rx_.pump();
    EXPECT_EQ(SimReceiver::WARNING_OVERFLOW, rx_.warning(FIRST));
    // Each client's loss as it shows to it: at its next read.
    take(Mode::FreeRun, FIRST);
    take(Mode::FreeRun, SECOND);
    EXPECT_EQ(10u, rx_.droppedFor(FIRST));
    EXPECT_EQ(rx_.dropped(SimQueue::Tracking) - 10u, rx_.droppedFor(SECOND));
    EXPECT_EQ(rx_.count(SimQueue::Tracking), rx_.countFor(SimQueue::Tracking, SECOND))
        << "nothing is kept for the first client any more";
}

// A client's loss is what a full queue dropped before it read again (a gap in what it reads, or the warning
// word it reads): the receiver measures on after a client's stop, another client's run takes over, or the
// client leaves, and what it then drops unread was no capture's of that client.
TEST_F(SimClientsTest, AClientIsChargedOnlyWithWhatWasDroppedBeforeItReadAgain)
{
    struct Case {
        const char* name;
        int readsAfter;  // 0: nothing, 1: a batch of datasets, 2: the warning word
        bool leaves;
    };
    const Case cases[] = {{"reads on", 1, false},
                          {"reads the warning word", 2, false},
                          {"stopped reading", 0, false},
                          {"left", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimReceiver rx{clock_};
        SimTriggerSetup trig;
        rx.setTriggers(trig);
        rx.start(setupOf(Mode::FreeRun), FIRST);
        std::vector<uint8_t> bytes;
        rx.pump();
        rx.takeBatch(SimQueue::Tracking, 4, 1 << 22, bytes, FIRST);
        clock_.advanceUs(20000000);  // 10,000 datasets: more than the tracking queue holds
        rx.pump();
        const uint64_t dropped = rx.dropped(SimQueue::Tracking);
        ASSERT_GT(dropped, 0u);
        if (c.leaves)
            rx.clientLeft(FIRST);
        if (c.readsAfter == 1) {
            rx.takeBatch(SimQueue::Tracking, 4, 1 << 22, bytes, FIRST);
        } else if (c.readsAfter == 2) {
            EXPECT_EQ(SimReceiver::WARNING_OVERFLOW, rx.readWarning(FIRST));
        }
        EXPECT_EQ(c.readsAfter != 0 ? dropped : 0u, rx.droppedFor(FIRST));
        // Whatever it drops later, after the last read, is not charged, nor when a new run of its own begins.
        clock_.advanceUs(20000000);
        rx.pump();
        ASSERT_GT(rx.dropped(SimQueue::Tracking), dropped);
        if (!c.leaves) {
            rx.start(setupOf(Mode::FreeRun), FIRST);
            rx.pump();
            rx.takeBatch(SimQueue::Tracking, 4, 1 << 22, bytes, FIRST);
        }
        EXPECT_EQ(c.readsAfter != 0 ? dropped : 0u, rx.droppedFor(FIRST));
    }
}

}  // namespace
