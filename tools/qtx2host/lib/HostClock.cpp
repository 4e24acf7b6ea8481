/*
 * Keeps a monotonic clock and derives the wall clock from it. The wall clock is not stored as a
 * running value: a pair of bases records what it showed at one monotonic instant, and wallUs adds
 * the time elapsed since. Setting the date replaces the pair, so the monotonic clock does not
 * jump. The static functions convert between microsecond counts and the calendar forms.
 */
#include "qtx2host/lib/HostClock.h"

#include <chrono>

#include "qtx/source/DateTimeUtil.h"

namespace {

constexpr int64_t US_PER_SECOND = 1000000;
constexpr int64_t SECONDS_PER_DAY = 86400;
constexpr int FIRST_YEAR = 1970;
constexpr int LAST_YEAR = 2037;

// Days since 1970-01-01 of a proleptic Gregorian date (month 1 to 12).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day at the very end; January and February
    // belong to the year before.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Months from March run in a 31, 30, 31, 30, 31 pattern of 153 days per five months. For April
    // the index is 1 and (153 + 2) / 5 gives the 31 days of March.
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 moves day 0 to 1970-01-01. For that
    // date era is 4 and doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil: day 11017 becomes 730485, which is era 5 with doe 0, and so
// 2000-03-01.
void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. On the last day of an era, doe 146096, this
    // gives 145999 / 365 = 399; without the final term it would be year 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

bool isLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : DAYS[m - 1];
}

}  // namespace

HostClock::HostClock()
{
    // Both bases must describe the same moment, so they are read one right after the other. If the
    // machine's date is out of range, the wall clock starts at 1970-01-01.
    monoBaseUs_ = nowUs();
    const int64_t local = fromDateAndTime(getDateAndTimeNow());
    wallBaseUs_ = local >= 0 ? local : 0;
}

int64_t HostClock::steadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t HostClock::nowUs() const
{
    return manual_ ? manualUs_ : steadyUs();
}

void HostClock::useManual()
{
    // Takes over the steady time once, so nowUs does not jump. A second call changes nothing and
    // keeps what advanceUs has added.
    if (!manual_) {
        manualUs_ = steadyUs();
        manual_ = true;
    }
}

void HostClock::advanceUs(int64_t us)
{
    if (manual_ && us > 0) {
        manualUs_ += us;
    }
}

bool HostClock::setDateTime(const MCT_DateAndTime& dt)
{
    // Converted before either base is written, so a refused date leaves the clock running as it
    // was.
    const int64_t wall = fromDateAndTime(dt);
    if (wall < 0) {
        return false;
    }
    monoBaseUs_ = nowUs();
    wallBaseUs_ = wall;
    return true;
}

MCT_DateAndTime HostClock::dateTime() const
{
    return toDateAndTime(wallNowUs());
}

int64_t HostClock::wallUs(int64_t monoUs) const
{
    // Also works for instants before the base. With a wall base of 1000000 at monotonic 500,
    // instant 700 gives 1000200 and instant 400 gives 999900.
    return wallBaseUs_ + (monoUs - monoBaseUs_);
}

TimeVal HostClock::toTimeVal(int64_t wallUs)
{
    TimeVal tv;
    const int64_t seconds = wallUs / US_PER_SECOND;
    tv.tv_sec = static_cast<int32_t>(seconds);
    tv.tv_usec = static_cast<int32_t>(wallUs - seconds * US_PER_SECOND);
    return tv;
}

MCT_DateAndTime HostClock::toDateAndTime(int64_t wallUs)
{
    const int64_t seconds = wallUs / US_PER_SECOND;
    const int64_t us = wallUs - seconds * US_PER_SECOND;
    const int64_t days = seconds / SECONDS_PER_DAY;
    const int64_t secOfDay = seconds - days * SECONDS_PER_DAY;
    int64_t y = 0;
    unsigned m = 0;
    unsigned d = 0;
    civilFromDays(days, y, m, d);
    MCT_DateAndTime dt{};
    dt.year = static_cast<uint16_t>(y);
    dt.month = static_cast<uint16_t>(m);
    dt.day = static_cast<uint16_t>(d);
    dt.hour = static_cast<uint16_t>(secOfDay / 3600);
    // Second 47229 of the day gives hour 13, minute 787 % 60 = 7 and second 9.
    dt.minute = static_cast<uint16_t>(secOfDay / 60 % 60);
    dt.second = static_cast<uint16_t>(secOfDay % 60);
    dt.millisecond = static_cast<uint16_t>(us / 1000);
    dt.microsecond = static_cast<uint16_t>(us % 1000);
    return dt;
}

MCT_Timestamp HostClock::toTimestamp(int64_t wallUs)
{
    const MCT_DateAndTime dt = toDateAndTime(wallUs);
    MCT_Timestamp ts{};
    // Packs the fields as decimal digits: 2024-03-05 13:07:09.250125 becomes date 20240305, time
    // 130709 and subsecond 250125.
    ts.date = static_cast<uint32_t>(dt.year) * 10000 + dt.month * 100u + dt.day;
    ts.time = static_cast<uint32_t>(dt.hour) * 10000 + dt.minute * 100u + dt.second;
    ts.subsecond = static_cast<uint32_t>(dt.millisecond) * 1000 + dt.microsecond;
    return ts;
}

int64_t HostClock::fromDateAndTime(const MCT_DateAndTime& dt)
{
    // The order matters: the month is known to be 1 to 12 before daysInMonth uses it as an array
    // index. A second of 60 is refused.
    if (dt.year < FIRST_YEAR || dt.year > LAST_YEAR || dt.month < 1 || dt.month > 12 || dt.day < 1 ||
        dt.day > daysInMonth(dt.year, dt.month) || dt.hour > 23 || dt.minute > 59 || dt.second > 59 ||
        dt.millisecond > 999 || dt.microsecond > 999) {
        // Cannot be mistaken for a result, since dates from 1970 on give 0 or more.
        return -1;
    }
    const int64_t days = daysFromCivil(dt.year, dt.month, dt.day);
    const int64_t seconds = days * SECONDS_PER_DAY + dt.hour * 3600 + dt.minute * 60 + dt.second;
    return seconds * US_PER_SECOND + dt.millisecond * 1000 + dt.microsecond;
}
