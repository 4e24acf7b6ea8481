#pragma once

#include "qtx2gui/source/graph/PEMarkerGraph.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"

// A time-domain capture: curves over time in microseconds, one per subset of the time-domain subset's
// list, with the two measurement markers and their readout. The markers end on the last subset's points.
class PETdGraph : public PEMarkerGraph {
public:
    static constexpr int CONTROL_ID = 210;
    // The receiver samples every half microsecond.
    static constexpr double TIME_STEP_US = 0.5;

    PETdGraph(const std::string& title, const ChartRect& rect, const ChartParent& parent,
              PESubsetList* p_subsetList, ChartApi* chart = nullptr);
    ~PETdGraph() override;

    // Takes the options (time scale, first fundamental); the annotation list holds the two markers. Must
    // run before the first build.
    void setTdCfgOpts(const TdCfgOpts& opts);

    void build() override;

    virtual void setTimeAxis();

    // Arrows left and right only; only with a control. True when the marker moved.
    bool moveSelMarker(int key, bool repeat);

private:
    TdCfgOpts tdOpts_;
};
