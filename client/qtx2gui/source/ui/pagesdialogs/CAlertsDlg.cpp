/*
 * Creates the window under its parent and titles it on success.
 */
#include "qtx2gui/source/ui/pagesdialogs/CAlertsDlg.h"

BOOL CAlertsDlg::create(CWnd* parent)
{
    if (!Create(0, parent))
        return FALSE;
    SetWindowText("Alerts");
    return TRUE;
}
