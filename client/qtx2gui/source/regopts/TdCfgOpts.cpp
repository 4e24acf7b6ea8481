#include "qtx2gui/source/regopts/TdCfgOpts.h"

#include <cstdlib>
#include <string>

#include "common/util/Properties.h"
#include "qtx2gui/source/regopts/TdRules.h"

namespace {
const char* const TD_CFG_SECTION = "TdCfgOpts";
}  // namespace

TdCfgOpts::TdCfgOpts() : SpectralOpts(TD_CFG_SECTION)
{
    TdCfgOpts::setDefaults();
}

void TdCfgOpts::setDefaults()
{
    tdCfg_.setDefaults();
    tdCfg_.setCont(1);
    tdCfg_.setTimeScale(DEFAULT_TIME_SCALE);
    tdCfg_.setTriggerDelay(DEFAULT_TRIGGER_DELAY);
}

void TdCfgOpts::load()
{
    clearOutOfRange();
    loadProperties(TD_CFG_SECTION);
    Properties* p_props = getProperties();
    tdCfg_.fromProps(p_props);
    // The configuration keeps its time scale within the range; the value is held as stored, so that one
    // outside is told.
    const auto stored = [p_props](const char* key) -> std::string {
        return p_props->getProperty(key, "").c_str();
    };
    if (const std::string text = stored("Td.TimeScale"); !text.empty())
        tdCfg_.setTimeScale(static_cast<int32_t>(
            holdInRange("Td.TimeScale", std::strtoll(text.c_str(), nullptr, 10), TD_TIME_SCALE)));
    tdCfg_.setTriggerDelay(static_cast<float>(
        holdInRange("Td.TriggerDelay", static_cast<double>(tdCfg_.getTriggerDelay()), TD_TRIGGER_DELAY)));
    TdFundamental fund;
    if (tdCfg_.getNumFundamentals() > 0 && tdCfg_.getFundamental(fund, 0)) {
        static const char* const KEYS[] = {"Td.Fund1.SettlingTime", "Td.Fund1.ExpireTime",
                                           "Td.Fund1.HoldoffTime"};
        uint32_t* const times[] = {&fund.settlingTime, &fund.expireTime, &fund.holdoffTime};
        for (int i = e_tdSettlingTime; i <= e_tdHoldoffTime; ++i) {
            const std::string text = stored(KEYS[i]);
            if (!text.empty())
                *times[i] = static_cast<uint32_t>(
                    holdInRange(KEYS[i], std::strtoll(text.c_str(), nullptr, 10), TD_TRIGGER_TIMES[i]));
        }
        // 0 is no fundamental: the page then asks for one.
        const std::string freqText = stored("Td.Fund1.Freq");
        if (const int64_t freq = std::strtoll(freqText.c_str(), nullptr, 10); freq != 0)
            fund.freq = static_cast<uint32_t>(holdInRange("Td.Fund1.Freq", freq, TD_FUNDAMENTAL_FREQ));
        tdCfg_.setFundamental(fund, 0);
    }
}

bool TdCfgOpts::save()
{
    tdCfg_.toProps(getProperties());
    return saveProperties(TD_CFG_SECTION);
}

void TdCfgOpts::copy(const TdCfgOpts& other)
{
    if (&other != this) {
        tdCfg_ = other.tdCfg_;
    }
}
