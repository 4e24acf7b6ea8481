/*
 * Checks the arithmetic that turns fundamentals, harmonics and intermodulation products into
 * tones, and the limits placed on them. Rows of small tables are turned into attribute blocks by
 * makeAttr and go either to the free functions or into an StdCfgObj. Counting and band checks come
 * first, then validation with its result codes, then frequencies per state, and last the range
 * test and the adjustment that must satisfy it. Products below zero are a recurring theme, because
 * some functions see them wrapped to large unsigned values and others as negative.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdCfgTones.h"

namespace {

// One table row per fundamental. The partner number imf2 starts at 1, with 0 for none, while array
// indexes start at 0: a 2 names the second fundamental. An imSel of n asks for products of the
// orders -n to n without 0.
struct Fund {
    uint32_t freq;
    uint16_t harmSel;
    uint8_t imf2;
    uint8_t imSel;
    int32_t measMode;
};

// Fills the records in list order and takes the count from the list. The list must not be longer
// than the record array, as the index is not checked.
StdCfgAttr makeAttr(std::initializer_list<Fund> funds, uint8_t states = 1)
{
    StdCfgAttr attr;
    int i = 0;
    for (const Fund& f : funds) {
        StdFundamental& r = attr.Fundamentals[i++];
        r.Freq = f.freq;
        r.HarmSel = f.harmSel;
        r.IMF2 = f.imf2;
        r.IMSel = f.imSel;
        r.MeasMode = f.measMode;
        // Gives all states the base frequency, so that a test which cares about states has to
        // change just the ones it needs.
        for (uint32_t& sf : r.StateFreq) {
            sf = f.freq;
        }
    }
    attr.NumFundamentals = static_cast<uint8_t>(i);
    attr.NumStates = states;
    return attr;
}

constexpr uint32_t MHZ = 1000000;

}  // namespace

// A code of n within 0..3 opens the range -n to n. Codes outside give the empty range 0 to 0, not
// the nearest valid order.
TEST(StdCfgTones, IMOrderRange)
{
    const struct {
        int imSel;
        int lo;
        int hi;
    } cases[] = {{0, 0, 0}, {1, -1, 1}, {2, -2, 2}, {3, -3, 3}, {4, 0, 0}, {-1, 0, 0}};
    for (const auto& c : cases) {
        // 99 is no possible result, so a bound that the function left unwritten would be noticed.
        int lo = 99;
        int hi = 99;
        getIMOrderRange(c.imSel, lo, hi);
        EXPECT_EQ(c.lo, lo) << "IMSel " << c.imSel;
        EXPECT_EQ(c.hi, hi) << "IMSel " << c.imSel;
    }
}

// A fundamental yields itself, its chosen higher harmonics and two products per order; bit 0 of
// the mask makes no difference. Tones are multiplied by the number of states in both modes,
// records only in multi-level mode: five harmonics in four states are 20 tones, but 5 records in
// CW mode. In the row with 0 states, 2 harmonics and 2 products plus the second fundamental give
// 5.
TEST(StdCfgTones, CountsTonesAndRecords)
{
    const struct {
        const char* name;
        StdCfgAttr attr;
        int tones;
        int records;
    } cases[] = {
        {"all five harmonics, 1 state", makeAttr({{13560000, 0x1F, 0, 0, 0}}), 5, 5},
        {"multi-level mode, 4 states", makeAttr({{13560000, 0x1F, 0, 0, 2}}, 4), 20, 20},
        {"CW mode, 4 states", makeAttr({{13560000, 0x1F, 0, 0, 0}}, 4), 20, 5},
        {"bit 0 not consulted", makeAttr({{13560000, 0x1E, 0, 0, 0}}), 5, 5},
        {"bits above 4 not counted", makeAttr({{13560000, 0xFFE1, 0, 0, 0}}), 1, 1},
        {"IM products counted without a partner", makeAttr({{2 * MHZ, 0x01, 0, 2, 0}}), 5, 5},
        {"0 states count as 1", makeAttr({{2 * MHZ, 0x03, 2, 1, 2}, {13560000, 0x01, 0, 0, 0}}, 0), 5, 5},
        {"no fundamentals", makeAttr({}), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tones, countTones(c.attr));
        EXPECT_EQ(c.records, countRecords(c.attr));
        // The object's own counts must agree with those of the free functions.
        StdCfgObj obj(c.attr);
        EXPECT_EQ(c.tones, obj.getNumTones());
        EXPECT_EQ(c.records, obj.getNumRecords());
    }
}

// Both ends of the band, 300 kHz and 253 MHz, belong to it.
TEST(StdCfgTones, BandChecks)
{
    EXPECT_FALSE(isInBand(299999));
    EXPECT_TRUE(isInBand(300000));
    EXPECT_TRUE(isInBand(253000000));
    EXPECT_FALSE(isInBand(253000001));
    // The value comes first, then the two bounds: 4 against 5..6 is outside.
    EXPECT_TRUE(isInRange(5, 5, 5));
    EXPECT_FALSE(isInRange(4, 5, 6));

    // With no fundamentals, a check on all of them holds and a check for at least one fails.
    // Callers that need a usable fundamental cannot rely on the first alone.
    const StdCfgAttr none = makeAttr({});
    EXPECT_TRUE(allFundamentalsInBand(none));
    EXPECT_FALSE(anyFundamentalInBand(none));
    EXPECT_TRUE(allTonesInBand(none));

    const StdCfgAttr mixed = makeAttr({{100000, 0x01, 0, 0, 0}, {13560000, 0x01, 0, 0, 0}});
    EXPECT_FALSE(allFundamentalsInBand(mixed));
    EXPECT_TRUE(anyFundamentalInBand(mixed));

    // The product 2 MHz - 13.56 MHz is negative: seen unsigned it lies far above the band.
    const StdCfgAttr negativeIM = makeAttr({{2 * MHZ, 0x01, 2, 1, 0}, {13560000, 0x01, 0, 0, 0}});
    EXPECT_TRUE(allFundamentalsInBand(negativeIM));
    EXPECT_FALSE(allTonesInBand(negativeIM));
}

// Every result code, its counts, and the precedence of the count codes (5, then 3, then 7).
TEST(StdCfgTones, ValidateFundamentals)
{
    const uint32_t bandMin = 300000;
    const uint32_t bandMax = 253000000;
    // Code 1 means a tone outside the fixed band, and its counts are all 0. Codes 2, 4 and 6 mean
    // that a fundamental, harmonic or product leaves the given range. In the row for code 6, 50 +
    // 10 MHz exceeds 55 MHz and the counts cover the first fundamental alone, 1 + 2 = 3 tones. In
    // the rows for too many products, second-order products give 4, so the tones are 1 + 4 + 1 =
    // 6.
    const struct {
        const char* name;
        StdCfgAttr attr;
        uint32_t minHz;
        uint32_t maxHz;
        int maxTones;
        int maxIM;
        int maxRecords;
        int code;
        int tones;
        int im;
        int records;
    } cases[] = {
        {"fits", makeAttr({{13560000, 0x1F, 0, 0, 0}}), bandMin, bandMax, 12, 6, 48, 0, 5, 0, 5},
        {"no fundamentals", makeAttr({}), bandMin, bandMax, 12, 6, 48, 0, 0, 0, 0},
        {"negative product out of band", makeAttr({{2 * MHZ, 0x01, 2, 1, 0}, {13560000, 0x01, 0, 0, 0}}),
         bandMin, bandMax, 12, 6, 48, 1, 0, 0, 0},
        {"harmonic out of band", makeAttr({{200 * MHZ, 0x03, 0, 0, 0}}), bandMin, bandMax, 12, 6, 48, 1, 0, 0,
         0},
        {"fundamental out of range", makeAttr({{150 * MHZ, 0x01, 0, 0, 0}}), bandMin, 100 * MHZ, 12, 6, 48, 2,
         1, 0, 1},
        {"harmonic out of range", makeAttr({{60 * MHZ, 0x03, 0, 0, 0}}), bandMin, 100 * MHZ, 12, 6, 48, 4, 2,
         0, 2},
        {"product out of range", makeAttr({{50 * MHZ, 0x01, 2, 1, 0}, {10 * MHZ, 0x01, 0, 0, 0}}), bandMin,
         55 * MHZ, 12, 6, 48, 6, 3, 2, 3},
        {"too many products", makeAttr({{50 * MHZ, 0x01, 2, 2, 0}, {10 * MHZ, 0x01, 0, 0, 0}}), bandMin,
         bandMax, 12, 3, 48, 5, 6, 4, 6},
        {"too many tones replaces 5", makeAttr({{50 * MHZ, 0x01, 2, 2, 0}, {10 * MHZ, 0x01, 0, 0, 0}}),
         bandMin, bandMax, 5, 3, 48, 3, 6, 4, 6},
        {"too many records replaces 3 and 5",
         makeAttr({{50 * MHZ, 0x01, 2, 2, 0}, {10 * MHZ, 0x01, 0, 0, 0}}), bandMin, bandMax, 5, 3, 5, 7, 6, 4,
         6},
        {"records weighted by states", makeAttr({{13560000, 0x1F, 0, 0, 2}}, 4), bandMin, bandMax, 12, 6, 19,
         7, 5, 0, 20},
        {"count code replaces a range code", makeAttr({{60 * MHZ, 0x03, 0, 0, 0}}), bandMin, 100 * MHZ, 1, 6,
         48, 3, 2, 0, 2},
        {"multi-level with 0 states weighs 0", makeAttr({{13560000, 0x03, 0, 0, 2}}, 0), bandMin, bandMax, 12,
         6, 0, 0, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts start at -1 so that the zeros expected for code 1 must really be written.
        int tones = -1;
        int im = -1;
        int records = -1;
        // Tones are not multiplied by states here, unlike in countTones: the four-state row has 5
        // tones and 20 records. A multi-level fundamental with 0 states adds 0 records, where
        // countRecords would treat the states as 1.
        EXPECT_EQ(c.code, validateFundamentals(c.attr, c.minHz, c.maxHz, c.maxTones, c.maxIM, c.maxRecords,
                                               tones, im, records));
        EXPECT_EQ(c.tones, tones);
        EXPECT_EQ(c.im, im);
        EXPECT_EQ(c.records, records);
    }
}

// The arguments are fundamental, harmonic, product order and state. The harmonic index starts at
// 0, so index 2 means three times the frequency.
TEST(StdCfgTones, ToneFrequencyPerState)
{
    StdCfgAttr attr = makeAttr({{10 * MHZ, 0x1F, 2, 1, 2}, {3 * MHZ, 0x01, 0, 0, 0}}, 4);
    // State 2 differs from the base frequencies, so a result formed from the base would stand out:
    // the third harmonic would be 30 MHz instead of 33.
    attr.Fundamentals[0].StateFreq[2] = 11 * MHZ;
    attr.Fundamentals[1].StateFreq[2] = 4 * MHZ;
    StdCfgObj obj(attr);

    EXPECT_EQ(33 * MHZ, obj.getToneFreq(0, 2, 0, 2));  // 3rd harmonic of the state frequency
    EXPECT_EQ(55 * MHZ, obj.getToneFreq(0, 4, 0, 2));
    EXPECT_EQ(7 * MHZ, obj.getToneFreq(0, 0, -1, 2));  // minus the partner's state frequency
    EXPECT_EQ(15 * MHZ, obj.getToneFreq(0, 0, 1, 2));
    EXPECT_EQ(11 * MHZ, obj.getToneFreq(0, 0, 0, 2));
    EXPECT_EQ(4 * MHZ, obj.getToneFreq(1, 0, 1, 2));  // no partner: the state frequency

    // A product below zero wraps in 32-bit unsigned arithmetic, as the receiver forms it.
    StdCfgObj below(makeAttr({{3 * MHZ, 0x01, 2, 1, 0}, {4 * MHZ, 0x01, 0, 0, 0}}));
    EXPECT_EQ(4293967296u, below.getToneFreq(0, 0, -1, 0));  // 2^32 - 1 MHz

    // Indexes outside the configuration give 0 rather than a frequency from a neighbouring record.
    EXPECT_EQ(0u, obj.getToneFreq(2, 0, 0, 0));  // beyond the count
    EXPECT_EQ(0u, obj.getToneFreq(-1, 0, 0, 0));
    EXPECT_EQ(0u, obj.getToneFreq(0, 0, 0, 4));  // state outside 0..3
    EXPECT_EQ(0u, obj.getToneFreq(0, 0, 0, -1));
}

// Here products are judged by their true signed value and harmonics without a 32-bit limit. The
// second matters in the last row: 5 GHz reduced to 32 bits would be 705032704, which lies inside
// the range. The row with 50 and 45 MHz fails at the low end alone, since 5 MHz is under the
// minimum while 95 MHz fits.
TEST(StdCfgTones, FitsRange)
{
    const struct {
        const char* name;
        StdCfgAttr attr;
        uint32_t minHz;
        uint32_t maxHz;
        bool fits;
    } cases[] = {
        {"fits", makeAttr({{13560000, 0x1F, 0, 0, 0}}), 300000, 253 * MHZ, true},
        {"fundamental below", makeAttr({{200000, 0x01, 0, 0, 0}}), 300000, 253 * MHZ, false},
        {"harmonic above", makeAttr({{60 * MHZ, 0x03, 0, 0, 0}}), 300000, 100 * MHZ, false},
        {"highest product above", makeAttr({{90 * MHZ, 0x01, 2, 1, 0}, {20 * MHZ, 0x01, 0, 0, 0}}), 300000,
         100 * MHZ, false},
        {"lowest product below", makeAttr({{50 * MHZ, 0x01, 2, 1, 0}, {45 * MHZ, 0x01, 0, 0, 0}}), 10 * MHZ,
         253 * MHZ, false},
        // The lowest product, 10 MHz - 50 MHz, is below zero: below the minimum, not a large unsigned value.
        {"product below zero", makeAttr({{10 * MHZ, 0x01, 2, 1, 0}, {50 * MHZ, 0x01, 0, 0, 0}}), 300000,
         253 * MHZ, false},
        {"products fit", makeAttr({{100 * MHZ, 0x01, 2, 2, 0}, {40 * MHZ, 0x01, 0, 0, 0}}), 300000, 253 * MHZ,
         true},
        // 5 x 1 GHz does not wrap back into the range.
        {"harmonic beyond 32 bits", makeAttr({{1000 * MHZ, 0x10, 0, 0, 0}}), 300000, 4000 * MHZ, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StdCfgObj obj(c.attr);
        EXPECT_EQ(c.fits, obj.fitsRange(c.minHz, c.maxHz));
    }
}

// Expected values describe the first fundamental after the adjustment. Its frequency is clamped
// before the harmonics are judged: 150 MHz becomes 100 MHz, and the second harmonic, then 200 MHz,
// is dropped. The order falls until both its products fit: with 100 and 40 MHz, order 3 gives -20
// and 220 MHz, while order 2 gives 20 and 180 MHz and stays.
TEST(StdCfgTones, LimitToRange)
{
    const struct {
        const char* name;
        StdCfgAttr attr;
        uint32_t minHz;
        uint32_t maxHz;
        uint32_t freq;
        uint16_t harmSel;
        uint8_t imSel;
    } cases[] = {
        {"harmonics above dropped", makeAttr({{60 * MHZ, 0x07, 0, 0, 0}}), 300000, 100 * MHZ, 60 * MHZ, 0x01,
         0},
        {"frequency clamped up", makeAttr({{100000, 0x01, 0, 0, 0}}), 300000, 100 * MHZ, 300000, 0x01, 0},
        {"frequency clamped down", makeAttr({{150 * MHZ, 0x03, 0, 0, 0}}), 300000, 100 * MHZ, 100 * MHZ, 0x01,
         0},
        {"order lowered", makeAttr({{100 * MHZ, 0x01, 2, 3, 0}, {40 * MHZ, 0x01, 0, 0, 0}}), 300000,
         200 * MHZ, 100 * MHZ, 0x01, 2},
        // 100 MHz - 3 x 40 MHz is below zero: the third order goes although 220 MHz fits the maximum.
        {"order with a product below zero", makeAttr({{100 * MHZ, 0x01, 2, 3, 0}, {40 * MHZ, 0x01, 0, 0, 0}}),
         300000, 253 * MHZ, 100 * MHZ, 0x01, 2},
        {"first order fails", makeAttr({{10 * MHZ, 0x01, 2, 1, 0}, {50 * MHZ, 0x01, 0, 0, 0}}), 300000,
         253 * MHZ, 10 * MHZ, 0x01, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StdCfgObj obj(c.attr);
        obj.limitToRange(c.minHz, c.maxHz);
        const StdFundamental* p_f = obj.getFundamentalPtr(0);
        ASSERT_NE(nullptr, p_f);
        EXPECT_EQ(c.freq, p_f->Freq);
        EXPECT_EQ(c.harmSel, p_f->HarmSel);
        EXPECT_EQ(c.imSel, p_f->IMSel);
        // The result of limitToRange must pass fitsRange under the same limits, so the two have to
        // apply the same rules to products and harmonics.
        EXPECT_TRUE(obj.fitsRange(c.minHz, c.maxHz));
    }
}

// The partner is tested with its clamped frequency whatever its index: clamped from 100 kHz to 300 kHz, the
// third-order product 1 MHz - 900 kHz lies below the minimum (with the old 100 kHz it would not).
TEST(StdCfgTones, LimitToRangeUsesTheClampedPartner)
{
    const struct {
        const char* name;
        StdCfgAttr attr;
        int fund;
    } cases[] = {
        {"partner first", makeAttr({{100000, 0x01, 0, 0, 0}, {1 * MHZ, 0x01, 1, 3, 0}}), 1},
        {"partner second", makeAttr({{1 * MHZ, 0x01, 2, 3, 0}, {100000, 0x01, 0, 0, 0}}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StdCfgObj obj(c.attr);
        obj.limitToRange(300000, 200 * MHZ);
        // With two fundamentals, 1 - c.fund is the index of the other one, the partner.
        EXPECT_EQ(300000u, obj.getFundamentalFreq(1 - c.fund));
        // Order 2 fits with 1 MHz - 600 kHz = 400 kHz. If orders were settled before all
        // frequencies are clamped, the row with the partner second would keep order 3.
        EXPECT_EQ(2, obj.getFundamentalPtr(c.fund)->IMSel);
        EXPECT_TRUE(obj.fitsRange(300000, 200 * MHZ));
    }
}
