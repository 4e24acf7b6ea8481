#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

// Message numbers by name, for messages that windows of different modules of the program agree on
// by name alone. The first call for a name gives it the next free number from 0xC000 up; later
// calls give the same number. Any thread, also during static initialisation. 0 for an empty name.
UINT RegisterWindowMessage(const char* name);
