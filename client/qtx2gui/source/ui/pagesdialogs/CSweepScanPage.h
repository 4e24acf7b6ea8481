#pragma once

#include <cstdint>
#include <string>

#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/regopts/SweepRules.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropPage.h"

// The unit a step is shown in (0 MHz, 1 kHz, 2 Hz): by its decimal magnitude, Hz for 0.
int sweepStepUnit(uint32_t stepHz);
// The step's text in that unit (0 to 6 decimals, the user's decimal symbol); "0" for 0.
std::string sweepStepText(uint32_t stepHz, int unit);

// The "Sweep" page (template 139), the first page of the spectral search sheet: start, stop, step or
// point count, linear or logarithmic stepping, continuous sweeping and the detection filter.
class CSweepScanPage : public CSweepPropPage {
public:
    static constexpr UINT IDD = 139;
    static constexpr uint32_t MIN_STEP_HZ = SWEEP_MIN_STEP;
    static constexpr uint32_t MAX_STEP_HZ = SWEEP_MAX_STEP;
    enum {
        IDC_STEP_MODE = 1163,
        IDC_NUM_PTS = 1065,
        IDC_FIXED = 1083,
        IDC_START = 1062,
        IDC_START_UNIT = 1164,
        IDC_STOP = 1063,
        IDC_STOP_UNIT = 1165,
        IDC_STEP = 1064,
        IDC_STEP_LABEL = 1261,
        IDC_STEP_UNIT = 1167,
        IDC_DET_FILTER = 1169,
        IDC_CONTINUOUS = 1081,
        IDC_MIN_FREQ = 1306,
        IDC_MAX_FREQ = 1305,
        IDC_DEFAULTS = 1254
    };

    CSweepScanPage();
    SweepCfgOpts* getSweepCfgOpts() { return &opts_; }

    void setLimits(const ReceiverLimits& limits) override;
    CWnd* validate() override;
    BOOL apply() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void fillControls(SweepCfgOpts& opts);
    void storeControls(SweepCfgOpts& opts);
    void showStep(uint32_t stepHz);
    // The page writes an edit: the change is not the user's.
    void setText(int id, const std::string& text);
    bool isLinear() const;
    uint32_t readMHz(int id) const;
    uint32_t readStep() const;
    int readCount() const;
    // The points of the sweep the stored controls describe, as the page's rules check them: the typed count
    // in the logarithmic mode, else the count start, stop and step give (fixed, the step the typed count
    // makes: fixedSweepPoints).
    int64_t sweepCount(SweepCfgOpts& opts) const;
    void onStartStopKillFocus();
    void recomputeCount();
    void deriveStepFromCount();
    void onStepModeChange();

    SweepCfgOpts opts_;
    SweepFreqRange range_;
    bool pageWriting_ = false;
    bool countTyped_ = false;
    // Seven digits: the largest linear count (0.3 to 253 MHz in 60 Hz steps, 4211667) shows whole.
    CNumericEdit numPts_{-7, 0};
    CNumericEdit start_{-6, 6};
    CNumericEdit stop_{-6, 6};
    CNumericEdit step_{-6, 6};
    CComboBox stepMode_;
    CComboBox startUnit_;
    CComboBox stopUnit_;
    CComboBox stepUnit_;
    CComboBox detFilter_;
};
