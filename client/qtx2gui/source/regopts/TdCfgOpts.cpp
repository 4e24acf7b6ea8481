/*
 * Carries the time-domain configuration between its property bag and tdCfg_, the object that
 * getTdCfgObj hands out. load reads the bag into tdCfg_ and then goes over the time scale, the
 * trigger delay and the first fundamental once more, holding each to its range from TdRules; save
 * goes the other way. storedValues describes the same keys with their ranges. The bag follows a
 * change of tdCfg_ when save writes it, so the two can differ in between.
 */
#include "qtx2gui/source/regopts/TdCfgOpts.h"

#include <cstdlib>
#include <string>

#include "common/util/Properties.h"
#include "qtx2gui/source/regopts/StoredValues.h"
#include "qtx2gui/source/regopts/TdRules.h"

namespace {
// One name for the constructor, load, save and storedValues, so that the ranges are described
// under the section the values are kept in.
const char* const TD_CFG_SECTION = "TdCfgOpts";
}  // namespace

TdCfgOpts::TdCfgOpts() : SpectralOpts(TD_CFG_SECTION)
{
    // A virtual call in a constructor does not reach an override further down; the qualified name
    // makes plain that this class's defaults are set. tdCfg_ is already constructed here.
    TdCfgOpts::setDefaults();
}

void TdCfgOpts::setDefaults()
{
    // Comes first: the three settings below replace some of the object's own defaults and would be
    // lost if this ran after them.
    tdCfg_.setDefaults();
    tdCfg_.setCont(1);
    tdCfg_.setTimeScale(DEFAULT_TIME_SCALE);
    tdCfg_.setTriggerDelay(DEFAULT_TRIGGER_DELAY);
}

// Reads the values in two passes: fromProps takes the whole bag, then single keys are read again
// as text, so that holdInRange gets the number as it was written and not as tdCfg_ keeps it.
void TdCfgOpts::load()
{
    clearOutOfRange();
    loadProperties(TD_CFG_SECTION);
    Properties* p_props = getProperties();
    // Works on the bag before fromProps reads it, so it has to stay between loadProperties and
    // fromProps.
    holdBagRanges(*p_props);
    tdCfg_.fromProps(p_props);
    // The configuration keeps its time scale within the range; the value is held as stored, so that one
    // outside is told.
    const auto stored = [p_props](const char* key) -> std::string {
        // The text is copied into the returned string, so it outlives the property value it came
        // from. A missing key reads as empty.
        return p_props->getProperty(key, "").c_str();
    };
    // Empty text keeps what fromProps set. The number is parsed in 64 bits and narrowed after
    // holdInRange: a stored 5000000000 would turn into 705032704 if it were cut to 32 bits first.
    if (const std::string text = stored("Td.TimeScale"); !text.empty())
        tdCfg_.setTimeScale(static_cast<int32_t>(
            holdInRange("Td.TimeScale", std::strtoll(text.c_str(), nullptr, 10), TD_TIME_SCALE)));
    tdCfg_.setTriggerDelay(static_cast<float>(
        holdInRange("Td.TriggerDelay", static_cast<double>(tdCfg_.getTriggerDelay()), TD_TRIGGER_DELAY)));
    TdFundamental fund;
    // fund is a working copy of the first fundamental. With none configured, its keys are not
    // looked at.
    if (tdCfg_.getNumFundamentals() > 0 && tdCfg_.getFundamental(fund, 0)) {
        // KEYS, times and TD_TRIGGER_TIMES share one index, the TdTriggerTime values 0 to 2, so a
        // change of order in one needs the same change in the others.
        static const char* const KEYS[] = {"Td.Fund1.SettlingTime", "Td.Fund1.ExpireTime",
                                           "Td.Fund1.HoldoffTime"};
        uint32_t* const times[] = {&fund.settlingTime, &fund.expireTime, &fund.holdoffTime};
        for (int i = e_tdSettlingTime; i <= e_tdHoldoffTime; ++i) {
            const std::string text = stored(KEYS[i]);
            // Held as a signed number before the cast: a stored -1 cast first would become
            // 4294967295.
            if (!text.empty())
                *times[i] = static_cast<uint32_t>(
                    holdInRange(KEYS[i], std::strtoll(text.c_str(), nullptr, 10), TD_TRIGGER_TIMES[i]));
        }
        // 0 is no fundamental: the page then asks for one.
        const std::string freqText = stored("Td.Fund1.Freq");
        // A missing key, a text without a number and a stored 0 all parse to 0 and leave the
        // frequency that fromProps gave.
        if (const int64_t freq = std::strtoll(freqText.c_str(), nullptr, 10); freq != 0)
            fund.freq = static_cast<uint32_t>(holdInRange("Td.Fund1.Freq", freq, TD_FUNDAMENTAL_FREQ));
        // Puts the changed copy back; without this the held times and frequency would not reach
        // tdCfg_.
        tdCfg_.setFundamental(fund, 0);
    }
    // A second bag takes the values as tdCfg_ now holds them, because toProps on the object's own
    // bag would write over what was loaded. It is filled after the last change to tdCfg_.
    Properties after;
    tdCfg_.toProps(&after);
    noteTakenFrom(after);
}

bool TdCfgOpts::save()
{
    tdCfg_.toProps(getProperties());
    return saveProperties(TD_CFG_SECTION);
}

// Takes over the configuration but not the property bag, which gets the copied values at the next
// save.
void TdCfgOpts::copy(const TdCfgOpts& other)
{
    if (&other != this) {
        tdCfg_ = other.tdCfg_;
    }
}

StoredSection TdCfgOpts::storedValues()
{
    // What the configuration and the receiver take where no page edits the value: bytes for the formats, the
    // trigger type and the polarity; a point count within the plot's; at most TD_MAX_FUNDAMENTALS fundamentals,
    // each a frequency (0 none) and two thresholds; an averaging factor not below 0.
    static const ValueRange BYTE{"Time Domain Measurement", "format code", 0, 255, betweenWarning};
    static const ValueRange TYPE{"Time Domain Trigger", "trigger type", 0, 255, betweenWarning};
    static const ValueRange POLARITY{"Time Domain Trigger", "trigger polarity", 0, 255, betweenWarning};
    static const ValueRange POINTS{"Time Domain Measurement", "number of points", TD_MIN_POINTS,
                                   TD_MAX_POINTS, betweenWarning};
    static const ValueRange FUNDS{"Time Domain Measurement", "number of fundamentals", 0, TD_MAX_FUNDAMENTALS,
                                  betweenWarning};
    // Starts at 0 and not at TD_MIN_FUND_HZ, because 0 is stored for no fundamental. load holds a
    // nonzero first fundamental to the narrower TD_FUNDAMENTAL_FREQ.
    static const ValueRange FREQ{"Time Domain Measurement", "fundamental frequency in Hz", 0, TD_MAX_FUND_HZ,
                                 betweenWarning};
    static const RealRange THRESHOLD{"Time Domain Trigger", "trigger threshold", -REAL_NO_MAX, REAL_NO_MAX,
                                     betweenWarning};
    static const RealRange FACTOR{"Time Domain Measurement", "averaging factor", 0, REAL_NO_MAX,
                                  betweenWarning};
    // The time scale, the trigger delay and the three trigger times use the very ranges that load
    // holds them to, so a changed bound in TdRules reaches both.
    return {TD_CFG_SECTION,
            true,
            {},
            {wholeValue("Td.TimeScale", TD_TIME_SCALE), realValue("Td.TriggerDelay", TD_TRIGGER_DELAY),
             wholeValue("Td.Fmt#", BYTE), wholeValue("Td.TriggerType", TYPE),
             flagValue("Td.IsCont", "Time Domain Measurement", "continuous capture"),
             flagValue("Td.IsAvg", "Time Domain Measurement", "averaging"), realValue("Td.AvgFactor", FACTOR),
             wholeValue("Td.NumPts", POINTS), wholeValue("Td.Fund.NumberOf", FUNDS),
             wholeValue("Td.Fund#.Freq", FREQ), wholeValue("Td.Fund#.Polarity", POLARITY),
             realValue("Td.Fund#.UpperThreshold", THRESHOLD), realValue("Td.Fund#.LowerThreshold", THRESHOLD),
             wholeValue("Td.Fund#.SettlingTime", TD_TRIGGER_TIMES[e_tdSettlingTime]),
             wholeValue("Td.Fund#.ExpireTime", TD_TRIGGER_TIMES[e_tdExpireTime]),
             wholeValue("Td.Fund#.HoldoffTime", TD_TRIGGER_TIMES[e_tdHoldoffTime])}};
}
