/*
 * Checks TdCfgObj in its three outside forms: the 46-byte packet, the TdCfgAttr structure and the
 * "Td." property keys. Expected packets pass through bytes() and hex(), which drops the bars
 * between fields, and are compared with packetOf() of the object. Other tests pin the limits: 20
 * to 20000 points, at most one fundamental, and a time scale of 10 to 10000 in packets and
 * attributes. Serializing recomputes the point count from the time scale, so a count set by hand
 * has to be checked before a packet is written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "cfgobj_test_support.h"
#include "common/util/Properties.h"
#include "qtx/source/TdCfgObj.h"

using namespace cfgtest;

namespace {

// The fundamental's record takes the last 26 bytes, from offset 20, right after its count byte at
// offset 19. The average factor is 70 here (42 8C 00 00), whereas fromProps takes 50 when the key
// is absent.
const char TD_DEFAULT_PACKET[] =
    "00 00 27 10 | 42 48 00 00 | 00 02 | 00 | 00 | 42 8C 00 00 | 00 01 04 | 01 | "
    "00 00 00 00 | 00 00 | 42 C8 00 00 | 42 48 00 00 | 00 00 00 00 | 00 0F 42 40 | "
    "00 00 00 00";

// A packet with every field set: time scale and count byte vary.
std::string packetWith(const char* timeScale, const char* count)
{
    // Apart from the two parameters, these values all differ from the defaults, so a field that
    // deserialize skipped would show in the packet written back.
    return std::string(timeScale) + " | 41 20 00 00 | 00 05 | 01 | 01 | 3F C0 00 00 | 02 03 0E | " + count +
           " | 00 CE E8 C0 | 00 02 | 40 20 00 00 | 3F 80 00 00 | 00 00 00 0B | 00 00 00 0C | 00 00 00 0D";
}

// The input and output packets differ only where reading limits a value, so one case covers both
// the reading and the writing.
struct TdPacketCase {
    const char* name;
    std::string in;
    std::string out;
    // Follows from the limited time scale: twice the scale plus one, capped at 20000. A scale of 5
    // becomes 10 and gives 21; 10000 would give 20001 and is cut to 20000.
    int32_t numPts;
    int numFunds;
};

TEST(TdCfgObjPacket, ReadsClampsAndWritesEachCase)
{
    const TdPacketCase cases[] = {
        {"time scale 5 raised to 10; count 7 becomes 1", packetWith("00 00 00 05", "07"),
         packetWith("00 00 00 0A", "01"), 21, 1},
        {"time scale 20000 lowered to 10000", packetWith("00 00 4E 20", "01"),
         packetWith("00 00 27 10", "01"), 20000, 1},
        {"time scale 2500", packetWith("00 00 09 C4", "01"), packetWith("00 00 09 C4", "01"), 5001, 1},
        {"negative time scale raised to 10", packetWith("FF FF FF FF", "01"), packetWith("00 00 00 0A", "01"),
         21, 1},
        {"count 0: the record is still read", packetWith("00 00 13 88", "00"),
         packetWith("00 00 13 88", "00"), 10001, 0},
    };
    for (const TdPacketCase& c : cases) {
        SCOPED_TRACE(c.name);
        TdCfgObj obj;
        const Bytes in = bytes(c.in.c_str());
        ASSERT_EQ(obj.deserialize(in.data(), static_cast<int>(in.size())), 46);
        EXPECT_EQ(obj.getNumPts(), c.numPts);
        EXPECT_EQ(obj.getNumFundamentals(), c.numFunds);
        // With a count of 0 the record's bytes still come back out: the object keeps them even
        // though it reports no fundamental.
        EXPECT_EQ(packetOf(obj), hex(bytes(c.out.c_str())));
        TdFundamental f;
        // A marker: with a count of 0, getFundamentals must leave the caller's record alone, and
        // the 1 still being there shows it.
        f.freq = 1;
        obj.getFundamentals(&f, 1);
        if (c.numFunds == 0) {
            EXPECT_EQ(f.freq, 1u);
        } else {
            EXPECT_EQ(f.freq, 13560000u);
            EXPECT_EQ(f.polarity, 2);
            EXPECT_EQ(f.upperThreshold, 2.5f);
            EXPECT_EQ(f.lowerThreshold, 1.0f);
            EXPECT_EQ(f.settlingTime, 11u);
            EXPECT_EQ(f.expireTime, 12u);
            EXPECT_EQ(f.holdoffTime, 13u);
        }
    }
}

TEST(TdCfgObjPacket, DefaultObjectWritesItsDefaults)
{
    TdCfgObj obj;
    EXPECT_EQ(obj.size(), 46);
    EXPECT_EQ(packetOf(obj), hex(bytes(TD_DEFAULT_PACKET)));
    EXPECT_EQ(obj.getNumPts(), 20000);
    EXPECT_FALSE(obj.isModified());
}

TEST(TdCfgObjPacket, RefusesShortAndNullBuffers)
{
    TdCfgObj obj;
    // One byte short of a packet. The buffer must come back all 0xEE, so the length has to be
    // checked before the first byte is written.
    auto [written, buf] = serializeInto(obj, 45);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(hex(buf), hex(Bytes(45, 0xEE)));
    EXPECT_EQ(obj.serialize(nullptr, 46), 0);

    // Differs from the defaults, so even a partial read would show in the final comparison.
    const Bytes other = bytes(packetWith("00 00 00 0A", "01").c_str());
    EXPECT_EQ(obj.deserialize(other.data(), 45), 0);
    EXPECT_EQ(obj.deserialize(nullptr, 46), 0);
    EXPECT_EQ(packetOf(obj), hex(bytes(TD_DEFAULT_PACKET)));
}

TEST(TdCfgObjPacket, SerializeDerivesThePointCountFromTheTimeScale)
{
    TdCfgObj obj;
    obj.setTimeScale(2500);
    // The setter takes 123 without regard to the time scale, but serialize replaces it with 2 *
    // 2500 + 1 = 5001. Writing a packet therefore changes the object.
    obj.setNumPts(123);
    EXPECT_EQ(obj.getNumPts(), 123);
    uint8_t buf[46];
    EXPECT_EQ(obj.serialize(buf, 46), 46);
    EXPECT_EQ(obj.getNumPts(), 5001);
}

TEST(TdCfgObjPoints, PointCountStaysWithinItsRangeOnEveryWayIn)
{
    TdCfgObj obj;
    obj.setNumPts(7);
    EXPECT_EQ(obj.getNumPts(), 20);
    obj.setNumPts(30000);
    EXPECT_EQ(obj.getNumPts(), 20000);
    obj.setNumPts(300);
    EXPECT_EQ(obj.getNumPts(), 300);

    TdCfgAttr a;
    obj.getAttr(a);
    // The attribute field can hold a negative count, which must end at the lower limit rather than
    // wrap round to a large one.
    for (int32_t n : {7, -5, 0}) {
        a.numPts = n;
        obj.setAttr(a);
        EXPECT_EQ(obj.getNumPts(), 20);
    }
    a.numPts = 50000;
    EXPECT_EQ(TdCfgObj(a).getNumPts(), 20000);
    a.numPts = 777;
    EXPECT_EQ(TdCfgObj(a).getNumPts(), 777);

    // The first element names std::pair to fix the type of the list; the braced ones after it
    // convert to that type. The 1234 case also shows that the key decides the count, since the
    // default time scale would give 20000.
    for (auto [text, expected] : {std::pair{"7", 20}, {"-5", 20}, {"99999", 20000}, {"1234", 1234}}) {
        Properties props;
        props.setProperty("Td.NumPts", text);
        obj.fromProps(&props);
        EXPECT_EQ(obj.getNumPts(), expected) << text;
    }

    // The setter keeps 20000 as given and getTimeScale returns it; the limit of 10000 appears only
    // when the attributes are read.
    obj.setTimeScale(20000);
    EXPECT_EQ(obj.getTimeScale(), 20000);
    EXPECT_EQ(obj.getNumPts(), 20000);
    obj.getAttr(a);
    EXPECT_EQ(a.timeScale, 10000);
    obj.setTimeScale(10);
    EXPECT_EQ(obj.getNumPts(), 21);
    // A negative scale gives the largest count here, just as 0xFFFFFFFF does in calcTdNumPts. In a
    // packet the same scale is first raised to 10 and gives 21 points.
    obj.setTimeScale(-1);
    EXPECT_EQ(obj.getNumPts(), 20000);
}

TEST(TdCfgObjPoints, CountsSegments)
{
    // A partly filled segment counts as a whole one: 20000 / 300 is about 66.7, hence 67, and 301
    // points need a second segment.
    const std::pair<uint16_t, int> cases[] = {{20000, 67}, {21, 1}, {300, 1}, {301, 2}, {600, 2}, {601, 3}};
    for (auto [points, segments] : cases) {
        TdCfgObj obj;
        obj.setNumPts(points);
        EXPECT_EQ(obj.getNumSegments(), segments) << points;
        EXPECT_EQ(obj.getSegmentSize(), 300);
    }
    EXPECT_EQ(calcTdNumPts(5000, 500), 10001);
    // A second argument of 0 yields 0 points, below the usual minimum of 20, instead of a division
    // or a limited count.
    EXPECT_EQ(calcTdNumPts(5000, 0), 0);
    EXPECT_EQ(calcTdNumPts(1, 500), 20);
    EXPECT_EQ(calcTdNumPts(0xFFFFFFFFu, 500), 20000);
    EXPECT_EQ(clampTdTimeScale(0x7FFFFFFF), 10000);
    EXPECT_EQ(clampTdTimeScale(-7), 10);
}

TEST(TdCfgObjFundamentals, KeepsAtMostOneAndChecksIndexes)
{
    TdCfgObj obj;
    TdFundamental f;
    f.freq = 2000000;
    // A new object already holds one fundamental, so the add is refused and index 0 keeps its
    // frequency of 0. Bad indexes read as 0 too, so a caller can't tell them from an unset
    // frequency.
    EXPECT_FALSE(obj.addFundamental(f));
    EXPECT_EQ(obj.getFundamentalFreq(0), 0u);
    EXPECT_EQ(obj.getFundamentalFreq(1), 0u);
    EXPECT_EQ(obj.getFundamentalFreq(-1), 0u);
    TdFundamental out;
    EXPECT_FALSE(obj.getFundamental(out, 1));
    EXPECT_FALSE(obj.setFundamental(f, 1));

    obj.clearFundamentals();
    EXPECT_EQ(obj.getNumFundamentals(), 0);
    EXPECT_FALSE(obj.getFundamental(out, 0));
    EXPECT_TRUE(obj.addFundamental(f));
    EXPECT_FALSE(obj.addFundamental(f));
    EXPECT_EQ(obj.getFundamentalFreq(0), 2000000u);

    // A negative count empties the object and a count above one stores just the first record. A
    // null array returns 0 but leaves the count at 1.
    EXPECT_EQ(obj.setFundamentals(&f, -4), 0);
    EXPECT_EQ(obj.getNumFundamentals(), 0);
    EXPECT_EQ(obj.setFundamentals(&f, 5), 1);
    EXPECT_EQ(obj.setFundamentals(nullptr, 1), 0);
    EXPECT_EQ(obj.getNumFundamentals(), 1);
    EXPECT_EQ(obj.getFundamentals(nullptr, 1), 0);

    TdCfgAttr a;
    obj.getAttr(a);
    a.numFunds = -3;
    obj.setAttr(a);
    EXPECT_EQ(obj.getNumFundamentals(), 0);
    a.numFunds = 9;
    obj.setAttr(a);
    EXPECT_EQ(obj.getNumFundamentals(), 1);
}

TEST(TdCfgObjFundamentals, ThresholdAccessorsCheckTheirIndex)
{
    TdCfgObj obj;
    obj.setFundUpperThreshold(0, 80.0f);
    obj.setFundLowerThreshold(0, 20.0f);
    obj.setFundUpperThreshold(1, 1.0f);
    obj.setFundLowerThreshold(-1, 1.0f);
    // Far beyond the single slot, so an unchecked index would write well outside the object.
    obj.setFundUpperThreshold(1000000, 1.0f);
    EXPECT_EQ(obj.getFundUpperThreshold(0), 80.0f);
    EXPECT_EQ(obj.getFundLowerThreshold(0), 20.0f);
    EXPECT_EQ(obj.getFundUpperThreshold(1), 0.0f);
    EXPECT_EQ(obj.getFundLowerThreshold(-1), 0.0f);
    // Each byte takes three characters in the hex text, so offset 26 begins at character 78, and
    // the two thresholds fill 8 * 3 - 1 = 23 characters.
    EXPECT_EQ(packetOf(obj).substr(26 * 3, 23), "42 A0 00 00 41 A0 00 00");
}

TEST(TdCfgObjCompare, ComparesTheConfigurationNotTheModifiedMark)
{
    TdCfgObj a;
    TdCfgObj b;
    b.setModified(true);
    EXPECT_TRUE(a.equals(b));
    // Copy construction starts with a clear mark, while the assignment below leaves the target's
    // own mark standing.
    TdCfgObj c(b);
    EXPECT_FALSE(c.isModified());
    a.setModified(true);
    a = TdCfgObj();
    EXPECT_TRUE(a.isModified());

    // NaN is unequal to itself under ==, yet an object holding one must still equal itself.
    b.setAvgFactor(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(b.equals(b));
    EXPECT_FALSE(a.equals(b));
    b.setAvgFactor(70.0f);
    EXPECT_TRUE(a.equals(b));

    // The fundamental counts only while it is in use.
    a.clearFundamentals();
    b.clearFundamentals();
    b.setFundUpperThreshold(0, 1.0f);
    EXPECT_TRUE(a.equals(b));
    TdFundamental f;
    a.addFundamental(f);
    f.holdoffTime = 1;
    b.addFundamental(f);
    EXPECT_FALSE(a.equals(b));
    a.copy(b);
    EXPECT_TRUE(a.equals(b));
}

// Has no "Td.Fund1." keys, and its number texts are short ("50"), unlike the six decimals that
// toProps writes.
const Entries TD_DEFAULT_PROPS = {
    {"Td.TimeScale", "10000"}, {"Td.TriggerDelay", "50"}, {"Td.Fmt1", "0"},          {"Td.Fmt2", "1"},
    {"Td.Fmt3", "4"},          {"Td.TriggerType", "2"},   {"Td.IsCont", "false"},    {"Td.IsAvg", "false"},
    {"Td.AvgFactor", "50"},    {"Td.NumPts", "20000"},    {"Td.Fund.NumberOf", "1"},
};

const Entries DEFAULT_OBJECT_PROPS = {
    {"Td.TimeScale", "10000"},
    {"Td.TriggerDelay", "50.000000"},
    {"Td.Fmt1", "0"},
    {"Td.Fmt2", "1"},
    {"Td.Fmt3", "4"},
    {"Td.TriggerType", "2"},
    {"Td.IsCont", "false"},
    {"Td.IsAvg", "false"},
    {"Td.AvgFactor", "70.000000"},
    {"Td.NumPts", "20000"},
    {"Td.Fund.NumberOf", "1"},
    {"Td.Fund1.Freq", "0"},
    {"Td.Fund1.Polarity", "0"},
    {"Td.Fund1.UpperThreshold", "100.000000"},
    {"Td.Fund1.LowerThreshold", "50.000000"},
    {"Td.Fund1.SettlingTime", "0"},
    {"Td.Fund1.ExpireTime", "1000000"},
    {"Td.Fund1.HoldoffTime", "0"},
};

TEST(TdCfgObjProps, DefaultPropsHoldExactlyTheTopLevelKeys)
{
    Properties props;
    TdCfgObj().setDefaultProps(&props);
    EXPECT_EQ(entries(props), TD_DEFAULT_PROPS);
}

TEST(TdCfgObjProps, ToPropsWritesNumbersInTheCLocale)
{
    CommaLocale comma;
    TdCfgObj obj;
    Properties props;
    obj.toProps(&props);
    EXPECT_EQ(entries(props), DEFAULT_OBJECT_PROPS);

    obj.clearFundamentals();
    Properties noFund;
    obj.toProps(&noFund);
    // The eleven top-level keys remain; the seven "Td.Fund1." keys are written only while the
    // fundamental is in use.
    EXPECT_EQ(noFund.getCount(), 11);
}

TEST(TdCfgObjProps, FromPropsFallsBackToTheDefaultTexts)
{
    Properties empty;
    TdCfgObj obj;
    obj.fromProps(&empty);
    // Two fields differ from a newly made object: the average factor is 50 instead of 70, and the
    // fundamental's frequency is 13560000 (00 CE E8 C0) instead of 0.
    EXPECT_EQ(packetOf(obj),
              hex(bytes("00 00 27 10 | 42 48 00 00 | 00 02 | 00 | 00 | 42 48 00 00 | 00 01 04 | 01 | "
                        "00 CE E8 C0 | 00 00 | 42 C8 00 00 | 42 48 00 00 | 00 00 00 00 | "
                        "00 0F 42 40 | 00 00 00 00")));
    EXPECT_EQ(obj.getAvgFactor(), 50.0f);
    EXPECT_EQ(obj.getNumPts(), 20000);
}

TEST(TdCfgObjProps, FromPropsConvertsAndLimits)
{
    CommaLocale comma;
    Properties props;
    props.setProperty("Td.TimeScale", "3");
    props.setProperty("Td.TriggerDelay", "12.5");
    // Oversized numbers are expected as their low bits: 258 gives 2, 260 gives 4, and the polarity
    // 65539 gives 65539 - 65536 = 3.
    props.setProperty("Td.TriggerType", "258");
    props.setProperty("Td.IsCont", "true");
    // Only the lower-case text counts as true, so "True" reads as false.
    props.setProperty("Td.IsAvg", "True");
    // Text after the number is ignored, and the point stays the decimal sign even under
    // CommaLocale.
    props.setProperty("Td.AvgFactor", "33.25xyz");
    props.setProperty("Td.Fmt3", "260");
    props.setProperty("Td.Fund1.Freq", "2000000");
    props.setProperty("Td.Fund1.Polarity", "65539");
    props.setProperty("Td.Fund1.UpperThreshold", "0.5");
    TdCfgObj obj;
    obj.fromProps(&props);
    EXPECT_EQ(obj.getTimeScale(), 10);
    EXPECT_EQ(obj.getTriggerDelay(), 12.5f);
    EXPECT_EQ(obj.getTriggerType(), 2);
    EXPECT_TRUE(obj.isCont());
    EXPECT_FALSE(obj.isAvg());
    EXPECT_EQ(obj.getAvgFactor(), 33.25f);
    EXPECT_EQ(obj.getFmt(2), 4);
    TdFundamental f;
    ASSERT_TRUE(obj.getFundamental(f, 0));
    EXPECT_EQ(f.freq, 2000000u);
    EXPECT_EQ(f.polarity, 3);
    EXPECT_EQ(f.upperThreshold, 0.5f);
    EXPECT_EQ(f.lowerThreshold, 50.0f);

    const std::pair<const char*, int> counts[] = {{"5", 1}, {"0", 0}, {"-2", 0}, {"1", 1}};
    for (auto [text, expected] : counts) {
        Properties p;
        p.setProperty("Td.Fund.NumberOf", text);
        p.setProperty("Td.Fund1.Freq", "3000000");
        TdCfgObj o;
        o.fromProps(&p);
        EXPECT_EQ(o.getNumFundamentals(), expected) << text;
        TdCfgAttr a;
        o.getAttr(a);
        // Offset 20 is the frequency, whose four bytes take 11 characters; 3000000 is 00 2D C6 C0.
        EXPECT_EQ(a.numFunds, expected) << text;
        // The packet always carries the record: the keys of fundamental 1 were read only for a count of 1.
        EXPECT_EQ(packetOf(o).substr(20 * 3, 11), expected == 1 ? "00 2D C6 C0" : "00 00 00 00") << text;
    }
}

TEST(TdCfgObjProps, RoundTripsThroughABag)
{
    TdCfgAttr a;
    a.timeScale = 1234;
    a.triggerDelay = 12.5f;
    a.triggerType = 9;
    a.isCont = 1;
    a.isAvg = 1;
    a.avgFactor = 33.0f;
    a.fmt[0] = 2;
    a.fmt[1] = 14;
    a.fmt[2] = 7;
    // Equals 2 * 1234 + 1, the count serialize derives, so writing the packets changes neither
    // object.
    a.numPts = 2469;
    a.numFunds = 1;
    // Above the largest signed 32-bit value, so the text has to be written and read as unsigned.
    a.fund.freq = 0xF0000000u;
    a.fund.polarity = 1;
    // Binary fractions that six decimals hold exactly, so the trip through text loses nothing.
    a.fund.upperThreshold = 0.25f;
    a.fund.lowerThreshold = 0.125f;
    a.fund.settlingTime = 5;
    a.fund.expireTime = 6;
    a.fund.holdoffTime = 7;
    TdCfgObj source(a);
    Properties props;
    source.toProps(&props);
    TdCfgObj loaded;
    loaded.fromProps(&props);
    EXPECT_TRUE(loaded.equals(source));
    EXPECT_EQ(packetOf(loaded), packetOf(source));
}

}  // namespace
