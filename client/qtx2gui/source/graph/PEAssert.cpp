/*
 * Reports a failed condition on standard error, then returns.
 */
#include "qtx2gui/source/graph/PEAssert.h"

#include <cstdio>

void peAssertFailed(const char* text, const char* file, int line)
{
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", text, file, line);
}
