// The threshold trigger that several suites and benchmarks run against the stand-in host.
#pragma once

#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"

namespace testplans {

// The values of the trigger below that a run chooses.
struct VoltageTrigger {
    bool rearm = false;  // re-arming after each event
    int preTrigger = 2;  // datasets kept before an event
    double aboveSec = 100.0;  // the above-threshold time, s
    double belowSec = 0.1;  // the below-threshold time, s: kept after an event
    int displayRateMs = 20;  // the display data rate
};

// Threshold 1: voltage above 200 V at any frequency, which the host's line (about 40 V) crosses only when its
// output is raised, with the plan's values. Saved into out; false when a save is refused.
[[nodiscard]] inline bool saveVoltageTrigger(const VoltageTrigger& plan, TriggerOpts& out)
{
    FreeRunOpts rate;
    rate.load();
    rate.setDisplayDataRate(plan.displayRateMs);
    if (!rate.save())
        return false;
    out.load();
    ThresholdCond cond;
    cond.enabled = 1;
    cond.units = 4;
    cond.comp = 0;
    cond.level = 200.0f;
    cond.freq = 0;
    out.getThreshCond(0).setCond(cond);
    out.setPreTrigWin(plan.preTrigger);
    out.setAboveThreshSec(plan.aboveSec);
    out.setBelowThreshSec(plan.belowSec);
    out.setContinuousScan(plan.rearm);
    out.setAutoResetTrigger(false);
    return out.save();
}

// The trigger with 2 datasets before the event, 0.1 s after it, a display data rate of 20 ms; re-arming after
// each event or not.
[[nodiscard]] inline bool saveVoltageTrigger(bool rearm, TriggerOpts& out)
{
    VoltageTrigger plan;
    plan.rearm = rearm;
    return saveVoltageTrigger(plan, out);
}

}  // namespace testplans
