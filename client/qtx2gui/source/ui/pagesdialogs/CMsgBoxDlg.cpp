/*
 * Shows one replaceable text in a window that its owner keeps. The setters and getText work
 * through the attached message control once data exchange has bound it, and by control ID until
 * then.
 */
#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"

#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/source/ui/Notifier.h"

#include "ui_MsgBoxDlg.h"

QTX_DIALOG_TEMPLATE(CMsgBoxDlg::IDD, Ui::MsgBoxDlg)

CMsgBoxDlg::CMsgBoxDlg(CWnd* parent) : CDialog(IDD, parent) {}

BOOL CMsgBoxDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

void CMsgBoxDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_MESSAGE, message_);
}

void CMsgBoxDlg::setText(const char* text)
{
    if (text == nullptr)
        return;
    // The member has a window handle only after DDX_Control has run, hence the second route
    // through the dialog.
    if (message_.GetSafeHwnd() != nullptr)
        message_.SetWindowText(text);
    else
        SetDlgItemText(IDC_MESSAGE, text);
}

void CMsgBoxDlg::setText(UINT stringId)
{
    const std::string text = LoadStringOr(stringId, MSG_STRING_LOAD_ERROR);
    setText(text.c_str());
}

void CMsgBoxDlg::getText(std::string& text)
{
    text = message_.GetSafeHwnd() != nullptr ? message_.GetWindowText() : GetDlgItemText(IDC_MESSAGE);
}
