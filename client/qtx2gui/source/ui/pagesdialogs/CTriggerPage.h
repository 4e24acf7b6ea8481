#pragma once

#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"

// The trigger page (page 4 of the tracking sheet): its TriggerOpts record ("TriggerOpts"). Holds no
// controls yet.
class CTriggerPage : public CMyPropPage {
public:
    CTriggerPage() = default;

    TriggerOpts* getTriggerOpts() { return &opts_; }
    TriggerOpts* getOptsPtr() { return &opts_; }
    void reload() override { opts_.load(); }

private:
    TriggerOpts opts_;
};
