/*
 * Forces pending painting of the bar through, provided a widget exists.
 */
#include "qtx2gui/source/ui/pagesdialogs/MMStatusBar.h"

void MMStatusBar::repaintNow()
{
    if (widget() != nullptr)
        UpdateWindow();
}
