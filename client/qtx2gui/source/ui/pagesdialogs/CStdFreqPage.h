#pragma once

#include "qtx2gui/source/ui/pagesdialogs/CStdCfgPage.h"

// The frequency selection page (page 0 of the tracking sheet): fundamentals, harmonics and
// intermodulation products. Holds no controls yet; it edits the sheet's working configuration.
class CStdFreqPage : public CStdCfgPage {
public:
    explicit CStdFreqPage(StdCfgObj* p_cfg = nullptr) : CStdCfgPage(p_cfg) {}

    static int getNumFundamentals() { return s_numFundamentals; }
    static int getDataUpdateRate() { return s_dataUpdateRate; }

private:
    static inline int s_numFundamentals = 0;
    static inline int s_dataUpdateRate = 2;
};
