/*
 * Drives a PEGraph through creation, rebuilding, plotting, labels, scales and destruction, and
 * compares the calls it makes with the lines logged by a FakeChart. Whole logs are often compared,
 * so an extra call or a changed order fails a test just as a wrong value does. TestGraph supplies
 * a minimal build step, and the fixture gives each test a fresh chart, list and graph and gathers
 * assertion texts. A typical test creates the graph, clears the log so that the build's calls drop
 * out, and then acts.
 */
#include "gui/graph/FakeChart.h"

#include "qtx2gui/platform/chart/ChartProps.h"
#include "qtx2gui/source/graph/PEAssert.h"
#include "support/PEAssertHandler.h"
#include "qtx2gui/source/graph/PEGraph.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "support/DataPeer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A graph whose build is the rebuild frame around a few settings of its own.
class TestGraph : public PEGraph {
public:
    TestGraph(FakeChart& chart, PESubsetList* list)
        : PEGraph("Test Plot", ChartRect{0, 0, 400, 300}, ChartParent{}, list, &chart)
    {}

    void appendPoints(const PESubsetList&) override {}
    void build() override
    {
        // Without a control there is nothing to configure, so a failed creation leaves the build
        // here and none of the settings below are sent.
        if (!beginBuild(e_chartPlot, 117))
            return;
        chartApi().setInt(getChart(), e_cpNumSubsets, getSubsetList()->getNumSubsets());
        setNullData(-99999.0, -99999.0);
        // The title is sent by the first successful build only; sending it again would overwrite
        // the one loaded from the user's customisation. As the flag is cleared after beginBuild()
        // has succeeded, a failed creation does not use up the first build.
        if (isFirstBuild()) {
            applyTitle();
            clearFirstBuild();
        }
        setSubTitle("sub");
        endBuild();
    }
};

class PEGraphTest : public testing::Test {
protected:
    PEGraphTest()
    {
        setPEAssertHandler([this](const char* text, const char*, int) { asserts_.push_back(text); });
    }
    // The handler captures this fixture, so it must be removed before the fixture is gone.
    ~PEGraphTest() override { setPEAssertHandler({}); }

    // Point i is (i + 1, 2 * i), so index 9 holds (10, 18) and index 49 holds (50, 98).
    void fill(int subset, int count)
    {
        for (int i = 0; i < count; ++i)
            list_.getSubset(subset)->getPoints().push(
                PEPoint(static_cast<float>(i + 1), static_cast<float>(i * 2)));
    }

    // The graph is declared after the chart and the list it points to, so it is destroyed before
    // them and its closing "destroy" call still finds the chart alive.
    FakeChart chart_;
    PESubsetList list_;
    TestGraph graph_{chart_, &list_};
    std::vector<std::string> asserts_;
};

TEST_F(PEGraphTest, FirstBuildCreatesConfiguresRedrawsAndStores)
{
    list_.addSubset("V", 200, 4, 0, 0, 1);
    graph_.create(ChartRect{0, 0, 640, 480});
    // The ids are written out as numbers, which pins the values of the constants too. The count
    // after 2115 is the one subset added above, and the store comes last so that it covers all the
    // settings.
    EXPECT_EQ(chart_.log, (Log{"create 304 117", "int 2115 1", "doubles 3656 -99999", "doubles 3268 -99999",
                               "text 2105 Test Plot", "text 2110 sub", "refresh", "store"}));
    EXPECT_TRUE(graph_.hasWindow());
    EXPECT_FALSE(graph_.isRebuild());
    EXPECT_FALSE(graph_.isFirstBuild());
    EXPECT_TRUE(DataPeer::getStoredProps(graph_).has_value());
    // The rectangle given to create() wins over the 400 by 300 one from the constructor.
    EXPECT_EQ(chart_.find(graph_.getChart())->rect, (ChartRect{0, 0, 640, 480}));
}

// A rebuild stores the old control's properties, loads them into the new one before the program's
// settings, so what the user chose in the customisation dialog survives.
TEST_F(PEGraphTest, RebuildCarriesTheCustomisationToTheNewControl)
{
    graph_.create(ChartRect{0, 0, 640, 480});
    graph_.customize();
    EXPECT_EQ(chart_.log.back(), "store");
    const ChartHandle first = graph_.getChart();
    chart_.log.clear();

    GraphOpts opts;
    opts.setNumPts(50);
    // New options only take effect on the control with the update() below, which does the rebuild
    // and lowers the flag again.
    graph_.setOpts(opts);
    EXPECT_TRUE(graph_.isRebuild());
    EXPECT_EQ(graph_.getOpts().getNumPts(), 50);
    graph_.update();
    // The store has to come before the destroy, as the old record is erased with its handle. The
    // subset count is 0 because this test adds none, and there is no "text 2105" line because this
    // is no longer the first build.
    EXPECT_EQ(chart_.log,
              (Log{"store", "destroy", "create 304 117", "load", "refresh", "int 2115 0",
                   "doubles 3656 -99999", "doubles 3268 -99999", "text 2110 sub", "refresh", "store"}));
    EXPECT_NE(graph_.getChart(), first);
    EXPECT_EQ(chart_.find(first), nullptr);
    EXPECT_EQ(chart_.find(graph_.getChart())->texts[e_cpMainTitle], "User title");
    EXPECT_FALSE(graph_.isRebuild());
}

TEST_F(PEGraphTest, FailedCreationLeavesNoControlAndTheNextUpdateRetries)
{
    chart_.failCreate = true;
    graph_.create(ChartRect{0, 0, 10, 10});
    EXPECT_EQ(chart_.log, (Log{"create 304 117"}));
    EXPECT_FALSE(graph_.hasWindow());
    EXPECT_TRUE(graph_.isRebuild());

    // Without a window none of these calls may reach the chart, so the log must still hold just
    // the failed creation.
    graph_.plot();
    graph_.setXLabel("x");
    graph_.applyStatusText();
    graph_.redraw();
    graph_.moveWindow(0, 0, 5, 5, true);
    graph_.show(false);
    graph_.customize();
    EXPECT_EQ(chart_.log, (Log{"create 304 117"}));
    // Reads without a control fall back to default values instead of failing.
    EXPECT_EQ(graph_.getNullDataX(), 0.0f);
    EXPECT_EQ(graph_.pixelToGraph(ChartPixel{5, 5}), PEPoint());
    EXPECT_EQ(graph_.getCursorPos(), ChartPixel());
    std::array<int, 3> rec{};
    EXPECT_FALSE(graph_.getHotSpot(rec));

    chart_.failCreate = false;
    graph_.update();
    EXPECT_TRUE(graph_.hasWindow());
    EXPECT_EQ(chart_.calls("text 2105"), (Log{"text 2105 Test Plot"}));  // still the first build
}

TEST_F(PEGraphTest, UpdateActsOnlyWhenDirtyAndOnceForSeveralInvalidates)
{
    graph_.create(ChartRect{0, 0, 10, 10});
    graph_.update();  // dirty since construction: plots
    chart_.log.clear();
    graph_.update();
    EXPECT_TRUE(chart_.log.empty());
    graph_.invalidate();
    graph_.invalidate();
    graph_.update();
    // The list is empty, so a plot writes no points and its single refresh is all that shows. Two
    // invalidates before one update still give one refresh.
    EXPECT_EQ(chart_.log, (Log{"refresh"}));
    graph_.update();
    EXPECT_EQ(chart_.log, (Log{"refresh"}));
}

TEST_F(PEGraphTest, PlotPadsWithTheNullPointUpToNumPts)
{
    list_.addSubset("a", 200, 4, 0, 0, 1);
    list_.addSubset("b", 200, 4, 0, 0, 1);
    fill(0, 50);
    fill(1, 10);
    graph_.create(ChartRect{0, 0, 10, 10});
    chart_.log.clear();
    graph_.plot();
    // Two subsets of 200 points, with one call for x and one for y: 800 lines.
    EXPECT_EQ(chart_.calls("point").size(), 2u * 200u * 2u);
    // The count follows the longest subset, 50 points against 10.
    EXPECT_EQ(graph_.getNumPlotted(), 50);
    const FakeChart::Control& c = *chart_.find(graph_.getChart());
    EXPECT_EQ(c.points.at({0, 49}), std::make_pair(50.0f, 98.0f));
    EXPECT_EQ(c.points.at({1, 9}), std::make_pair(10.0f, 18.0f));
    EXPECT_EQ(c.points.at({1, 10}), std::make_pair(0.0f, 0.0f));  // the ring's default point
    // Padding starts at index 50 for both subsets, although subset 1 holds only 10 points. Between
    // its own end and the longest subset's end it sends default points, not null ones.
    for (int s = 0; s < 2; ++s)
        for (int j : {50, 120, 199})
            EXPECT_EQ(c.points.at({s, j}), std::make_pair(-99999.0f, -99999.0f)) << s << " " << j;
    EXPECT_EQ(c.points.count({0, 200}), 0u);
    // Points go out subset by subset with x before y; the first one filled is (1, 0).
    EXPECT_EQ(chart_.log.front(), "point 2135 0 0 1");
    EXPECT_EQ(chart_.log[1], "point 2140 0 0 0");
    EXPECT_EQ(chart_.log.back(), "refresh");
}

TEST_F(PEGraphTest, PlotOfEmptySubsetsWritesFourNullPointsAndOfNoSubsetsNone)
{
    list_.addSubset("a", 200, 4, 0, 0, 1);
    list_.addSubset("b", 200, 4, 0, 0, 1);
    graph_.create(ChartRect{0, 0, 10, 10});
    // A value other than 0 is planted here so that the check below proves that plot() resets it.
    graph_.setNumPlotted(7);
    chart_.log.clear();
    graph_.plot();
    EXPECT_EQ(chart_.calls("point").size(), 2u * 4u * 2u);
    // Each subset takes 4 * 2 = 8 lines, so subset 1 starts at index 8 and the x of its point 3 is
    // at 8 + 3 * 2 = 14.
    EXPECT_EQ(chart_.log[14], "point 2135 1 3 -99999");
    EXPECT_EQ(graph_.getNumPlotted(), 0);

    list_.clear();
    chart_.log.clear();
    graph_.plot();
    EXPECT_EQ(chart_.log, (Log{"refresh"}));
}

TEST_F(PEGraphTest, StatusRowAndStatusTexts)
{
    graph_.create(ChartRect{0, 0, 10, 10});
    chart_.log.clear();
    graph_.applyStatusText();
    graph_.setStatusText(std::string(300, 'x'));
    graph_.showStatusText(true);
    graph_.applyStatusText();
    // The first call comes before a text is set or the row is shown, and sends an empty text. In
    // the second the 300 characters are cut to 240 before "||" is added. Setting the text or
    // showing the row logs nothing by itself.
    EXPECT_EQ(chart_.log, (Log{"text 2631[0] ", "text 2631[0] " + std::string(240, 'x') + "||"}));

    graph_.formatElapsedStatus("12:30:05:123", 1500, 2, true, 10, 20, false);
    // The "||" ending is not part of the kept text; it is added when the text is sent to the
    // chart.
    EXPECT_EQ(graph_.getStatusText(),
              "(12:30:05:123) Elapsed (ms): 1500    Transient(s): 2  AGC: Yes     Cal: No"
              "     AttnV: 10 dB     AttnI: 20 dB");
    graph_.formatSampleStatus(42, "01:02:03:004", true);
    EXPECT_EQ(graph_.getStatusText(), "(01:02:03:004) Sample: 42 Cal: Yes");
}

TEST_F(PEGraphTest, LabelsAndTitles)
{
    graph_.create(ChartRect{0, 0, 10, 10});
    // Exactly "Hz" is turned into "MHz" on either axis, while "Hzz" is left alone. A null second
    // label clears the right axis, but a null first label suppresses both calls, even with "Amps"
    // given.
    struct Case {
        const char* first;
        const char* second;
        Log expected;
    } cases[] = {
        {"Hz", nullptr, {"text 3005 MHz", "text 3255 "}},
        {"MHz", "Hz", {"text 3005 MHz", "text 3255 MHz"}},
        {"Volts", "Amps", {"text 3005 Volts", "text 3255 Amps"}},
        {nullptr, "Amps", {}},
        {"Hzz", "", {"text 3005 Hzz", "text 3255 "}},
    };
    for (const Case& c : cases) {
        chart_.log.clear();
        graph_.setYLabels(c.first, c.second);
        EXPECT_EQ(chart_.log, c.expected) << (c.first ? c.first : "null");
    }
    chart_.log.clear();
    const std::string longText(60, 'L');
    graph_.setXLabel(nullptr);
    graph_.setXLabel(longText.c_str());
    graph_.setSubTitle(nullptr);
    graph_.setSubTitle(longText.c_str());
    graph_.setTitle(longText);
    graph_.applyTitle();
    // A null x label sends nothing, whereas a null subtitle sends an empty text. Both cut 60
    // characters to 47, while the title goes out in full, once for setTitle() and applyTitle()
    // together.
    EXPECT_EQ(chart_.log, (Log{"text 3000 " + std::string(47, 'L'), "text 2110 ",
                               "text 2110 " + std::string(47, 'L'), "text 2105 " + longText}));
}

TEST_F(PEGraphTest, ScalesNullDataAndReads)
{
    graph_.create(ChartRect{0, 0, 10, 10});
    chart_.log.clear();
    graph_.setXScale(1.0, 200.0, true);
    graph_.setXScale(0, 0, false);
    graph_.setYScale(-5.0, 5.0, true);
    graph_.setYScale(0, 0, false);
    // A manual scale sends mode 3 and then both limits; an automatic one sends mode 0 and ignores
    // the limits passed.
    EXPECT_EQ(chart_.log, (Log{"int 3615 3", "doubles 3620 1", "doubles 3625 200", "int 3615 0", "int 3050 3",
                               "doubles 3055 -5", "doubles 3060 5", "int 3050 0"}));

    FakeChart::Control& c = *chart_.find(graph_.getChart());
    // The limits are planted in the record as if the control had chosen them; setYScaleManual()
    // reads them into lo and hi and then fixes the scale with mode 3.
    c.doubles[e_cpYMin] = {2.5};
    c.doubles[e_cpYMax] = {8.0};
    double lo = 0;
    double hi = 0;
    graph_.setYScaleManual(lo, hi);
    EXPECT_EQ(lo, 2.5);
    EXPECT_EQ(hi, 8.0);
    EXPECT_EQ(c.ints[e_cpYScaleControl], std::vector<int>{3});

    // Both values are exact in float, so comparing the narrowed results for equality is sound.
    graph_.setNullData(-1.5, -2.5);
    EXPECT_EQ(graph_.getNullDataX(), -1.5f);
    EXPECT_EQ(graph_.getNullDataY(), -2.5f);

    c.ints[e_cpCursorPos] = {12, 34};
    EXPECT_EQ(graph_.getCursorPos(), (ChartPixel{12, 34}));
    c.ints[e_cpKeyRecord] = {0x27, 1, 0x4000};
    std::array<int, 3> rec{};
    EXPECT_TRUE(graph_.getHotSpot(rec));
    EXPECT_EQ(rec, (std::array<int, 3>{0x27, 1, 0x4000}));
    // Relies on the fake's ten pixels per unit and flipped y; 2.5 and -4.0 convert without a
    // fraction being dropped, so the way back is exact.
    EXPECT_EQ(graph_.pixelToGraph(ChartPixel{25, 40}), PEPoint(2.5f, -4.0f));
    EXPECT_EQ(graph_.graphToPixel(PEPoint(2.5f, -4.0f)), (ChartPixel{25, 40}));
}

TEST_F(PEGraphTest, WindowOperationsAndDestruction)
{
    // This chart lives outside the inner block, so the log can still be read after the graph's
    // destructor has run.
    FakeChart chart;
    {
        TestGraph g(chart, &list_);
        g.create(ChartRect{0, 0, 10, 10});
        chart.log.clear();
        g.moveWindow(0, 0, 300, 200, false);
        g.show(false);
        g.show(true);
        // The move line has no " repaint" ending because the last argument was false.
        EXPECT_EQ(chart.log, (Log{"move 0 0 300 200", "hide", "show"}));
        chart.log.clear();
    }
    EXPECT_EQ(chart.log, (Log{"destroy"}));
    EXPECT_TRUE(chart.controls.empty());
}

TEST_F(PEGraphTest, BrokenPreconditionsAreReportedWithTheirTexts)
{
    FakeChart chart;
    TestGraph noList(chart, nullptr);
    EXPECT_EQ(noList.getSubsetList(), nullptr);
    // Construction and the getter together report once, and the null list is still returned. The
    // text is compared literally, so rewording the asserted condition fails the test.
    EXPECT_EQ(asserts_, (Log{"p_subsetList_ != 0"}));

    asserts_.clear();
    graph_.create(ChartRect{0, 0, 10, 10});
    // Raised only after create(), because the build stores the properties as well and would report
    // first.
    chart_.failStore = true;
    graph_.storeProps();
    EXPECT_EQ(asserts_, (Log{"PEstorepartial(m_hPE_, &hProps_, &propsSize) != 0"}));
    // The block stored by the build is dropped by the failed store, so outdated properties are not
    // kept.
    EXPECT_FALSE(DataPeer::getStoredProps(graph_).has_value());
}

}  // namespace
