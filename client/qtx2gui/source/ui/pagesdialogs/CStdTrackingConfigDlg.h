#pragma once

#include <cstdint>
#include <string>

#include "qtx2gui/platform/window/CDialog.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"

// The record the frequency page exchanges with the tracking dialog, copied in and out whole.
struct StdTrackingRec {
    uint32_t freq = 0;  // Hz
    int32_t measMode = 0;  // 0 CW, 1 pulse, 2 multi-level
    uint32_t stateFreq[4] = {};  // Hz
    uint32_t minFreq = 0;  // lowest allowed state frequency, Hz
    uint32_t maxFreq = 0;  // highest allowed state frequency, Hz
    int32_t numStates = 1;  // 1 to 4, used in multi-level mode
    int32_t trackingMode = 0;  // 0 fixed, 1 tracking
    int32_t viTrackSel = 0;  // 0 auto, 1 voltage, 2 current
    float vNoiseLevel = 0.0f;  // V
    float iNoiseLevel = 0.0f;  // A
    uint32_t syncDelay = 0;  // pulse synchronisation delay, us
};
static_assert(sizeof(StdTrackingRec) == 56, "the tracking record is 56 bytes");

// The values of the dialog's controls that the record check reads.
struct StdTrackingInputs {
    double vNoise = 0;
    double iNoise = 0;
    double syncDelay = 0;  // in the unit of syncUnit
    int syncUnit = 0;  // 0 us, 1 ms, 2 s
    int measMode = 0;
    int trackingMode = 0;
    int viTrackSel = 0;
    std::string stateFreqText[4];  // MHz
};

// The modal "Std Tracking Mode" dialog: measurement mode, tracking, noise levels, pulse sync delay and
// state frequencies of one fundamental. It works on its own copy of the record.
class CStdTrackingConfigDlg : public CDialog {
public:
    static constexpr UINT IDD = 209;
    static constexpr float MAX_V_NOISE = TRACKING_MAX_V_NOISE;
    static constexpr float MAX_I_NOISE = TRACKING_MAX_I_NOISE;
    static constexpr double MAX_SYNC_DELAY_US = TRACKING_MAX_SYNC_DELAY_US;

    explicit CStdTrackingConfigDlg(CWnd* parent = nullptr);

    void setRecord(const StdTrackingRec& rec, BOOL editable);
    void getRecord(StdTrackingRec& out) const { out = rec_; }

    // The record check of Apply and OK over the controls' values: stores what it accepts into rec (values
    // stored before a later failure stay); FALSE with the error text in `message` on a refusal.
    static BOOL checkRecord(StdTrackingRec& rec, const StdTrackingInputs& in, std::string& message);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void refresh();
    StdTrackingInputs readInputs() const;
    // Typed noise levels, sync delay and state frequencies into the record, unchecked (a mode change
    // keeps them).
    void keepTypedValues();
    BOOL checkAndStore();
    int statesShown() const;

    StdTrackingRec rec_;
    BOOL editable_ = TRUE;
    CNumericEdit vNoise_{-4, 3};
    CNumericEdit iNoise_{-4, 3};
    CNumericEdit syncDelay_{-4, 3};
    CNumericEdit stateFreq_[4] = {{-6, 6}, {-6, 6}, {-6, 6}, {-6, 6}};
};
