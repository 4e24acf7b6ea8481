// Two programs on one receiver: while the program runs a free run, a second client sends a tracking
// configuration of its own (another averaging window) and starts its own run. The program's capture stops as
// its Stop would stop it (its window idle, its stop's save written, its next Start free to start), it says
// why, and its alerts list keeps the change; it counts no loss it did not have, and keeps none of the other
// run's datasets. Another client's start of another mode reaches the program's capture in every mode.
#include "ShellFixture.h"

#include "qtx2gui/qtxcomm/PollScanner.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "support/CommPeer.h"
#include "support/TriggerPlans.h"

#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CAlertsDlg.h"
#include "tools/qtx2host/AnotherClient.h"
#include "tools/qtx2host/RawLink.h"

using namespace shell_ids;

namespace shelltest {
namespace {

constexpr const char* STOPPED_TEXT =
    "The configuration for the current operating mode has been changed by another client. Data acquisition "
    "has been stopped.";
constexpr const char* ALERT_TITLE = "Configuration changed by another client.";

class TwoClientsTest : public ShellTest {
protected:
    // The program's link to the host: the one logged in before the other client comes.
    uint32_t programLink()
    {
        uint32_t link = 0;
        int count = 0;
        for (const HostSessionInfo& s : host_->sessions())
            if (s.connInst != 0 && !s.pty) {
                link = s.link;
                ++count;
            }
        EXPECT_EQ(1, count) << "clients logged in";
        return link;
    }

    bool hasAlert()
    {
        // As the alerts window lists them: a row per alert, its title under Description.
        auto* p_list = dynamic_cast<CListCtrl*>(programWindow<CAlertsDlg>()->GetDlgItem(1289));
        EXPECT_NE(nullptr, p_list) << "the alerts window's list";
        for (int row = 0; p_list != nullptr && row < p_list->GetItemCount(); ++row)
            if (p_list->GetItemText(row, 3) == ALERT_TITLE)
                return true;
        return false;
    }
};

// The other client's supervisor run mode (2 sweep, 5 tracking, 6 time domain) and its start, through the
// connection instance `inst` of `link`.
void startRunOf(RawLink& link, uint8_t inst, uint8_t runMode)
{
    auto sent = [&](uint8_t service, uint8_t id, const Bytes& payload = {}) {
        const Bytes reply =
            link.transact(makePacket({e_mcpktCommand, inst, service, e_mcclsSupervisor, 0, id}, payload));
        return reply.size() >= 3 ? reply[2] : static_cast<uint8_t>(0xFF);
    };
    ASSERT_EQ(e_mcpktACK, sent(e_mcsvcSetAttrib, e_mccsupRunMode, {runMode}));
    ASSERT_EQ(e_mcpktReply, sent(e_mcsvcExecute, e_mccsupFnStart));
}

TEST_F(TwoClientsTest, AnotherClientsConfigurationAndRunStopTheProgramsFreeRunWithItsAlert)
{
    ASSERT_TRUE(saveContinuousFreeRun());
    // Auto-save on: the stop's save writes what the capture took since its last save.
    setFileOptions(captures_.path(), true);
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    QTXMngr* p_mngr = QTXMngr::getInstance();
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return p_doc->getStdContents()->getNumSamples() >= 20; }));
    ASSERT_TRUE(p_mngr->isScanning());
    const std::string title = p_doc->GetTitle();
    const uint32_t link = programLink();
    auto* p_scanner = dynamic_cast<PollScanner*>(p_mngr->getScanner());
    ASSERT_NE(nullptr, p_scanner);
    EXPECT_FALSE(hasAlert());

    // The second program: its own tracking configuration, averaging over another window, and its own run.
    RawLink other(RawLink::connectTcp(host_->port()));
    const uint8_t inst = other.logIn();
    ASSERT_NE(0, inst);
    StdCfgObj cfg;
    Persistent stored;
    stored.loadProperties("StdCfg");
    cfg.fromProps(stored.getProperties());
    cfg.setAvgWindow(cfg.getAvgWindow() == 3 ? 2 : 3);
    ASSERT_NO_FATAL_FAILURE(sendConfigAndStart(other, inst, cfg));

    EXPECT_TRUE(waitFor([&] { return !p_mngr->isScanning(); })) << "the program's scan goes on";
    EXPECT_TRUE(waitFor([&] { return contains(boxes_.texts(), STOPPED_TEXT); }))
        << ::testing::PrintToString(boxes_.texts());
    EXPECT_TRUE(waitFor([&] { return hasAlert(); })) << "no alert in the program's list";

    // The document and its window know it, with no Stop from the user.
    EXPECT_TRUE(waitFor([&] { return !p_doc->isScanning(); })) << "the document believes its capture runs";
    EXPECT_EQ("IDLE", childPane(1));
    EXPECT_TRUE(waitFor([&] { return framePane(0) == "Connected to the QTX2."; })) << framePane(0);
    expectStopsSaveWritten(p_doc, captures_.path(), title);
    // Its count of losses is the host's count of its own, and the pane shows no other; none of its datasets
    // is one of the other run's, measured under the other configuration.
    EXPECT_EQ(host_->droppedFor(link), CommPeer::droppedDatasets(*p_scanner));
    const int dropPane = frameStatusBar()->CommandToIndex(ID_INDICATOR_DROPPED);
    EXPECT_EQ(host_->droppedFor(link) == 0 ? std::string()
                                           : "DROPPED " + std::to_string(host_->droppedFor(link)),
              framePane(dropPane));
    StdDataset ds(static_cast<uint16_t>(255));
    const int samples = static_cast<int>(p_doc->getStdContents()->getNumSamples());
    for (int i = 0; i < samples; ++i) {
        ASSERT_GT(p_doc->getStdContents()->getDataset(ds, i), 0) << i;
        EXPECT_EQ(0u, ds.getStatus() & PollScanner::STATUS_CFG_CHANGED)
            << "dataset " << i << " of " << samples;
    }

    // The next Start starts, at the first click.
    boxes_.requests.clear();
    command(ID_MODE_START);
    EXPECT_TRUE(waitFor([&] { return p_doc->isScanning() && p_doc->getStdContents()->getNumSamples() >= 5; }))
        << ::testing::PrintToString(boxes_.texts());
    EXPECT_EQ("SCAN", childPane(1));
    EXPECT_TRUE(p_mngr->isScanning());
    command(ID_MODE_STOP);
}

// The program's capture in each mode, and the other client's start of a run of another mode: the program's
// capture ends as its Stop would end it, and it says why.
struct TakeoverCase {
    const char* name;
    UINT switchTo;  // 0: the tracking window as it opens
    UINT start;
    uint8_t theirRunMode;
};

class TakeoverTest : public TwoClientsTest, public ::testing::WithParamInterface<TakeoverCase> {};

TEST_P(TakeoverTest, AnotherClientsStartEndsTheProgramsCapture)
{
    const TakeoverCase c = GetParam();
    ASSERT_TRUE(saveContinuousFreeRun());
    TriggerOpts trig;
    ASSERT_TRUE(testplans::saveVoltageTrigger(true, trig));  // re-arms; waits while the output stays low
    // A sweep or record runs on until the other client takes the receiver: a single one could end by itself
    // first on a loaded machine, with nothing to take over. Its start reads the stored options.
    SweepCfgOpts sweep;
    sweep.load();
    sweep.getSweepCfg().setCont(1);
    ASSERT_TRUE(sweep.save());
    TdCfgOpts td;
    td.load();
    td.getTdCfgObj().setCont(1);
    ASSERT_TRUE(td.save());
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    QTXMngr* p_mngr = QTXMngr::getInstance();
    if (c.switchTo != 0)
        command(c.switchTo);
    p_doc = document();
    ASSERT_NE(nullptr, p_doc);
    command(c.start);
    ASSERT_TRUE(waitFor([&] { return p_doc->isScanning() && p_mngr->isScanning(); }))
        << ::testing::PrintToString(boxes_.texts());
    if (c.start == ID_MODE_START_TRIGGER) {
        ASSERT_TRUE(waitFor([&] { return childPane(2) == "TRIG-WAIT"; })) << childPane(2);
    }
    // The program's start has reached the receiver (its run measures) before the other client's does: on a
    // loaded machine the program's start could come second and take the receiver over itself.
    ASSERT_TRUE(waitFor([&] {
        const StandInHost::Production made = host_->production();
        return made.tracking + made.sweep + made.td > 0;
    })) << "the program's run does not measure";
    EXPECT_FALSE(contains(boxes_.texts(), STOPPED_TEXT));

    RawLink other(RawLink::connectTcp(host_->port()));
    const uint8_t inst = other.logIn();
    ASSERT_NE(0, inst);
    ASSERT_NO_FATAL_FAILURE(startRunOf(other, inst, c.theirRunMode));

    EXPECT_TRUE(waitFor([&] { return !p_mngr->isScanning(); })) << "the program's scan goes on";
    EXPECT_TRUE(waitFor([&] { return contains(boxes_.texts(), STOPPED_TEXT); }))
        << ::testing::PrintToString(boxes_.texts());
    EXPECT_TRUE(waitFor([&] { return !p_doc->isScanning(); })) << "the document believes its capture runs";
    EXPECT_TRUE(waitFor([&] { return hasAlert(); })) << "no alert in the program's list";
    EXPECT_EQ("IDLE", childPane(1));
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, TakeoverTest,
    ::testing::Values(TakeoverCase{"FreeRunThenTheirSweep", 0, ID_MODE_START, 2},
                      TakeoverCase{"TriggerWaitingThenTheirFreeRun", 0, ID_MODE_START_TRIGGER, 5},
                      TakeoverCase{"SweepThenTheirFreeRun", ID_SWITCH_SP, ID_MODE_START, 5},
                      TakeoverCase{"TimeDomainThenTheirSweep", ID_SWITCH_TD, ID_MODE_START, 2}),
    [](const ::testing::TestParamInfo<TakeoverCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shelltest
