// File-name utilities of the shell and the dialogs (no Qt): creating a folder path before a capture is saved,
// and cleaning or testing a name that a user typed.
#pragma once

#include <string>

// Shows (true) or hides (false) the wait cursor while makeDirPath works; the program installs the window
// layer's (at its start), null for none. It is called on the thread that makes the folders.
using FileNameWaitCursorHook = void (*)(bool show);
void setFileNameWaitCursorHook(FileNameWaitCursorHook hook);

// The characters that no file-name part may hold: \ / : * ? " < > |
extern const char INVALID_FILE_CHARS[];

// Creates every missing level of a "/" path (mode 0777 under the umask), with the wait cursor shown for
// its duration. True when every level exists afterwards (an empty path: true, nothing created); a level
// that another program creates meanwhile counts as made. False when a level cannot be tested or created.
bool makeDirPath(const std::string& path);
// The text without surrounding white space and without any of the invalid characters.
std::string removeInvalidFileChars(const std::string& text);
// False for null, for a text of white space only, and for a text holding an invalid character.
bool isValidFileName(const char* text);
