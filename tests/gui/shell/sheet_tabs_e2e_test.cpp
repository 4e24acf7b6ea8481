// Each property sheet of the program opened by every road a user has to it (the Mode and View menus, the
// Options toolbar, a graph's popup): at the size it opens with, every tab shows its whole caption, without scroll
// arrows, whichever page the road opens it on.
#include "ShellFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <functional>

#include "gui/pagesdialogs/LayoutChecks.h"
#include "qtx2gui/platform/chart/ChartControl.h"
#include "qtx2gui/platform/chart/QtChartApi.h"
#include "qtx2gui/platform/window/CPropertySheet.h"
#include "qtx2gui/platform/window/WindowRegistry.h"
#include "qtx2gui/source/graph/PEGraph.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "support/ShellPeer.h"

using namespace shell_ids;

namespace shelltest {
namespace {

class SheetTabsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        startApp();
    }

    // A right click on the chart of the graph the view shows, as the mouse gives it.
    void rightClickGraph()
    {
        PEGraph* p_graph = ShellPeer::graph(*view(), shownGraph());
        ChartControl* p_chart =
            p_graph != nullptr ? QtChartApi::instance().control(p_graph->getChart()) : nullptr;
        ASSERT_NE(nullptr, p_chart);
        const QPointF at(p_chart->width() / 2.0, p_chart->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, p_chart->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(p_chart, &press);
    }

    // Takes the road; the sheet it opens is checked as it first shows, pictured, and cancelled.
    void checkRoad(const std::string& name, const std::function<void()>& road)
    {
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* p_sheet = dynamic_cast<CPropertySheet*>(WindowRegistry::instance().find(modal));
            if (seen || p_sheet == nullptr)
                return;
            seen = true;
            const std::vector<std::string> f = layoutcheck::tabFaults(name, modal);
            faults_.insert(faults_.end(), f.begin(), f.end());
            modal->grab().save(QString::fromStdString(reviewImagePath("sheet_tabs_" + name + ".png")));
            p_sheet->PressButton(PSBTN_CANCEL);
        });
        poll.start(10);
        road();
        waitFor([&] { return seen && QApplication::activeModalWidget() == nullptr; }, 5000);
        poll.stop();
        EXPECT_TRUE(seen) << name << " opened no sheet";
    }

    std::vector<std::string> faults_;
};

TEST_F(SheetTabsTest, EveryRoadOpensItsSheetWithEveryTabWhole)
{
    // Tracking: the tracking sheet, and the time-plot and Smith-chart options.
    checkRoad("tracking_mode_options", [&] { command(ID_MODE_OPTIONS); });
    checkRoad("tracking_toolbar", [&] { command(ID_TOOL_TRK_OPTIONS); });
    checkRoad("table_graph_options", [&] { command(ID_VIEW_GRAPH_OPTIONS); });
    command(ID_VIEW_TIME_PLOT_TRK);
    checkRoad("time_plot_graph_options", [&] { command(ID_VIEW_GRAPH_OPTIONS); });
    checkRoad("time_plot_popup", [&] {
        popups_.answers = {ID_VIEW_GRAPH_OPTIONS};
        rightClickGraph();
    });
    command(ID_VIEW_SMITH_CHART);
    checkRoad("smith_chart_graph_options", [&] { command(ID_VIEW_GRAPH_OPTIONS); });
    checkRoad("smith_chart_popup", [&] {
        popups_.answers = {ID_VIEW_GRAPH_OPTIONS};
        rightClickGraph();
    });
    // Spectral search: the sweep sheet, on its first page or on its graph page.
    command(ID_SWITCH_SP);
    ASSERT_EQ(CQTXGUIView::e_graphSweep, shownGraph());
    checkRoad("sweep_mode_options", [&] { command(ID_MODE_OPTIONS); });
    checkRoad("sweep_toolbar", [&] { command(ID_TOOL_SP_OPTIONS); });
    checkRoad("sweep_graph_options", [&] { command(ID_VIEW_GRAPH_OPTIONS); });
    checkRoad("sweep_graph_popup", [&] {
        popups_.answers = {ID_VIEW_GRAPH_OPTIONS};
        rightClickGraph();
    });
    // Time domain: the time-domain sheet.
    command(ID_SWITCH_TD);
    ASSERT_EQ(CQTXGUIView::e_graphTd, shownGraph());
    checkRoad("td_mode_options", [&] { command(ID_MODE_OPTIONS); });
    checkRoad("td_toolbar", [&] { command(ID_TOOL_TD_OPTIONS); });
    checkRoad("td_graph_options", [&] { command(ID_VIEW_GRAPH_OPTIONS); });
    checkRoad("td_graph_popup", [&] {
        popups_.answers = {ID_VIEW_GRAPH_OPTIONS};
        rightClickGraph();
    });
    EXPECT_TRUE(faults_.empty()) << ::testing::PrintToString(faults_);
}

}  // namespace
}  // namespace shelltest
