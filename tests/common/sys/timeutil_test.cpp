/*
 * Checks the time helpers in three groups: arithmetic on seconds and microseconds, readings of the
 * system clock, and conversions between a time count and calendar fields. The arithmetic runs
 * through tables of exact results, while clock readings are held between two neighbouring
 * readings. Null arguments are tried along the way and must give the function's failure value, -1
 * or null, instead of a crash.
 */
#include "common/sys/TimeUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>

namespace {

struct MsCase {
    int ms;
    std::int32_t sec;
    std::int32_t usec;
};

TEST(TimeUtilTest, MsToTimeValTruncatesTowardZero)
{
    // Both fields carry the sign of the input: -1500 ms gives -1 s and -500000 us. INT_MAX,
    // 2147483647 ms, gives 2147483 s and 647 * 1000 us, so the multiplication stays in range.
    const MsCase cases[] = {
        {0, 0, 0},    {2500, 2, 500000}, {-1500, -1, -500000},       {999, 0, 999000},
        {1000, 1, 0}, {-1, 0, -1000},    {INT_MAX, 2147483, 647000},
    };
    for (const MsCase& c : cases) {
        // The odd starting values reveal a field that was not written; zeros would hide it in the
        // first row.
        TimeVal tv{123, 456};
        EXPECT_EQ(&tv, msToTimeVal(&tv, c.ms)) << c.ms;
        EXPECT_EQ(c.sec, tv.tv_sec) << c.ms;
        EXPECT_EQ(c.usec, tv.tv_usec) << c.ms;
    }
    EXPECT_EQ(nullptr, msToTimeVal(nullptr, 5));
}

struct DiffCase {
    TimeVal x;
    TimeVal y;
    TimeVal out;
    int negative;
};

TEST(TimeUtilTest, TimeValDiffBorrowsAcrossTheMicroseconds)
{
    // The microseconds of a result are not negative, so seconds are borrowed: 5 s 100 us less 3 s
    // 200 us leaves -100 us, which becomes 1 s 999900 us. A negative result keeps this form, with
    // -2 s 100 us meaning 1999900 us below zero, and returns 1. In the last row 3500000 us takes
    // four seconds from ten, leaving 6 s 500000 us.
    const DiffCase cases[] = {
        {{5, 100}, {3, 200}, {1, 999900}, 0},    {{3, 200}, {5, 100}, {-2, 100}, 1},
        {{5, 1000000}, {5, 0}, {0, 1000000}, 0},  // exactly one second stays in the microseconds
        {{5, 2500000}, {5, 0}, {2, 500000}, 0},  {{7, 0}, {7, 0}, {0, 0}, 0},
        {{0, 0}, {0, 1}, {-1, 999999}, 1},       {{10, 0}, {0, 3500000}, {6, 500000}, 0},
    };
    for (const DiffCase& c : cases) {
        // Borrowing must not alter the caller's y, so it is compared with this copy afterwards.
        const TimeVal yBefore = c.y;
        TimeVal out{-9, -9};
        EXPECT_EQ(c.negative, timeValDiff(&out, &c.x, &c.y)) << c.x.tv_sec << "," << c.x.tv_usec;
        EXPECT_EQ(c.out.tv_sec, out.tv_sec) << c.x.tv_sec << "," << c.x.tv_usec;
        EXPECT_EQ(c.out.tv_usec, out.tv_usec) << c.x.tv_sec << "," << c.x.tv_usec;
        EXPECT_EQ(yBefore.tv_sec, c.y.tv_sec);
        EXPECT_EQ(yBefore.tv_usec, c.y.tv_usec);
    }
    TimeVal out{};
    TimeVal x{1, 0};
    EXPECT_EQ(-1, timeValDiff(nullptr, &x, &x));
    EXPECT_EQ(-1, timeValDiff(&out, nullptr, &x));
    EXPECT_EQ(-1, timeValDiff(&out, &x, nullptr));
}

std::int64_t microsOf(const TimeVal& tv)
{
    // Widened before the multiplication, because today's seconds times a million do not fit in 32
    // bits.
    return static_cast<std::int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

std::int64_t systemMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Seconds and microseconds come from one clock reading: the stamp lies between two readings of
// the system clock and never runs backward, also where the seconds change.
TEST(TimeUtilTest, GetTimeOfDayIsOneConsistentReading)
{
    EXPECT_EQ(-1, getTimeOfDay(nullptr, nullptr));
    std::int64_t previous = 0;
    for (int i = 0; i < 2000; ++i) {
        // If seconds and microseconds came from separate readings, a change of second between them
        // would put the stamp up to a second outside this bracket. The check relies on the system
        // clock not being set back during the loop.
        const std::int64_t before = systemMicros();
        TimeVal tv{};
        ASSERT_EQ(0, getTimeOfDay(&tv, nullptr));
        const std::int64_t after = systemMicros();
        ASSERT_GE(tv.tv_usec, 0);
        ASSERT_LT(tv.tv_usec, 1000000);
        const std::int64_t stamp = microsOf(tv);
        ASSERT_LE(before, stamp) << i;
        ASSERT_GE(after, stamp) << i;
        ASSERT_GE(stamp, previous) << i;
        previous = stamp;
    }
}

TEST(TimeUtilTest, GetLocalTimeOfDayFillsBothFromOneReading)
{
    struct tm local {};
    TimeVal tv{};
    EXPECT_EQ(-1, getLocalTimeOfDay(nullptr, &tv));
    EXPECT_EQ(-1, getLocalTimeOfDay(&local, nullptr));

    ASSERT_EQ(0, getLocalTimeOfDay(&local, &tv));
    EXPECT_GE(tv.tv_usec, 0);
    EXPECT_LT(tv.tv_usec, 1000000);
    // The calendar record is the local time of exactly tv's seconds.
    struct tm copy = local;
    // mktime may rewrite the record it is given, hence the copy.
    EXPECT_EQ(static_cast<Time64>(tv.tv_sec), lockedMktime(&copy));
}

TEST(TimeUtilTest, SetTimeOfDayIsNotSupported)
{
    TimeVal tv{100, 0};
    EXPECT_EQ(-1, setTimeOfDay(&tv, nullptr));
    EXPECT_EQ(-1, setTimeOfDay(nullptr, nullptr));
}

TEST(TimeUtilTest, LockedGmtimeConvertsToUtc)
{
    struct tm out {};
    // A value other than the expected 70 shows that the field is really written.
    out.tm_year = 99;
    const Time64 zero = 0;
    EXPECT_EQ(&out, lockedGmtime(&out, &zero));
    EXPECT_EQ(70, out.tm_year);
    EXPECT_EQ(0, out.tm_mon);
    EXPECT_EQ(1, out.tm_mday);
    EXPECT_EQ(0, out.tm_hour);
    EXPECT_EQ(0, out.tm_min);
    EXPECT_EQ(0, out.tm_sec);

    const Time64 later = 1700000000;  // 2023-11-14 22:13:20 UTC
    ASSERT_EQ(&out, lockedGmtime(&out, &later));
    // tm_year counts from 1900 and tm_mon from 0, so 2023 is 123 and November is 10.
    EXPECT_EQ(123, out.tm_year);
    EXPECT_EQ(10, out.tm_mon);
    EXPECT_EQ(14, out.tm_mday);
    EXPECT_EQ(22, out.tm_hour);
    EXPECT_EQ(13, out.tm_min);
    EXPECT_EQ(20, out.tm_sec);

    // A null time must leave the caller's record as it was.
    struct tm untouched {};
    untouched.tm_year = 42;
    EXPECT_EQ(nullptr, lockedGmtime(&untouched, nullptr));
    EXPECT_EQ(42, untouched.tm_year);
    EXPECT_EQ(nullptr, lockedGmtime(nullptr, &zero));
}

TEST(TimeUtilTest, LockedLocaltimeAndMktimeRoundTrip)
{
    const Time64 t = 1700000000;
    struct tm local {};
    EXPECT_EQ(&local, lockedLocaltime(&local, &t));
    // The record still holds the daylight saving flag set by the conversion, which settles an hour
    // that occurs twice when clocks go back.
    EXPECT_EQ(t, lockedMktime(&local));
    EXPECT_EQ(t, lockedMktime64(&local));
    EXPECT_EQ(nullptr, lockedLocaltime(&local, nullptr));
    EXPECT_EQ(nullptr, lockedLocaltime(nullptr, &t));
    EXPECT_EQ(-1, lockedMktime(nullptr));

    // mktime normalises the fields: 61 seconds past the minute is the next minute.
    struct tm odd = local;
    odd.tm_sec += 61;
    // -1 lets mktime work out daylight saving for the changed time itself.
    odd.tm_isdst = -1;
    EXPECT_EQ(t + 61, lockedMktime(&odd));
    EXPECT_LT(odd.tm_sec, 60);
}

TEST(TimeUtilTest, TimeNowAndTickCountAdvance)
{
    const Time64 now = timeNow();
    TimeVal tv{};
    getTimeOfDay(&tv, nullptr);
    // timeNow was read first, so it cannot be the later one; five seconds of slack allow for a
    // slow machine.
    EXPECT_LE(now, static_cast<Time64>(tv.tv_sec));
    EXPECT_GE(now + 5, static_cast<Time64>(tv.tv_sec));

    const double first = tickCountMs();
    const double second = tickCountMs();
    EXPECT_GT(first, 0.0);
    // Equal values are accepted, since two calls in a row may fall within one step of the clock.
    EXPECT_LE(first, second);
}

}  // namespace
