// The data view's panes, mouse wheel and dataset cycling, the About box's receiver line and the debug log.
#include "ShellFixture.h"

#include "common/util/Exc.h"

#include <QThread>

#include <cstring>
#include "qtx/source/StdDataset.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/graph/PETimeGraph.h"
#include "qtx2gui/source/regopts/RemoteDbgOpts.h"
#include "qtx2gui/source/ui/CAboutDlg.h"
#include "qtx2gui/source/ui/DebugClientThread.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/UserMessages.h"

using namespace shell_ids;

namespace shelltest {
namespace {

constexpr UINT MK_CONTROL_KEY = 0x0008;

class ViewTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        startApp();
    }
    void addDatasets(int n)
    {
        StdDataset ds(3);
        for (uint8_t h = 1; h <= 3; ++h) {
            StdRecord rec{};
            rec.fundamental = 1;
            rec.harmonic = h;
            rec.state = 1;
            rec.frequency = 13560000u * h;
            rec.voltage = 10.0f;
            rec.current = 0.2f;
            ds.addRecord(&rec);
        }
        for (int i = 0; i < n; ++i)
            document()->getStdContents()->addDataset(ds);
    }
    void wheel(short delta, bool ctrl)
    {
        view()->SendMessage(
            WM_MOUSEWHEEL,
            MAKEWPARAM(ctrl ? MK_CONTROL_KEY : 0, static_cast<unsigned>(static_cast<uint16_t>(delta))), 0);
    }
};

TEST_F(ViewTest, PanesFollowTheDocument)
{
    EXPECT_EQ("IDLE", childPane(1));
    EXPECT_EQ("FREE", childPane(2));
    EXPECT_EQ("AVG OFF", childPane(4));
    EXPECT_EQ("(0,0)", childPane(6));
    QTXMngr::getInstance()->setReadOnlyMode(true);
    EXPECT_EQ("FREE(RO)", childPane(2));
    document()->setScanMode(CQTXGUIDoc::e_smodeTrigger);
    EXPECT_EQ("TRIG-WAIT(RO)", childPane(2));
    QTXMngr::getInstance()->setReadOnlyMode(false);
    document()->setScanMode(CQTXGUIDoc::e_smodeSweep);
    EXPECT_EQ("SWEEP", childPane(2));
    document()->setScanMode(CQTXGUIDoc::e_smodeTd);
    EXPECT_EQ("TIME-DOMAIN", childPane(2));
}

TEST_F(ViewTest, WheelAndCycleCommandsMoveBetweenTheHeldDatasets)
{
    addDatasets(5);
    document()->UpdateAllViews(nullptr, HINT_FULL_REFRESH);
    CQTXGUIView* p_view = view();
    ASSERT_EQ(4, p_view->getDatasetNum());
    command(ID_CYCLE_PREVIOUS);
    EXPECT_EQ(3, p_view->getDatasetNum());
    wheel(-120, false);
    EXPECT_EQ(2, p_view->getDatasetNum());
    wheel(120, false);
    EXPECT_EQ(3, p_view->getDatasetNum());
    wheel(-120, true);  // oldest, then Previous has nowhere to go
    EXPECT_EQ(0, p_view->getDatasetNum());
    wheel(120, true);  // newest, then Next has nowhere to go
    EXPECT_EQ(4, p_view->getDatasetNum());
    command(ID_CYCLE_LEAST_RECENT);
    EXPECT_EQ(0, p_view->getDatasetNum());
    command(ID_CYCLE_MOST_RECENT);
    EXPECT_EQ(4, p_view->getDatasetNum());

    // The table's dataset selection is offered only while the document is not scanning.
    EXPECT_TRUE(p_view->canSelectDataset());
    document()->onTriggerInfo();
    EXPECT_FALSE(p_view->canSelectDataset());
}

TEST_F(ViewTest, DataHintsArrivingWithinOneFrameAreDrawnOnceAtTheFrame)
{
    addDatasets(1);
    command(ID_VIEW_TIME_PLOT_TRK);
    auto* p_plot = static_cast<PETimeGraph*>(view()->getGraph(CQTXGUIView::e_graphStdTime));
    ASSERT_NE(nullptr, p_plot);
    QThread::msleep(40);
    pumpEvents();
    const int before = view()->getDataDrawCount();
    for (int i = 0; i < 50; ++i) {
        addDatasets(1);
        document()->UpdateAllViews(nullptr, HINT_TRK_REFRESH);
    }
    EXPECT_LE(view()->getDataDrawCount() - before, 1) << "fifty hints in one frame";
    const auto samples = static_cast<int>(document()->getStdContents()->getNumSamples());
    EXPECT_TRUE(waitFor([&] { return p_plot->getStartIndex() == samples; })) << "the newest dataset is drawn";
    EXPECT_LE(view()->getDataDrawCount() - before, 2);
    EXPECT_EQ(samples, p_plot->subsets().findByTitle("13.56: 1: 1: Voltage")->getPoints().getCount());
}

TEST_F(ViewTest, TablePlotAndSmithItemsFollowTheMode)
{
    command(ID_VIEW_SMITH_CHART);
    EXPECT_EQ(CQTXGUIView::e_graphSmith, view()->getGraphType());
    EXPECT_EQ(CQTXGUIView::e_graphSmith, CQTXGUIView::getLastGraphType());
    grabMain("shell_view_smith.png");
    command(ID_VIEW_TABLE_TRK);
    EXPECT_EQ(CQTXGUIView::e_graphTable, view()->getGraphType());
    // In time-domain mode the table item does nothing.
    document()->setScanMode(CQTXGUIDoc::e_smodeTd);
    document()->UpdateAllViews(nullptr, HINT_TD_OPTIONS);
    EXPECT_EQ(CQTXGUIView::e_graphTd, view()->getGraphType());
    command(ID_VIEW_TABLE_TRK);
    EXPECT_EQ(CQTXGUIView::e_graphTd, view()->getGraphType());
    grabMain("shell_view_td.png");
}

TEST_F(ViewTest, PopupsOfferTheirItemsAndRunTheChosenOne)
{
    // The view's context menu in tracking mode: the chosen command runs in the view.
    popups_.answers = {ID_VIEW_SMITH_CHART};
    view()->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view()->GetSafeHwnd()), MAKELPARAM(40, 40));
    pumpEvents();
    ASSERT_EQ(1u, popups_.requests.size());
    std::vector<std::string> texts;
    for (const PopupItem& item : popups_.requests[0].items)
        texts.push_back(item.text);
    EXPECT_EQ((std::vector<std::string>{"&Table (TRK)", "Time &Plot (TRK)", "S&mith Chart", "&Window",
                                        "&Dataset (TRK)...", "&Markers...", "&Graph Options..."}),
              texts);
    EXPECT_EQ(CQTXGUIView::e_graphSmith, view()->getGraphType());

    // The Scan toolbar's drop-down: Free Run, Trigger, Sweep, Time Domain; Sweep switches the mode.
    popups_.answers = {ID_SCAN_SWEEP};
    NMTOOLBAR nm;
    nm.hdr.idFrom = ID_TOOLBAR_SCAN;
    nm.hdr.code = TBN_DROPDOWN;
    nm.iItem = static_cast<int>(ID_SCAN_START_DROPDOWN);
    frame()->SendMessage(WM_NOTIFY, ID_TOOLBAR_SCAN, reinterpret_cast<LPARAM>(&nm));
    pumpEvents();
    ASSERT_EQ(2u, popups_.requests.size());
    ASSERT_EQ(4u, popups_.requests[1].items.size());
    EXPECT_EQ("&Sweep", popups_.requests[1].items[2].text);
    EXPECT_TRUE(waitFor([&] { return document()->getScanMode() == CQTXGUIDoc::e_smodeSweep; }));
}

TEST_F(ViewTest, MenuPopupsLoseTheIoPointEditorAndOfferTimeDomainByTheLimits)
{
    CMenu* p_bar = frame()->GetFrameMenu();
    ASSERT_NE(nullptr, p_bar);
    CMenu* p_tools = nullptr;
    CMenu* p_mode = nullptr;
    for (int i = 0; i < p_bar->GetMenuItemCount(); ++i) {
        const std::string text = p_bar->GetMenuString(static_cast<UINT>(i), MF_BYPOSITION);
        if (text == "&Tools")
            p_tools = p_bar->GetSubMenu(i);
        if (text == "&Mode")
            p_mode = p_bar->GetSubMenu(i);
    }
    ASSERT_NE(nullptr, p_tools);
    ASSERT_NE(nullptr, p_mode);
    EXPECT_NE(static_cast<UINT>(-1), p_tools->GetMenuState(ID_IO_POINT_EDITOR, MF_BYCOMMAND));
    frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(p_tools), 4);
    EXPECT_EQ(static_cast<UINT>(-1), p_tools->GetMenuState(ID_IO_POINT_EDITOR, MF_BYCOMMAND));

    // Disconnected: both FPGA items disabled; the time-domain switch follows the receiver limits.
    frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(p_mode), 3);
    EXPECT_NE(0u, p_mode->GetMenuState(ID_FPGA_STANDARD, MF_BYCOMMAND) & MF_DISABLED);
    EXPECT_NE(0u, p_mode->GetMenuState(ID_FPGA_TD, MF_BYCOMMAND) & MF_DISABLED);
    EXPECT_EQ(0u, p_mode->GetMenuState(ID_SWITCH_TD, MF_BYCOMMAND) & MF_DISABLED);
    EXPECT_EQ(0u, p_mode->GetMenuState(ID_MODE_START, MF_BYCOMMAND) & MF_DISABLED);
}

TEST_F(ViewTest, AboutNamesTheHostWhileConnected)
{
    EXPECT_EQ("Not Connected to the QTX2", CAboutDlg::receiverLine());
    frame()->OnConnectionOpen();
    pumpEvents();
    ASSERT_TRUE(QTXMngr::getInstance()->isConnected());
    MCT_Identity identity = QTXMngr::getInstance()->getHostIdentity()->identity;
    frame()->OnConnectionClose();
    pumpEvents();
    std::memset(identity.name, 0, sizeof(identity.name));
    std::snprintf(identity.name, sizeof(identity.name), "%s", "N");
    identity.versionMajor = 2;
    identity.versionMinor = 1;
    identity.build = 5;
    host_->setHostIdentity(identity);
    frame()->OnConnectionOpen();
    pumpEvents();
    ASSERT_TRUE(QTXMngr::getInstance()->isConnected()) << ::testing::PrintToString(boxes_.texts());
    EXPECT_EQ("N v2.1, 5", CAboutDlg::receiverLine());
}

TEST_F(ViewTest, StartLogShowsTheDebugLogPaneUntilStopped)
{
    TempDir logs;
    RemoteDbgOpts opts;
    opts.setEnabled(true);
    opts.setLogFilename(logs.file("debug.log"));
    DebugClientThread* p_log = frame()->getDebugThread();
    p_log->connect("127.0.0.1", host_->port());
    ASSERT_TRUE(p_log->isConnected());
    p_log->startLog(opts);
    EXPECT_TRUE(waitFor([&] { return framePane(2) == "DEBUG LOG"; }));
    p_log->stopLog();
    EXPECT_EQ("", framePane(2));
    EXPECT_FALSE(p_log->isConnected());

    // IsEnabled off: the connection stays open and nothing runs.
    opts.setEnabled(false);
    p_log->connect("127.0.0.1", host_->port());
    p_log->startLog(opts);
    EXPECT_TRUE(p_log->isConnected());
    EXPECT_FALSE(p_log->isLogging());
    EXPECT_EQ("", framePane(2));
    p_log->disconnect();

    // A log file that cannot be made.
    opts.setEnabled(true);
    opts.setLogFilename(logs.file("missing/debug.log"));
    p_log->connect("127.0.0.1", host_->port());
    try {
        p_log->startLog(opts);
        ADD_FAILURE() << "no error";
    } catch (const Exc& exc) {
        EXPECT_EQ("Invalid log file: " + logs.file("missing/debug.log"), exc.getMessage());
    }
    p_log->disconnect();
}

}  // namespace
}  // namespace shelltest
