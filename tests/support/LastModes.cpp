/*
 * Keeps the last scan mode and graph type in two globals shared by the test setters and the
 * program's accessors.
 */
#include "support/LastModes.h"

#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/qtxview/CQTXGUIView.h"

namespace {

int g_lastScanMode = CQTXGUIDoc::e_smodeFree;
int g_lastGraphType = CQTXGUIView::e_graphTable;

}  // namespace

void lastmodes::setScanMode(int mode)
{
    g_lastScanMode = mode;
}

void lastmodes::setGraphType(int type)
{
    g_lastGraphType = type;
}

int lastmodes::graphType()
{
    return g_lastGraphType;
}

// A reference, so a mode assigned through it replaces the one setScanMode stored.
int& CQTXGUIDoc::lastScanMode()
{
    return g_lastScanMode;
}

int& CQTXGUIView::lastGraphType()
{
    return g_lastGraphType;
}
