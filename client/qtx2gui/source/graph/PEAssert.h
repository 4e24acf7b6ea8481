#pragma once

// Broken preconditions of the graph classes. The failure is reported with the condition's text ("Assertion
// failed: <text>, file <file>, line <line>" on standard error) and the operation goes on without the missing
// piece, so a display fault never ends the program. Defined in a file of its own (PEAssert.cpp): a program that
// links a definition of its own has the failures reported as that one does.
void peAssertFailed(const char* text, const char* file, int line);

// True when the condition holds; otherwise reports `text` and gives false.
#define PE_ASSERT(cond, text) ((cond) ? true : (peAssertFailed((text), __FILE__, __LINE__), false))
