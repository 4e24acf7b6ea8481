#pragma once

#include <memory>

#include "qtx2gui/source/graph/PEGraph.h"
#include "qtx2gui/source/graph/PESubsetList.h"

// The subset list a time plot owns, built before the graph base that refers to it.
struct PEOwnedSubsetList {
    PESubsetList ownedList_;
};

// Tracking measurements against point number, one series per subset, each point one dataset. Points
// reach the control only through appendPoints; with IsScroll the plot scrolls once NumPts points are
// shown, without it the plot stops when the subsets are full.
class PETimeGraph : private PEOwnedSubsetList, public PEGraph {
public:
    static constexpr int MAX_APPEND_SUBSETS = 15;

    PETimeGraph(const std::string& title, const ChartRect& rect, const ChartParent& parent, int controlId,
                ChartApi* chart = nullptr);
    ~PETimeGraph() override;

    // Each step writes one x and one y per subset of the new list that has a counterpart (same title, else
    // same id) and pushes the point into it; a subset without a counterpart writes the null point.
    void appendPoints(const PESubsetList& newPoints) override;
    // The data view's name for appendPoints.
    virtual void addPoints(const PESubsetList& newPoints) { appendPoints(newPoints); }
    void build() override;
    // Only a redraw: the data is already in the control.
    void plot() override;
    virtual void setPointAxis(int n);
    virtual void setYScaleAuto();

    PESubsetList& subsets() { return ownedList_; }

protected:
    // Build steps shared with the Smith chart: the series count and points per series, the null data and
    // the null point as points 0 to 3 of subset 0.
    void writeSeriesSetup(int numSubsets, int pointsPerSubset);
    // The subtitle and legend titles: the only subset's title, else empty and one legend entry per subset.
    void writeSubsetTitles();

private:
    int controlId_;
};
