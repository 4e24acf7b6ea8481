/*
 * Wraps the runtime's calendar functions and the system clock behind one process-wide lock, and
 * does plain arithmetic on TimeVal without it. The time-of-day functions take one reading through
 * readClock and copy it out with fillTimeVal. The conversions from seconds to calendar fields fill
 * a local tm first and copy it to the caller only on success.
 */
#include "common/sys/TimeUtil.h"

#include <chrono>

namespace {

// One reading of the wall clock, split into whole seconds and the microseconds within them.
struct ClockReading {
    std::int64_t seconds;
    std::int32_t micros;
};

ClockReading readClock()
{
    using namespace std::chrono;
    const std::int64_t us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Division truncates toward zero, so a reading of -1 µs gives 0 s and -1 µs here; the branch
    // below turns that into -1 s and 999999 µs.
    std::int64_t seconds = us / 1000000;
    std::int64_t micros = us % 1000000;
    if (micros < 0) {  // a clock before 1970: keep the microseconds within 0..999999
        micros += 1000000;
        --seconds;
    }
    return {seconds, static_cast<std::int32_t>(micros)};
}

void fillTimeVal(TimeVal* tv, const ClockReading& reading)
{
    tv->tv_sec = static_cast<std::int32_t>(reading.seconds);
    tv->tv_usec = reading.micros;
}

}  // namespace

CriticalSection& timeLock()
{
    // Built on the first call, with initialisation that the language makes thread-safe, so static
    // initialisers in other files can use the lock too.
    static CriticalSection lock;
    return lock;
}

Time64 lockedMktime(struct tm* t)
{
    if (t == nullptr)
        return -1;
    CriticalSectionGuard guard(timeLock());
    return static_cast<Time64>(std::mktime(t));
}

Time64 lockedMktime64(struct tm* t)
{
    // lockedMktime takes the lock itself, so it is not taken here.
    return lockedMktime(t);
}

struct tm* lockedGmtime(struct tm* out, const Time64* t)
{
    if (t == nullptr)
        return nullptr;
    CriticalSectionGuard guard(timeLock());
    const std::time_t value = static_cast<std::time_t>(*t);
    struct tm result {};
    if (out != nullptr && ::gmtime_r(&value, &result) != nullptr)
        *out = result;
    return out;
}

struct tm* lockedLocaltime(struct tm* out, const Time64* t)
{
    if (t == nullptr)
        return nullptr;
    if (out != nullptr) {
        CriticalSectionGuard guard(timeLock());
        const std::time_t value = static_cast<std::time_t>(*t);
        struct tm result {};
        if (::localtime_r(&value, &result) != nullptr)
            *out = result;
    }
    return out;
}

int getLocalTimeOfDay(struct tm* out, TimeVal* tv)
{
    if (out == nullptr || tv == nullptr)
        return -1;
    CriticalSectionGuard guard(timeLock());
    const ClockReading reading = readClock();
    fillTimeVal(tv, reading);
    const std::time_t value = static_cast<std::time_t>(reading.seconds);
    struct tm result {};
    if (::localtime_r(&value, &result) == nullptr)
        return -1;
    *out = result;
    return 0;
}

int getTimeOfDay(TimeVal* tv, void*)
{
    if (tv == nullptr)
        return -1;
    CriticalSectionGuard guard(timeLock());
    fillTimeVal(tv, readClock());
    return 0;
}

int setTimeOfDay(const TimeVal*, const void*)
{
    return -1;
}

TimeVal* msToTimeVal(TimeVal* tv, int ms)
{
    if (tv == nullptr)
        return nullptr;
    tv->tv_sec = ms / 1000;
    // Both fields carry the sign: -1500 ms gives -1 s and -500000 µs.
    tv->tv_usec = (ms % 1000) * 1000;
    return tv;
}

int timeValDiff(TimeVal* out, const TimeVal* x, const TimeVal* y)
{
    if (out == nullptr || x == nullptr || y == nullptr)
        return -1;
    // In 64 bits so that no field combination overflows; the results are cut back to 32 bits.
    const std::int64_t xs = x->tv_sec;
    const std::int64_t xu = x->tv_usec;
    std::int64_t ys = y->tv_sec;
    std::int64_t yu = y->tv_usec;
    // Borrows whole seconds from x by moving y: {5, 200000} - {3, 700000} makes y {4, -300000},
    // and the result is {1, 500000}.
    if (xu < yu) {
        const std::int64_t n = (yu - xu) / 1000000 + 1;
        yu -= 1000000 * n;
        ys += n;
    }
    // Carries surplus microseconds into the seconds: {1, 2500000} - {0, 0} makes y {-2, 2000000},
    // and the result is {3, 500000}.
    if (xu - yu > 1000000) {
        const std::int64_t n = (xu - yu) / 1000000;
        yu += 1000000 * n;
        ys -= n;
    }
    out->tv_sec = static_cast<std::int32_t>(xs - ys);
    out->tv_usec = static_cast<std::int32_t>(xu - yu);
    // The sign sits in the seconds: {0, 0} - {0, 1} leaves {-1, 999999} and returns 1.
    return xs < ys ? 1 : 0;
}

Time64 timeNow()
{
    CriticalSectionGuard guard(timeLock());
    return static_cast<Time64>(std::time(nullptr));
}

double tickCountMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
