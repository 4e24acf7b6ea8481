// The popup menus of a test program, answered by its tests. PopupMenuHooks.cpp, linked into a test program,
// defines for that whole program how a tracked popup chooses its command: by the hook a test installed, else
// as the program does (the Qt popup).
#pragma once

#include <functional>

#include "qtx2gui/platform/window/CMenu.h"

// Chooses the command of a tracked popup (0: none).
using PopupMenuHook = std::function<UINT(const PopupRequest&)>;
// Installs a hook (an empty one restores the Qt popup); returns the previous one.
PopupMenuHook setPopupMenuHook(PopupMenuHook hook);
