/*
 * Passes the wait cursor's depth change on to overrideWaitCursor.
 */
#include "qtx2gui/platform/window/CWaitCursor.h"

void showWaitCursorDepth(int previous, int now)
{
    overrideWaitCursor(previous, now);
}
