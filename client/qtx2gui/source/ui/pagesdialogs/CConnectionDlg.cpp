/*
 * Edits the connection record the dialog owns and saves it on OK. Address and port are moved by
 * hand, while the reconnect flag and the interval go through DoDataExchange and the members
 * reconnect_ and interval_. OnOK validates first, then changes the record, and closes only after a
 * successful save.
 */
#include "qtx2gui/source/ui/pagesdialogs/CConnectionDlg.h"

#include <cstdlib>
#include <string>

#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/DialogSupport.h"

#include "ui_ConnectionDlg.h"

QTX_DIALOG_TEMPLATE(CConnectionDlg::IDD, Ui::ConnectionDlg)

namespace {
constexpr int CONN_TCPIP = 0;

}  // namespace

CConnectionDlg::CConnectionDlg(CWnd* parent)
    : CDialog(IDD, parent), p_opts_(std::make_unique<ConnectionOpts>())
{
    onControl(IDC_RECONNECT, BN_CLICKED, [this] { onReconnectClicked(); });
}

// Defined here, where ConnectionOpts is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
CConnectionDlg::~CConnectionDlg() = default;

BOOL CConnectionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_ADDRESS, p_opts_->getTCPIPHost());
    SetDlgItemText(IDC_PORT, std::to_string(p_opts_->getTCPIPPort()));
    if (CWnd* p_address = GetDlgItem(IDC_ADDRESS))
        p_address->EnableWindow(TRUE);
    if (CWnd* p_port = GetDlgItem(IDC_PORT))
        p_port->EnableWindow(FALSE);
    reconnect_ = p_opts_->getReconnect() != 0 ? 1 : 0;
    CheckDlgButton(IDC_RECONNECT, reconnect_);
    interval_ = static_cast<UINT>(p_opts_->getTimeInterval());
    if (CWnd* p_interval = GetDlgItem(IDC_INTERVAL))
        p_interval->EnableWindow(reconnect_ != 0);
    p_opts_->setConnType(CONN_TCPIP);
    UpdateData(FALSE);
    return TRUE;
}

void CConnectionDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_RECONNECT, reconnect_);
    DDX_Text(dx, IDC_INTERVAL, interval_);
    // Checks the field exchanged just before it, so the two calls stay together. The range applies
    // even with reconnect off.
    DDV_MinMaxUInt(dx, interval_, static_cast<UINT>(CONNECTION_INTERVAL.min),
                   static_cast<UINT>(CONNECTION_INTERVAL.max));
}

void CConnectionDlg::onReconnectClicked()
{
    // The click is read into the member first, or the UpdateData below would undo it. That call
    // also puts the interval field back to interval_, dropping an unsaved entry.
    reconnect_ = IsDlgButtonChecked(IDC_RECONNECT) != 0 ? 1 : 0;
    if (CWnd* p_interval = GetDlgItem(IDC_INTERVAL))
        p_interval->EnableWindow(reconnect_ != 0);
    UpdateData(FALSE);
}

void CConnectionDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    const std::string host = GetDlgItemText(IDC_ADDRESS);
    const std::string portText = GetDlgItemText(IDC_PORT);
    char* end = nullptr;
    long port = std::strtol(portText.c_str(), &end, 10);
    // No number at the start gives port 0; text after the digits is ignored.
    if (end == portText.c_str())
        port = 0;
    // A copy from before the changes, to go back to if the save fails.
    const ConnectionOpts before(*p_opts_);
    p_opts_->setTCPIP(host, static_cast<int>(port));
    p_opts_->setConnType(CONN_TCPIP);
    p_opts_->setReconnect(reconnect_);
    p_opts_->setTimeInterval(static_cast<int>(interval_));
    p_opts_->setConnType(CONN_TCPIP);
    if (!p_opts_->save()) {
        // The settings would hold for this run only: the record stays as it was, the user is told and
        // may try OK again.
        p_opts_->copy(before);
        showSaveRefused(this, p_opts_->getSection());
        return;
    }
    EndDialog(IDOK);
}
