#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "qtx/source/TriggerObj.h"
#include "qtx2gui/platform/window/CButton.h"
#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"

class CDataExchange;

// One threshold condition on the trigger page: enable box, comparison (">", "<", "="), level and
// frequency ("ANY", then the fundamentals of the tracking configuration in MHz).
class ThreshCondCtrls {
public:
    static constexpr int MAX_FUNDAMENTALS = 3;

    // Binds the row's controls, fills the comparison list and the frequency list.
    void init(CButton* p_check, CComboBox* p_comp, CComboBox* p_freq, CNumericEdit* p_level, uint8_t units);
    void show(const ThresholdTrigger& cond);
    ThresholdTrigger read() const;
    // Rebuilds the frequency list from the fundamentals of now; the selection falls back to "ANY" when a
    // listed frequency changed or the selection is beyond the list.
    void refreshFreqs();

    CButton* p_checkThresh_ = nullptr;
    CComboBox* p_cbComp_ = nullptr;
    CComboBox* p_cbFreq_ = nullptr;
    CNumericEdit* p_txtLvl_ = nullptr;
    uint8_t units_ = 0;
    std::array<uint32_t, MAX_FUNDAMENTALS> freqs_{};
    int numFreqs_ = 0;

private:
    void fillFreqs();
};

// The fundamentals as the trigger page lists them: their count (0 to 3) and each frequency in Hz.
int triggerFundamentalCount();
uint32_t triggerFundamentalFreq(int index);
// A frequency in Hz as the frequency lists show it: MHz with 1 to 6 decimals.
std::string triggerFreqText(uint32_t freqHz);

// The "Trigger" page (template 134) of the tracking sheet: the triggered acquisition of TriggerOpts.
class CTriggerPage : public CMyPropPage {
public:
    static constexpr UINT IDD = 134;
    static constexpr int MAX_PRE_TRIGGER = TRIGGER_MAX_PRE_TRIGGER;
    enum {
        IDC_VOLT_EN = 1103,
        IDC_CURR_EN = 1104,
        IDC_PWR_EN = 1105,
        IDC_VOLT_COMP = 1090,
        IDC_CURR_COMP = 1092,
        IDC_PWR_COMP = 1094,
        IDC_VOLT_LEVEL = 1091,
        IDC_CURR_LEVEL = 1093,
        IDC_PWR_LEVEL = 1095,
        IDC_VOLT_FREQ = 1096,
        IDC_CURR_FREQ = 1098,
        IDC_PWR_FREQ = 1100,
        IDC_PRE_TRIGGER = 1097,
        IDC_CONTINUOUS = 1148,
        IDC_AUTO_RESET = 1265,
        IDC_ABOVE_SEC = 1107,
        IDC_BELOW_SEC = 1106
    };

    CTriggerPage();
    CTriggerPage(UINT templateId, UINT captionId);

    TriggerOpts* getTriggerOpts() { return &opts_; }
    TriggerOpts* getOptsPtr() { return &opts_; }
    // Loads the options; a stored value outside the page's range is taken as its bound and told once.
    void reload() override;

    // Copies the controls into the record; FALSE (warning shown, control focused) when one is refused.
    virtual BOOL storeControls();
    BOOL apply() override;
    CWnd* validate() override { return nullptr; }
    // Every check of storeControls before anything is stored: the auto-reset minimum and the receiver's times
    // (FALSE), and the pre-trigger count, which is not taken while the rest of the page is: warned, the edit
    // back to the count in effect, and a page changed in that count alone is left with nothing to apply.
    BOOL checkApply() override;
    BOOL OnSetActive() override;
    void setModified(BOOL modified) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnContinuousTrigger();

    TriggerOpts opts_;
    std::string invalidStepChars_;  // the characters the tool page's step edit refuses

private:
    void registerHandlers();
    // The maximum time to collect as typed; with auto-reset on and below 2 s: the warning, the edit showing the
    // time in effect (the record's, at least 2) and focused, and FALSE. `above`: the time the edit shows.
    BOOL checkAboveSec(int& above);
    // The two times within what the receiver's fields hold (`below` read here); the page's warning when not.
    BOOL checkReceiverTimes(int above, int& below);
    // The pre-trigger count as typed, when the page takes it; otherwise the warning, the edit showing the count
    // in effect, and FALSE.
    BOOL checkPreTrigger(int& preTrigger);

    // The page was changed in more than its pre-trigger count since it was last shown or applied.
    bool changedBesidesCount_ = false;

    std::array<ThreshCondCtrls, TriggerOpts::MAX_THRESHOLD_CONDS> rows_;
    std::array<CButton, 3> enables_;
    std::array<CComboBox, 3> comps_;
    std::array<CComboBox, 3> freqs_;
    CNumericEdit voltLevel_{-5, 3};
    CNumericEdit currLevel_{-5, 3};
    CNumericEdit pwrLevel_{-6, 3};
};
