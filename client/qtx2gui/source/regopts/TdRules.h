#pragma once

#include <cstdint>
#include <string>

#include "qtx/source/TdCfgObj.h"
#include "qtx2gui/source/regopts/ValueRange.h"

class TdCfgOpts;

// The rules of the time-domain view option pages over the time-domain options, with the pages' warnings
// (empty when the value is taken). The pages check what the user typed and a setup about to be recalled
// checks what it stores, through the same functions.

// The measurement page: a time scale ("Td.TimeScale") of 10 to 10000 microseconds.
extern const ValueRange TD_TIME_SCALE;
std::string tdTimeScaleRefusal(int64_t timeScaleUs);

// The trigger page: the settling, expire and hold-off times of the fundamental at most 1000000
// microseconds, the pre-trigger delay from 5 to 95 percent.
constexpr uint32_t TD_MAX_TRIGGER_TIME_US = 1000000;
constexpr float TD_MIN_TRIGGER_DELAY = 5.0f;
constexpr float TD_MAX_TRIGGER_DELAY = 95.0f;
enum TdTriggerTime { e_tdSettlingTime = 0, e_tdExpireTime, e_tdHoldoffTime };
// The page's warning names the value and its range; the page adds that it puts the default in the value's
// field, which a recalled setup's refusal does not say.
// The range of each time, by TdTriggerTime ("Td.Fund1.SettlingTime", ".ExpireTime", ".HoldoffTime"), and of
// the pre-trigger delay ("Td.TriggerDelay").
extern const ValueRange TD_TRIGGER_TIMES[3];
extern const RealRange TD_TRIGGER_DELAY;
std::string tdTriggerTimeRefusal(TdTriggerTime which, uint32_t us);
std::string tdTriggerDelayRefusal(float percent);

// The measurement page: a fundamental frequency ("Td.Fund1.Freq"; 0 is none) within the receiver's frequency
// range, which the page shows beside it: TD_FUNDAMENTAL_FREQ without a receiver, held within 300000 to
// 253000000 Hz.
constexpr int64_t TD_MIN_FUND_HZ = 300000;
constexpr int64_t TD_MAX_FUND_HZ = 253000000;
ValueRange tdFundamentalRange(int64_t minHz, int64_t maxHz);
extern const ValueRange TD_FUNDAMENTAL_FREQ;
