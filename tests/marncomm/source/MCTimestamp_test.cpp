/*
 * Exercises a timestamp that shows one moment in two ways: as packed decimal numbers (date
 * YYYYMMDD, time HHMMSS, and a sub-second count in microseconds) and as eight separate parts.
 * Whatever changes the moment, be it setting, parsing, adding or reading a packet form, has to
 * update both, so the tests compare both through expectParts and expectPacked. Added intervals
 * carry upward from microseconds to years. Input that can't be used is either ignored or turned
 * into zeros, depending on the call.
 */
#include "marncomm/source/MCTimestamp.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "marncomm/McTestPackets.h"

namespace {

struct Parts {
    int year, month, day, hour, minute, second, ms, us;
};

// Reads the split fields through the getters; expectPacked does the same for the packed record. A
// method that updated just one of the two would pass one helper and fail the other.
void expectParts(const Parts& p, const MCTimestamp& ts, const std::string& what)
{
    EXPECT_EQ(p.year, ts.getYear()) << what;
    EXPECT_EQ(p.month, ts.getMonth()) << what;
    EXPECT_EQ(p.day, ts.getDay()) << what;
    EXPECT_EQ(p.hour, ts.getHour()) << what;
    EXPECT_EQ(p.minute, ts.getMinute()) << what;
    EXPECT_EQ(p.second, ts.getSecond()) << what;
    EXPECT_EQ(p.ms, ts.getMillisecond()) << what;
    EXPECT_EQ(p.us, ts.getMicrosecond()) << what;
}

void expectPacked(const MCT_Timestamp& r, const MCTimestamp& ts, const std::string& what)
{
    EXPECT_EQ(r.date, ts.getPacked().date) << what;
    EXPECT_EQ(r.time, ts.getPacked().time) << what;
    EXPECT_EQ(r.subsecond, ts.getPacked().subsecond) << what;
}

TEST(MCTimestampTest, SetSplitsThePackedRecord)
{
    MCTimestamp ts(MCT_Timestamp{20210420, 134507, 123456});
    // The split is by decimal digits: 20210420 gives 2021, 4 and 20, and 123456 gives 123 ms and
    // 456 us.
    expectParts({2021, 4, 20, 13, 45, 7, 123, 456}, ts, "set");
    expectPacked({20210420, 134507, 123456}, ts, "set");

    MCTimestamp zero;
    expectParts({0, 0, 0, 0, 0, 0, 0, 0}, zero, "default");
    expectPacked({0, 0, 0}, zero, "default");
}

TEST(MCTimestampTest, Parse)
{
    struct Case {
        const char* text;
        Parts parts;
        MCT_Timestamp packed;
    };
    // Fields are read at fixed columns and separators are not checked, so dashes and a T work as
    // well. Text shorter than 19 characters, or null, gives all zeros. Milliseconds count only
    // with all three digits, so ":12" is dropped. In the last row the one-digit month shifts the
    // rest by a column: the day is read from "0 ", the hour from "3:", the minute from "5:" and
    // the second from "7x", and each number ends at the first non-digit.
    const Case cases[] = {
        {"2021/04/20 13:45:07", {2021, 4, 20, 13, 45, 7, 0, 0}, {20210420, 134507, 0}},
        {"2021/04/20 13:45:07:123.456", {2021, 4, 20, 13, 45, 7, 123, 456}, {20210420, 134507, 123456}},
        {"2021-04-20T13:45:07", {2021, 4, 20, 13, 45, 7, 0, 0}, {20210420, 134507, 0}},
        {"2021/04/20 13:45:07:123", {2021, 4, 20, 13, 45, 7, 123, 0}, {20210420, 134507, 123000}},
        {"2021/04/20 13:45:07:12", {2021, 4, 20, 13, 45, 7, 0, 0}, {20210420, 134507, 0}},
        {"2021/04/20 13:45:0", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}},
        {nullptr, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}},
        {"2021/4/20 13:45:07x", {2021, 4, 0, 3, 5, 7, 0, 0}, {20210400, 30507, 0}},
    };
    for (const Case& c : cases) {
        // The nonzero start shows that parse replaces the old moment even when the text is
        // refused.
        MCTimestamp ts(MCT_Timestamp{19990101, 10101, 1});
        ts.parse(c.text);
        const std::string what = c.text ? c.text : "(null)";
        expectParts(c.parts, ts, what);
        expectPacked(c.packed, ts, what);
    }
}

TEST(MCTimestampTest, ToString)
{
    MCTimestamp ts(MCT_Timestamp{20210420, 134507, 123456});
    struct Case {
        bool date, ms, us;
        const char* text;
    };
    // The three switches are independent: microseconds without milliseconds follow the seconds
    // directly, as in "13:45:07.456".
    const Case cases[] = {
        {true, true, true, "2021/04/20 13:45:07:123.456"},
        {false, false, false, "13:45:07"},
        {true, false, false, "2021/04/20 13:45:07"},
        {false, true, false, "13:45:07:123"},
        {false, false, true, "13:45:07.456"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.text, ts.toString(c.date, c.ms, c.us));
    }

    // Packed numbers lose their leading zeros, so the text has to pad each field again: 50102 is
    // year 5, month 1, day 2, and 6007 is 6 ms and 7 us.
    MCTimestamp early(MCT_Timestamp{50102, 30405, 6007});
    EXPECT_STREQ("0005/01/02 03:04:05:006.007", early.toString(true, true, true));

    char small[9];
    std::memset(small, 'x', sizeof(small));
    // The size counts the NUL: 6 leaves five characters, "2021/". The byte at index 6 is the first
    // one outside that size.
    EXPECT_EQ(small, ts.toString(small, 6, true, false, false));
    EXPECT_STREQ("2021/", small) << "cut to fit and terminated";
    EXPECT_EQ('x', small[6]) << "nothing beyond the given size";
    EXPECT_EQ(nullptr, ts.toString(nullptr, 10, true, true, true));
}

TEST(MCTimestampTest, AddIntervals)
{
    enum Op { Years, Months, Days, Hours, Minutes, Seconds, Ms, Us };
    struct Case {
        const char* what;
        MCT_Timestamp start;
        Op op;
        int n;
        MCT_Timestamp result;
    };
    // Carries run through every larger unit: 900000 us + 1500 ms = 2400000 us, which is 2 s and
    // 400000 us. 23:59 + 61 minutes is 25:00, so 01:00 on the next day, and November + 14 months
    // is month 25, so January two years on. Zero and negative counts change nothing, and neither
    // does a year step that would pass 9998.
    const Case cases[] = {
        {"Jan 31 + 1 day", {20210131, 120000, 0}, Days, 1, {20210201, 120000, 0}},
        {"Feb 28 2024 + 1 day", {20240228, 0, 0}, Days, 1, {20240229, 0, 0}},
        {"Feb 28 2023 + 1 day", {20230228, 0, 0}, Days, 1, {20230301, 0, 0}},
        {"Feb 28 2100 + 1 day (every 4th year leaps)", {21000228, 0, 0}, Days, 1, {21000229, 0, 0}},
        {"Dec 31 + 86400 s", {20211231, 0, 0}, Seconds, 86400, {20220101, 0, 0}},
        {"Dec 31 23:59:59.999999 + 1 us", {20211231, 235959, 999999}, Us, 1, {20220101, 0, 0}},
        {"+ 1500 ms", {20210420, 134507, 900000}, Ms, 1500, {20210420, 134509, 400000}},
        {"+ 61 minutes", {20210420, 235900, 0}, Minutes, 61, {20210421, 10000, 0}},
        {"+ 25 hours", {20210420, 10000, 0}, Hours, 25, {20210421, 20000, 0}},
        {"+ 14 months", {20211115, 0, 0}, Months, 14, {20230115, 0, 0}},
        {"+ 365 days over a leap day", {20240101, 0, 0}, Days, 365, {20241231, 0, 0}},
        {"+ 1 year in 9998 stays", {99980505, 0, 0}, Years, 1, {99980505, 0, 0}},
        {"+ 1 year", {20210420, 0, 0}, Years, 1, {20220420, 0, 0}},
        {"+ 0 days", {20210131, 0, 0}, Days, 0, {20210131, 0, 0}},
        {"- 5 days", {20210131, 0, 0}, Days, -5, {20210131, 0, 0}},
        {"- 5 s", {20210131, 10, 0}, Seconds, -5, {20210131, 10, 0}},
    };
    for (const Case& c : cases) {
        MCTimestamp ts(c.start);
        switch (c.op) {
        case Years:
            ts.addYears(c.n);
            break;
        case Months:
            ts.addMonths(c.n);
            break;
        case Days:
            ts.addDays(c.n);
            break;
        case Hours:
            ts.addHours(c.n);
            break;
        case Minutes:
            ts.addMinutes(c.n);
            break;
        case Seconds:
            ts.addSeconds(c.n);
            break;
        case Ms:
            ts.addMilliseconds(c.n);
            break;
        case Us:
            ts.addMicroseconds(c.n);
            break;
        }
        expectPacked(c.result, ts, c.what);
        // The expected object is built afresh from the packed result, so it has matching parts to
        // compare with.
        EXPECT_EQ(MCTimestamp(c.result), ts) << c.what << ": parts and packed record in step";
    }
}

// Large day counts skip whole four-year runs; the result must be the month-by-month walk's.
TEST(MCTimestampTest, LargeDayCountsMatchDayByDay)
{
    // The starts are the last day of a month, a leap day and a day shortly before a year's end,
    // where a jump could land differently from the walk.
    const MCT_Timestamp starts[] = {{20210131, 0, 0}, {20240229, 0, 0}, {20231215, 0, 0}};
    // With a leap day every fourth year, four years are 1461 days. 1492 and 1493 are that plus 31
    // and 32, and 2922 is exactly two such runs.
    const int counts[] = {1492, 1493, 1600, 2922, 5000};
    for (const MCT_Timestamp& start : starts) {
        for (int n : counts) {
            MCTimestamp jump(start);
            jump.addDays(n);
            // Single days are too few to skip a four-year run, so the walk checks the jump by the
            // plain month-by-month path.
            MCTimestamp walk(start);
            for (int i = 0; i < n; ++i)
                walk.addDays(1);
            EXPECT_EQ(walk, jump) << start.date << " + " << n
                                  << " days: " << walk.toString(true, false, false) << " vs "
                                  << jump.toString(true, false, false);
        }
    }
    MCTimestamp far(MCT_Timestamp{20210101, 0, 0});
    // INT_MAX days are more than five million years, so this also checks that the call ends.
    far.addDays(INT_MAX);
    EXPECT_EQ(2021, far.getYear()) << "a year past 9998 is not taken";
}

// A damaged record can carry a month of 0 or above 12, which has no length: adding days must
// still end, and bring the month into range.
TEST(MCTimestampTest, DaysAddedToAMonthOutOfRangeEnd)
{
    struct Case {
        MCT_Timestamp start;
        int days;
        MCT_Timestamp result;
    };
    // The day is added first and month lengths are then taken off. For month 99, day 100, that is
    // 31 for March, 30 for April and 31 for May, which leaves June 8. In the last row day 0 + 40 =
    // 40, less 31 for January, is February 9.
    const Case cases[] = {
        {{20210040, 0, 0}, 1, {20210210, 0, 0}},  // month 0 counts as January: Jan 41 = Feb 10
        {{20211301, 0, 0}, 1, {20220102, 0, 0}},  // month 13 carries into the next year
        {{20219999, 0, 0}, 1, {20290608, 0, 0}},  // month 99 is March 2029; its day 100 is June 8
        {{20210000, 0, 0}, 40, {20210209, 0, 0}},
    };
    for (const Case& c : cases) {
        MCTimestamp ts(c.start);
        ts.addDays(c.days);
        expectPacked(c.result, ts, std::to_string(c.start.date));
        EXPECT_GE(ts.getMonth(), 1);
        EXPECT_LE(ts.getMonth(), 12);
    }
    MCTimestamp hours(MCT_Timestamp{20210001, 230000, 0});
    // 23:00 + 2 hours passes midnight, so the date moves by one day and the month is brought into
    // range on that path too.
    hours.addHours(2);
    expectPacked({20210102, 10000, 0}, hours, "hours carried into a month-0 date");
}

TEST(MCTimestampTest, DaysInMonth)
{
    EXPECT_EQ(31, MCTimestamp::daysInMonth(2021, 1));
    EXPECT_EQ(28, MCTimestamp::daysInMonth(2021, 2));
    EXPECT_EQ(29, MCTimestamp::daysInMonth(2024, 2));
    EXPECT_EQ(29, MCTimestamp::daysInMonth(2100, 2));
    EXPECT_EQ(30, MCTimestamp::daysInMonth(2021, 4));
    EXPECT_EQ(31, MCTimestamp::daysInMonth(2021, 12));
    // A month outside 1 to 12 has length 0. A loop that takes off month lengths would make no
    // progress on it, so callers must bring the month into range first.
    EXPECT_EQ(0, MCTimestamp::daysInMonth(2021, 0));
    EXPECT_EQ(0, MCTimestamp::daysInMonth(2021, 13));
}

TEST(MCTimestampTest, PacketFormAndDeserializeKeepsThePartsInStep)
{
    MCTimestamp ts(MCT_Timestamp{20210420, 134507, 123456});
    uint8_t buf[12] = {};
    EXPECT_EQ(12, ts.size());
    EXPECT_EQ(12, ts.serialize(buf, 12));
    // Three big-endian 32-bit numbers in the order date, time, sub-second: 134507 is 0x00020D6B
    // and 123456 is 0x0001E240.
    EXPECT_EQ(hex({0x01, 0x34, 0x62, 0xF4, 0x00, 0x02, 0x0D, 0x6B, 0x00, 0x01, 0xE2, 0x40}),
              hex(Bytes(buf, buf + 12)));
    EXPECT_EQ(0, ts.serialize(buf, 11));

    MCTimestamp back;
    EXPECT_EQ(12, back.deserialize(buf, 12));
    EXPECT_EQ(ts, back);
    // The text is checked as well as equality, because deserialize reads packed numbers and must
    // split them again into parts.
    EXPECT_STREQ("2021/04/20 13:45:07:123.456", back.toString(true, true, true));

    // Here a refused form keeps the old moment, unlike MCConnectionObj and MCIdentityObj, which
    // fall back to their defaults.
    EXPECT_EQ(0, back.deserialize(buf, 11));
    EXPECT_EQ(ts, back) << "a refused form changes nothing";
}

TEST(MCTimestampTest, EqualityCopyAndAssignment)
{
    const MCT_Timestamp r = {20210420, 134507, 123456};
    MCTimestamp a(r);
    MCTimestamp b(r);
    EXPECT_EQ(a, b);
    MCTimestamp c;
    c = a;
    EXPECT_EQ(a, c);
    EXPECT_TRUE(c.equals(a));
    MCTimestamp d(a);
    EXPECT_EQ(a, d);
    // Changing the copy must leave a as it was; if the two shared state, they would still be
    // equal.
    d.addMicroseconds(1);
    EXPECT_NE(a, d);
    MCTimestamp e;
    e.copy(d);
    EXPECT_EQ(d, e);
    MCTimestamp parsed("2021/04/20 13:45:07:123.456");
    EXPECT_EQ(a, parsed);
}

}  // namespace
