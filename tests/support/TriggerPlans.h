// The threshold trigger that several suites run against the stand-in host.
#pragma once

#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"

namespace testplans {

// Threshold 1: voltage above 200 V at any frequency, which the host's line (about 40 V) crosses only when its
// output is raised; 2 datasets before the event, 0.1 s after it; re-arming after each event or not. Saved
// with a display data rate of 20 ms into out; false when a save is refused.
[[nodiscard]] inline bool saveVoltageTrigger(bool rearm, TriggerOpts& out)
{
    FreeRunOpts rate;
    rate.load();
    rate.setDisplayDataRate(20);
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
    out.setPreTrigWin(2);
    out.setAboveThreshSec(100.0);
    out.setBelowThreshSec(0.1);
    out.setContinuousScan(rearm);
    out.setAutoResetTrigger(false);
    return out.save();
}

}  // namespace testplans
