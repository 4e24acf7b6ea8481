#pragma once

#include "qtx2gui/source/regopts/TdRules.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"
#include "qtx2gui/source/ui/pagesdialogs/CViewOptsPropPage.h"

#include <cstdint>

// The time-domain trigger page (dialog 203): source and edge (type = edge * 4 + source), the two
// thresholds, the pre-trigger share and the settling, expire and hold-off times of fundamental 0,
// all kept in the "TdCfgOpts" record. Times show in milliseconds or microseconds as chosen.
class CTimeDomainTrigPage : public CTdViewOptsPropPage {
public:
    static constexpr UINT IDD = 203;
    static constexpr uint32_t MAX_TIME = TD_MAX_TRIGGER_TIME_US;  // us
    static constexpr float MIN_DELAY = TD_MIN_TRIGGER_DELAY;
    static constexpr float MAX_DELAY = TD_MAX_TRIGGER_DELAY;

    CTimeDomainTrigPage();

    BOOL apply() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    // Tests read the state through a peer of their own.
    friend struct DialogPeer;

    // The four range checks on cfg's fundamental 0 and delay, in order; each failure shows its
    // message and puts the default into cfg and (when the controls exist) into its edit.
    bool checkConfig(TdCfgObj& cfg);
    void showConfig();
    int composedType() const;
    void applyUnitRule(int type);
    void applyEnableRule(int type);
    void showTime(int editId, int unitId, uint32_t micros);
    uint32_t readTime(int editId, int unitId) const;

    TdCfgObj workCfg_;
    CNumericEdit delayEdit_;
    CNumericEdit upperEdit_;
    CNumericEdit lowerEdit_;
    CNumericEdit timeEdit_[3];
};
