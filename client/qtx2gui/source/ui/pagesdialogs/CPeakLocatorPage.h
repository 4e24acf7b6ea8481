#pragma once

#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropPage.h"

// Of the spectral search sheet, the peak locator page (page 3): PeakLocatorOpts. No controls yet.
class CPeakLocatorPage : public CSweepPropPage {
public:
    CPeakLocatorPage() = default;

    SpectralOpts* getOpts() override { return &opts_; }
    PeakLocatorOpts* getPeakLocatorOpts() { return &opts_; }

private:
    PeakLocatorOpts opts_;
};
