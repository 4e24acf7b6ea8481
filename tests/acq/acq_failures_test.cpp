// Failure paths of the connection manager and the polling scanner against the stand-in host.

#include "acq/AcqFixture.h"

#include "qtx/client/QTXCTypes.h"
#include "qtx/source/ComponentInfoObj.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx2gui/qtxcomm/NAKExc.h"
#include "qtx2gui/qtxcomm/PollScanner.h"
#include "qtx2gui/source/regopts/AppOpts.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"

namespace acqtest {
namespace {

// The commands of the set-up after connecting, in order: create instance, connection parameters,
// identity (the log-in), host identity, clock, wafer trigger probe, probe information, extended
// averaging, component information 3, feature list.
enum SetupStep {
    // Each value is the number of commands that go through before the refused one. The clock is
    // the fifth command, so its value is 4: four pass and the fifth is refused. A command added to
    // the set-up or moved within it shifts the values after it.
    e_login = 0,
    e_identity = 3,
    e_clock = 4,
    e_toolLink = 5,
    e_probe = 6,
    e_comp3 = 8,
    e_features = 9
};

struct SetupCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    int step;
    uint8_t code;
    // Picks the half of the test that applies: a failed connection with everything taken down, or
    // a working one with a default in place of the refused answer.
    bool connects;
    int nakCode;  // the NAKExc's code when it does not connect
};

// Each case refuses a single command of the set-up and lets the others be answered as usual.
class SetupRefusal : public AcqTest, public testing::WithParamInterface<SetupCase> {};

TEST_P(SetupRefusal, FailsOrIsAbsorbed)
{
    const SetupCase& c = GetParam();
    // The listed limits differ from the program's defaults, so the limits tell whether the list
    // was taken: a minimum frequency of 1000000 means it was, 300000 means it was not.
    host_->setFeatures({{"MinFreq", 0, 1000000.0f},
                        {"MaxFreq", 0, 100000000.0f},
                        {"FpgaMode", 0, 1.0f},
                        {"MaxFreqComponents", 0, 8.0f},
                        {"TdFpga", 1, 1.0f},
                        {"TdMode", 1, 1.0f}});
    if (c.step > 0) {
        host_->passNext(c.step);
    }
    host_->nakNext(c.code);
    // -1 stands for no exception; the cases that connect check that it is still there.
    int code = -1;
    try {
        connect();
    } catch (const NAKExc& e) {
        code = e.getErrorCode();
    }
    EXPECT_EQ(c.connects, mngr()->isConnected());
    if (!c.connects) {
        EXPECT_EQ(c.nakCode, code);
        // A failed set-up must leave nothing half built: scanner, clients and probe information
        // are all gone again.
        EXPECT_EQ(nullptr, mngr()->getScanner());
        EXPECT_EQ(nullptr, mngr()->getIOPtListClient());
        EXPECT_EQ(nullptr, mngr()->getProbeInfo());
        EXPECT_EQ(nullptr, mngr()->getClient());
        // The host sees the closed link a little later than the program, so the count is waited
        // for and not read once.
        EXPECT_TRUE(host_->waitForConnectionCount(0, 5000));
        return;
    }
    EXPECT_EQ(-1, code);
    ASSERT_NE(nullptr, mngr()->getScanner());
    const ReceiverLimits& limits = *mngr()->getReceiverLimits();
    // A refused wafer trigger probe command does not end the set-up; it only turns this flag off.
    EXPECT_EQ(c.step == e_toolLink ? false : true, mngr()->isTL());
    // A newly made AppOpts loads the flag from the stored options, so connecting must have saved
    // it there too.
    AppOpts app;
    app.loadIsTL();
    EXPECT_EQ(mngr()->isTL(), app.isTL());
    // Without the feature list the defaults stay in force; in the other connecting cases the
    // host's values replace them.
    if (c.step == e_features) {
        EXPECT_EQ(300000, limits.minFreq);
        EXPECT_EQ(253000000, limits.maxFreq);
        EXPECT_EQ(12, limits.maxFreqComponents);
    } else {
        EXPECT_EQ(1000000, limits.minFreq);
        EXPECT_EQ(100000000, limits.maxFreq);
        EXPECT_EQ(8, limits.maxFreqComponents);
    }
    EXPECT_EQ(2, limits.minDisplayDataRate);
    ASSERT_NE(nullptr, mngr()->getProbeInfo());
}

// Only the log-in and the host identity are fatal, and their code reaches the caller unchanged.
// The last number is not looked at in the cases that connect.
INSTANTIATE_TEST_SUITE_P(AcqSetup, SetupRefusal,
                         testing::Values(SetupCase{"LogIn", e_login, 3, false, 3},
                                         SetupCase{"HostIdentity", e_identity, 21, false, 21},
                                         SetupCase{"Clock", e_clock, 21, true, 0},
                                         SetupCase{"ToolLink", e_toolLink, 7, true, 0},
                                         SetupCase{"ProbeInformation", e_probe, 8, true, 0},
                                         SetupCase{"ComponentInformation", e_comp3, 8, true, 0},
                                         SetupCase{"Features", e_features, 20, true, 0}),
                         [](const testing::TestParamInfo<SetupCase>& info) {
                             return std::string(info.param.name);
                         });

// A refused configuration: the first refusal of the thread's life opens the mode's options, the next
// one shows the communication error; the thread stays ready.
struct RefusalCase {
    const char* name;
    int mode;
    // The identifier expected in the WM_COMMAND that opens the options; free run and triggered
    // mode share one.
    unsigned command;
};

// The same two refusals are played through in four scan modes, with configure() hiding how each
// mode is set up.
class ScanRefusal : public AcqTest, public testing::WithParamInterface<RefusalCase> {
protected:
    void configure(int mode)
    {
        FreeRunOpts free;
        free.setDisplayDataRate(20);
        ASSERT_TRUE(free.save());
        TriggerOpts trig;
        ASSERT_TRUE(trig.save());
        SweepCfgObj sweep;
        sweep.setStartFreq(1000000);
        sweep.setStopFreq(1299000);
        // From 1000000 to 1299000 in steps of 1000 makes 300 frequencies, both ends counted.
        sweep.setStepFreq(1000);
        TdCfgObj td;
        td.setTimeScale(150);
        switch (mode) {
        case e_smodeFree:
            scanner()->configStdTracking(free, freeRunConfig(10), &doc_);
            break;
        case e_smodeTrigger:
            scanner()->configTriggeredStd(trig, freeRunConfig(10), &doc_);
            break;
        case e_smodeSweep:
            scanner()->configSweep(sweep, &doc_);
            break;
        default:
            scanner()->configTd(td, &doc_);
            break;
        }
    }
};

TEST_P(ScanRefusal, OpensTheOptionsFirstThenReportsTheCode)
{
    const RefusalCase& c = GetParam();
    connect();
    for (int round = 0; round < 2; ++round) {
        configure(c.mode);
        // Set after configure() and just before the start, so it meets the first command the host
        // gets from then on.
        host_->nakNext(21);
        // The start itself succeeds; the refusal shows only later, when the scan ends by itself.
        ASSERT_TRUE(scanner()->startScan(c.mode));
        ASSERT_TRUE(runUntil([&] { return !scanner()->isScanning(); }));
    }
    const std::vector<Posted> posts = frame_.posts();
    std::vector<Posted> outcome;
    for (const Posted& p : posts) {
        // Other posts of a scan are left out. Warnings are kept although none is expected, so that
        // one would make the comparison fail.
        if (p.message == WM_COMMAND || p.message == UWM_COMM_ERROR || p.message == UWM_SHOW_WARNING_MSG) {
            outcome.push_back(p);
        }
    }
    // The order counts: the first round gives the options command, the second the error with the
    // refused code, 21.
    EXPECT_EQ((std::vector<Posted>{{WM_COMMAND, c.command, 0}, {UWM_COMM_ERROR, 0, 21}}), outcome);
    EXPECT_TRUE(scanner()->isRunning());
    EXPECT_TRUE(mngr()->isConnected());
}

INSTANTIATE_TEST_SUITE_P(
    AcqRefusal, ScanRefusal,
    testing::Values(RefusalCase{"FreeRun", e_smodeFree, PollScanner::ID_MODE_TRK_OPTIONS},
                    RefusalCase{"Triggered", e_smodeTrigger, PollScanner::ID_MODE_TRK_OPTIONS},
                    RefusalCase{"Sweep", e_smodeSweep, PollScanner::ID_MODE_SP_OPTIONS},
                    RefusalCase{"TimeDomain", e_smodeTd, PollScanner::ID_MODE_TD_OPTIONS}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The host goes away mid-scan: the connection is reported lost once and the thread runs no more scans.
class LinkLoss : public AcqTest, public testing::WithParamInterface<int> {};

// The counterpart of ScanRefusal: after a refusal the thread stays ready, after a lost link it
// ends and the next start returns false.
TEST_P(LinkLoss, ReportsTheLostConnectionOnceAndRefusesTheNextStart)
{
    connect();
    FreeRunOpts free;
    free.setDisplayDataRate(20);
    free.setContinuousScan(true);
    ASSERT_TRUE(free.save());
    SweepCfgObj sweep;
    sweep.setStartFreq(1000000);
    sweep.setStopFreq(1999000);
    sweep.setStepFreq(1000);
    // A repeating sweep over 1000 frequencies is still under way when the host drops the link.
    sweep.setCont(1);
    if (GetParam() == e_smodeFree) {
        scanner()->configStdTracking(free, freeRunConfig(10), &doc_);
    } else {
        scanner()->configSweep(sweep, &doc_);
    }
    ASSERT_TRUE(scanner()->startScan(GetParam()));
    // Either a log line or a row proves that the scan has begun, as a sweep need not have added a
    // row yet.
    ASSERT_TRUE(runUntil([&] { return !doc_.logLines().empty() || doc_.rowCount() > 0; }, 5));
    host_->dropNow();
    // Both the end of the thread and its last event are awaited, so the counts below are read
    // after the scan has wound up.
    ASSERT_TRUE(waitFor([&] { return !scanner()->isRunning() && doc_.countLine("event 152") >= 1; }));
    EXPECT_TRUE(waitFor([&] { return frame_.count(WM_COMMAND, 0) > 0; }));  // the link's callback
    EXPECT_EQ(1, frame_.count(UWM_SHOW_WARNING_MSG, PollScanner::IDS_CONNECTION_LOST));
    EXPECT_FALSE(scanner()->startScan(GetParam()));
    EXPECT_FALSE(scanner()->isScanning());
}

INSTANTIATE_TEST_SUITE_P(AcqLinkLoss, LinkLoss, testing::Values(e_smodeFree, e_smodeSweep));

// Status bit 0x10 is tested from the fifth dataset on, with the fourth's bits still in the word.
struct ChangedCase {
    // The dataset that carries the bit. Set on the third, it has left the word before the testing
    // begins; set on the fourth, it is still there when the fifth is tested.
    int nth;
    bool stops;
};

class ConfigChanged : public AcqTest, public testing::WithParamInterface<ChangedCase> {};

TEST_P(ConfigChanged, StopsTheScanOnlyFromTheFourthDatasetOn)
{
    connect();
    FreeRunOpts free;
    free.setDisplayDataRate(20);
    free.setContinuousScan(true);
    ASSERT_TRUE(free.save());
    scanner()->configStdTracking(free, freeRunConfig(10), &doc_);
    host_->markTrackingDataset(GetParam().nth, PollScanner::STATUS_CFG_CHANGED);
    ASSERT_TRUE(scanner()->startScan(e_smodeFree));
    // Ends either way: a scan that stopped is done, and 30 rows show that the other went on well
    // past the marked dataset.
    ASSERT_TRUE(runUntil([&] { return doc_.rowCount() >= 30 || !scanner()->isScanning(); }, 5));
    EXPECT_EQ(GetParam().stops ? 1 : 0, frame_.count(UWM_SHOW_STOPPED_MSG, PollScanner::IDS_CFG_CHANGED));
    if (GetParam().stops) {
        ASSERT_TRUE(waitFor([&] { return !scanner()->isScanning(); }));
        EXPECT_TRUE(scanner()->startScan(e_smodeFree));  // a normal end: the thread runs the next scan
    }
    // Something is running in both cases: the scan that was never stopped, or the one just started
    // again.
    scanner()->stopScan(5000);
}

INSTANTIATE_TEST_SUITE_P(AcqStatus, ConfigChanged,
                         testing::Values(ChangedCase{3, false}, ChangedCase{4, true}));

TEST_F(AcqTest, AFreeRunWithoutDataSaysOnceThatItWaitsForSignals)
{
    connect();
    FreeRunOpts free;
    free.setDisplayDataRate(20);
    free.setContinuousScan(true);
    ASSERT_TRUE(free.save());
    scanner()->configStdTracking(free, freeRunConfig(10), &doc_);
    ASSERT_TRUE(scanner()->startScan(e_smodeFree));
    // The receiver's clock stands still: no data.
    ASSERT_TRUE(waitFor([&] { return frame_.count(UWM_SHOW_WAITING_SIGNALS) > 0; }));
    // Time enough for a repeated notice to turn up; the count must still be 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(1, frame_.count(UWM_SHOW_WAITING_SIGNALS));
    // The hide message may already have been posted before, so the test looks for a rise over this
    // count and not for a first one.
    const int hidden = frame_.count(UWM_HIDE_WAITING_SIGNALS);
    ASSERT_TRUE(runUntil([&] { return doc_.rowCount() > 0; }));
    EXPECT_TRUE(waitFor([&] { return frame_.count(UWM_HIDE_WAITING_SIGNALS) > hidden; }));
    scanner()->stopScan(5000);
}

TEST_F(AcqTest, DisconnectDuringAScanJoinsEveryThread)
{
    connect();
    FreeRunOpts free;
    free.setDisplayDataRate(5);
    free.setContinuousScan(true);
    ASSERT_TRUE(free.save());
    scanner()->configStdTracking(free, freeRunConfig(10), &doc_);
    ASSERT_TRUE(scanner()->startScan(e_smodeFree));
    ASSERT_TRUE(runUntil([&] { return doc_.rowCount() > 10; }));
    // Called with the scan still running: the manager has to end the scan and its thread before
    // the scanner goes.
    mngr()->disconnect();
    EXPECT_EQ(nullptr, mngr()->getScanner());
    EXPECT_FALSE(mngr()->isConnected());
    EXPECT_TRUE(host_->waitForConnectionCount(0, 5000));
    EXPECT_GE(doc_.countLine("event 152"), 1);
    // Taken after the disconnect. The clock then moves on by 1000 and the test waits a moment; an
    // unchanged count shows that no thread is left writing to the document.
    const size_t rows = doc_.rowCount();
    host_->advanceClock(1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(rows, doc_.rowCount());
    // And the manager connects again.
    connect();
    EXPECT_TRUE(mngr()->isConnected());
}

}  // namespace
}  // namespace acqtest
