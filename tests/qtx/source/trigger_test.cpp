/*
 * Checks the two trigger classes, ThresholdTrigger and WaferTrigger, in their packet form, their
 * trigger decision and their copying and comparing. The packet tests write an object, read the
 * bytes into a second one and compare, and use 0xEE filler to show which bytes were touched. Both
 * classes take the measured value through a pointer, a float for the threshold and an int32_t for
 * the wafer signal, and both must cope with null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cfgobj_test_support.h"
#include "qtx/source/StepTrigger.h"
#include "qtx/source/TriggerObj.h"

using namespace cfgtest;

namespace {

// Takes its arguments in packet order: one byte each for enabled, units and comparison, then four
// bytes each for level and frequency, eleven in all.
ThresholdCond cond(uint8_t enabled, uint8_t units, uint8_t comp, float level, uint32_t freq)
{
    ThresholdCond c;
    c.enabled = enabled;
    c.units = units;
    c.comp = comp;
    c.level = level;
    c.freq = freq;
    return c;
}

TEST(ThresholdTriggerPacket, WritesAndReadsElevenBytes)
{
    const struct {
        const char* name;
        ThresholdCond cond;
        const char* packet;
    } cases[] = {
        {"default", ThresholdCond{}, "00 00 00 00 00 00 00 00 00 00 00"},
        {"above 2.5 at any frequency", cond(1, 0, e_qtxCompAbove, 2.5f, 0),
         "01 00 00 40 20 00 00 00 00 00 00"},
        {"below -1.5 W at 13.56 MHz", cond(1, 5, e_qtxCompBelow, -1.5f, 13560000),
         "01 05 01 BF C0 00 00 00 CE E8 C0"},
        {"codes out of range travel as they are", cond(7, 200, 9, 0.0f, 0xFFFFFFFF),
         "07 C8 09 00 00 00 00 FF FF FF FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThresholdTrigger trig;
        trig.setCond(c.cond);
        EXPECT_EQ(c.packet, packetOf(trig));

        const Bytes in = bytes(c.packet);
        ThresholdTrigger back;
        // The default case is all zeros, so without this value a deserialize that did nothing
        // would pass it.
        back.setLevel(99.0f);
        EXPECT_EQ(11, back.deserialize(in.data(), static_cast<int>(in.size())));
        EXPECT_TRUE(back.equals(trig));
        EXPECT_EQ(c.packet, packetOf(back));
    }
}

TEST(ThresholdTriggerPacket, RefusesShortBuffersUnchanged)
{
    ThresholdTrigger trig;
    trig.setCond(cond(1, 2, e_qtxCompEqual, 4.0f, 1000));
    const ThresholdTrigger before(trig);

    const Bytes in = bytes("01 00 00 40 20 00 00 00 00 00 00");
    // The buffer holds all eleven bytes; only the stated length is short, so the refusal must rest
    // on that argument.
    EXPECT_EQ(0, trig.deserialize(in.data(), 10));
    EXPECT_EQ(0, trig.deserialize(nullptr, 11));
    EXPECT_TRUE(trig == before);

    Bytes out(10, 0xEE);
    EXPECT_EQ(0, trig.serialize(out.data(), 10));
    EXPECT_EQ("EE EE EE EE EE EE EE EE EE EE", hex(out));
    EXPECT_EQ(0, trig.serialize(nullptr, 11));
}

TEST(ThresholdTrigger, ValidOnlyWithKnownCodes)
{
    // Units 14 and comparison 2 still pass, while 15 and 3 do not. The setters store unknown codes
    // unchanged, and isValid is what reports them.
    const struct {
        uint8_t units;
        uint8_t comp;
        bool valid;
    } cases[] = {{0, 0, true}, {14, 2, true}, {15, 0, false}, {0, 3, false}, {255, 255, false}};
    for (const auto& c : cases) {
        ThresholdTrigger trig;
        trig.setUnits(c.units);
        trig.setComp(c.comp);
        EXPECT_EQ(c.valid, trig.isValid()) << "units " << int(c.units) << " comp " << int(c.comp);
        EXPECT_EQ(c.units, trig.getUnits());
        EXPECT_EQ(c.comp, trig.getComp());
    }
}

TEST(ThresholdTrigger, MatchesByComparisonAndFrequency)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A frequency of 0 on either side matches any other; two non-zero ones must be equal. A NaN
    // value or level never triggers in these cases.
    const struct {
        const char* name;
        ThresholdCond cond;
        float value;
        uint32_t freq;
        bool triggered;
    } cases[] = {
        {"above, value above", cond(1, 0, e_qtxCompAbove, 5.0f, 0), 5.5f, 0, true},
        {"above, value at the level", cond(1, 0, e_qtxCompAbove, 5.0f, 0), 5.0f, 0, false},
        {"equal, value at the level", cond(1, 0, e_qtxCompEqual, 5.0f, 0), 5.0f, 0, true},
        {"equal, value off the level", cond(1, 0, e_qtxCompEqual, 5.0f, 0), 5.01f, 0, false},
        {"below, value below", cond(1, 0, e_qtxCompBelow, 5.0f, 0), -3.0f, 0, true},
        {"below, value above", cond(1, 0, e_qtxCompBelow, 5.0f, 0), 6.0f, 0, false},
        {"disabled", cond(0, 0, e_qtxCompAbove, 5.0f, 0), 9.0f, 0, false},
        {"unknown comparison code", cond(1, 0, 3, 5.0f, 0), 9.0f, 0, false},
        {"NaN value", cond(1, 0, e_qtxCompBelow, 5.0f, 0), nan, 0, false},
        {"NaN level", cond(1, 0, e_qtxCompAbove, nan, 0), 9.0f, 0, false},
        {"any-frequency condition, measurement at 27.12 MHz", cond(1, 0, e_qtxCompAbove, 1.0f, 0), 2.0f,
         27120000, true},
        {"13.56 MHz condition, measurement at 27.12 MHz", cond(1, 0, e_qtxCompAbove, 1.0f, 13560000), 2.0f,
         27120000, false},
        {"13.56 MHz condition, measurement at 13.56 MHz", cond(1, 0, e_qtxCompAbove, 1.0f, 13560000), 2.0f,
         13560000, true},
        {"13.56 MHz condition, measurement without frequency", cond(1, 0, e_qtxCompAbove, 1.0f, 13560000),
         2.0f, 0, true},
    };
    for (const auto& c : cases) {
        ThresholdTrigger trig;
        trig.setCond(c.cond);
        EXPECT_EQ(c.triggered, trig.isTriggered(&c.value, c.freq)) << c.name;
    }
    ThresholdTrigger armed;
    // The level is far below zero, so a null value treated as 0 would trigger; the expected false
    // shows that null is refused outright.
    armed.setCond(cond(1, 0, e_qtxCompAbove, -100.0f, 0));
    EXPECT_FALSE(armed.isTriggered(nullptr, 0));
}

TEST(ThresholdTrigger, CopiesAndComparesWithinItsClass)
{
    ThresholdTrigger a;
    a.setCond(cond(1, 3, e_qtxCompBelow, 0.25f, 2000000));
    ThresholdTrigger b;
    b.copy(a);
    EXPECT_TRUE(b.equals(a));
    EXPECT_FALSE(b != a);
    // A difference of 1 Hz is enough to make two triggers unequal, and this value must survive the
    // refused copy below.
    b.setFreq(2000001);
    EXPECT_FALSE(b.equals(a));

    WaferTrigger wafer;
    wafer.setEnabled(true);
    b.copy(wafer);  // another class: nothing happens
    EXPECT_EQ(2000001u, b.getFreq());
    EXPECT_FALSE(b.equals(wafer));

    ThresholdTrigger c(a);
    EXPECT_TRUE(c == a);
    // Must bring back every compared field, since the result is checked against a newly made
    // trigger.
    c.setDefaults();
    EXPECT_TRUE(c == ThresholdTrigger());
}

TEST(WaferTrigger, PacketOfOneOrTwoBytes)
{
    WaferTrigger trig;
    trig.setEnabled(true);
    trig.setIsWAC(true);
    uint8_t out[2] = {0xEE, 0xEE};
    EXPECT_EQ(2, trig.serialize(out, 2));
    EXPECT_EQ("01 01", hex(out, 2));
    out[0] = out[1] = 0xEE;
    // With room for one byte only the enabled flag is written, and the second byte keeps its
    // filler. One byte is a valid length here, unlike the threshold packet's all-or-nothing rule.
    EXPECT_EQ(1, trig.serialize(out, 1));
    EXPECT_EQ("01 EE", hex(out, 2));
    EXPECT_EQ(0, trig.serialize(out, 0));
    EXPECT_EQ(0, trig.serialize(nullptr, 2));

    // The 5 shows that any non-zero byte reads as a set flag, not just 1.
    const uint8_t in[2] = {0x00, 0x05};
    WaferTrigger back;
    back.setEnabled(true);
    EXPECT_EQ(2, back.deserialize(in, 2));
    EXPECT_FALSE(back.isEnabled());
    EXPECT_TRUE(back.isWAC());

    EXPECT_EQ(1, trig.deserialize(in, 1));  // one byte: the WAC flag is cleared
    EXPECT_FALSE(trig.isEnabled());
    EXPECT_FALSE(trig.isWAC());

    // Armed again so that the two refused reads have something to disturb; the flag must still be
    // set afterwards.
    trig.setEnabled(true);
    EXPECT_EQ(0, trig.deserialize(in, 0));
    EXPECT_EQ(0, trig.deserialize(nullptr, 2));
    EXPECT_TRUE(trig.isEnabled());
}

TEST(WaferTrigger, TriggersOnANonZeroSignalWhenArmed)
{
    WaferTrigger trig;
    const int32_t zero = 0;
    const int32_t seven = 7;
    EXPECT_FALSE(trig.isTriggered(&seven, 0));
    trig.setEnabled(true);
    EXPECT_FALSE(trig.isTriggered(&zero, 0));
    // The frequency plays no part for this class: a non-zero signal triggers at 13560000 as well.
    EXPECT_TRUE(trig.isTriggered(&seven, 13560000));
    EXPECT_FALSE(trig.isTriggered(nullptr, 0));

    WaferTrigger other;
    EXPECT_FALSE(other.equals(trig));
    other.copy(trig);
    EXPECT_TRUE(other.equals(trig));
    ThresholdTrigger threshold;
    // Comparing across classes gives false rather than reading the other object as a wafer
    // trigger.
    EXPECT_FALSE(other.equals(threshold));
}

}  // namespace
