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
// ends (false) one wait-cursor scope; pass it where a `void (*)(bool)` is taken. The cursor is the GUI
// thread's: on any other thread (or before the application object exists) it does nothing.
void waitCursorScope(bool begin);
// Every change of the depth passes here: Qt's override cursor shows when the depth leaves 0 and goes when it
// returns to 0. Defined in a file of its own (WaitCursorShow.cpp): a program that links a definition of its own
// has the changes shown as that one does.
void showWaitCursorDepth(int previous, int now);
// Qt's override cursor for a change of the depth (nothing before the application object exists).
void overrideWaitCursor(int previous, int now);
