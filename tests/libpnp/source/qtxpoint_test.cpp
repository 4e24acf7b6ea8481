/*
 * Checks the text form of the QTXPoint kinds: comma-separated lines are parsed into points,
 * inspected through the concrete types, and written out again. The helpers parse and lineOf are
 * the two directions of that trip, and many tests combine them to show that a line is stable or
 * how a bad field is normalized. The rest covers length limits, the factory, and cloning. Points
 * come back as raw owning pointers, which PointPtr releases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "libpnp/source/QTXPoint.h"

namespace {

using PointPtr = std::unique_ptr<QTXPoint>;

// The returned string is a copy made before buf goes out of scope, because writeLine returns a
// pointer to text in the caller's buffer.
std::string lineOf(const QTXPoint& p)
{
    char buf[QTXPoint::LINE_BUF_SIZE];
    return p.writeLine(buf, sizeof(buf));
}

// Takes ownership of the parsed point. The result is null when the line gives no point, so tests
// check it before dereferencing where that could happen.
PointPtr parse(const std::string& line)
{
    return PointPtr(parsePointLine(line.c_str()));
}

}  // namespace

// Lines that read back to themselves.
TEST(QTXPointTest, EachKindWritesItsLineAndReadsItBack)
{
    const char* lines[] = {
        "Vrms_A,,Meas,A,,0,1,0,1,Vrms",
        "VIP_13MHz_Freq,tool inlet,Freq,B,13560000,,,,,MHz",
        "T1,,Temp,OUT,,,,,,F",
        "T2,,Temp,IN,,,,,,C",
        "VIP_Transient,,Transient",
        "VIP_Transient_Length,,TransientLength,,,,,,,us",
        "VIP_Transient_Intensity,,TransientIntensity,,,,,dB",
        "VIP_2MHz_Pwr_IMD_neg_3_13,,Meas,C,,0,0,-3,5,Watts",
    };
    for (const char* line : lines) {
        PointPtr p = parse(line);
        ASSERT_NE(nullptr, p) << line;
        EXPECT_EQ(line, lineOf(*p));
        // The clone is compared by kind and by text, so a field that the line does not carry would
        // not be noticed here.
        PointPtr copy(clonePoint(p.get()));
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(p->getKind(), copy->getKind());
        EXPECT_EQ(line, lineOf(*copy)) << "clone of " << line;
    }
}

TEST(QTXPointTest, MeasurementLineFields)
{
    PointPtr p = parse("Vrms_A,,Meas,A,,0,1,0,1,Vrms");
    ASSERT_NE(nullptr, p);
    auto& m = dynamic_cast<MeasQTXPoint&>(*p);
    // After the letter and an empty field, the numbers are harmonic, active flag, product order
    // and state, in that order. Only the active flag and state are 1 here, so a swap with a
    // neighbour shows.
    EXPECT_EQ(0, m.getFundIdx());
    EXPECT_EQ(0, m.getHarmonic());
    EXPECT_EQ(1, m.getActive());
    EXPECT_EQ(0, m.getIMOrder());
    EXPECT_EQ(1, m.getState());
    EXPECT_EQ(e_unitVrms, m.getUnits());
}

// Keywords ignore case and the fundamental letter is case-folded: "c" is C (index 2).
TEST(QTXPointTest, KeywordsAndLetterIgnoreCase)
{
    PointPtr p = parse("x,,meas,c,,2,0,0,1,irms");
    ASSERT_NE(nullptr, p);
    auto& m = dynamic_cast<MeasQTXPoint&>(*p);
    EXPECT_EQ(2, m.getFundIdx());
    EXPECT_EQ(2, m.getHarmonic());
    EXPECT_EQ(e_unitIrms, m.getUnits());
    EXPECT_EQ("x,,Meas,C,,2,0,0,1,Irms", lineOf(m));
}

TEST(QTXPointTest, FieldValuesAreBoundedAsTheLineSays)
{
    struct Case {
        const char* line;
        int fund, harmonic, order, state, units;
    };
    // The fundamental is limited to 4, so Z gives 4, and an empty letter gives 0. The order is
    // clamped to -3..3, so 7 becomes 3 and -9 becomes -3. A state outside 1..5 becomes 1 rather
    // than the nearest limit, so 6 gives 1, not 5. The harmonic has no such range and only
    // saturates at the 32-bit limits, and text that is no number reads as 0.
    const Case cases[] = {
        {"a,,Meas,A,,0,0,7,0,Vrms", 0, 0, 3, 1, e_unitVrms},
        {"a,,Meas,A,,0,0,-9,6,Vrms", 0, 0, -3, 1, e_unitVrms},
        {"a,,Meas,Z,,0,0,0,5,Vrms", 4, 0, 0, 5, e_unitVrms},
        {"a,,Meas,,,0,0,0,2,Vrms", 0, 0, 0, 2, e_unitVrms},
        {"a,,Meas,A,,99999999999,0,0,1,Vrms", 0, 2147483647, 0, 1, e_unitVrms},
        {"a,,Meas,A,,-99999999999,0,99999999999,1,Vrms", 0, -2147483647 - 1, 3, 1, e_unitVrms},
        {"a,,Meas,A,,x,0,0,1,Volts", 0, 0, 0, 1, e_unitNone},
        {"a,,Meas,A,,0,0,0,1", 0, 0, 0, 1, e_unitNone},
    };
    for (const Case& c : cases) {
        PointPtr p = parse(c.line);
        ASSERT_NE(nullptr, p) << c.line;
        auto& m = dynamic_cast<MeasQTXPoint&>(*p);
        EXPECT_EQ(c.fund, m.getFundIdx()) << c.line;
        EXPECT_EQ(c.harmonic, m.getHarmonic()) << c.line;
        EXPECT_EQ(c.order, m.getIMOrder()) << c.line;
        EXPECT_EQ(c.state, m.getState()) << c.line;
        EXPECT_EQ(c.units, m.getUnits()) << c.line;
    }
    // A unit that is no keyword writes Vrms.
    EXPECT_EQ("a,,Meas,A,,0,0,0,1,Vrms", lineOf(*parse("a,,Meas,A,,0,0,0,1,Volts")));
    // The frequency saturates at the 32-bit limit.
    PointPtr f = parse("f,,Freq,A,99999999999,,,,,MHz");
    EXPECT_EQ(2147483647, dynamic_cast<FreqQTXPoint&>(*f).getFrequency());
}

TEST(QTXPointTest, LinesThatGiveNoPoint)
{
    // The kind keyword must match as a whole: a longer word such as Meas2 or Frequency does not
    // count as Meas or Freq. A line without a third field, or with an empty one, gives no point
    // either.
    for (const char* line : {"a,b,Frequency,A", "a,b", "a,b,", "", "a,,Meas2,A,,0,0,0,1,Vrms"}) {
        EXPECT_EQ(nullptr, parse(line)) << line;
    }
    EXPECT_EQ(nullptr, parsePointLine(nullptr));
    // A keyword field of more than 99 characters matches nothing.
    EXPECT_EQ(nullptr, parse("a,,Meas" + std::string(100, ' ')));
}

TEST(QTXPointTest, TemperatureDirection)
{
    PointPtr t = parse("T1,,Temp,OUT,,,,,,F");
    auto& temp = dynamic_cast<TempQTXPoint&>(*t);
    EXPECT_EQ(e_dirOut, temp.getDirection());
    EXPECT_EQ(e_unitF, temp.getUnits());
    // No direction keyword: direction 2, written as an empty field (never an index past the table).
    PointPtr foo = parse("T3,,Temp,FOO,,,,,,Percent");
    auto& t3 = dynamic_cast<TempQTXPoint&>(*foo);
    EXPECT_EQ(e_dirNone, t3.getDirection());
    // Percent is not a temperature unit, so the line is written with C. The empty direction field
    // reads back as e_dirNone, so the written form is stable.
    EXPECT_EQ("T3,,Temp,,,,,,,C", lineOf(t3));
    PointPtr back = parse(lineOf(t3));
    EXPECT_EQ(e_dirNone, dynamic_cast<TempQTXPoint&>(*back).getDirection());
}

TEST(QTXPointTest, TransientKindsKeepTheirOwnUnits)
{
    PointPtr t = parse("t,,Transient,,,,,,,dB");
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(e_ptkTransient, t->getKind());
    // The unit of these kinds follows from the kind, not from the line: dB on a Transient and MHz
    // on a TransientLength are ignored, and a TransientIntensity without a unit field still has
    // dB.
    EXPECT_EQ(0, t->getUnits());
    EXPECT_EQ(e_unitUs, parse("t,,TransientLength,,,,,,,MHz")->getUnits());
    EXPECT_EQ(e_unitDB, parse("t,,TransientIntensity")->getUnits());
}

TEST(QTXPointTest, FrequencyLineReadsBackWithStateOne)
{
    FreqQTXPoint f("F", "d");
    f.setState(4);
    f.setFrequency(400000);
    // Index 9 is past the last letter and is written as E, the letter of index 4.
    f.setFundIdx(9);
    EXPECT_EQ("F,d,Freq,E,400000,,,,,MHz", lineOf(f));
    PointPtr back = parse(lineOf(f));
    // The Freq line has no state field filled in, so the 4 set above is lost and the parsed point
    // has state 1.
    EXPECT_EQ(1, dynamic_cast<FreqQTXPoint&>(*back).getState());
}

TEST(QTXPointTest, LongLineIsCutAndBufferBounded)
{
    const std::string name(120, 'n');
    // Name and description are each cut to 99 characters, but the fields are still split at the
    // commas, so the keyword after them is found.
    PointPtr p = parse(name + "," + std::string(120, 'd') + ",Meas,A,,1,0,0,1,Vrms");
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(std::string(99, 'n'), p->getName());
    EXPECT_EQ(std::string(99, 'd'), p->getDescription());
    char small[8];
    // Eight bytes hold seven characters and the terminator, so the line is cut instead of
    // overrunning the buffer.
    EXPECT_STREQ("nnnnnnn", p->writeLine(small, sizeof(small)));
    EXPECT_EQ(nullptr, p->writeLine(nullptr, 10));
    // Characters past the 511th are not seen.
    EXPECT_NE(nullptr, parse(std::string(505, 'n') + ",,Meas"));
    // With 505 characters, two commas and the four of Meas, the line is exactly 511 long. One more
    // n pushes the final s out of reach, leaving "Mea", which matches no keyword.
    EXPECT_EQ(nullptr, parse(std::string(506, 'n') + ",,Meas"));
}

TEST(QTXPointTest, FactoryAndCopies)
{
    for (int kind = 0; kind < e_ptkCount; ++kind) {
        PointPtr p(createQTXPoint("n", "d", kind));
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(kind, p->getKind());
        p->setValue(2.5f);
        PointPtr c(clonePoint(p.get()));
        EXPECT_EQ(lineOf(*p), lineOf(*c));
        // The value does not appear in the text line, so the clone's copy is checked directly, for
        // the transient kinds only.
        if (kind >= e_ptkTransient) {
            EXPECT_EQ(2.5f, c->getValue());
        }
    }
    EXPECT_EQ(nullptr, createQTXPoint("n", "d", 6));
    EXPECT_EQ(nullptr, clonePoint(nullptr));
    // Deleting null is allowed, so callers need no check of their own.
    deletePoint(nullptr);
    deletePoint(createQTXPoint("n", "d", e_ptkMeas));
}
