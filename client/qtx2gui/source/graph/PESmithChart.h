#pragma once

#include "qtx2gui/source/graph/PETimeGraph.h"

// Measured impedances on a Smith chart, one series per subset. With subsets of capacity 1 (single point)
// each subset holds its latest point and plot writes the points and the status row; otherwise the chart
// takes appended points exactly as the time plot.
class PESmithChart : public PETimeGraph {
public:
    static constexpr int CONTROL_ID = 115;
    static constexpr int CHART_CONTROL_ID = 121;
    static constexpr int MAX_SUBSETS = 15;

    PESmithChart(const std::string& title, const ChartRect& rect, const ChartParent& parent,
                 ChartApi* chart = nullptr);
    ~PESmithChart() override;

    void build() override;
    void plot() override;

    double getNormalization() const { return normalize_; }

private:
    double normalize_ = 0.0;
};
