/*
 * Edits one attenuator configuration, held for the life of the dialog, and sends it to the
 * receiver through the connection manager. Each WM_SHOWWINDOW refills the controls from that
 * configuration, so whoever shows the window must have filled it first. The manual box changes the
 * configuration at once, while the voltage, current and delay lists are read when the user
 * applies. Closing the window hides it, and the same object serves the next showing.
 */
#include "qtx2gui/source/ui/pagesdialogs/CGainCtrlDialog.h"

#include "common/util/Exc.h"
#include "qtx/source/AttnCfgObj.h"
#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/CWaitCursor.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"

#include "ui_GainCtrlDialog.h"

#include <algorithm>
#include <exception>
#include <string>

QTX_DIALOG_TEMPLATE(CGainCtrlDialog::IDD, Ui::GainCtrlDialog)

namespace {
const char* const kWriteFailed = "Unable to write new attenuator settings!";
}

CGainCtrlDialog::CGainCtrlDialog(CWnd* parent) : CDialog(IDD, parent), p_cfg_(std::make_unique<AttnCfgObj>())
{
    // The show flag in the message is ignored, so the controls are refilled from the configuration
    // whichever way the message comes.
    onMessage(WM_SHOWWINDOW, [this](WPARAM, LPARAM) {
        OnShowWindow();
        return 0;
    });
    onCommand(IDC_MANUAL, [this] { OnManual(); });
    onCommand(IDC_APPLY, [this] { apply(); });
    onCommand(IDC_OK, [this] { OnOK(); });
    onCommand(IDC_CANCEL, [this] { OnCancel(); });
}

CGainCtrlDialog::~CGainCtrlDialog()
{
    // Destroying the window in the destructor body means p_cfg_ still exists for handlers that run
    // meanwhile.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CGainCtrlDialog::create(CWnd* parent)
{
    return Create(IDD, parent);
}

BOOL CGainCtrlDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Index 3 is the 10 entry of RESET_DELAYS, the same value apply falls back to when nothing is
    // selected.
    select(IDC_RESET_DELAY, 3);
    return TRUE;
}

int CGainCtrlDialog::selection(int id) const
{
    // The cast gives null for a missing control and for one of another type, so both answer -1,
    // like a list without a selection.
    auto* box = dynamic_cast<CComboBox*>(GetDlgItem(id));
    return box != nullptr ? box->GetCurSel() : -1;
}

void CGainCtrlDialog::select(int id, int index)
{
    if (auto* box = dynamic_cast<CComboBox*>(GetDlgItem(id)))
        box->SetCurSel(index);
}

bool CGainCtrlDialog::readOnly() const
{
    QTXMngr* mngr = QTXMngr::getInstance();
    // Both conditions are needed: the read-only mode counts only with a host that supports it.
    return mngr->isReadOnlyMode() && mngr->getHostIdentity()->isReadOnlySupported();
}

void CGainCtrlDialog::OnShowWindow()
{
    if (GetDlgItem(IDC_VOLTAGE) == nullptr)
        return;  // the window is going
    // The lists run in 6 dB steps from 0, so 18 dB selects index 3; a value between steps goes to
    // the lower one, 20 dB also giving index 3.
    select(IDC_VOLTAGE, p_cfg_->getVoltage() / 6);
    select(IDC_CURRENT, p_cfg_->getCurrent() / 6);
    // The receiver's reset delay when it is one the list offers, so that applying keeps it.
    const int* delay = std::find(std::begin(RESET_DELAYS), std::end(RESET_DELAYS), p_cfg_->getResetDelay());
    // A delay of 20 selects index 4; a delay missing from the table leaves the present selection
    // alone.
    if (delay != std::end(RESET_DELAYS))
        select(IDC_RESET_DELAY, static_cast<int>(delay - std::begin(RESET_DELAYS)));
    const bool manual = !p_cfg_->isAuto();
    CheckDlgButton(IDC_MANUAL, manual ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(IDC_VOLTAGE)->EnableWindow(manual ? TRUE : FALSE);
    GetDlgItem(IDC_CURRENT)->EnableWindow(manual ? TRUE : FALSE);
    // This must be set before setEnabled runs, which otherwise stores its flag and returns without
    // touching a control.
    shown_ = true;
    if (readOnly())
        enabled_ = false;
    setEnabled(enabled_);
}

void CGainCtrlDialog::setEnabled(bool enabled)
{
    // The flag is stored before the early return, so a call made before the first showing takes
    // effect when the window is shown.
    enabled_ = enabled;
    if (!shown_ || GetSafeHwnd() == nullptr)
        return;
    for (int id : {IDC_APPLY, IDC_MANUAL})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(enabled ? TRUE : FALSE);
    // The attenuation lists need both permission to edit and manual mode, since automatic gain
    // ignores them.
    const bool lists = enabled && !p_cfg_->isAuto();
    for (int id : {IDC_VOLTAGE, IDC_CURRENT})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(lists ? TRUE : FALSE);
}

void CGainCtrlDialog::OnManual()
{
    // The configuration's flag is flipped rather than read from the box; the two agree because
    // OnShowWindow sets the box from the flag.
    p_cfg_->setAuto(!p_cfg_->isAuto());
    const bool manual = !p_cfg_->isAuto();
    GetDlgItem(IDC_VOLTAGE)->EnableWindow(manual ? TRUE : FALSE);
    GetDlgItem(IDC_CURRENT)->EnableWindow(manual ? TRUE : FALSE);
}

void CGainCtrlDialog::apply()
{
    QTXMngr* mngr = QTXMngr::getInstance();
    if (readOnly())
        return;
    // No selection (-1) counts as index 0, hence 0 dB; index 5 gives 30 dB, the upper bound the
    // clamp enforces.
    int voltage = std::clamp(6 * std::max(selection(IDC_VOLTAGE), 0), 0, 30);
    int current = std::clamp(6 * std::max(selection(IDC_CURRENT), 0), 0, 30);
    // Automatic gain sends 12 dB for both channels whatever the lists show, and skips the overload
    // question.
    if (p_cfg_->isAuto()) {
        voltage = 12;
        current = 12;
    } else {
        const ADCStatus* adc = mngr->getADCStatus();
        std::string named;
        // A channel is named only when it is overloaded and set below 30 dB. With both, the text
        // begins "Voltage and current"; with none, no question is asked.
        if (adc->isVoltageOverload() && voltage < 30)
            named = "Voltage";
        if (adc->isCurrentOverload() && current < 30)
            named = named.empty() ? "Current" : named + " and current";
        if (!named.empty()) {
            const std::string question = named + " overload condition detected.\r\n" +
                                         "Applying less than 30 dB of attenuation may damage the system." +
                                         "Do you wish to continue?";
            if (MessageBox(question, std::string(), MB_YESNO | MB_ICONWARNING) != IDYES)
                return;
        }
    }
    // The configuration takes the list values after the question, so answering No leaves its
    // attenuation and delay as they were.
    p_cfg_->setVoltage(static_cast<uint8_t>(voltage));
    p_cfg_->setCurrent(static_cast<uint8_t>(current));
    const int delay = selection(IDC_RESET_DELAY);
    p_cfg_->setResetDelay(static_cast<uint8_t>(delay >= 0 && delay < 7 ? RESET_DELAYS[delay] : 10));
    if (!mngr->isConnected()) {
        MessageBox(kWriteFailed, std::string(), MB_OK | MB_ICONWARNING);
        return;
    }
    try {
        CWaitCursor wait;
        mngr->setAttnCfg(*p_cfg_);
    } catch (const Exc& e) {
        MessageBox(std::string(kWriteFailed) + "\n" + e.getMessage(), std::string(), MB_OK | MB_ICONWARNING);
    } catch (const std::exception& e) {
        MessageBox(std::string(kWriteFailed) + "\n" + e.what(), std::string(), MB_OK | MB_ICONWARNING);
    }
}

void CGainCtrlDialog::OnOK()
{
    // The window is hidden whatever the outcome of apply, which has already shown its own message
    // on failure.
    apply();
    ShowWindow(SW_HIDE);
}

void CGainCtrlDialog::OnCancel()
{
    ShowWindow(SW_HIDE);
}
