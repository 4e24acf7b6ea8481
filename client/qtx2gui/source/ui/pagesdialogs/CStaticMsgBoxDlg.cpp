/*
 * Shows two lines of text with OK and Cancel buttons and reports the user's answer through the
 * notifier. OnOK posts UWM_STATUS_BOX_CLOSED with 1 and 0, OnCancel with 0 and 1, each before the
 * base class ends the dialog.
 */
#include "qtx2gui/source/ui/pagesdialogs/CStaticMsgBoxDlg.h"

#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/UserMessages.h"

#include "ui_StaticMsgBoxDlg.h"

QTX_DIALOG_TEMPLATE(CStaticMsgBoxDlg::IDD, Ui::StaticMsgBoxDlg)

CStaticMsgBoxDlg::CStaticMsgBoxDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CStaticMsgBoxDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDOK, ok_);
    DDX_Control(dx, IDCANCEL, cancel_);
    DDX_Control(dx, IDC_FIRST_LINE, first_);
    DDX_Control(dx, IDC_SECOND_LINE, second_);
}

void CStaticMsgBoxDlg::setTexts(const std::string& first, const std::string& second)
{
    SetDlgItemText(IDC_FIRST_LINE, first);
    SetDlgItemText(IDC_SECOND_LINE, second);
}

void CStaticMsgBoxDlg::setButtonsEnabled(BOOL enabled)
{
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(enabled);
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->EnableWindow(enabled);
}

void CStaticMsgBoxDlg::OnOK()
{
    getNotifier().postMessage(UWM_STATUS_BOX_CLOSED, 1, 0);
    CDialog::OnOK();
}

void CStaticMsgBoxDlg::OnCancel()
{
    getNotifier().postMessage(UWM_STATUS_BOX_CLOSED, 0, 1);
    CDialog::OnCancel();
}

// Calls the base class's OnOK directly, so closing the box from code posts no
// UWM_STATUS_BOX_CLOSED and is not taken for an answer.
BOOL CStaticMsgBoxDlg::close()
{
    CDialog::OnOK();
    return TRUE;
}
