/*
 * Checks StringUtil's conversions between numbers and text, along with its error texts, unit names
 * and string copies. The fixture sets up a locale before a parameterised test and releases it
 * afterwards. Tables are written with '.', and the fixture's helpers rewrite an entry with the
 * symbol of the current case, so one row can serve both values of the locale flag. The plain tests
 * at the end do without the fixture, and the last builds a locale of its own.
 */
#include "qtx2gui/qtxcomm/StringUtil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>

#include "common/util/String.h"
#include "support/TestLocale.h"

namespace {

// Every formatting and parsing table runs under "C" and under a locale whose decimal symbol is ','.
class StringUtilLocale : public ::testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override
    {
        locale_ = std::make_unique<TestLocale>(GetParam().name);
        // A skip in SetUp keeps the test body from running, but TearDown still runs and releases
        // the object.
        if (!locale_->ok())
            GTEST_SKIP() << "locale " << GetParam().name << " is not installed";
    }
    void TearDown() override { locale_.reset(); }

    // The expected text: '.' stands for the user's symbol when the locale flag is set.
    std::string expect(std::string text, bool locale) const
    {
        // The symbol comes from the test parameter, not from getDecimalSymbol, so a wrong answer
        // there cannot cancel itself out in the comparisons.
        return locale ? localised(std::move(text), GetParam().symbol) : text;
    }
    // The input text: '.' written as the user's symbol.
    std::string user(std::string text) const { return expect(std::move(text), true); }

    std::unique_ptr<TestLocale> locale_;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Locales, StringUtilLocale, localeCases(), localeCaseName);

TEST_P(StringUtilLocale, DecimalSymbol)
{
    // The other locale tests build their expected text from this same symbol, so when several fail
    // together, look here first.
    EXPECT_EQ(GetParam().symbol, StringUtil::getDecimalSymbol());
}

TEST_P(StringUtilLocale, FormatFreq)
{
    struct Case {
        uint32_t hz;
        int unit;
        int minD;
        int maxD;
        const char* text;
    };
    // Surplus digits are cut, not rounded: 13567891 Hz with two decimals gives 13.56. A minimum
    // above the maximum wins, so 60 Hz with 1 and 0 gives "60.0". Unit 7 gives the MHz result, and
    // 4294967295 is the largest uint32_t, which a signed conversion would turn negative.
    const Case cases[] = {
        {13560000, StringUtil::e_funitsMHz, 0, 6, "13.56"},
        {1000, StringUtil::e_funitskHz, 0, 3, "1"},
        {999, StringUtil::e_funitskHz, 0, 3, "0.999"},
        {0, StringUtil::e_funitsMHz, 1, 6, "0.0"},
        {0, StringUtil::e_funitsMHz, 0, 6, "0"},
        {60, StringUtil::e_funitsHz, 1, 0, "60.0"},
        {2000000, StringUtil::e_funitsMHz, 2, 6, "2.00"},
        {160000000, StringUtil::e_funitsMHz, 2, 6, "160.00"},
        {2123456, StringUtil::e_funitsMHz, 2, 6, "2.123456"},
        {5, StringUtil::e_funitsMHz, 0, 6, "0.000005"},
        {5, StringUtil::e_funitsMHz, 0, 9, "0.000005"},
        {13560000, StringUtil::e_funitsMHz, 0, 0, "13"},
        {13567891, StringUtil::e_funitsMHz, 0, 2, "13.56"},
        {13560000, 7, 1, 6, "13.56"},
        {4294967295u, StringUtil::e_funitsMHz, 0, 6, "4294.967295"},
        {4294967295u, StringUtil::e_funitsHz, 0, 6, "4294967295"},
    };
    // With the flag off the text must keep '.' even under a locale that uses ','.
    for (const Case& c : cases)
        for (bool locale : {false, true})
            EXPECT_EQ(expect(c.text, locale), StringUtil::formatFreq(c.hz, c.unit, c.minD, c.maxD, locale))
                << c.hz << " unit " << c.unit << " locale " << locale;
}

TEST_P(StringUtilLocale, FormatScaled)
{
    struct Case {
        uint32_t value;
        bool scaled;
        const char* text;
    };
    // Scaling divides by 1000, so 1500 reads "1.5" and 999 reads "0.999"; unscaled values print as
    // they are.
    const Case cases[] = {
        {1500, true, "1.5"}, {1500, false, "1500"}, {0, true, "0"}, {999, true, "0.999"}, {2000, true, "2"}};
    for (const Case& c : cases)
        for (bool locale : {false, true})
            EXPECT_EQ(expect(c.text, locale), StringUtil::formatScaled(c.value, c.scaled, 0, 3, locale))
                << c.value;
}

TEST_P(StringUtilLocale, FormatDouble)
{
    struct Case {
        double x;
        int minD;
        int maxD;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Doubles are rounded, where formatFreq cuts: 1234.5678 with three decimals ends in .568. A
    // value that rounds to zero prints as "0", the zeros of "100" survive the trimming, and
    // infinities lose their sign and get no padding.
    const Case cases[] = {
        {1.5, 0, 3, "1.5"},
        {2.0, 1, 3, "2.0"},
        {2.0, 0, 3, "2"},
        {1234.5678, 1, 3, "1234.568"},
        {-0.25, 0, 6, "-0.25"},
        {0.0, 0, 6, "0"},
        {1e-7, 0, 6, "0"},
        {100.0, 0, 0, "100"},
        {0.999, 1, 9, "0.999"},
        {-2.5, -3, -1, "-2"},  // negative counts count as 0: printed "-2" (round half to even)
        {inf, 0, 3, "NaN"},
        {-inf, 0, 3, "NaN"},
        {std::nan(""), 1, 3, "NaN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expect(c.text, true), StringUtil::formatDouble(c.x, c.minD, c.maxD)) << c.x;

    // The exact form keeps the trailing zeros that formatDouble would drop with a minimum of 0,
    // and it rounds too: 0.06 with one decimal becomes 0.1.
    EXPECT_EQ(expect("1.500", true), StringUtil::formatDoubleExact(1.5, 3));
    EXPECT_EQ("2", StringUtil::formatDoubleExact(2.0, 0));
    EXPECT_EQ(expect("0.1", true), StringUtil::formatDoubleExact(0.06, 1));
    EXPECT_EQ("NaN", StringUtil::formatDoubleExact(inf, 2));
}

// Any decimal count is safe: long runs of zeros and long expansions are built in full or limited, never
// written past a buffer.
TEST_P(StringUtilLocale, LargeDecimalCounts)
{
    const std::string padded = StringUtil::formatDouble(2.0, 100, 100);
    EXPECT_EQ(expect("2.", true) + std::string(100, '0'), padded);
    const std::string third = StringUtil::formatDouble(1.0 / 3.0, 0, 100000);
    // Compares "0." and sixteen threes, because the exact expansion of the double nearest to 1/3
    // departs from 3 after that.
    EXPECT_EQ(expect("0.3333333333333333", true), third.substr(0, 18));
    EXPECT_LE(third.size(), 2u + StringUtil::MAX_DECIMALS);
    // With a minimum of 0 trailing zeros would be trimmed, so these stay only because a nonzero
    // digit follows near the 300th place. A MAX_DECIMALS too small to reach it would break this
    // check.
    const std::string tiny = StringUtil::formatDouble(-1e-300, 0, StringUtil::MAX_DECIMALS);
    EXPECT_EQ(expect("-0.000", true), tiny.substr(0, 6));
    // Requests for 5000 and 100000 decimals both end in exactly MAX_DECIMALS zeros. substr(2)
    // skips the 7 and the point.
    EXPECT_EQ(std::string(StringUtil::MAX_DECIMALS, '0'),
              StringUtil::trimDecimals("7", 5000, 5000, false).substr(2));
    EXPECT_EQ(expect("7.", true) + std::string(StringUtil::MAX_DECIMALS, '0'),
              StringUtil::fixDecimals(user("7"), 100000, true));
    EXPECT_EQ(expect("1.0", true), StringUtil::formatDoubleExact(1.0, 1));
}

TEST_P(StringUtilLocale, TrimAndFixDecimals)
{
    struct Case {
        const char* in;
        int minD;
        int maxD;
        const char* out;
    };
    // Digits are cut, so 1.23456 becomes 1.234. Here a maximum below the minimum wins, the reverse
    // of formatFreq: "2.5" with 1 and 0 gives "2". Blank text comes back empty even when two
    // decimals are asked for, and a text with '#' such as 1.#INF becomes NaN.
    const Case trims[] = {
        {"2.500", 0, 6, "2.5"},  {"2.000", 0, 6, "2"},  {"2.000", 1, 6, "2.0"},     {"2", 2, 6, "2.00"},
        {"2.5", 0, 0, "2"},      {"2.5", 1, 0, "2"},    {"1.23456", 0, 3, "1.234"}, {"12.50  ", 0, 6, "12.5"},
        {"7.", 0, 3, "7"},       {"", 0, 3, ""},        {"   ", 2, 3, ""},          {"1.#INF", 0, 3, "NaN"},
        {"-0.50", 0, 6, "-0.5"}, {"2.5", -1, 6, "2.5"}, {"10", 0, 3, "10"},
    };
    for (const Case& c : trims)
        for (bool locale : {false, true})
            EXPECT_EQ(expect(c.out, locale),
                      StringUtil::trimDecimals(expect(c.in, locale), c.minD, c.maxD, locale))
                << c.in << " " << c.minD << ".." << c.maxD << " locale " << locale;

    struct Fix {
        const char* in;
        int d;
        const char* out;
    };
    // The result has exactly d decimals, padded or cut: -3.999 with one gives -3.9, not -4.0. With
    // none, the point goes as well.
    const Fix fixes[] = {
        {"1.23456", 3, "1.234"}, {"1.5", 0, "1"}, {"1", 2, "1.00"}, {"1.5", 3, "1.500"},
        {"1.", 0, "1"},          {"#", 2, "NaN"}, {"", 2, ""},      {"-3.999", 1, "-3.9"},
    };
    for (const Fix& c : fixes)
        for (bool locale : {false, true})
            EXPECT_EQ(expect(c.out, locale), StringUtil::fixDecimals(expect(c.in, locale), c.d, locale))
                << c.in << " " << c.d << " locale " << locale;

    // Without the locale flag a text written with the user's symbol is read with '.'.
    EXPECT_EQ("2.5", StringUtil::trimDecimals(user("2.500"), 0, 6, false));
}

TEST_P(StringUtilLocale, ParseFreqAndScaledText)
{
    struct Case {
        const char* text;
        int unit;
        int hz;
    };
    // Fractions of a hertz are dropped, so 1.2345 kHz gives 1234. The minus sign must survive a
    // zero whole part, as in -0.5. The result is a signed int held at its limits: 4294.967295 MHz,
    // which formatFreq can print, comes back as INT32_MAX. Reading stops at the first character
    // that does not fit, so 12.3x4 counts as 12.3.
    const Case cases[] = {
        {"13.56", StringUtil::e_funitsMHz, 13560000},
        {"1", StringUtil::e_funitskHz, 1000},
        {"60", StringUtil::e_funitsHz, 60},
        {"1.2345", StringUtil::e_funitskHz, 1234},
        {"  7.5", StringUtil::e_funitsMHz, 7500000},
        {"0.000001", StringUtil::e_funitsMHz, 1},
        {"253", StringUtil::e_funitsMHz, 253000000},
        {"2.5", StringUtil::e_funitsHz, 2},
        {"", StringUtil::e_funitsMHz, 0},
        {"abc", StringUtil::e_funitsMHz, 0},
        {"-1.5", StringUtil::e_funitskHz, -1500},
        {"-0.5", StringUtil::e_funitskHz, -500},
        {"99999999999999", StringUtil::e_funitsMHz, INT32_MAX},
        {"4294.967295", StringUtil::e_funitsMHz, INT32_MAX},
        {"-99999999999999.9", StringUtil::e_funitsMHz, INT32_MIN},
        {"12.3x4", StringUtil::e_funitsMHz, 12300000},
    };
    for (const Case& c : cases)
        for (bool locale : {false, true})
            EXPECT_EQ(c.hz, StringUtil::parseFreqText(expect(c.text, locale).c_str(), c.unit, locale))
                << c.text << " unit " << c.unit << " locale " << locale;
    EXPECT_EQ(0, StringUtil::parseFreqText(nullptr, StringUtil::e_funitsMHz, true));

    // The second argument multiplies by 1000 and the third selects the user's symbol. Without
    // scaling, "1.5" loses its fraction and gives 1.
    EXPECT_EQ(1500, StringUtil::parseScaledText(user("1.5").c_str(), true, true));
    EXPECT_EQ(1500, StringUtil::parseScaledText("1.5", true, false));
    EXPECT_EQ(1, StringUtil::parseScaledText("1.5", false, false));
    EXPECT_EQ(2000, StringUtil::parseScaledText("2", true, false));
    EXPECT_EQ(0, StringUtil::parseScaledText(nullptr, true, false));
}

TEST_P(StringUtilLocale, ParseDouble)
{
    // There is no locale flag here: '.' and the user's symbol are both accepted under each locale.
    // Exact comparison works because 1.5 and -2500 have exact binary forms.
    EXPECT_EQ(1.5, StringUtil::parseDouble("1.5"));
    EXPECT_EQ(1.5, StringUtil::parseDouble(user("1.5").c_str()));
    EXPECT_EQ(-2500.0, StringUtil::parseDouble("  -2.5e3"));
    EXPECT_EQ(0.0, StringUtil::parseDouble(nullptr));
    // Text without a number gives 0, so a caller cannot tell it from a real zero.
    EXPECT_EQ(0.0, StringUtil::parseDouble("abc"));
    EXPECT_EQ(12.0, StringUtil::parseDouble("12 volts"));
    // Round trip of the display form.
    EXPECT_EQ(1234.568, StringUtil::parseDouble(StringUtil::formatDouble(1234.5678, 0, 3).c_str()));
}

TEST(StringUtil, ErrorCodeTexts)
{
    const char* const unknown = "Unknown error - host or client did not set error code.";
    struct Case {
        int code;
        const char* text;
    };
    // Success is code 1, while 0 counts as unknown. Codes 27 and 28 give an empty text, unlike 29
    // to 31, which give the unknown message; -1 and 200 check both sides of the known range.
    const Case cases[] = {
        {0, unknown},
        {1, "No error. Operation completed successfully."},
        {4, "Unknown message ID received."},
        {16, "Not enough room to store request data."},
        {26, "Low-level communications failure (i.e. socket write/read error)."},
        {27, ""},
        {28, ""},
        {29, unknown},
        {30, unknown},
        {31, unknown},
        {32, "Filesystem I/O read or write error."},
        {33, "Unsupported feature for a specific model."},
        {34, unknown},
        {200, unknown},
        {-1, unknown},
    };
    // The std::string makes this a comparison of contents; two char pointers would be compared by
    // address.
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.text), StringUtil::errorCodeToString(c.code)) << c.code;
}

TEST(StringUtil, Conversions)
{
    EXPECT_EQ("-42", StringUtil::intToCString(-42));
    std::string out;
    StringUtil::intToCString(out, 7);
    EXPECT_EQ("7", out);
    EXPECT_EQ("", StringUtil::charsToCString(nullptr));
    EXPECT_EQ("abc", StringUtil::charsToCString("abc"));
    EXPECT_EQ(std::string("QTX2 GUI"), std::string(StringUtil::cstringToString("QTX2 GUI").c_str()));
    EXPECT_EQ("", StringUtil::stringToCString(String()));
    EXPECT_EQ("abc", StringUtil::stringToCString(String("abc")));

    // The filler shows that the terminator was written by the call: four bytes take "abc" and a
    // zero.
    char buf[4] = {'Z', 'Z', 'Z', 'Z'};
    StringUtil::cstringToChars("abcdef", buf, sizeof(buf));
    EXPECT_EQ(std::string("abc"), std::string(buf));
    // A size of 1 leaves room for the terminator alone, which replaces the 'a' left by the call
    // before.
    StringUtil::cstringToChars("x", buf, 1);
    EXPECT_EQ('\0', buf[0]);
    // Nothing to compare: the test passes this step if a null destination is survived.
    StringUtil::cstringToChars("x", nullptr, 4);

    EXPECT_EQ(std::string("kHz"), StringUtil::freqUnitName(StringUtil::e_funitskHz));
    EXPECT_EQ(std::string(""), StringUtil::freqUnitName(StringUtil::e_funitsLast));
    EXPECT_EQ(std::string("mSecs"), StringUtil::timeUnitName(StringUtil::e_tunitsmSecs));
    EXPECT_EQ(std::string(""), StringUtil::timeUnitName(-1));
}

TEST(StringUtil, AnEnvironmentLocaleThatCannotBeBuiltGivesAPoint)
{
    // Unlike the fixture, this does not check ok(), since the failed locale is the case under
    // test. The object has to live until both checks are done.
    TestLocale bogus("xx_XX.NOSUCH");
    EXPECT_EQ('.', StringUtil::getDecimalSymbol());
    EXPECT_EQ("1.5", StringUtil::formatDouble(1.5, 0, 3));
}
