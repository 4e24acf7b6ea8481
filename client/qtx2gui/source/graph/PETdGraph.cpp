/*
 * Draws time-domain captures as curves over microseconds and labels one or two y axes, depending
 * on how many unit runs the subset list has. setTdCfgOpts() must run before the first build(),
 * which takes the time scale and the first fundamental from the copied options. Marker keys go
 * straight to the shared marker code.
 */
#include "qtx2gui/source/graph/PETdGraph.h"

#include "qtx2gui/platform/chart/ChartProps.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/graph/PEGraphStyle.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/graph/QuantityNames.h"

using namespace PEGraphStyle;

namespace {

std::string tdNum(double v)
{
    return StringUtil::formatDouble(v, 1, 3);
}

std::string tdTitle(int units)
{
    // Codes 4 to 7 use the title table unchanged, so 6 gives "Phase"; a code without a case, such
    // as 9, gets the general title.
    switch (units) {
    case 4:
    case 5:
    case 6:
    case 7:
        return QUANTITY_TITLES[units];
    case 8:
        return "Power Spectral Density";
    default:
        return "Time Domain";
    }
}

}  // namespace

PETdGraph::PETdGraph(const std::string& title, const ChartRect& rect, const ChartParent& parent,
                     PESubsetList* p_subsetList, ChartApi* chart)
    : PEMarkerGraph(title, rect, parent, p_subsetList, chart, true)
{}

PETdGraph::~PETdGraph() = default;

void PETdGraph::setTdCfgOpts(const TdCfgOpts& opts)
{
    tdOpts_.copy(opts);
    // Markers are the sole annotations sized for here, so their capacity is enough.
    gphAnn_.setCapacity(markers_.markers().getCapacity());
}

void PETdGraph::setTimeAxis()
{
    if (!getChart())
        return;
    setXScale(0, tdOpts_.getTdCfgObj().getTimeScale(), true);
    setXLabel("Time (usecs)");
}

bool PETdGraph::moveSelMarker(int key, bool repeat)
{
    // The empty function means that no key jumps to a data index.
    return moveSelMarkerBy(key, repeat, {});
}

void PETdGraph::build()
{
    if (!beginSeriesBuild(CONTROL_ID))
        return;
    PESubsetList* p_list = getSubsetList();
    ChartApi& chart = chartApi();
    const ChartHandle h = getChart();
    setTimeAxis();
    if (isFirstBuild())
        setYScale(0, 0, false);
    plot();
    static constexpr std::pair<int, int> STYLE[] = {
        {2185, 1}, {2180, 0}, {3290, 1}, {3653, 1}, {2632, 0}, {3022, 0}, {PROP_GRID_COLOUR, GRID_GREY},
        {2155, 1}, {2623, 0},
    };
    writeInts(chart, h, STYLE);
    applyUnitsTitle(tdTitle, "Time Domain");

    TdCfgObj& cfg = tdOpts_.getTdCfgObj();
    // The fundamental is turned from hertz into MHz, so 13560000 is passed on as 13.56; the time
    // scale is already in microseconds.
    const std::string sub = tdNum(0.0) + " to " + tdNum(cfg.getTimeScale()) + " usecs, " +
                            tdNum(TIME_STEP_US) + " usecs Step  " +
                            tdNum(cfg.getFundamentalFreq(0) / 1000000.0) + "MHz";
    setSubTitle(sub.c_str());

    placeMarkersAndLabels();

    const int runs = p_list ? p_list->getNumUnitRuns() : 0;
    if (runs == 0)
        return;  // no series: the build is left open and runs again at the next update
    // One unit run needs one axis, so the right axis gets no subsets. With more runs the right
    // axis gets one subset, and splitUnitLabels() supplies a label for each side.
    if (runs == 1) {
        chart.setInt(h, e_cpRightAxisSubsets, 0);
        setYLabels(unitLabel(p_list->getSubset(0)->getUnits()).c_str(), nullptr);
    } else {
        chart.setInt(h, e_cpRightAxisSubsets, 1);
        chart.setInt(h, PROP_RIGHT_AXIS_3011, 0);
        const auto [left, right] = splitUnitLabels(*p_list);
        setYLabels(left.c_str(), right.c_str());
    }
    endBuild();
}
