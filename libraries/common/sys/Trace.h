// The program's trace channel: operation names and worker-thread life lines ("Scanner --> Started")
// for a developer who runs the program from a terminal. It goes to standard error, never to standard
// output, so a library's traces never mix with what a program prints. Debug builds trace; Release builds
// stay quiet unless the environment variable QTX_TRACE is set to something other than "" or "0" (read
// once, at the first trace line). Warnings and errors for the user never go through this channel.
#pragma once

// Whether a build traces: a debug build always, a release build when qtxTrace (the value of QTX_TRACE,
// null when unset) is neither empty nor "0".
bool traceWanted(bool debugBuild, const char* qtxTrace);
// Whether this process traces (this build and its environment).
bool isTraceOn();

void traceText(const char* text);
void traceFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
