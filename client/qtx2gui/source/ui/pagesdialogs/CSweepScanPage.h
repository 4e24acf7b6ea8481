#pragma once

#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropPage.h"

// Of the spectral search sheet, the sweep page (page 0): SweepCfgOpts. No controls yet.
class CSweepScanPage : public CSweepPropPage {
public:
    CSweepScanPage() = default;

    SpectralOpts* getOpts() override { return &opts_; }
    SweepCfgOpts* getSweepCfgOpts() { return &opts_; }

private:
    SweepCfgOpts opts_;
};
