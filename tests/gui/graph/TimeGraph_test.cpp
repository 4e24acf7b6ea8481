/*
 * Checks the time graph and the Smith chart, which is itself a time graph, through the lines a
 * fake chart records. Subsets and options are set before create, which runs the first build and
 * writes the layout; appendPoints or plot then send data. The tests cover the order of the build,
 * labels by unit, full and scrolling buffers, and counts above the limits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "gui/graph/FakeChart.h"
#include "support/TestLocale.h"
#include "qtx2gui/source/graph/PEAssert.h"
#include "support/DataPeer.h"
#include "support/PEAssertHandler.h"
#include "qtx2gui/source/graph/PESmithChart.h"
#include "qtx2gui/source/graph/PETimeGraph.h"

namespace {

using Log = std::vector<std::string>;

// Common part of both build tables. A point line reads subset, point, value, with x under 2135 and
// y under 2140. Points 0 to 3 of subset 0 get the null value, also when the chart has more
// subsets.
const Log NULL_POINTS = {
    "doubles 3656 -99999",   "doubles 3268 -99999",   "point 2135 0 0 -99999", "point 2140 0 0 -99999",
    "point 2135 0 1 -99999", "point 2140 0 1 -99999", "point 2135 0 2 -99999", "point 2140 0 2 -99999",
    "point 2135 0 3 -99999", "point 2140 0 3 -99999",
};

Log concat(std::initializer_list<Log> parts)
{
    Log out;
    for (const Log& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The handler is set in the constructor body and cleared in the destructor body. The members exist
// during both, so the captured asserts_ is valid although it is declared last.
class TimeGraphTest : public testing::Test {
protected:
    TimeGraphTest()
    {
        setPEAssertHandler([this](const char* text, const char*, int) { asserts_.push_back(text); });
    }
    ~TimeGraphTest() override { setPEAssertHandler({}); }

    void setOpts(int numPts, bool scroll)
    {
        GraphOpts opts;
        opts.setNumPts(numPts);
        opts.setScroll(scroll);
        graph_.setOpts(opts);
    }

    FakeChart chart_;
    PETimeGraph graph_{"Time Plot (TRK)", ChartRect{0, 0, 600, 400}, ChartParent{}, 115, &chart_};
    std::vector<std::string> asserts_;
};

}  // namespace

// Compares the complete log of the first build, so an added, missing or moved write fails. With
// four subsets the subtitle is empty both times it is written.
TEST_F(TimeGraphTest, FirstBuildWritesTheTableInOrder)
{
    for (int u : {4, 5, 4, 7})
        graph_.subsets().addSubset("S" + std::to_string(graph_.subsets().getNumSubsets()), 200, u, 1, 1, 1);
    setOpts(200, false);
    graph_.create(ChartRect{0, 0, 600, 400});
    const Log expected = concat({
        {"create 304 115", "int 2115 4", "int 2120 200", "int 3016 0", "int 3017 0"},
        NULL_POINTS,
        {"int 2185 1",
         "int 2180 0",
         "int 2165 1",
         "int 3653 1",
         "int 2632 0",
         "int 3022 0",
         "int 2320 12632256",
         "int 2155 1",
         "int 3045 1",
         "int 2623 0",
         "int 3057 0",
         "int 3615 3",
         "doubles 3620 1",
         "doubles 3625 200",
         "text 3000 Point Number",
         "int 3050 0",
         "text 2105 Time Plot (TRK)",
         "text 2110 ",
         "text 2110 ",
         "text 2125[0] S0",
         "text 2125[1] S1",
         "text 2125[2] S2",
         "text 2125[3] S3",
         "int 3225 1",
         "int 3011 0",
         "text 3005 Volts, Amps",
         "text 3255 Ohms",
         "refresh",
         "store"},
    });
    EXPECT_EQ(expected, chart_.log);
    EXPECT_FALSE(graph_.isRebuild());

    // A later build sets only the point axis of the first-build steps.
    chart_.log.clear();
    graph_.setRebuild(true);
    graph_.build();
    EXPECT_TRUE(chart_.calls("text 2105").empty());
    EXPECT_TRUE(chart_.calls("int 3050").empty());
    EXPECT_EQ((Log{"text 3000 Point Number"}), chart_.calls("text 3000"));
}

TEST_F(TimeGraphTest, UnitRunLabels)
{
    struct Case {
        std::vector<int> units;
        Log labels;  // what is written of 3225, 3011, 3005 and 3255, and the subtitle
    };
    // The last unit run goes to 3255 and the earlier ones are joined on 3005 without repeats: 4,
    // 5, 4, 7 gives "Volts, Amps" and "Ohms". {4, 4} is one run, which leaves 3255 empty and 3225
    // at 0. In {8, 12, 4} units 12 add no second word to "Watts".
    const Case cases[] = {
        {{4, 5, 4, 7}, {"int 3225 1", "int 3011 0", "text 3005 Volts, Amps", "text 3255 Ohms"}},
        {{8, 12, 4}, {"int 3225 1", "int 3011 0", "text 3005 Watts", "text 3255 Volts"}},
        {{4, 4}, {"int 3225 0", "text 3005 Volts", "text 3255 "}},
        {{3}, {"text 2110 S0", "int 3225 0", "text 3005 MHz", "text 3255 "}},
        {{2, 9}, {"int 3225 1", "int 3011 0", "text 3005 MHz", "text 3255 dBm"}},
    };
    for (const Case& c : cases) {
        FakeChart chart;
        PETimeGraph graph("T", ChartRect{}, ChartParent{}, 115, &chart);
        for (int u : c.units)
            graph.subsets().addSubset("S" + std::to_string(graph.subsets().getNumSubsets()), 50, u, 1, 1, 1);
        graph.create(ChartRect{});
        Log got;
        // A subtitle is collected when it is exactly S0, so one appearing in a case with several
        // subsets would fail, while empty subtitles are passed over.
        for (const std::string& l : chart.log)
            if (l.rfind("int 3225", 0) == 0 || l.rfind("int 3011", 0) == 0 || l.rfind("text 3005", 0) == 0 ||
                l.rfind("text 3255", 0) == 0 || l == "text 2110 S0")
                got.push_back(l);
        EXPECT_EQ(c.labels, got) << c.units.size();
    }
}

// Without subsets there is no capacity to take the point count from, so the 150 of the options is
// used. The build stops after the subtitle with the rebuild flag still set, and update then
// destroys the chart and creates it anew.
TEST_F(TimeGraphTest, NoSubsetsLeavesTheBuildOpen)
{
    setOpts(150, false);
    graph_.create(ChartRect{});
    EXPECT_EQ((Log{"int 2120 150"}), chart_.calls("int 2120")) << "NumPts without subsets";
    EXPECT_EQ("text 2110 ", chart_.log.back()) << "no labels, no redraw, no store";
    EXPECT_TRUE(graph_.isRebuild());
    chart_.log.clear();
    graph_.update();
    EXPECT_EQ((Log{"store", "destroy", "create 304 115"}), Log(chart_.log.begin(), chart_.log.begin() + 3))
        << "the next update builds again";
}

TEST_F(TimeGraphTest, AppendsStopWhenTheSubsetsAreFull)
{
    graph_.subsets().addSubset("V", 200, 4, 1, 1, 1);
    graph_.subsets().addSubset("I", 200, 5, 1, 1, 1);
    setOpts(200, false);
    graph_.create(ChartRect{});
    // These points go straight into the buffers and past the graph, which is why getNumPlotted
    // later reports 10 and not 200.
    for (int i = 0; i < 190; ++i) {
        graph_.subsets().getSubset(0)->getPoints().push(PEPoint(static_cast<float>(i), 1));
        graph_.subsets().getSubset(1)->getPoints().push(PEPoint(static_cast<float>(i), 2));
    }
    PESubsetList fresh;
    fresh.addSubset("I", 20, 5, 1, 1, 1);
    fresh.addSubset("Z", 20, 7, 1, 1, 1);  // no counterpart
    for (int i = 0; i < 20; ++i) {
        fresh.getSubset(0)->getPoints().push(PEPoint(static_cast<float>(190 + i), 5));
        fresh.getSubset(1)->getPoints().push(PEPoint(static_cast<float>(190 + i), 7));
    }
    chart_.log.clear();
    graph_.appendPoints(fresh);
    EXPECT_EQ(10u, chart_.calls("doubles 3658").size());
    EXPECT_EQ("doubles 3658 190 -99999", chart_.log.at(0))
        << "the null point for a subset without counterpart";
    EXPECT_EQ("doubles 3276 5 -99999", chart_.log.at(1));
    EXPECT_EQ(200, graph_.subsets().getSubset(1)->getPoints().getCount());
    EXPECT_EQ(190, graph_.subsets().getSubset(0)->getPoints().getCount());
    EXPECT_EQ(10, graph_.getNumPlotted());
    EXPECT_EQ((Log{"refresh"}), Log(chart_.log.end() - 1, chart_.log.end()));
    EXPECT_TRUE(chart_.calls("int 3615").empty());
    EXPECT_TRUE(DataPeer::isDirty(graph_));
}

// With scrolling a full buffer does not stop the data. The first 199 points leave the axis alone,
// and the 200th switches it, once. 219 points into a ring of 200 drop the first 19, so x runs from
// 19 to 218.
TEST_F(TimeGraphTest, ScrollTurnsTheAxisAutomaticAtNumPts)
{
    graph_.subsets().addSubset("V", 200, 4, 1, 1, 1);
    setOpts(200, true);
    graph_.create(ChartRect{});
    auto append = [this](int from, int n) {
        PESubsetList l;
        l.addSubset("V", n, 4, 1, 1, 1);
        for (int i = 0; i < n; ++i)
            l.getSubset(0)->getPoints().push(PEPoint(static_cast<float>(from + i), 1));
        graph_.appendPoints(l);
    };
    chart_.log.clear();
    append(0, 199);
    EXPECT_TRUE(chart_.calls("int 3615").empty());
    append(199, 20);
    EXPECT_EQ((Log{"int 3615 0"}), chart_.calls("int 3615"));
    const auto at = std::find(chart_.log.begin(), chart_.log.end(), "int 3615 0") - chart_.log.begin();
    ASSERT_GE(at, 2);
    // A step writes an x line and then a y line, so two entries back is the x line of the step
    // before the switch.
    EXPECT_EQ("doubles 3658 199", chart_.log.at(static_cast<size_t>(at - 2))) << "right after the 200th step";
    const PEPointBuffer& ring = graph_.subsets().getSubset(0)->getPoints();
    EXPECT_EQ(200, ring.getCount());
    EXPECT_FLOAT_EQ(19.0f, ring.get(0).x) << "the newest 200 points";
    EXPECT_FLOAT_EQ(218.0f, ring.get(199).x);
}

// Appending takes at most 14 subsets: appendPoints raises one assertion and writes nothing to the
// chart. Each new subset holds a point, so the empty log comes from the refusal and not from a
// lack of data.
TEST_F(TimeGraphTest, FifteenSubsetsAreRefusedNotIndexed)
{
    PESubsetList fresh;
    for (int i = 0; i < 15; ++i) {
        graph_.subsets().addSubset("S" + std::to_string(i), 10, 4, 1, 1, 1);
        fresh.addSubset("S" + std::to_string(i), 10, 4, 1, 1, 1);
        fresh.getSubset(i)->getPoints().push(PEPoint(1, 1));
    }
    graph_.create(ChartRect{});
    chart_.log.clear();
    graph_.appendPoints(fresh);
    EXPECT_EQ((std::vector<std::string>{"numSubsets < 15"}), asserts_);
    EXPECT_TRUE(chart_.log.empty());
}

namespace {

class SmithChartTest : public testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override
    {
        locale_ = std::make_unique<TestLocale>(GetParam().name);
        if (!locale_->ok())
            GTEST_SKIP() << "locale " << GetParam().name << " is not installed";
    }

    void setOpts(double normalize, int numPts)
    {
        GraphOpts opts;
        opts.setNormalize(normalize);
        opts.setNumPts(numPts);
        chart_.setOpts(opts);
    }

    std::unique_ptr<TestLocale> locale_;
    FakeChart fake_;
    PESmithChart chart_{"Smith Chart - Normalized to 50 Ohms", ChartRect{}, ChartParent{}, &fake_};
};

}  // namespace

// The title for 50 has no decimals and is compared as it stands; 75.25 has a fraction and takes
// the symbol of the locale.
TEST_P(SmithChartTest, TitleFollowsNormalizeAndIsNotRewrittenWhenUnchanged)
{
    chart_.subsets().addSubset("Z1", 100, 7, 1, 1, 1);
    setOpts(50.0, 100);
    chart_.create(ChartRect{});
    EXPECT_EQ((Log{"text 2105 Smith Chart - Normalized to 50 Ohms"}), fake_.calls("text 2105"));
    fake_.log.clear();
    chart_.setRebuild(true);
    chart_.build();
    EXPECT_TRUE(fake_.calls("text 2105").empty());
    setOpts(75.25, 100);
    fake_.log.clear();
    chart_.update();
    EXPECT_EQ((Log{localised("text 2105 Smith Chart - Normalized to 75.25 Ohms", GetParam().symbol)}),
              fake_.calls("text 2105"));
}

// Subsets with a capacity of 1 lead to this mode, and the 200 points of the options are lowered to
// 1. The style lines differ from trace mode: 3090 is 2 instead of 0, and 3270 is written with one
// entry per subset.
TEST_P(SmithChartTest, SinglePointMode)
{
    chart_.subsets().addSubset("Z1", 1, 7, 1, 1, 1);
    chart_.subsets().addSubset("Z2", 1, 7, 2, 1, 1);
    setOpts(50.0, 200);
    chart_.create(ChartRect{});
    const Log expected = concat({
        {"create 308 121", "int 3800 1", "int 2115 2", "int 2120 1", "int 3016 0", "int 3017 0"},
        NULL_POINTS,
        {"int 2185 1", "int 2180 0", "int 2165 1", "int 3653 1", "int 2632 0", "int 3022 0",
         "int 2320 12632256", "int 2155 1", "text 2105 Smith Chart - Normalized to 50 Ohms", "text 2110 ",
         "text 2125[0] Z1", "text 2125[1] Z2", "int 3090 2", "ints 3270 7 7", "refresh", "store"},
    });
    EXPECT_EQ(expected, fake_.log);
    EXPECT_EQ(1, chart_.getOpts().getNumPts());

    // Halves, quarters and eighths are exact in a float, so the log shows them without rounding.
    chart_.subsets().getSubset(0)->getPoints().push(PEPoint(0.5f, -0.25f));
    chart_.subsets().getSubset(1)->getPoints().push(PEPoint(0.125f, 0.75f));
    // The log is cleared after the status text is formatted and switched on, so the text expected
    // below has to come from plot, after the points and a first redraw.
    chart_.formatSampleStatus(12, "TRK", true);
    chart_.showStatusText(true);
    fake_.log.clear();
    chart_.plot();
    EXPECT_EQ((Log{"point 2135 0 0 0.5", "point 2140 0 0 -0.25", "point 2135 1 0 0.125",
                   "point 2140 1 0 0.75", "refresh", "text 2631[0] (TRK) Sample: 12 Cal: Yes||", "refresh"}),
              fake_.log);
}

TEST_P(SmithChartTest, TraceModeOnlyRedraws)
{
    chart_.subsets().addSubset("Z1", 100, 7, 1, 1, 1);
    setOpts(50.0, 100);
    chart_.create(ChartRect{});
    EXPECT_EQ((Log{"int 3090 0"}), fake_.calls("int 3090"));
    EXPECT_EQ((Log{"ints 3271 11"}), fake_.calls("ints 3271"));
    EXPECT_EQ("text 2110 Z1", fake_.calls("text 2110").at(0));
    fake_.log.clear();
    chart_.plot();
    EXPECT_EQ((Log{"refresh"}), fake_.log);

    // Without subsets the build still completes.
    FakeChart fake;
    PESmithChart empty("S", ChartRect{}, ChartParent{}, &fake);
    empty.create(ChartRect{});
    // The time graph leaves its build open without subsets; the Smith chart skips the styles and
    // finishes.
    EXPECT_EQ("store", fake.log.back());
    EXPECT_TRUE(fake.calls("int 3090").empty());
    EXPECT_FALSE(empty.isRebuild());
}

INSTANTIATE_TEST_SUITE_P(Locales, SmithChartTest, localeCases(), localeCaseName);

// The style step takes at most 15 subsets, one more than appending does. With 16 it raises one
// assertion and writes no styles.
TEST(SmithChartLimits, SixteenSubsetsAreTracedAndTheStylesSkipped)
{
    std::vector<std::string> asserts;
    // The handler refers to a local vector, so it has to be cleared before that vector goes out of
    // scope.
    setPEAssertHandler([&](const char* text, const char*, int) { asserts.push_back(text); });
    FakeChart fake;
    PESmithChart chart("S", ChartRect{}, ChartParent{}, &fake);
    for (int i = 0; i < 16; ++i)
        chart.subsets().addSubset("Z" + std::to_string(i), 100, 7, i, 0, 1);
    chart.create(ChartRect{});
    setPEAssertHandler({});
    EXPECT_EQ((std::vector<std::string>{"numSubsets <= 15"}), asserts);
    EXPECT_TRUE(fake.calls("int 3090").empty());
    EXPECT_TRUE(fake.calls("ints 3271").empty());
    EXPECT_EQ("store", fake.log.back()) << "the build completes";
}

// A point count beyond what the page allows reaches the graph (a damaged store, an old setup): the series'
// rings and the plotted count stay within the page's maximum, however long the data flows.
TEST_F(TimeGraphTest, ACountBeyondThePagesMaximumAllocatesWithinIt)
{
    FakeChart smithChart;
    PESmithChart smith{"Smith Chart", ChartRect{0, 0, 400, 400}, ChartParent{}, &smithChart};
    // The cast gives both entries the type PETimeGraph*, so the same steps run on the base graph
    // and on the Smith chart.
    for (PETimeGraph* p_graph : {&graph_, static_cast<PETimeGraph*>(&smith)}) {
        SCOPED_TRACE(p_graph->getTitle());
        GraphOpts opts;
        opts.setNumPts(INT_MAX);
        opts.setScroll(true);
        // The options are cut to 20000, and so is the capacity of a subset added through the
        // graph. At two floats a point, INT_MAX points would take about 17 GB.
        p_graph->setOpts(opts);
        p_graph->subsets().addSubset("13.56: 1: 1: Voltage", INT_MAX, 4, 13560000, 0, 1);
        EXPECT_EQ(20000, p_graph->getOpts().getNumPts());
        EXPECT_EQ(20000, p_graph->subsets().getMinCapacity());
        p_graph->create(ChartRect{0, 0, 600, 400});
        PESubsetList burst;
        // The burst is 5000 points larger than the ring. Scrolling is on, so old points make room
        // for new ones and the ring has to stay at 20000 instead of growing.
        burst.addSubset("13.56: 1: 1: Voltage", 25000, 4, 13560000, 0, 1);
        for (int i = 0; i < 25000; ++i)
            burst.getSubset(0)->getPoints().push(PEPoint{static_cast<float>(i), 1.0f});
        p_graph->appendPoints(burst);
        EXPECT_EQ(20000, p_graph->subsets().getSubset(0)->getPoints().getCount());
        EXPECT_EQ(20000, p_graph->subsets().getSubset(0)->getPoints().getCapacity());
    }
}
