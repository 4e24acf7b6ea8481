#pragma once

#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"

// The free run page (page 3 of the tracking sheet): its FreeRunOpts record ("FreeRunOpts"). Holds no
// controls yet.
class CFreeRunPage : public CMyPropPage {
public:
    CFreeRunPage() = default;

    FreeRunOpts getOpts() const { return FreeRunOpts(opts_); }
    FreeRunOpts* getOptsPtr() { return &opts_; }
    void setOpts(const FreeRunOpts& opts) { opts_.copy(opts); }
    // Reloads the record from the registry.
    void reload() override { opts_.load(); }

private:
    FreeRunOpts opts_;
};
