#pragma once

#include <string>

// Opens a link target (a URL, or a file or folder path) with the desktop's handler for it.
// False for an empty target or when the desktop could not open it. No command line is built from
// the target.
bool OpenLink(const std::string& target, bool newWindow = false);

// The desktop's handler, which OpenLink hands a target that is not empty: whether the target was
// opened (the desktop decides about windows; a new window is asked the same way). Defined in a file
// of its own (LinkOpenerDesktop.cpp): a program that links a definition of its own has its links
// opened as that one does.
bool openWithDesktop(const std::string& target, bool newWindow);
