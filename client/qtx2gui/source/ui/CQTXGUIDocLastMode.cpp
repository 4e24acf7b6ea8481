/*
 * Holds one process-wide mode that callers overwrite through the returned reference.
 */
#include "qtx2gui/source/ui/CQTXGUIDoc.h"

int& CQTXGUIDoc::lastScanMode()
{
    static int mode = e_smodeFree;
    return mode;
}
