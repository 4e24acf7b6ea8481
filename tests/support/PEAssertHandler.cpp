/*
 * Reports a failed precondition to the installed handler or to standard error.
 */
#include "support/PEAssertHandler.h"

#include <cstdio>
#include <utility>

#include "qtx2gui/source/graph/PEAssert.h"

namespace {

PEAssertHandler& handler()
{
    static PEAssertHandler h;
    return h;
}

}  // namespace

PEAssertHandler setPEAssertHandler(PEAssertHandler h)
{
    return std::exchange(handler(), std::move(h));
}

// Neither path ends the program: unless the handler throws, control returns to the code whose
// precondition failed.
void peAssertFailed(const char* text, const char* file, int line)
{
    if (handler()) {
        handler()(text, file, line);
        return;
    }
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", text, file, line);
}
