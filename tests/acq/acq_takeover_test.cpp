// Another client takes the receiver over while the program's capture is under way: what the program's scanner
// hands to the analyzer, and what it counts as lost, against what the host measured for each client; and the
// program's next Start against a receiver that keeps the old change mark for a while.

#include "acq/AcqFixture.h"

#include <string>

#include "qtx/client/QTXCTypes.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx2gui/qtxcomm/PollScanner.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "support/CommPeer.h"
#include "support/TriggerPlans.h"
#include "tools/qtx2host/AnotherClient.h"
#include "tools/qtx2host/RawLink.h"

namespace acqtest {
namespace {

// Long enough for the other client's start and read to happen while the program waits for its answer.
constexpr int LATE_MS = 2000;

// The other client starts a run of its own and reads the first datasets of it; the program's next batch then
// holds the rest of its own run, followed by datasets of the other's run that carry the change (0x10) and whose
// numbers jump over the ones the other client read. The datasets measured under the other's configuration are
// none of this capture's: the first marked one ends the capture before it is handed over or checked against the
// numbering, so that nothing the other client read is counted as lost.
TEST_F(AcqTest, ADatasetMarkedByAnotherClientsStartIsNeitherHandedOverNorCountedAsAGap)
{
    connect();
    ASSERT_TRUE(mngr()->isConnected());
    const std::vector<HostSessionInfo> sessions = host_->sessions();
    ASSERT_EQ(1u, sessions.size());
    const uint32_t programLink = sessions[0].link;
    FreeRunOpts opts;
    opts.setDisplayDataRate(20);
    opts.setContinuousScan(true);
    ASSERT_TRUE(opts.save());
    // Every dataset handed to the analyzer reaches the document: the stop hands over what the analyzer still
    // holds before it tells the document that the scan stopped.
    scanner()->configStdTracking(opts, freeRunConfig(10), &doc_);
    doc_.startTracking(freeRunConfig(10), true, 0);
    ASSERT_TRUE(scanner()->startScan(e_smodeFree));
    ASSERT_TRUE(runUntil([&] { return doc_.rowCount() >= 10; }, 10));

    // The program's next request is answered late: it waits while the receiver measures more of its run and
    // the other client starts and reads.
    host_->lateNext(LATE_MS);
    ASSERT_TRUE(waitFor([&] { return host_->pendingCues() == 0; }));
    host_->advanceClock(50);
    RawLink other(RawLink::connectTcp(host_->port()));
    const uint8_t inst = other.logIn();
    ASSERT_NE(0, inst);
    StdCfgObj theirs = freeRunConfig(10);
    theirs.setAvgWindow(theirs.getAvgWindow() == 3 ? 2 : 3);
    ASSERT_NO_FATAL_FAILURE(sendConfigAndStart(other, inst, theirs));
    const uint64_t programsRun = host_->production().tracking;
    host_->advanceClock(50);
    const Bytes read = other.transact(makePacket(
        {e_mcpktCommand, inst, e_mcsvcExecute, e_qtxclsStdDAQ, 1, e_mcidaqFnGetDatasets}, {0, 255}));
    ASSERT_GT(read.size(), 8u);
    ASSERT_EQ(e_mcpktReply, read[2]);
    ASSERT_GT(read[8], 0) << "the other client read none of its run";
    host_->advanceClock(50);

    ASSERT_TRUE(waitFor([&] { return !scanner()->isScanning(); }, LATE_MS + 20000)) << "the capture goes on";
    EXPECT_EQ(1, frame_.count(UWM_SHOW_STOPPED_MSG, PollScanner::IDS_CFG_CHANGED));
    ASSERT_TRUE(waitFor([&] { return doc_.countLine("event " + std::to_string(DN_SCAN_STOPPED)) > 0; }));
    EXPECT_EQ(programsRun, doc_.rowCount())
        << "handed over: every dataset of the program's own run, and none of the other's";
    const auto* p_poll = dynamic_cast<PollScanner*>(scanner());
    ASSERT_NE(nullptr, p_poll);
    EXPECT_EQ(host_->droppedFor(programLink), CommPeer::droppedDatasets(*p_poll));
    EXPECT_EQ(0u, CommPeer::droppedDatasets(*p_poll));
    std::string text;
    EXPECT_FALSE(mngr()->takeStatusText(text)) << text;
}

// A Start after another client took the receiver over, in each mode: the receiver keeps the change mark it
// owed the program (its status, and the first three datasets measured for the new run, carry it), as a
// receiver may. The program's capture runs on past its status reads and its first datasets; once its data
// have gone past the grace (or it has seen the status without the mark), another client's start stops it as
// ever, once, with the reason.
struct OldMarkCase {
    const char* name;
    int mode;
};

class OldMark : public AcqTest, public testing::WithParamInterface<OldMarkCase> {
protected:
    // The program's scan of the case's mode, configured as a capture that runs until stopped.
    void configure()
    {
        FreeRunOpts opts;
        opts.setDisplayDataRate(20);
        opts.setContinuousScan(true);
        ASSERT_TRUE(opts.save());
        switch (GetParam().mode) {
        case e_smodeFree:
            scanner()->configStdTracking(opts, freeRunConfig(10), &doc_);
            doc_.startTracking(freeRunConfig(10), true, 0);
            break;
        case e_smodeTrigger: {
            TriggerOpts trig;
            ASSERT_TRUE(testplans::saveVoltageTrigger(true, trig));  // waits while the output stays low
            scanner()->configTriggeredStd(trig, freeRunConfig(10), &doc_);
            doc_.startTracking(freeRunConfig(10), true, 0);
            break;
        }
        case e_smodeSweep: {
            SweepCfgObj cfg;
            cfg.setStartFreq(1000000);
            cfg.setStopFreq(2199000);  // 1200 points: 4 segments
            cfg.setStepFreq(1000);
            cfg.setStepMode(0);
            cfg.setCont(1);
            scanner()->configSweep(cfg, &doc_);
            break;
        }
        default: {
            TdCfgObj cfg;
            cfg.setTimeScale(10);  // one segment a capture
            cfg.setCont(1);
            scanner()->configTd(cfg, &doc_);
            break;
        }
        }
    }

    // Whether the receiver has measured n datasets since noteMeasured (a trigger capture's too, while it
    // waits).
    bool measured(uint64_t n) const
    {
        const StandInHost::Production made = host_->production();
        return made.tracking + made.sweep + made.td >= measuredBefore_ + n;
    }
    // From now on: what the receiver measures, and what the document takes.
    void noteMeasured()
    {
        const StandInHost::Production made = host_->production();
        measuredBefore_ = made.tracking + made.sweep + made.td;
        rowsBefore_ = doc_.rowCount();
        capturesBefore_ = doc_.captures().size();
    }

    // The program's reads of the receiver's status since the last clearReceived.
    int statusReads()
    {
        const std::vector<int> read{e_mcsvcGetAttrib, e_mcclsSupervisor, 0, e_mccsupStatus};
        const std::vector<std::vector<int>> cmds = commands();
        return static_cast<int>(std::count(cmds.begin(), cmds.end(), read));
    }

    // Whether the capture's data have gone past the grace: tracking rows, or sweeps and records stored.
    bool pastTheGrace()
    {
        switch (GetParam().mode) {
        case e_smodeFree:
            return doc_.rowCount() >= rowsBefore_ + 10;
        case e_smodeTrigger:
            return true;
        default:
            return doc_.captures().size() >= capturesBefore_ + (GetParam().mode == e_smodeSweep ? 2u : 6u);
        }
    }

    uint64_t measuredBefore_ = 0;
    size_t rowsBefore_ = 0;
    size_t capturesBefore_ = 0;
};

TEST_P(OldMark, AStartAfterATakeoverRunsOnAndATakeoverDuringTheRunStillStopsIt)
{
    connect();
    ASSERT_TRUE(mngr()->isConnected());
    ASSERT_NO_FATAL_FAILURE(configure());
    noteMeasured();
    ASSERT_TRUE(scanner()->startScan(GetParam().mode));
    ASSERT_TRUE(runUntil([&] { return measured(1); }, 5));
    // The user stops the capture; another client then starts its own run: the change is owed to the program,
    // which reads nothing more that would tell it.
    ASSERT_TRUE(scanner()->stopScan(5000));
    RawLink other(RawLink::connectTcp(host_->port()));
    const uint8_t inst = other.logIn();
    ASSERT_NE(0, inst);
    StdCfgObj theirs = freeRunConfig(10);
    theirs.setAvgWindow(theirs.getAvgWindow() == 3 ? 2 : 3);
    ASSERT_NO_FATAL_FAILURE(sendConfigAndStart(other, inst, theirs));
    host_->advanceClock(50);

    // The program's Start. Nothing measures while the clock stands: its polls bring nothing, and it reads the
    // receiver's status, which still carries the old mark, at its start and a second later.
    frame_.clear();
    host_->clearReceived();
    noteMeasured();
    ASSERT_NO_FATAL_FAILURE(configure());
    ASSERT_TRUE(scanner()->startScan(GetParam().mode));
    ASSERT_TRUE(waitFor([&] { return statusReads() >= 2 || !scanner()->isScanning(); }));
    EXPECT_TRUE(scanner()->isScanning()) << "the old mark ended the capture";
    EXPECT_EQ(0, frame_.count(UWM_SHOW_STOPPED_MSG, PollScanner::IDS_CFG_CHANGED));

    // Its data go past the grace (the first three carry the old mark); a trigger capture, which has none,
    // reads the status once more after the receiver let the mark go with its third dataset.
    ASSERT_TRUE(runUntil([&] { return pastTheGrace() || !scanner()->isScanning(); }, 10));
    if (GetParam().mode == e_smodeTrigger) {
        ASSERT_TRUE(runUntil([&] { return measured(3); }, 10));
        const int reads = statusReads();
        ASSERT_TRUE(waitFor([&] { return statusReads() > reads || !scanner()->isScanning(); }));
    }
    EXPECT_TRUE(scanner()->isScanning()) << "the old mark ended the capture";
    EXPECT_EQ(0, frame_.count(UWM_SHOW_STOPPED_MSG, PollScanner::IDS_CFG_CHANGED));
    if (GetParam().mode == e_smodeFree) {
        const std::vector<TrkRow> rows = doc_.rows();
        ASSERT_GE(rows.size(), rowsBefore_ + 10);
        for (size_t i = rowsBefore_; i < rows.size(); ++i)
            EXPECT_EQ(i < rowsBefore_ + 3 ? PollScanner::STATUS_CFG_CHANGED : 0u,
                      rows[i].status & PollScanner::STATUS_CFG_CHANGED)
                << "dataset " << i - rowsBefore_;
    }

    // The other client starts again, now: the capture stops, and says why once.
    ASSERT_NO_FATAL_FAILURE(sendConfigAndStart(other, inst, theirs));
    EXPECT_TRUE(waitFor([&] { return !scanner()->isScanning(); })) << "the capture goes on";
    EXPECT_EQ(1, frame_.count(UWM_SHOW_STOPPED_MSG, PollScanner::IDS_CFG_CHANGED));
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, OldMark,
    testing::Values(OldMarkCase{"FreeRun", e_smodeFree}, OldMarkCase{"TriggerWaiting", e_smodeTrigger},
                    OldMarkCase{"Sweep", e_smodeSweep}, OldMarkCase{"TimeDomain", e_smodeTd}),
    [](const testing::TestParamInfo<OldMarkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace acqtest
