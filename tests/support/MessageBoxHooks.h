// The message boxes and beeps of a test program, answered and recorded by its tests. MessageBoxHooks.cpp, linked
// into a test program, defines for that whole program how a box is answered and a beep sounded: by the hook a
// test installed, else as the program does (the modal Qt box, the desktop's beep).
#pragma once

#include <functional>

#include "qtx2gui/platform/window/MessageBox.h"

// Answers a box with IDOK, IDCANCEL, IDYES, IDNO, IDRETRY, IDABORT or IDIGNORE.
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;
// Installs a hook (an empty one restores the modal Qt message box); returns the previous one.
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);

using MessageBeepHook = std::function<void(UINT type)>;
// Installs a hook (an empty one restores the desktop's beep); returns the previous one.
MessageBeepHook setMessageBeepHook(MessageBeepHook hook);
