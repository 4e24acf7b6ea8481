#include "qtx2gui/source/regopts/SweepCfgOpts.h"

#include <cstdio>
#include <string>

#include "common/util/Properties.h"
#include "qtx2gui/source/regopts/StoredValues.h"

namespace {
const char* const SWEEP_CFG_SECTION = "SweepCfgOpts";

// The record's default sweep, the one Default Settings shows: the configuration's own defaults, then a
// continuous sweep from 1000000 Hz to 100000000 Hz with the step of 2100 points (47165 Hz) and the point count
// 2100 (the count that step runs).
void setDefaultSweep(SweepCfgObj& cfg)
{
    cfg.setDefaults();
    cfg.setCont(1);
    cfg.setStartFreq(SweepCfgOpts::DEFAULT_START_FREQ);
    cfg.setStopFreq(SweepCfgOpts::DEFAULT_STOP_FREQ);
    cfg.setStepFreq(calcStepFreq(SweepCfgOpts::DEFAULT_START_FREQ, SweepCfgOpts::DEFAULT_STOP_FREQ,
                                 SweepCfgOpts::DEFAULT_NUM_PTS));
    cfg.setNumPts(SweepCfgOpts::DEFAULT_NUM_PTS);
}

// The stored bag over the default sweep's: a key the section lacks (every key at first use) reads as the
// record's default, not as the configuration's own (991 points of 100 kHz), so that the first sweep is the one
// Default Settings shows.
Properties storedOverDefaults(Properties* p_stored)
{
    SweepCfgObj defaults;
    setDefaultSweep(defaults);
    Properties bag;
    defaults.toProps(&bag);
    for (int i = 0; i < p_stored->getCount(); ++i) {
        const PropEntry* p_entry = p_stored->entryAt(i);
        if (p_entry != nullptr && p_entry->key != nullptr && p_entry->value != nullptr)
            bag.setProperty(*p_entry->key, *p_entry->value);
    }
    return bag;
}

// The values that make the sweep itself.
const char* const POINTS_KEY = "Sweep.NumPts";
const char* const SWEEP_KEYS[] = {"Sweep.Freq.Start", "Sweep.Freq.Stop", "Sweep.Freq.Step",
                                  "Sweep.Resolution", "Sweep.StepMode",  POINTS_KEY};

bool isSweepKey(const std::string& key)
{
    for (const char* sweepKey : SWEEP_KEYS)
        if (key == sweepKey)
            return true;
    return false;
}

std::string unitsKey(int index)
{
    return "Units" + std::to_string(index + 1);
}

std::string pointsRefused(int64_t points, const char* relation, int64_t limit)
{
    char text[120];
    std::snprintf(text, sizeof(text), "The number of points (%lld) must be %s %lld.",
                  static_cast<long long>(points), relation, static_cast<long long>(limit));
    return text;
}

std::string pointsWarning(const ValueRange& range, int64_t count)
{
    return count < range.min ? pointsRefused(count, "greater than or equal to", range.min)
                             : pointsRefused(count, "less than or equal to", range.max);
}
}  // namespace

const ValueRange SWEEP_POINTS{"Sweep", "number of points", SWEEP_MIN_COUNT, SWEEP_MAX_NUM_PTS, pointsWarning};

OutOfRange storedPointsFinding(int64_t count)
{
    OutOfRange found;
    found.range = SWEEP_POINTS;
    found.section = SWEEP_CFG_SECTION;
    found.key = POINTS_KEY;
    found.stored = count;
    found.taken = SWEEP_POINTS.nearest(count);
    return found;
}

std::string sweepPointsRefusal(bool log, bool fixed, int64_t count, int64_t linearPoints)
{
    if (log || fixed) {
        if (std::string text = SWEEP_POINTS.refusal(count); !text.empty())
            return text;
    }
    if (!log) {
        if (linearPoints < SWEEP_MIN_COUNT)
            return pointsRefused(linearPoints, "greater than or equal to", SWEEP_MIN_COUNT);
        if (linearPoints > SWEEP_MAX_POINTS)
            return pointsRefused(linearPoints, "less than or equal to", SWEEP_MAX_POINTS);
    }
    return {};
}

SweepCfgOpts::SweepCfgOpts() : SpectralOpts(SWEEP_CFG_SECTION)
{
    SweepCfgOpts::setDefaults();
}

void SweepCfgOpts::setDefaults()
{
    setDefaultSweep(sweepCfg_);
    IsNumPtsFixed_ = true;
    IsResEqualToStep_ = true;
    units_.fill(0);
    stored_ = SweepSetting{sweepCfg_.getStartFreq(), sweepCfg_.getStopFreq(),
                           sweepCfg_.getStepFreq(),  sweepCfg_.getStepMode() == e_qtxStepModeLinear,
                           IsNumPtsFixed_,           sweepCfg_.getNumPts()};
}

void SweepCfgOpts::load()
{
    ReadScope scope(*this);
    clearOutOfRange();
    loadRefusal_.clear();
    const bool fixed = getProfileBool("IsNumPtsFixed", true);
    loadProperties(SWEEP_CFG_SECTION);
    Properties bag = storedOverDefaults(getProperties());
    // A word the bag's load left out reads as the default here.
    noteTakenFrom(bag);
    Properties* p_props = &bag;
    const SweepCfgAttr stored = SweepCfgObj::storedAttr(p_props);
    // The count as stored, a negative one included, for the page's rule to name.
    const int64_t count = storedWholeOf(bag.getProperty(POINTS_KEY, "").c_str()).value_or(stored.numPts);
    stored_ = SweepSetting{stored.start, stored.stop, stored.step, stored.stepMode == e_qtxStepModeLinear,
                           fixed,        count,       true};
    // A number outside what the receiver takes is held to the nearest bound. One of the values that make the
    // sweep (its frequencies, step, mode and count depend on one another) leaves the stored sweep unused: the
    // default sweep runs, and the notice says so. A count the page's rule refuses is named by that rule.
    bool sweepOutside = false;
    bool countOutside = false;
    for (const std::string& key : holdBagRanges(bag)) {
        if (key == POINTS_KEY)
            countOutside = true;
        else if (isSweepKey(key))
            sweepOutside = true;
    }
    if (!sweepOutside) {
        loadRefusal_ = sweepPointsRefusal(!stored_.linear, fixed, stored_.count,
                                          calcNumPts(stored.start, stored.stop, stored.step));
        if (!loadRefusal_.empty()) {
            forgetOutOfRange(POINTS_KEY);
            if ((!stored_.linear || fixed) && !SWEEP_POINTS.holds(stored_.count)) {
                OutOfRange found = storedPointsFinding(stored_.count);
                found.usedInstead = "the sweep held before";
                loadRefusal_ = outOfRangeNotice(found);
            }
            return;
        }
    }
    if (sweepOutside || countOutside) {
        Properties defaults;
        SweepCfgObj sweep;
        setDefaultSweep(sweep);
        sweep.toProps(&defaults);
        for (const char* key : SWEEP_KEYS) {
            if (OutOfRange* p_found = findOutOfRange(key))
                p_found->usedInstead = "the default sweep";
            bag.setProperty(key, defaults.getProperty(key, "").c_str(), true);
        }
    }
    IsNumPtsFixed_ = fixed;
    IsResEqualToStep_ = getProfileBool("IsResEqualToStep", true);
    for (int i = 0; i < NUM_UNITS; ++i) {
        units_[static_cast<std::size_t>(i)] = getDeclaredInt(unitsKey(i).c_str(), 0);
    }
    sweepCfg_.fromProps(p_props);
    // The receiver would run a filter the page's list does not offer.
    sweepCfg_.setDetFilter(
        static_cast<uint8_t>(holdInRange("Sweep.detFilter", sweepCfg_.getDetFilter(), SWEEP_DET_FILTER)));
}

bool SweepCfgOpts::save()
{
    WriteScope scope(*this);
    writeProfileBool("IsNumPtsFixed", IsNumPtsFixed_);
    writeProfileBool("IsResEqualToStep", IsResEqualToStep_);
    for (int i = 0; i < NUM_UNITS; ++i) {
        writeProfileInt(unitsKey(i).c_str(), units_[static_cast<std::size_t>(i)]);
    }
    sweepCfg_.toProps(getProperties());
    saveProperties(SWEEP_CFG_SECTION);
    return scope.commit();
}

void SweepCfgOpts::copy(const SweepCfgOpts& other)
{
    if (&other == this) {
        return;
    }
    sweepCfg_ = other.sweepCfg_;
    IsNumPtsFixed_ = other.IsNumPtsFixed_;
    IsResEqualToStep_ = other.IsResEqualToStep_;
    units_ = other.units_;
}

int SweepCfgOpts::getUnits(int index) const
{
    return index >= 0 && index < NUM_UNITS ? units_[static_cast<std::size_t>(index)] : 0;
}

void SweepCfgOpts::setUnits(int index, int choice)
{
    if (index >= 0 && index < NUM_UNITS && choice >= 0 && choice <= MAX_UNIT_CHOICE) {
        units_[static_cast<std::size_t>(index)] = choice;
    }
}

const ValueRange SWEEP_DET_FILTER{"Sweep", "detection filter", 0, 3, betweenWarning};

StoredSection SweepCfgOpts::storedValues()
{
    // What the configuration and the receiver take: frequencies and the step within the sweep's range (the
    // Sweep page's rules check the sweep as a whole), three data formats of a byte each, a step mode 0
    // (linear) or 1 (logarithmic), the point count the page stores.
    static const ValueRange FREQ{"Sweep", "frequency in Hz", 0, SWEEP_MAX_FREQ, betweenWarning};
    static const ValueRange STEP{"Sweep", "frequency step in Hz", 0, SWEEP_MAX_FREQ, betweenWarning};
    static const ValueRange FORMAT{"Sweep", "data format", 0, 255, betweenWarning};
    static const ValueRange STEP_MODE{"Sweep", "step mode", 0, 1, betweenWarning};
    static const ValueRange UNIT{"Sweep", "frequency unit", 0, MAX_UNIT_CHOICE, betweenWarning};
    return {SWEEP_CFG_SECTION,
            true,
            {flagValue("IsNumPtsFixed", "Sweep", "fixed number of points"),
             flagValue("IsResEqualToStep", "Sweep", "resolution equal to step"), wholeValue("Units#", UNIT)},
            {wholeValue("Sweep.Freq.Start", FREQ), wholeValue("Sweep.Freq.Stop", FREQ),
             wholeValue("Sweep.Freq.Step", STEP), wholeValue("Sweep.Resolution", FREQ),
             wholeValue("Sweep.Fmt#", FORMAT), flagValue("Sweep.IsCont", "Sweep", "continuous sweep"),
             wholeValue("Sweep.StepMode", STEP_MODE), wholeValue(POINTS_KEY, SWEEP_POINTS),
             wholeValue("Sweep.detFilter", SWEEP_DET_FILTER)}};
}
