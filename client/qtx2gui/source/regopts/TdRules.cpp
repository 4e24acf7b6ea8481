#include "qtx2gui/source/regopts/TdRules.h"

#include <cstdio>
#include <cstdlib>

#include "common/util/Properties.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"

std::string tdTimeScaleRefusal(int64_t us)
{
    if (us >= TD_MIN_TIMESCALE && us <= TD_MAX_TIMESCALE)
        return {};
    char text[256];
    std::snprintf(text, sizeof text,
                  "The time scale  (%d microseconds) must be in the time scale range( %s microseconds,  %s "
                  "milliseconds).",
                  static_cast<int>(us), StringUtil::formatDouble(TD_MIN_TIMESCALE, 0, 6).c_str(),
                  StringUtil::formatDouble(TD_MAX_TIMESCALE / 1000.0, 0, 6).c_str());
    return text;
}

std::string tdTriggerTimeRefusal(TdTriggerTime which, uint32_t us)
{
    if (us <= TD_MAX_TRIGGER_TIME_US)
        return {};
    static const char* const NAMES[] = {"settling", "expire", "holdoff"};
    char text[256];
    std::snprintf(
        text, sizeof text,
        "The %s time (%d) is out of range:\n must (%d - %d microSeconds).\nThe default value will be "
        "used.",
        NAMES[which], static_cast<int>(us), 0, static_cast<int>(TD_MAX_TRIGGER_TIME_US));
    return text;
}

std::string tdTriggerDelayRefusal(float percent)
{
    if (percent >= TD_MIN_TRIGGER_DELAY && percent <= TD_MAX_TRIGGER_DELAY)
        return {};
    char text[256];
    std::snprintf(
        text, sizeof text,
        "The pre-trigger delay (%3.2f percent) is out of range:\n must (%3.2f - %3.2f percent).\nThe "
        "default value will be used.",
        static_cast<double>(percent), static_cast<double>(TD_MIN_TRIGGER_DELAY),
        static_cast<double>(TD_MAX_TRIGGER_DELAY));
    return text;
}

std::string tdRefusal(TdCfgOpts& opts)
{
    Properties* p_props = opts.getProperties();
    const std::string stored = p_props->getProperty("Td.TimeScale", "").c_str();
    TdCfgObj& cfg = opts.getTdCfgObj();
    const int64_t timeScale = stored.empty() ? cfg.getTimeScale() : std::strtoll(stored.c_str(), nullptr, 10);
    if (std::string text = tdTimeScaleRefusal(timeScale); !text.empty())
        return text;
    TdFundamental fund;
    if (cfg.getNumFundamentals() > 0 && cfg.getFundamental(fund, 0)) {
        const uint32_t times[] = {fund.settlingTime, fund.expireTime, fund.holdoffTime};
        for (int i = e_tdSettlingTime; i <= e_tdHoldoffTime; ++i) {
            if (std::string text = tdTriggerTimeRefusal(static_cast<TdTriggerTime>(i), times[i]);
                !text.empty())
                return text;
        }
    }
    return tdTriggerDelayRefusal(cfg.getTriggerDelay());
}
