/*
 * Adds markers and annotations to a plotted graph. A build starts with beginSeriesBuild and places
 * the markers with placeMarkersAndLabels; plot writes the points, puts the markers on them and
 * then refreshes both annotation lists. Moving or selecting a marker with the keys only
 * invalidates the graph, so the change is drawn at the next update.
 */
#include "qtx2gui/source/graph/PEMarkerGraph.h"

#include "qtx2gui/platform/chart/ChartProps.h"
#include "qtx2gui/source/graph/PEAssert.h"
#include "qtx2gui/source/graph/PEGraphStyle.h"
#include "qtx2gui/source/graph/PESubsetList.h"

PEMarkerGraph::PEMarkerGraph(const std::string& title, const ChartRect& rect, const ChartParent& parent,
                             PESubsetList* p_subsetList, ChartApi* chart, bool everySubset)
    : PEGraph(title, rect, parent, p_subsetList, chart), everySubset_(everySubset)
{}

PEMarkerGraph::~PEMarkerGraph() = default;

void PEMarkerGraph::selectMarker(int i)
{
    if (markers_.selectMarker(i))
        invalidate();
}

void PEMarkerGraph::moveMarkerTo(PEGraphAnnotation* p_marker, PEPoint pos)
{
    // Does not invalidate; a caller that wants the move shown must do so itself.
    markers_.moveMarkerTo(p_marker, pos, getSubsetList());
}

bool PEMarkerGraph::moveSelMarkerBy(int key, bool repeat, const PEMarkerPair::KeyJump& jump)
{
    if (!getChart())
        return false;
    const bool moved = markers_.moveSelMarker(key, repeat, getSubsetList(), jump);
    if (moved)
        invalidate();
    return moved;
}

bool PEMarkerGraph::beginSeriesBuild(int controlId)
{
    if (!beginBuild(e_chartPlot, controlId))
        return false;
    PESubsetList* p_list = getSubsetList();
    ChartApi& chart = chartApi();
    const ChartHandle h = getChart();
    chart.setInt(h, e_cpNumSubsets, p_list ? p_list->getNumSubsets() : 0);
    chart.setInt(h, e_cpNumPoints, p_list ? p_list->getMinCapacity() : 0);
    chart.setInt(h, PEGraphStyle::PROP_3016, 0);
    chart.setInt(h, PEGraphStyle::PROP_3017, 0);
    // plot reads these values back as padding, so they must be set before any points are written.
    setNullData(PEGraphStyle::NULL_DATA, PEGraphStyle::NULL_DATA);
    return true;
}

void PEMarkerGraph::applyUnitsTitle(std::string (*titleOf)(int units), const char* mixedTitle)
{
    PESubsetList* p_list = getSubsetList();
    if (p_list && p_list->getNumUnitRuns() == 1) {
        const int u = p_list->getSubset(0)->getUnits();
        if (u != lastUnits_) {
            lastUnits_ = u;
            setTitle(titleOf(u));
            applyTitle();
        }
    } else {
        setTitle(mixedTitle);
        applyTitle();
    }
}

void PEMarkerGraph::placeMarkersAndLabels()
{
    PESubsetList* p_list = getSubsetList();
    if (isFirstBuild()) {
        markers_.placeFirstBuild(p_list);
        // From now on beginBuild loads the stored properties, and later builds leave the markers
        // where they are.
        clearFirstBuild();
    }
    const int n = p_list ? p_list->getNumSubsets() : 0;
    // Written on every build, because each one starts with a new control.
    for (int i = 0; i < n; ++i)
        chartApi().setTextAt(getChart(), e_cpSubsetLabels, i, p_list->getSubset(i)->getTitle());
}

void PEMarkerGraph::plot()
{
    // The points come first, since the markers are then placed on the same data.
    PEGraph::plot();
    // Without an enabled marker the flag stays set, so a later plot can still see that the data is
    // new.
    if (isNewData() && markers_.anyEnabled())
        setNewData(false);
    markers_.placeOnData(getSubsetList(), everySubset_);
    updateAnnotations();
}

void PEMarkerGraph::updateAnnotations()
{
    applyMarkerAnnotations();
    applyXAxisAnnotations();
}

void PEMarkerGraph::applyMarkerAnnotations()
{
    if (!getChart())
        return;
    if (gphAnn_.getCapacity() > 0) {
        // The list is refilled each time from the markers' own pointers. They go in before the
        // labels, so they take the first entries and are not the ones refused when it fills up.
        gphAnn_.clear();
        for (int k = 0; k < markers_.getNumMarkers(); ++k)
            gphAnn_.add(markers_.getMarker(k));
        addLabelAnnotations();
    }
    // With fewer than two entries the failure is reported, and neither the annotations nor the
    // readout are written.
    if (!PE_ASSERT(gphAnn_.getLength() >= 2, "gphAnn_.getLength() >= 2"))
        return;
    gphAnn_.apply(chartApi(), getChart());
    // Follows apply, which has just refilled the list's arrays from the current marker positions.
    PEMarkerPair::writeReadout(chartApi(), getChart(), gphAnn_, statusRow());
}

void PEMarkerGraph::applyXAxisAnnotations()
{
    if (getChart())
        xAxisAnn_.apply(chartApi(), getChart());
}
