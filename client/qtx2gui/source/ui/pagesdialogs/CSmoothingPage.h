#pragma once

#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropPage.h"

// Of the spectral search sheet, the smoothing page (page 2): SmoothingOpts. No controls yet.
class CSmoothingPage : public CSweepPropPage {
public:
    CSmoothingPage() = default;

    SpectralOpts* getOpts() override { return &opts_; }
    SmoothingOpts* getSmoothingOpts() { return &opts_; }

private:
    SmoothingOpts opts_;
};
