/*
 * Checks how property values turn into text and back, how lists are packed into one string, and
 * how a property bag behaves on top of those conversions. The static converters are tested first,
 * under the current locale and then under one with a decimal comma. The bag tests rely on the same
 * parsing rules, because the bag holds text and its typed getters and setters convert on each
 * call. Each test builds its own bag; the process locale is shared state and is put back by a
 * guard object.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/util/Exc.h"
#include "qtx/source/QTXProperties.h"

namespace {

std::string str(const String& s)
{
    return s.c_str();
}

// Switches the process to a locale whose decimal symbol is a comma, when the machine has one, and back.
class DecimalCommaLocale {
public:
    DecimalCommaLocale()
    {
        // A null locale name asks for the current setting without changing it. The answer is
        // copied into a string because later setlocale calls may overwrite the buffer it points
        // to.
        saved_ = std::setlocale(LC_ALL, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                // A locale that exists need not use a comma, so the decimal symbol now in force is
                // checked before the search stops.
                active_ = std::strcmp(std::localeconv()->decimal_point, ",") == 0;
                if (active_) {
                    return;
                }
            }
        }
        // No candidate gave a comma, but one may have been switched on while trying, so the saved
        // locale is put back here as well.
        std::setlocale(LC_ALL, saved_.c_str());
    }
    // Runs on a skipped test too, so the tests that follow in this process see the earlier locale.
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    bool active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

}  // namespace

TEST(QTXPropertiesConversions, NumberTexts)
{
    EXPECT_EQ("true", str(QTXProperties::boolToStr(true)));
    EXPECT_EQ("false", str(QTXProperties::boolToStr(false)));
    EXPECT_EQ("-3", str(QTXProperties::intToStr(-3)));
    EXPECT_EQ("-2147483648", str(QTXProperties::intToStr(INT32_MIN)));
    EXPECT_EQ("4294967295", str(QTXProperties::uintToStr(UINT32_MAX)));

    // Six decimals are written, with rounding: 0.0000015 becomes 0.000002, and -0.0000004 becomes
    // zero but keeps its minus sign. 1e30 shows the digits of the nearest double, not a one
    // followed by zeros.
    const struct {
        double value;
        const char* text;
    } doubles[] = {
        {2.5, "2.500000"},
        {0.03, "0.030000"},
        {-0.0000004, "-0.000000"},
        {0.0000015, "0.000002"},
        {-1234567.125, "-1234567.125000"},
        {1e30, "1000000000000000019884624838656.000000"},
    };
    for (const auto& d : doubles) {
        EXPECT_EQ(d.text, str(QTXProperties::doubleToStr(d.value)));
    }
}

// A "%f" text is never cut: every finite double, however large, reads back as the number that was written.
TEST(QTXPropertiesConversions, LargeNumbersAreNeverCut)
{
    for (double v : {1e30, -1e30, 3.4028234663852886e38, DBL_MAX, -DBL_MAX, 123456789012345678.0}) {
        const String text = QTXProperties::doubleToStr(v);
        EXPECT_EQ(v, QTXProperties::strToDouble(text)) << text.c_str();
    }
    // 309 integer digits, the point and six decimals.
    EXPECT_EQ(316, QTXProperties::doubleToStr(DBL_MAX).length());
}

TEST(QTXPropertiesConversions, ParsingFollowsAtoiAndStrtod)
{
    // Parsing skips leading blanks, takes an optional sign and stops at the first character that
    // is not a digit, so "0x1F" gives the 0 before the x. 3000000000 reads back as 3000000000 -
    // 4294967296 = -1294967296.
    const struct {
        const char* text;
        int32_t value;
    } ints[] = {
        {"12", 12},
        {"7x", 7},
        {"abc", 0},
        {"", 0},
        {"  -5", -5},
        {"\t+4", 4},
        {"- 4", 0},
        {"0x1F", 0},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        // Unsigned 32-bit values written as decimal read back with their bit pattern.
        {"3000000000", static_cast<int32_t>(3000000000u)},
        {"4294967295", -1},
        {"99999999999999999999999", -1},
    };
    for (const auto& c : ints) {
        EXPECT_EQ(c.value, QTXProperties::strToInt(c.text)) << '"' << c.text << '"';
    }
    EXPECT_EQ(0, QTXProperties::strToInt(static_cast<const char*>(nullptr)));

    // Text after the number is ignored, so "2,5" stops at the comma and gives 2.0.
    const struct {
        const char* text;
        double value;
    } doubles[] = {{"2.5", 2.5},    {"  1e3x", 1000.0}, {"abc", 0.0}, {"", 0.0},
                   {"0.030", 0.03}, {"-7.25kg", -7.25}, {"2,5", 2.0}, {".5", 0.5}};
    for (const auto& c : doubles) {
        EXPECT_EQ(c.value, QTXProperties::strToDouble(c.text)) << '"' << c.text << '"';
    }

    // The match is exact: other letter cases, "1" and a trailing blank all count as false.
    const struct {
        const char* text;
        bool value;
    } bools[] = {{"true", true}, {"TRUE", false}, {"True", false},
                 {"1", false},   {"", false},     {"true ", false}};
    for (const auto& c : bools) {
        EXPECT_EQ(c.value, QTXProperties::strToBool(c.text)) << '"' << c.text << '"';
    }
    EXPECT_FALSE(QTXProperties::strToBool(static_cast<const char*>(nullptr)));
}

// Machine-read texts keep the "C" form whatever locale the process runs in.
TEST(QTXPropertiesConversions, NumberTextsIgnoreTheProcessLocale)
{
    // Must live until the end of the test, since its destructor switches the locale back.
    DecimalCommaLocale comma;
    if (!comma.active()) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    // Under a decimal comma, plain printf would write "2,500000" and plain strtod would read "2.5"
    // as 2 and "2,5" as 2.5.
    EXPECT_EQ("2.500000", str(QTXProperties::doubleToStr(2.5)));
    EXPECT_EQ(2.5, QTXProperties::strToDouble("2.5"));
    EXPECT_EQ(2.0, QTXProperties::strToDouble("2,5"));
    EXPECT_EQ("-1234567", str(QTXProperties::intToStr(-1234567)));
}

TEST(QTXPropertiesLists, ListToStr)
{
    // The list is passed as one flat block with a slot width, here 4, so slot i starts at byte 4 *
    // i.
    const char slots[3][4] = {"0", "2", "abc"};
    EXPECT_EQ("0{}", str(QTXProperties::listToStr(&slots[0][0], 0, 4)));
    EXPECT_EQ("1{0}", str(QTXProperties::listToStr(&slots[0][0], 1, 4)));
    EXPECT_EQ("3{0,2,abc}", str(QTXProperties::listToStr(&slots[0][0], 3, 4)));
    // A null block gives the empty list even though the count says 3.
    EXPECT_EQ("0{}", str(QTXProperties::listToStr(nullptr, 3, 4)));

    // A slot without its terminator is read no further than its width.
    const char full[2][2] = {{'x', 'y'}, {'z', '\0'}};
    EXPECT_EQ("2{xy,z}", str(QTXProperties::listToStr(&full[0][0], 2, 2)));
}

TEST(QTXPropertiesLists, StrToList)
{
    // The leading number caps the items taken, as do the capacity and the items present: "5{1,2}"
    // gives two, "2{0,1,2}" gives two, and "3{0,2,4}" with capacity 2 gives two. A missing or
    // negative number gives none. "12345" is cut to "12" because a 3-byte slot holds two
    // characters and the terminator.
    const struct {
        const char* text;
        int capacity;
        std::vector<std::string> items;
    } cases[] = {
        {"0{}", 5, {}},
        {"5{1,2}", 5, {"1", "2"}},
        {"2{0,1,2}", 5, {"0", "1"}},
        {"1{0}", 5, {"0"}},
        {"{0,1}", 5, {}},
        {"0,1", 5, {}},
        {"3{0,2,4}", 2, {"0", "2"}},
        {"3{0,,4}", 5, {"0", "", "4"}},
        {"3{12345,2}", 5, {"12", "2"}},
        {"-2{0,1}", 5, {}},
        {"2{7}", 5, {"7"}},
        {"4{0,1,}", 5, {"0", "1", "}"}},  // a lone "}" is an item, not the end of the list
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char slots[5][3];
        // Filling with '#' exposes a missing terminator, as the text read back would then run on
        // into the filler.
        std::memset(slots, '#', sizeof slots);
        const int n = QTXProperties::strToList(c.text, &slots[0][0], c.capacity, 3);
        // Stops the test on a wrong count, so that the loop below cannot index past the expected
        // items.
        ASSERT_EQ(static_cast<int>(c.items.size()), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(c.items[i], std::string(slots[i]));
        }
    }
    EXPECT_EQ(0, QTXProperties::strToList("2{0,1}", nullptr, 5, 3));
    EXPECT_EQ(0, QTXProperties::strToList(nullptr, nullptr, 5, 3));
}

TEST(QTXPropertiesBag, DebugKeysOnRequest)
{
    QTXProperties plain;
    EXPECT_EQ(0, plain.getCount());

    QTXProperties withDebug(true);
    // Asking for debug keys puts exactly two entries in the bag, while the plain one starts empty.
    ASSERT_EQ(2, withDebug.getCount());
    EXPECT_EQ("stdout", str(withDebug.getProperty(String("Dbg.File"))));
    EXPECT_EQ("1", str(withDebug.getProperty(String("Dbg.Level"))));
    EXPECT_STREQ("<marncomm>", QTXProperties::DBGSTREAM_MARNCOMM);
    EXPECT_STREQ("stderr", QTXProperties::DBGSTREAM_STDERR);
    EXPECT_STREQ("<callback>", QTXProperties::DBGSTREAM_CALLBACK);
}

TEST(QTXPropertiesBag, TypedGettersFallBackToTheDefault)
{
    QTXProperties bag;
    EXPECT_EQ(12, bag.getInt("k", String("12")));
    EXPECT_EQ(13, bag.getInt("k", 13));
    EXPECT_TRUE(bag.getBool("k", "true"));
    // A string literal also converts to bool, where it would be true. The false result shows that
    // the default is taken as text and parsed by the strict rule.
    EXPECT_FALSE(bag.getBool("k", "TRUE"));
    EXPECT_TRUE(bag.getBool("k", true));
    EXPECT_EQ(2.5, bag.getDouble("k", String("2.5")));
    EXPECT_EQ(-1.0, bag.getDouble("k", -1.0));

    const struct {
        const char* text;
        int32_t asInt;
        bool asBool;
        double asDouble;
    } values[] = {{"7x", 7, false, 7.0},
                  {"abc", 0, false, 0.0},
                  {"true", 0, true, 0.0},
                  {"1", 1, false, 1.0},
                  {"-2.75", -2, false, -2.75}};
    for (const auto& v : values) {
        SCOPED_TRACE(v.text);
        // Once the key exists the default no longer counts, even for text that does not parse:
        // "abc" gives 0, not 12 or 99.0.
        bag.setProperty("k", v.text);
        EXPECT_EQ(v.asInt, bag.getInt("k", String("12")));
        EXPECT_EQ(v.asBool, bag.getBool("k", "true"));
        EXPECT_EQ(v.asDouble, bag.getDouble("k", 99.0));
    }
}

TEST(QTXPropertiesBag, TypedSettersAddOnlyWhenAsked)
{
    QTXProperties bag;
    // With the last argument false a missing key throws, and the bag stays empty.
    EXPECT_THROW(bag.setInt("k", 5, false), PropNotFoundExc);
    EXPECT_THROW(bag.setBool("k", true, false), PropNotFoundExc);
    EXPECT_THROW(bag.setDouble("k", 1.0, false), PropNotFoundExc);
    EXPECT_EQ(0, bag.getCount());

    bag.setInt("k", 5, true);
    EXPECT_EQ("5", str(bag.getProperty(String("k"))));
    // The same false is accepted now because the key exists. A double may replace an int, as the
    // bag keeps text and no type.
    bag.setDouble("k", 1e30, false);
    EXPECT_EQ("1000000000000000019884624838656.000000", str(bag.getProperty(String("k"))));
    bag.setBool("b", true, true);
    EXPECT_EQ("true", str(bag.getProperty(String("b"))));
    bag.setBool("b", false, false);
    EXPECT_EQ("false", str(bag.getProperty(String("b"))));
    EXPECT_EQ(2, bag.getCount());
}
