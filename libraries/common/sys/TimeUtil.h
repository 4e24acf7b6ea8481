#pragma once

#include <cstdint>
#include <ctime>

#include "common/sys/CriticalSection.h"

// A time of day: seconds since 1 January 1970 UTC (cut to 32 bits) and the microseconds within
// that second.
struct TimeVal {
    std::int32_t tv_sec = 0;
    std::int32_t tv_usec = 0;
};

// The runtime's 64-bit seconds count.
using Time64 = std::int64_t;

// The process-wide time lock. Every utility below that calls the runtime's time functions holds
// it; other code that uses runtime functions with shared static storage (asctime, ctime, ...) holds
// it too. It exists from its first use until exit.
CriticalSection& timeLock();

// The local-time conversion of t, which also normalises t's fields; -1 for null or when t cannot
// be represented. Two names, one behaviour.
Time64 lockedMktime(struct tm* t);
Time64 lockedMktime64(struct tm* t);
// Converts *t to UTC into out (when both exist); returns out, null when t is null. On a conversion
// failure out is left unchanged.
struct tm* lockedGmtime(struct tm* out, const Time64* t);
// Converts *t to local time into out when out is not null; returns out, null when t is null. On a
// conversion failure out is left unchanged.
struct tm* lockedLocaltime(struct tm* out, const Time64* t);

// Reads the clock once and fills both out (the local calendar time) and tv (as getTimeOfDay).
// -1 when a pointer is null or the local conversion fails (tv is filled all the same), else 0.
int getLocalTimeOfDay(struct tm* out, TimeVal* tv);
// The current time; seconds and microseconds come from one clock reading. zone is ignored.
// -1 for a null tv, else 0.
int getTimeOfDay(TimeVal* tv, void* zone);
// Setting the system clock is not supported: always -1.
int setTimeOfDay(const TimeVal* tv, const void* zone);
// tv = {ms / 1000, (ms % 1000) * 1000}, truncating toward zero; returns tv (null for null).
TimeVal* msToTimeVal(TimeVal* tv, int ms);
// out = x - y with the microseconds brought into range as a borrow; a difference of exactly
// 1000000 µs stays in the microseconds. 1 when the difference is negative, else 0. -1 when a
// pointer is null.
int timeValDiff(TimeVal* out, const TimeVal* x, const TimeVal* y);
// The current time in seconds.
Time64 timeNow();
// Milliseconds of the monotonic clock (since system start-up).
double tickCountMs();
