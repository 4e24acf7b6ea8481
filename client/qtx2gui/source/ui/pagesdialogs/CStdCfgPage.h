#pragma once

#include <cstdint>
#include <string>

#include "qtx/source/StdCfgAttr.h"
#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"

class StdCfgObj;

// The values of one line of the Active Measurements list.
struct ComponentLine {
    uint32_t fundamental = 0;  // Hz
    int harmIndex = 0;  // 0 for the fundamental's own line and its intermodulation lines
    int imOrder = 0;
    uint32_t component = 0;  // Hz
};

// The base of the pages that edit the sheet's working tracking configuration (`p_cfg`), with the line
// format of the frequency page's component list and the class-wide values that the frequency page
// publishes for the free-run and trigger pages. The class-wide values are shared by every document's
// pages and used on the GUI thread only.
class CStdCfgPage : public CMyPropPage {
public:
    CStdCfgPage() = default;
    explicit CStdCfgPage(StdCfgObj* cfg) : p_cfg(cfg) {}
    CStdCfgPage(StdCfgObj* cfg, UINT templateId, UINT captionId)
        : CMyPropPage(templateId, captionId), p_cfg(cfg)
    {}

    // MHz with 2 to 6 decimals and the user's decimal symbol, padded to six characters.
    static std::string formatFreqColumn(uint32_t hz);
    static std::string padLeft6(const std::string& text);
    static std::string formatComponentLine(uint32_t fundHz, int harmIndex, uint32_t partnerHz, int imOrder,
                                           const std::string& filterText, int measMode, int trackingMode,
                                           int viTrackSel);
    static ComponentLine parseComponentLine(const std::string& line);
    static uint32_t parseMHz(const std::string& text);
    // The index of the first fundamental of that frequency (its record copied into `out`), or -1 (also
    // for 0 Hz).
    static int findFundamental(StdFundamental& out, StdCfgObj& cfg, uint32_t hz);

    static int getNumTones() { return numTones_; }
    static void setNumTones(int tones) { numTones_ = tones; }
    // 0 for an index outside 0 to 2.
    static uint32_t getFundamentalFreq(int index);
    static void setFundamentalFreq(int index, uint32_t hz);

    StdCfgObj* p_cfg = nullptr;

private:
    static inline int numTones_ = 1;
    static inline uint32_t fundamentalFreqs_[StdCfgAttr::MAX_FUNDAMENTALS] = {};
};
