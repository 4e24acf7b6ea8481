// Another client takes the receiver over while the program's free run is under way: what the program's scanner
// hands to the analyzer, and what it counts as lost, against what the host measured for each client.

#include "acq/AcqFixture.h"

#include "qtx/client/QTXCTypes.h"
#include "qtx2gui/qtxcomm/PollScanner.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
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
    // No document: every dataset handed to the analyzer stays in its pool, where the test counts it whatever
    // the stop lets the analyzer finish.
    scanner()->configStdTracking(opts, freeRunConfig(10), nullptr);
    AnalyzerThread* p_analyzer = scanner()->getAnalyzer();
    ASSERT_TRUE(scanner()->startScan(e_smodeFree));
    ASSERT_TRUE(runUntil([&] { return p_analyzer->getPoolCount() >= 10; }, 10));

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
    EXPECT_EQ(static_cast<int>(programsRun), p_analyzer->getPoolCount())
        << "handed over: every dataset of the program's own run, and none of the other's";
    const auto* p_poll = dynamic_cast<PollScanner*>(scanner());
    ASSERT_NE(nullptr, p_poll);
    EXPECT_EQ(host_->droppedFor(programLink), p_poll->droppedDatasets());
    EXPECT_EQ(0u, p_poll->droppedDatasets());
    std::string text;
    EXPECT_FALSE(mngr()->takeStatusText(text)) << text;
}

}  // namespace
}  // namespace acqtest
