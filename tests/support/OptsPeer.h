// What tests read and set of the stored option records beside what the program does with them: each record
// names this peer its friend.
#pragma once

#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/GraphOpts.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"

struct OptsPeer {
    // The file type of saved captures ("FileFmt").
    static int getFileFmt(const SaveFileOpts& opts) { return opts.FileFmt_; }
    // The cycles a time graph shows ("NumCycles").
    static int getNumCycles(const GraphOpts& opts) { return opts.NumCycles_; }
    static void setNumCycles(GraphOpts& opts, int n) { opts.NumCycles_ = n; }
    // The points of one cycle ("PtsPerCycle").
    static int getPtsPerCycle(const GraphOpts& opts) { return opts.PtsPerCycle_; }
    static void setPtsPerCycle(GraphOpts& opts, int n) { opts.PtsPerCycle_ = n; }
    // Whether the y range is set by hand ("yManual" not 0).
    static bool isYManual(const GraphOpts& opts) { return opts.yManual_ != 0; }
    // The datasets of one tracking poll ("NumDSPerPoll").
    static int getNumDSPerPoll(const FreeRunOpts& opts) { return opts.NumDSPerPoll_; }
    static void setNumDSPerPoll(FreeRunOpts& opts, int n) { opts.NumDSPerPoll_ = n; }
    // Whether the resolution follows the step ("IsResEqualToStep").
    static bool isResEqualToStep(const SweepCfgOpts& opts) { return opts.IsResEqualToStep_; }
    static void setResEqualToStep(SweepCfgOpts& opts, bool equal) { opts.IsResEqualToStep_ = equal; }
};
