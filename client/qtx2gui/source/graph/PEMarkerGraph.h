#pragma once

#include <memory>
#include <string>

#include "qtx2gui/source/graph/PEGraph.h"
#include "qtx2gui/source/graph/PEMarkerPair.h"

// What the sweep and the time-domain graphs share: the two measurement markers with their readout, the
// annotation list that shows them (markers first), the x-axis annotations, and the steps of a build that
// both take alike.
class PEMarkerGraph : public PEGraph {
public:
    static constexpr int MAX_MARKERS = PEMarkerPair::MAX_MARKERS;

    ~PEMarkerGraph() override;

    void appendPoints(const PESubsetList&) override {}
    // The base plot; new data no longer counts as new once a marker is enabled; the enabled markers take
    // their points (from subset 0, or in the time-domain graph from every subset, the last one's staying);
    // then the annotations.
    void plot() override;

    virtual void updateAnnotations();
    // With a control: the markers (and addLabelAnnotations) into the annotation list when it has room, then
    // the list to the chart and the readout under it.
    virtual void applyMarkerAnnotations();
    virtual void applyXAxisAnnotations();

    PEMarker* getMarker(int i) const { return markers_.getMarker(i); }
    int getNumMarkers() const { return markers_.getNumMarkers(); }
    PEMarker* getSelMarker() const { return markers_.getSelMarker(); }
    void selectMarker(int i);
    void moveMarkerTo(PEGraphAnnotation* p_marker, PEPoint pos);
    void setKeyTimer(std::unique_ptr<PEKeyTimer> timer) { markers_.setKeyTimer(std::move(timer)); }

protected:
    // everySubset: markers take their points from every subset in turn, not only from subset 0.
    PEMarkerGraph(const std::string& title, const ChartRect& rect, const ChartParent& parent,
                  PESubsetList* p_subsetList, ChartApi* chart, bool everySubset);

    // Adds the graph's own annotations after the markers; none by default.
    virtual void addLabelAnnotations() {}
    // Only with a control: moves the selected marker by a key (PEMarkerPair::moveSelMarker) and
    // invalidates when it moved. True when the marker moved.
    bool moveSelMarkerBy(int key, bool repeat, const PEMarkerPair::KeyJump& jump);
    // beginBuild; then the subset and point counts, the two flags and the null data. False when there is
    // nothing to build.
    bool beginSeriesBuild(int controlId);
    // With one run of units, the title titleOf(units), set only when the units changed since the last
    // build; with none or several runs, mixedTitle.
    void applyUnitsTitle(std::string (*titleOf)(int units), const char* mixedTitle);
    // On the first build the markers take their first places; then every subset's label.
    void placeMarkersAndLabels();

    // Tests read the state through a peer of their own.
    friend struct DataPeer;

    PEMarkerPair markers_;
    PEGraphAnnotationList gphAnn_;
    PEXAxisAnnotationList xAxisAnn_;

private:
    bool everySubset_;
    int lastUnits_ = 15;
};
