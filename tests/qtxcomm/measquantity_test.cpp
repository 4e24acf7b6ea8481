/*
 * Checks the table of measurement quantities and the accessors that derive a quantity from a
 * StdRecord. The table test pins order, titles, short names, kinds and lookups. The value tests
 * build a record from voltage, current and phase, call an accessor through its table index and
 * compare with a result worked out by hand. Relative power takes a second record as its reference,
 * and forward and reflected power are nonzero only for a load near the 50-ohm line.
 */
#include "qtx2gui/qtxcomm/MeasQuantity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Fields not set here are zero, so a test that needs a frequency or attenuation sets it
// afterwards. Both phases are in radians.
StdRecord record(float v, float i, float phase, float relPhase = 0.0f)
{
    StdRecord r{};
    r.fundamental = 1;
    r.harmonic = 1;
    r.state = 1;
    r.voltage = v;
    r.current = i;
    r.phase = phase;
    r.relPhase = relPhase;
    return r;
}

// NaN stands for an index outside the table or a quantity with no accessor. It equals nothing, so
// an EXPECT_EQ on the result fails instead of passing by chance.
double value(int index, const StdRecord& r, const StdRecord* p_ref = nullptr)
{
    const MeasQuantity* p_q = getMeasQuantity(index);
    if (p_q == nullptr || p_q->accessor == nullptr)
        return std::nan("");
    return p_q->accessor(r, p_ref);
}

// Indices into the quantity table, to be changed along with its order. The gaps, 0 to 3 and 6, are
// rows of kind 2 in the table test.
enum : int {
    ATTNV = 4,
    ATTNI = 5,
    FREQ = 7,
    V = 8,
    I = 9,
    PH = 10,
    PHDEG = 11,
    Z = 12,
    R = 13,
    X = 14,
    PDEL = 15,
    PFWD = 16,
    PRFL = 17,
    DBC = 18,
    PHREL = 19,
    PHRELDEG = 20
};

}  // namespace

// The short names head the columns of the tracking exports, and the file-saving options store indices:
// order, names and kinds are part of the file format.
TEST(MeasQuantityTable, OrderNamesAndKinds)
{
    struct Row {
        const char* title;
        const char* shortName;
        int kind;
    };
    // A row's position is the index it must have in the table. Kinds are written as numbers, so
    // renumbering their enum fails here too.
    const Row rows[NUM_MEAS_QUANTITIES] = {
        {"Step", "Step", 2},
        {"Timestamp", "Timestamp", 2},
        {"Time (ms)", "Time(ms)", 2},
        {"Arc", "Arc", 2},
        {"Attenuation (V ch)", "AttnV", 0},
        {"Attenuation (I ch)", "AttnI", 0},
        {"Averages", "NumAvg", 2},
        {"Frequency", "Freq", 0},
        {"Voltage", "V", 0},
        {"Current", "I", 0},
        {"Phase (radians)", "Ph", 0},
        {"Phase (degrees)", "PhDeg", 0},
        {"Impedance", "Impedance", 0},
        {"Resistance", "Resistance", 0},
        {"Reactance", "Reactance", 0},
        {"DelPower", "DelPower", 0},
        {"FwdPower", "FwdPower", 0},
        {"RflPower", "RflPower", 0},
        {"Relative Power", "dBc", 1},
        {"Relative Phase (radians)", "PhRel", 0},
        {"Relative Phase (degrees)", "PhRelDeg", 0},
    };
    for (int i = 0; i < NUM_MEAS_QUANTITIES; ++i) {
        const MeasQuantity* p_q = getMeasQuantity(i);
        ASSERT_NE(nullptr, p_q) << i;
        EXPECT_EQ(std::string(rows[i].title), p_q->title) << i;
        EXPECT_EQ(std::string(rows[i].shortName), p_q->shortName) << i;
        EXPECT_EQ(rows[i].kind, p_q->kind) << i;
        // The dataset rows, and no others, lack an accessor, which is why value() checks for null.
        EXPECT_EQ(rows[i].kind == e_mqkDataset, p_q->accessor == nullptr) << i;
        EXPECT_NE(0u, std::string(p_q->description).size()) << i;
        EXPECT_EQ(i, ALL_MEAS_QUANTITIES[i]);
        EXPECT_EQ(i, findMeasQuantityIndex(rows[i].title));
    }
    const int defaults[NUM_DEFAULT_MEAS_QUANTITIES] = {0, 1, 2, 3, 7, 8, 9, 11, 12, 15};
    for (int i = 0; i < NUM_DEFAULT_MEAS_QUANTITIES; ++i)
        EXPECT_EQ(defaults[i], DEFAULT_MEAS_QUANTITIES[i]) << i;
    EXPECT_EQ(std::string("Timestamp for each dataset.."), MEAS_QUANTITIES[1].description);

    EXPECT_EQ(nullptr, getMeasQuantity(21));
    EXPECT_EQ(nullptr, getMeasQuantity(-1));
    EXPECT_EQ(&MEAS_QUANTITIES[15], findMeasQuantity("DelPower"));
    // Titles match exactly: case counts, and "Phase" is only the start of two titles, so it gives
    // -1.
    EXPECT_EQ(nullptr, findMeasQuantity("delpower"));
    EXPECT_EQ(nullptr, findMeasQuantity(nullptr));
    EXPECT_EQ(-1, findMeasQuantityIndex("Phase"));
}

TEST(MeasQuantityValues, RecordQuantities)
{
    StdRecord r = record(50.0f, 1.0f, 0.0f);
    r.attnV = 12;
    r.attnI = 6;
    r.frequency = 13560000;
    EXPECT_EQ(12.0, value(ATTNV, r));
    EXPECT_EQ(6.0, value(ATTNI, r));
    EXPECT_DOUBLE_EQ(13.56, value(FREQ, r));
    EXPECT_EQ(50.0, value(V, r));
    EXPECT_EQ(1.0, value(I, r));
    // A matched 50-ohm load: 12.5 + 25 + 12.5 forward, nothing reflected.
    EXPECT_EQ(50.0, value(Z, r));
    EXPECT_EQ(50.0, value(R, r));
    EXPECT_EQ(0.0, value(X, r));
    EXPECT_EQ(50.0, value(PDEL, r));
    EXPECT_EQ(50.0, value(PFWD, r));
    EXPECT_EQ(0.0, value(PRFL, r));

    // No current: no impedance.
    const StdRecord open = record(10.0f, 0.0f, 0.5f);
    EXPECT_EQ(0.0, value(Z, open));
    EXPECT_EQ(0.0, value(R, open));
    EXPECT_EQ(0.0, value(X, open));

    const StdRecord inductive = record(100.0f, 2.0f, 0.2f);
    const double ph = static_cast<double>(0.2f);  // the record's float, widened
    EXPECT_NEAR(50.0 * std::cos(ph), value(R, inductive), 1e-9);
    EXPECT_NEAR(50.0 * std::sin(ph), value(X, inductive), 1e-9);
    const double p = 200.0 * std::cos(ph);
    const double fwd = 100.0 * 100.0 / 200.0 + p / 2.0 + 4.0 * 50.0 / 4.0;
    EXPECT_NEAR(fwd, value(PFWD, inductive), 1e-9);
    EXPECT_NEAR(fwd - p, value(PRFL, inductive), 1e-9);
}

TEST(MeasQuantityValues, ForwardPowerOnlyNearTheLine)
{
    struct Case {
        const char* what;
        float v;
        float i;
        float phase;
        bool near;
    };
    const double rad20_5 = 20.5 * 3.1415926535 / 180.0;
    const double rad19_9 = 19.9 * 3.1415926535 / 180.0;
    const Case cases[] = {
        {"Z 24.9", 24.9f, 1.0f, 0.0f, false},
        {"Z 25", 25.0f, 1.0f, 0.0f, true},
        {"Z 100", 100.0f, 1.0f, 0.0f, true},
        {"Z 100.5", 100.5f, 1.0f, 0.0f, false},
        {"phase 20.5 degrees", 50.0f, 1.0f, static_cast<float>(rad20_5), false},
        {"phase -20.5 degrees", 50.0f, 1.0f, static_cast<float>(-rad20_5), false},
        {"phase 19.9 degrees", 50.0f, 1.0f, static_cast<float>(rad19_9), true},
        {"no current", 50.0f, 0.0f, 0.0f, false},
        {"NaN voltage", std::nanf(""), 1.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        const StdRecord r = record(c.v, c.i, c.phase);
        EXPECT_EQ(c.near, isNearLine(c.v, c.i, c.phase)) << c.what;
        if (!c.near) {
            EXPECT_EQ(0.0, value(PFWD, r)) << c.what;
            EXPECT_EQ(0.0, value(PRFL, r)) << c.what;
        } else {
            EXPECT_GT(value(PFWD, r), 0.0) << c.what;
        }
    }
    // With no delivered power the forward power is 0, not the 12.5 + 12.5 that the voltage and
    // current terms alone would give.
    EXPECT_EQ(0.0, calcFwdPower(50.0, 1.0, 0.0, 0.0));
    EXPECT_EQ(50.0, calcFwdPower(50.0, 1.0, 0.0, 50.0));
    EXPECT_EQ(30.0, calcRflPower(50.0, 20.0));
}

TEST(MeasQuantityValues, RelativePower)
{
    const StdRecord r = record(50.0f, 1.0f, 0.0f);
    const StdRecord twice = record(100.0f, 1.0f, 0.0f);
    const StdRecord negative = record(50.0f, 1.0f, 3.0f);
    const StdRecord dead = record(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(0.0, value(DBC, r, &r));
    // 100 V at 1 A delivers twice the 50 W of r, and 10 x log10(0.5) is -3.0103. The swapped call
    // gives the same value, not +3.0103.
    EXPECT_NEAR(-3.0103, value(DBC, r, &twice), 1e-4);
    EXPECT_NEAR(-3.0103, value(DBC, twice, &r), 1e-4) << "never above 0";
    // At 3 radians the cosine is -0.99, so the reference's delivered power is negative and the
    // ratio has no logarithm; the result is -60.
    EXPECT_EQ(-60.0, value(DBC, r, &negative));
    EXPECT_EQ(-60.0, value(DBC, dead, &r)) << "a tone without power";
    EXPECT_TRUE(std::isnan(value(DBC, r, nullptr))) << "no reference record";
    EXPECT_EQ(-60.0, calcRelPowerDBc(0.0, 50.0));
}

TEST(MeasQuantityValues, PhasesInDegreesAreWrapped)
{
    const StdRecord r = record(1.0f, 1.0f, 3.2f, -3.3f);
    EXPECT_NEAR(3.2, value(PH, r), 1e-6);
    // 3.2 rad is 183.35 degrees, less 360 gives -176.65; -3.3 rad is -189.08 degrees, plus 360
    // gives 170.92. The quantities in radians are not wrapped.
    EXPECT_NEAR(-176.65, value(PHDEG, r), 0.01);
    EXPECT_NEAR(-3.3, value(PHREL, r), 1e-6);
    EXPECT_NEAR(170.92, value(PHRELDEG, r), 0.01);
    EXPECT_EQ(0.0, value(PHDEG, record(1.0f, 1.0f, 0.0f)));
    EXPECT_NEAR(90.0, phaseToDeg(3.1415926535 / 2.0), 1e-9);

    // The argument holds magnitude and angle: 2 at 90 degrees becomes 0 + 2i. The tolerance is
    // needed because the cosine of a shortened pi / 2 is not exactly 0.
    const Complex rect = polarToRect(Complex(2.0, 3.1415926535 / 2.0));
    EXPECT_NEAR(0.0, rect.real(), 1e-9);
    EXPECT_NEAR(2.0, rect.imag(), 1e-9);
}
