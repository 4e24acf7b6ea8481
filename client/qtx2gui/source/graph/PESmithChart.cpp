/*
 * Sets up a Smith chart and chooses how it is fed. build looks at the smallest capacity among the
 * subsets: 1 selects separate points, a larger one lines. For separate points build also stores 1
 * as the point count in the options, which plot reads to decide whether to write the points itself
 * or just redraw, so build has to come first.
 */
#include "qtx2gui/source/graph/PESmithChart.h"

#include <vector>

#include "qtx2gui/platform/chart/ChartProps.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/graph/PEAssert.h"
#include "qtx2gui/source/graph/PEGraphStyle.h"

using namespace PEGraphStyle;

namespace {

constexpr int PLOT_POINTS = 2;
constexpr int PLOT_LINES = 0;
constexpr int POINT_TYPE_SINGLE = 7;
constexpr int LINE_TYPE_TRACE = 11;

}  // namespace

PESmithChart::PESmithChart(const std::string& title, const ChartRect& rect, const ChartParent& parent,
                           ChartApi* chart)
    : PETimeGraph(title, rect, parent, CONTROL_ID, chart)
{}

PESmithChart::~PESmithChart() = default;

void PESmithChart::build()
{
    if (!beginBuild(e_chartSmith, CHART_CONTROL_ID,
                    [this] { chartApi().setInt(getChart(), PROP_SMITH_3800, 1); }))
        return;
    setNumPlotted(0);
    PESubsetList& list = subsets();
    const int n = list.getNumSubsets();
    const int c = list.getMinCapacity();
    const bool single = c == 1;
    writeSeriesSetup(n, c);
    static constexpr std::pair<int, int> STYLE[] = {
        {2185, 1}, {2180, 0}, {2165, 1}, {3653, 1}, {2632, 0}, {3022, 0}, {PROP_GRID_COLOUR, GRID_GREY},
        {2155, 1},
    };
    writeInts(chartApi(), getChart(), STYLE);

    // normalize_ starts at 0, so the first-build test gets a title written even for an option of
    // 0; later builds rewrite it when the value changed. clearFirstBuild therefore has to stay
    // below this.
    if (isFirstBuild() || opts_.getNormalize() != normalize_) {
        normalize_ = opts_.getNormalize();
        setTitle("Smith Chart - Normalized to " + StringUtil::formatDouble(normalize_, 0, 6) + " Ohms");
        applyTitle();
    }
    writeSubsetTitles();

    if (n > 0 && PE_ASSERT(n <= MAX_SUBSETS, "numSubsets <= 15")) {
        if (single) {
            chartApi().setInt(getChart(), e_cpPlotMethod, PLOT_POINTS);
            // The chart gets one point type per subset, so 3 subsets send 3 equal entries.
            chartApi().setInts(getChart(), e_cpSubsetPointTypes,
                               std::vector<int>(static_cast<size_t>(n), POINT_TYPE_SINGLE));
            opts_.setNumPts(c);
        } else {
            chartApi().setInt(getChart(), e_cpPlotMethod, PLOT_LINES);
            chartApi().setInts(getChart(), e_cpSubsetLineTypes,
                               std::vector<int>(static_cast<size_t>(n), LINE_TYPE_TRACE));
        }
    }
    clearFirstBuild();
    endBuild();
}

void PESmithChart::plot()
{
    // Appended points are in the chart by then, so a redraw is enough.
    if (opts_.getNumPts() != 1) {
        redraw();
        return;
    }
    PEGraph::plot();
    applyStatusText();
    redraw();
}
