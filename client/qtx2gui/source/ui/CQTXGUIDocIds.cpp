/*
 * Keeps the id in a function-local static; callers advance it through the reference.
 */
#include "qtx2gui/source/ui/CQTXGUIDoc.h"

WORD& CQTXGUIDoc::lastDocId()
{
    static WORD last = 0;
    return last;
}
