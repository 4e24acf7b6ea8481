/*
 * Passes each change of depth to either the hook or the cursor, not both.
 */
#include "support/WaitCursorHook.h"

#include <utility>

#include "qtx2gui/platform/window/CWaitCursor.h"

namespace {

WaitCursorHook& hook()
{
    static WaitCursorHook h;
    return h;
}

}  // namespace

WaitCursorHook setWaitCursorHook(WaitCursorHook h)
{
    return std::exchange(hook(), std::move(h));
}

void showWaitCursorDepth(int previous, int now)
{
    if (hook()) {
        // The hook gets the new depth alone; only overrideWaitCursor needs the previous one.
        hook()(now);
        return;
    }
    overrideWaitCursor(previous, now);
}
