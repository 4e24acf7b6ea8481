/*
 * Counts repaint requests in a plain, unsynchronized int.
 */
#include "support/StatusBarRepaints.h"

#include "qtx2gui/source/ui/pagesdialogs/MMStatusBar.h"

namespace {

int g_repaints = 0;

}  // namespace

int statusbarrepaints::count()
{
    return g_repaints;
}

void MMStatusBar::repaintNow()
{
    // Counted before the widget test, so a bar without a widget counts too.
    ++g_repaints;
    if (widget() != nullptr)
        UpdateWindow();
}
