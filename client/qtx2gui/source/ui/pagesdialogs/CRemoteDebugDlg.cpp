/*
 * Loads the debug-log record into the controls and writes it back on OK. A refused file name or a
 * failed save keeps the dialog open, and the record then holds its earlier values.
 */
#include "qtx2gui/source/ui/pagesdialogs/CRemoteDebugDlg.h"

#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/CFileDialog.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/source/regopts/RemoteDbgOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/DialogSupport.h"

#include "ui_RemoteDebugDlg.h"

#include <algorithm>

QTX_DIALOG_TEMPLATE(CRemoteDebugDlg::IDD, Ui::RemoteDebugDlg)

CRemoteDebugDlg::CRemoteDebugDlg(CWnd* parent)
    : CDialog(IDD, parent), p_opts_(std::make_unique<RemoteDbgOpts>())
{
    onCommand(IDC_BROWSE, [this] { OnBrowse(); });
}

// Defaulted here because the unique_ptr needs the complete RemoteDbgOpts, which the header only
// declares.
CRemoteDebugDlg::~CRemoteDebugDlg() = default;

BOOL CRemoteDebugDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    p_opts_->load();
    if (auto* level = dynamic_cast<CComboBox*>(GetDlgItem(IDC_LEVEL))) {
        level->ResetContent();
        for (const char* entry : {"1", "2", "3"})
            level->AddString(entry);
        // Levels 1 to 3 map to indexes 0 to 2; a stored 7 is clamped and shows as "3".
        level->SetCurSel(std::clamp(p_opts_->getLevel(), 1, 3) - 1);
    }
    SetDlgItemText(IDC_LOG_FILE, p_opts_->getLogFilename());
    return TRUE;
}

void CRemoteDebugDlg::OnBrowse()
{
    // FALSE makes this a save dialog, so the user can name a log that does not exist yet.
    CFileDialog dlg(FALSE, ".txt", "", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Text Files (*.txt)|*.txt|",
                    this);
    if (dlg.DoModal() == IDOK)
        SetDlgItemText(IDC_LOG_FILE, dlg.GetPathName());
}

void CRemoteDebugDlg::OnOK()
{
    const std::string file = GetDlgItemText(IDC_LOG_FILE);
    // Tested before the record is touched, so an empty name changes nothing.
    if (file.empty()) {
        MessageBox("Invalid filename!", std::string(), MB_OK | MB_ICONWARNING);
        GotoDlgCtrl(GetDlgItem(IDC_LOG_FILE));
        return;
    }
    auto* level = dynamic_cast<CComboBox*>(GetDlgItem(IDC_LEVEL));
    // This copy is what a failed save is rolled back to.
    const RemoteDbgOpts before(*p_opts_);
    // Accepting the dialog turns logging on; there is no separate control for it.
    p_opts_->setEnabled(true);
    p_opts_->setLevel((level != nullptr ? level->GetCurSel() : 0) + 1);
    p_opts_->setLogFilename(file);
    if (!p_opts_->save()) {
        // The record keeps what it held, as the store does.
        p_opts_->setEnabled(before.isEnabled());
        p_opts_->setLevel(before.getLevel());
        p_opts_->setLogFilename(before.getLogFilename());
        showSaveRefused(this, p_opts_->getSection());
        return;
    }
    EndDialog(IDOK);
}
