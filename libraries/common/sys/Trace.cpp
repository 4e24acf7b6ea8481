#include "common/sys/Trace.h"

#include <cstdarg>
#include <cstdio>

void traceText(const char* text)
{
    std::fputs(text, stderr);
}

void traceFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}
