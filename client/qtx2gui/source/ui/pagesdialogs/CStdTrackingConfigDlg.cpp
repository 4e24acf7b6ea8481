/*
 * Runs the modal dialog that edits the tracking settings of one fundamental on a private record.
 * The caller hands the record in with setRecord() before the dialog opens, because OnInitDialog()
 * fills the controls from it. A change of measurement or tracking mode saves the typed values
 * unchecked, stores the new mode and redraws the controls from the record. Apply and OK instead
 * read the controls into a plain struct and pass it through the static checkRecord(), which
 * applies the limits and touches no window. getRecord() then hands the result back.
 */
#include "qtx2gui/source/ui/pagesdialogs/CStdTrackingConfigDlg.h"

#include <algorithm>
#include <cstdio>

#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/ui/pagesdialogs/StdFreqRules.h"
#include "ui_StdTrackingConfigDlg.h"

QTX_DIALOG_TEMPLATE(CStdTrackingConfigDlg::IDD, Ui::StdTrackingConfigDlg)

namespace {

enum : int {
    IDC_FUND_TEXT = 1280,
    IDC_RANGE_TEXT = 1414,
    IDC_MEAS_MODE = 1415,
    IDC_TRACKING_MODE = 1412,
    IDC_VI_TRACKING = 1413,
    IDC_V_NOISE = 1410,
    IDC_I_NOISE = 1416,
    IDC_SYNC_DELAY = 1417,
    IDC_SYNC_UNIT = 1418,
    IDC_SYNC_LABEL = 1419,
    // The three state ids are the bases of runs of four controls, addressed as base + i: state 3
    // uses field 1403, label 1399 and MHz text 1407. New ids must keep clear of these runs.
    IDC_STATE_FREQ1 = 1401,
    IDC_STATE_LABEL1 = 1397,
    IDC_STATE_MHZ1 = 1405,
    IDC_APPLY = 1411
};

std::string mhzText(uint32_t hz)
{
    return StringUtil::formatFreq(hz, StringUtil::e_funitsMHz, 1, 6, true);
}

std::string format(const char* fmt, auto... args)
{
    char buf[512];
    std::snprintf(buf, sizeof(buf), fmt, args...);
    return buf;
}

void fillCombo(CComboBox* combo, std::initializer_list<const char*> texts)
{
    combo->ResetContent();
    for (const char* t : texts)
        combo->AddString(t);
    combo->SetCurSel(0);
}

}  // namespace

CStdTrackingConfigDlg::CStdTrackingConfigDlg(CWnd* parent) : CDialog(IDD, parent)
{
    onControl(IDC_MEAS_MODE, CBN_SELCHANGE, [this] {
        // The typed values are saved while the record still holds the old mode, because
        // statesShown() decides from it how many frequency fields to read. Leaving multi-level
        // with three states saves three frequencies; with the new mode stored first, just one
        // would be kept.
        keepTypedValues();
        rec_.measMode = static_cast<CComboBox*>(GetDlgItem(IDC_MEAS_MODE))->GetCurSel();
        refresh();
    });
    onControl(IDC_TRACKING_MODE, CBN_SELCHANGE, [this] {
        keepTypedValues();
        rec_.trackingMode = static_cast<CComboBox*>(GetDlgItem(IDC_TRACKING_MODE))->GetCurSel();
        refresh();
    });
    // This choice needs no refresh(), so texts being typed stay in their controls and need no
    // saving first.
    onControl(IDC_VI_TRACKING, CBN_SELCHANGE, [this] {
        rec_.viTrackSel = static_cast<CComboBox*>(GetDlgItem(IDC_VI_TRACKING))->GetCurSel();
    });
    onCommand(IDC_APPLY, [this] { checkAndStore(); });
}

void CStdTrackingConfigDlg::setRecord(const StdTrackingRec& rec, BOOL editable)
{
    rec_ = rec;
    editable_ = editable;
}

BOOL CStdTrackingConfigDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    vNoise_.SubclassDlgItem(IDC_V_NOISE, this);
    iNoise_.SubclassDlgItem(IDC_I_NOISE, this);
    syncDelay_.SubclassDlgItem(IDC_SYNC_DELAY, this);
    for (int i = 0; i < 4; ++i)
        stateFreq_[i].SubclassDlgItem(static_cast<UINT>(IDC_STATE_FREQ1 + i), this);
    fillCombo(static_cast<CComboBox*>(GetDlgItem(IDC_SYNC_UNIT)), {"us", "ms", "s"});
    // The order of the entries is the record's coding: the list index goes into measMode,
    // trackingMode and viTrackSel unchanged, so entry 2, Multi-Level, is measMode 2.
    fillCombo(static_cast<CComboBox*>(GetDlgItem(IDC_MEAS_MODE)), {"CW", "Pulse", "Multi-Level"});
    fillCombo(static_cast<CComboBox*>(GetDlgItem(IDC_TRACKING_MODE)),
              {"Fixed Frequency", "Tracking Frequency"});
    fillCombo(static_cast<CComboBox*>(GetDlgItem(IDC_VI_TRACKING)),
              {"Auto Tracking", "V Tracking", "I Tracking"});
    SetDlgItemText(IDC_FUND_TEXT, format("Fundamental frequency: %s MHz\n", mhzText(rec_.freq).c_str()));
    // The record's modes replace the first entries chosen by fillCombo() before refresh() runs,
    // because refresh() copies the mode selections back into the record and would otherwise reset
    // them to 0.
    static_cast<CComboBox*>(GetDlgItem(IDC_TRACKING_MODE))->SetCurSel(rec_.trackingMode);
    static_cast<CComboBox*>(GetDlgItem(IDC_MEAS_MODE))->SetCurSel(rec_.measMode);
    static_cast<CComboBox*>(GetDlgItem(IDC_VI_TRACKING))->SetCurSel(rec_.viTrackSel);
    SetDlgItemText(IDC_RANGE_TEXT, format("Minimum frequency: %3.2f MHz\n\nMaximum frequency: %3.2f MHz",
                                          rec_.minFreq / 1000000.0, rec_.maxFreq / 1000000.0));
    refresh();
    return TRUE;
}

// Multi-level mode shows the record's state count limited to 1 to 4, so a count of 0 gives one
// field and 6 gives four; the other modes have one frequency.
int CStdTrackingConfigDlg::statesShown() const
{
    return rec_.measMode == 2 ? std::max(1, std::min<int>(rec_.numStates, 4)) : 1;
}

void CStdTrackingConfigDlg::refresh()
{
    const BOOL on = editable_;
    const int m = statesShown();
    for (int id : {IDC_MEAS_MODE, IDC_TRACKING_MODE, IDC_V_NOISE, IDC_I_NOISE})
        GetDlgItem(id)->EnableWindow(on);
    for (int i = 0; i < 4; ++i)
        for (int id : {IDC_STATE_FREQ1 + i, IDC_STATE_LABEL1 + i, IDC_STATE_MHZ1 + i})
            GetDlgItem(id)->EnableWindow(on && i < m);
    GetDlgItem(IDC_VI_TRACKING)->EnableWindow(on && rec_.trackingMode == 1);
    for (int id : {IDC_SYNC_DELAY, IDC_SYNC_UNIT, IDC_SYNC_LABEL})
        GetDlgItem(id)->EnableWindow(on && rec_.measMode == 1);

    rec_.trackingMode = static_cast<CComboBox*>(GetDlgItem(IDC_TRACKING_MODE))->GetCurSel();
    rec_.measMode = static_cast<CComboBox*>(GetDlgItem(IDC_MEAS_MODE))->GetCurSel();
    // All four fields are emptied first, so states beyond the count show no frequency. Their
    // values stay in the record, and keepTypedValues() skips empty texts to leave them there.
    for (CNumericEdit& e : stateFreq_)
        e.SetWindowText("");
    // Fixed mode shows Auto Tracking in the disabled list, while viTrackSel keeps the earlier
    // choice for a return to tracking mode.
    static_cast<CComboBox*>(GetDlgItem(IDC_VI_TRACKING))
        ->SetCurSel(rec_.trackingMode == 1 ? rec_.viTrackSel : 0);
    // A mode change can bring in an unchecked noise level, so one above the limit is replaced here
    // by a fixed value instead of being shown again.
    if (rec_.vNoiseLevel > MAX_V_NOISE)
        rec_.vNoiseLevel = 2.5f;
    if (rec_.iNoiseLevel > MAX_I_NOISE)
        rec_.iNoiseLevel = 0.03f;
    vNoise_.SetWindowText(StringUtil::formatDoubleExact(rec_.vNoiseLevel, 3));
    iNoise_.SetWindowText(StringUtil::formatDoubleExact(rec_.iNoiseLevel, 3));
    int unit = 0;
    syncDelay_.SetWindowText(stdfreq::timeText(rec_.syncDelay, unit));
    static_cast<CComboBox*>(GetDlgItem(IDC_SYNC_UNIT))->SetCurSel(unit);
    stateFreq_[0].SetWindowText(mhzText(rec_.stateFreq[0]));
    if (rec_.measMode == 2) {
        for (int i = 0; i < 4; ++i) {
            SetDlgItemText(IDC_STATE_LABEL1 + i, format("State %d Frequency", i + 1));
            if (i < rec_.numStates)
                stateFreq_[i].SetWindowText(mhzText(rec_.stateFreq[i]));
        }
    } else {
        SetDlgItemText(IDC_STATE_LABEL1, "Frequency");
    }
}

// The frequencies stay as text, so keepTypedValues() can tell an empty field from a typed zero.
StdTrackingInputs CStdTrackingConfigDlg::readInputs() const
{
    StdTrackingInputs in;
    in.vNoise = vNoise_.getDouble();
    in.iNoise = iNoise_.getDouble();
    in.syncDelay = syncDelay_.getDouble();
    in.syncUnit = static_cast<CComboBox*>(GetDlgItem(IDC_SYNC_UNIT))->GetCurSel();
    in.measMode = static_cast<CComboBox*>(GetDlgItem(IDC_MEAS_MODE))->GetCurSel();
    in.trackingMode = static_cast<CComboBox*>(GetDlgItem(IDC_TRACKING_MODE))->GetCurSel();
    in.viTrackSel = static_cast<CComboBox*>(GetDlgItem(IDC_VI_TRACKING))->GetCurSel();
    for (int i = 0; i < 4; ++i)
        in.stateFreqText[i] = stateFreq_[i].GetWindowText();
    return in;
}

void CStdTrackingConfigDlg::keepTypedValues()
{
    const StdTrackingInputs in = readInputs();
    rec_.vNoiseLevel = static_cast<float>(in.vNoise);
    rec_.iNoiseLevel = static_cast<float>(in.iNoise);
    // The time is clamped before it is narrowed to 32 bits: 5000 s are 5,000,000,000 us, which
    // would wrap, and are kept as 4,294,967,295 us.
    const int64_t sync = stdfreq::timeToUs(in.syncDelay, in.syncUnit);
    rec_.syncDelay = static_cast<uint32_t>(std::clamp<int64_t>(sync, 0, UINT32_MAX));
    for (int i = 0; i < statesShown(); ++i)
        if (!in.stateFreqText[i].empty())
            rec_.stateFreq[i] = static_cast<uint32_t>(
                StringUtil::parseFreqText(in.stateFreqText[i].c_str(), StringUtil::e_funitsMHz, true));
}

BOOL CStdTrackingConfigDlg::checkRecord(StdTrackingRec& rec, const StdTrackingInputs& in,
                                        std::string& message)
{
    // The typed double is narrowed to float because the limit is a float. As a double, 0.03 is
    // slightly larger than 0.03f, so a value typed exactly at such a limit would otherwise be
    // refused.
    if (static_cast<float>(in.vNoise) > MAX_V_NOISE) {
        message =
            format("Error: Voltage noise level(%3.2f volts) must be less or equal to %3.2f volts.\nPlease "
                   "enter a correct voltage noise level",
                   in.vNoise, static_cast<double>(MAX_V_NOISE));
        return FALSE;
    }
    if (static_cast<float>(in.iNoise) > MAX_I_NOISE) {
        message =
            format("Error: Current noise level (%3.2f amps) must be less or equal to %3.2f amps.\nPlease "
                   "enter a correct current noise level",
                   in.iNoise, static_cast<double>(MAX_I_NOISE));
        return FALSE;
    }
    const double sync = in.syncDelay * stdfreq::timeUnitFactor(in.syncUnit);
    if (sync > MAX_SYNC_DELAY_US) {
        message =
            format("Error: the Pulse sync delay must be less or equal to (%3.0f) microSeconds.\nPlease enter "
                   "a correct pulse sync delay.",
                   MAX_SYNC_DELAY_US);
        return FALSE;
    }
    // The record is first written here, so a refusal by one of the three checks above leaves it as
    // it was.
    rec.syncDelay = static_cast<uint32_t>(stdfreq::timeToUs(in.syncDelay, in.syncUnit));
    rec.vNoiseLevel = static_cast<float>(in.vNoise);
    rec.iNoiseLevel = static_cast<float>(in.iNoise);
    rec.trackingMode = in.trackingMode;
    rec.measMode = in.measMode;
    // In fixed mode the list shows Auto Tracking whatever was chosen before, so its selection must
    // not replace the stored one.
    if (rec.trackingMode == 1)
        rec.viTrackSel = in.viTrackSel;
    const int m = rec.measMode == 2 ? std::max(1, std::min<int>(rec.numStates, 4)) : 1;
    for (int k = 0; k < m; ++k) {
        const uint32_t f = static_cast<uint32_t>(
            StringUtil::parseFreqText(in.stateFreqText[k].c_str(), StringUtil::e_funitsMHz, true));
        rec.stateFreq[k] = f;
        // Both bounds are allowed: with a range of 1 to 5 MHz, 5000000 Hz passes and 5000001 Hz is
        // refused, which ends the check at the first bad state.
        if (f < rec.minFreq || f > rec.maxFreq) {
            message = format(rec.measMode == 2
                                 ? "Error: State Fixed %d frequency (%3.2f MHz) range must be (%3.2f - "
                                   "%3.2f MHz). \nPlease enter a correct frequency"
                                 : "Error: Fixed %d frequency (%3.2f MHz) range must be (%3.2f - "
                                   "%3.2f MHz). \nPlease enter a correct frequency",
                             k + 1, f / 1000000.0, rec.minFreq / 1000000.0, rec.maxFreq / 1000000.0);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CStdTrackingConfigDlg::checkAndStore()
{
    std::string message;
    if (checkRecord(rec_, readInputs(), message))
        return TRUE;
    MessageBox(message, std::string(), MB_OK | MB_ICONWARNING);
    return FALSE;
}

void CStdTrackingConfigDlg::OnOK()
{
    if (checkAndStore())
        EndDialog(IDOK);
}
