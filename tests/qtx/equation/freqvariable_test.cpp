/*
 * Checks the variable that stands for one tone: its text name, the parsing of that name and the
 * values stored per unit. A name is built from frequency, harmonic or intermodulation order with
 * partner, and an optional unit; parsing recovers all but the unit. The value tests cover the
 * stable addresses that a parser can be bound to, and the difference between clearing values and
 * resetting the whole variable.
 */
#include <gtest/gtest.h>

#include <string>

#include "qtx/equation/FreqVariable.h"

namespace {

// length is what toText is told, not the real buffer size, so it must not exceed 64. A null result
// becomes the text "(null)" to keep it comparable.
std::string textOf(const FreqVariable& var, int unit, bool withoutPrefix = false, int length = 64)
{
    char buf[64];
    const char* p = var.toText(buf, length, unit, withoutPrefix);
    return p != nullptr ? std::string(p) : std::string("(null)");
}

// harmonic counts from 0 for the fundamental. A nonzero order makes the tone a product with
// partner, and its sign becomes neg or pos in the name.
struct NameCase {
    const char* name;
    uint32_t frequency;
    int32_t harmonic;
    int8_t order;
    uint32_t partner;
    int unit;
};

TEST(FreqVariableName, TextFormAndParseAgree)
{
    const NameCase cases[] = {
        {"_13560000_H0_V", 13560000, 0, 0, 0, FreqVariable::e_vunitsV},
        {"_13560000_H2_Pwr", 13560000, 2, 0, 0, FreqVariable::e_vunitsPwr},
        {"_13560000_IMD_neg_3_2000000_Z", 13560000, 0, -3, 2000000, FreqVariable::e_vunitsZ},
        {"_2000000_IMD_pos_1_13560000_dBm", 2000000, 0, 1, 13560000, FreqVariable::e_vunitsDBm},
        {"_400000_H4_Ph", 400000, 4, 0, 0, FreqVariable::e_vunitsPh},
        {"_27120000_H1_I", 27120000, 1, 0, 0, FreqVariable::e_vunitsI},
    };
    for (const NameCase& c : cases) {
        const FreqVariable var(c.frequency, c.harmonic, c.order, c.partner);
        EXPECT_EQ(c.name, textOf(var, c.unit));

        const FreqVariable parsed(c.name);
        EXPECT_EQ(c.frequency, parsed.getFrequency()) << c.name;
        EXPECT_EQ(c.harmonic, parsed.getHarmonic()) << c.name;
        EXPECT_EQ(c.order, parsed.getIMOrder()) << c.name;
        EXPECT_EQ(c.partner, parsed.getPartner()) << c.name;
    }
}

TEST(FreqVariableName, PrefixUnitAndLength)
{
    const FreqVariable var(13560000, 0, 0, 0);
    EXPECT_EQ("13560000_H0_V", textOf(var, FreqVariable::e_vunitsV, true));
    // A unit outside the range, below or at e_vunitsLast, leaves the suffix out.
    EXPECT_EQ("_13560000_H0", textOf(var, -1));
    EXPECT_EQ("_13560000_H0", textOf(var, FreqVariable::e_vunitsLast));
    // The length includes the terminator, so 6 leaves five characters.
    EXPECT_EQ("_1356", textOf(var, FreqVariable::e_vunitsV, false, 6));
    // "_13560000_H0" fits in 13 bytes, "_Pwr" does not: the unit is left out whole.
    EXPECT_EQ("_13560000_H0", textOf(var, FreqVariable::e_vunitsPwr, false, 15));
    // The 14 characters and the terminator fill the 15 bytes exactly.
    EXPECT_EQ("_13560000_H0_V", textOf(var, FreqVariable::e_vunitsV, false, 15));
    EXPECT_EQ("(null)", textOf(var, 0, false, 0));
    // An order without a partner is written as a harmonic.
    EXPECT_EQ("_13560000_H0_V", textOf(FreqVariable(13560000, 0, 2, 0), FreqVariable::e_vunitsV));
}

TEST(FreqVariableName, ParseOddTexts)
{
    // Starts with nonzero fields, so that a null text leaving them alone can be told from a text
    // that resets them.
    FreqVariable var(5, 5, 5, 5);
    var.parse(nullptr);
    EXPECT_EQ(5u, var.getFrequency());

    var.parse("_100_H");
    EXPECT_EQ(100u, var.getFrequency());
    EXPECT_EQ(0, var.getHarmonic());

    var.parse("100_H3_V_anything_else");
    EXPECT_EQ(100u, var.getFrequency());
    EXPECT_EQ(3, var.getHarmonic());

    // A missing partner gives 0 and the order is still kept.
    var.parse("_100_IMD_pos_2");
    EXPECT_EQ(2, var.getIMOrder());
    EXPECT_EQ(0u, var.getPartner());

    // Nothing of the previous parse may remain after an unreadable text.
    var.parse("garbage");
    EXPECT_FALSE(var.isSet());

    // Only the first 47 characters count: the partner is cut.
    var.parse("_13560000_IMD_neg_3_2000000000000000000000000000000000");
    EXPECT_EQ(13560000u, var.getFrequency());
    // The first 20 characters hold everything before the partner, so frequency and order survive
    // the cut. The partner is not compared.
    EXPECT_EQ(-3, var.getIMOrder());
}

TEST(FreqVariableValues, SetResetAndAssign)
{
    FreqVariable var(13560000, 1, 0, 0);
    for (int unit = 0; unit < FreqVariable::e_vunitsLast; ++unit) {
        // Each unit gets its own number plus a half, so a value read from the wrong slot shows: Z
        // is unit 3 and reads 3.5.
        var.setValue(unit + 0.5, unit);
    }
    EXPECT_EQ(3.5, var.getValue(FreqVariable::e_vunitsZ));
    EXPECT_EQ(var.valueAddress(FreqVariable::e_vunitsPwr), var.valueAddress(FreqVariable::e_vunitsPwr));
    EXPECT_EQ(4.5, *var.valueAddress(FreqVariable::e_vunitsPwr));

    FreqVariable copy(var);
    EXPECT_EQ(5.5, copy.getValue(FreqVariable::e_vunitsDBm));
    EXPECT_EQ(13560000u, copy.getFrequency());
    // A copy has its own storage; a parser bound to the original does not follow the copy.
    EXPECT_NE(var.valueAddress(0), copy.valueAddress(0));

    // clearValues zeroes the values but keeps the tone, while reset drops the tone too.
    var.clearValues();
    EXPECT_EQ(0.0, var.getValue(FreqVariable::e_vunitsDBm));
    EXPECT_TRUE(var.isSet());
    var.reset();
    EXPECT_FALSE(var.isSet());
    EXPECT_EQ(0, var.getHarmonic());
}

TEST(FreqVariableValues, HarmonicNumbersBetweenRecordAndVariable)
{
    EXPECT_EQ(0, recordToVariableHarmonic(1));
    EXPECT_EQ(4, recordToVariableHarmonic(5));
    // Records count harmonics from 1, so record harmonic 0 has no variable and gives -1.
    EXPECT_EQ(-1, recordToVariableHarmonic(0));
    EXPECT_EQ(1, variableToRecordHarmonic(0));
    EXPECT_EQ(5, variableToRecordHarmonic(4));
}

}  // namespace
