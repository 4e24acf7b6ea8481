// The file dialogs of a test program, answered by its tests. FileDialogHooks.cpp, linked into a test program,
// defines for that whole program how a file dialog is answered: by the hook a test installed, else as the
// program does (the request's own dialog, or the modal Qt file dialog).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "qtx2gui/platform/window/CFileDialog.h"

// Answers a request with a path, or nothing (cancelled).
using FileDialogHook = std::function<std::optional<std::string>(const FileDialogRequest&)>;
// Installs a hook (an empty one restores the program's dialogs); returns the previous one.
FileDialogHook setFileDialogHook(FileDialogHook hook);
