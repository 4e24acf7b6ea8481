// The data view's panes, mouse wheel and dataset cycling, the About box's receiver line and the debug log.
#include "CaptureRunFixture.h"
#include "ShellFixture.h"

#include "common/util/Exc.h"
#include "qtx2gui/platform/chart/ChartControl.h"
#include "qtx2gui/platform/chart/ChartProps.h"
#include "qtx2gui/platform/chart/QtChartApi.h"

#include <QMdiArea>
#include <QThread>

#include <cstring>
#include <filesystem>
#include <memory>
#include "qtx/source/StdDataset.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/graph/PEAnnotation.h"
#include "qtx2gui/source/graph/PESubset.h"
#include "qtx2gui/source/graph/PESmithChart.h"
#include "qtx2gui/source/graph/PESweepGraph.h"
#include "qtx2gui/source/graph/PETdGraph.h"
#include "qtx2gui/source/graph/PETimeGraph.h"
#include "qtx2gui/source/regopts/GraphOpts.h"
#include "qtx2gui/source/regopts/RemoteDbgOpts.h"
#include "qtx2gui/source/regopts/SweepGraphOpts.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdGraphPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CTdGraphPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CViewOptsPropPage.h"
#include "qtx2gui/source/ui/CAboutDlg.h"
#include "qtx2gui/source/ui/DebugClientThread.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "support/DataPeer.h"
#include "support/FrameClock.h"
#include "support/LastModes.h"
#include "support/ShellPeer.h"

using namespace shell_ids;

namespace shelltest {
namespace {

constexpr UINT MK_CONTROL_KEY = 0x0008;

class ViewTest : public CaptureRunTest {
protected:
    void SetUp() override
    {
        CaptureRunTest::SetUp();
        startApp();
    }
    void addDatasets(int n, float firstVoltage = 10.0f, float voltageStep = 0.0f)
    {
        for (int i = 0; i < n; ++i)
            document()->getStdContents()->addDataset(
                *harmonicsDataset(firstVoltage + voltageStep * static_cast<float>(i), 0.2f, false));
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
    EXPECT_EQ("TRIG(RO)", childPane(2)) << "an idle window waits for no trigger event";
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
    ASSERT_EQ(4, shownDataset());
    command(ID_CYCLE_PREVIOUS);
    EXPECT_EQ(3, shownDataset());
    wheel(-120, false);
    EXPECT_EQ(2, shownDataset());
    wheel(120, false);
    EXPECT_EQ(3, shownDataset());
    wheel(-120, true);  // oldest, then Previous has nowhere to go
    EXPECT_EQ(0, shownDataset());
    wheel(120, true);  // newest, then Next has nowhere to go
    EXPECT_EQ(4, shownDataset());
    command(ID_CYCLE_LEAST_RECENT);
    EXPECT_EQ(0, shownDataset());
    command(ID_CYCLE_MOST_RECENT);
    EXPECT_EQ(4, shownDataset());

    // The table's dataset selection is offered only while the document is not scanning.
    EXPECT_TRUE(p_view->canSelectDataset());
    ASSERT_NO_FATAL_FAILURE(startRun(document(), CQTXGUIDoc::e_smodeFree));
    EXPECT_FALSE(p_view->canSelectDataset());
}

// A continuous free run carries the sample limit 3888000000, beyond any int: the time plot goes on
// with the newest datasets (dataset k's voltage is k here), drawn at their 1-based dataset numbers.
TEST_F(ViewTest, ContinuousRunTimePlotShowsTheNewestDatasets)
{
    document()->getStdContents()->setScanLimit(true, StdDocContents::RESTART_SAMPLES);
    addDatasets(30, 0.0f, 1.0f);
    command(ID_VIEW_TIME_PLOT_TRK);
    auto* p_plot = static_cast<PETimeGraph*>(ShellPeer::graph(*view(), CQTXGUIView::e_graphStdTime));
    ASSERT_NE(nullptr, p_plot);
    ASSERT_EQ(1, p_plot->subsets().getNumSubsets());
    addDatasets(5, 30.0f, 1.0f);
    view()->redrawData();
    const PEPointBuffer& points = p_plot->subsets().getSubset(0)->getPoints();
    ASSERT_EQ(35, points.getCount());
    for (int i = 0; i < points.getCount(); ++i) {
        EXPECT_EQ(static_cast<float>(i + 1), points.get(i).x) << i;
        EXPECT_EQ(static_cast<float>(i), points.get(i).y) << i;
    }
}

// The platform's MDI placement: the first capture window opens at about three quarters of the main
// window's client area; Window > Cascade (also from a tiled layout) gives every capture window that
// size, each one caption lower and further right than the one before, inside the client area.
TEST_F(ViewTest, CaptureWindowsOpenAndCascadeAtThreeQuartersOfTheClientArea)
{
    QMdiArea* p_area = frame()->mdiArea();
    ASSERT_NE(nullptr, p_area);
    const QSize client = p_area->contentsRect().size();
    auto expectDefaultSize = [&](QWidget* p_sub, const char* when, double tolerance) {
        EXPECT_NEAR(client.width() * 3 / 4, p_sub->width(), client.width() * tolerance) << when;
        EXPECT_NEAR(client.height() * 3 / 4, p_sub->height(), client.height() * tolerance) << when;
    };
    // The first window opened before the test gave the main window its size: about three quarters.
    ASSERT_EQ(1u, frame()->children().size());
    expectDefaultSize(frame()->children().front()->subWindow(), "first window", 0.06);

    command(ID_FILE_NEW);
    command(ID_FILE_NEW);
    ASSERT_EQ(3u, frame()->children().size());
    command(ID_WINDOW_TILE_HORZ);
    command(ID_WINDOW_CASCADE);
    QPoint previous(-1, -1);
    for (CMDIChildWnd* p_child : frame()->children()) {
        QWidget* p_sub = p_child->subWindow();
        expectDefaultSize(p_sub, "cascaded", 0.005);
        EXPECT_GT(p_sub->x(), previous.x());
        EXPECT_GT(p_sub->y(), previous.y());
        EXPECT_TRUE(p_area->contentsRect().contains(p_sub->geometry())) << p_sub->x() << "," << p_sub->y();
        previous = p_sub->pos();
    }
    grabMain("shell_cascaded_windows.png");
}

// The frames are paced by the test's own clock, which stands still while the hints arrive: however slow the
// machine, they arrive within one frame.
TEST_F(ViewTest, DataHintsArrivingWithinOneFrameAreDrawnOnceAtTheFrame)
{
    int64_t nowMs = 1000000;
    struct ClockGuard {
        ~ClockGuard() { frameclock::setClock(nullptr); }
    } guard;
    frameclock::setClock([&nowMs] { return nowMs; });
    addDatasets(1);
    command(ID_VIEW_TIME_PLOT_TRK);
    auto* p_plot = static_cast<PETimeGraph*>(ShellPeer::graph(*view(), CQTXGUIView::e_graphStdTime));
    ASSERT_NE(nullptr, p_plot);
    QThread::msleep(40);
    pumpEvents();
    nowMs += 1000;
    const int before = frameclock::draws(view());
    for (int i = 0; i < 50; ++i) {
        addDatasets(1);
        document()->UpdateAllViews(nullptr, HINT_TRK_REFRESH);
    }
    EXPECT_LE(frameclock::draws(view()) - before, 1) << "fifty hints in one frame";
    const auto samples = static_cast<int>(document()->getStdContents()->getNumSamples());
    EXPECT_TRUE(waitFor([&] { return p_plot->getStartIndex() == samples; })) << "the newest dataset is drawn";
    EXPECT_LE(frameclock::draws(view()) - before, 2);
    EXPECT_EQ(samples, p_plot->subsets().findByTitle("13.56: 1: 1: Voltage")->getPoints().getCount());
}

// A completed sweep or time-domain record is drawn at once, even when a data hint just before it left a draw
// waiting for the next frame; that waiting draw is then dropped (the completed data are already on show). The
// frames are paced by the test's own clock.
TEST_F(ViewTest, ACompletedSweepOrRecordIsDrawnAtOnceNotAtTheNextFrame)
{
    int64_t nowMs = 1000000;
    struct ClockGuard {
        ~ClockGuard() { frameclock::setClock(nullptr); }
    } guard;
    frameclock::setClock([&nowMs] { return nowMs; });
    const struct {
        const char* name;
        UINT switchMode;
        int graph;
        UINT dataHint;
        UINT completeHint;
    } cases[] = {
        {"sweep", ID_SWITCH_SP, CQTXGUIView::e_graphSweep, HINT_SWEEP_DATA, HINT_SWEEP_COMPLETE},
        {"time domain", ID_SWITCH_TD, CQTXGUIView::e_graphTd, HINT_TD_DATA, HINT_TD_COMPLETE},
    };
    for (const auto& c : cases) {
        command(c.switchMode);
        ASSERT_EQ(c.graph, shownGraph()) << c.name;
        nowMs += 1000;
        const int before = frameclock::draws(view());
        document()->UpdateAllViews(nullptr, c.dataHint);
        EXPECT_EQ(before + 1, frameclock::draws(view())) << c.name << ": the first data of a frame";
        nowMs += 5;
        document()->UpdateAllViews(nullptr, c.dataHint);
        EXPECT_EQ(before + 1, frameclock::draws(view())) << c.name << ": more data wait for the frame";
        nowMs += 1;
        document()->UpdateAllViews(nullptr, c.completeHint);
        EXPECT_EQ(before + 2, frameclock::draws(view())) << c.name << ": the completion at once";
        nowMs += 100;
        QThread::msleep(40);
        pumpEvents();
        EXPECT_EQ(before + 2, frameclock::draws(view())) << c.name << ": no draw left for the frame";
    }
}

TEST_F(ViewTest, TablePlotAndSmithItemsFollowTheMode)
{
    command(ID_VIEW_SMITH_CHART);
    EXPECT_EQ(CQTXGUIView::e_graphSmith, shownGraph());
    EXPECT_EQ(CQTXGUIView::e_graphSmith, lastmodes::graphType()) << "the graph a new view shows first";
    grabMain("shell_view_smith.png");
    command(ID_VIEW_TABLE_TRK);
    EXPECT_EQ(CQTXGUIView::e_graphTable, shownGraph());
    // In time-domain mode the table item does nothing.
    document()->setScanMode(CQTXGUIDoc::e_smodeTd);
    document()->UpdateAllViews(nullptr, HINT_TD_OPTIONS);
    EXPECT_EQ(CQTXGUIView::e_graphTd, shownGraph());
    command(ID_VIEW_TABLE_TRK);
    EXPECT_EQ(CQTXGUIView::e_graphTd, shownGraph());
    grabMain("shell_view_td.png");
}

// The child frame's progress bars follow the mode the view shows: a tracking table reached from a sweep (its
// graph or its peaks table) or from a time-domain plot shows neither bar, also when a progress of the mode it
// left arrives late; and a bar that shows stays over the message pane however narrow the window gets.
TEST_F(ViewTest, ProgressBarsFollowTheModeAndStayOverTheMessagePane)
{
    CChildFrame* p_child = childFrame();
    ASSERT_NE(nullptr, p_child);
    QWidget* bar = childStatusBar(p_child)->widget();
    QWidget* sweepBar = p_child->getSweepProgress().widget();
    QWidget* tdBar = p_child->getTdProgress().widget();
    auto shown = [bar](QWidget* w) { return w->isVisibleTo(bar); };
    command(ID_VIEW_TABLE_TRK);
    const struct {
        const char* name;
        UINT toMode;
        UINT show;
        QWidget* bar;
    } cases[] = {
        {"sweep graph", ID_SWITCH_SP, 0, sweepBar},
        {"sweep peaks table", ID_SWITCH_SP, ID_SWEEP_VIEW_PEAKS, sweepBar},
        {"time-domain plot", ID_SWITCH_TD, 0, tdBar},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        command(c.toMode);
        if (c.show != 0)
            command(c.show);
        document()->UpdateAllViews(nullptr, c.bar == sweepBar ? HINT_SWEEP_PROGRESS : HINT_TD_PROGRESS);
        ASSERT_TRUE(shown(c.bar));
        command(ID_SWITCH_TRK);
        ASSERT_EQ(CQTXGUIView::e_graphTable, shownGraph());
        EXPECT_FALSE(shown(sweepBar));
        EXPECT_FALSE(shown(tdBar));
        for (LPARAM late : {HINT_SWEEP_STARTED, HINT_SWEEP_PROGRESS, HINT_SWEEP_COMPLETE, HINT_TD_STARTED,
                            HINT_TD_PROGRESS, HINT_TD_COMPLETE}) {
            document()->UpdateAllViews(nullptr, late);
            EXPECT_FALSE(shown(sweepBar)) << "hint " << late;
            EXPECT_FALSE(shown(tdBar)) << "hint " << late;
        }
    }

    // A sweep graph's bar, the window ever narrower: never over the panes right of the message pane.
    command(ID_SWITCH_SP);
    ASSERT_TRUE(shown(sweepBar));
    QWidget* sub = p_child->subWindow();
    for (int width : {700, 420, 300, 200}) {
        sub->resize(width, 320);
        pumpEvents();
        RECT pane{};
        childStatusBar(p_child)->GetItemRect(0, &pane);
        const QRect g = sweepBar->geometry();
        EXPECT_TRUE(g.isEmpty() || QRect(pane.left, pane.top, pane.Width(), pane.Height()).contains(g))
            << "at " << width << " px the bar covers " << g.left() << ".." << g.right()
            << ", the message pane " << pane.left << ".." << pane.right - 1;
        if (width == 300)
            grab(sub, "shell_view_sweep_narrow.png");
    }
    command(ID_SWITCH_TRK);
}

TEST_F(ViewTest, TheTimeDomainPlotKeepsTheSeriesItsTriggerKindGives)
{
    struct Series {
        std::string title;
        int units;
        int fund;
    };
    struct Case {
        uint16_t triggerType;
        std::vector<Series> pageSeries;  // the measurement page's list
        std::vector<Series> expected;  // the plot's list
    };
    const std::vector<Case> cases = {
        // Threshold triggers: the channel and both threshold lines.
        {0, {}, {{"13.56: Voltage", 4, 0}, {"Upper Threshold", 4, 1}, {"Lower Threshold", 4, 1}}},
        {4, {}, {{"13.56: Current", 5, 0}, {"Upper Threshold", 5, 1}, {"Lower Threshold", 5, 1}}},
        // Other triggers: the page's series, or the voltage when the page has none.
        {1,
         {{"13.56: Voltage", 4, 0}, {"13.56: Phase", 6, 0}},
         {{"13.56: Voltage", 4, 0}, {"13.56: Phase", 6, 0}}},
        {2, {}, {{"13.56: Voltage", 4, 0}}},
    };
    document()->setScanMode(CQTXGUIDoc::e_smodeTd);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.triggerType);
        TdCfgOpts opts;
        opts.load();
        TdFundamental fund;
        fund.freq = 13560000;
        opts.getTdCfgObj().setFundamentals(&fund, 1);
        opts.getTdCfgObj().setTriggerType(c.triggerType);
        ASSERT_TRUE(opts.save());
        // The measurement page's series as its OK stores them; the view reads them again as a recalled setup
        // makes it.
        PESubsetList pageList;
        pageList.setSection("TimeDomainMeasGraphSS");
        for (const Series& s : c.pageSeries)
            pageList.addSubset(s.title, 10, s.units, s.fund, 0, 0);
        ASSERT_TRUE(pageList.save());
        view()->reloadViewOptions();

        document()->UpdateAllViews(nullptr, HINT_TD_OPTIONS);
        ASSERT_EQ(CQTXGUIView::e_graphTd, shownGraph());
        auto* p_graph = static_cast<PETdGraph*>(ShellPeer::graph(*view(), CQTXGUIView::e_graphTd));
        ASSERT_NE(nullptr, p_graph);
        const PESubsetList& shown = *p_graph->getSubsetList();
        ASSERT_EQ(static_cast<int>(c.expected.size()), shown.getNumSubsets());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const PESubset* p_series = shown.getSubset(static_cast<int>(i));
            ASSERT_NE(nullptr, p_series) << i;
            EXPECT_EQ(c.expected[i].title, p_series->getTitle()) << i;
            EXPECT_EQ(c.expected[i].units, p_series->getUnits()) << i;
            EXPECT_EQ(c.expected[i].fund, p_series->getFund()) << i;
        }
    }
}

TEST_F(ViewTest, TheEKeyTogglesTheSelectedSweepMarkerAndSelectsAnotherEnabledOne)
{
    document()->setScanMode(CQTXGUIDoc::e_smodeSweep);
    document()->UpdateAllViews(nullptr, HINT_TD_OPTIONS);
    ASSERT_EQ(CQTXGUIView::e_graphSweep, shownGraph());
    auto* p_graph = static_cast<PESweepGraph*>(ShellPeer::graph(*view(), CQTXGUIView::e_graphSweep));
    ASSERT_NE(nullptr, p_graph);
    ASSERT_EQ(2, p_graph->getNumMarkers());
    const auto selected = [&] { return p_graph->getSelMarker() == p_graph->getMarker(0) ? 0 : 1; };
    const auto pressE = [&] { view()->SendMessage(WM_KEYDOWN, 'E', 0); };
    p_graph->getMarker(0)->setEnabled(true);
    p_graph->getMarker(1)->setEnabled(true);
    p_graph->selectMarker(0);

    // Both enabled: the selected one goes off and the other is selected.
    pressE();
    EXPECT_FALSE(p_graph->getMarker(0)->isEnabled());
    EXPECT_TRUE(p_graph->getMarker(1)->isEnabled());
    EXPECT_EQ(1, selected());
    // The last enabled one goes off too: no other is enabled, the selection stays.
    pressE();
    EXPECT_FALSE(p_graph->getMarker(1)->isEnabled());
    EXPECT_EQ(1, selected());
    // Back on: the other is still off, so the selection stays where it is.
    pressE();
    EXPECT_TRUE(p_graph->getMarker(1)->isEnabled());
    EXPECT_FALSE(p_graph->getMarker(0)->isEnabled());
    EXPECT_EQ(1, selected());
}

TEST_F(ViewTest, ARecalledSetupShowsItsSweepGraphOptionsAtOnce)
{
    document()->setScanMode(CQTXGUIDoc::e_smodeSweep);
    document()->UpdateAllViews(nullptr, HINT_TD_OPTIONS);
    auto* p_graph = static_cast<PESweepGraph*>(ShellPeer::graph(*view(), CQTXGUIView::e_graphSweep));
    ASSERT_NE(nullptr, p_graph);
    // The user shows dBm without peak labels (a popup choice, which is not stored).
    SweepGraphOpts shown;
    shown.setDispUnits(9);
    shown.setAnnotatePeaksEn(false);
    view()->applySweepGraphOpts(shown);
    ASSERT_EQ(9, p_graph->getSubsetList()->getSubset(0)->getUnits());
    ASSERT_EQ(2, DataPeer::getAnnotations(*p_graph).getCapacity()) << "the two markers, no peak labels";

    // The recalled setup: volts (the stored units) with peak labels.
    SweepGraphOpts recalled;
    recalled.setAnnotatePeaksEn(true);
    ASSERT_TRUE(recalled.save());
    document()->onRecallSetup();
    pumpEvents();

    ASSERT_EQ(CQTXGUIView::e_graphSweep, shownGraph());
    SweepGraphOpts inView;
    view()->getSweepGraphOpts(inView);
    EXPECT_EQ(4, inView.getDispUnits());
    EXPECT_TRUE(inView.isAnnotatePeaksEn());
    ASSERT_NE(nullptr, p_graph->getSubsetList()->getSubset(0));
    EXPECT_EQ(4, p_graph->getSubsetList()->getSubset(0)->getUnits()) << "the graph draws the recalled units";
    EXPECT_GT(DataPeer::getAnnotations(*p_graph).getCapacity(), 2) << "room for the peak labels";
}

// File > Recall Setup with another reference impedance: the Smith chart on show is normalised to the recalled
// value at once, as its options page and the registry are.
TEST_F(ViewTest, ARecalledSetupNormalizesTheShownSmithChartToItsImpedance)
{
    GraphOpts stored;
    stored.setSection("SmithChartOpts");
    stored.load();
    stored.setNormalize(75.25);
    ASSERT_TRUE(stored.save());
    const std::string setup = captures_.path() + "/smith75.reg";
    files_.answers = {setup};
    command(ID_FILE_SAVE_SETUP);
    ASSERT_TRUE(std::filesystem::exists(setup));
    stored.setNormalize(50.0);
    ASSERT_TRUE(stored.save());

    command(ID_VIEW_SMITH_CHART);
    auto* p_chart = static_cast<PESmithChart*>(ShellPeer::graph(*view(), CQTXGUIView::e_graphSmith));
    ASSERT_NE(nullptr, p_chart);
    ASSERT_EQ("Smith Chart - Normalized to 50 Ohms", p_chart->getTitle());

    files_.answers = {setup};
    command(ID_FILE_RECALL_SETUP);
    pumpEvents();
    EXPECT_TRUE(boxes_.requests.empty()) << ::testing::PrintToString(boxes_.texts());
    stored.load();
    EXPECT_EQ(75.25, stored.getNormalize()) << "the registry";
    double onPage = 0;
    QTimer::singleShot(0, [&] {
        pumpEvents();
        auto* p_sheet = programWindow<CStdGraphPropertySheet>();
        ASSERT_NE(nullptr, p_sheet) << "Graph Options showed no sheet";
        onPage = p_sheet->getGraphPage(1)->getGraphOptsPtr()->getNormalize();
        p_sheet->PressButton(PSBTN_CANCEL);
    });
    command(ID_VIEW_GRAPH_OPTIONS);
    EXPECT_EQ(75.25, onPage) << "the options page";
    ASSERT_EQ(CQTXGUIView::e_graphSmith, shownGraph());
    EXPECT_EQ("Smith Chart - Normalized to 75.25 Ohms", p_chart->getTitle());
    ChartControl* p_control = QtChartApi::instance().control(p_chart->getChart());
    ASSERT_NE(nullptr, p_control);
    EXPECT_EQ("Smith Chart - Normalized to 75.25 Ohms", p_control->model().props().getText(e_cpMainTitle))
        << "the title drawn";
    grabMain("shell_view_smith_recalled.png");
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
    EXPECT_EQ(CQTXGUIView::e_graphSmith, shownGraph());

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
    // The frame reads the debug-log options as it starts; Start Log logs from the receiver the connection
    // options name, and Stop Log (the same command) ends the log.
    const auto restartWith = [&](RemoteDbgOpts& saved) {
        ASSERT_TRUE(saved.save());
        closeApp();
        startApp();
    };
    ASSERT_NO_FATAL_FAILURE(restartWith(opts));
    command(ID_DEBUG_LOG_START);
    EXPECT_TRUE(waitFor([&] { return framePane(2) == "DEBUG LOG"; }));
    command(ID_DEBUG_LOG_START);
    EXPECT_EQ("", framePane(2));
    EXPECT_TRUE(boxes_.requests.empty()) << ::testing::PrintToString(boxes_.texts());

    // IsEnabled off: nothing runs.
    opts.setEnabled(false);
    ASSERT_NO_FATAL_FAILURE(restartWith(opts));
    command(ID_DEBUG_LOG_START);
    pumpEvents();
    EXPECT_EQ("", framePane(2));
    EXPECT_TRUE(boxes_.requests.empty()) << ::testing::PrintToString(boxes_.texts());

    // A log file that cannot be made: the user is told why.
    opts.setEnabled(true);
    opts.setLogFilename(logs.file("missing/debug.log"));
    ASSERT_NO_FATAL_FAILURE(restartWith(opts));
    command(ID_DEBUG_LOG_START);
    ASSERT_EQ(1u, boxes_.requests.size());
    EXPECT_NE(std::string::npos,
              boxes_.requests[0].text.find("Invalid log file: " + logs.file("missing/debug.log")))
        << boxes_.requests[0].text;
    EXPECT_EQ("", framePane(2));

    // The debug-log link itself: the log's stop closes it; without IsEnabled it stays open and nothing runs.
    DebugClientThread log;
    opts.setLogFilename(logs.file("debug.log"));
    log.connect("127.0.0.1", host_->port());
    ASSERT_TRUE(log.isConnected());
    log.startLog(opts);
    EXPECT_TRUE(log.isLogging());
    log.stopLog();
    EXPECT_FALSE(log.isConnected());
    opts.setEnabled(false);
    log.connect("127.0.0.1", host_->port());
    log.startLog(opts);
    EXPECT_TRUE(log.isConnected());
    EXPECT_FALSE(log.isLogging());
    log.disconnect();
}

// A time-plot series plots its own quantity: the current series the records' current, the voltage series
// their voltage.
TEST_F(ViewTest, TimePlotSeriesPlotTheirOwnQuantity)
{
    closeApp();
    PESubsetList time;
    time.setSection("TimeGraphSS");
    time.addSubset("13.56: 1: 1: Voltage", 1000, 4, 13560000, 0, 1);
    time.addSubset("13.56: 1: 1: Current", 1000, 5, 13560000, 0, 1);
    ASSERT_TRUE(time.save());
    startApp();
    const std::pair<float, float> samples[] = {{40.0f, 0.5f}, {30.0f, 2.0f}, {20.0f, 0.25f}};
    for (const auto& [volts, amps] : samples) {
        StdDataset ds(1);
        StdRecord rec{};
        rec.fundamental = 1;
        rec.harmonic = 1;
        rec.state = 1;
        rec.frequency = 13560000;
        rec.voltage = volts;
        rec.current = amps;
        ds.addRecord(&rec);
        document()->getStdContents()->addDataset(ds);
    }
    command(ID_VIEW_TIME_PLOT_TRK);
    auto* p_plot = static_cast<PETimeGraph*>(ShellPeer::graph(*view(), CQTXGUIView::e_graphStdTime));
    ASSERT_NE(nullptr, p_plot);
    PESubset* p_volts = p_plot->subsets().findByTitle("13.56: 1: 1: Voltage");
    PESubset* p_amps = p_plot->subsets().findByTitle("13.56: 1: 1: Current");
    ASSERT_NE(nullptr, p_volts);
    ASSERT_NE(nullptr, p_amps);
    ASSERT_EQ(3, p_volts->getPoints().getCount());
    ASSERT_EQ(3, p_amps->getPoints().getCount());
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(samples[k].first, p_volts->getPoints().get(k).y) << k;
        EXPECT_FLOAT_EQ(samples[k].second, p_amps->getPoints().get(k).y) << k;
    }
}

}  // namespace
}  // namespace shelltest
