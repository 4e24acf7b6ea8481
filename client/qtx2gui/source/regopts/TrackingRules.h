#pragma once

#include <cstdint>
#include <string>

#include "qtx/source/StdCfgAttr.h"

// Rules of the tracking sheet's pages over the values they store, with the pages' warnings (empty when the
// value is taken). The pages check what the user typed and a setup about to be recalled checks what it
// stores, through the same functions.

// The averaging page's record (an AvgExObj) is the section "AvgEx"; a fixed (simple) window (mode 1) of more
// than 16 samples is refused.
constexpr const char* AVG_EX_SECTION = "AvgEx";
constexpr int AVG_MAX_FIXED_WINDOW = 16;
std::string avgWindowRefusal(int mode, int64_t winSize);

// The trigger page: with the auto-reset of a continuous trigger, a maximum time to collect (whole seconds) of
// at least 2; at most 500 datasets kept from before the event.
constexpr int TRIGGER_MIN_AUTO_RESET_SEC = 2;
constexpr int TRIGGER_MAX_PRE_TRIGGER = 500;
std::string autoResetRefusal(bool autoReset, int64_t aboveThreshSec);
std::string preTriggerRefusal(int64_t datasets);

// The trigger tool page: a step list that parseStepList does not take.
std::string stepListRefusal(const std::string& text);

// The frequency selection page. The standard tracking configuration is kept in the section "StdCfg".
constexpr const char* STD_CFG_SECTION = "StdCfg";
constexpr int STD_MAX_COMPONENTS = 12;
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

// The free run page: the display data rate as the page corrects it (to a whole 1000 ms above 1000, a whole
// 100 ms from 101 to 1000, at least 2 and at most 600000), and the page's refusal of a corrected rate below
// the receiver's minimum.
constexpr int FREE_RUN_MAX_DISPLAY_RATE_MS = 600000;
int normalizeDisplayDataRate(int rateMs);
int minDisplayRateMs(int receiverMinDisplayRateMs);
std::string displayRateRefusal(int rateMs, int minRateMs);
