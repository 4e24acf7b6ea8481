#include "qtx2gui/source/regopts/TrackingRules.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "qtx/source/StdCfgTones.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"

std::string avgWindowRefusal(int mode, int64_t winSize)
{
    if (mode != 1 || winSize <= AVG_MAX_FIXED_WINDOW)
        return {};
    char text[128];
    std::snprintf(text, sizeof(text), "The maximum window size is limited to %d.", AVG_MAX_FIXED_WINDOW);
    return text;
}

std::string stepListRefusal(const std::string& text)
{
    return isValidStepList(text.c_str()) ? std::string() : "Invalid step parameter list!";
}

TrackingLimits trackingLimits(int64_t receiverMinFreq, int64_t receiverMaxFreq, int receiverMaxComponents,
                              int receiverMinDisplayRateMs)
{
    TrackingLimits limits;
    limits.minHz = static_cast<uint32_t>(std::max<int64_t>(receiverMinFreq, QTX_BAND_MIN_HZ));
    limits.maxHz = static_cast<uint32_t>(std::clamp<int64_t>(receiverMaxFreq, 0, QTX_BAND_MAX_HZ));
    limits.maxComponents = std::min(receiverMaxComponents, STD_MAX_COMPONENTS);
    limits.minDisplayRateMs = minDisplayRateMs(receiverMinDisplayRateMs);
    return limits;
}

FundamentalsCheck checkFundamentals(const StdCfgAttr& attr, uint32_t minHz, uint32_t maxHz, int maxComponents,
                                    int maxIMProducts, int maxRecords)
{
    FundamentalsCheck check;
    check.code = validateFundamentals(attr, minHz, maxHz, maxComponents, maxIMProducts, maxRecords,
                                      check.tones, check.imProducts, check.records);
    switch (check.code) {
    case e_stdcfgValid:
        break;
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
    default:
        check.text = FREQ_OUT_OF_RANGE_TEXT;
        break;
    }
    return check;
}

int normalizeDisplayDataRate(int r)
{
    if (r > 1000 && r % 1000 != 0)
        r = static_cast<int>(std::min<int64_t>((static_cast<int64_t>(r) + 500) / 1000 * 1000,
                                               FREE_RUN_MAX_DISPLAY_RATE_MS + 1000));
    else if (r > 100 && r <= 1000 && r % 100 != 0)
        r = (r + 50) / 100 * 100;
    if (r < 2)
        r = 2;
    if (r > FREE_RUN_MAX_DISPLAY_RATE_MS)
        r = FREE_RUN_MAX_DISPLAY_RATE_MS;
    return r;
}

int minDisplayRateMs(int receiverMinDisplayRateMs)
{
    return std::max(receiverMinDisplayRateMs, 2);
}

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

std::string autoResetRefusal(bool autoReset, int64_t aboveThreshSec)
{
    if (!autoReset || aboveThreshSec >= TRIGGER_MIN_AUTO_RESET_SEC)
        return {};
    return "Require minimum 2 sec under reset continuous trigger time!";
}

std::string preTriggerRefusal(int64_t datasets)
{
    if (datasets <= TRIGGER_MAX_PRE_TRIGGER)
        return {};
    char text[200];
    std::snprintf(text, sizeof(text),
                  "The number of Pre-trigger datasets( %d )cannot be greater than ( %d ). ",
                  static_cast<int>(std::min<int64_t>(datasets, INT32_MAX)), TRIGGER_MAX_PRE_TRIGGER);
    return text;
}
