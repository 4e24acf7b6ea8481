#pragma once

#include <functional>
#include <string>

// Opens a link target (a URL, or a file or folder path) with the desktop's handler for it. One
// replaceable function, so that tests answer instead of starting a browser.
//
// The hook gets the target and whether a new window was asked for; it answers whether the
// target was opened.
using LinkOpenerHook = std::function<bool(const std::string& target, bool newWindow)>;
// Installs a hook (an empty one restores the desktop's handler); returns the previous one.
LinkOpenerHook setLinkOpenerHook(LinkOpenerHook hook);

// False for an empty target or when the desktop could not open it. No command line is built from
// the target.
bool OpenLink(const std::string& target, bool newWindow = false);
