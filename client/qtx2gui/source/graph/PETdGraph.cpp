#include "qtx2gui/source/graph/PETdGraph.h"

#include "qtx2gui/platform/chart/ChartProps.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/graph/PEAssert.h"
#include "qtx2gui/source/graph/PEGraphStyle.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/graph/QuantityNames.h"

using namespace PEGraphStyle;

namespace {

std::string num(double v)
{
    return StringUtil::formatDouble(v, 1, 3);
}

std::string tdTitle(int units)
{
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
    : PEGraph(title, rect, parent, p_subsetList, chart)
{}

PETdGraph::~PETdGraph() = default;

void PETdGraph::setTdCfgOpts(const TdCfgOpts& opts)
{
    tdOpts_.copy(opts);
    gphAnn_.setCapacity(markers_.markers().getCapacity());
}

void PETdGraph::setTimeAxis()
{
    if (!getChart())
        return;
    setXScale(0, tdOpts_.getTdCfgObj().getTimeScale(), true);
    setXLabel("Time (usecs)");
}

void PETdGraph::selectMarker(int i)
{
    if (markers_.selectMarker(i))
        invalidate();
}

void PETdGraph::moveMarkerTo(PEGraphAnnotation* p_marker, PEPoint pos)
{
    markers_.moveMarkerTo(p_marker, pos, getSubsetList());
}

bool PETdGraph::moveSelMarker(int key, bool repeat)
{
    if (!getChart())
        return false;
    const bool moved = markers_.moveSelMarker(key, repeat, getSubsetList());
    if (moved)
        invalidate();
    return moved;
}

void PETdGraph::build()
{
    if (!beginBuild(e_chartPlot, CONTROL_ID))
        return;
    PESubsetList* p_list = getSubsetList();
    const int n = p_list ? p_list->getNumSubsets() : 0;
    const int c = p_list ? p_list->getMinCapacity() : 0;
    ChartApi& chart = chartApi();
    const ChartHandle h = getChart();
    chart.setInt(h, e_cpNumSubsets, n);
    chart.setInt(h, e_cpNumPoints, c);
    chart.setInt(h, PROP_3016, 0);
    chart.setInt(h, PROP_3017, 0);
    setNullData(NULL_DATA, NULL_DATA);
    setTimeAxis();
    if (isFirstBuild())
        setYScale(0, 0, false);
    plot();
    static constexpr std::pair<int, int> STYLE[] = {
        {2185, 1}, {2180, 0}, {3290, 1}, {3653, 1}, {2632, 0}, {3022, 0}, {PROP_GRID_COLOUR, GRID_GREY},
        {2155, 1}, {2623, 0},
    };
    writeInts(chart, h, STYLE);

    const int runs = p_list ? p_list->getNumUnitRuns() : 0;
    if (runs == 1) {
        const int u = p_list->getSubset(0)->getUnits();
        if (u != lastUnits_) {
            lastUnits_ = u;
            setTitle(tdTitle(u));
            applyTitle();
        }
    } else {
        setTitle("Time Domain");
        applyTitle();
    }

    TdCfgObj& cfg = tdOpts_.getTdCfgObj();
    const std::string sub = num(0.0) + " to " + num(cfg.getTimeScale()) + " usecs, " + num(TIME_STEP_US) +
                            " usecs Step  " + num(cfg.getFundamentalFreq(0) / 1000000.0) + "MHz";
    setSubTitle(sub.c_str());

    if (isFirstBuild()) {
        markers_.placeFirstBuild(p_list);
        clearFirstBuild();
    }
    for (int i = 0; i < n; ++i)
        chart.setTextAt(h, e_cpSubsetLabels, i, p_list->getSubset(i)->getTitle());

    if (runs == 0)
        return;  // no series: the build is left open and runs again at the next update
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

void PETdGraph::plot()
{
    PEGraph::plot();
    if (isNewData() && markers_.anyEnabled())
        setNewData(false);
    markers_.placeOnData(getSubsetList(), true);
    updateAnnotations();
}

void PETdGraph::updateAnnotations()
{
    applyMarkerAnnotations();
    applyXAxisAnnotations();
}

void PETdGraph::applyMarkerAnnotations()
{
    if (!getChart())
        return;
    if (gphAnn_.getCapacity() > 0) {
        gphAnn_.clear();
        for (int k = 0; k < markers_.getNumMarkers(); ++k)
            gphAnn_.add(markers_.getMarker(k));
    }
    if (!PE_ASSERT(gphAnn_.getLength() >= 2, "gphAnn_.getLength() >= 2"))
        return;
    gphAnn_.apply(chartApi(), getChart());
    PEMarkerPair::writeReadout(chartApi(), getChart(), gphAnn_, statusRow());
}

void PETdGraph::applyXAxisAnnotations()
{
    if (getChart())
        xAxisAnn_.apply(chartApi(), getChart());
}
