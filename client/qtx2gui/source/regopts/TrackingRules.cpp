/*
 * Checks the values of the tracking pages and words the warnings for those refused. Single values
 * go through constant ranges, each with its own warning function; values that depend on each
 * other, such as state times, filter delay and pulse period, go through functions that return the
 * text of the first rule broken, or an empty string. The functions keep no state between calls.
 * For a stored configuration, storedStatesRefusal chains the checks: widest filter delay, state
 * times, then the display rate they need.
 */
#include "qtx2gui/source/regopts/TrackingRules.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdCfgTones.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"

namespace {
// A page's warning that names the upper bound of its range in its "%d".
std::string namingMax(const char* format, const ValueRange& range)
{
    char text[160];
    // `format` must hold exactly one "%d" and no other conversion, as the maximum is the one
    // argument given. A text longer than 159 characters is cut.
    std::snprintf(text, sizeof(text), format, static_cast<int>(range.max));
    return text;
}

std::string fixedWindowWarning(const ValueRange& range, int64_t)
{
    return namingMax("The maximum window size is limited to %d.", range);
}

// A time past what the receiver's field holds.
std::string triggerTimeWarning(const RealRange& range, double)
{
    // The days are a whole-number division: 2147483 / 86400 gives 24.
    return "The " + std::string(range.what) + " must be at most " + std::to_string(TRIGGER_MAX_TIME_SEC) +
           " (" + std::to_string(TRIGGER_MAX_TIME_SEC / 86400) + " days).";
}

// The range can be left at either end: above the maximum the text is that of the other trigger
// times, otherwise the value was under the 2 seconds.
std::string autoResetWarning(const RealRange& range, double value)
{
    if (value > range.max)
        return triggerTimeWarning(range, value);
    return "Require minimum 2 sec under reset continuous trigger time!";
}

std::string segmentsFullWarning(const ValueRange& range, int64_t)
{
    return namingMax("Segment list full. You can add up to %d user-defined segments.", range);
}

std::string lengthWarning(const RealRange&, double)
{
    return "Invalid segment length.";
}

std::string z0Warning(const RealRange&, double)
{
    return "Invalid segment impedance.";
}

std::string vpWarning(const RealRange&, double)
{
    return "Invalid segment velocity.";
}

std::string harmonicWarning(const ValueRange&, int64_t)
{
    return "The Frequency Selection page offers the harmonics H1 to H5 (indexes 0 to 4).";
}

// The least value the de-embedding fields take (six decimals), as the float a segment keeps it in.
constexpr double DEEMBED_LEAST = static_cast<double>(1e-6f);
}  // namespace

const ValueRange HARMONIC_INDEX[StdCfgAttr::MAX_FUNDAMENTALS] = {
    {"Frequency Selection", "harmonic index of fundamental 1", 0, STD_MAX_HARMONIC_INDEX, harmonicWarning},
    {"Frequency Selection", "harmonic index of fundamental 2", 0, STD_MAX_HARMONIC_INDEX, harmonicWarning},
    {"Frequency Selection", "harmonic index of fundamental 3", 0, STD_MAX_HARMONIC_INDEX, harmonicWarning}};

// The minimum is INT64_MIN because the window is bounded from above only, so 0 and negative sizes
// are taken here.
const ValueRange AVG_FIXED_WINDOW{"Averaging", "fixed window size", INT64_MIN, AVG_MAX_FIXED_WINDOW,
                                  fixedWindowWarning};

// The limit holds in mode 1 alone: a window of 17 is refused there and taken in any other mode.
std::string avgWindowRefusal(int mode, int64_t winSize)
{
    return mode == AVG_MODE_FIXED ? AVG_FIXED_WINDOW.refusal(winSize) : std::string();
}

namespace {
// Evaluated at compile time for the range below: with 3 + 1 digits it gives 10000, less 1 is 9999,
// which is 999.9 percent. `n` must not be negative, since the recursion ends at 0.
constexpr int64_t tenToThe(int n)
{
    return n == 0 ? 1 : 10 * tenToThe(n - 1);
}
}  // namespace

// The largest the edit holds in tenths of a percent (its one decimal is a tenth): 9999.
const ValueRange AVG_CHANGE_THRESHOLD{"Averaging", "V/I noise threshold in tenths of a percent", 0,
                                      tenToThe(AVG_CHANGE_WHOLE_DIGITS + AVG_CHANGE_DECIMALS) - 1,
                                      betweenWarning};
// With another number of decimals the largest value would no longer count tenths, so the build
// stops until the stored unit is changed too.
static_assert(AVG_CHANGE_DECIMALS == 1, "the threshold is kept in tenths of a percent");

const ValueRange AVG_MOVING_WINDOW{"Averaging", "moving window code", 0, StdCfgObj::MAX_AVG_WINDOW,
                                   betweenWarning};

const RealRange AUTO_RESET_TIME{"Trigger", "maximum time to collect in seconds", TRIGGER_MIN_AUTO_RESET_SEC,
                                TRIGGER_MAX_TIME_SEC, autoResetWarning};
const RealRange TRIGGER_COLLECT_TIME{"Trigger", "maximum time to collect in seconds", 0, TRIGGER_MAX_TIME_SEC,
                                     triggerTimeWarning};
const RealRange TRIGGER_STOP_TIME{"Trigger", "time to stop collecting below threshold after in seconds", 0,
                                  TRIGGER_MAX_TIME_SEC, triggerTimeWarning};

// The auto-reset rule comes first, so that its own text is the one shown. With auto-reset, 1
// second is refused for being under 2; without it, 1 second passes the range from 0 and the second
// time is checked.
std::string triggerTimesRefusal(bool autoReset, double aboveThreshSec, double belowThreshSec)
{
    if (std::string text = autoResetRefusal(autoReset, aboveThreshSec); !text.empty())
        return text;
    if (std::string text = TRIGGER_COLLECT_TIME.refusal(aboveThreshSec); !text.empty())
        return text;
    return TRIGGER_STOP_TIME.refusal(belowThreshSec);
}

// Without auto-reset nothing is refused here, not even a time above the maximum;
// triggerTimesRefusal covers that with TRIGGER_COLLECT_TIME.
std::string autoResetRefusal(bool autoReset, double aboveThreshSec)
{
    return autoReset ? AUTO_RESET_TIME.refusal(aboveThreshSec) : std::string();
}

const ValueRange DEEMBED_USER_SEGMENTS{"De-embedding", "number of user-defined segments", 0,
                                       DEEMBED_MAX_USER_SEGMENTS, segmentsFullWarning};
// The least value is the float 1e-6 widened to double, which lies slightly below the double 1e-6.
// A segment that stores the smallest entry as a float therefore meets the bound instead of falling
// just under it.
const RealRange DEEMBED_LENGTH{"De-embedding", "segment length in cm", DEEMBED_LEAST, REAL_NO_MAX,
                               lengthWarning};
const RealRange DEEMBED_Z0{"De-embedding", "segment impedance in ohms", DEEMBED_LEAST, REAL_NO_MAX,
                           z0Warning};
const RealRange DEEMBED_VP{"De-embedding", "segment velocity factor", DEEMBED_LEAST, REAL_NO_MAX, vpWarning};

std::string stepListRefusal(const std::string& text)
{
    return stepListFitsEdit(text.c_str()) ? std::string() : "Invalid step parameter list!";
}

// Intersects what the receiver reports with the fixed limits: 20 components become 12, while 8
// stay 8.
TrackingLimits trackingLimits(int64_t receiverMinFreq, int64_t receiverMaxFreq, int receiverMaxComponents,
                              int receiverMinDisplayRateMs)
{
    TrackingLimits limits;
    limits.minHz = static_cast<uint32_t>(std::max<int64_t>(receiverMinFreq, QTX_BAND_MIN_HZ));
    // Clamped at 0 as well, because a negative frequency cast to unsigned would become a very
    // large maximum.
    limits.maxHz = static_cast<uint32_t>(std::clamp<int64_t>(receiverMaxFreq, 0, QTX_BAND_MAX_HZ));
    limits.maxComponents = std::min(receiverMaxComponents, STD_MAX_COMPONENTS);
    limits.minDisplayRateMs = minDisplayRateMs(receiverMinDisplayRateMs);
    return limits;
}

FundamentalsCheck checkFundamentals(const StdCfgAttr& attr, uint32_t minHz, uint32_t maxHz, int maxComponents,
                                    int maxIMProducts, int maxRecords)
{
    FundamentalsCheck check;
    // The last three arguments are filled in by the call, so the counts go back to the page along
    // with the code.
    check.code = validateFundamentals(attr, minHz, maxHz, maxComponents, maxIMProducts, maxRecords,
                                      check.tones, check.imProducts, check.records);
    switch (check.code) {
    case e_stdcfgValid:
        break;
    // Names the limit that was passed in, which can be below 12 for a connected receiver, so this
    // text is built here and not kept as a constant.
    case e_stdcfgTooManyTones: {
        char text[256];
        std::snprintf(text, sizeof(text),
                      "The number of frequency components exceeds the Maximum of (%d) frequency "
                      "components.\nPlease remove some frequency components.",
                      maxComponents);
        check.text = text;
        break;
    }
    case e_stdcfgTooManyIMProducts:
        check.text = MAX_INTERMODS_TEXT;
        break;
    case e_stdcfgTooManyRecords:
        check.text = MAX_STATES_TEXT;
        break;
    // Every code without a case of its own is told as a frequency out of range. A new code needs
    // its own case to get another text.
    default:
        check.text = FREQ_OUT_OF_RANGE_TEXT;
        break;
    }
    return check;
}

const ValueRange FREE_RUN_DATASETS{"Free Run", "number of datasets", 1, 999999999, betweenWarning};
const ValueRange FREE_RUN_AVG_POWER_TIME{"Free Run", "average power time in seconds", 0, 999, betweenWarning};
const ValueRange FREE_RUN_DISPLAY_RATE{"Free Run", "display data rate in ms", 2, FREE_RUN_MAX_DISPLAY_RATE_MS,
                                       betweenWarning};

// Rounds to the nearest step, halves upward: 1499 gives 1000, 1500 gives 2000, 149 gives 100 and
// 150 gives 200. Rates up to 100 and those already on a step go straight to the range.
int normalizeDisplayDataRate(int r)
{
    // The sum is made in 64 bits, since adding 500 to a rate near the int maximum would overflow.
    // The cap lies 1000 above the range, so the result fits an int and is still brought down to
    // the maximum below.
    if (r > 1000 && r % 1000 != 0)
        r = static_cast<int>(std::min<int64_t>((static_cast<int64_t>(r) + 500) / 1000 * 1000,
                                               FREE_RUN_DISPLAY_RATE.max + 1000));
    else if (r > 100 && r <= 1000 && r % 100 != 0)
        r = (r + 50) / 100 * 100;
    return static_cast<int>(FREE_RUN_DISPLAY_RATE.nearest(r));
}

int minDisplayRateMs(int receiverMinDisplayRateMs)
{
    return std::max(receiverMinDisplayRateMs, 2);
}

// Expects a rate already corrected by normalizeDisplayDataRate; one equal to the minimum is taken.
std::string displayRateRefusal(int rateMs, int minRateMs)
{
    if (rateMs >= minRateMs)
        return {};
    char text[200];
    std::snprintf(text, sizeof(text),
                  "Display Data Rate (%d) is lower the the minimun display data rate(%d).\n", rateMs,
                  minRateMs);
    return text;
}

namespace {
std::string preTriggerWarning(const ValueRange& range, int64_t datasets)
{
    // A negative count gets the general text with both bounds. What goes on from here is above the
    // maximum, so the cast below needs a cap at the upper end only.
    if (datasets < range.min)
        return betweenWarning(range, datasets);
    char text[200];
    std::snprintf(text, sizeof(text),
                  "The number of Pre-trigger datasets( %d )cannot be greater than ( %d ). ",
                  static_cast<int>(std::min<int64_t>(datasets, INT32_MAX)), static_cast<int>(range.max));
    return text;
}
}  // namespace

// The largest the edits take (99999.999, 999999.999) as the float a condition keeps it in.
const RealRange TRIGGER_LEVELS[3] = {
    {"Trigger", "voltage threshold level in volts", 0.0, static_cast<double>(99999.999f), betweenWarning},
    {"Trigger", "current threshold level in amps", 0.0, static_cast<double>(99999.999f), betweenWarning},
    {"Trigger", "delivered power threshold level in watts", 0.0, static_cast<double>(999999.999f),
     betweenWarning},
};

const ValueRange PRE_TRIGGER_DATASETS{"Trigger", "number of pre-trigger datasets", 0, TRIGGER_MAX_PRE_TRIGGER,
                                      preTriggerWarning};

std::string preTriggerRefusal(int64_t datasets)
{
    return PRE_TRIGGER_DATASETS.refusal(datasets);
}

// Cuts the fraction and does not round to the nearest: 5.9 gives 5. The small addition makes up
// for products such as 2.01 * 1000, which can land just under 2010.
int64_t wholeMicroseconds(double us)
{
    return static_cast<int64_t>(us + 1e-6);
}

int detFilterDelayUs(int filter)
{
    constexpr int DELAY_US[] = {2, 16, 131, 1048};
    // Both comparisons are needed to keep the index within the four entries: -1 and 7 fall back to
    // 2 us, as code 0 does.
    return DELAY_US[filter >= 1 && filter <= 3 ? filter : 0];
}

// Looks at the fundamentals whose MeasMode is 2. Two of them with filters 1 and 3 give the larger
// of 16 and 1048, so 1048.
int multiLevelFilterDelayUs(const StdCfgAttr& attr)
{
    // Lies below every filter delay, so it remains only when no fundamental qualified; callers
    // test for a negative result.
    int widest = -1;
    // The count comes from the configuration and is capped so that the loop stays inside the
    // array.
    const int n = std::min<int>(attr.NumFundamentals, StdCfgAttr::MAX_FUNDAMENTALS);
    for (int i = 0; i < n; ++i)
        if (attr.Fundamentals[i].MeasMode == 2)
            widest = std::max(widest, detFilterDelayUs(attr.Fundamentals[i].DetFilter));
    return widest;
}

// The order of the checks decides which text is shown: delay and duration state by state, then
// durations against the filter, then the period's own bounds, and last whether the states fit into
// the period.
std::string stateTimesRefusal(const StateTimes& times, int filterDelayUs)
{
    char text[400];
    // At least one state is checked even for a count of 0, and no more than the arrays hold.
    const int n = std::clamp(times.numStates, 1, StdCfgAttr::MAX_STATES);
    int64_t duration[StdCfgAttr::MAX_STATES] = {};
    int64_t end = 0;
    for (int s = 0; s < n; ++s) {
        const double d = times.delayUs[s];
        // Delays count from the start of the pulse, not from the state before. If state 1 has
        // delay 5 and duration 100 it ends at 105, so state 2 must start at 110 or later.
        const int64_t minimum = s == 0 ? STATE_MIN_US : end + STATE_MIN_US;
        if (d < static_cast<double>(minimum)) {
            std::snprintf(text, sizeof(text),
                          "State %d: Delay (%3.0f usecs) is below the minimum state delay(%d usecs).\nStates "
                          "must be consecutives: S2 Delay must be greater than s1(Delay + Duration), etc...",
                          s + 1, d, static_cast<int>(std::min<int64_t>(minimum, INT32_MAX)));
            return text;
        }
        const double u = times.durationUs[s];
        if (u < STATE_MIN_US) {
            std::snprintf(text, sizeof(text),
                          "State %d: Duration (%3.0f usecs) is below the minimum duration limit (%d usecs).",
                          s + 1, u, STATE_MIN_US);
            return text;
        }
        duration[s] = wholeMicroseconds(u);
        // The end is the sum of the whole parts: delay 5.9 and duration 10.7 give 5 + 10 = 15, not
        // 16. The next state and the period are measured against this value.
        end = wholeMicroseconds(d) + duration[s];
    }
    // A loop of its own, so that a wrong delay or duration in any state is told before a duration
    // too short for the filter. With a 131 us filter, a duration of 100 is refused.
    for (int s = 0; s < n; ++s) {
        if (duration[s] < filterDelayUs) {
            std::snprintf(text, sizeof(text),
                          "State %d: Duration (%d usecs) is shorter than the selected filter delay (%d "
                          "usecs).\nPlease increase the state %d duration or select a wider filter.",
                          s + 1, static_cast<int>(std::min<int64_t>(duration[s], INT32_MAX)), filterDelayUs,
                          s + 1);
            return text;
        }
    }
    const double p = times.periodUs;
    if (p < PULSE_MIN_PERIOD_US) {
        std::snprintf(text, sizeof(text),
                      "Pulse period(%3.0f usecs) is below the minimum pulse period(%d usecs).", p,
                      PULSE_MIN_PERIOD_US);
        return text;
    }
    if (p > PULSE_MAX_PERIOD_US) {
        std::snprintf(text, sizeof(text),
                      "Pulse period(%3.0f usecs) is greater the maximum pulse period(%d usecs).", p,
                      PULSE_MAX_PERIOD_US);
        return text;
    }
    // Converted after both bounds are checked, so a period outside 20 to 1000000 has already
    // returned and the number fits the int in the text below.
    const int64_t period = wholeMicroseconds(p);
    // `end` is that of the last state, with the gaps before it included. States ending at 105 fit
    // a period of 105 but not one of 104.
    if (period < end) {
        std::snprintf(
            text, sizeof(text),
            "Sum (%d usecs) of all active states(delay+duration) must not be greater than the pulse "
            "period (%d usecs).",
            static_cast<int>(std::min<int64_t>(end, INT32_MAX)), static_cast<int>(period));
        return text;
    }
    return {};
}

std::string storedStatesRefusal(const StdCfgAttr& attr)
{
    // A negative delay means that no fundamental is multi-level, so the stored states are not used
    // and whatever they hold is accepted.
    const int filterDelay = multiLevelFilterDelayUs(attr);
    if (filterDelay < 0)
        return {};
    StateTimes times;
    times.numStates = attr.NumStates;
    // Copies every slot, used or not; stateTimesRefusal reads just the first numStates.
    for (int s = 0; s < StdCfgAttr::MAX_STATES; ++s) {
        times.delayUs[s] = attr.TrkStateDelay[s];
        times.durationUs[s] = attr.TrkStateDur[s];
    }
    times.periodUs = attr.PulsePeriod;
    if (std::string text = stateTimesRefusal(times, filterDelay); !text.empty())
        return text;
    // Reached once the times are accepted, so a bad period is told as such and not as a display
    // rate that is too high.
    return multiLevelRateRefusal(attr);
}

// Takes the largest frame count for all states: 2 states with 10 and 4 frames and a period of 1000
// us need (2 * 10 * 1000 + 500) / 1000 = 20 ms. Adding 500 rounds to the nearest millisecond, so
// 1500 us gives 2.
uint32_t multiLevelDisplayRateMs(const StdCfgAttr& attr)
{
    if (multiLevelFilterDelayUs(attr) < 0)
        return 2;
    const int n = std::min<int>(attr.NumStates, StdCfgAttr::MAX_STATES);
    int64_t frames = 0;
    for (int s = 0; s < n; ++s)
        frames = std::max<int64_t>(frames, attr.TrkStateNumFrames[s]);
    const int64_t rate = (n * frames * std::max<int64_t>(attr.PulsePeriod, 0) + 500) / 1000;
    // Capped before the cast: a rate past 32 bits would otherwise wrap to a small number and pass
    // multiLevelRateRefusal.
    return static_cast<uint32_t>(std::min<int64_t>(rate, UINT32_MAX));
}

// A rate equal to the maximum is taken. Four states of 999 frames at a period of 1000000 us need
// 3996000 ms and are refused. Without a multi-level fundamental the rate is 2, which passes.
std::string multiLevelRateRefusal(const StdCfgAttr& attr)
{
    const uint32_t rate = multiLevelDisplayRateMs(attr);
    if (rate <= static_cast<uint32_t>(FREE_RUN_DISPLAY_RATE.max))
        return {};
    char text[300];
    std::snprintf(
        text, sizeof(text),
        "The multi-level states need a 'Display Data Rate' of %u milliseconds, more than the maximum "
        "of %d milliseconds.\nPlease reduce the number of frames or the pulse period.",
        rate, static_cast<int>(FREE_RUN_DISPLAY_RATE.max));
    return text;
}

// Compares each threshold condition with the configured fundamentals and stops at the first
// frequency that is not among them. With no fundamentals, any nonzero trigger frequency gives
// false.
bool triggerFreqsMatch(TriggerOpts& opts, const StdCfgAttr& attr)
{
    const int n = std::min<int>(attr.NumFundamentals, StdCfgAttr::MAX_FUNDAMENTALS);
    for (int cond = 0; cond < TriggerOpts::MAX_THRESHOLD_CONDS; ++cond) {
        const ThresholdTrigger* t = opts.getThreshold(cond);
        // A condition that does not exist counts like one with frequency 0: it names no frequency
        // and is passed over.
        const uint32_t f = t != nullptr ? t->getFreq() : 0;
        if (f == 0)
            continue;
        bool found = false;
        for (int i = 0; i < n && !found; ++i)
            found = attr.Fundamentals[i].Freq == f;
        if (!found)
            return false;
    }
    return true;
}
