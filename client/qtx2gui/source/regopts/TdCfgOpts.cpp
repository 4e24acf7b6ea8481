#include "qtx2gui/source/regopts/TdCfgOpts.h"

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
    loadProperties(TD_CFG_SECTION);
    tdCfg_.fromProps(getProperties());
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
