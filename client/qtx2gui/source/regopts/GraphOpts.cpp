#include "qtx2gui/source/regopts/GraphOpts.h"

#include "qtx2gui/source/regopts/GraphRules.h"
#include "qtx2gui/source/regopts/StoredValues.h"

GraphOpts::GraphOpts() : Persistent("") {}

GraphOpts::GraphOpts(const GraphOpts& other) : Persistent("")
{
    copy(other);
}

void GraphOpts::copy(const GraphOpts& other)
{
    if (&other == this) {
        return;
    }
    NumPts_ = other.NumPts_;
    NumCycles_ = other.NumCycles_;
    PtsPerCycle_ = other.PtsPerCycle_;
    IsScroll_ = other.IsScroll_;
    Normalize_ = other.Normalize_;
    yManual_ = other.yManual_;
    yMin_ = other.yMin_;
    yMax_ = other.yMax_;
    R_yMin_ = other.R_yMin_;
    R_yMax_ = other.R_yMax_;
    timeScale_ = other.timeScale_;
}

void GraphOpts::load()
{
    ReadScope scope(*this);
    clearOutOfRange();
    NumPts_ = getProfileIntInRange("NumPts", 200, p_pointRange_ ? *p_pointRange_ : TD_GRAPH_POINTS);
    // The graphs size their drawing by these: each is held to its range, and one outside is told.
    NumCycles_ = getProfileIntInRange("NumCycles", 3, GRAPH_CYCLES);
    PtsPerCycle_ = getProfileIntInRange("PtsPerCycle", 100, GRAPH_POINTS_PER_CYCLE);
    IsScroll_ = getProfileBool("IsScroll", false);
    Normalize_ = holdInRange("Normalize", getProfileDouble("Normalize", 50.0), SMITH_NORMALIZE);
    yManual_ = getProfileInt("yManual", 0);
    yMin_ = holdInRange("yMin", getProfileDouble("yMin", 0.0), GRAPH_Y_END);
    yMax_ = holdInRange("yMax", getProfileDouble("yMax", 10.0), GRAPH_Y_END);
    R_yMin_ = holdInRange("R_yMin", getProfileDouble("R_yMin", 0.0), GRAPH_Y_END);
    R_yMax_ = holdInRange("R_yMax", getProfileDouble("R_yMax", 10.0), GRAPH_Y_END);
    timeScale_ = getProfileIntInRange("timeScale", 200, GRAPH_TIME_SCALE);
}

bool GraphOpts::save()
{
    WriteScope scope(*this);
    writeProfileInt("NumPts", NumPts_);
    writeProfileInt("NumCycles", NumCycles_);
    writeProfileInt("PtsPerCycle", PtsPerCycle_);
    writeProfileBool("IsScroll", IsScroll_);
    writeProfileDouble("Normalize", Normalize_);
    writeProfileInt("yManual", yManual_);
    writeProfileDouble("yMin", yMin_);
    writeProfileDouble("yMax", yMax_);
    writeProfileDouble("R_yMin", R_yMin_);
    writeProfileDouble("R_yMax", R_yMax_);
    writeProfileInt("timeScale", timeScale_);
    return scope.commit();
}

void GraphOpts::getYRange(int& manual, double& yMin, double& yMax, double& rYMin, double& rYMax) const
{
    manual = yManual_;
    yMin = yMin_;
    yMax = yMax_;
    rYMin = R_yMin_;
    rYMax = R_yMax_;
}

void GraphOpts::setYRange(int manual, double yMin, double yMax, double rYMin, double rYMax)
{
    yManual_ = manual;
    yMin_ = yMin;
    yMax_ = yMax;
    R_yMin_ = rYMin;
    R_yMax_ = rYMax;
}

StoredSection GraphOpts::storedValues(const char* name, const ValueRange& points)
{
    return {name,
            true,
            {wholeValue("NumPts", points), wholeValue("NumCycles", GRAPH_CYCLES),
             wholeValue("PtsPerCycle", GRAPH_POINTS_PER_CYCLE), flagValue("IsScroll", points.page, "scroll"),
             realValue("Normalize", SMITH_NORMALIZE), flagValue("yManual", points.page, "manual y range"),
             realValue("yMin", GRAPH_Y_END), realValue("yMax", GRAPH_Y_END), realValue("R_yMin", GRAPH_Y_END),
             realValue("R_yMax", GRAPH_Y_END), wholeValue("timeScale", GRAPH_TIME_SCALE)},
            {}};
}
