/*
 * Runs the transient detection page between two configurations: arcCfg_ as stored and editCfg_ as
 * a working copy. OnInitDialog fills the controls from the copy; the handlers then keep the
 * derived texts and limits in step with what is entered. The reference frequency bounds the sample
 * period, and the period bounds the window, so the checks go in that order. On OK, validate comes
 * first and apply then gathers copy and controls into arcCfg_ and saves it.
 */
#include "qtx2gui/source/ui/pagesdialogs/CArcDetectPage.h"

#include <algorithm>
#include <cmath>

#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/regopts/ConfigRecord.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"
#include "qtx2gui/source/xfolderdlg/CXFolderDialog.h"

#include "ui_ArcDetectPage.h"

QTX_DIALOG_TEMPLATE(CArcDetectPage::IDD, Ui::ArcDetectPage)

namespace arcpage {
namespace {
const char* const REF_FREQ_NAMES[NUM_REF_FREQS] = {"400 kHz",   "1 MHz",  "2 MHz",  "13.56 MHz",
                                                   "27.12 MHz", "60 MHz", "160 MHz"};
const char* const UNIT_NAMES[] = {"ns", "us", "ms"};
// Indexed by the unit enumeration, in the same order as UNIT_NAMES and the entries of the unit
// combos.
const int64_t UNIT_FACTORS[] = {1, 1000, 1000000};
}  // namespace

// Adds 0.5 and truncates, which rounds to the nearest ns: 1.5 in us gives 1500.5 and so 1500.
int64_t enteredTimeNs(double number, int unit)
{
    const double factor = unit == e_us ? 1000.0 : (unit == e_ms ? 1000000.0 : 1.0);
    const double ns = number * factor + 0.5;
    // Written as a negated comparison so that a NaN also ends as 0.
    if (!(ns > 0))
        return 0;
    // Stops short of the int64_t maximum, because casting a larger double would be undefined.
    if (ns >= 9.0e18)
        return INT64_MAX;
    return static_cast<int64_t>(ns);
}

// Tries ms, then us, then ns. 1500 ns is a whole number of 10 ns steps and becomes "1.5" us; 1234
// ns is not and stays 1234 in ns.
void timeForEdit(int64_t ns, std::string& text, int& unit)
{
    for (int u = e_ms; u >= e_ns; --u) {
        const int64_t factor = UNIT_FACTORS[u];
        // Exactly with 2 decimals: a whole number of hundredths of the unit (a whole ns for ns).
        const int64_t hundredth = std::max<int64_t>(factor / 100, 1);
        if (ns >= factor && ns % hundredth == 0 && ns / factor < 10000) {
            unit = u;
            text = StringUtil::formatDouble(static_cast<double>(ns) / static_cast<double>(factor), 0, 2);
            return;
        }
    }
    // Reached by 0 and by times no unit can show exactly, such as 12345 ns: its last digit rules
    // out us, and it has five digits in ns.
    displayTime(ns, text, unit);
}

std::string sampleFreqText(int64_t periodNs)
{
    if (periodNs == 0)
        return "0 MHz";
    // The frequency in MHz: 100 ns gives 10 MHz, while 2000 ns gives 0.5 and is shown as 500 kHz.
    const double x = 1000.0 / static_cast<double>(periodNs);
    if (x >= 1000.0)
        return StringUtil::formatDouble(x / 1000.0, 0, 3) + " GHz";
    if (x >= 1.0)
        return StringUtil::formatDouble(x, 0, 3) + " MHz";
    return StringUtil::formatDouble(x * 1000.0, 0, 3) + " kHz";
}

std::string splitText(int64_t periodNs, double d)
{
    // Keeps the post-trigger share within the buffer, so the pre-trigger sample count below cannot
    // go negative through too large a percentage.
    d = std::min(d, 100.0);
    // Rounds to whole samples: 25% of 2048 is 512, leaving 1536 before the trigger. At 100 ns per
    // sample these last 51.2 us and 153.6 us.
    const int64_t a = static_cast<int64_t>(d / 100.0 * BUFFER_SAMPLES + 0.5);
    std::string post;
    std::string pre;
    int postUnit = e_ns;
    int preUnit = e_ns;
    displayTime(a * periodNs, post, postUnit);
    displayTime((BUFFER_SAMPLES - a) * periodNs, pre, preUnit);
    return StringUtil::formatDouble(d, 0, 3) + "% of data buffer post-trigger (" + post + " " +
           UNIT_NAMES[postUnit] + ") and\r\n" + StringUtil::formatDouble(100.0 - d, 0, 3) +
           "% pre-trigger (" + pre + " " + UNIT_NAMES[preUnit] + ")";
}
}  // namespace arcpage

using namespace arcpage;

// Connects the controls to their handlers. Most edits only mark the page modified, as apply reads
// their controls; the reference frequency and channels are written to editCfg_ at once, because
// apply takes those two from there.
CArcDetectPage::CArcDetectPage() : CMyPropPage(IDD, 0)
{
    arcCfg_.setDefaults();
    editCfg_.setDefaults();
    for (int id : {IDC_PERIOD, IDC_WINDOW, IDC_TRIG_DELAY, IDC_MIN_ADC, IDC_FOLDER})
        onControl(id, EN_CHANGE, [this] { setModified(TRUE); });
    for (int id : {IDC_ATTEN_IGNORE, IDC_RS232, IDC_POPUP})
        onControl(id, BN_CLICKED, [this] { setModified(TRUE); });
    for (int id : {IDC_ENABLE, IDC_SAVE_DATA})
        onControl(id, BN_CLICKED, [this] {
            applyEnableRules();
            setModified(TRUE);
        });
    onControl(IDC_PWR_THRESHOLD, CBN_SELCHANGE, [this] { setModified(TRUE); });
    // A new unit changes the period immediately, whereas a typed number is evaluated only when its
    // edit loses the focus.
    onControl(IDC_PERIOD_UNIT, CBN_SELCHANGE, [this] {
        refreshSampleFreq();
        refreshSplit();
        setModified(TRUE);
    });
    onControl(IDC_PERIOD, EN_KILLFOCUS, [this] {
        refreshSampleFreq();
        refreshSplit();
    });
    onControl(IDC_WINDOW_UNIT, CBN_SELCHANGE, [this] {
        windowNs_ = enteredWindow();
        setModified(TRUE);
    });
    onControl(IDC_WINDOW, EN_KILLFOCUS, [this] { windowNs_ = enteredWindow(); });
    onControl(IDC_TRIG_DELAY, EN_UPDATE, [this] { refreshSplit(); });
    // A new reference frequency moves the period's minimum, so both times are checked again. The
    // corrections are silent here; validate is where the user is told.
    onControl(IDC_REF_FREQ, CBN_SELCHANGE, [this] {
        editCfg_.setRefFreqIndex(refFreq_.GetCurSel());
        checkPeriod(false);
        checkWindow(false);
        setModified(TRUE);
    });
    onControl(IDC_CHANNELS, CBN_SELCHANGE, [this] {
        // Bit 0 of the selection is the voltage flag and bit 1 the current flag, so entry 3 sets
        // both and entry 0 neither. No selection (-1) counts as entry 0.
        const int sel = std::max(channels_.GetCurSel(), 0);
        editCfg_.setChannels((sel & 1) != 0, (sel & 2) != 0);
        setModified(TRUE);
    });
    onControl(IDC_BROWSE, BN_CLICKED, [this] { onBrowse(); });
}

void CArcDetectPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_PERIOD, period_);
    DDX_Control(dx, IDC_WINDOW, window_);
    DDX_Control(dx, IDC_TRIG_DELAY, trigDelay_);
    DDX_Control(dx, IDC_MIN_ADC, minAdc_);
    DDX_Control(dx, IDC_PERIOD_UNIT, periodUnit_);
    DDX_Control(dx, IDC_WINDOW_UNIT, windowUnit_);
    DDX_Control(dx, IDC_PWR_THRESHOLD, pwrThreshold_);
    DDX_Control(dx, IDC_CHANNELS, channels_);
    DDX_Control(dx, IDC_REF_FREQ, refFreq_);
}

void CArcDetectPage::loadArcCfg()
{
    ConfigRecord record;
    record.load(arcCfg_);
    tellOutOfRange(record);
}

int64_t CArcDetectPage::enteredPeriod() const
{
    return enteredTimeNs(period_.getDouble(), periodUnit_.GetCurSel());
}

int64_t CArcDetectPage::enteredWindow() const
{
    return enteredTimeNs(window_.getDouble(), windowUnit_.GetCurSel());
}

int64_t CArcDetectPage::currentMinPeriod() const
{
    return minPeriodNs(refFreqHz(refFreq_.GetCurSel()));
}

// Number and unit are set together, since enteredPeriod and enteredWindow combine the two when
// reading back.
void CArcDetectPage::showTime(int editId, CComboBox& unitCombo, int64_t ns)
{
    std::string text;
    int unit = e_ns;
    timeForEdit(ns, text, unit);
    SetDlgItemText(editId, text);
    unitCombo.SetCurSel(unit);
}

void CArcDetectPage::refreshSampleFreq()
{
    SetDlgItemText(IDC_SAMPLE_FREQ, sampleFreqText(enteredPeriod()));
}

void CArcDetectPage::refreshSplit()
{
    // Until DoDataExchange has attached both controls there is no entry to compute from.
    if (trigDelay_.GetSafeHwnd() == nullptr || periodUnit_.GetSafeHwnd() == nullptr)
        return;
    SetDlgItemText(IDC_SPLIT, splitText(enteredPeriod(), trigDelay_.getDouble()));
}

void CArcDetectPage::refreshLimitTexts()
{
    SetDlgItemText(IDC_PERIOD_LIMITS, "Min: " + limitTimeText(currentMinPeriod()) +
                                          " Max: " + limitTimeText(MAX_PERIOD_NS) + ".\n");
    // The window's limits follow from the entered period, so this must run again whenever the
    // period changes.
    const int64_t p = enteredPeriod();
    SetDlgItemText(IDC_WINDOW_LIMITS, "Min: " + limitTimeText(minWindowNs(p)) + " Max: " +
                                          limitTimeText(maxWindowNs(p)) + "\n at selected sample rate.");
}

// A refused period is replaced by the minimum for the selected reference frequency, whichever way
// it was out of range. The result is still false after the correction, which lets callers notice
// that the entry was changed.
bool CArcDetectPage::checkPeriod(bool withMessage)
{
    const std::string refusal = periodRefusal(refFreq_.GetCurSel(), enteredPeriod());
    bool ok = true;
    if (!refusal.empty()) {
        if (withMessage)
            showPageWarning(this, refusal);
        showTime(IDC_PERIOD, periodUnit_, currentMinPeriod());
        refreshSampleFreq();
        refreshSplit();
        setModified(TRUE);
        ok = false;
    }
    // Refreshed on both paths, because the reference frequency or period may have changed even
    // when the entry is accepted.
    refreshLimitTexts();
    return ok;
}

// Works like checkPeriod, but its limits come from the period edit. Call it after checkPeriod, or
// the window is judged against a period that is about to be replaced.
bool CArcDetectPage::checkWindow(bool withMessage)
{
    const int64_t p = enteredPeriod();
    const int64_t minW = minWindowNs(p);
    const std::string refusal = windowRefusal(p, enteredWindow());
    bool ok = true;
    if (!refusal.empty()) {
        if (withMessage)
            showPageWarning(this, refusal);
        showTime(IDC_WINDOW, windowUnit_, minW);
        windowNs_ = minW;
        editCfg_.setWindow(saturateToInt(minW));
        setModified(TRUE);
        ok = false;
    }
    refreshLimitTexts();
    return ok;
}

// Two independent rules: the detection controls follow the enable box, while folder and browse
// button follow the save box even when detection is off.
void CArcDetectPage::applyEnableRules()
{
    const BOOL enabled = IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED;
    for (int id : {IDC_PERIOD, IDC_PERIOD_UNIT, IDC_WINDOW, IDC_WINDOW_UNIT, IDC_TRIG_DELAY, IDC_MIN_ADC,
                   IDC_PWR_THRESHOLD, IDC_CHANNELS, IDC_REF_FREQ, IDC_ATTEN_IGNORE, IDC_RS232}) {
        if (CWnd* p_ctrl = GetDlgItem(id))
            p_ctrl->EnableWindow(enabled);
    }
    const BOOL saving = IsDlgButtonChecked(IDC_SAVE_DATA) == BST_CHECKED;
    for (int id : {IDC_FOLDER, IDC_BROWSE}) {
        if (CWnd* p_ctrl = GetDlgItem(id))
            p_ctrl->EnableWindow(saving);
    }
}

BOOL CArcDetectPage::OnInitDialog()
{
    CMyPropPage::OnInitDialog();
    for (CComboBox* p_combo : {&periodUnit_, &windowUnit_}) {
        p_combo->ResetContent();
        // Added in enumeration order, so that a combo's selection index can be used directly as
        // the unit.
        for (const char* name : UNIT_NAMES)
            p_combo->AddString(name);
    }
    // A page that is not editable shows arcCfg_ as it is in memory instead of reading the record
    // again.
    if (isEditable())
        loadArcCfg();
    // Edits go to a copy, so arcCfg_ keeps its values until apply runs.
    editCfg_ = arcCfg_;

    CheckDlgButton(IDC_ENABLE, editCfg_.isEnabled() ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_TRIG_DELAY, StringUtil::formatDouble(std::min(editCfg_.getTrigDelay(), 100.0f), 0, 3));
    windowNs_ = editCfg_.getWindow();
    showTime(IDC_PERIOD, periodUnit_, editCfg_.getPeakSample());
    refreshSampleFreq();
    refreshSplit();
    showTime(IDC_WINDOW, windowUnit_, windowNs_);
    SetDlgItemText(IDC_MIN_ADC, StringUtil::formatDouble(editCfg_.getMinADCLevel(), 0, 3));
    pwrThreshold_.ResetContent();
    for (const char* text : {"1", "2", "3", "6"})
        pwrThreshold_.AddString(text);
    // The configuration holds the entry's index, not the number shown: 3 selects "6".
    pwrThreshold_.SetCurSel(editCfg_.getPwrThreshold());
    channels_.ResetContent();
    for (const char* text : {"voltage or current channel.", "voltage channel only.", "current channel only.",
                             "both voltage and current channels (overlap)."})
        channels_.AddString(text);
    // The reverse of the channel handler: 1 for voltage plus 2 for current gives the entry.
    channels_.SetCurSel((editCfg_.isVoltageChannel() ? 1 : 0) + (editCfg_.isCurrentChannel() ? 2 : 0));
    CheckDlgButton(IDC_SAVE_DATA, editCfg_.isSaveDataEn() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_ATTEN_IGNORE, editCfg_.getAttenArcIgnore() != 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_RS232, editCfg_.getArcMsgViaRS232Enabled() != 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_POPUP, editCfg_.isPopUpWindowEn() ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_FOLDER, editCfg_.getBaseDir());
    applyEnableRules();

    refFreq_.ResetContent();
    for (const char* name : REF_FREQ_NAMES)
        refFreq_.AddString(name);
    const int refIndex = editCfg_.getRefFreqIndex();
    // An index outside the list leaves the combo without a selection.
    refFreq_.SetCurSel(refIndex >= 0 && refIndex < NUM_REF_FREQS ? refIndex : -1);

    // Filling the controls raised change notifications; the page starts unmodified. A correction made
    // by the checks below marks it again (posted after this clear), so OK stores the corrected values.
    setModified(FALSE);
    postSetModified(FALSE);
    // Must precede setEditable, which leaves the controls alone while the page is not initialized.
    initialize(TRUE);
    setEditable(isEditable());
    if (isEditable()) {
        // Both results are taken before they are tested, so a corrected period does not keep the
        // window from being checked, and the window is measured against the corrected period.
        const bool periodOk = checkPeriod(false);
        const bool windowOk = checkWindow(false);
        if (!periodOk || !windowOk)
            postSetModified(TRUE);
    } else {
        // Without editing rights the values are shown uncorrected; only the limit texts are filled
        // in.
        refreshLimitTexts();
    }
    return TRUE;
}

void CArcDetectPage::setEditable(BOOL editable)
{
    CMyPropPage::setEditable(editable);
    if (!isInitialized())
        return;
    if (CWnd* p_enable = GetDlgItem(IDC_ENABLE))
        p_enable->EnableWindow(editable);
    // When editing is allowed, the two check boxes decide which controls are enabled, rather than
    // everything being switched on.
    if (editable) {
        applyEnableRules();
        return;
    }
    // Leaves out the save, pop-up and folder controls, so this loop does not disable them.
    for (int id : {IDC_REF_FREQ, IDC_PERIOD, IDC_PERIOD_UNIT, IDC_WINDOW, IDC_WINDOW_UNIT, IDC_TRIG_DELAY,
                   IDC_MIN_ADC, IDC_PWR_THRESHOLD, IDC_CHANNELS, IDC_ATTEN_IGNORE, IDC_RS232}) {
        if (CWnd* p_ctrl = GetDlgItem(id))
            p_ctrl->EnableWindow(FALSE);
    }
}

// The limits passed in are not used; the call only applies the enabled state again.
void CArcDetectPage::setLimits(const ReceiverLimits&)
{
    setEditable(isEditable());
}

void CArcDetectPage::onBrowse()
{
    CXFolderDialog dlg(GetDlgItemText(IDC_FOLDER), 0, nullptr);
    dlg.setStyle(0);
    dlg.setTitle(LoadStringOr(IDS_SELECT_FOLDER, "Select Transient Data Folder"));
    // Cancelling the folder dialog changes neither the text nor the modified mark.
    if (dlg.DoModal() == IDOK) {
        SetDlgItemText(IDC_FOLDER, dlg.getPath());
        setModified(TRUE);
    }
}

// Returns the control whose entry was refused, or null when all is well. With detection switched
// off the entries are not checked.
CWnd* CArcDetectPage::validate()
{
    if (IsDlgButtonChecked(IDC_ENABLE) != BST_CHECKED)
        return nullptr;
    // By the time this returns, the edit already holds the minimum, so a second attempt passes
    // this check unless the entry is changed again.
    if (!checkPeriod(true))
        return GetDlgItem(IDC_PERIOD);
    if (!checkWindow(true))
        return GetDlgItem(IDC_WINDOW);
    // Unlike the two times, a refused level is left as the user typed it.
    const std::string refusal = minAdcRefusal(minAdc_.getDouble());
    if (refusal.empty())
        return nullptr;
    showPageWarning(this, refusal);
    return GetDlgItem(IDC_MIN_ADC);
}

BOOL CArcDetectPage::apply()
{
    // Brings over the reference frequency and channels, which the handlers keep in editCfg_; the
    // remaining settings are then overwritten from the controls.
    arcCfg_ = editCfg_;
    arcCfg_.setEnabled(IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED);
    arcCfg_.setSaveDataEn(IsDlgButtonChecked(IDC_SAVE_DATA) == BST_CHECKED);
    arcCfg_.setPopUpWindowEn(IsDlgButtonChecked(IDC_POPUP) == BST_CHECKED);
    arcCfg_.setAttenArcIgnore(IsDlgButtonChecked(IDC_ATTEN_IGNORE) == BST_CHECKED ? 1 : 0);
    arcCfg_.setArcMsgViaRS232Enabled(IsDlgButtonChecked(IDC_RS232) == BST_CHECKED ? 1 : 0);
    // A time beyond the int field is above every maximum; it is stored as the field's largest.
    arcCfg_.setPeakSample(static_cast<int32_t>(std::min(enteredPeriod(), MAX_STORED_TIME_NS)));
    arcCfg_.setWindow(static_cast<int32_t>(std::min(enteredWindow(), MAX_STORED_TIME_NS)));
    arcCfg_.setTrigDelay(static_cast<float>(std::min(trigDelay_.getDouble(), 100.0)));
    arcCfg_.setMinADCLevel(static_cast<float>(std::min(minAdc_.getDouble(), 100.0)));
    // No selection (-1) is stored as the first entry.
    arcCfg_.setPwrThreshold(std::max(pwrThreshold_.GetCurSel(), 0));
    arcCfg_.setBaseDir(GetDlgItemText(IDC_FOLDER));
    Persistent store;
    // The values must be in the store's properties before the section is saved. arcCfg_ has
    // already changed by then and keeps the new values even if saving fails.
    arcCfg_.toProps(store.getProperties());
    const bool saved = store.saveProperties(GUIArcCfgObj::SECTION);
    return checkSaved(this, saved, store.getSection()) ? TRUE : FALSE;
}
