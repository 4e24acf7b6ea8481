// The broken preconditions of the graph classes, as a test program reports them. PEAssertHandler.cpp, linked into
// a test program, defines for that whole program how a failure is reported: to the handler a test installed, else
// on standard error as the program does.
#pragma once

#include <functional>

using PEAssertHandler = std::function<void(const char* text, const char* file, int line)>;

// Installs a handler (an empty one restores standard error); returns the previous one.
PEAssertHandler setPEAssertHandler(PEAssertHandler handler);
