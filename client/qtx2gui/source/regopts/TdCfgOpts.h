#pragma once

#include "qtx/source/TdCfgObj.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"

struct StoredSection;

// The time-domain configuration as a property bag (section "TdCfgOpts"). Defaults: the TdCfgObj's own,
// then continuous capture, time scale 10000 us and trigger delay 50.0.
class TdCfgOpts : public SpectralOpts {
public:
    static constexpr int32_t DEFAULT_TIME_SCALE = 10000;
    static constexpr float DEFAULT_TRIGGER_DELAY = 50.0f;

    TdCfgOpts();

    // The values of the time-domain configuration's bag, with their ranges.
    static StoredSection storedValues();

    void setDefaults() override;
    void load() override;
    bool save() override;
    // Nothing for the record itself.
    virtual void copy(const TdCfgOpts& other);

    TdCfgObj& getTdCfgObj() { return tdCfg_; }

private:
    TdCfgObj tdCfg_;
};
