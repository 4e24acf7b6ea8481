#pragma once

#include "qtx2gui/source/regopts/SweepGraphOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropPage.h"

// Of the spectral search sheet, the graph options page (page 4): SweepGraphOpts. No controls yet.
class CSweepGraphPage : public CSweepPropPage {
public:
    CSweepGraphPage() = default;

    SpectralOpts* getOpts() override { return &opts_; }
    SweepGraphOpts* getSweepGraphOpts() { return &opts_; }

private:
    SweepGraphOpts opts_;
};
