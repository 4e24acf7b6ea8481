/*
 * Checks that expressions over measured tones are evaluated by a muParser library loaded at run
 * time, and that each failure arrives as the right exception. The fixture builds a variable list
 * from a configuration, fills it from a dataset and creates a parser. A test then has to call
 * defineVars before an expression can use a variable name. The parser reads values from the list
 * itself, so a later feed changes the result without a new definition. The last two tests skip the
 * fixture and load a missing library and one without parser functions.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/sys/DLLMod.h"
#include "qtx/equation/Equation.h"
#include "qtx/equation/VariableList.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"

namespace {

// Harmonic h counts from 1, the fundamental itself. The phase stays zero, so the power is simply
// voltage times current.
StdRecord record(uint8_t f, uint8_t h, int8_t m, float v, float i)
{
    StdRecord r{};
    r.fundamental = f;
    r.harmonic = h;
    r.intermod = m;
    r.state = 1;
    r.voltage = v;
    r.current = i;
    return r;
}

// The muParser library of the system, a parser, and the variables of a 13.56 MHz fundamental with its
// second harmonic and a 2 MHz fundamental.
class EquationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StdFundamental f1;
        f1.Freq = 13560000;
        // Bits 0 and 1 select the fundamental and its second harmonic, which the variables call H0
        // and H1. IMSel 1 with IMF2 2 adds the lower and upper first-order products with the 2 MHz
        // fundamental, the second one added.
        f1.HarmSel = 0x3;
        f1.IMSel = 1;
        f1.IMF2 = 2;
        StdFundamental f2;
        f2.Freq = 2000000;
        cfg_.addFundamental(f1);
        cfg_.addFundamental(f2);
        list_.build(cfg_);
        feed(10.0f);

        parser_ = eq_.createParser();
        ASSERT_NE(nullptr, parser_);
    }
    void TearDown() override { eq_.releaseParser(parser_); }

    // Updates the existing variables in place. The dataset ends with this call, so the list has to
    // hold the values itself.
    void feed(float fundamentalVolts)
    {
        StdDataset ds(8);
        const StdRecord records[] = {
            record(1, 1, 0, fundamentalVolts, 2.0f),
            record(1, 2, 0, 0.5f, 0.25f),
            record(1, 1, -1, 0.125f, 0.0f),
            record(2, 1, 0, 3.0f, 1.0f),
        };
        for (const StdRecord& r : records) {
            ds.addRecord(&r);
        }
        list_.update(ds);
    }

    Equation eq_;
    MupHandle parser_ = nullptr;
    StdCfgObj cfg_;
    VariableList list_;
};

TEST_F(EquationTest, EvaluatesExpressionsOverTheVariables)
{
    // Four variables belong to 13.56 MHz (H0, H1 and two products) and one to 2 MHz.
    EXPECT_EQ(5, eq_.defineVars(parser_, list_));
    // The fixture feeds 10 V and 2 A, so H0 has 20 W and an impedance of 5; 2 MHz has 3 V over 1
    // A, hence 5 + 3 = 8. The product has no current and so no power, which reads as -60 dBm.
    const struct {
        const char* expression;
        double value;
    } cases[] = {
        {"_13560000_H0_V * 2", 20.0},
        {"_13560000_H0_Pwr / _13560000_H0_I", 10.0},
        {"_13560000_H0_Z + _2000000_H0_Z", 8.0},
        {"_13560000_H1_V + _13560000_IMD_neg_1_2000000_V", 0.625},
        {"_13560000_IMD_neg_1_2000000_dBm", -60.0},
        {"1.5 * 4", 6.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.value, eq_.evaluate(parser_, c.expression)) << c.expression;
    }
}

TEST_F(EquationTest, EvalReadsTheCurrentValues)
{
    eq_.defineVars(parser_, list_);
    EXPECT_DOUBLE_EQ(11.0, eq_.evaluate(parser_, "_13560000_H0_V + 1"));
    feed(30.0f);
    // eval runs the expression set by the last evaluate again and picks up the new 30 V through
    // the variables already defined.
    EXPECT_DOUBLE_EQ(31.0, eq_.eval(parser_));
}

TEST_F(EquationTest, ParserErrorsCarryTheParsersTextAndCode)
{
    eq_.defineVars(parser_, list_);
    // An unfinished sum, a harmonic that is not configured, an unclosed call and an empty text.
    for (const char* bad : {"1 +", "_13560000_H9_V * 2", "sin(", ""}) {
        try {
            eq_.evaluate(parser_, bad);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const ParserExc& e) {
            EXPECT_STRNE("", e.getMessage()) << bad;
            EXPECT_NE(0, e.getCode()) << bad;
        }
    }
    EXPECT_THROW(eq_.evaluate(parser_, nullptr), ParserExc);
    // The error does not stick: the next expression evaluates.
    EXPECT_DOUBLE_EQ(6.0, eq_.evaluate(parser_, "2 * 3"));

    // The same name evaluated before, so the error comes from the removed definitions.
    eq_.clearVars(parser_);
    EXPECT_THROW(eq_.evaluate(parser_, "_13560000_H0_V"), ParserExc);
}

TEST_F(EquationTest, NullHandleIsRefused)
{
    try {
        eq_.evaluate(nullptr, "1");
        ADD_FAILURE() << "evaluated without a parser";
    } catch (const ParserExc& e) {
        EXPECT_STREQ("Parser not loaded!", e.getMessage());
        // Code 0 marks a refusal that did not come from the parser; the bad expressions above
        // carry a nonzero code.
        EXPECT_EQ(0, e.getCode());
    }
    EXPECT_THROW(eq_.defineVars(nullptr, list_), ParserExc);
    EXPECT_THROW(eq_.clearVars(nullptr), ParserExc);
    EXPECT_THROW(eq_.eval(nullptr), ParserExc);
    // Releasing null does not throw, so TearDown can run even when SetUp got no parser.
    eq_.releaseParser(nullptr);
}

TEST(EquationLibrary, MissingLibraryIsAnError)
{
    try {
        Equation eq("libmuparser-not-installed.so.9");
        ADD_FAILURE() << "a missing library was loaded";
    } catch (const DLLModExc& e) {
        EXPECT_STREQ("libmuparser-not-installed.so.9", e.getMessage());
    }
    try {
        Equation eq(nullptr);
        ADD_FAILURE() << "a null name was loaded";
    } catch (const DLLModExc& e) {
        EXPECT_STREQ("Invalid DLL module name!", e.getMessage());
    }
}

TEST(EquationLibrary, LibraryWithoutTheParserNamesTheMissingOperation)
{
    // The math library loads but exports no parser functions, which separates isLoaded from
    // isBound.
    Equation eq("libm.so.6");
    EXPECT_TRUE(eq.isLoaded());
    EXPECT_FALSE(eq.isBound());
    EXPECT_EQ(nullptr, eq.createParser());

    // A handle that is never called through: every operation stops at the missing function.
    int dummy = 0;
    // Must not be null, since a null handle is refused with ParserExc instead of the symbol error
    // expected here.
    MupHandle handle = &dummy;
    VariableList list;
    const struct {
        const char* operation;
        // Lambdas without captures convert to this plain function pointer.
        void (*call)(Equation&, MupHandle, VariableList&);
    } cases[] = {
        {"defineVar", [](Equation& e, MupHandle h, VariableList& l) { e.defineVars(h, l); }},
        {"clearVar", [](Equation& e, MupHandle h, VariableList&) { e.clearVars(h); }},
        {"setExpr", [](Equation& e, MupHandle h, VariableList&) { e.evaluate(h, "1"); }},
        {"eval", [](Equation& e, MupHandle h, VariableList&) { e.eval(h); }},
    };
    for (const auto& c : cases) {
        try {
            c.call(eq, handle, list);
            ADD_FAILURE() << c.operation << " ran without its function";
        } catch (const DLLModSymExc& e) {
            // evaluate needs two functions and reports setExpr, the first one it misses.
            EXPECT_STREQ(c.operation, e.getMessage());
        }
    }
    // Unlike the operations above, these two must not throw when their functions are missing.
    eq.checkError(handle);
    eq.releaseParser(handle);

    eq.unbind();
    EXPECT_FALSE(eq.isLoaded());
}

}  // namespace
