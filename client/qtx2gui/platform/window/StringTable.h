#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

#include <initializer_list>
#include <string>
#include <utility>

// The program's numbered texts. Each subsystem registers its own entries at start-up (a later
// registration of an id replaces the earlier text). Thread-safe.

void RegisterStrings(std::initializer_list<std::pair<UINT, const char*>> entries);
// TRUE and the text when the id is registered; FALSE and an empty text otherwise.
BOOL LoadString(UINT id, std::string& text);
// The text, or `fallback` when the id is not registered.
std::string LoadStringOr(UINT id, const std::string& fallback);
