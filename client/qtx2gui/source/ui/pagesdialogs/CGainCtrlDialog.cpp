#include "qtx2gui/source/ui/pagesdialogs/CGainCtrlDialog.h"

BOOL CGainCtrlDialog::create(CWnd* parent)
{
    if (!Create(0, parent))
        return FALSE;
    SetWindowText("Gain Control");
    return TRUE;
}
