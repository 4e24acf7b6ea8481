/*
 * Keeps one process-wide graph type, which starts as the table.
 */
#include "qtx2gui/source/ui/qtxview/CQTXGUIView.h"

int& CQTXGUIView::lastGraphType()
{
    static int type = e_graphTable;
    return type;
}
