/*
 * Keeps the id that setLast writes and lastDocId hands out by reference.
 */
#include "support/DocumentIds.h"

#include "qtx2gui/source/ui/CQTXGUIDoc.h"

namespace {

WORD g_last = 0;

}  // namespace

void documentids::setLast(uint16_t id)
{
    g_last = id;
}

WORD& CQTXGUIDoc::lastDocId()
{
    return g_last;
}
