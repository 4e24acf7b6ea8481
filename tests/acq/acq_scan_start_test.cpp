// A start from another thread at the moments the scanner thread changes its own state: as a scan ends (between
// the end of its busy mark and its idle signal) and at the top of its loop (between its test for a pending start
// and its clear of the busy mark). The new scan is reported scanning until it is stopped, and its stop returns
// once it has really ended.
//
// The scanner is given the start lock and the two events it meets a start on; the test's own run the racing start
// inside the scanner thread's step, and the start goes on until it has returned or waits for the start lock. No
// time decides the order.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "acq/AcqFixture.h"
#include "common/sys/Event.h"
#include "qtx2gui/qtxcomm/PollScanner.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "support/CommPeer.h"

namespace acqtest {
namespace {

enum class RacePoint { scanEnd, loopTop };

// A guard against a hang, not a timing check: every wait below ends on a state change long before.
constexpr auto HANG_GUARD = std::chrono::seconds(20);

// What the racing start does and saw.
struct RacingStart {
    std::mutex mutex;
    std::condition_variable changed;
    RacePoint at = RacePoint::scanEnd;
    bool armed = false;  // the next pass at `at` starts a scan from another thread
    std::function<bool()> start;  // what that thread does: the document's configuration and start
    std::thread starter;
    std::thread::id starterId;
    bool made = false;  // the start was made
    bool waitsForLock = false;  // ... and waits for the start lock
    bool returned = false;  // ... and has returned
    bool started = false;  // ... and said that it started
    bool hung = false;  // a wait above ran into the hang guard
    std::optional<bool> scanningAtSleep;  // isScanning when the scanner thread next went to sleep after it
    std::optional<bool> idleAtSleep;  // the idle signal then
    int ends = 0;  // idle signals: scans that ended

    // On the scanner thread, inside its step: the start runs on another thread until it has returned or waits
    // for the start lock.
    void raceHere(std::unique_lock<std::mutex>& lock)
    {
        armed = false;
        made = true;
        starter = std::thread([this] {
            {
                std::lock_guard<std::mutex> guard(mutex);
                starterId = std::this_thread::get_id();
            }
            const bool ok = start();
            std::lock_guard<std::mutex> guard(mutex);
            started = ok;
            returned = true;
            changed.notify_all();
        });
        hung = !changed.wait_for(lock, HANG_GUARD, [&] { return returned || waitsForLock; }) || hung;
    }
};

// The start lock: tells when the racing start waits for it.
class RaceLock : public ScanLock {
public:
    explicit RaceLock(RacingStart& race) : race_(race) {}
    void lock() override
    {
        if (mutex_.try_lock())
            return;
        {
            std::lock_guard<std::mutex> guard(race_.mutex);
            if (race_.made && std::this_thread::get_id() == race_.starterId) {
                race_.waitsForLock = true;
                race_.changed.notify_all();
            }
        }
        mutex_.lock();
    }
    void unlock() override { mutex_.unlock(); }

private:
    RacingStart& race_;
    std::mutex mutex_;
};

// The idle event: a scan's end raced between its busy mark's end and the signal itself.
class RaceIdleEvent : public ManualEvent {
public:
    explicit RaceIdleEvent(RacingStart& race) : race_(race) {}
    int set() override
    {
        {
            std::unique_lock<std::mutex> lock(race_.mutex);
            ++race_.ends;
            if (race_.armed && race_.at == RacePoint::scanEnd)
                race_.raceHere(lock);
        }
        return ManualEvent::set();
    }

private:
    RacingStart& race_;
};

// The start event: the loop top raced between its test for a pending start and the busy mark's clear; and the
// scanner's state read where its thread goes to sleep after the race (it stands still there until it takes the
// start up).
class RaceStartEvent : public ManualEvent {
public:
    RaceStartEvent(RacingStart& race, ManualEvent& idle) : race_(race), idle_(idle) {}
    void watch(PollScanner* p_scanner) { p_scanner_ = p_scanner; }
    int wait(int ms) override
    {
        if (ms != 0) {
            std::unique_lock<std::mutex> lock(race_.mutex);
            if (race_.made && !race_.scanningAtSleep) {
                race_.hung =
                    !race_.changed.wait_for(lock, HANG_GUARD, [&] { return race_.returned; }) || race_.hung;
                race_.scanningAtSleep = p_scanner_->isScanning();
                race_.idleAtSleep = idle_.wait(0) == WAIT_SIGNALLED;
                race_.changed.notify_all();
            }
            lock.unlock();
            return ManualEvent::wait(ms);
        }
        const int result = ManualEvent::wait(0);
        std::unique_lock<std::mutex> lock(race_.mutex);
        if (result != WAIT_SIGNALLED && race_.armed && race_.at == RacePoint::loopTop)
            race_.raceHere(lock);
        return result;
    }

private:
    RacingStart& race_;
    ManualEvent& idle_;
    PollScanner* p_scanner_ = nullptr;
};

struct RaceCase {
    const char* name;
    RacePoint at;
};

class ScanStartRace : public AcqTest, public testing::WithParamInterface<RaceCase> {
protected:
    void SetUp() override
    {
        AcqTest::SetUp();
        connect();
        p_scanner_ = std::make_unique<PollScanner>(mngr()->getClient(), CommPeer::transactionLock(*mngr()),
                                                   ScanMeeting{&lock_, &startEvent_, &idleEvent_});
        startEvent_.watch(p_scanner_.get());
        p_scanner_->readAvgExCfg();
        ASSERT_TRUE(p_scanner_->init());
        p_scanner_->start();
    }
    void TearDown() override
    {
        if (race_.starter.joinable())
            race_.starter.join();
        p_scanner_->shutdown();
        p_scanner_->Thread::stop();
        p_scanner_.reset();
        AcqTest::TearDown();
    }
    int ends()
    {
        std::lock_guard<std::mutex> guard(race_.mutex);
        return race_.ends;
    }

    RacingStart race_;
    RaceLock lock_{race_};
    RaceIdleEvent idleEvent_{race_};
    RaceStartEvent startEvent_{race_, idleEvent_};
    std::unique_ptr<PollScanner> p_scanner_;
};

TEST_P(ScanStartRace, TheNewScanRunsUntilItsStopEndsIt)
{
    FreeRunOpts opts;
    opts.setDisplayDataRate(20);
    opts.setContinuousScan(true);
    ASSERT_TRUE(opts.save());
    PollScanner* p_scanner = p_scanner_.get();
    // The document's start: the capture's settings (the analyzer lets the document go as a scan ends), then
    // the scan.
    const auto start = [&] {
        p_scanner->configStdTracking(opts, freeRunConfig(10), &doc_);
        return p_scanner->startScan(e_smodeFree);
    };
    ASSERT_TRUE(start());
    ASSERT_TRUE(runUntil([&] { return doc_.rowCount() > 3; }));
    {
        std::lock_guard<std::mutex> guard(race_.mutex);
        race_.at = GetParam().at;
        race_.start = start;
        race_.armed = true;
    }
    // The first scan ends; the other thread starts the next one as the scanner thread passes the point. The
    // stop does not wait here: a wait for the idle signal is no part of this.
    p_scanner->stopScan(0);
    {
        std::unique_lock<std::mutex> lock(race_.mutex);
        ASSERT_TRUE(
            race_.changed.wait_for(lock, HANG_GUARD, [&] { return race_.scanningAtSleep.has_value(); }));
        EXPECT_FALSE(race_.hung);
        EXPECT_TRUE(race_.started);
        EXPECT_TRUE(*race_.scanningAtSleep) << "a scan just started is reported idle";
        EXPECT_FALSE(*race_.idleAtSleep) << "the scan that ended signalled idle after the new one started";
    }
    race_.starter.join();
    EXPECT_EQ(1, ends());
    EXPECT_TRUE(p_scanner->isScanning());
    const size_t before = doc_.rowCount();
    ASSERT_TRUE(runUntil([&] { return doc_.rowCount() > before + 3; }));
    EXPECT_TRUE(p_scanner->isScanning());

    ASSERT_TRUE(p_scanner->stopScan(5000));
    // Stopped means ended: the scan's last hand-off is over, and the scanner takes the next start.
    EXPECT_EQ(2, ends());
    EXPECT_FALSE(p_scanner->isScanning());
    EXPECT_TRUE(start());
    EXPECT_TRUE(p_scanner->stopScan(5000));
    EXPECT_EQ(3, ends());
}

INSTANTIATE_TEST_SUITE_P(AcqScanStart, ScanStartRace,
                         testing::Values(RaceCase{"AsAScanEnds", RacePoint::scanEnd},
                                         RaceCase{"AtTheLoopTop", RacePoint::loopTop}),
                         [](const testing::TestParamInfo<RaceCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace acqtest
