// The wait cursor of a test program, observed by its tests. WaitCursorHook.cpp, linked into a test program,
// defines for that whole program how a change of the wait cursor's depth is shown: to the hook a test installed
// (in place of the cursor), else as the program does (Qt's override cursor).
#pragma once

#include <functional>

using WaitCursorHook = std::function<void(int depth)>;
// Installs a hook (an empty one restores Qt's override cursor); returns the previous one. GUI thread.
WaitCursorHook setWaitCursorHook(WaitCursorHook hook);
