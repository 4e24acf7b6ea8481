/*
 * Builds sweep and time domain graphs on a fake chart that records calls as lines of text, then
 * compares these lines, the texts of failed assertions and the marker positions. Data, options and
 * configuration go in before create, because create runs the build that reads them; setRebuild and
 * build force a later one. Logs are cleared between phases so that a comparison sees one step
 * alone. The tests run once per locale case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gui/graph/FakeChart.h"
#include "support/TestLocale.h"
#include "qtx2gui/source/graph/PEAssert.h"
#include "support/PEAssertHandler.h"
#include "qtx2gui/source/graph/PESweepGraph.h"
#include "qtx2gui/source/graph/PETdGraph.h"
#include "qtx2gui/source/regopts/SweepGraphOpts.h"
#include "qtx2gui/source/spectral/SweepSubset.h"
#include "support/DataPeer.h"

namespace {

using Log = std::vector<std::string>;

// Clock that runs on a double of the test: start writes 0 to it and elapsedMs reads it back. The
// double is not owned and has to be alive whenever the graph calls the timer.
class FakeKeyTimer : public PEKeyTimer {
public:
    explicit FakeKeyTimer(double* p_ms) : p_ms_(p_ms) {}
    void start() override { *p_ms_ = 0; }
    double elapsedMs() const override { return *p_ms_; }

private:
    double* p_ms_;
};

// A sweep graph over the list and locator of a sweep subset of 100 points, 1 to 100 MHz in 1 MHz steps.
class SweepGraphTest : public testing::TestWithParam<LocaleCase> {
protected:
    // A skipped locale leaves this method before the handler and the sweep are set; googletest
    // then passes over the test body but still runs TearDown.
    void SetUp() override
    {
        locale_ = std::make_unique<TestLocale>(GetParam().name);
        if (!locale_->ok())
            GTEST_SKIP() << "locale " << GetParam().name << " is not installed";
        // The handler records the text and returns, so the graph carries on after a failed
        // assertion and a test can check what happens next. It captures this fixture, so TearDown
        // has to replace it before the fixture is destroyed.
        setPEAssertHandler([this](const char* text, const char*, int) { asserts_.push_back(text); });
        cfg_.setStartFreq(1000000);
        cfg_.setStopFreq(100000000);
        cfg_.setStepFreq(1000000);
        cfg_.setStepMode(e_qtxStepModeLinear);
    }
    void TearDown() override { setPEAssertHandler({}); }

    // Expected texts with decimals are written with a point and pass through here to take the
    // symbol of the locale under test.
    std::string loc(const std::string& text) const { return localised(text, GetParam().symbol); }

    // Prepares the subset, the options and the configuration but creates no chart, so a test calls
    // create afterwards. It can also run again on a created graph, as PeakLabelsAndReadout does to
    // turn annotation off.
    void setup(int units, bool annotate, int numPeaks = 10)
    {
        PeakLocatorOpts peakOpts;
        peakOpts.setNumPeaks(numPeaks);
        SmoothingOpts smoothing;
        smoothing.setEnabled(false);
        subset_.setup(cfg_, peakOpts, smoothing, units);
        GraphOpts opts;
        opts.setNumPts(static_cast<int>(cfg_.getNumSweepPts()));
        graph_->setOpts(opts);
        SweepGraphOpts graphOpts;
        graphOpts.setAnnotatePeaksEn(annotate);
        graph_->configure(cfg_, graphOpts);
    }

    // A dBm trace of the configured points at 0 with the given peaks (index, height), and the search.
    void sweep(const std::vector<std::pair<int, float>>& peaks)
    {
        PEPointBuffer& pts = subset_.getSubsetList().getSubset(0)->getPoints();
        pts.setCapacity(pts.getCapacity());
        // Fills the buffer to its capacity, so index i holds x = i + 1 whatever was in it before:
        // the peak at index 40 lies at 41 MHz. Of two peaks given for one index, the later in the
        // list counts.
        for (int i = 0; i < pts.getCapacity(); ++i) {
            float y = 0;
            for (const auto& [at, h] : peaks)
                if (at == i)
                    y = h;
            pts.push(PEPoint(static_cast<float>(i + 1), y));
        }
        subset_.getLocator().locate(pts, 9);
    }

    std::unique_ptr<TestLocale> locale_;
    std::vector<std::string> asserts_;
    SweepCfgObj cfg_;
    SweepSubset subset_;
    FakeChart fake_;
    // Declared after the subset and the fake chart because it takes their addresses: members are
    // destroyed in reverse order, so both outlive the graph.
    std::unique_ptr<PESweepGraph> graph_ = std::make_unique<PESweepGraph>(
        "Sweep", ChartRect{}, ChartParent{}, &subset_.getSubsetList(), &subset_.getLocator(), &fake_);
};

}  // namespace

// Compares the start and the end of the log with fixed tables, order included, and leaves the
// lines between them unchecked. The two 100s in the head differ in origin: 2120 carries the point
// count, 3625 the stop frequency in MHz.
TEST_P(SweepGraphTest, BuildWritesTheTableInOrder)
{
    setup(9, false);
    graph_->create(ChartRect{});
    const Log head = {"create 304 117",
                      "int 2115 1",
                      "int 2120 100",
                      "int 3016 0",
                      "int 3017 0",
                      "doubles 3656 -99999",
                      "doubles 3268 -99999",
                      "int 3615 3",
                      "doubles 3620 1",
                      "doubles 3625 100",
                      "text 3000 Frequency (MHz)",
                      "int 3050 0"};
    ASSERT_GE(fake_.log.size(), head.size());
    EXPECT_EQ(head, Log(fake_.log.begin(), fake_.log.begin() + static_cast<long>(head.size())));
    // The first 2185 line marks where the tail begins. From there the log has to match up to its
    // last entry, so a write after store would fail as well.
    const auto style = std::find(fake_.log.begin(), fake_.log.end(), "int 2185 1");
    ASSERT_NE(fake_.log.end(), style);
    const Log tail = {"int 2185 1",
                      "int 3653 1",
                      "int 2632 0",
                      "int 3022 0",
                      "int 2180 0",
                      "int 2320 12632256",
                      "int 2155 1",
                      "int 3290 1",
                      "int 2623 0",
                      "text 2105 Power Spectral Density",
                      loc("text 2110 1.0 to 100.0MHz, 1.0MHz Step"),
                      "text 2125[0] Power (dBm)",
                      "text 3005 dBm",
                      "text 3255 ",
                      "refresh",
                      "store"};
    EXPECT_EQ(tail, Log(style, fake_.log.end()));
    EXPECT_EQ(50, graph_->getMarker(0)->getPointIndex()) << "half the capacity";
    EXPECT_EQ(51, graph_->getMarker(1)->getPointIndex());
    EXPECT_TRUE(asserts_.empty());
}

// With one unit run the title follows the units and is written once for them. With no run or two
// it is "Sweep" and is written on both builds. Units 6 also give "Sweep" but count as a run, so
// the second build leaves the title alone.
TEST_P(SweepGraphTest, TitlesByUnitsAndLogarithmicSubtitle)
{
    struct Case {
        int units;
        const char* title;
    };
    const Case cases[] = {{4, "Voltage Sweep"},
                          {5, "Current Sweep"},
                          {7, "Impedance Sweep"},
                          {8, "Power Spectral Density"},
                          {9, "Power Spectral Density"},
                          {6, "Sweep"},
                          {15, "Sweep"}};
    cfg_.setStepMode(e_qtxStepModeLog);
    cfg_.setNumPts(50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        FakeChart fake;
        SweepSubset ss;
        // The graph takes the addresses of a list and a locator that are not set up yet; their
        // setup may follow construction but has to precede create.
        PESweepGraph graph("Sweep", ChartRect{}, ChartParent{}, &ss.getSubsetList(), &ss.getLocator(), &fake);
        ss.setup(cfg_, PeakLocatorOpts(), SmoothingOpts(), c.units);
        graph.configure(cfg_, SweepGraphOpts());
        graph.create(ChartRect{});
        EXPECT_EQ((Log{std::string("text 2105 ") + c.title}), fake.calls("text 2105"));
        EXPECT_EQ((Log{loc("text 2110 1.0 to 100.0MHz, Logarithmic Step")}), fake.calls("text 2110"));
        fake.log.clear();
        graph.setRebuild(true);
        graph.build();
        // Units 15 make no unit run (the runs start from 15): "Sweep" on every build.
        EXPECT_EQ(c.units == 15 ? Log{"text 2105 Sweep"} : Log{}, fake.calls("text 2105"))
            << "not rewritten for the same units";
    }

    // Two unit runs: "Sweep" on every build, no y labels.
    setup(4, false);
    // Units 5 after units 4 start a second run, which leaves no single title or y label to choose.
    subset_.getSubsetList().addSubset("I", 100, 5, 0, 0, 1);
    graph_->create(ChartRect{});
    graph_->setRebuild(true);
    graph_->build();
    EXPECT_EQ((Log{"text 2105 Sweep", "text 2105 Sweep"}), fake_.calls("text 2105"));
    EXPECT_EQ((Log{"text 3005 ", "text 3005 "}), fake_.calls("text 3005"));
}

// The linear subtitle shows start, stop and step as the sweep runs them: one to three decimals where they
// show the value, more (up to whole hertz) where three would show another frequency.
TEST_P(SweepGraphTest, LinearSubtitleShowsTheFrequenciesTheSweepRuns)
{
    struct Case {
        uint32_t start, stop, step;  // Hz
        const char* subtitle;
    };
    // Start, stop and step get their decimals independently: in the second row 13560000 Hz needs
    // two, 13685000 Hz three and 12500 Hz four, since three cannot show 0.0125. Whole values keep
    // one decimal, and the 61 Hz step uses six, which is one hertz. The last row needs nine
    // significant digits, more than a float holds, so a value passed through a float would show
    // another frequency.
    const Case cases[] = {
        {1000000, 100000000, 1000000, "1.0 to 100.0MHz, 1.0MHz Step"},
        {13560000, 13685000, 12500, "13.56 to 13.685MHz, 0.0125MHz Step"},
        {300000, 2125000, 125000, "0.3 to 2.125MHz, 0.125MHz Step"},
        {1000000, 1050000, 500, "1.0 to 1.05MHz, 0.0005MHz Step"},  // not 0.001: twice the step
        {2000000, 2150000, 1500, "2.0 to 2.15MHz, 0.0015MHz Step"},
        {300000, 512500, 2125, "0.3 to 0.5125MHz, 0.002125MHz Step"},
        {1000500, 1100500, 1000, "1.0005 to 1.1005MHz, 0.001MHz Step"},
        {10000000, 10006100, 61, "10.0 to 10.0061MHz, 0.000061MHz Step"},
        {252000001, 252999901, 9999, "252.000001 to 252.999901MHz, 0.009999MHz Step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtitle);
        cfg_.setStartFreq(c.start);
        cfg_.setStopFreq(c.stop);
        cfg_.setStepFreq(c.step);
        FakeChart fake;
        SweepSubset ss;
        PESweepGraph graph("Sweep", ChartRect{}, ChartParent{}, &ss.getSubsetList(), &ss.getLocator(), &fake);
        ss.setup(cfg_, PeakLocatorOpts(), SmoothingOpts(), 9);
        graph.configure(cfg_, SweepGraphOpts());
        graph.create(ChartRect{});
        EXPECT_EQ((Log{loc(std::string("text 2110 ") + c.subtitle)}), fake.calls("text 2110"));
    }
}

TEST_P(SweepGraphTest, PeakLabelsAndReadout)
{
    setup(9, true, 10);
    graph_->create(ChartRect{});
    sweep({{40, 30.0f}, {12, 20.0f}, {77, 10.0f}});
    graph_->selectMarker(1);
    graph_->selectMarker(0);
    fake_.log.clear();
    graph_->plot();
    EXPECT_EQ(5, DataPeer::getAnnotations(*graph_).getLength()) << "two markers and three of ten labels";
    EXPECT_EQ((Log{"ints 3246 12 12 37 37 37"}), fake_.calls("ints 3246"));
    EXPECT_EQ((Log{loc("text 3293 M1\tM2\t41.0\t13.0\t78.0")}), fake_.calls("text 3293"));
    EXPECT_EQ((Log{"text 2631[0] ", loc("text 2631[1] M1 - M2: (0.0)||"),
                   loc("text 2631[2] M1: (51.0,0.0), M2: (52.0,0.0)||")}),
              fake_.calls("text 2631"));

    // Without annotation only the markers.
    setup(9, false);
    fake_.log.clear();
    // No create or build follows the second setup: the changed option has to take the peak labels
    // away without one.
    graph_->plot();
    EXPECT_EQ(2, DataPeer::getAnnotations(*graph_).getLength());
    EXPECT_EQ((Log{"ints 3246 12 12"}), fake_.calls("ints 3246"));
}

// Steps one marker through the peaks by key. P goes through them by falling height, 40, 12, 77,
// and wraps to 40; Up goes to the highest. The fake timer stays at 0 ms, so the speed of the test
// run cannot influence how far a key moves the marker.
TEST_P(SweepGraphTest, PeakKeys)
{
    double ms = 0;
    setup(9, false);
    graph_->setKeyTimer(std::make_unique<FakeKeyTimer>(&ms));
    graph_->create(ChartRect{});
    sweep({{40, 30.0f}, {12, 20.0f}, {77, 10.0f}});
    graph_->selectMarker(0);
    const PEMarker* m = graph_->getSelMarker();

    EXPECT_TRUE(graph_->moveSelMarker(PESweepGraph::KEY_P, false))
        << "P after configure starts at the highest";
    EXPECT_EQ(40, m->getPointIndex());
    struct Step {
        int key;
        int index;
    };
    // Up comes while the marker already stands on 40 and expects the same index again. The loop
    // checks positions and leaves the return values aside.
    const Step steps[] = {{PEMarkerPair::KEY_UP, 40}, {PESweepGraph::KEY_P, 12},
                          {PESweepGraph::KEY_P, 77},  {PESweepGraph::KEY_P, 40},
                          {PESweepGraph::KEY_A, 12},  {PEMarkerPair::KEY_LEFT, 11}};
    for (const Step& s : steps) {
        graph_->moveSelMarker(s.key, false);
        EXPECT_EQ(s.index, m->getPointIndex()) << s.key;
    }
    EXPECT_FLOAT_EQ(12.0f, m->getPos().x);

    // A new sweep with fewer peaks: the cursor (at 77, the third) wraps to the first peak.
    sweep({{60, 25.0f}});
    EXPECT_TRUE(graph_->moveSelMarker(PESweepGraph::KEY_P, false));
    EXPECT_EQ(60, m->getPointIndex());
    // Left takes the marker off the peak first, so that the return to 60 by A is a real move.
    EXPECT_TRUE(graph_->moveSelMarker(PEMarkerPair::KEY_LEFT, false));
    EXPECT_TRUE(graph_->moveSelMarker(PESweepGraph::KEY_A, false));
    EXPECT_EQ(60, m->getPointIndex());

    // A sweep without peaks and a graph without a locator: the peak keys do not move.
    sweep({});
    EXPECT_FALSE(graph_->moveSelMarker(PEMarkerPair::KEY_UP, false));
    EXPECT_EQ(60, m->getPointIndex());
    FakeChart fake;
    PESweepGraph bare("Sweep", ChartRect{}, ChartParent{}, &subset_.getSubsetList(), nullptr, &fake);
    bare.configure(cfg_, SweepGraphOpts());
    bare.create(ChartRect{});
    bare.selectMarker(0);
    const int before = bare.getSelMarker()->getPointIndex();
    for (int key : {PEMarkerPair::KEY_UP, PESweepGraph::KEY_A, PESweepGraph::KEY_P})
        EXPECT_FALSE(bare.moveSelMarker(key, false)) << key;
    EXPECT_EQ(before, bare.getSelMarker()->getPointIndex());
}

// Without configure the annotation list is too short for the two markers. The build has to trace
// this once, write no marker readout and still finish, which the cleared rebuild flag shows.
TEST_P(SweepGraphTest, BuildWithoutConfigureIsTracedNotIndexed)
{
    subset_.setup(cfg_, PeakLocatorOpts(), SmoothingOpts(), 4);
    graph_->create(ChartRect{});
    EXPECT_EQ((std::vector<std::string>{"gphAnn_.getLength() >= 2"}), asserts_);
    EXPECT_TRUE(fake_.calls("text 2631").empty());
    EXPECT_FALSE(graph_->isRebuild());
}

INSTANTIATE_TEST_SUITE_P(Locales, SweepGraphTest, localeCases(), localeCaseName);

namespace {

// Fixture of the time domain graph. The list starts empty and the graph keeps its address, so a
// test can add subsets up to the call of create. The options reach the graph only where a test
// passes them.
class TdGraphTest : public testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override
    {
        locale_ = std::make_unique<TestLocale>(GetParam().name);
        if (!locale_->ok())
            GTEST_SKIP() << "locale " << GetParam().name << " is not installed";
        setPEAssertHandler([this](const char* text, const char*, int) { asserts_.push_back(text); });
        TdCfgObj& cfg = opts_.getTdCfgObj();
        cfg.setTimeScale(100);
        TdFundamental f;
        f.freq = 13560000;
        cfg.setFundamentals(&f, 1);
    }
    void TearDown() override { setPEAssertHandler({}); }

    std::string loc(const std::string& text) const { return localised(text, GetParam().symbol); }

    // Index i gets x = i * 0.5 and y = y0 + i, so a y value tells both subset and index: with y0 =
    // 10, index 20 reads (10.0, 30.0).
    void fill(int subset, float y0)
    {
        PEPointBuffer& pts = list_.getSubset(subset)->getPoints();
        for (int i = 0; i < pts.getCapacity(); ++i)
            pts.push(PEPoint(i * 0.5f, y0 + static_cast<float>(i)));
    }

    std::unique_ptr<TestLocale> locale_;
    std::vector<std::string> asserts_;
    TdCfgOpts opts_;
    PESubsetList list_;
    FakeChart fake_;
    PETdGraph graph_{"Time Domain Plot", ChartRect{}, ChartParent{}, &list_, &fake_};
};

}  // namespace

// One unit run gives one y label, and units 4 to 8 also give a title; units 9 keep the general
// one. Two runs, as in {4, 5}, keep it too and put the second unit on 3255, with 3225 at 1 instead
// of 0.
TEST_P(TdGraphTest, SubtitleTitlesAndLabels)
{
    struct Case {
        std::vector<int> units;
        const char* title;
        Log labels;
    };
    const Case cases[] = {
        {{4, 4, 4}, "Voltage", {"int 3225 0", "text 3005 Volts", "text 3255 "}},
        {{5}, "Current", {"int 3225 0", "text 3005 Amps", "text 3255 "}},
        {{6}, "Phase", {"int 3225 0", "text 3005 Deg", "text 3255 "}},
        {{7}, "Impedance", {"int 3225 0", "text 3005 Ohms", "text 3255 "}},
        {{8}, "Power Spectral Density", {"int 3225 0", "text 3005 Watts", "text 3255 "}},
        {{9}, "Time Domain", {"int 3225 0", "text 3005 dBm", "text 3255 "}},
        {{4, 5}, "Time Domain", {"int 3225 1", "int 3011 0", "text 3005 Volts", "text 3255 Amps"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        FakeChart fake;
        PESubsetList list;
        for (int u : c.units)
            list.addSubset("S" + std::to_string(list.getNumSubsets()), 40, u, 1, 0, 1);
        PETdGraph graph("Time Domain Plot", ChartRect{}, ChartParent{}, &list, &fake);
        graph.setTdCfgOpts(opts_);
        graph.create(ChartRect{});
        EXPECT_EQ((Log{std::string("text 2105 ") + c.title}), fake.calls("text 2105"));
        // The 0.5 step does not come from the 40 points of the subset, which would give 100 / 40 =
        // 2.5.
        EXPECT_EQ((Log{loc("text 2110 0.0 to 100.0 usecs, 0.5 usecs Step  13.56MHz")}),
                  fake.calls("text 2110"));
        Log got;
        for (const std::string& l : fake.log)
            if (l.rfind("int 3225", 0) == 0 || l.rfind("int 3011", 0) == 0 || l.rfind("text 3005", 0) == 0 ||
                l.rfind("text 3255", 0) == 0)
                got.push_back(l);
        EXPECT_EQ(c.labels, got);
        EXPECT_EQ((Log{"int 3615 3", "doubles 3620 0", "doubles 3625 100", "text 3000 Time (usecs)"}),
                  Log(fake.log.begin() + 7, fake.log.begin() + 11));
        EXPECT_EQ("store", fake.log.back());
    }
    EXPECT_TRUE(asserts_.empty());
}

// Subsets with separate y ranges show which one the markers read. With 40 points they start at
// indexes 20 and 21; on the last subset that is y = 10 + 20 = 30 and 31, while at index 20 the
// first would give 120 and the second 220.
TEST_P(TdGraphTest, MarkersEndOnTheLastSubset)
{
    list_.addSubset("V", 40, 4, 1, 0, 1);
    list_.addSubset("Upper Threshold", 40, 4, 1, 0, 1);
    list_.addSubset("Lower Threshold", 40, 4, 1, 0, 1);
    fill(0, 100);
    fill(1, 200);
    fill(2, 10);
    GraphOpts go;
    go.setNumPts(40);
    graph_.setOpts(go);
    graph_.setTdCfgOpts(opts_);
    graph_.create(ChartRect{});
    graph_.selectMarker(1);
    graph_.selectMarker(0);
    fake_.log.clear();
    graph_.plot();
    EXPECT_FLOAT_EQ(30.0f, graph_.getMarker(0)->getPos().y) << "index 20 of the last subset";
    EXPECT_FLOAT_EQ(31.0f, graph_.getMarker(1)->getPos().y);
    EXPECT_EQ((Log{"text 2631[0] ", loc("text 2631[1] M1 - M2: (-1.0)||"),
                   loc("text 2631[2] M1: (10.0,30.0), M2: (10.5,31.0)||")}),
              fake_.calls("text 2631"));
    EXPECT_TRUE(graph_.moveSelMarker(PEMarkerPair::KEY_RIGHT, false));
    EXPECT_FALSE(graph_.moveSelMarker(PEMarkerPair::KEY_UP, false)) << "no peak keys";
}

// First a graph with options but no subsets, then one with a subset but no options. The assertion
// list covers both halves and holds one entry, so missing subsets alone raise none.
TEST_P(TdGraphTest, NoSubsetsOrNoOptions)
{
    graph_.setTdCfgOpts(opts_);
    graph_.create(ChartRect{});
    EXPECT_TRUE(graph_.isRebuild()) << "no unit run: the build stays open";
    EXPECT_TRUE(fake_.calls("store").empty());

    list_.addSubset("V", 10, 4, 1, 0, 1);
    FakeChart fake;
    PETdGraph bare("T", ChartRect{}, ChartParent{}, &list_, &fake);
    bare.create(ChartRect{});
    EXPECT_EQ((std::vector<std::string>{"gphAnn_.getLength() >= 2"}), asserts_);
    EXPECT_TRUE(fake.calls("text 2631").empty());
}

INSTANTIATE_TEST_SUITE_P(Locales, TdGraphTest, localeCases(), localeCaseName);
