/*
 * Plots tracking measurements against point number from a subset list it owns, growing by appended
 * points instead of redrawing a whole data set. build() prepares the control with series count,
 * null points, style and labels; appendPoints() builds first if there is no control yet, then
 * writes each point to the control and to the matching owned subset. The two copies advance
 * together, which is why plot() has nothing to do but redraw.
 */
#include "qtx2gui/source/graph/PETimeGraph.h"

#include <algorithm>
#include <vector>

#include "qtx2gui/platform/chart/ChartProps.h"
#include "qtx2gui/source/graph/PEAssert.h"
#include "qtx2gui/source/graph/PEGraphStyle.h"
#include "qtx2gui/source/regopts/GraphRules.h"

using namespace PEGraphStyle;

PETimeGraph::PETimeGraph(const std::string& title, const ChartRect& rect, const ChartParent& parent,
                         int controlId, ChartApi* chart)
    : PEGraph(title, rect, parent, &ownedList_, chart), controlId_(controlId)
{
    // The time plot and the Smith chart keep at most what their pages allow, whatever count reaches them.
    ownedList_.setCapacityLimit(GRAPH_MAX_POINTS);
    setPointLimit(GRAPH_MAX_POINTS);
}

PETimeGraph::~PETimeGraph() = default;

void PETimeGraph::setPointAxis(int n)
{
    setXScale(1.0, n, true);
    setXLabel("Point Number");
}

void PETimeGraph::setYScaleAuto()
{
    setYScale(0, 0, false);
}

void PETimeGraph::plot()
{
    redraw();
}

void PETimeGraph::writeSeriesSetup(int numSubsets, int pointsPerSubset)
{
    ChartApi& chart = chartApi();
    const ChartHandle h = getChart();
    chart.setInt(h, e_cpNumSubsets, numSubsets);
    chart.setInt(h, e_cpNumPoints, pointsPerSubset);
    chart.setInt(h, PROP_3016, 0);
    chart.setInt(h, PROP_3017, 0);
    // The null values must be set before they are read back, since the loop below writes them as
    // the first points.
    setNullData(NULL_DATA, NULL_DATA);
    const float nullX = getNullDataX();
    const float nullY = getNullDataY();
    for (int j = 0; j < 4; ++j) {
        chart.setPointValue(h, e_cpXData, 0, j, nullX);
        chart.setPointValue(h, e_cpYData, 0, j, nullY);
    }
}

void PETimeGraph::writeSubsetTitles()
{
    const int n = ownedList_.getNumSubsets();
    if (n == 1) {
        setSubTitle(ownedList_.getSubset(0)->getTitle().c_str());
        return;
    }
    setSubTitle("");
    for (int i = 0; i < n; ++i)
        chartApi().setTextAt(getChart(), e_cpSubsetLabels, i, ownedList_.getSubset(i)->getTitle());
}

void PETimeGraph::build()
{
    if (!beginBuild(e_chartPlot, controlId_))
        return;
    setNumPlotted(0);
    const int n = ownedList_.getNumSubsets();
    // The smallest capacity is used so that each series can hold that many points: capacities of
    // 200 and 100 give 100. Without series the NumPts option stands in.
    const int p = n > 0 ? ownedList_.getMinCapacity() : opts_.getNumPts();
    writeSeriesSetup(n, p);
    static constexpr std::pair<int, int> STYLE[] = {
        {2185, 1}, {2180, 0}, {2165, 1}, {3653, 1}, {2632, 0}, {3022, 0}, {PROP_GRID_COLOUR, GRID_GREY},
        {2155, 1}, {3045, 1}, {2623, 0}, {3057, 0},
    };
    writeInts(chartApi(), getChart(), STYLE);
    setPointAxis(p);
    // These steps run once, so a rebuild keeps the title and y scale. The flag is cleared before
    // the early return below, so a first build without series does not repeat them either.
    if (isFirstBuild()) {
        setYScaleAuto();
        applyTitle();
        setSubTitle("");
        clearFirstBuild();
    }
    writeSubsetTitles();

    const int runs = ownedList_.getNumUnitRuns();
    if (runs == 0)
        return;  // no series: the build is left open and runs again at the next update
    if (runs == 1) {
        chartApi().setInt(getChart(), e_cpRightAxisSubsets, 0);
        setYLabels(unitLabel(ownedList_.getSubset(0)->getUnits()).c_str(), nullptr);
    } else {
        chartApi().setInt(getChart(), e_cpRightAxisSubsets, 1);
        chartApi().setInt(getChart(), PROP_RIGHT_AXIS_3011, 0);
        const auto [left, right] = splitUnitLabels(ownedList_);
        setYLabels(left.c_str(), right.c_str());
    }
    endBuild();
}

void PETimeGraph::appendPoints(const PESubsetList& newPoints)
{
    // Points may arrive before the control exists. The build can fail, so the control is tested
    // again before anything is written.
    if (!getChart())
        build();
    // The longest new subset sets the number of steps, at most NumPts; the shorter of the two
    // lists sets the number of columns.
    int n = std::min(opts_.getNumPts(), newPoints.getMaxCount());
    const int m = std::min(ownedList_.getNumSubsets(), newPoints.getNumSubsets());
    if (!getChart() || n < 1 || m < 1)
        return;
    // Without scrolling, the fullest owned subset limits the steps: 20 new points with 5 places
    // free append 5. With no place free n becomes 0, and both the loop and the redraw are skipped.
    if (!opts_.isScroll())
        n = std::min(n, ownedList_.getMinFree());
    // At most 14 columns pass, as the limit itself is excluded; a larger list is refused as a
    // whole.
    if (!PE_ASSERT(m < MAX_APPEND_SUBSETS, "numSubsets < 15"))
        return;
    const double nullX = getNullDataX();
    const double nullY = getNullDataY();
    std::vector<double> xs(static_cast<size_t>(m));
    std::vector<double> ys(static_cast<size_t>(m));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            // The null point goes in first, so a column skipped below still has a value and the
            // columns after it keep their place in the row.
            xs[static_cast<size_t>(j)] = nullX;
            ys[static_cast<size_t>(j)] = nullY;
            const PESubset* p_listss = newPoints.getSubset(j);
            if (!PE_ASSERT(p_listss != nullptr, "p_listss != 0"))
                continue;
            const PEPoint p = p_listss->getPoints().get(i);
            // The title decides; the id is tried when no owned subset has that title.
            PESubset* p_own = ownedList_.findByTitle(p_listss->getTitle());
            if (!p_own)
                p_own = ownedList_.findById(p_listss->getId());
            if (!p_own)
                continue;
            xs[static_cast<size_t>(j)] = p.x;
            ys[static_cast<size_t>(j)] = p.y;
            p_own->getPoints().push(p);
        }
        // A row carries one value for each column, x before y, and counts as a single plotted
        // point however many subsets it has.
        chartApi().setDoubles(getChart(), e_cpAppendX, xs);
        chartApi().setDoubles(getChart(), e_cpAppendY, ys);
        incNumPlotted();
        // The test is for equality, so the fixed point axis is released at the step that fills the
        // plot: with NumPts 100, at the 100th point.
        if (getNumPlotted() == opts_.getNumPts() && opts_.isScroll())
            setXScale(0, 0, false);
    }
    if (n > 0) {
        redraw();
        invalidate();
    }
}
