/*
 * Moves standard configurations through property bags and compares the resulting texts and fields
 * with literal expectations. Data goes from a sample or default attribute block into an StdCfgObj,
 * through toProps or setDefaultProps into a bag, and through fromProps into another object, where
 * equals or single getters judge it. Comparisons of whole entry lists check the order of the keys
 * as well as their texts. The tests share only the sample block and the key helpers; each one
 * builds its own objects and bags, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cfgobj_test_support.h"
#include "common/util/Properties.h"
#include "qtx/source/QTXProperties.h"
#include "qtx/source/StdCfgObj.h"

namespace {

using KeyValues = cfgtest::Entries;
using cfgtest::entries;

// The fallback text cannot be mistaken for a number or an empty string, so one string comparison
// checks both that a key exists and what it holds.
std::string value(Properties& bag, const char* key)
{
    return bag.getProperty(key, "<absent>").c_str();
}

// The twenty state keys of toProps for the given texts.
void appendStateKeys(KeyValues& kv, const char* const delays[4])
{
    // The order of the pushes matters, because callers compare complete lists: five keys for state
    // 1, then five for state 2, and so on. State numbers in the keys start at 1 while the array
    // starts at 0. Durations and frame counts are fixed here, so the helper suits default values
    // and not the sample block.
    for (int s = 1; s <= 4; ++s) {
        const std::string p = "StdCfg.States" + std::to_string(s);
        kv.emplace_back(p + ".TrkStateDelay", delays[s - 1]);
        kv.emplace_back(p + ".TrkStateDur", "1000");
        kv.emplace_back(p + ".TrkStateNumFrames", "0");
        kv.emplace_back(p + ".DetStateDelay", delays[s - 1]);
        kv.emplace_back(p + ".DetStateDur", "1000");
    }
}

// Gives most fields a value that differs from the default, so that a field lost on the way shows
// up in a comparison. The codes and counts lie within the limits fromProps applies (for example an
// averaging window of 5 out of 0..7), which lets the round trip tests expect an unchanged object.
StdCfgAttr propsSampleAttr()
{
    StdCfgAttr a;
    a.NumFundamentals = 2;
    a.Fundamentals[0].Freq = 13560000;
    a.Fundamentals[0].HarmSel = 0x13;
    a.Fundamentals[0].IMF2 = 2;
    a.Fundamentals[0].IMSel = 1;
    a.Fundamentals[0].DetFilter = 3;
    // 2.5 and 0.125 are exact in binary and need fewer than six decimals, so writing them with
    // "%f" and reading them back loses nothing.
    a.Fundamentals[0].vNoiseLevel = 2.5f;
    a.Fundamentals[0].iNoiseLevel = 0.125f;
    a.Fundamentals[0].viTrackSel = 2;
    a.Fundamentals[0].MeasMode = 2;
    a.Fundamentals[0].TrackingMode = 0;
    a.Fundamentals[0].StateFreq[0] = 13560000;
    a.Fundamentals[0].StateFreq[1] = 3000000000u;
    a.Fundamentals[1].Freq = 2000000;
    a.Fundamentals[1].HarmSel = 0;
    a.PulseSyncDelay = -7;
    a.DataUpdateRate = 250;
    a.AvgWindow = 5;
    a.AvgChangePerc = 65535;
    a.DeembedOpts = 0x81;
    a.NumDeembedSegs = 2;
    // Segment 0 is left alone on purpose of the key test: its impedance of 50 and velocity factor
    // of 1 are then seen as defaults in the bag.
    a.DeembedSegs[1].Len = 12.5f;
    a.DeembedSegs[1].Loss = -0.25f;
    a.NumStates = 3;
    a.PulsePeriod = 123456;
    // All four states are filled although NumStates is 3, because toProps writes the keys of four
    // states whatever the count. The delay of the last one is -300 - 3 = -303.
    for (int s = 0; s < 4; ++s) {
        a.TrkStateDelay[s] = 100 + s;
        a.TrkStateDur[s] = 200 + s;
        a.TrkStateNumFrames[s] = s;
        a.DetStateDelay[s] = -300 - s;
        a.DetStateDur[s] = 400 + s;
    }
    a.trkDataViaRS232En = 1;
    a.ToneGroupNum = 9;
    return a;
}

}  // namespace

// With no fundamentals and no segments, only the fixed keys remain: 9 general ones, 4 states of 5
// keys each, and 2 at the end, 31 in all. The four delays are equal here, unlike the staggered
// ones that setDefaultProps writes.
TEST(StdCfgProps, DefaultObjectWritesThirtyOneKeys)
{
    StdCfgObj obj;
    QTXProperties bag;
    obj.toProps(&bag);

    KeyValues expected = {{"StdCfg.Fund.NumberOf", "0"},         {"StdCfg.PulseSyncDelay", "1000"},
                          {"StdCfg.DataUpdateRate", "2"},        {"StdCfg.AvgWindow", "0"},
                          {"Threshold.AvgChangePerc", "20"},     {"Deembed.Opts", "0"},
                          {"Deembed.Segment.NumberOf", "0"},     {"StdCfg.States.NumberOf", "1"},
                          {"StdCfg.States.PulsePeriod", "10000"}};
    const char* const delays[4] = {"1000", "1000", "1000", "1000"};
    appendStateKeys(expected, delays);
    expected.emplace_back("StdCfg.trkDataViaRS232En", "0");
    expected.emplace_back("StdCfg.ToneGroupNum", "0");
    // Checks the hand-made list itself first, so a slip in the helper is not taken for an error of
    // toProps.
    ASSERT_EQ(31u, expected.size());
    EXPECT_EQ(expected, entries(bag));
}

TEST(StdCfgProps, FundamentalAndSegmentKeys)
{
    StdCfgObj obj(propsSampleAttr());
    QTXProperties bag;
    obj.toProps(&bag);

    const KeyValues fund1 = {
        {"StdCfg.Fund1.Freq", "13560000"},
        {"StdCfg.Fund1.HarmSel", "3{0,1,4}"},
        {"StdCfg.Fund1.IMF2", "2"},
        {"StdCfg.Fund1.IMSel", "1"},
        {"StdCfg.Fund1.DetFilter", "3"},
        {"StdCfg.Fund1.vNoiseLevel", "2.500000"},
        {"StdCfg.Fund1.iNoiseLevel", "0.125000"},
        {"StdCfg.Fund1.viTrackSel", "2"},
        {"StdCfg.Fund1.MeasMode", "2"},
        {"StdCfg.Fund1.TrackingMode", "0"},
        {"StdCfg.Fund1.S1.StateFreq", "13560000"},
        // An unsigned frequency above 2^31 is written "%d" of its bit pattern.
        {"StdCfg.Fund1.S2.StateFreq", "-1294967296"},
        {"StdCfg.Fund1.S3.StateFreq", "0"},
        {"StdCfg.Fund1.S4.StateFreq", "0"},
    };
    // Entry 0 is the number of fundamentals. Each fundamental then takes 14 keys, ten settings and
    // four state frequencies, so the first fills entries 1 to 14 and the second starts at entry
    // 15.
    const KeyValues all = entries(bag);
    // Must stop the test when it fails: the iterators and the index 15 below would otherwise reach
    // past the end of a short list.
    ASSERT_GE(all.size(), 1u + 2 * 14);
    EXPECT_EQ(KeyValues(all.begin() + 1, all.begin() + 15), fund1);
    EXPECT_EQ("StdCfg.Fund2.Freq", all[15].first);
    EXPECT_EQ("0{}", value(bag, "StdCfg.Fund2.HarmSel"));
    // Two fundamentals are configured, so no key of a third may appear; the same holds for the
    // third segment below.
    EXPECT_EQ("<absent>", value(bag, "StdCfg.Fund3.Freq"));

    EXPECT_EQ("-7", value(bag, "StdCfg.PulseSyncDelay"));
    EXPECT_EQ("65535", value(bag, "Threshold.AvgChangePerc"));
    EXPECT_EQ("129", value(bag, "Deembed.Opts"));
    EXPECT_EQ("2", value(bag, "Deembed.Segment.NumberOf"));
    EXPECT_EQ("-0.250000", value(bag, "Deembed.Segment2.Loss"));
    EXPECT_EQ("12.500000", value(bag, "Deembed.Segment2.Len"));
    EXPECT_EQ("50.000000", value(bag, "Deembed.Segment1.Z0"));
    EXPECT_EQ("1.000000", value(bag, "Deembed.Segment1.Vp"));
    EXPECT_EQ("<absent>", value(bag, "Deembed.Segment3.Z0"));
    EXPECT_EQ("-303", value(bag, "StdCfg.States4.DetStateDelay"));
    // The total proves that nothing unexpected was written: 1 count, 28 fundamental keys, 6
    // general keys up to the segment count, 10 segment keys, 2 state settings, 20 state keys and 2
    // closing keys make 69.
    EXPECT_EQ(1u + 2 * 14 + 6 + 2 * 5 + 2 + 20 + 2, all.size());
}

// The texts come from fixed defaults and not from the object, whose window is 5 while "0" is
// written. A key already in the bag keeps its place and gets the new text, a foreign key stays,
// and missing keys are appended. The state keys come last here, whereas toProps puts them before
// the two closing keys.
TEST(StdCfgProps, SetDefaultPropsReplacesValues)
{
    StdCfgObj obj(propsSampleAttr());
    QTXProperties bag;
    bag.setProperty("StdCfg.AvgWindow", "6");
    bag.setProperty("Other.Key", "x");
    obj.setDefaultProps(&bag);

    KeyValues expected = {{"StdCfg.AvgWindow", "0"},
                          {"Other.Key", "x"},
                          {"StdCfg.Fund.NumberOf", "0"},
                          {"StdCfg.PulseSyncDelay", "1000"},
                          {"StdCfg.DataUpdateRate", "2"},
                          {"Threshold.AvgChangePerc", "20"},
                          {"Deembed.Opts", "0"},
                          {"Deembed.Segment.NumberOf", "0"},
                          {"StdCfg.States.NumberOf", "1"},
                          {"StdCfg.States.PulsePeriod", "10000"},
                          {"StdCfg.trkDataViaRS232En", "0"},
                          {"StdCfg.ToneGroupNum", "0"}};
    // The default bag staggers the state delays by 2000, while a freshly built object has 1000 in
    // all four.
    const char* const delays[4] = {"1000", "3000", "5000", "7000"};
    appendStateKeys(expected, delays);
    EXPECT_EQ(expected, entries(bag));

    // The default bag reads as an empty one does.
    StdCfgObj fromDefaults(propsSampleAttr());
    fromDefaults.fromProps(&bag);
    StdCfgObj fromEmpty(propsSampleAttr());
    QTXProperties empty;
    fromEmpty.fromProps(&empty);
    EXPECT_TRUE(fromDefaults.equals(fromEmpty));
}

// The object starts from the sample values, so a compared field that fromProps failed to set would
// still hold its sample value and break the equality. The expected object is a default one with
// staggered delays, since the fallback texts of fromProps differ from the constructor there.
TEST(StdCfgProps, EmptyBagReadsTheDefaults)
{
    StdCfgObj obj(propsSampleAttr());
    QTXProperties empty;
    obj.fromProps(&empty);

    StdCfgObj expected;
    const int staggered[4] = {1000, 3000, 5000, 7000};
    for (int s = 0; s < 4; ++s) {
        expected.setTrkStateDelay(s, staggered[s]);
        expected.setDetStateDelay(s, staggered[s]);
    }
    EXPECT_TRUE(obj.equals(expected));
    // Reading must not add the missing keys to the bag.
    EXPECT_EQ(0, empty.getCount());
}

// Each row sets one key and lists the values expected after reading. Numbers outside a range go to
// its nearest end: 7 fundamentals become 3, a measuring mode of 5 becomes 2, an averaging window
// of 9 becomes 7, and 12 segments become 10. Unreadable text counts as 0 and not as a missing key,
// so "abc" gives 0 states where an absent key gives 1.
TEST(StdCfgProps, ReadingLimitsCountsAndCodes)
{
    const struct {
        const char* key;
        const char* text;
        int funds;
        int imSel;
        int measMode;
        int trackingMode;
        int avgWindow;
        int segs;
        int states;
    } cases[] = {
        {"StdCfg.Fund.NumberOf", "7", 3, 0, 0, 1, 0, 0, 1},
        {"StdCfg.Fund.NumberOf", "-1", 0, -1, -1, -1, 0, 0, 1},
        {"StdCfg.Fund1.MeasMode", "5", 1, 0, 2, 1, 0, 0, 1},
        {"StdCfg.Fund1.MeasMode", "-1", 1, 0, 0, 1, 0, 0, 1},
        {"StdCfg.Fund1.TrackingMode", "3", 1, 0, 0, 1, 0, 0, 1},
        {"StdCfg.Fund1.TrackingMode", "-3", 1, 0, 0, 0, 0, 0, 1},
        {"StdCfg.Fund1.IMSel", "9", 1, 3, 0, 1, 0, 0, 1},
        {"StdCfg.Fund1.IMSel", "-1", 1, 0, 0, 1, 0, 0, 1},
        {"StdCfg.AvgWindow", "9", 1, 0, 0, 1, 7, 0, 1},
        {"StdCfg.AvgWindow", "-2", 1, 0, 0, 1, 0, 0, 1},
        {"Deembed.Segment.NumberOf", "12", 1, 0, 0, 1, 0, 10, 1},
        {"Deembed.Segment.NumberOf", "-4", 1, 0, 0, 1, 0, 0, 1},
        {"StdCfg.States.NumberOf", "9", 1, 0, 0, 1, 0, 0, 4},
        {"StdCfg.States.NumberOf", "-9", 1, 0, 0, 1, 0, 0, 0},
        {"StdCfg.States.NumberOf", "abc", 1, 0, 0, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << "=" << c.text);
        QTXProperties bag;
        // One fundamental is the base for the rows, so that its codes are read at all. It has to
        // be set before the row's own key, because rows that test this very count replace it.
        bag.setProperty("StdCfg.Fund.NumberOf", "1");
        bag.setProperty(c.key, c.text);
        StdCfgObj obj;
        obj.fromProps(&bag);
        EXPECT_EQ(c.funds, obj.getNumFundamentals());
        // With no fundamentals there is no record to look at; the -1 entries of that row are
        // placeholders and are not compared.
        if (c.funds > 0) {
            EXPECT_EQ(c.imSel, obj.getFundamentalPtr(0)->IMSel);
            EXPECT_EQ(c.measMode, obj.getFundamentalPtr(0)->MeasMode);
            EXPECT_EQ(c.trackingMode, obj.getFundamentalPtr(0)->TrackingMode);
        }
        EXPECT_EQ(c.avgWindow, obj.getAvgWindow());
        EXPECT_EQ(c.segs, obj.getNumDeembedSegs());
        EXPECT_EQ(c.states, obj.getNumStates());
    }
}

// The text form is the number of chosen harmonics followed by their bit positions in braces: 0x13
// has bits 0, 1 and 4 set and becomes "3{0,1,4}". Bits above 4 are left out of both the count and
// the list, so 0xFFE0 gives "0{}".
TEST(StdCfgProps, HarmSelTexts)
{
    const struct {
        uint16_t mask;
        const char* text;
    } written[] = {{0x01, "1{0}"},         {0x13, "3{0,1,4}"}, {0x00, "0{}"},
                   {0x1F, "5{0,1,2,3,4}"}, {0xFFE0, "0{}"},    {0x0A, "2{1,3}"}};
    for (const auto& w : written) {
        EXPECT_EQ(w.text, std::string(StdCfgObj::harmSelToStr(w.mask).c_str())) << w.mask;
        // Reading back gives the low five bits only, since the higher ones were not written.
        EXPECT_EQ(w.mask & 0x1F, StdCfgObj::strToHarmSel(w.text)) << w.text;
    }

    // Texts that harmSelToStr would not produce. A position outside 0..4 lands on bit 4, so both
    // "1{9}" and "1{-1}" give 0x10. Repeated positions set the same bit once, and an unreadable
    // one counts as 0, so "2{x,2}" gives 0x01 + 0x04 = 0x05. Without a leading count nothing is
    // chosen, even if braces follow.
    const struct {
        const char* text;
        uint16_t mask;
    } read[] = {{"2{0,3}", 0x09},
                {"1{9}", 0x10},
                {"{0,1}", 0x00},
                {"0,1", 0x00},
                {"", 0x00},
                {"3{0,0,1}", 0x03},
                {"9{0,1,2,3,4,5,6}", 0x1F},
                {"1{-1}", 0x10},
                {"2{x,2}", 0x05}};
    for (const auto& r : read) {
        EXPECT_EQ(r.mask, StdCfgObj::strToHarmSel(r.text)) << r.text;
    }

    // Repeats one case through a bag, which shows that fromProps uses the same parsing for its
    // key.
    QTXProperties bag;
    bag.setProperty("StdCfg.Fund.NumberOf", "1");
    bag.setProperty("StdCfg.Fund1.HarmSel", "2{0,3}");
    StdCfgObj obj;
    obj.fromProps(&bag);
    EXPECT_EQ(0x09, obj.getFundamentalPtr(0)->HarmSel);
}

TEST(StdCfgProps, RoundTripThroughABag)
{
    StdCfgObj a(propsSampleAttr());
    QTXProperties bag;
    a.toProps(&bag);
    StdCfgObj b;
    b.fromProps(&bag);
    EXPECT_TRUE(b.equals(a));
    // This value passes through the negative text "-1294967296" and must return to the same 32
    // bits.
    EXPECT_EQ(3000000000u, b.getFundamentalPtr(0)->StateFreq[1]);

    // Floating values keep six decimals through a write and a read.
    StdCfgAttr fine = propsSampleAttr();
    // 0.0000001 is written as "0.000000" and therefore comes back as exactly 0, so an object with
    // such a small value does not survive the round trip.
    fine.Fundamentals[0].vNoiseLevel = 0.0000001f;
    StdCfgObj c(fine);
    c.toProps(&bag);
    StdCfgObj d;
    d.fromProps(&bag);
    EXPECT_EQ(0.0f, d.getFundamentalPtr(0)->vNoiseLevel);
}

// A value far beyond 31 characters of "%f" text reads back unchanged.
TEST(StdCfgProps, LargeFloatsAreNotCut)
{
    StdCfgAttr attr = propsSampleAttr();
    // 1e30f has 31 digits before the point, which makes 38 characters with the point and six
    // decimals. -3.0e38f needs 47 and is still within the range of a float. A text cut short would
    // lose digits before the point and change the magnitude, not merely the precision.
    attr.DeembedSegs[0].Len = 1e30f;
    attr.DeembedSegs[1].Z0 = -3.0e38f;
    attr.Fundamentals[0].vNoiseLevel = 1e20f;
    StdCfgObj a(attr);
    QTXProperties bag;
    a.toProps(&bag);
    EXPECT_EQ("1000000015047466219876688855040.000000", value(bag, "Deembed.Segment1.Len"));

    StdCfgObj b;
    b.fromProps(&bag);
    StdDeembedSeg seg;
    ASSERT_TRUE(b.getDeembedSeg(seg, 0));
    // Exact comparison is right here: the text holds the full decimal value of the float, so
    // parsing yields the same float again.
    EXPECT_EQ(1e30f, seg.Len);
    ASSERT_TRUE(b.getDeembedSeg(seg, 1));
    EXPECT_EQ(-3.0e38f, seg.Z0);
    EXPECT_EQ(1e20f, b.getFundamentalPtr(0)->vNoiseLevel);
    EXPECT_TRUE(b.equals(a));
}

// toProps overwrites the keys it writes but removes none. A bag reused for a smaller configuration
// therefore keeps keys of the larger one, and the count key decides how many are valid.
TEST(StdCfgProps, KeysBeyondTheCountsStay)
{
    StdCfgAttr four = propsSampleAttr();
    four.NumDeembedSegs = 4;
    four.DeembedSegs[3].Len = 4.0f;
    StdCfgObj a(four);
    QTXProperties bag;
    a.toProps(&bag);

    StdCfgAttr three = four;
    three.NumDeembedSegs = 3;
    // A different length in the record past the count makes it visible if toProps wrote that
    // record too: the bag would then show 9 instead of 4.
    three.DeembedSegs[3].Len = 9.0f;
    StdCfgObj b(three);
    b.toProps(&bag);
    EXPECT_EQ("3", value(bag, "Deembed.Segment.NumberOf"));
    EXPECT_EQ("4.000000", value(bag, "Deembed.Segment4.Len"));

    // Records beyond the counts keep their contents when reading.
    StdCfgObj c(four);
    c.fromProps(&bag);
    EXPECT_EQ(3, c.getNumDeembedSegs());
    // Raising the count brings the fourth record back into use without clearing it, so its earlier
    // length of 4 is visible again.
    c.setNumDeembedSegs(4);
    StdDeembedSeg seg;
    ASSERT_TRUE(c.getDeembedSeg(seg, 3));
    EXPECT_EQ(4.0f, seg.Len);
}
