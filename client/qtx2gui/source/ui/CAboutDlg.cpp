/*
 * Fills the About box with one line for the program and one for the host, both laid out by the
 * same formatter. The texts are computed once, as the dialog opens, so a link made or lost while
 * the box is open does not change them.
 */
#include "qtx2gui/source/ui/CAboutDlg.h"

#include <cstdio>

#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/regopts/ProgramIdentity.h"

#include "ui_AboutDlg.h"

QTX_DIALOG_TEMPLATE(CAboutDlg::IDD, Ui::AboutDlg)

namespace {
std::string identityLine(const char* name, long major, long minor, long build)
{
    char text[160];
    std::snprintf(text, sizeof(text), "%s v%ld.%ld, %ld", name, major, minor, build);
    return text;
}
}  // namespace

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(IDD, parent) {}

std::string CAboutDlg::programLine()
{
    return identityLine(program_identity::NAME, program_identity::VERSION_MAJOR,
                        program_identity::VERSION_MINOR, program_identity::BUILD);
}

std::string CAboutDlg::receiverLine()
{
    QTXMngr* p_mngr = QTXMngr::getInstance();
    if (!p_mngr->isConnected())
        return NOT_CONNECTED;
    const MCT_Identity identity = p_mngr->getHostIdentity()->identity;
    // The precision stops the copy at the field's size, so a host name that fills its field
    // without a terminator is still read within bounds; the extra byte holds the zero. An empty
    // name gives the not-connected line.
    char name[sizeof(identity.name) + 1] = {};
    std::snprintf(name, sizeof(name), "%.*s", static_cast<int>(sizeof(identity.name)), identity.name);
    if (name[0] == '\0')
        return NOT_CONNECTED;
    return identityLine(name, identity.versionMajor, identity.versionMinor,
                        static_cast<long>(identity.build));
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_PROGRAM, programLine());
    SetDlgItemText(IDC_RECEIVER, receiverLine());
    SetDlgItemText(IDC_NOTICE, NOTICE);
    return TRUE;
}
