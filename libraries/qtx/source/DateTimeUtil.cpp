/*
 * Converts between second-and-microsecond time values, timestamps packed as decimal digits, and
 * separate calendar fields, and measures elapsed time. packTimestamp and splitTimestamp do the
 * digit work that the other conversions build on. A packed timestamp carries no time zone:
 * timeValToTimestamp and the Utc functions fill it with UTC, while timestampToTimeVal and the
 * clock setters read it as local time, so callers must keep track of which kind they hold.
 */
#include "qtx/source/DateTimeUtil.h"

namespace {

constexpr int64_t US_PER_SECOND = 1000000;

int64_t totalUs(const TimeVal& tv)
{
    // Widening before the multiplication matters: in 32 bits the product would overflow beyond
    // 2147 seconds.
    return static_cast<int64_t>(tv.tv_sec) * US_PER_SECOND + tv.tv_usec;
}

// The local calendar time of dt, daylight saving left to mktime.
struct tm toCalendar(const MCT_DateAndTime& dt)
{
    struct tm cal {};
    // struct tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    cal.tm_year = dt.year - 1900;
    cal.tm_mon = dt.month - 1;
    cal.tm_mday = dt.day;
    cal.tm_hour = dt.hour;
    cal.tm_min = dt.minute;
    cal.tm_sec = dt.second;
    // A negative value makes mktime work out for itself whether daylight saving applies.
    cal.tm_isdst = -1;
    return cal;
}

}  // namespace

uint64_t elapsedUs(const TimeVal& later, const TimeVal& earlier)
{
    // Signed comparison: an instant before 1970 (negative seconds) is earlier, never a huge unsigned value.
    const int64_t a = totalUs(later);
    const int64_t b = totalUs(earlier);
    // Reversed or equal instants give 0, so the unsigned result cannot wrap.
    return a > b ? static_cast<uint64_t>(a - b) : 0;
}

uint32_t elapsedUs32(const TimeVal& later, const TimeVal& earlier)
{
    const uint64_t us = elapsedUs(later, earlier);
    // A span too long for 32 bits, about 71 minutes, gives 0 and not the maximum, so 0 does not
    // prove that no time has passed.
    return us < UINT32_MAX ? static_cast<uint32_t>(us) : 0;
}

uint64_t elapsedMs(const TimeVal& later, const TimeVal& earlier)
{
    // The fraction is dropped: 1999 microseconds give 1.
    return elapsedUs(later, earlier) / 1000;
}

MCT_Timestamp packTimestamp(const struct tm& cal, const TimeVal& tv)
{
    MCT_Timestamp ts{};
    // Each part gets its own decimal digits: 15 March 2024 becomes 20240000 + 300 + 15 = 20240315,
    // and below, 14:05:09 becomes 140509. Packed dates therefore sort in calendar order.
    ts.date = static_cast<uint32_t>((cal.tm_year + 1900) * 10000 + (cal.tm_mon + 1) * 100 + cal.tm_mday);
    ts.time = static_cast<uint32_t>(cal.tm_hour * 10000 + cal.tm_min * 100 + cal.tm_sec);
    ts.subsecond = static_cast<uint32_t>(tv.tv_usec);
    return ts;
}

MCT_Timestamp timeValToTimestamp(const TimeVal& tv)
{
    struct tm cal {};
    const Time64 seconds = tv.tv_sec;
    lockedGmtime(&cal, &seconds);
    return packTimestamp(cal, tv);
}

void timeValToTimestamp(const TimeVal& tv, MCT_Timestamp& out)
{
    out = timeValToTimestamp(tv);
}

MCT_DateAndTime splitTimestamp(const MCT_Timestamp& ts)
{
    MCT_DateAndTime dt{};
    // Undoes the packing from the left: 20240315 / 10000 is 2024, the remaining 315 / 100 is 3,
    // and 15 is left as the day.
    const uint32_t year = ts.date / 10000;
    const uint32_t month = (ts.date - year * 10000) / 100;
    const uint32_t day = ts.date - year * 10000 - month * 100;
    const uint32_t hour = ts.time / 10000;
    const uint32_t minute = (ts.time - hour * 10000) / 100;
    const uint32_t second = ts.time - hour * 10000 - minute * 100;
    // The microseconds are split in two: 123456 becomes 123 milliseconds and 456 microseconds.
    const uint32_t ms = ts.subsecond / 1000;
    dt.year = static_cast<uint16_t>(year);
    dt.month = static_cast<uint16_t>(month);
    dt.day = static_cast<uint16_t>(day);
    dt.hour = static_cast<uint16_t>(hour);
    dt.minute = static_cast<uint16_t>(minute);
    dt.second = static_cast<uint16_t>(second);
    dt.millisecond = static_cast<uint16_t>(ms);
    dt.microsecond = static_cast<uint16_t>(ts.subsecond - ms * 1000);
    return dt;
}

TimeVal timestampToTimeVal(const MCT_Timestamp& ts)
{
    TimeVal tv{};
    const MCT_DateAndTime dt = splitTimestamp(ts);
    struct tm cal = toCalendar(dt);
    // The result -1 stands for failure, so the second just before 1970 cannot be told from it. In
    // either case the caller gets a zero time value, microseconds included.
    const Time64 seconds = lockedMktime(&cal);
    // A time that the 32-bit seconds of a TimeVal cannot hold counts as not convertible.
    if (seconds != -1 && seconds >= INT32_MIN && seconds <= INT32_MAX) {
        tv.tv_sec = static_cast<int32_t>(seconds);
        tv.tv_usec = static_cast<int32_t>(dt.millisecond * 1000 + dt.microsecond);
    }
    return tv;
}

MCT_Timestamp getTimestampNow()
{
    struct tm cal {};
    TimeVal tv{};
    // Calendar fields and microseconds are fetched in one call, since separate readings could fall
    // on either side of a second.
    getLocalTimeOfDay(&cal, &tv);
    return packTimestamp(cal, tv);
}

void getTimestampNow(MCT_Timestamp& out)
{
    out = getTimestampNow();
}

MCT_Timestamp getUtcTimestampNow()
{
    return timeValToTimestamp(getTimeValNow());
}

MCT_DateAndTime getDateAndTimeNow()
{
    return splitTimestamp(getTimestampNow());
}

MCT_DateAndTime getUtcDateAndTimeNow()
{
    return splitTimestamp(getUtcTimestampNow());
}

TimeVal getTimeValNow()
{
    TimeVal tv{};
    getTimeOfDay(&tv, nullptr);
    return tv;
}

// Takes dt as local time. When it cannot be converted the clock is not touched and -1 is returned;
// otherwise the result is that of setTimeOfDay.
int setSystemDateAndTime(const MCT_DateAndTime& dt)
{
    struct tm cal = toCalendar(dt);
    const Time64 seconds = lockedMktime(&cal);
    if (seconds == -1) {
        return -1;
    }
    TimeVal tv{};
    tv.tv_sec = static_cast<int32_t>(seconds);
    tv.tv_usec = static_cast<int32_t>(dt.millisecond * 1000 + dt.microsecond);
    return setTimeOfDay(&tv, nullptr);
}

int setSystemTimestamp(const MCT_Timestamp& ts)
{
    // Expects local time, as getTimestampNow supplies it, not the UTC form of getUtcTimestampNow.
    return setSystemDateAndTime(splitTimestamp(ts));
}
