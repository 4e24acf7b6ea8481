#pragma once

#include <string>

// The user's home folder: $HOME when it is an absolute path, else the home folder of the user's
// entry in the password database; empty when neither is known. Never throws.
std::string userHomeDirectory();

// The folder of the program's per-user files (registry file, serial port links):
// ${XDG_CONFIG_HOME:-<home>/.config}/qtx2gui, where a relative XDG_CONFIG_HOME is ignored and <home>
// is userHomeDirectory(). Empty when no home folder is known. Never throws.
std::string userConfigFolder();
