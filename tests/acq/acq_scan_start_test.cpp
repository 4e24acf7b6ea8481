// A start from another thread at the moments the scanner thread changes its own state: as a scan ends (between
// the end of its busy mark and its idle signal) and at the top of its loop (between its test for a pending start
// and its clear of the busy mark). The new scan is reported scanning until it is stopped, and its stop returns
// once it has really ended.

#include <optional>

#include "acq/AcqFixture.h"
#include "qtx2gui/qtxcomm/PollScanner.h"

namespace acqtest {
namespace {

// What the state seam does and saw; the seam is a plain function, so it reaches this through s_race.
struct RacingStart {
    std::mutex mutex;
    std::condition_variable changed;
    PollScanner::StatePoint at = PollScanner::e_stateIdling;
    bool armed = false;  // the next pass at `at` starts a scan from another thread
    std::function<bool()> start;  // what that thread does: the document's configuration and start
    std::thread starter;
    bool made = false;  // the start was made
    bool returned = false;  // the start made there has returned
    bool started = false;  // ... and said that it started
    std::optional<bool> scanningAtSleep;  // isScanning when the scanner thread next went to sleep after it
    int ends = 0;  // scans that ended (passes at e_stateIdling)
};

RacingStart* s_race = nullptr;

void raceSeam(PollScanner* p_scanner, PollScanner::StatePoint point)
{
    RacingStart& r = *s_race;
    std::unique_lock<std::mutex> lock(r.mutex);
    if (point == PollScanner::e_stateIdling) {
        ++r.ends;
    }
    if (r.armed && point == r.at) {
        r.armed = false;
        r.made = true;
        r.starter = std::thread([&r] {
            const bool started = r.start();
            std::lock_guard<std::mutex> guard(r.mutex);
            r.started = started;
            r.returned = true;
            r.changed.notify_all();
        });
        // Room for the start to run here, between the scanner's two steps; a start that waits for the scanner
        // to finish them returns after this time.
        r.changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return r.returned; });
    } else if (point == PollScanner::e_stateSleeping && r.made && !r.scanningAtSleep) {
        // The start has returned: the scanner thread stands still here, so what isScanning says now holds
        // until the scanner takes the start up.
        r.changed.wait_for(lock, std::chrono::seconds(20), [&] { return r.returned; });
        r.scanningAtSleep = p_scanner->isScanning();
        r.changed.notify_all();
    }
}

struct RaceCase {
    const char* name;
    PollScanner::StatePoint at;
};

class ScanStartRace : public AcqTest, public testing::WithParamInterface<RaceCase> {
protected:
    void SetUp() override
    {
        AcqTest::SetUp();
        s_race = &race_;
        PollScanner::stateSeam().store(&raceSeam);
    }
    void TearDown() override
    {
        PollScanner::stateSeam().store(nullptr);
        if (race_.starter.joinable()) {
            race_.starter.join();
        }
        AcqTest::TearDown();
        s_race = nullptr;
    }
    int ends()
    {
        std::lock_guard<std::mutex> guard(race_.mutex);
        return race_.ends;
    }

    RacingStart race_;
};

TEST_P(ScanStartRace, TheNewScanRunsUntilItsStopEndsIt)
{
    connect();
    FreeRunOpts opts;
    opts.setDisplayDataRate(20);
    opts.setContinuousScan(true);
    ASSERT_TRUE(opts.save());
    // The document's start: the capture's settings (the analyzer lets the document go as a scan ends), then
    // the scan.
    const auto start = [&] {
        scanner()->configStdTracking(opts, freeRunConfig(10), &doc_);
        return scanner()->startScan(e_smodeFree);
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
    scanner()->stopScan(0);
    {
        std::unique_lock<std::mutex> lock(race_.mutex);
        ASSERT_TRUE(race_.changed.wait_for(lock, std::chrono::seconds(20),
                                           [&] { return race_.scanningAtSleep.has_value(); }));
        EXPECT_TRUE(race_.started);
        EXPECT_TRUE(*race_.scanningAtSleep) << "a scan just started is reported idle";
    }
    race_.starter.join();
    EXPECT_EQ(1, ends());
    EXPECT_TRUE(scanner()->isScanning());
    const size_t before = doc_.rowCount();
    ASSERT_TRUE(runUntil([&] { return doc_.rowCount() > before + 3; }));
    EXPECT_TRUE(scanner()->isScanning());

    ASSERT_TRUE(scanner()->stopScan(5000));
    // Stopped means ended: the scan's last hand-off is over, and the scanner takes the next start.
    EXPECT_EQ(2, ends());
    EXPECT_FALSE(scanner()->isScanning());
    EXPECT_TRUE(start());
    EXPECT_TRUE(scanner()->stopScan(5000));
    EXPECT_EQ(3, ends());
}

INSTANTIATE_TEST_SUITE_P(AcqScanStart, ScanStartRace,
                         testing::Values(RaceCase{"AsAScanEnds", PollScanner::e_stateIdling},
                                         RaceCase{"AtTheLoopTop", PollScanner::e_stateClearing}),
                         [](const testing::TestParamInfo<RaceCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace acqtest
