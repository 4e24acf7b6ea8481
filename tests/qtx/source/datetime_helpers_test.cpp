/*
 * Pins down the conversions between TimeVal, the packed MCT_Timestamp and the split
 * MCT_DateAndTime, together with elapsed times and the refusal to set the clock. Direction
 * matters: timeValToTimestamp yields UTC, whereas timestampToTimeVal reads its input as local
 * time. Tests that depend on the zone therefore use a fixture that switches the process-wide TZ
 * variable and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "qtx/source/DateTimeUtil.h"

namespace {

// Runs a test in a chosen time zone (POSIX TZ rules, no zone files needed) and restores the process's zone.
class TimeZoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        if (hadTz_) {
            // The text is copied, because the pointer from getenv may stop being valid once setenv
            // changes the variable.
            savedTz_ = tz;
        }
    }

    void TearDown() override
    {
        if (hadTz_) {
            setenv("TZ", savedTz_.c_str(), 1);
        } else {
            // An unset TZ is not the same as an empty one, so the variable is removed and not set
            // to an empty text.
            unsetenv("TZ");
        }
        tzset();
    }

    static void useZone(const char* tz)
    {
        setenv("TZ", tz, 1);
        // tzset makes the C library reread TZ; without it a conversion might go on using the
        // previous zone.
        tzset();
    }

private:
    bool hadTz_ = false;
    std::string savedTz_;
};

TimeVal tv(int32_t sec, int32_t usec)
{
    TimeVal t;
    t.tv_sec = sec;
    t.tv_usec = usec;
    return t;
}

// Seconds since 1970 of a packed timestamp read as UTC (for comparing two timestamps).
int64_t packedAsUtcSeconds(const MCT_Timestamp& ts)
{
    // timegm further down ignores TZ, so the result does not depend on the zone under test. The
    // subsecond is dropped.
    const MCT_DateAndTime dt = splitTimestamp(ts);
    struct tm cal {};
    cal.tm_year = dt.year - 1900;
    cal.tm_mon = dt.month - 1;
    cal.tm_mday = dt.day;
    cal.tm_hour = dt.hour;
    cal.tm_min = dt.minute;
    cal.tm_sec = dt.second;
    return static_cast<int64_t>(timegm(&cal));
}

// POSIX offsets count westwards, so JST-9 is nine hours ahead of UTC. The set includes daylight
// saving in both hemispheres and a half-hour offset.
const char* const ZONES[] = {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "JST-9", "NZST-12NZDT,M9.5.0,M4.1.0/3",
                             "IST-5:30"};

}  // namespace

TEST(DateTimeElapsed, DifferencesNeverGoBelowZero)
{
    struct Case {
        TimeVal later;
        TimeVal earlier;
        uint64_t us;
        uint32_t us32;
        uint64_t ms;
    };
    // The first row borrows across the second: 10.000005 s less 9.999999 s is 6 us. Milliseconds
    // are truncated, 999500 us giving 999, and a 32-bit result that does not fit becomes 0, not a
    // wrapped value.
    const Case cases[] = {
        {tv(10, 5), tv(9, 999999), 6, 6, 0},
        {tv(9, 999999), tv(10, 5), 0, 0, 0},
        {tv(10, 5), tv(10, 5), 0, 0, 0},
        {tv(2, 0), tv(1, 500), 999500, 999500, 999},
        // 4294967295 us does not fit below the 32-bit limit; one less does.
        {tv(4294, 967295), tv(0, 0), 4294967295ULL, 0, 4294967},
        {tv(4294, 967294), tv(0, 0), 4294967294ULL, 4294967294U, 4294967},
        {tv(2000000000, 0), tv(0, 0), 2000000000000000ULL, 0, 2000000000000ULL},
        // An instant before 1970 is earlier than one after it.
        {tv(-10, 0), tv(10, 0), 0, 0, 0},
        {tv(10, 0), tv(-10, 0), 20000000, 20000000, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "later {" << c.later.tv_sec << ", " << c.later.tv_usec << "} earlier {"
                     << c.earlier.tv_sec << ", " << c.earlier.tv_usec << "}");
        EXPECT_EQ(c.us, elapsedUs(c.later, c.earlier));
        EXPECT_EQ(c.us32, elapsedUs32(c.later, c.earlier));
        EXPECT_EQ(c.ms, elapsedMs(c.later, c.earlier));
    }
}

TEST(DateTimePacking, PacksAndSplitsTheWords)
{
    struct tm cal {};
    cal.tm_year = 123;
    cal.tm_mon = 10;
    cal.tm_mday = 5;
    cal.tm_hour = 7;
    cal.tm_min = 8;
    cal.tm_sec = 9;
    // The TimeVal contributes its microseconds, while date and time come from the calendar fields.
    // 07:08:09 packs to 7 * 10000 + 8 * 100 + 9 = 70809.
    const MCT_Timestamp ts = packTimestamp(cal, tv(0, 123456));
    EXPECT_EQ(20231105u, ts.date);
    EXPECT_EQ(70809u, ts.time);
    EXPECT_EQ(123456u, ts.subsecond);

    const MCT_DateAndTime dt = splitTimestamp(ts);
    EXPECT_EQ(2023, dt.year);
    EXPECT_EQ(11, dt.month);
    EXPECT_EQ(5, dt.day);
    EXPECT_EQ(7, dt.hour);
    EXPECT_EQ(8, dt.minute);
    EXPECT_EQ(9, dt.second);
    EXPECT_EQ(123, dt.millisecond);
    EXPECT_EQ(456, dt.microsecond);
}

TEST_F(TimeZoneTest, TimeValToTimestampIsUtcInEveryZone)
{
    for (const char* zone : ZONES) {
        SCOPED_TRACE(zone);
        useZone(zone);
        const MCT_Timestamp epoch = timeValToTimestamp(tv(0, 0));
        EXPECT_EQ(19700101u, epoch.date);
        EXPECT_EQ(0u, epoch.time);
        EXPECT_EQ(0u, epoch.subsecond);

        // 2021-04-20 13:45:07 UTC, a host clock value: it reads as the wall time the client set.
        MCT_Timestamp ts{};
        timeValToTimestamp(tv(1618926307, 123456), ts);
        EXPECT_EQ(20210420u, ts.date);
        EXPECT_EQ(134507u, ts.time);
        EXPECT_EQ(123456u, ts.subsecond);
    }
}

TEST_F(TimeZoneTest, TimestampToTimeValReadsLocalTime)
{
    struct Case {
        const char* zone;
        MCT_Timestamp ts;
        int32_t seconds;
    };
    // The 1970 row gives zero seconds legitimately, since 09:00 in a zone nine hours ahead is
    // midnight UTC. Its microseconds survive, which tells it apart from a failed conversion.
    const Case cases[] = {
        {"UTC0", {20210420, 134507, 123456}, 1618926307},
        {"JST-9", {19700101, 90000, 123456}, 0},
        // Daylight saving decided by the runtime: 12:00 EDT is 16:00 UTC.
        {"EST5EDT,M3.2.0,M11.1.0", {20210701, 120000, 123456}, 1625155200},
        {"EST5EDT,M3.2.0,M11.1.0", {20210101, 120000, 123456}, 1609520400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.ts.date << " " << c.ts.time);
        useZone(c.zone);
        const TimeVal t = timestampToTimeVal(c.ts);
        EXPECT_EQ(c.seconds, t.tv_sec);
        EXPECT_EQ(123456, t.tv_usec);
    }
}

TEST_F(TimeZoneTest, UnrepresentableTimestampGivesZero)
{
    useZone("UTC0");
    // Year 2200 lies beyond the 32-bit seconds of a TimeVal.
    const TimeVal t = timestampToTimeVal({22000101, 0, 5});
    // Failure clears the microseconds too: the 5 passed in comes back as 0.
    EXPECT_EQ(0, t.tv_sec);
    EXPECT_EQ(0, t.tv_usec);
}

TEST_F(TimeZoneTest, UtcRoundTripKeepsTheTimeVal)
{
    // The trip closes in UTC because the outward step writes UTC and the return step reads local
    // time; another zone would shift the result by its offset. 2147483647 is the last second a
    // signed 32-bit field can hold.
    useZone("UTC0");
    for (const TimeVal t : {tv(0, 0), tv(1618926307, 999999), tv(2147483647, 1)}) {
        const TimeVal back = timestampToTimeVal(timeValToTimestamp(t));
        EXPECT_EQ(t.tv_sec, back.tv_sec);
        EXPECT_EQ(t.tv_usec, back.tv_usec);
    }
}

TEST_F(TimeZoneTest, NowIsLocalAndUtcNowIsUtc)
{
    // Nine hours east of UTC, the local stamp is nine hours ahead (a few seconds of slack for the two reads).
    useZone("JST-9");
    const MCT_Timestamp local = getTimestampNow();
    const MCT_Timestamp utc = getUtcTimestampNow();
    const int64_t diff = packedAsUtcSeconds(local) - packedAsUtcSeconds(utc);
    EXPECT_GE(diff, 9 * 3600 - 5);
    EXPECT_LE(diff, 9 * 3600 + 5);

    const MCT_DateAndTime dt = getDateAndTimeNow();
    const MCT_DateAndTime utcDt = getUtcDateAndTimeNow();
    EXPECT_GE(dt.year, 2020);
    EXPECT_GE(utcDt.year, 2020);
    EXPECT_LT(dt.millisecond, 1000);
    EXPECT_LT(dt.microsecond, 1000);

    const TimeVal now = getTimeValNow();
    EXPECT_GT(now.tv_sec, 1577836800);  // after 2020
}

TEST(DateTimeSystemClock, SettingTheClockIsRefused)
{
    // A valid stamp, zeros and impossible fields give the same -1, so the refusal does not hinge
    // on the value.
    const MCT_Timestamp stamps[] = {{20210420, 134507, 0}, {0, 0, 0}, {99999999, 999999, 999999}};
    for (const MCT_Timestamp& ts : stamps) {
        EXPECT_EQ(-1, setSystemTimestamp(ts));
        EXPECT_EQ(-1, setSystemDateAndTime(splitTimestamp(ts)));
    }
}
