#pragma once

#include <string>

// The user's folders: the home folder ($HOME) and the documents folder (the XDG one, named in
// the user's user-dirs.dirs, else $HOME/Documents). Absolute, without a trailing "/".
std::string GetHomeFolder();
std::string GetDocumentsFolder();
