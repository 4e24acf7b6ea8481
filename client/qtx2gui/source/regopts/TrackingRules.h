#pragma once

#include <cstdint>
#include <string>

#include "qtx/source/StdCfgAttr.h"
#include "qtx2gui/source/regopts/ValueRange.h"

// Rules of the tracking sheet's pages over the values they store, with the pages' warnings (empty when the
// value is taken). The pages check what the user typed and a setup about to be recalled checks what it
// stores, through the same functions.

// The averaging page's record (an AvgExObj) is the section "AvgEx"; a fixed (simple) window (mode 1) of more
// than 16 samples is refused ("AvgEx.WinSize" in mode 1; the page bounds it from above only).
constexpr const char* AVG_EX_SECTION = "AvgEx";
constexpr int AVG_MAX_FIXED_WINDOW = 16;
constexpr int AVG_MODE_FIXED = 1;
extern const ValueRange AVG_FIXED_WINDOW;
std::string avgWindowRefusal(int mode, int64_t winSize);

// The trigger page: with the auto-reset of a continuous trigger, a maximum time to collect ("AboveThreshSec",
// seconds) of at least 2; at most 500 datasets kept from before the event.
constexpr int TRIGGER_MIN_AUTO_RESET_SEC = 2;
constexpr int TRIGGER_MAX_PRE_TRIGGER = 500;
// Both times of the trigger page at most TRIGGER_MAX_TIME_SEC: the post-trigger time ("BelowThreshSec",
// "Stop collecting below threshold after") goes to the receiver in milliseconds in a signed 32-bit field, and
// the scanner counts the maximum time to collect ("AboveThreshSec") in milliseconds too.
constexpr int TRIGGER_MAX_TIME_SEC = 2147483;
extern const RealRange AUTO_RESET_TIME;
std::string autoResetRefusal(bool autoReset, double aboveThreshSec);
// The maximum time to collect without the auto-reset, and the time to stop collecting below threshold.
extern const RealRange TRIGGER_COLLECT_TIME;
extern const RealRange TRIGGER_STOP_TIME;
// The page's warning for the first of the two times it refuses; empty when both are taken.
std::string triggerTimesRefusal(bool autoReset, double aboveThreshSec, double belowThreshSec);
// The level of each threshold condition ("Thresh1.Level" to "Thresh3.Level": voltage, current, delivered
// power) as the page's edits take it: no sign, 5 whole digits (6 for the power) and 3 decimals, kept as a
// float, so 0 to 100000 (1000000 for the power). The edits take no other, so the page warns of none.
extern const RealRange TRIGGER_LEVELS[3];
// "Pre-trigger datasets" of the trigger page ("PreTrigWin"): 0 to 500.
extern const ValueRange PRE_TRIGGER_DATASETS;
std::string preTriggerRefusal(int64_t datasets);

// The averaging page's moving window ("StdCfg.AvgWindow" of the tracking configuration): code 0 (none) to 7
// (2 to 128 samples), as its list offers.
extern const ValueRange AVG_MOVING_WINDOW;
// The averaging page's V/I noise threshold ("Threshold.AvgChangePerc", in tenths of a percent): its edit takes
// AVG_CHANGE_WHOLE_DIGITS whole digits and AVG_CHANGE_DECIMALS decimal without a sign, 0 to 999.9 %.
constexpr int AVG_CHANGE_WHOLE_DIGITS = 3;
constexpr int AVG_CHANGE_DECIMALS = 1;
extern const ValueRange AVG_CHANGE_THRESHOLD;

// The de-embedding page (its list in the section "DeeSegList", the user's segments also in the tracking
// configuration): at most 10 user segments, and a segment's length (cm), impedance (ohms) and velocity factor
// above 0. The page's fields take no less than 0.000001 (six decimals) and bound none of the three from
// above; a value that is not a finite float is refused.
constexpr const char* DEEMBED_LIST_SECTION = "DeeSegList";
constexpr int DEEMBED_MAX_USER_SEGMENTS = 10;
extern const ValueRange DEEMBED_USER_SEGMENTS;
extern const RealRange DEEMBED_LENGTH;
extern const RealRange DEEMBED_Z0;
extern const RealRange DEEMBED_VP;

// The trigger tool page: a step list that parseStepList does not take.
std::string stepListRefusal(const std::string& text);

// The frequency selection page. The standard tracking configuration is kept in the section "StdCfg".
constexpr const char* STD_CFG_SECTION = "StdCfg";
constexpr int STD_MAX_COMPONENTS = 12;
// What the page offers inside the configuration's text: the harmonics H1 to H5 of a fundamental, kept as the
// indexes 0 to 4 of its "HarmSel" list; nine groups of fundamentals ("ToneGroupNum" 0 to 8); and for each
// multi-level state a frame count of three digits.
constexpr int STD_MAX_HARMONIC_INDEX = 4;
constexpr int STD_NUM_TONE_GROUPS = 9;
constexpr int STATE_MAX_FRAMES = 999;
// A harmonic index of the "HarmSel" list of fundamental 1 to 3 (their names differ, so that a notice says
// which fundamental).
extern const ValueRange HARMONIC_INDEX[StdCfgAttr::MAX_FUNDAMENTALS];
constexpr int STD_MAX_IM_PRODUCTS = 6;
constexpr int STD_MAX_TOTAL_STATES = 48;
inline constexpr const char* FREQ_OUT_OF_RANGE_TEXT =
    "At least one frequency is out-of-range for the selected resolution. The invalid frequencies have been "
    "highlighted in the list on the right-hand side. Delete these frequencies or select a different resolution "
    "to continue.";
inline constexpr const char* MAX_INTERMODS_TEXT =
    "Max intermods (6) was exceeded. Please remove some intermods.";
// The limit in force is 48 total states; the text names 32, as the receiver's own message does.
inline constexpr const char* MAX_STATES_TEXT =
    "Max total states (32) was exceeded. Please remove some frequency components or reduce the number of states.";

// What a connected receiver allows the tracking pages: its frequency range held within 300000 to 253000000
// Hz, its frequency components at most 12, its minimum display data rate at least 2 ms.
struct TrackingLimits {
    uint32_t minHz = 300000;
    uint32_t maxHz = 253000000;
    int maxComponents = STD_MAX_COMPONENTS;
    int minDisplayRateMs = 2;
};
TrackingLimits trackingLimits(int64_t receiverMinFreq, int64_t receiverMaxFreq, int receiverMaxComponents,
                              int receiverMinDisplayRateMs);

// The page's check of the fundamentals (validateFundamentals) with the counts it shows, and the warning of a
// refused configuration (code not 0).
struct FundamentalsCheck {
    int code = 0;
    int tones = 0;
    int imProducts = 0;
    int records = 0;
    std::string text;
};
FundamentalsCheck checkFundamentals(const StdCfgAttr& attr, uint32_t minHz, uint32_t maxHz, int maxComponents,
                                    int maxIMProducts = STD_MAX_IM_PRODUCTS,
                                    int maxRecords = STD_MAX_TOTAL_STATES);

// The multi-level states of the frequency selection page, in microseconds: each state's delay at least 5 us
// after the end of the one before (the first at least 5 us), each duration at least 5 us and at least the
// widest detection filter delay of a multi-level fundamental, and a pulse period of 20 us to 1 s that holds
// every state. The times are as typed (the unit applied); each is kept as its whole microseconds
// (wholeMicroseconds), the later states and the period checked against those.
// The "Std Tracking Mode" dialog of a fundamental takes noise levels of at most 5 V and 0.1 A (compared in
// single precision, so the ends themselves are taken) and a pulse sync delay of at most 500000 us.
constexpr float TRACKING_MAX_V_NOISE = 5.0f;
constexpr float TRACKING_MAX_I_NOISE = 0.1f;
constexpr int TRACKING_MAX_SYNC_DELAY_US = 500000;
constexpr int STATE_MIN_US = 5;
constexpr int PULSE_MIN_PERIOD_US = 20;
constexpr int PULSE_MAX_PERIOD_US = 1000000;
struct StateTimes {
    int numStates = 1;  // 1 to 4
    double delayUs[StdCfgAttr::MAX_STATES] = {};
    double durationUs[StdCfgAttr::MAX_STATES] = {};
    double periodUs = 0;
};
// A typed time in whole microseconds, truncated after adding 1e-6 (so that "2.01" ms gives 2010 whatever the
// binary rounding).
int64_t wholeMicroseconds(double us);
// The delay in microseconds of detection filter `filter` (codes 0 to 3: 1 MHz, 100 kHz, 10 kHz, 1 kHz; any
// other code is that of 0).
int detFilterDelayUs(int filter);
// The widest filter delay of the configuration's multi-level fundamentals; -1 when none is multi-level (the
// states take no part then).
int multiLevelFilterDelayUs(const StdCfgAttr& attr);
std::string stateTimesRefusal(const StateTimes& times, int filterDelayUs);
// The display data rate in ms that multi-level states need: the states stored times their most frames times
// the pulse period, rounded (2 without a multi-level fundamental). The free run page keeps its rate within
// its range, so states needing more than its maximum are refused, with this text.
uint32_t multiLevelDisplayRateMs(const StdCfgAttr& attr);
std::string multiLevelRateRefusal(const StdCfgAttr& attr);
// The same rules over the states a configuration stores; empty without a multi-level fundamental.
std::string storedStatesRefusal(const StdCfgAttr& attr);

// The frequency selection page's warning (it does not refuse) when a threshold condition of the trigger names
// a frequency that is none of the fundamentals.
inline constexpr const char* TRIGGER_FREQS_TEXT =
    "Please reselect the trigger frequencies to match the configured fundamental frequencies.";
// Whether every threshold condition's frequency is 0 or one of the configuration's fundamentals.
class TriggerOpts;
bool triggerFreqsMatch(TriggerOpts& opts, const StdCfgAttr& attr);

// The free run page's values: "No. Datasets" ("NumSamples") 1 to 999999999 (its nine digits; a run of no
// dataset never ends as it shows), "Avg Power time" ("AvgPowerTime") 0 to 999 seconds (its three digits) and
// "Display Data Rate" ("DisplayDataRate") 2 to 600000 ms.
extern const ValueRange FREE_RUN_DATASETS;
extern const ValueRange FREE_RUN_AVG_POWER_TIME;
extern const ValueRange FREE_RUN_DISPLAY_RATE;
// The display data rate as the page corrects it (to a whole 1000 ms above 1000, a whole 100 ms from 101 to
// 1000, then into its range), and the page's refusal of a corrected rate below the receiver's minimum.
constexpr int FREE_RUN_MAX_DISPLAY_RATE_MS = 600000;
int normalizeDisplayDataRate(int rateMs);
int minDisplayRateMs(int receiverMinDisplayRateMs);
std::string displayRateRefusal(int rateMs, int minRateMs);
