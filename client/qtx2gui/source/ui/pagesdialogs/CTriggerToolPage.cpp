/*
 * Extends the trigger page with tool events: they are shown from the inherited opts_ when the page
 * opens and written back by storeControls once the base page has stored its own part. Handlers
 * registered in the constructor enable or disable the controls as choices change and mark the page
 * as modified. The step edit is also rewritten by code, so ignoreStepChange_ is raised around
 * those writes to tell them from typing.
 */
#include "qtx2gui/source/ui/pagesdialogs/CTriggerToolPage.h"

#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"

#include "ui_TriggerToolPage.h"

QTX_DIALOG_TEMPLATE(CTriggerToolPage::IDD_TOOL, Ui::TriggerToolPage)

CTriggerToolPage::CTriggerToolPage() : CTriggerPage(IDD_TOOL, 0)
{
    onControl(IDC_TOOL_EN, BN_CLICKED, [this] {
        setModified(TRUE);
        const bool checked = IsDlgButtonChecked(IDC_TOOL_EN) == BST_CHECKED;
        for (int id : {IDC_STEP_LIST, IDC_STEPS, IDC_WAFER, IDC_WAC}) {
            if (CWnd* p_ctrl = GetDlgItem(id))
                p_ctrl->EnableWindow(checked);
        }
        // Switching tool events on replaces whatever the maximum collection time held with 600;
        // switching them off leaves that edit alone.
        if (checked)
            SetDlgItemText(IDC_ABOVE_SEC, "600");
    });
    onControl(IDC_WAFER, BN_CLICKED, [this] {
        setModified(TRUE);
        if (CWnd* p_ctrl = GetDlgItem(IDC_STEP_LIST))
            p_ctrl->EnableWindow(FALSE);
    });
    onControl(IDC_STEPS, BN_CLICKED, [this] {
        setModified(TRUE);
        if (CWnd* p_ctrl = GetDlgItem(IDC_STEP_LIST))
            p_ctrl->EnableWindow(TRUE);
    });
    onControl(IDC_WAC, BN_CLICKED, [this] { setModified(TRUE); });
    onControl(IDC_STEP_LIST, EN_CHANGE, [this] {
        if (ignoreStepChange_)
            ignoreStepChange_ = false;
        else
            setModified(TRUE);
    });
}

void CTriggerToolPage::DoDataExchange(CDataExchange* dx)
{
    CTriggerPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_STEP_LIST, stepEdit_);
}

void CTriggerToolPage::setStepText(const std::string& text)
{
    ignoreStepChange_ = true;
    stepEdit_.SetWindowText(text);
    // An unchanged text may raise no notification; the flag must not swallow the user's next change.
    ignoreStepChange_ = false;
}

BOOL CTriggerToolPage::OnInitDialog()
{
    CTriggerPage::OnInitDialog();
    stepEdit_.setMaxChars(MAX_STEP_CHARS);
    setStepText("");
    setStepText(formatStepList(opts_.getStepTrigger()));
    // Wafer wins when both triggers are enabled in the record, so at most one of the two buttons
    // gets checked; storeControls applies the same precedence.
    const bool wafer = opts_.getWaferTrigger().isEnabled();
    const bool steps = !wafer && opts_.getStepTrigger().isEnabled();
    if (opts_.isToolEnabled()) {
        CheckDlgButton(IDC_TOOL_EN, BST_CHECKED);
        CheckDlgButton(IDC_WAFER, wafer ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_STEPS, steps ? BST_CHECKED : BST_UNCHECKED);
        GetDlgItem(IDC_STEP_LIST)->EnableWindow(steps);
        CheckDlgButton(IDC_WAC, opts_.getWaferTrigger().isWAC() ? BST_CHECKED : BST_UNCHECKED);
    } else {
        // With tool events off, wafer is still preselected, so switching them on starts from a
        // choice already made.
        CheckDlgButton(IDC_TOOL_EN, BST_UNCHECKED);
        CheckDlgButton(IDC_WAFER, BST_CHECKED);
        for (int id : {IDC_WAFER, IDC_STEPS, IDC_STEP_LIST, IDC_WAC})
            GetDlgItem(id)->EnableWindow(FALSE);
    }
    // Filling the controls may have marked the page through the handlers, so the mark is cleared
    // last.
    setModified(FALSE);
    return TRUE;
}

// Returns nullptr when the step list is acceptable; otherwise warns and returns the step edit as
// the control at fault.
CWnd* CTriggerToolPage::validate()
{
    const std::string refusal = stepListRefusal(stepEdit_.GetWindowText());
    if (refusal.empty())
        return nullptr;
    showPageWarning(this, refusal);
    return GetDlgItem(IDC_STEP_LIST);
}

BOOL CTriggerToolPage::storeControls()
{
    if (!CTriggerPage::storeControls())
        return FALSE;
    const bool tool = IsDlgButtonChecked(IDC_TOOL_EN) == BST_CHECKED;
    const bool wafer = IsDlgButtonChecked(IDC_WAFER) == BST_CHECKED;
    const bool steps = IsDlgButtonChecked(IDC_STEPS) == BST_CHECKED;
    const bool wac = IsDlgButtonChecked(IDC_WAC) == BST_CHECKED;
    opts_.setToolEnabled(tool);
    opts_.getWaferTrigger().setEnabled(tool && wafer);
    opts_.getWaferTrigger().setIsWAC(tool && wac);
    opts_.getStepTrigger().setEnabled(tool && !wafer && steps);
    opts_.getStepTrigger().setIsWAC(tool && wac);
    // The list is parsed even when the step trigger is disabled, so the typed steps still reach
    // the record.
    parseStepList(opts_.getStepTrigger(), stepEdit_.GetWindowText().c_str());
    const std::string normalized = formatStepList(opts_.getStepTrigger());
    if (normalized != stepEdit_.GetWindowText()) {
        ignoreStepChange_ = true;
        stepEdit_.SetWindowText(normalized);
        ignoreStepChange_ = false;
    }
    return TRUE;
}
