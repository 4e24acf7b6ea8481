/*
 * Checks how a configuration becomes a list of tone variables and how dataset records fill them. A
 * list is either compact, with one entry per configured tone in build order, or fixed, with a set
 * slot for each possible tone. Building gives the entries their names, and update then finds the
 * variable of each record and derives impedance, power and dBm from voltage, current and phase.
 * Fundamentals count from 1 throughout, but harmonics count from 1 in records and from 0 in
 * variables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qtx/equation/VariableList.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "support/TrackingPlans.h"

namespace {

// 13.56 MHz with harmonics 1 to 3 and the first-order products with fundamental imf2 (1-based);
// 2 MHz alone.
void twoFundamentals(StdCfgObj& cfg, uint8_t imf2 = 2)
{
    // The order of adding gives the numbers: 13.56 MHz becomes fundamental 1 and 2 MHz fundamental
    // 2, which imf2 refers to.
    cfg.clearFundamentals();
    cfg.addFundamental(testplans::fundamental1356(imf2));
    cfg.addFundamental(testplans::fundamental2MHz(0x1));
}

// The default unit -1 gives names without a suffix, so they show the tone alone.
std::vector<std::string> names(const VariableList& list, int unit = -1)
{
    std::vector<std::string> out;
    char buf[64];
    for (int i = 0; i < list.getCount(); ++i) {
        out.emplace_back(list.get(i)->toText(buf, sizeof buf, unit, false));
    }
    return out;
}

// h is the record's harmonic, 1 for the fundamental, and ph is in radians.
StdRecord record(uint8_t f, uint8_t h, int8_t m, float v, float i, float ph)
{
    StdRecord r{};
    r.fundamental = f;
    r.harmonic = h;
    r.intermod = m;
    r.state = 1;
    r.voltage = v;
    r.current = i;
    r.phase = ph;
    return r;
}

// Within a fundamental the harmonics come first, then the products from the lower to the upper.
// find takes the fundamental from 1, the harmonic from 0 and the signed order.
TEST(VariableListBuild, OneVariablePerToneInBuildOrder)
{
    StdCfgObj cfg;
    twoFundamentals(cfg);
    VariableList list(cfg);
    EXPECT_EQ(cfg.getNumTones(), list.getCount());
    EXPECT_EQ((std::vector<std::string>{"_13560000_H0", "_13560000_H1", "_13560000_H2",
                                        "_13560000_IMD_neg_1_2000000", "_13560000_IMD_pos_1_2000000",
                                        "_2000000_H0"}),
              names(list));
    EXPECT_EQ(list.get(0), list.find(1, 0, 0));
    EXPECT_EQ(list.get(2), list.find(1, 2, 0));
    EXPECT_EQ(list.get(3), list.find(1, 0, -1));
    EXPECT_EQ(list.get(3), list.find(1, 4, -1));  // a product's harmonic is not compared
    EXPECT_EQ(list.get(5), list.find(2, 0, 0));
    // Only the first harmonic of 2 MHz is selected, so its H1 has no variable. Fundamentals 3 and
    // 0 do not exist.
    EXPECT_EQ(nullptr, list.find(2, 1, 0));
    EXPECT_EQ(nullptr, list.find(3, 0, 0));
    EXPECT_EQ(nullptr, list.find(0, 0, 0));
    EXPECT_EQ(nullptr, list.get(6));
    EXPECT_EQ(nullptr, list.get(-1));
}

TEST(VariableListBuild, PartnerIsTheFundamentalThatIMF2Names)
{
    const struct {
        uint8_t imf2;
        uint32_t partner;  // 0: the products have no variables
    } cases[] = {{2, 2000000}, {1, 13560000}, {0, 0}, {3, 0}, {200, 0}};
    // IMF2 1 names the 13.56 MHz fundamental itself and is accepted as a partner. 0, 3 and 200
    // name neither of the two fundamentals, so the products get no name.
    for (const auto& c : cases) {
        StdCfgObj cfg;
        twoFundamentals(cfg, c.imf2);
        VariableList list(cfg);
        const FreqVariable* p_lower = list.find(1, 0, -1);
        if (c.partner == 0) {
            EXPECT_EQ(nullptr, p_lower) << "IMF2 " << int(c.imf2);
            // Without its own name a product would take the fundamental's.
            const std::vector<std::string> all = names(list);
            // Keeps begin() + 4 below inside the vector. Only the first four names are compared,
            // so the list may be longer.
            ASSERT_LE(4u, all.size());
            EXPECT_EQ(
                (std::vector<std::string>{"_13560000_H0", "_13560000_H1", "_13560000_H2", "_2000000_H0"}),
                std::vector<std::string>(all.begin(), all.begin() + 4));
        } else {
            ASSERT_NE(nullptr, p_lower) << "IMF2 " << int(c.imf2);
            EXPECT_EQ(c.partner, p_lower->getPartner()) << "IMF2 " << int(c.imf2);
            EXPECT_EQ(-1, p_lower->getIMOrder());
        }
    }
}

// Each fundamental has a block of 16 slots. Harmonics 0 to 4 take offsets 0 to 4, orders -3 to -1
// take 5 to 7, and orders 1 to 3 take 8 to 10, as there is no order 0 product. Fundamental 3 with
// order 3 is therefore 2 * 16 + 10 = 42.
TEST(VariableListBuild, FixedLayoutGivesEveryToneItsSlot)
{
    EXPECT_EQ(0, VariableList::fixedIndex(1, 0, 0));
    EXPECT_EQ(4, VariableList::fixedIndex(1, 4, 0));
    EXPECT_EQ(5, VariableList::fixedIndex(1, 0, -3));
    EXPECT_EQ(7, VariableList::fixedIndex(1, 0, -1));
    EXPECT_EQ(8, VariableList::fixedIndex(1, 0, 1));
    EXPECT_EQ(10, VariableList::fixedIndex(1, 0, 3));
    EXPECT_EQ(16, VariableList::fixedIndex(2, 0, 0));
    EXPECT_EQ(42, VariableList::fixedIndex(3, 0, 3));
    // A fundamental outside 1 to 3, a harmonic above 4 or an order above 3 has no slot and gives
    // -1.
    EXPECT_EQ(-1, VariableList::fixedIndex(4, 0, 0));
    EXPECT_EQ(-1, VariableList::fixedIndex(0, 0, 0));
    EXPECT_EQ(-1, VariableList::fixedIndex(1, 5, 0));
    EXPECT_EQ(-1, VariableList::fixedIndex(1, 0, 4));

    StdCfgObj cfg;
    twoFundamentals(cfg);
    VariableList list;
    // Has to come before build; without it build makes the compact list of the tests above.
    list.allocateFixed();
    list.build(cfg);
    ASSERT_EQ(VariableList::FIXED_SIZE, list.getCount());
    EXPECT_TRUE(list.isFixed());
    EXPECT_EQ(list.get(0), list.find(1, 0, 0));
    EXPECT_EQ(list.get(2), list.find(1, 2, 0));
    EXPECT_EQ(list.get(7), list.find(1, 0, -1));
    EXPECT_EQ(list.get(8), list.find(1, 0, 1));
    EXPECT_EQ(list.get(16), list.find(2, 0, 0));
    EXPECT_EQ(2000000u, list.get(16)->getFrequency());
    // Slot 3 belongs to harmonic 3, which is not selected: the entry exists but stays unset.
    EXPECT_FALSE(list.get(3)->isSet());

    list.allocate(5);  // the fixed layout keeps its 48 entries, all reset
    EXPECT_EQ(VariableList::FIXED_SIZE, list.getCount());
    EXPECT_FALSE(list.get(16)->isSet());
    // find passes over entries that are not set, so a reset slot is not returned for its old tone.
    EXPECT_EQ(nullptr, list.find(2, 0, 0));
}

TEST(VariableListBuild, EntriesOutsideTheConfigurationAreIgnored)
{
    StdCfgObj cfg;
    twoFundamentals(cfg);
    VariableList list;
    list.allocate(2);
    list.setEntry(0, cfg, 3, 0, 0);  // no third fundamental
    list.setEntry(2, cfg, 1, 0, 0);  // no entry 2
    list.setEntry(0, cfg, 0, 0, 0);
    EXPECT_FALSE(list.get(0)->isSet());
    // Harmonic 3 is not selected for 2 MHz, yet the entry is set: setEntry needs an existing
    // fundamental, not a selected harmonic.
    list.setEntry(1, cfg, 2, 3, 0);
    EXPECT_EQ(list.get(1), list.find(2, 3, 0));
    list.setFixedEntry(cfg, 1, 0, 0);  // not a fixed list
    EXPECT_EQ(nullptr, list.find(1, 0, 0));
    list.allocate(0);
    EXPECT_EQ(0, list.getCount());

    StdCfgObj none;
    VariableList empty(none);
    EXPECT_EQ(0, empty.getCount());
}

TEST(VariableListUpdate, ValuesFromTheRecords)
{
    StdCfgObj cfg;
    twoFundamentals(cfg);
    VariableList list(cfg);

    StdDataset ds(10);
    const StdRecord records[] = {
        record(1, 1, 0, 10.0f, 2.0f, 0.0f),  // the fundamental (record harmonic 1)
        record(1, 3, 0, 4.0f, 0.0f, 1.0f),  // variable harmonic 2; no current
        record(1, 1, -1, 1.0f, 1.0f, 3.1415926f),  // lower product
        record(2, 1, 0, 3.0f, 1.0f, 0.0f),
        record(1, 0, 0, 99.0f, 99.0f, 0.0f),  // harmonic 0 names nothing
        record(1, 5, 0, 99.0f, 99.0f, 0.0f),  // harmonic not selected
    };
    for (const StdRecord& r : records) {
        ASSERT_TRUE(ds.addRecord(&r));
    }
    // The last two records match no variable and the result is still 6, so it is not a count of
    // matched records.
    EXPECT_EQ(6, list.update(ds));

    const FreqVariable* p_fund = list.find(1, 0, 0);
    EXPECT_DOUBLE_EQ(10.0, p_fund->getValue(FreqVariable::e_vunitsV));
    EXPECT_DOUBLE_EQ(2.0, p_fund->getValue(FreqVariable::e_vunitsI));
    EXPECT_DOUBLE_EQ(0.0, p_fund->getValue(FreqVariable::e_vunitsPh));
    EXPECT_DOUBLE_EQ(5.0, p_fund->getValue(FreqVariable::e_vunitsZ));
    // Power is voltage times current times the cosine of the phase: 10 * 2 * cos 0 = 20 W. In dBm
    // that is 10 * log10(20 * 1000), about 43.01.
    EXPECT_DOUBLE_EQ(20.0, p_fund->getValue(FreqVariable::e_vunitsPwr));
    EXPECT_NEAR(43.0103, p_fund->getValue(FreqVariable::e_vunitsDBm), 1e-4);

    const FreqVariable* p_h2 = list.find(1, 2, 0);
    EXPECT_DOUBLE_EQ(4.0, p_h2->getValue(FreqVariable::e_vunitsV));
    // Without current the impedance reads 0 instead of a division by zero, and zero power reads as
    // the floor of -60 dBm.
    EXPECT_DOUBLE_EQ(0.0, p_h2->getValue(FreqVariable::e_vunitsZ));
    EXPECT_DOUBLE_EQ(-60.0, p_h2->getValue(FreqVariable::e_vunitsDBm));

    const FreqVariable* p_lower = list.find(1, 0, -1);
    // A phase of pi turns 1 V and 1 A into -1 W. A negative power has no logarithm, so dBm gives
    // the floor again. The tolerance covers the rounded pi.
    EXPECT_NEAR(-1.0, p_lower->getValue(FreqVariable::e_vunitsPwr), 1e-6);
    EXPECT_DOUBLE_EQ(-60.0, p_lower->getValue(FreqVariable::e_vunitsDBm));

    EXPECT_DOUBLE_EQ(3.0, list.find(2, 0, 0)->getValue(FreqVariable::e_vunitsV));
    // Variable harmonic 1 would be record harmonic 2, which was not sent, so it keeps 0; the 99 V
    // records must not land here either.
    EXPECT_DOUBLE_EQ(0.0, list.find(1, 1, 0)->getValue(FreqVariable::e_vunitsV));
}

}  // namespace
