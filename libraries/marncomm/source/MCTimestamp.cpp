/*
 * Keeps one point in time in two forms, a packed record and eight separate parts. set() splits a
 * record into the parts; parse() and the add methods change the parts and then call pack() to
 * rebuild the record. An added interval enters the chain of carry methods at its own unit and
 * moves up to the years, altering only the parts. Printing reads the parts and serialize() reads
 * the record, so a carry without a following pack() would send the old time.
 */
#include "marncomm/source/MCTimestamp.h"

#include <cstdio>
#include <cstring>

namespace {

// Up to four decimal digits from text; 0 when there are none.
int readNumber(const char* text)
{
    int value = 0;
    // The terminating NUL is not a digit, so the loop cannot run past the end of the text. On
    // "123.456" it stops at the point and gives 123.
    for (int i = 0; i < 4 && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// Days in 48 consecutive months: every run of four years holds one 29-day February.
constexpr long long k_daysPer48Months = 4 * 365 + 1;

// Adds n (nothing when n <= 0) to a field that wraps at base; returns what carries into the next
// larger unit, 0 when nothing does.
long long addWrapping(int32_t& field, long long n, long long base)
{
    if (n <= 0)
        return 0;
    // The sum is formed in 64 bits, so an n near the int limit cannot overflow. Hour 23 plus 2
    // with base 24 gives 25: the field becomes 1 and 1 day carries.
    const long long t = field + n;
    field = static_cast<int32_t>(t % base);
    return t / base;
}

}  // namespace

MCTimestamp::MCTimestamp()
{
    setDefaults();
}

MCTimestamp::MCTimestamp(const MCT_Timestamp& r)
{
    std::memset(text_, 0, sizeof(text_));
    set(r);
}

MCTimestamp::MCTimestamp(const char* text)
{
    std::memset(text_, 0, sizeof(text_));
    parse(text);
}

MCTimestamp::MCTimestamp(const MCTimestamp& other) : MCObject(other)
{
    // set() leaves the print buffer alone, so it needs its own initialisation; text printed by the
    // other object is not taken over.
    std::memset(text_, 0, sizeof(text_));
    set(other.packed_);
}

MCTimestamp& MCTimestamp::operator=(const MCTimestamp& other)
{
    if (&other != this)
        set(other.packed_);
    return *this;
}

bool MCTimestamp::operator==(const MCTimestamp& other) const
{
    if (&other == this)
        return true;
    return year_ == other.year_ && month_ == other.month_ && day_ == other.day_ && hour_ == other.hour_ &&
           minute_ == other.minute_ && second_ == other.second_ && ms_ == other.ms_ && us_ == other.us_ &&
           packed_.date == other.packed_.date && packed_.time == other.packed_.time &&
           packed_.subsecond == other.packed_.subsecond;
}

void MCTimestamp::set(const MCT_Timestamp& r)
{
    // Decimal digits are peeled off from the top: date 20240229 gives year 2024, then 229 / 100 =
    // month 2, and day 29 remains. No range is checked, so a record can yield month 0 or 99.
    const uint32_t year = r.date / 10000u;
    const uint32_t month = (r.date - year * 10000u) / 100u;
    const uint32_t hour = r.time / 10000u;
    const uint32_t minute = (r.time - hour * 10000u) / 100u;
    const uint32_t ms = r.subsecond / 1000u;
    year_ = static_cast<int32_t>(year);
    month_ = static_cast<int32_t>(month);
    day_ = static_cast<int32_t>(r.date - year * 10000u - month * 100u);
    hour_ = static_cast<int32_t>(hour);
    minute_ = static_cast<int32_t>(minute);
    second_ = static_cast<int32_t>(r.time - hour * 10000u - minute * 100u);
    ms_ = static_cast<int32_t>(ms);
    us_ = static_cast<int32_t>(r.subsecond - ms * 1000u);
    packed_ = r;
}

void MCTimestamp::pack()
{
    // Unsigned arithmetic: parts split from any packed record pack back to exactly that record.
    packed_.date = static_cast<uint32_t>(year_) * 10000u + static_cast<uint32_t>(month_) * 100u +
                   static_cast<uint32_t>(day_);
    packed_.time = static_cast<uint32_t>(hour_) * 10000u + static_cast<uint32_t>(minute_) * 100u +
                   static_cast<uint32_t>(second_);
    packed_.subsecond = static_cast<uint32_t>(ms_) * 1000u + static_cast<uint32_t>(us_);
}

void MCTimestamp::parse(const char* text)
{
    setDefaults();
    if (text == nullptr)
        return;
    const size_t len = std::strlen(text);
    if (len < 19)
        return;
    year_ = readNumber(text);
    month_ = readNumber(text + 5);
    day_ = readNumber(text + 8);
    hour_ = readNumber(text + 11);
    minute_ = readNumber(text + 14);
    second_ = readNumber(text + 17);
    // Each optional part is read only when all three of its digits can be there: 20 + 3 = 23
    // characters for milliseconds, 24 + 3 = 27 for microseconds. Otherwise it keeps the 0 from
    // setDefaults().
    if (len >= 23)
        ms_ = readNumber(text + 20);
    if (len >= 27)
        us_ = readNumber(text + 24);
    pack();
}

const char* MCTimestamp::toString(bool withDate, bool withMs, bool withUs)
{
    // The returned pointer refers to this object's own buffer, so the next call overwrites the
    // text.
    return toString(text_, static_cast<int>(sizeof(text_)), withDate, withMs, withUs);
}

char* MCTimestamp::toString(char* buf, int size, bool withDate, bool withMs, bool withUs) const
{
    if (buf == nullptr)
        return nullptr;
    if (size <= 0)
        return buf;
    // Zeroing the whole buffer also supplies the terminator, since at most size - 1 characters are
    // copied below.
    std::memset(buf, 0, static_cast<size_t>(size));
    // Every part fits in 11 characters; the whole text in well under 128.
    char text[128];
    int n = 0;
    if (withDate)
        n += std::snprintf(text + n, sizeof(text) - static_cast<size_t>(n), "%.4d/%.2d/%.2d ", year_, month_,
                           day_);
    n += std::snprintf(text + n, sizeof(text) - static_cast<size_t>(n), "%.2d:%.2d:%.2d", hour_, minute_,
                       second_);
    if (withMs)
        n += std::snprintf(text + n, sizeof(text) - static_cast<size_t>(n), ":%.3d", ms_);
    if (withUs)
        n += std::snprintf(text + n, sizeof(text) - static_cast<size_t>(n), ".%.3d", us_);
    // With size 11 and a dated text of 19 characters, 10 are copied, leaving just "2024/02/29".
    const int copied = n < size - 1 ? n : size - 1;
    std::memcpy(buf, text, static_cast<size_t>(copied));
    return buf;
}

int MCTimestamp::daysInMonth(int year, int month)
{
    return monthLength(year, month);
}

int MCTimestamp::monthLength(long long year, int month)
{
    static const int k_lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && year % 4 == 0)
        return 29;
    return k_lengths[month - 1];
}

void MCTimestamp::addYears(int n)
{
    carryYears(n);
    pack();
}

void MCTimestamp::addMonths(int n)
{
    carryMonths(n);
    pack();
}

void MCTimestamp::addDays(int n)
{
    carryDays(n);
    pack();
}

void MCTimestamp::addHours(int n)
{
    carryHours(n);
    pack();
}

void MCTimestamp::addMinutes(int n)
{
    carryMinutes(n);
    pack();
}

void MCTimestamp::addSeconds(int n)
{
    carrySeconds(n);
    pack();
}

void MCTimestamp::addMilliseconds(int n)
{
    carryMilliseconds(n);
    pack();
}

void MCTimestamp::addMicroseconds(int n)
{
    carryMicroseconds(n);
    pack();
}

void MCTimestamp::carryYears(long long n)
{
    if (n <= 0)
        return;
    const long long t = year_ + n;
    // Only the year is held back at the limit; the smaller units have already wrapped. One day
    // added to 9998/12/31 therefore gives 9998/01/01.
    if (t < 9999)
        year_ = static_cast<int32_t>(t);
}

void MCTimestamp::carryMonths(long long n)
{
    if (n <= 0)
        return;
    // Months are counted from 0 for the division: November plus 3 gives 10 + 3 = 13, which is
    // February with 1 year carried.
    const long long t = month_ - 1LL + n;
    month_ = static_cast<int32_t>(t % 12 + 1);
    carryYears(t / 12);
}

// A month outside 1 to 12 can only come from a damaged record; it has no length, so walking the
// calendar from it would never end. 0 counts as January, 13 and above carry into the years.
void MCTimestamp::normaliseMonth()
{
    if (month_ < 1) {
        month_ = 1;
    } else if (month_ > 12) {
        // Month 14 becomes 13 counted from 0, so February of the following year.
        const long long t = month_ - 1LL;
        month_ = static_cast<int32_t>(t % 12 + 1);
        carryYears(t / 12);
    }
}

void MCTimestamp::carryDays(long long n)
{
    if (n <= 0)
        return;
    normaliseMonth();
    long long t = day_ + n;
    // The walk uses copies of year and month because month lengths depend on them. The members
    // change only at the end, through carryMonths().
    long long year = year_;
    int month = month_;
    long long count = 0;
    // Whole runs of 48 months while more than one run and a month remain: the same result as
    // walking them month by month, without the walk's time for large intervals.
    if (t > k_daysPer48Months + 31) {
        // Subtracting 32 first leaves t at 32 or more, so a whole number of runs can never reduce
        // it to day 0. For t = 1493 this is one run, leaving 32. Advancing the year by multiples
        // of 4 keeps the leap-year pattern for the walk below.
        const long long runs = (t - 32) / k_daysPer48Months;
        t -= runs * k_daysPer48Months;
        count += runs * 48;
        year += runs * 4;
    }
    // 2024/01/31 plus 30 days starts with t = 61: January takes 31, February 29, and t = 1 remains
    // with count 2, so the result is 2024/03/01.
    while (t > monthLength(year, month)) {
        t -= monthLength(year, month);
        if (++month > 12) {
            month = 1;
            ++year;
        }
        ++count;
    }
    day_ = static_cast<int32_t>(t);
    // Handing over the number of months crossed, instead of storing the walked year, keeps the
    // year limit in carryYears() effective.
    carryMonths(count);
}

void MCTimestamp::carryHours(long long n)
{
    carryDays(addWrapping(hour_, n, 24));
}

void MCTimestamp::carryMinutes(long long n)
{
    carryHours(addWrapping(minute_, n, 60));
}

void MCTimestamp::carrySeconds(long long n)
{
    // One second added to 23:59:59 wraps seconds, minutes and hours to 0 in turn, each carrying 1,
    // until carryDays(1) moves the date. A carry of 0 ends the chain's effect, because larger
    // units ignore it.
    carryMinutes(addWrapping(second_, n, 60));
}

void MCTimestamp::carryMilliseconds(long long n)
{
    carrySeconds(addWrapping(ms_, n, 1000));
}

void MCTimestamp::carryMicroseconds(long long n)
{
    carryMilliseconds(addWrapping(us_, n, 1000));
}

int MCTimestamp::serialize(uint8_t* buf, int max)
{
    return writeTimestamp(buf, max, &packed_);
}

int MCTimestamp::deserialize(const uint8_t* buf, int len)
{
    // Reading into a local record leaves the object unchanged when the read is refused.
    MCT_Timestamp r{};
    const int n = readTimestamp(buf, len, &r);
    if (n > 0)
        set(r);
    return n;
}

void MCTimestamp::setDefaults()
{
    std::memset(text_, 0, sizeof(text_));
    set(MCT_Timestamp{0, 0, 0});
}

void MCTimestamp::copy(const MCObject& other)
{
    // An object of another class fails the cast and is ignored without notice; equals() reports
    // false for it.
    if (const auto* ts = dynamic_cast<const MCTimestamp*>(&other))
        *this = *ts;
}

bool MCTimestamp::equals(const MCObject& other)
{
    const auto* ts = dynamic_cast<const MCTimestamp*>(&other);
    return ts != nullptr && *this == *ts;
}
