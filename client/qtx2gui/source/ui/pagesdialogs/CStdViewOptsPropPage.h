#pragma once

#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/source/ui/pagesdialogs/CViewOptsPropPage.h"

// The tracking view-option pages' base: a private copy of the capture's tracking configuration. Setting it
// only stores it for now.
class CStdViewOptsPropPage : public CViewOptsPropPage {
public:
    using CViewOptsPropPage::CViewOptsPropPage;

    virtual void setStdCfg(const StdCfgObj& cfg) { cfg_ = cfg; }
    StdCfgObj& getStdCfg() { return cfg_; }

private:
    StdCfgObj cfg_;
};
