#pragma once

#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropPage.h"

// Of the spectral search sheet, the sweep averaging page (page 1): SweepAvgOpts. No controls yet.
class CSweepAvgPage : public CSweepPropPage {
public:
    CSweepAvgPage() = default;

    SpectralOpts* getOpts() override { return &opts_; }
    SweepAvgOpts* getSweepAvgOpts() { return &opts_; }

private:
    SweepAvgOpts opts_;
};
