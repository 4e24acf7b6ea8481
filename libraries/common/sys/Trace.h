// The program's trace channel: operation names and worker-thread life lines ("Scanner --> Started")
// for whoever runs the program from a terminal. It goes to standard error, never to standard output,
// so a library's traces never mix with what a program prints.
#pragma once

void traceText(const char* text);
void traceFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
