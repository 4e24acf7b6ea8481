// Two programs on one receiver: while the program runs a free run, a second client sends a tracking
// configuration of its own (another averaging window) and starts its own run. The program's capture stops as
// its Stop would stop it (its window idle, its stop's save written, its next Start free to start), it says
// why, and its alerts list keeps the change.
#include "ShellFixture.h"

#include "qtx2gui/source/datasets/StdDocContents.h"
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

class TwoClientsTest : public ShellTest {};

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
    auto hasAlert = [&] {
        for (const auto& p_alert : frame()->getAlertsDlg()->getAlerts())
            if (p_alert->title == ALERT_TITLE)
                return true;
        return false;
    };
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
    EXPECT_TRUE(waitFor(hasAlert)) << "no alert in the program's list";

    // The document and its window know it, with no Stop from the user.
    EXPECT_TRUE(waitFor([&] { return !p_doc->isScanning(); })) << "the document believes its capture runs";
    EXPECT_EQ("IDLE", childPane(1));
    EXPECT_TRUE(waitFor([&] { return framePane(0) == "Connected to the QTX2."; })) << framePane(0);
    expectStopsSaveWritten(p_doc, captures_.path(), title);

    // The next Start starts, at the first click.
    boxes_.requests.clear();
    command(ID_MODE_START);
    EXPECT_TRUE(waitFor([&] { return p_doc->isScanning() && p_doc->getStdContents()->getNumSamples() >= 5; }))
        << ::testing::PrintToString(boxes_.texts());
    EXPECT_EQ("SCAN", childPane(1));
    EXPECT_TRUE(p_mngr->isScanning());
    command(ID_MODE_STOP);
}

}  // namespace
}  // namespace shelltest
