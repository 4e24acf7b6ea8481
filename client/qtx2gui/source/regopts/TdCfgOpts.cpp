#include "qtx2gui/source/regopts/TdCfgOpts.h"

namespace {
const char* const SECTION = "TdCfgOpts";
}  // namespace

TdCfgOpts::TdCfgOpts() : SpectralOpts(SECTION)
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
    loadProperties(SECTION);
    tdCfg_.fromProps(getProperties());
}

bool TdCfgOpts::save()
{
    tdCfg_.toProps(getProperties());
    return saveProperties(SECTION);
}

void TdCfgOpts::copy(const TdCfgOpts& other)
{
    if (&other != this) {
        tdCfg_ = other.tdCfg_;
    }
}
