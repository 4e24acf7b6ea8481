#pragma once

#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"

class SpectralOpts;

// The base of the spectral search pages: each holds one option record, loaded and saved by the sheet.
class CSweepPropPage : public CMyPropPage {
public:
    CSweepPropPage() = default;
    virtual SpectralOpts* getOpts() = 0;
};
