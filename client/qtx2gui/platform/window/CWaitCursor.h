#pragma once

#include <functional>

// The wait cursor: shown while at least one CWaitCursor (or AfxBeginWaitCursor) is active;
// scopes nest. GUI thread.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Shows the wait cursor again after something (a message box) replaced it.
    void Restore();
};

void AfxBeginWaitCursor();
void AfxEndWaitCursor();
// How many wait-cursor scopes are active.
int waitCursorDepth();
// For code that must not depend on the window layer: a plain function that begins (true) or
// ends (false) one wait-cursor scope; pass it where a `void (*)(bool)` is taken.
void waitCursorScope(bool begin);
// Observes every change of the depth (tests); the default shows and restores Qt's override
// cursor when the depth leaves and returns to 0. Returns the previous hook.
using WaitCursorHook = std::function<void(int depth)>;
WaitCursorHook setWaitCursorHook(WaitCursorHook hook);
