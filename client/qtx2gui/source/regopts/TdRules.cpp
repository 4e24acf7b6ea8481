/*
 * Defines the ranges of the time-domain options and words the warnings for values outside them.
 * Each range carries its bounds, its names and a function that writes its warning; a refusal
 * function passes the value to the range and gets back that text, or an empty one when the value
 * is taken. The two trigger refusals add a sentence about the default, which a caller using the
 * ranges directly does not get.
 */
#include "qtx2gui/source/regopts/TdRules.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "qtx2gui/qtxcomm/StringUtil.h"

namespace {
// Tells the lower bound in microseconds and the upper one in milliseconds, so a maximum of 10000
// is divided by 1000 and shown as 10. The value is clamped to 32 bits because "%d" takes an int.
std::string timeScaleWarning(const ValueRange& range, int64_t us)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "The time scale  (%d microseconds) must be in the time scale range( %s microseconds,  %s "
                  "milliseconds).",
                  static_cast<int>(std::clamp<int64_t>(us, INT32_MIN, INT32_MAX)),
                  StringUtil::formatDouble(static_cast<double>(range.min), 0, 6).c_str(),
                  StringUtil::formatDouble(static_cast<double>(range.max) / 1000.0, 0, 6).c_str());
    return text;
}

// Serves all three trigger times, since the name comes from the range. A settling time of 1000001
// reads "The settling time (1000001) is out of range", followed by 0 - 1000000.
std::string triggerTimeWarning(const ValueRange& range, int64_t us)
{
    char text[256];
    std::snprintf(text, sizeof text, "The %s (%d) is out of range:\n must (%d - %d microSeconds).",
                  range.what, static_cast<int>(std::clamp<int64_t>(us, INT32_MIN, INT32_MAX)),
                  static_cast<int>(range.min), static_cast<int>(range.max));
    return text;
}

// The page puts the default of a value it refuses into the value's field, and says so.
std::string withDefaultUsed(const std::string& warning)
{
    // An empty warning means the value is taken, so it must stay empty: adding the sentence would
    // turn it into a refusal.
    return warning.empty() ? warning : warning + "\nThe default value will be used.";
}

// Names the bounds but not the refused value. Both are divided as whole numbers: 300000 Hz reads
// 300 kHz, and a receiver's minimum of 1500500 Hz reads 1500 kHz.
std::string fundamentalWarning(const ValueRange& range, int64_t)
{
    char text[128];
    std::snprintf(text, sizeof text, "Fundamental frequencies must be between %d kHz and %d MHz.",
                  static_cast<int>(range.min / 1000), static_cast<int>(range.max / 1000000));
    return text;
}

std::string triggerDelayWarning(const RealRange& range, double percent)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "The pre-trigger delay (%3.2f percent) is out of range:\n must (%3.2f - %3.2f percent).",
                  percent, range.min, range.max);
    return text;
}
}  // namespace

// A const at namespace scope is private to its file unless declared extern before; the declaration
// in the header is what lets other files link to these ranges.
const ValueRange TD_TIME_SCALE{"Time Domain Measurement", "time scale", TD_MIN_TIMESCALE, TD_MAX_TIMESCALE,
                               timeScaleWarning};
// The warning names each time by its `what`.
const ValueRange TD_TRIGGER_TIMES[3] = {
    {"Time Domain Trigger", "settling time", 0, TD_MAX_TRIGGER_TIME_US, triggerTimeWarning},
    {"Time Domain Trigger", "expire time", 0, TD_MAX_TRIGGER_TIME_US, triggerTimeWarning},
    {"Time Domain Trigger", "holdoff time", 0, TD_MAX_TRIGGER_TIME_US, triggerTimeWarning},
};
const RealRange TD_TRIGGER_DELAY{"Time Domain Trigger", "pre-trigger delay", TD_MIN_TRIGGER_DELAY,
                                 TD_MAX_TRIGGER_DELAY, triggerDelayWarning};

// Returns the range's text as it is, without the sentence on the default that the trigger refusals
// add.
std::string tdTimeScaleRefusal(int64_t us)
{
    return TD_TIME_SCALE.refusal(us);
}

// `which` indexes the array unchecked, so it must be one of the three enumerators.
std::string tdTriggerTimeRefusal(TdTriggerTime which, uint32_t us)
{
    return withDefaultUsed(TD_TRIGGER_TIMES[which].refusal(us));
}

// The bounds 5 and 95 are exact as floats, so a delay typed as either end is compared without
// rounding.
std::string tdTriggerDelayRefusal(float percent)
{
    return withDefaultUsed(TD_TRIGGER_DELAY.refusal(percent));
}

const ValueRange TD_FUNDAMENTAL_FREQ{"Time Domain Measurement", "fundamental frequency in Hz", TD_MIN_FUND_HZ,
                                     TD_MAX_FUND_HZ, fundamentalWarning};

// Narrows a copy of the fixed range, which keeps its names and warning. A receiver of 100000 to
// 30000000 Hz gives 300000 to 30000000. The receiver's range must overlap the fixed one, or the
// minimum comes out above the maximum.
ValueRange tdFundamentalRange(int64_t minHz, int64_t maxHz)
{
    ValueRange range = TD_FUNDAMENTAL_FREQ;
    range.min = std::max(minHz, TD_MIN_FUND_HZ);
    range.max = std::min(maxHz, TD_MAX_FUND_HZ);
    return range;
}
