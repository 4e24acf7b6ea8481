// Feeds the four graphs and both tables with what the stand-in host's simulated receiver measures, through
// the display data and the subsets, and writes what they draw as PNG images into the working folder (the
// build's tests folder) for a person to look at. Only that the pictures were made is asserted.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "gui/GuiTestSupport.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx/source/TdDataset.h"
#include "qtx2gui/platform/chart/ChartControl.h"
#include "qtx2gui/platform/chart/QtChartApi.h"
#include "qtx2gui/source/graph/PESmithChart.h"
#include "qtx2gui/source/graph/PESweepGraph.h"
#include "qtx2gui/source/graph/PETdGraph.h"
#include "qtx2gui/source/graph/PETimeGraph.h"
#include "qtx2gui/source/regopts/SweepGraphOpts.h"
#include "qtx2gui/source/spectral/SweepSubset.h"
#include "qtx2gui/source/timedomain/TdSubset.h"
#include "qtx2gui/source/ui/qtxview/StdTableView.h"
#include "qtx2gui/source/ui/qtxview/SweepPeakTableView.h"
#include "qtx2host/lib/HostClock.h"
#include "qtx2host/lib/SimReceiver.h"
#include "support/ImageDC.h"
#include "support/PlatformPeer.h"

namespace {

const ChartRect RECT_800{0, 0, 800, 520};

std::string outPath(const char* name)
{
    return QDir::current().filePath(QString::fromUtf8(name)).toStdString();
}

bool saveChart(const PEGraph& graph, const char* name)
{
    // The lookup goes by the chart handle, so the graph must have been created first; without a
    // control the function returns false and the caller's EXPECT_TRUE fails.
    ChartControl* p_control = QtChartApi::instance().control(graph.getChart());
    if (!p_control)
        return false;
    return PlatformPeer::renderImage(*p_control).save(QString::fromStdString(outPath(name)));
}

// Two fundamentals, 13.56 MHz and 2 MHz, shared by the sweep and tracking runs. Each state
// frequency is set to its fundamental's frequency, so no state is left at another value.
StdCfgAttr trackingCfg()
{
    StdCfgAttr a;
    a.NumFundamentals = 2;
    a.Fundamentals[0].Freq = 13560000;
    a.Fundamentals[0].HarmSel = 0x07;
    a.Fundamentals[1].Freq = 2000000;
    a.Fundamentals[1].HarmSel = 0x03;
    for (int f = 0; f < 2; ++f)
        for (uint32_t& s : a.Fundamentals[f].StateFreq)
            s = a.Fundamentals[f].Freq;
    a.NumStates = 1;
    a.DataUpdateRate = 100;
    return a;
}

// The simulated receiver on a manual clock, and what it measured.
class Receiver {
public:
    // The clock is manual before start() can be called, so a run moves on only when next()
    // advances it, and no test waits in real time.
    Receiver() { clock_.useManual(); }

    void start(const SimRunSetup& setup) { rx_.start(setup, 1); }

    // Moves the clock on until the queue holds a dataset, then takes it.
    std::vector<uint8_t> next(SimQueue q)
    {
        std::vector<uint8_t> bytes;
        // Tries the queue first and then moves the clock by 1 ms, for at most 100000 steps or 100
        // simulated seconds. If nothing arrives by then the vector comes back empty instead of the
        // loop hanging; callers check what deserialize() makes of it.
        for (int i = 0; i < 100000 && !rx_.takeNext(q, bytes); ++i) {
            clock_.advanceUs(1000);
            rx_.pump();
        }
        return bytes;
    }

private:
    HostClock clock_;
    // Built from clock_, so clock_ has to stay declared above it: members are constructed in the
    // order of their declaration.
    SimReceiver rx_{clock_};
};

}  // namespace

TEST(DisplayReview, SweepGraphAndPeakTable)
{
    SweepCfgObj cfg;
    cfg.setStartFreq(1000000);
    cfg.setStopFreq(30000000);
    // From 1 to 30 MHz in 50 kHz steps is 580 steps. Both fundamentals lie in the range, and so
    // does 27.12 MHz, but 40.68 MHz is past its end.
    cfg.setStepFreq(50000);
    cfg.setStepMode(e_qtxStepModeLinear);
    const StdCfgAttr tracking = trackingCfg();
    Receiver rx;
    SimRunSetup setup;
    setup.runMode = SimReceiver::RUN_SWEEP;
    setup.tracking = tracking;
    // The plan splits the sweep into segments. The receiver is started with the plan, and the loop
    // below takes one dataset for each segment.
    setup.sweep = simSweepPlan(cfg, tracking, setup.attn);
    rx.start(setup);

    SweepDispData data(static_cast<int>(cfg.getNumSweepPts()));
    for (int b = 0; b < setup.sweep.numSegments; ++b) {
        const std::vector<uint8_t> bytes = rx.next(SimQueue::Sweep);
        SweepDataset ds(DsDataset::MAX_POINTS);
        ASSERT_GT(ds.deserialize(bytes.data(), static_cast<int>(bytes.size())), 0);
        data.addDataset(ds);
    }
    data.setElapsedMs(840);
    // Stops the test unless the segments together filled every point, as the graph and the table
    // would otherwise be drawn from part of a sweep.
    ASSERT_TRUE(data.isFull());

    SweepSubset subset;
    PeakLocatorOpts peakOpts;
    peakOpts.setNumPeaks(6);
    subset.setup(cfg, peakOpts, SmoothingOpts(), 9);
    // The graph is given pointers to the subset's list and locator, so the subset must outlive it,
    // and the later refresh() reaches the graph without handing the data over again.
    PESweepGraph graph("Sweep", RECT_800, ChartParent{}, &subset.getSubsetList(), &subset.getLocator());
    GraphOpts opts;
    opts.setNumPts(static_cast<int>(cfg.getNumSweepPts()));
    graph.setOpts(opts);
    SweepGraphOpts graphOpts;
    graphOpts.setAnnotatePeaksEn(true);
    graph.configure(cfg, graphOpts);
    SweepDispHeader header;
    // Has to run before the status text and the table below, because it fills the trace and the
    // header both of them read.
    ASSERT_NE(nullptr, subset.refresh(&data, nullptr, header));
    graph.create(RECT_800);
    graph.selectMarker(1);
    // Selecting marker 1 and then marker 0 leaves marker 0 as the selected one, so the key move
    // below acts on it.
    graph.selectMarker(0);
    graph.moveSelMarker(PEMarkerPair::KEY_UP, false);
    graph.formatElapsedStatus("10:11:12:345", header.elapsedMs, 0, true, header.maxAttnV, header.maxAttnI,
                              true);
    graph.showStatusText(true);
    graph.setNewData(true);
    graph.invalidate();
    graph.update();
    EXPECT_TRUE(saveChart(graph, "review_sweep_graph.png"));
    // Two is a lower limit, not an exact count: the sweep covers two fundamentals, and the locator
    // may list up to six peaks.
    EXPECT_GE(subset.getLocator().getNumPeaks(), 2);

    SweepPeakTableView table(&subset);
    ImageDC dc(520, 260);
    // The three rows added to the peak count are the ones above the peak list, as in the table
    // tests, where the first peak is in row 4.
    table.setRowCount(&dc, peakOpts.getNumPeaks() + 3);
    table.drawTable(&dc, header, subset.getSubsetList().getSubset(0)->getPoints(), 4);
    EXPECT_TRUE(dc.savePng(outPath("review_sweep_peak_table.png")));
}

// Both markers on the sweep's edges (M1 on the first point, M2 on the last) and the peak labels: each text is
// drawn whole inside the plot area, at the width the review uses and at a narrow one.
TEST(DisplayReview, MarkerAndPeakLabelsStayInsideThePlot)
{
    SweepCfgObj cfg;
    cfg.setStartFreq(1000000);
    cfg.setStopFreq(30000000);
    cfg.setStepFreq(50000);
    cfg.setStepMode(e_qtxStepModeLinear);
    const StdCfgAttr tracking = trackingCfg();
    Receiver rx;
    SimRunSetup setup;
    setup.runMode = SimReceiver::RUN_SWEEP;
    setup.tracking = tracking;
    setup.sweep = simSweepPlan(cfg, tracking, setup.attn);
    rx.start(setup);
    SweepDispData data(static_cast<int>(cfg.getNumSweepPts()));
    for (int b = 0; b < setup.sweep.numSegments; ++b) {
        const std::vector<uint8_t> bytes = rx.next(SimQueue::Sweep);
        SweepDataset ds(DsDataset::MAX_POINTS);
        ASSERT_GT(ds.deserialize(bytes.data(), static_cast<int>(bytes.size())), 0);
        data.addDataset(ds);
    }
    ASSERT_TRUE(data.isFull());

    // The measured sweep is reused for both sizes, while the subset, graph and markers are built
    // anew for each, so nothing carries over from the wide chart to the narrow one.
    for (const ChartRect rect : {RECT_800, ChartRect{0, 0, 360, 300}}) {
        SCOPED_TRACE(rect.right);
        SweepSubset subset;
        PeakLocatorOpts peakOpts;
        peakOpts.setNumPeaks(6);
        subset.setup(cfg, peakOpts, SmoothingOpts(), 9);
        PESweepGraph graph("Sweep", rect, ChartParent{}, &subset.getSubsetList(), &subset.getLocator());
        GraphOpts opts;
        opts.setNumPts(static_cast<int>(cfg.getNumSweepPts()));
        graph.setOpts(opts);
        SweepGraphOpts graphOpts;
        graphOpts.setAnnotatePeaksEn(true);
        graph.configure(cfg, graphOpts);
        SweepDispHeader header;
        ASSERT_NE(nullptr, subset.refresh(&data, nullptr, header));
        graph.create(rect);
        graph.selectMarker(1);
        graph.selectMarker(0);
        // The targets lie outside the sweep on purpose: x runs from 1 to 30 MHz, and the markers
        // are sent to 0 and 1000000, which puts them on the first and the last point.
        graph.moveMarkerTo(graph.getMarker(0), PEPoint(0.0f, 0.0f));
        graph.moveMarkerTo(graph.getMarker(1), PEPoint(1e6f, 0.0f));
        graph.setNewData(true);
        graph.invalidate();
        graph.update();
        ChartControl* p_control = QtChartApi::instance().control(graph.getChart());
        ASSERT_NE(nullptr, p_control);
        // Geometry and labels are read after update(), so they belong to the chart with the
        // markers already moved.
        const QRectF plot = p_control->geometryNow().plot;
        const std::vector<AnnotationLabel> labels = p_control->annotationLabelsNow();
        int markers = 0;
        for (const AnnotationLabel& label : labels) {
            const std::string text = label.text.toStdString();
            // The comparison binds tighter than the conditional, so this adds 1 for an "M1" or
            // "M2" label and 0 for a peak label.
            markers += text == "M1" || text == "M2" ? 1 : 0;
            EXPECT_TRUE(plot.contains(label.textRect))
                << "\"" << text << "\" at " << label.textRect.left() << ".." << label.textRect.right() << ", "
                << label.textRect.top() << ".." << label.textRect.bottom() << "; the plot " << plot.left()
                << ".." << plot.right() << ", " << plot.top() << ".." << plot.bottom();
        }
        EXPECT_EQ(2, markers);
        // The two marker labels and at least two peak labels. Without this check the containment
        // loop could pass simply because few labels were there.
        EXPECT_GE(labels.size(), 4u);
        EXPECT_TRUE(saveChart(graph, rect.right == RECT_800.right ? "review_sweep_markers_at_the_edges.png"
                                                                  : "review_sweep_markers_narrow.png"));
    }
}

TEST(DisplayReview, TimeDomainGraph)
{
    TdCfgObj cfg;
    cfg.setTimeScale(100);
    TdFundamental f;
    f.freq = 13560000;
    cfg.setFundamentals(&f, 1);
    cfg.setTriggerDelay(20.0f);
    Receiver rx;
    SimRunSetup setup;
    setup.runMode = SimReceiver::RUN_TD;
    setup.td = simTdPlan(cfg, setup.attn);
    rx.start(setup);

    TdDispData data(cfg.getNumPts());
    for (int s = 0; s < setup.td.numSegments; ++s) {
        const std::vector<uint8_t> bytes = rx.next(SimQueue::Td);
        TdDataset ds(DsDataset::MAX_POINTS);
        ASSERT_GT(ds.deserialize(bytes.data(), static_cast<int>(bytes.size())), 0);
        // The receiver's time word counts nanoseconds, one sample every 500 ns; the stand-in host still
        // sends whole microseconds, so the samples are stamped here as the receiver would.
        for (int i = 0; i < ds.getCount(); ++i)
            ds.getPointPtr()[i].x = static_cast<uint32_t>((s * DsDataset::MAX_POINTS + i) * 500);
        data.addDataset(ds);
    }
    ASSERT_TRUE(data.isFull());

    TdSubset subset;
    subset.setup(cfg, 4);
    // A reference, not a copy: the current trace added here joins the list that the graph is given
    // and that the refresh loop walks.
    PESubsetList& list = subset.getSubsetList();
    list.addSubset("13.56MHz: Current", cfg.getNumPts(), 5, 13560000, 0, 0);
    TdCfgOpts tdOpts;
    // The accessor gives a reference, so the assignment changes the options themselves. The graph
    // then works from the same configuration the data was measured with.
    tdOpts.getTdCfgObj() = cfg;
    PETdGraph graph("Time Domain Plot", RECT_800, ChartParent{}, &list);
    GraphOpts opts;
    opts.setNumPts(cfg.getNumPts());
    graph.setOpts(opts);
    graph.setTdCfgOpts(tdOpts);
    // Each trace is refreshed by its own index from the same full data; one left out would stay
    // unfilled.
    TdDispHeader header;
    for (int s = 0; s < list.getNumSubsets(); ++s)
        ASSERT_NE(nullptr, subset.refresh(&data, nullptr, header, s));
    graph.create(RECT_800);
    graph.selectMarker(1);
    graph.selectMarker(0);
    graph.invalidate();
    graph.update();
    EXPECT_TRUE(saveChart(graph, "review_td_graph.png"));
}

namespace {

// The tracking datasets of a run of n datasets.
std::vector<std::unique_ptr<StdDataset>> trackingRun(int n)
{
    // One receiver serves the whole run, so the datasets follow each other in time. A new receiver
    // for each would give the start of a run n times.
    Receiver rx;
    SimRunSetup setup;
    setup.runMode = SimReceiver::RUN_TRACKING;
    setup.tracking = trackingCfg();
    rx.start(setup);
    std::vector<std::unique_ptr<StdDataset>> out;
    for (int i = 0; i < n; ++i) {
        const std::vector<uint8_t> bytes = rx.next(SimQueue::Tracking);
        auto ds = std::make_unique<StdDataset>(255);
        // ASSERT can't be used in a function that returns a value. A dataset that fails here is
        // still appended, so the result holds n entries either way.
        EXPECT_GT(ds->deserialize(bytes.data(), static_cast<int>(bytes.size())), 0);
        out.push_back(std::move(ds));
    }
    return out;
}

}  // namespace

TEST(DisplayReview, TimePlotSmithChartAndTrackingTable)
{
    const auto run = trackingRun(150);

    // Time plot: the voltages of fundamental 1 and of its second harmonic (left axis) and the current of
    // fundamental 1 (the last unit run, right axis).
    PETimeGraph plot("Time Plot (TRK)", RECT_800, ChartParent{}, 115);
    GraphOpts opts;
    opts.setNumPts(200);
    plot.setOpts(opts);
    struct Series {
        const char* title;
        int units;
        uint8_t harm;
    };
    // The order matters: trace j of both subset lists belongs to series[j]. Units 4 select the
    // voltage and units 5 the current in the loop below.
    const Series series[] = {{"V F1", 4, 1}, {"V F1 H2", 4, 2}, {"I F1", 5, 1}};
    for (const Series& s : series)
        plot.subsets().addSubset(s.title, 200, s.units, 13560000, s.harm - 1, 1);
    plot.create(RECT_800);
    PESubsetList fresh;
    for (const Series& s : series)
        fresh.addSubset(s.title, static_cast<int>(run.size()), s.units, 13560000, s.harm - 1, 1);
    for (size_t k = 0; k < run.size(); ++k) {
        for (int j = 0; j < 3; ++j) {
            const StdRecord* p_rec = run[k]->findRecord(1, series[j].harm, 0, 1);
            // A missing record is plotted as 0, so all three traces get one point for each dataset
            // and stay aligned on x, which runs from 1 to 150.
            const float y = p_rec ? (series[j].units == 4 ? p_rec->voltage : p_rec->current) : 0.0f;
            fresh.getSubset(j)->getPoints().push(PEPoint(static_cast<float>(k + 1), y));
        }
    }
    plot.addPoints(fresh);
    EXPECT_TRUE(saveChart(plot, "review_time_plot.png"));

    // Smith chart, trace mode: the normalised impedance of both fundamentals.
    PESmithChart smith("Smith Chart - Normalized to 50 Ohms", ChartRect{0, 0, 600, 560}, ChartParent{});
    GraphOpts smithOpts;
    smithOpts.setNumPts(200);
    smith.setOpts(smithOpts);
    smith.subsets().addSubset("Z F1", 200, 7, 13560000, 0, 1);
    smith.subsets().addSubset("Z F2", 200, 7, 2000000, 0, 1);
    smith.create(ChartRect{0, 0, 600, 560});
    PESubsetList zs;
    zs.addSubset("Z F1", static_cast<int>(run.size()), 7, 13560000, 0, 1);
    zs.addSubset("Z F2", static_cast<int>(run.size()), 7, 2000000, 0, 1);
    for (const auto& ds : run) {
        for (uint8_t f = 1; f <= 2; ++f) {
            const StdRecord* p_rec = ds->findRecord(f, 1, 0, 1);
            // Without a current there is no impedance to divide out, so the point is left out.
            // Unlike in the time plot, the trace just gets shorter.
            if (!p_rec || p_rec->current == 0.0f)
                continue;
            // The impedance has magnitude voltage over current and the record's phase, in radians,
            // as its angle.
            const std::complex<double> z =
                std::polar(double(p_rec->voltage) / p_rec->current, double(p_rec->phase));
            // Goes through the reflection coefficient for 50 ohms and back, which comes to z / 50.
            // For z = 100, g is 50 / 150 = 1/3 and n is (4/3) / (2/3) = 2; for z = 50, g is 0 and
            // n is 1.
            const std::complex<double> g = (z - 50.0) / (z + 50.0);
            const std::complex<double> n = (1.0 + g) / (1.0 - g);
            // Fundamental f goes to trace f - 1, matching the order of the addSubset() calls. The
            // real part is taken without its sign, so a slightly negative resistance lands on the
            // positive side, while the reactance keeps its sign.
            zs.getSubset(f - 1)->getPoints().push(
                PEPoint(static_cast<float>(std::abs(n.real())), static_cast<float>(n.imag())));
        }
    }
    smith.addPoints(zs);
    EXPECT_TRUE(saveChart(smith, "review_smith_chart.png"));

    // Tracking table of the last dataset.
    StdCfgObj cfg;
    const StdCfgAttr attr = trackingCfg();
    // The same settings the run was measured with, so the table's tone rows match the records in
    // the dataset.
    cfg.setAttr(attr);
    StdTableView table;
    table.resetAvgPower(10);
    ImageDC dc(1300, 300);
    table.setRowCount(&dc, cfg.getNumTones() + 3);
    // The pointer stays owned by run, which must live until the drawing is done.
    table.drawTable(&dc, cfg, static_cast<uint32_t>(run.size()), run.back().get());
    EXPECT_TRUE(dc.savePng(outPath("review_tracking_table.png")));
}
