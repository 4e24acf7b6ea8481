/*
 * Edits the averaging settings, which live in two places: the extended record avgEx_ and the
 * tracking configuration p_cfg. OnInitDialog fills the controls from both, the handlers only
 * switch controls and mark the page as modified, and apply writes both and then saves the record.
 * Mode 0 is the moving average with a window list and a threshold; the other mode is the fixed
 * average with a typed size. showMode picks which controls are visible, and enableSizeControls
 * then follows the enable box.
 */
#include "qtx2gui/source/ui/pagesdialogs/CAvgPage.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/platform/window/CButton.h"
#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/regopts/ConfigRecord.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/StdTrackingStrings.h"
#include "ui_AvgPage.h"

QTX_DIALOG_TEMPLATE(CAvgPage::IDD, Ui::AvgPage)

namespace {

enum : int {
    IDC_ENABLE = 1109,
    IDC_MODE = 1277,
    IDC_MOVING_SIZE = 1112,
    IDC_FIXED_SIZE = 1266,
    IDC_THRESHOLD_LABEL = 1278,
    IDC_THRESHOLD = 1264,
    IDC_THRESHOLD_UNIT = 1279
};
constexpr const char* SECTION = AVG_EX_SECTION;

}  // namespace

CAvgPage::CAvgPage(StdCfgObj* cfg) : CStdCfgPage(cfg, IDD, 0)
{
    onControl(IDC_ENABLE, BN_CLICKED, [this] {
        const BOOL on = IsDlgButtonChecked(IDC_ENABLE) != 0 ? TRUE : FALSE;
        GetDlgItem(IDC_MODE)->EnableWindow(on);
        enableSizeControls(on);
        setModified(TRUE);
    });
    // The mode list is enabled only while averaging is on, so showMode may enable the new mode's
    // fields without looking at the box.
    onControl(IDC_MODE, CBN_SELCHANGE, [this] {
        showMode(modeSelection());
        setModified(TRUE);
    });
    onControl(IDC_MOVING_SIZE, CBN_SELCHANGE, [this] { setModified(TRUE); });
    onControl(IDC_THRESHOLD, EN_CHANGE, [this] { setModified(TRUE); });
    onControl(IDC_FIXED_SIZE, EN_CHANGE, [this] { setModified(TRUE); });
}

void CAvgPage::reload()
{
    try {
        ConfigRecord record;
        record.load(avgEx_);
        tellOutOfRange(record);
    } catch (const std::exception&) {
        // A damaged section leaves the record as it was.
    }
}

// The row number is the mode: 0 for "Moving", 1 for "Fixed (Simple)". A negative value, for no
// selection, is handled like the fixed mode by the callers here.
int CAvgPage::modeSelection() const
{
    return static_cast<CComboBox*>(GetDlgItem(IDC_MODE))->GetCurSel();
}

BOOL CAvgPage::OnInitDialog()
{
    CStdCfgPage::OnInitDialog();
    setModified(FALSE);
    fixedSize_.SubclassDlgItem(IDC_FIXED_SIZE, this);
    threshold_.SubclassDlgItem(IDC_THRESHOLD, this);
    auto* mode = static_cast<CComboBox*>(GetDlgItem(IDC_MODE));
    mode->ResetContent();
    mode->AddString("Moving");
    mode->AddString("Fixed (Simple)");
    mode->SetCurSel(avgEx_.getMode());
    auto* sizes = static_cast<CComboBox*>(GetDlgItem(IDC_MOVING_SIZE));
    sizes->ResetContent();
    for (const char* s : {"2", "4", "8", "16", "32", "64", "128"})
        sizes->AddString(s);
    const BOOL enabled = avgEx_.isEnabled() ? TRUE : FALSE;
    CheckDlgButton(IDC_ENABLE, enabled);
    mode->EnableWindow(enabled);
    const int winSize = avgEx_.getWinSize();
    // A moving window is stored as a code one above its row: code 3 selects row 2, "8". Codes
    // below 1 fall back to the first row.
    sizes->SetCurSel(winSize < 1 ? 0 : winSize - 1);
    assert(p_cfg != nullptr && "p_cfg != 0");
    // The configuration holds tenths, so 15 is shown as 1.5.
    threshold_.SetWindowText(StringUtil::formatDoubleExact(p_cfg->getAvgChangePerc() / 10.0, 1));
    fixedSize_.SetWindowText(std::to_string(winSize));
    showMode(avgEx_.getMode());
    // Must come after showMode, which enables the visible fields even when averaging is off.
    enableSizeControls(enabled);
    // setEditable skips the controls until the page is initialized, so this goes first. Filling
    // edit fields can raise EN_CHANGE and mark the page as modified, hence the reset at the end.
    initialize(TRUE);
    setEditable(isEditable());
    postSetModified(FALSE);
    return TRUE;
}

void CAvgPage::showMode(int mode)
{
    const bool moving = mode == 0;
    GetDlgItem(IDC_FIXED_SIZE)->ShowWindow(moving ? SW_HIDE : SW_SHOW);
    GetDlgItem(IDC_FIXED_SIZE)->EnableWindow(moving ? FALSE : TRUE);
    GetDlgItem(IDC_MOVING_SIZE)->ShowWindow(moving ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_MOVING_SIZE)->EnableWindow(moving ? TRUE : FALSE);
    for (int id : {IDC_THRESHOLD_LABEL, IDC_THRESHOLD, IDC_THRESHOLD_UNIT})
        GetDlgItem(id)->ShowWindow(moving ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_THRESHOLD)->EnableWindow(moving ? TRUE : FALSE);
}

// Touches only the fields of the selected mode; showMode has already hidden and disabled the
// others.
void CAvgPage::enableSizeControls(BOOL enable)
{
    if (modeSelection() == 0) {
        GetDlgItem(IDC_MOVING_SIZE)->EnableWindow(enable);
        GetDlgItem(IDC_THRESHOLD)->EnableWindow(enable);
    } else {
        GetDlgItem(IDC_FIXED_SIZE)->EnableWindow(enable);
    }
}

void CAvgPage::setEditable(BOOL editable)
{
    CStdCfgPage::setEditable(editable);
    if (!isInitialized())
        return;
    GetDlgItem(IDC_ENABLE)->EnableWindow(editable);
    // Becoming editable does not enable everything: the enable box and the mode decide again.
    if (editable) {
        const BOOL on = IsDlgButtonChecked(IDC_ENABLE) != 0 ? TRUE : FALSE;
        GetDlgItem(IDC_MODE)->EnableWindow(on);
        enableSizeControls(on);
    } else {
        for (int id : {IDC_FIXED_SIZE, IDC_MODE, IDC_THRESHOLD, IDC_MOVING_SIZE})
            GetDlgItem(id)->EnableWindow(FALSE);
    }
}

// Returns the control to correct, or nullptr when the rule accepts the entry. Text without a
// leading number counts as 0.
CWnd* CAvgPage::validate()
{
    const std::string refusal =
        avgWindowRefusal(modeSelection(), std::atoi(GetDlgItemText(IDC_FIXED_SIZE).c_str()));
    if (refusal.empty())
        return nullptr;
    MessageBox(refusal, std::string(), MB_OK | MB_ICONWARNING);
    return GetDlgItem(IDC_FIXED_SIZE);
}

BOOL CAvgPage::apply()
{
    assert(p_cfg != nullptr && "p_cfg != 0");
    avgEx_.setEnabled(IsDlgButtonChecked(IDC_ENABLE) != 0);
    const int mode = modeSelection();
    avgEx_.setMode(mode);
    // Stays 0 in fixed mode, so the tracking configuration then gets no moving window. In moving
    // mode row 2 gives code 3, and no selection gives 0.
    int code = 0;
    if (mode == 0) {
        const int sel = static_cast<CComboBox*>(GetDlgItem(IDC_MOVING_SIZE))->GetCurSel();
        code = sel >= 0 && sel <= 6 ? sel + 1 : 0;
        avgEx_.setWinSize(code);
    } else {
        avgEx_.setWinSize(std::atoi(GetDlgItemText(IDC_FIXED_SIZE).c_str()));
    }
    p_cfg->setAvgWindow(code);
    // Back to tenths, 1.5 becoming 15. The cast cuts off decimals, so the small addend lifts a
    // product such as 22.9999999999 to 23 instead of losing one.
    p_cfg->setAvgChangePerc(static_cast<uint16_t>(threshold_.getDouble() * 10.0 + 1e-6));
    bool saved = false;
    try {
        Persistent store;
        avgEx_.toProps(store.getProperties());
        saved = store.saveProperties(SECTION);
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved) {
        char text[256];
        std::snprintf(text, sizeof(text), SAVE_FAILED_TEXT, SECTION);
        MessageBox(text, std::string(), MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    return TRUE;
}
