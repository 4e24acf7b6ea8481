#pragma once

#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"

#include <cstdint>

class StdCfgObj;

// The base of the pages that edit the tracking sheet's working configuration, and the class-wide values
// the frequency page publishes for the free-run and trigger pages. For now it keeps the configuration's
// address and the published values; the pages' controls come later.
class CStdCfgPage : public CMyPropPage {
public:
    CStdCfgPage() = default;
    explicit CStdCfgPage(StdCfgObj* p_cfg) : p_cfg(p_cfg) {}
    CStdCfgPage(StdCfgObj* p_cfg, UINT templateId, UINT captionId)
        : CMyPropPage(templateId, captionId), p_cfg(p_cfg)
    {}

    // The tone count of the last applied tracking configuration (1 at start).
    static int getNumTones() { return s_numTones; }
    static void setNumTones(int n) { s_numTones = n; }
    // The fundamentals last listed; 0 for an index above 2.
    static uint32_t getFundamentalFreq(int index);

protected:
    StdCfgObj* p_cfg = nullptr;
    static inline int s_numTones = 1;
    static inline uint32_t s_fundFreqs[3] = {0, 0, 0};
};
