// Two programs on one receiver: while the program runs a free run, a second client sends a tracking
// configuration of its own (another averaging window) and starts its own run. The program's capture stops as
// its Stop would stop it (its window idle, its stop's save written, its next Start free to start), it says
// why, and its alerts list keeps the change.
#include "ShellFixture.h"
#include "TrkCsvReader.h"

#include "marncomm/source/MCTypes.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CAlertsDlg.h"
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
    FreeRunOpts free;
    free.load();
    free.setContinuousScan(true);
    ASSERT_TRUE(free.save());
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
    Bytes form(static_cast<size_t>(cfg.size()));
    form.resize(static_cast<size_t>(cfg.serialize(form.data(), static_cast<int>(form.size()))));
    auto sent = [&](uint8_t service, uint8_t cls, uint8_t instance, uint8_t id, const Bytes& payload = {}) {
        const Bytes reply =
            other.transact(makePacket({e_mcpktCommand, inst, service, cls, instance, id}, payload));
        return reply.size() >= 3 ? reply[2] : static_cast<uint8_t>(0xFF);
    };
    ASSERT_EQ(e_mcpktACK, sent(e_mcsvcSetObjCopy, e_qtxclsStdCfg, 1, 0, form));
    ASSERT_EQ(e_mcpktACK, sent(e_mcsvcSetAttrib, e_mcclsSupervisor, 0, e_mccsupRunMode, {5}));
    ASSERT_EQ(e_mcpktReply, sent(e_mcsvcExecute, e_mcclsSupervisor, 0, e_mccsupFnStart));

    EXPECT_TRUE(waitFor([&] { return !p_mngr->isScanning(); })) << "the program's scan goes on";
    EXPECT_TRUE(waitFor([&] { return contains(boxes_.texts(), STOPPED_TEXT); }))
        << ::testing::PrintToString(boxes_.texts());
    EXPECT_TRUE(waitFor(hasAlert)) << "no alert in the program's list";

    // The document and its window know it, with no Stop from the user.
    EXPECT_TRUE(waitFor([&] { return !p_doc->isScanning(); })) << "the document believes its capture runs";
    EXPECT_EQ("IDLE", childPane(1));
    EXPECT_TRUE(waitFor([&] { return framePane(0) == "Connected to the QTX2."; })) << framePane(0);
    EXPECT_TRUE(waitFor([&] {
        const int samples = static_cast<int>(p_doc->getStdContents()->getNumSamples());
        return samples > 0 && rowsSavedFor(captures_.path(), title) == samples;
    })) << rowsSavedFor(captures_.path(), title)
        << " rows saved of " << p_doc->getStdContents()->getNumSamples();
    EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled()) << "the stop's save did not run";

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
