#pragma once

#include "qtx2gui/qtxcomm/GUIArcCfgObj.h"
#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"

// The transient detection page: one per process, the sixth page of every tracking and sweep sheet,
// created by the connection manager's page factory. Holds its arc configuration ("ArcCfg") and the
// editable flag; no controls yet.
class CArcDetectPage : public CMyPropPage {
public:
    CArcDetectPage() = default;

    GUIArcCfgObj* getArcCfg() { return &arcCfg_; }
    // Reloads the configuration from the registry section "ArcCfg".
    void loadArcCfg();

private:
    GUIArcCfgObj arcCfg_;
};
