/*
 * Holds the drawing settings of one graph: point and cycle counts, scrolling, normalization, time
 * scale and two y ranges. The record starts with an empty section name, so the section must be set
 * before load or save; load also picks its ranges by that name. The declaration of stored values
 * looks up the same ranges by the name it is given.
 */
#include "qtx2gui/source/regopts/GraphOpts.h"

#include "qtx2gui/source/regopts/GraphRules.h"
#include "qtx2gui/source/regopts/StoredValues.h"

GraphOpts::GraphOpts() : Persistent("") {}

GraphOpts::GraphOpts(const GraphOpts& other) : Persistent("")
{
    // Only the eleven values are taken over. The section stays empty and p_pointRange_ is not
    // copied, so the new record needs its own before it loads.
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
    // The ranges of the graph the section belongs to, named with its page.
    const GraphRanges& r = graphRangesOf(getSection());
    // A point range set on the record goes before the one of its graph; null selects the graph's.
    // The range pointed to must still exist when load runs.
    NumPts_ = getProfileIntInRange("NumPts", 200, p_pointRange_ ? *p_pointRange_ : r.points);
    // The graphs size their drawing by these: each is held to its range, and one outside is told.
    NumCycles_ = getProfileIntInRange("NumCycles", 3, r.cycles);
    PtsPerCycle_ = getProfileIntInRange("PtsPerCycle", 100, r.pointsPerCycle);
    IsScroll_ = getProfileBool("IsScroll", false);
    // Real values are read first and held afterwards, so the default passes through the same check
    // as a stored number. The key is given again so that a value outside is noted under it.
    Normalize_ = holdInRange("Normalize", getProfileDouble("Normalize", 50.0), r.normalize);
    yManual_ = getProfileInt("yManual", 0);
    // The four ends are each held to the same range on their own; the order of minimum and maximum
    // is not compared here.
    yMin_ = holdInRange("yMin", getProfileDouble("yMin", 0.0), r.yEnd);
    yMax_ = holdInRange("yMax", getProfileDouble("yMax", 10.0), r.yEnd);
    R_yMin_ = holdInRange("R_yMin", getProfileDouble("R_yMin", 0.0), r.yEnd);
    R_yMax_ = holdInRange("R_yMax", getProfileDouble("R_yMax", 10.0), r.yEnd);
    timeScale_ = getProfileIntInRange("timeScale", 200, r.timeScale);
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

// The values are taken as given, without a range check, and reach the profile only through save.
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
    const GraphRanges& r = graphRangesOf(name);
    // The caller's range applies to NumPts in place of the graph's own. It has to match the one
    // load uses, p_pointRange_ or else r.points, or the declared and the loaded limits differ.
    return {name,
            true,
            {wholeValue("NumPts", points), wholeValue("NumCycles", r.cycles),
             wholeValue("PtsPerCycle", r.pointsPerCycle), flagValue("IsScroll", r.points.page, "scroll"),
             realValue("Normalize", r.normalize), flagValue("yManual", r.points.page, "manual y range"),
             realValue("yMin", r.yEnd), realValue("yMax", r.yEnd), realValue("R_yMin", r.yEnd),
             realValue("R_yMax", r.yEnd), wholeValue("timeScale", r.timeScale)},
            {}};
}
