// The program end to end: start, connect through the connection dialog, a free run whose table fills, two
// saves, a lost link and the reconnection, a second start, the time plot and the close.
#include "ShellFixture.h"

#include <QTimer>

#include <filesystem>

#include "qtx2gui/platform/window/CDC.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/graph/PETimeGraph.h"
#include "qtx2gui/source/ui/CAboutDlg.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/qtxview/StdTableView.h"
#include "qtx2gui/source/ui/pagesdialogs/CConnectionDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CStaticMsgBoxDlg.h"
#include "support/ShellPeer.h"

using namespace shell_ids;

namespace shelltest {
namespace {

TEST_F(ShellTest, ConnectsAcquiresShowsSavesAndReconnects)
{
    startApp();
    ASSERT_NE(nullptr, document());
    EXPECT_EQ("Capture CSV1", document()->GetTitle());
    EXPECT_EQ(1u, app_->GetDocuments().size());
    EXPECT_EQ("DISCONNECTED", framePane(1));
    EXPECT_EQ("IDLE", childPane(1));
    grabMain("shell_01_start.png");

    // About box while disconnected.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowTitle() == QStringLiteral("About QTX2_GUI")) {
                grab(w, "shell_about.png");
                w->close();
            }
        }
    });
    command(ID_APP_ABOUT);
    EXPECT_EQ("QTX2 GUI v3.6, 20210420", CAboutDlg::programLine());
    EXPECT_EQ("Not Connected to the QTX2", CAboutDlg::receiverLine());

    // Connection > New..., the address typed, Connect.
    QTimer::singleShot(0, [&] {
        CConnectionDlg* p_dlg = programWindow<CConnectionDlg>();
        ASSERT_NE(nullptr, p_dlg) << "Connection > New showed no dialog";
        p_dlg->SetDlgItemText(CConnectionDlg::IDC_ADDRESS, "127.0.0.1");
        grab(p_dlg->widget(), "shell_connection_dialog.png");
        p_dlg->SendMessage(WM_COMMAND, IDOK, 0);
    });
    command(ID_CONNECTION_NEW);
    ASSERT_TRUE(waitFor([&] { return QTXMngr::getInstance()->isConnected(); }));
    EXPECT_EQ("CONNECTED(127.0.0.1)", framePane(1));
    EXPECT_TRUE(waitFor([&] { return framePane(0) == "Connected to the QTX2."; }));
    EXPECT_TRUE(ShellPeer::isConnected(*frame()));
    EXPECT_TRUE(WindowTimers::armed(frame()));
    grabMain("shell_02_connected.png");

    // Mode > Start: a free run fills the table.
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return document()->getStdContents()->getNumSamples() >= 5; }));
    EXPECT_EQ("SCAN", childPane(1));
    EXPECT_EQ("FREE", childPane(2));
    ASSERT_TRUE(waitFor([&] { return shownDataset() >= 2; }));
    const std::vector<std::string> first = tableTexts(view());
    const int shown = shownDataset();
    ASSERT_TRUE(waitFor([&] { return shownDataset() > shown; }));
    const std::vector<std::string> later = tableTexts(view());
    EXPECT_TRUE(contains(later, "13560000")) << ::testing::PrintToString(later);
    EXPECT_TRUE(contains(later, "27120000"));
    EXPECT_TRUE(contains(later, "40680000"));
    EXPECT_LT(datasetNumberIn(first), datasetNumberIn(later));
    grabMain("shell_03_free_run.png");

    // File > Save twice: two files of the TRK folder, each with the revision header.
    command(ID_FILE_SAVE);
    ASSERT_TRUE(waitFor([&] { return document()->getStdContents()->getNumPooled() > 0; }));
    command(ID_FILE_SAVE);
    const std::string folder = captures_.path() + "/TRK/";
    for (const char* name : {"Capture CSV1_0.csv", "Capture CSV1_1.csv"}) {
        const std::string text = readText(folder + name);
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_EQ(0u, text.find("Firmware Rev,GUI Rev, IP")) << text.substr(0, 200);
        EXPECT_NE(std::string::npos, text.find("QTX2 GUI v3.6 20210420")) << text.substr(0, 300);
        EXPECT_NE(std::string::npos, text.find("127.0.0.1"));
        EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 4) << name;
    }
    EXPECT_EQ(2, ShellPeer::fileCounter(*document()));

    // The host drops the link: the status box, then the reconnection by itself.
    host_->dropNow();
    ASSERT_TRUE(waitFor([&] { return statusBox()->IsWindowVisible(); }));
    EXPECT_EQ("DISCONNECTED", framePane(1));
    EXPECT_EQ("Reconnecting to the QTX2 receiver...",
              statusBox()->GetDlgItemText(CStaticMsgBoxDlg::IDC_FIRST_LINE));
    grab(statusBox()->widget(), "shell_status_box.png");
    grabMain("shell_04_reconnecting.png");
    ASSERT_TRUE(waitFor([&] { return QTXMngr::getInstance()->isConnected(); }, 30000));
    EXPECT_TRUE(waitFor([&] { return framePane(0) == "Connected to the QTX2."; }));
    EXPECT_FALSE(statusBox()->IsWindowVisible());

    // Mode > Start fills the table again.
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return document()->isScanning() && shownDataset() >= 3; }));
    EXPECT_TRUE(contains(tableTexts(view()), "13560000"));
    grabMain("shell_05_restarted.png");

    // View > Time Plot draws the seeded series.
    command(ID_VIEW_TIME_PLOT_TRK);
    auto* p_plot = static_cast<PETimeGraph*>(ShellPeer::graph(*view(), CQTXGUIView::e_graphStdTime));
    ASSERT_NE(nullptr, p_plot);
    ASSERT_NE(nullptr, p_plot->subsets().findByTitle("13.56: 1: 1: Voltage"));
    EXPECT_TRUE(waitFor(
        [&] { return p_plot->subsets().findByTitle("13.56: 1: 1: Voltage")->getPoints().getCount() > 3; }));
    grabMain("shell_06_time_plot.png");

    // Closing asks to save the capture; No closes without writing, and the bar layout is kept.
    command(ID_MODE_STOP);
    boxes_.answers = {IDNO};
    frame()->SendMessage(WM_CLOSE);
    pumpEvents();
    flushDeferredDeletes();
    app_->m_pMainWnd = nullptr;
    bool asked = false;
    for (const MessageBoxRequest& r : boxes_.requests)
        asked = asked || r.text == "Save changes to Capture CSV1?";
    EXPECT_TRUE(asked) << ::testing::PrintToString(boxes_.texts());
    EXPECT_NE(std::string::npos, readText(registryPath()).find("0\\MainBarState"));
}

}  // namespace
}  // namespace shelltest
