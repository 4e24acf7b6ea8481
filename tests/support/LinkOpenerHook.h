// The links a test program opens, answered by its tests instead of a browser. LinkOpenerHook.cpp, linked into a
// test program, defines for that whole program how a link target is opened: by the hook a test installed, else by
// the desktop's handler as the program does.
#pragma once

#include <functional>
#include <string>

// Gets the target and whether a new window was asked for; answers whether the target was opened.
using LinkOpenerHook = std::function<bool(const std::string& target, bool newWindow)>;
// Installs a hook (an empty one restores the desktop's handler); returns the previous one.
LinkOpenerHook setLinkOpenerHook(LinkOpenerHook hook);
