#pragma once

#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CViewOptsPropPage.h"

// The time-domain view-option pages' base: a time-domain options record. Setting it only stores it for
// now.
class CTdViewOptsPropPage : public CViewOptsPropPage {
public:
    using CViewOptsPropPage::CViewOptsPropPage;

    virtual void setTdCfgOpts(const TdCfgOpts& opts) { opts_.copy(opts); }
    TdCfgOpts* getTdCfgOpts() { return &opts_; }

private:
    TdCfgOpts opts_;
};
