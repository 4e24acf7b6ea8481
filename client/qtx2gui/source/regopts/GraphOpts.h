#pragma once

#include "qtx2gui/source/regopts/Persistent.h"

// The sections of the tracking view options' graphs.
inline constexpr const char* TIME_GRAPH_OPTS_SECTION = "TimeGraphOpts";
inline constexpr const char* SMITH_CHART_OPTS_SECTION = "SmithChartOpts";
inline constexpr const char* TD_MEAS_GRAPH_OPTS_SECTION = "TimeDomainMeasGraphOpts";
inline constexpr const char* TD_TRIG_GRAPH_OPTS_SECTION = "TimeDomainTrigGraphOpts";

struct StoredSection;

// The view options of one graph: point counts, scrolling, the Smith chart's reference impedance, the y
// ranges and the time scale. The owner names the section ("TimeGraphOpts", "SmithChartOpts",
// "TimeDomainMeasGraphOpts", "TimeDomainTrigGraphOpts"); until then it is the instance key itself.
class GraphOpts : public Persistent {
public:
    // The defaults; the profile is not read.
    GraphOpts();
    // The values of other; the section stays empty.
    GraphOpts(const GraphOpts& other);

    // The range of "NumPts" that the owning page accepts: a load takes a stored count outside it as the nearest
    // bound (getOutOfRange tells which). Without one (the default) that of the graph of the record's section
    // (GraphRanges). Not copied. The other values are held to the ranges of that graph, named with its page.
    void setPointRange(const ValueRange* p_range) { p_pointRange_ = p_range; }

    // The eleven values of the section `name` with the ranges of its graph, the points in `points` (the owning
    // page's).
    static StoredSection storedValues(const char* name, const ValueRange& points);

    // The eleven values (not the section). Nothing for the record itself.
    void copy(const GraphOpts& other);
    virtual void load();
    // False when the store refused.
    virtual bool save();

    int getNumPts() const { return NumPts_; }
    void setNumPts(int n) { NumPts_ = n; }
    bool isScroll() const { return IsScroll_; }
    void setScroll(bool scroll) { IsScroll_ = scroll; }
    double getNormalize() const { return Normalize_; }
    void setNormalize(double ohms) { Normalize_ = ohms; }
    int getTimeScale() const { return timeScale_; }
    void setTimeScale(int scale) { timeScale_ = scale; }
    // The manual flag and the ends of both y ranges.
    void getYRange(int& manual, double& yMin, double& yMax, double& rYMin, double& rYMax) const;
    void setYRange(int manual, double yMin, double yMax, double rYMin, double rYMax);

private:
    // Tests read the state through a peer of their own.
    friend struct OptsPeer;

    int NumPts_ = 200;
    int NumCycles_ = 3;
    int PtsPerCycle_ = 100;
    bool IsScroll_ = false;
    double Normalize_ = 50.0;
    int yManual_ = 0;
    double yMin_ = 0.0;
    double yMax_ = 10.0;
    double R_yMin_ = 0.0;
    double R_yMax_ = 10.0;
    int timeScale_ = 200;
    const ValueRange* p_pointRange_ = nullptr;
};
