// A graph rebuilt while one of its chart's own handlers runs: a command chosen from the chart's popup, a
// command delivered while that popup is open, a trigger or a reconnection while the chart's Customize
// Graph dialog is open. The program goes on and the new chart takes the old one's place.
#include "ShellFixture.h"

#include "qtx2gui/platform/chart/ChartControl.h"
#include "qtx2gui/platform/chart/QtChartApi.h"
#include "qtx2gui/source/graph/PEGraph.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "support/PlatformPeer.h"
#include "support/PopupMenuHooks.h"
#include "support/ShellPeer.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

using namespace shell_ids;

namespace shelltest {
namespace {

class ChartRebuildTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        startApp();
    }

    void TearDown() override
    {
        QTXMngr::getInstance()->getReceiverLimits()->tdMode = savedTdMode_;
        ShellTest::TearDown();
    }

    PEGraph* graph(int type) const { return ShellPeer::graph(*view(), type); }

    static ChartControl* control(const PEGraph* p_graph)
    {
        return p_graph != nullptr ? QtChartApi::instance().control(p_graph->getChart()) : nullptr;
    }

    // A right click on the graph's chart, as the mouse gives it.
    static void rightClick(ChartControl* p_chart)
    {
        const QPointF at(p_chart->width() / 2.0, p_chart->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, p_chart->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(p_chart, &press);
    }

    // The graph of `type` has a chart other than `old`, in the view and drawn; the old one is gone.
    void expectRebuilt(int type, ChartHandle oldHandle, const QPointer<ChartControl>& oldChart)
    {
        pumpEvents();
        ASSERT_NE(nullptr, view());
        EXPECT_EQ(type, shownGraph());
        PEGraph* p_graph = graph(type);
        ASSERT_NE(nullptr, p_graph);
        EXPECT_NE(oldHandle, p_graph->getChart());
        EXPECT_TRUE(oldChart.isNull());
        ChartControl* p_chart = control(p_graph);
        ASSERT_NE(nullptr, p_chart);
        EXPECT_TRUE(p_chart->isVisible());
        EXPECT_EQ(view()->widget(), p_chart->parentWidget());
        const QImage image = PlatformPeer::renderImage(*p_chart);
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(image.width(), 100);
        EXPECT_GT(image.height(), 100);
        EXPECT_NE(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::black));
    }

    int savedTdMode_ = QTXMngr::getInstance()->getReceiverLimits()->tdMode;
};

TEST_F(ChartRebuildTest, ASweepUnitChosenFromTheSweepGraphsPopupRebuildsIt)
{
    command(ID_SWITCH_SP);
    ASSERT_EQ(CQTXGUIView::e_graphSweep, shownGraph());
    PEGraph* p_graph = graph(CQTXGUIView::e_graphSweep);
    const ChartHandle before = p_graph->getChart();
    QPointer<ChartControl> chart = control(p_graph);
    ASSERT_FALSE(chart.isNull());

    popups_.answers = {ID_SWEEP_UNITS_CURRENT};
    rightClick(chart);
    ASSERT_EQ(1u, popups_.requests.size());
    expectRebuilt(CQTXGUIView::e_graphSweep, before, chart);
}

TEST_F(ChartRebuildTest, TheEstablishedConnectionWhileTheTimePlotsPopupIsOpenRebuildsIt)
{
    command(ID_VIEW_TIME_PLOT_TRK);
    ASSERT_EQ(CQTXGUIView::e_graphStdTime, shownGraph());
    PEGraph* p_graph = graph(CQTXGUIView::e_graphStdTime);
    const ChartHandle before = p_graph->getChart();
    QPointer<ChartControl> chart = control(p_graph);
    ASSERT_FALSE(chart.isNull());

    // The connection's command arrives while the popup is open; the popup is then dismissed (Escape).
    int shown = 0;
    const PopupMenuHook previous = setPopupMenuHook([&](const PopupRequest&) -> UINT {
        ++shown;
        frame()->SendMessage(WM_COMMAND, ID_CONNECTION_ESTABLISHED, 0);
        return 0;
    });
    rightClick(chart);
    setPopupMenuHook(previous);
    ASSERT_EQ(1, shown);
    expectRebuilt(CQTXGUIView::e_graphStdTime, before, chart);
}

// Each graph with a Customize Graph button, and what rebuilds it while its dialog is open.
struct CustomizeCase {
    const char* name;
    UINT
        show;  // the command that shows the graph (for a sweep or record, also the mode the reconnection restores)
    int graphType;
    bool triggerBegin;  // a trigger event rather than the established connection
};

class CustomizeRebuildTest : public ChartRebuildTest, public ::testing::WithParamInterface<CustomizeCase> {};

TEST_P(CustomizeRebuildTest, ARebuildWhileTheCustomizeDialogIsOpenLeavesTheProgramAndTheNewChart)
{
    const CustomizeCase& c = GetParam();
    QTXMngr::getInstance()->getReceiverLimits()->tdMode = 1;
    command(c.show);
    ASSERT_EQ(c.graphType, shownGraph());
    PEGraph* p_graph = graph(c.graphType);
    const ChartHandle before = p_graph->getChart();
    QPointer<ChartControl> chart = control(p_graph);
    ASSERT_FALSE(chart.isNull());
    if (c.triggerBegin)
        document()->setScanMode(CQTXGUIDoc::e_smodeTrigger);

    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* p_dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, p_dialog);
        opened = true;
        if (c.triggerBegin)
            document()->onTriggerBegin();
        else
            frame()->SendMessage(WM_COMMAND, ID_CONNECTION_ESTABLISHED, 0);
        if (QWidget* p_modal = QApplication::activeModalWidget())
            if (auto* p_still = qobject_cast<QDialog*>(p_modal))
                p_still->reject();
    });
    p_graph->customize();  // as the page's Customize Graph... button does
    ASSERT_TRUE(opened);
    expectRebuilt(c.graphType, before, chart);
}

INSTANTIATE_TEST_SUITE_P(
    Graphs, CustomizeRebuildTest,
    ::testing::Values(
        CustomizeCase{"TimePlotTrigger", ID_VIEW_TIME_PLOT_TRK, CQTXGUIView::e_graphStdTime, true},
        CustomizeCase{"TimePlotReconnection", ID_VIEW_TIME_PLOT_TRK, CQTXGUIView::e_graphStdTime, false},
        CustomizeCase{"SmithReconnection", ID_VIEW_SMITH_CHART, CQTXGUIView::e_graphSmith, false},
        CustomizeCase{"SweepReconnection", ID_SWITCH_SP, CQTXGUIView::e_graphSweep, false},
        CustomizeCase{"TimeDomainReconnection", ID_SWITCH_TD, CQTXGUIView::e_graphTd, false}),
    [](const ::testing::TestParamInfo<CustomizeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shelltest
