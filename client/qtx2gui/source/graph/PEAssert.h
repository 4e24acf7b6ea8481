#pragma once

#include <functional>

// Broken preconditions of the graph classes. The failure is reported with the condition's text (the
// default handler writes "Assertion failed: <text>, file <file>, line <line>" to standard error) and the
// operation goes on without the missing piece, so a display fault never ends the program.
using PEAssertHandler = std::function<void(const char* text, const char* file, int line)>;

void peAssertFailed(const char* text, const char* file, int line);
// Installs a handler (an empty one restores the default); returns the previous one. Tests record with it.
PEAssertHandler setPEAssertHandler(PEAssertHandler handler);

// True when the condition holds; otherwise reports `text` and gives false.
#define PE_ASSERT(cond, text) ((cond) ? true : (peAssertFailed((text), __FILE__, __LINE__), false))
