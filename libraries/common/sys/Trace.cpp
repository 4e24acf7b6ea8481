/*
 * Writes trace text to standard error behind one switch, which isTraceOn works out from the build
 * type and the environment; both output functions ask it before they write.
 */
#include "common/sys/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool traceWanted(bool debugBuild, const char* qtxTrace)
{
    if (debugBuild) {
        return true;
    }
    return qtxTrace != nullptr && qtxTrace[0] != '\0' && std::strcmp(qtxTrace, "0") != 0;
}

bool isTraceOn()
{
#ifdef NDEBUG
    constexpr bool DEBUG_BUILD = false;
#else
    constexpr bool DEBUG_BUILD = true;
#endif
    // The static keeps the first answer, so later changes to the environment have no effect.
    static const bool on = traceWanted(DEBUG_BUILD, std::getenv("QTX_TRACE"));
    return on;
}

void traceText(const char* text)
{
    if (isTraceOn()) {
        std::fputs(text, stderr);
    }
}

void traceFormat(const char* format, ...)
{
    if (!isTraceOn()) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}
