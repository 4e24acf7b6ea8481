#pragma once

#include <cstdint>
#include <string>

#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/qtxcomm/GUIArcCfgObj.h"
#include "qtx2gui/source/regopts/ArcRules.h"
#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"

// The page's own arithmetic; its limits and rules are those of ArcRules.
namespace arcpage {
constexpr int BUFFER_SAMPLES = 2048;

// The number in its unit ("ns", "us", "ms"; any other index counts as ns), rounded to whole ns.
int64_t enteredTimeNs(double number, int unit);
// How a time goes into an edit with its unit combo: the largest unit in which it is at least 1 and shows
// exactly with the edit's 2 decimals and 4 whole digits; else below 1000 ns in ns, above 999999 ns in ms,
// otherwise in us (0 to 3 decimals).
void timeForEdit(int64_t ns, std::string& text, int& unit);
// "0 MHz", "%s GHz", "%s MHz", "%s kHz" of the sample frequency of a period.
std::string sampleFreqText(int64_t periodNs);
// The buffer split: "25% of data buffer post-trigger (51.2 us) and\r\n75% pre-trigger (153.6 us)".
std::string splitText(int64_t periodNs, double delayPercent);
}  // namespace arcpage

// The "Transient Detection" page (template 169): the receiver's transient detection and what the program
// does with detected transients ("ArcCfg"). One object for the process, the last page of every sheet.
class CArcDetectPage : public CMyPropPage {
public:
    static constexpr UINT IDD = 169;
    static constexpr UINT IDS_SELECT_FOLDER = 61287;
    enum {
        IDC_ENABLE = 1134,
        IDC_PERIOD = 1215,
        IDC_PERIOD_UNIT = 1245,
        IDC_SAMPLE_FREQ = 1166,
        IDC_PERIOD_LIMITS = 1167,
        IDC_WINDOW = 1216,
        IDC_WINDOW_UNIT = 1246,
        IDC_WINDOW_LIMITS = 1172,
        IDC_TRIG_DELAY = 1213,
        IDC_SPLIT = 1214,
        IDC_MIN_ADC = 1171,
        IDC_PWR_THRESHOLD = 1243,
        IDC_CHANNELS = 1244,
        IDC_REF_FREQ = 1247,
        IDC_ATTEN_IGNORE = 1136,
        IDC_RS232 = 1138,
        IDC_SAVE_DATA = 1135,
        IDC_POPUP = 1137,
        IDC_FOLDER = 1169,
        IDC_BROWSE = 1170
    };

    CArcDetectPage();

    // The stored configuration (what "ArcCfg" holds).
    GUIArcCfgObj* getArcCfg() { return &arcCfg_; }
    // Reloads the stored configuration from "ArcCfg".
    void loadArcCfg();

    CWnd* validate() override;
    BOOL apply() override;
    void setEditable(BOOL editable) override;
    void setLimits(const ReceiverLimits& limits) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    int64_t enteredPeriod() const;
    int64_t enteredWindow() const;
    int64_t currentMinPeriod() const;
    void showTime(int editId, CComboBox& unitCombo, int64_t ns);
    void refreshSampleFreq();
    void refreshSplit();
    void refreshLimitTexts();
    bool checkPeriod(bool withMessage);
    bool checkWindow(bool withMessage);
    void applyEnableRules();
    void onBrowse();

    GUIArcCfgObj arcCfg_;
    GUIArcCfgObj editCfg_;
    int64_t windowNs_ = 0;
    CNumericEdit period_{-4, 2};
    CNumericEdit window_{-4, 2};
    CNumericEdit trigDelay_{-3, 3};
    CNumericEdit minAdc_{-3, 3};
    CComboBox periodUnit_;
    CComboBox windowUnit_;
    CComboBox pwrThreshold_;
    CComboBox channels_;
    CComboBox refFreq_;
};
