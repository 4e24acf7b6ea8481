// The program against the stand-in host draws what it captures: a spectral search shows the sweep's
// points on the sweep graph, a time-domain capture shows the record over its time scale in microseconds.
// The series are read from the chart control and the subsets, not from pixels; the review images show them.

#include "ShellFixture.h"

#include <QTimer>

#include <cmath>

#include "qtx2gui/platform/chart/ChartControl.h"
#include "qtx2gui/platform/chart/QtChartApi.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/datasets/TdDocContents.h"
#include "qtx2gui/source/graph/PESubset.h"
#include "qtx2gui/source/graph/PESweepGraph.h"
#include "qtx2gui/source/graph/PETdGraph.h"
#include "qtx2gui/source/spectral/SweepDispData.h"
#include "qtx2gui/source/timedomain/TdDispData.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CConnectionDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"
#include "support/PlatformPeer.h"
#include "support/ShellPeer.h"

using namespace shell_ids;

namespace shelltest {
namespace {

// The points of a chart series that were set (NaN marks a value never set).
std::vector<std::pair<double, double>> drawnPoints(const PEGraph& graph, int series)
{
    std::vector<std::pair<double, double>> out;
    // The chart is looked up by the graph's handle. A missing control or a series number past the
    // last one gives an empty list, which the callers' size checks then report.
    ChartControl* p_control = QtChartApi::instance().control(graph.getChart());
    if (p_control == nullptr || series >= p_control->model().numSubsets())
        return out;
    const ChartSeries& s = p_control->model().series()[static_cast<size_t>(series)];
    for (size_t i = 0; i < s.size(); ++i) {
        // A point is left out when either coordinate is NaN, so later points move down in the
        // result. Callers must check the size against the full count before they pair the result
        // with the subset by index.
        if (!std::isnan(s.x[i]) && !std::isnan(s.y[i]))
            out.emplace_back(s.x[i], s.y[i]);
    }
    return out;
}

void saveChart(const PEGraph& graph, const std::string& name)
{
    ChartControl* p_control = QtChartApi::instance().control(graph.getChart());
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_NE(nullptr, p_control);
    EXPECT_TRUE(PlatformPeer::renderImage(*p_control).save(QString::fromStdString(reviewImagePath(name))));
}

class TracesE2eTest : public ShellTest {
protected:
    // Adds a wait for the status pane to the base class's connect, so the commands that follow are
    // sent once the frame shows the connection.
    void connect()
    {
        ShellTest::connect();
        ASSERT_TRUE(waitFor([&] { return framePane(0) == "Connected to the QTX2."; }));
    }
};

TEST_F(TracesE2eTest, ASingleSweepIsDrawnPointForPoint)
{
    startApp();
    connect();
    // One sweep of 1 to 2 MHz in 10 kHz steps: 101 points.
    auto* p_sweepPage =
        static_cast<CSweepScanPage*>(document()->getSweepSheet()->getPage(CSweepPropertySheet::e_pageSweep));
    // Held by reference: the setters change the page's own options, and they have to run before
    // the start command for the sweep to use them.
    SweepCfgObj& cfg = p_sweepPage->getSweepCfgOpts()->getSweepCfg();
    cfg.setStartFreq(1000000);
    cfg.setStopFreq(2000000);
    cfg.setStepFreq(10000);
    // Both ends count: (2000000 - 1000000) / 10000 + 1 = 101.
    cfg.setNumPts(101);
    cfg.setStepMode(0);
    // With no repeat the sweep ends by itself. The wait below relies on that, as this test sends
    // no stop command.
    cfg.setCont(0);
    command(ID_SWITCH_SP);
    command(ID_VIEW_TIME_PLOT_TRK);
    ASSERT_EQ(CQTXGUIView::e_graphSweep, shownGraph());
    auto* p_graph = static_cast<PESweepGraph*>(ShellPeer::graph(*view(), CQTXGUIView::e_graphSweep));
    ASSERT_NE(nullptr, p_graph);

    command(ID_MODE_START);
    // Both conditions are needed: not scanning could also hold before the sweep has begun, and the
    // count alone does not show that scanning has ended.
    ASSERT_TRUE(waitFor([&] { return document()->getSweepCount() >= 1 && !document()->isScanning(); }));
    // Queued events and then the idle pass run before the series are read, so that pending updates
    // are handled first.
    pumpEvents();
    AfxRunIdleUpdate();

    SweepDocContents* p_contents = document()->getSweepContents();
    SweepDispData sweep;
    p_contents->getDispData(sweep);
    ASSERT_EQ(101, sweep.getNumPoints());
    EXPECT_EQ(1000000u, sweep.getPoint(0).x);
    EXPECT_EQ(2000000u, sweep.getPoint(100).x);

    // The graph's series holds the sweep: x in MHz at every point, y as the subset computed it.
    const PESubset* p_series = p_graph->getSubsetList()->getSubset(0);
    ASSERT_NE(nullptr, p_series);
    ASSERT_EQ(101, p_series->getPoints().getCount());
    const std::vector<std::pair<double, double>> drawn = drawnPoints(*p_graph, 0);
    ASSERT_EQ(101u, drawn.size());
    bool anyNonZero = false;
    for (int i = 0; i < 101; ++i) {
        const PEPoint p = p_series->getPoints().get(i);
        // The sweep holds Hz and the chart MHz, so an x of 1500000 is expected at 1.5.
        EXPECT_NEAR(sweep.getPoint(i).x / 1000000.0, drawn[static_cast<size_t>(i)].first, 1e-6) << i;
        // The subset stores floats and the chart doubles, so the chart's value is narrowed before
        // the comparison.
        EXPECT_FLOAT_EQ(p.x, static_cast<float>(drawn[static_cast<size_t>(i)].first)) << i;
        EXPECT_FLOAT_EQ(p.y, static_cast<float>(drawn[static_cast<size_t>(i)].second)) << i;
        // Two series of zeros would agree at every index, so at least one nonzero y is required as
        // well.
        anyNonZero = anyNonZero || p.y != 0.0f;
    }
    EXPECT_TRUE(anyNonZero);
    saveChart(*p_graph, "e2e_sweep_trace.png");
    grabMain("e2e_sweep_trace_main.png");
}

TEST_F(TracesE2eTest, ATimeDomainRecordIsDrawnOverItsTimeScale)
{
    startApp();
    connect();
    command(ID_SWITCH_TD);
    ASSERT_EQ(CQTXGUIView::e_graphTd, shownGraph());
    auto* p_graph = static_cast<PETdGraph*>(ShellPeer::graph(*view(), CQTXGUIView::e_graphTd));
    ASSERT_NE(nullptr, p_graph);
    TdDocContents* p_contents = document()->getTdContents();
    TdCfgObj& cfg = p_contents->getTdCfgOpts()->getTdCfgObj();
    // Size and time scale are taken from the current options, not set here, so the expectations
    // follow whatever is configured.
    const int numPts = cfg.getNumPts();
    const int timeScaleUs = cfg.getTimeScale();
    ASSERT_GT(numPts, 1);

    command(ID_MODE_START);
    // Each poll fills a fresh record and passes once it holds the configured number of points.
    ASSERT_TRUE(waitFor([&] {
        TdDispData record;
        p_contents->getDispData(record);
        return record.getNumPoints() == numPts;
    }));
    command(ID_MODE_STOP);
    ASSERT_TRUE(waitFor([&] { return !document()->isScanning(); }));
    pumpEvents();

    TdDispData record;
    // Read again after the stop, because a repeating capture may have replaced the record seen
    // while polling.
    p_contents->getDispData(record);
    ASSERT_EQ(numPts, record.getNumPoints());

    // Series 0 holds the record: one point per sample, x from 0 to the time scale in microseconds.
    const PESubset* p_series = p_graph->getSubsetList()->getSubset(0);
    ASSERT_NE(nullptr, p_series);
    ASSERT_EQ(numPts, p_series->getPoints().getCount());
    const std::vector<std::pair<double, double>> drawn = drawnPoints(*p_graph, 0);
    ASSERT_EQ(static_cast<size_t>(numPts), drawn.size());
    EXPECT_NEAR(0.0, drawn.front().first, 1e-6);
    EXPECT_NEAR(timeScaleUs, drawn.back().first, 1.0);
    bool anyNonZero = false;
    for (int i = 0; i < numPts; ++i) {
        const PEPoint p = p_series->getPoints().get(i);
        // The record's x is a thousand times finer than the chart's microseconds: 2500000 is
        // expected at 2500.
        EXPECT_NEAR(record.getPoint(i).x / 1000.0, drawn[static_cast<size_t>(i)].first, 1e-3) << i;
        EXPECT_FLOAT_EQ(p.y, static_cast<float>(drawn[static_cast<size_t>(i)].second)) << i;
        // The first point has no predecessor, and the unsigned index would wrap below zero. From
        // the second on, x must strictly rise, so two samples at one time fail.
        if (i > 0) {
            EXPECT_LT(drawn[static_cast<size_t>(i) - 1].first, drawn[static_cast<size_t>(i)].first) << i;
        }
        anyNonZero = anyNonZero || p.y != 0.0f;
    }
    EXPECT_TRUE(anyNonZero);
    saveChart(*p_graph, "e2e_td_trace.png");
    grabMain("e2e_td_trace_main.png");
}

}  // namespace
}  // namespace shelltest
