#pragma once

#include <memory>

#include "qtx2gui/source/graph/PEGraph.h"
#include "qtx2gui/source/graph/PEMarkerPair.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"

// A time-domain capture: curves over time in microseconds, one per subset of the time-domain subset's
// list, with the two measurement markers and their readout. The markers end on the last subset's points.
class PETdGraph : public PEGraph {
public:
    static constexpr int MAX_MARKERS = PEMarkerPair::MAX_MARKERS;
    static constexpr int CONTROL_ID = 210;
    // The receiver samples every half microsecond.
    static constexpr double TIME_STEP_US = 0.5;

    PETdGraph(const std::string& title, const ChartRect& rect, const ChartParent& parent,
              PESubsetList* p_subsetList, ChartApi* chart = nullptr);
    ~PETdGraph() override;

    // Takes the options (time scale, first fundamental); the annotation list holds the two markers. Must
    // run before the first build.
    void setTdCfgOpts(const TdCfgOpts& opts);

    void appendPoints(const PESubsetList&) override {}
    void build() override;
    void plot() override;

    virtual void setTimeAxis();
    virtual void updateAnnotations();
    virtual void applyMarkerAnnotations();
    virtual void applyXAxisAnnotations();

    PEMarker* getMarker(int i) const { return markers_.getMarker(i); }
    int getNumMarkers() const { return markers_.getNumMarkers(); }
    PEMarker* getSelMarker() const { return markers_.getSelMarker(); }
    void selectMarker(int i);
    void moveMarkerTo(PEGraphAnnotation* p_marker, PEPoint pos);
    // Arrows left and right only; only with a control. True when the marker moved.
    bool moveSelMarker(int key, bool repeat);
    void setKeyTimer(std::unique_ptr<PEKeyTimer> timer) { markers_.setKeyTimer(std::move(timer)); }

    const PEGraphAnnotationList& getAnnotations() const { return gphAnn_; }

private:
    TdCfgOpts tdOpts_;
    int lastUnits_ = 15;
    PEMarkerPair markers_;
    PEGraphAnnotationList gphAnn_;
    PEXAxisAnnotationList xAxisAnn_;
};
