/*
 * Edits the capture trigger: one threshold condition each for voltage, current and power, the
 * continuous and auto-reset choices, two times and a pre-trigger count. Each condition is a row of
 * four controls that ThreshCondCtrls converts to and from a ThresholdTrigger. A row has to be
 * bound by init before it can show or read, and its frequency list is refreshed when the page
 * becomes active. On apply, storeControls moves the controls into opts_ and checks them before the
 * record is saved; checkApply runs the same range checks without storing.
 */
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"

#include <string>
#include <utility>

#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdCfgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdFreqPage.h"
#include "qtx2gui/source/ui/pagesdialogs/DialogSupport.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"

#include "ui_TriggerPage.h"

QTX_DIALOG_TEMPLATE(CTriggerPage::IDD, Ui::TriggerPage)

int triggerFundamentalCount()
{
    // Kept within 0..MAX_FUNDAMENTALS because the rows use the result as a bound for their fixed
    // frequency array. A negative count means none.
    const int n = CStdFreqPage::getNumFundamentals();
    return n < 0 ? 0 : (n > ThreshCondCtrls::MAX_FUNDAMENTALS ? ThreshCondCtrls::MAX_FUNDAMENTALS : n);
}

uint32_t triggerFundamentalFreq(int index)
{
    return CStdCfgPage::getFundamentalFreq(index);
}

std::string triggerFreqText(uint32_t freqHz)
{
    // Hertz become megahertz with six decimals, enough to tell frequencies one hertz apart:
    // 1500001 Hz is 1.500001.
    return StringUtil::formatDouble(freqHz / 1000000.0, 1, 6);
}

// Keeps the pointers without owning the controls, which must therefore outlive the row. The other
// methods use the pointers unchecked, so this has to run first.
void ThreshCondCtrls::init(CButton* p_check, CComboBox* p_comp, CComboBox* p_freq, CNumericEdit* p_level,
                           uint8_t units)
{
    p_checkThresh_ = p_check;
    p_cbComp_ = p_comp;
    p_cbFreq_ = p_freq;
    p_txtLvl_ = p_level;
    units_ = units;
    p_cbComp_->ResetContent();
    // The position is the comparison code that read stores: 0 for ">", 1 for "<" and 2 for "=".
    for (const char* text : {">", "<", "="})
        p_cbComp_->AddString(text);
    fillFreqs();
}

// "ANY" takes position 0, so frequency k sits at position k + 1. Emptying the list drops the
// selection, and callers set it again afterwards. Unused entries are zeroed so that refreshFreqs
// does not compare leftovers.
void ThreshCondCtrls::fillFreqs()
{
    p_cbFreq_->ResetContent();
    p_cbFreq_->AddString("ANY");
    numFreqs_ = triggerFundamentalCount();
    freqs_.fill(0);
    for (int k = 0; k < numFreqs_; ++k) {
        freqs_[k] = triggerFundamentalFreq(k);
        p_cbFreq_->AddString(triggerFreqText(freqs_[k]));
    }
}

void ThreshCondCtrls::show(const ThresholdTrigger& cond)
{
    ThresholdTrigger copy(cond);
    p_checkThresh_->SetCheck(copy.isEnabled() ? BST_CHECKED : BST_UNCHECKED);
    // A stored code above 2 has no entry in the list and is shown as ">".
    p_cbComp_->SetCurSel(copy.getComp() <= 2 ? copy.getComp() : 0);
    // Three decimals, as the edit takes them: more would be cut by the edit and drift on every apply. The float
    // of the largest level typed lies past what the edit holds, and is shown as that largest.
    p_txtLvl_->SetWindowText(StringUtil::formatDouble(p_txtLvl_->heldValue(copy.getLevel()), 0, 3));
    // A frequency that is no longer listed appears as "ANY", and read then returns 0 for it. If
    // two entries are equal, the later one is selected.
    int sel = 0;
    for (int k = 0; k < numFreqs_; ++k) {
        if (freqs_[k] == copy.getFreq())
            sel = k + 1;
    }
    p_cbFreq_->SetCurSel(sel);
}

ThresholdTrigger ThreshCondCtrls::read() const
{
    ThresholdTrigger cond;
    cond.setUnits(units_);
    cond.setEnabled(p_checkThresh_->GetCheck() == BST_CHECKED);
    const int comp = p_cbComp_->GetCurSel();
    cond.setComp(static_cast<uint8_t>(comp > 0 ? comp : 0));
    cond.setLevel(static_cast<float>(p_txtLvl_->getDouble()));
    const int sel = p_cbFreq_->GetCurSel();
    // "ANY" and a missing selection both give frequency 0. Position 2 gives freqs_[1].
    cond.setFreq(sel > 0 && sel <= numFreqs_ ? freqs_[sel - 1] : 0);
    return cond;
}

void ThreshCondCtrls::refreshFreqs()
{
    const int previousSel = p_cbFreq_->GetCurSel();
    const std::array<uint32_t, MAX_FUNDAMENTALS> previous = freqs_;
    fillFreqs();
    // The selection is only a position, so it is kept only while the listed frequencies are
    // unchanged. With the third of three frequencies selected (position 3) and two left, 3 > 2
    // counts as a change. A different frequency at any listed position also resets the row to
    // "ANY".
    bool changed = previousSel > numFreqs_;
    for (int k = 0; k < numFreqs_; ++k) {
        if (freqs_[k] != previous[k])
            changed = true;
    }
    p_cbFreq_->SetCurSel(changed || previousSel < 0 ? 0 : previousSel);
}

CTriggerPage::CTriggerPage() : CMyPropPage(IDD, 0)
{
    registerHandlers();
}

CTriggerPage::CTriggerPage(UINT templateId, UINT captionId) : CMyPropPage(templateId, captionId)
{
    registerHandlers();
}

void CTriggerPage::registerHandlers()
{
    for (int id : {IDC_VOLT_EN, IDC_CURR_EN, IDC_PWR_EN, IDC_AUTO_RESET})
        onControl(id, BN_CLICKED, [this] { setModified(TRUE); });
    for (int id : {IDC_VOLT_COMP, IDC_CURR_COMP, IDC_PWR_COMP, IDC_VOLT_FREQ, IDC_CURR_FREQ, IDC_PWR_FREQ})
        onControl(id, CBN_SELCHANGE, [this] { setModified(TRUE); });
    for (int id : {IDC_VOLT_LEVEL, IDC_CURR_LEVEL, IDC_PWR_LEVEL, IDC_BELOW_SEC, IDC_ABOVE_SEC})
        onControl(id, EN_CHANGE, [this] { setModified(TRUE); });
    // The count alone: a count the page does not take leaves nothing to apply when nothing else changed.
    onControl(IDC_PRE_TRIGGER, EN_CHANGE, [this] { CMyPropPage::setModified(TRUE); });
    onControl(IDC_CONTINUOUS, BN_CLICKED, [this] { OnContinuousTrigger(); });
}

void CTriggerPage::DoDataExchange(CDataExchange* dx)
{
    // Index i means voltage, current, power in that order here, in OnInitDialog and in the
    // conditions of opts_; the three have to agree.
    const int enableIds[] = {IDC_VOLT_EN, IDC_CURR_EN, IDC_PWR_EN};
    const int compIds[] = {IDC_VOLT_COMP, IDC_CURR_COMP, IDC_PWR_COMP};
    const int freqIds[] = {IDC_VOLT_FREQ, IDC_CURR_FREQ, IDC_PWR_FREQ};
    for (int i = 0; i < 3; ++i) {
        DDX_Control(dx, enableIds[i], enables_[i]);
        DDX_Control(dx, compIds[i], comps_[i]);
        DDX_Control(dx, freqIds[i], freqs_[i]);
    }
    DDX_Control(dx, IDC_VOLT_LEVEL, voltLevel_);
    DDX_Control(dx, IDC_CURR_LEVEL, currLevel_);
    DDX_Control(dx, IDC_PWR_LEVEL, pwrLevel_);
}

BOOL CTriggerPage::OnInitDialog()
{
    // The controls are filled from opts_ as it stands; loading the record is left to reload.
    CMyPropPage::OnInitDialog();
    setModified(FALSE);
    for (int id : {IDC_PRE_TRIGGER, IDC_BELOW_SEC, IDC_ABOVE_SEC})
        setDigitsOnly(this, id);
    CNumericEdit* levels[] = {&voltLevel_, &currLevel_, &pwrLevel_};
    const uint8_t units[] = {ThresholdTrigger::UNITS_VOLTAGE, ThresholdTrigger::UNITS_CURRENT,
                             ThresholdTrigger::UNITS_DEL_POWER};
    for (int i = 0; i < 3; ++i) {
        rows_[i].init(&enables_[i], &comps_[i], &freqs_[i], levels[i], units[i]);
        rows_[i].show(opts_.getThreshCond(i));
    }
    CheckDlgButton(IDC_CONTINUOUS, opts_.isContinuousScan() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_AUTO_RESET, opts_.isAutoResetTrigger() ? BST_CHECKED : BST_UNCHECKED);
    if (CWnd* p_autoReset = GetDlgItem(IDC_AUTO_RESET))
        p_autoReset->EnableWindow(opts_.isContinuousScan());
    // The seconds are kept as floating-point values but edited as whole numbers, so a fraction is
    // not shown.
    SetDlgItemText(IDC_ABOVE_SEC, std::to_string(saturateToInt(opts_.getAboveThreshSec())));
    SetDlgItemText(IDC_BELOW_SEC, std::to_string(saturateToInt(opts_.getBelowThreshSec())));
    SetDlgItemText(IDC_PRE_TRIGGER, std::to_string(opts_.getPreTrigWin()));
    postSetModified(FALSE);
    initialize(TRUE);
    return TRUE;
}

BOOL CTriggerPage::OnSetActive()
{
    for (ThreshCondCtrls& row : rows_) {
        // The page can become active before init has bound the rows, and such rows are skipped.
        // For bound rows the fundamentals may have changed since the list was filled.
        if (row.p_cbFreq_ != nullptr && row.p_cbFreq_->GetSafeHwnd() != nullptr)
            row.refreshFreqs();
    }
    return TRUE;
}

void CTriggerPage::OnContinuousTrigger()
{
    setModified(TRUE);
    const bool continuous = IsDlgButtonChecked(IDC_CONTINUOUS) == BST_CHECKED;
    // Auto-reset depends on continuous capture. Its box is cleared before it is disabled, because
    // storeControls would otherwise still read it as checked.
    if (!continuous)
        CheckDlgButton(IDC_AUTO_RESET, BST_UNCHECKED);
    if (CWnd* p_autoReset = GetDlgItem(IDC_AUTO_RESET))
        p_autoReset->EnableWindow(continuous);
}

BOOL CTriggerPage::storeControls()
{
    // The conditions and check boxes enter opts_ ahead of the checks below. When one of those
    // fails, they are in memory only, since apply returns without saving.
    for (int i = 0; i < TriggerOpts::MAX_THRESHOLD_CONDS; ++i)
        opts_.getThreshCond(i) = rows_[i].read();
    opts_.setContinuousScan(IsDlgButtonChecked(IDC_CONTINUOUS) == BST_CHECKED);
    opts_.setAutoResetTrigger(IsDlgButtonChecked(IDC_AUTO_RESET) == BST_CHECKED);

    int above = 0;
    if (!checkAboveSec(above)) {
        // After a refusal above holds the replacement that checkAboveSec put into the edit, and
        // opts_ takes the same value.
        opts_.setAboveThreshSec(above);
        return FALSE;
    }
    int below = 0;
    if (!checkReceiverTimes(above, below))
        return FALSE;
    opts_.setAboveThreshSec(above);
    opts_.setBelowThreshSec(below);
    // A count the page does not take is not stored; the rest of the page is.
    if (int preTrigger = 0; checkPreTrigger(preTrigger))
        opts_.setPreTrigWin(preTrigger);
    return TRUE;
}

BOOL CTriggerPage::checkPreTrigger(int& preTrigger)
{
    preTrigger = scanIntSaturated(GetDlgItemText(IDC_PRE_TRIGGER));
    const std::string refusal = preTriggerRefusal(preTrigger);
    if (refusal.empty())
        return TRUE;
    showPageWarning(this, refusal);
    // The edit returns to the stored count, while preTrigger still holds the refused one; callers
    // must use it only after TRUE.
    SetDlgItemText(IDC_PRE_TRIGGER, std::to_string(opts_.getPreTrigWin()));
    return FALSE;
}

BOOL CTriggerPage::checkAboveSec(int& above)
{
    above = scanIntSaturated(GetDlgItemText(IDC_ABOVE_SEC));
    const bool autoReset = IsDlgButtonChecked(IDC_AUTO_RESET) == BST_CHECKED;
    const std::string refusal = autoResetRefusal(autoReset, above);
    if (refusal.empty())
        return TRUE;
    showPageWarning(this, refusal);
    // The replacement is the stored time if that is at least 2 seconds, otherwise 2: a stored 5
    // gives 5, a stored 0.5 gives 2.
    above = opts_.getAboveThreshSec() >= 2.0 ? saturateToInt(opts_.getAboveThreshSec()) : 2;
    SetDlgItemText(IDC_ABOVE_SEC, std::to_string(above));
    GotoDlgCtrl(GetDlgItem(IDC_ABOVE_SEC));
    return FALSE;
}

BOOL CTriggerPage::checkReceiverTimes(int above, int& below)
{
    // Past what the receiver's fields hold, the capture could not start: refused as typed, nothing stored.
    below = scanIntSaturated(GetDlgItemText(IDC_BELOW_SEC));
    const std::pair<int, std::string> times[] = {{IDC_ABOVE_SEC, TRIGGER_COLLECT_TIME.refusal(above)},
                                                 {IDC_BELOW_SEC, TRIGGER_STOP_TIME.refusal(below)}};
    // Only the first refusal is shown, the time above the threshold before the one below, and the
    // focus moves to the edit concerned.
    for (const auto& [id, refusal] : times) {
        if (!refusal.empty()) {
            showPageWarning(this, refusal);
            GotoDlgCtrl(GetDlgItem(id));
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CTriggerPage::checkApply()
{
    int above = 0;
    int below = 0;
    if (!checkAboveSec(above) || !checkReceiverTimes(above, below))
        return FALSE;
    int preTrigger = 0;
    // A refused count does not hold up the page, so the result is still TRUE. If the count was the
    // only change, restoring it leaves nothing to apply and the modified flag is cleared.
    if (!checkPreTrigger(preTrigger) && !changedBesidesCount_)
        setModified(FALSE);
    return TRUE;
}

// The handler of the pre-trigger count calls the base class directly and so bypasses this
// override. That is how changedBesidesCount_ can tell a change of the count alone from the others.
void CTriggerPage::setModified(BOOL modified)
{
    CMyPropPage::setModified(modified);
    changedBesidesCount_ = modified != FALSE;
}

BOOL CTriggerPage::apply()
{
    if (!storeControls())
        return FALSE;
    return checkSaved(this, opts_.save(), opts_.getSection()) ? TRUE : FALSE;
}

void CTriggerPage::reload()
{
    // Replaces what opts_ holds, including values not yet saved, and does not touch the controls.
    opts_.load();
    tellOutOfRange(opts_);
}
