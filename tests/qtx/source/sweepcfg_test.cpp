/*
 * Checks a sweep configuration in its three forms: the 28-byte packet, the property bag and the
 * live object with its point and segment arithmetic. The paths into an object treat values
 * differently. Reading a packet, setAttr, copying and fromProps clamp frequencies, step and
 * resolution, while the single-field setters store what they are given. A default object has a
 * resolution of 100000, below the clamp of 300000, so it changes on its first copy or round trip,
 * and several expectations follow from that.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cfgobj_test_support.h"
#include "common/util/Properties.h"
#include "qtx/source/SweepCfgObj.h"

using namespace cfgtest;

namespace {

// Fields in order: start 1000000, stop 100000000, step 100000, resolution 100000, the continuous
// flag, three format codes, step mode, 991 points and the detector filter. That makes 16 + 1 + 3 +
// 2 + 4 + 2 = 28 bytes. The bars only separate fields for the reader.
const char SWEEP_DEFAULT_PACKET[] =
    "00 0F 42 40 | 05 F5 E1 00 | 00 01 86 A0 | 00 01 86 A0 | 00 | 00 01 04 | 00 00 | "
    "00 00 03 DF | 00 00";

SweepCfgObj fromPacket(const char* hexText)
{
    SweepCfgObj obj;
    const Bytes in = bytes(hexText);
    // A non-fatal check is needed here, because the fatal kind of Google Test cannot be used in a
    // function that returns a value.
    EXPECT_EQ(obj.deserialize(in.data(), static_cast<int>(in.size())), SweepCfgObj::PACKET_SIZE);
    return obj;
}

// The object is built by a function when the case runs. Keeping a finished default object here and
// copying it would already raise its resolution to 300000.
struct SweepPacketCase {
    const char* name;
    std::function<SweepCfgObj()> make;
    const char* expected;
    bool readsBackUnchanged;  // the written bytes are within every clamp of the reader
};

// Frequencies and resolution are held to 300000..253000000 and the step to 60..100000000. A value
// with the top bit set counts as negative and goes to the minimum, so a stop of FF FF FF FF
// becomes 00 04 93 E0. The packet reader keeps odd flag, format and mode codes, while setAttr
// reduces the flag and the mode to bit 0: 2 becomes 0 and 3 becomes 1.
TEST(SweepCfgObjPacket, WritesTheBytesOfEachCase)
{
    const SweepPacketCase cases[] = {
        {"default object", [] { return SweepCfgObj(); }, SWEEP_DEFAULT_PACKET, false},
        {"low values clamped, codes and counts kept",
         [] {
             return fromPacket(
                 "00 00 00 64 | FF FF FF FF | 00 00 00 0A | 00 01 86 A0 | 02 | 0F 10 FF | 00 03 | "
                 "00 01 23 45 | 12 34");
         },
         "00 04 93 E0 | 00 04 93 E0 | 00 00 00 3C | 00 04 93 E0 | 02 | 0F 10 FF | 00 03 | 00 01 23 45 | 12 34",
         true},
        {"high values clamped; a top-bit resolution counts as negative",
         [] {
             return fromPacket(
                 "7F FF FF FF | 0F 14 79 41 | 0B EB C2 00 | 80 00 00 00 | 01 | 00 01 04 | 00 01 | "
                 "00 00 01 F4 | 00 03");
         },
         "0F 14 79 40 | 0F 14 79 40 | 05 F5 E1 00 | 00 04 93 E0 | 01 | 00 01 04 | 00 01 | 00 00 01 F4 | 00 03",
         true},
        {"copy of a default object: resolution raised to the frequency bound",
         [] {
             SweepCfgObj original;
             return SweepCfgObj(original);
         },
         "00 0F 42 40 | 05 F5 E1 00 | 00 01 86 A0 | 00 04 93 E0 | 00 | 00 01 04 | 00 00 | 00 00 03 DF | 00 00",
         true},
        {"setAttr masks the flag and the step mode to bit 0",
         [] {
             SweepCfgAttr a;
             a.start = 2000000;
             a.stop = 3000000;
             a.step = 1000;
             a.resolution = 300000;
             a.isCont = 2;
             a.stepMode = 3;
             a.numPts = 7;
             a.detFilter = 2;
             return SweepCfgObj(a);
         },
         "00 1E 84 80 | 00 2D C6 C0 | 00 00 03 E8 | 00 04 93 E0 | 00 | 00 00 00 | 00 01 | 00 00 00 07 | 00 02",
         true},
        {"single-field setters store without clamping",
         [] {
             SweepCfgObj obj;
             obj.setStartFreq(100);
             obj.setStepFreq(5);
             obj.setResolution(0xFFFFFFFF);
             obj.setStepMode(7);
             obj.setCont(9);
             return obj;
         },
         "00 00 00 64 | 05 F5 E1 00 | 00 00 00 05 | FF FF FF FF | 09 | 00 01 04 | 00 07 | 00 00 03 DF | 00 00",
         false},
    };
    for (const SweepPacketCase& c : cases) {
        SCOPED_TRACE(c.name);
        SweepCfgObj obj = c.make();
        EXPECT_EQ(packetOf(obj), hex(bytes(c.expected)));

        // Skipped where the bytes hold values below a clamp, such as the default resolution,
        // because the reader would change them.
        if (c.readsBackUnchanged) {
            const Bytes written = bytes(c.expected);
            SweepCfgObj back;
            ASSERT_EQ(back.deserialize(written.data(), static_cast<int>(written.size())), 28);
            EXPECT_EQ(packetOf(back), hex(written));
            EXPECT_TRUE(back.equals(obj));
        }
    }
}

// Short or null buffers give 0 and change neither side: the output keeps its 0xEE filling and the
// object its default packet.
TEST(SweepCfgObjPacket, RefusesShortAndNullBuffers)
{
    SweepCfgObj obj;
    EXPECT_EQ(obj.size(), 28);

    auto [written, buf] = serializeInto(obj, 27);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(hex(buf), hex(Bytes(27, 0xEE)));
    EXPECT_EQ(obj.serialize(nullptr, 100), 0);

    const Bytes other =
        bytes("00 10 00 00 | 00 20 00 00 | 00 00 10 00 | 00 10 00 00 | 01 | 02 03 04 | 00 01 | "
              "00 00 00 05 | 00 01");
    EXPECT_EQ(obj.deserialize(other.data(), 27), 0);
    EXPECT_EQ(obj.deserialize(nullptr, 28), 0);
    EXPECT_EQ(packetOf(obj), hex(bytes(SWEEP_DEFAULT_PACKET)));
    // A length above 28 is accepted, and the return value is still the 28 bytes of one packet.
    EXPECT_EQ(obj.deserialize(other.data(), 40), 28);
    EXPECT_EQ(obj.getStartFreq(), 0x00100000u);
}

// A copy of a default object is not equal to its source, since its resolution went from 100000 to
// 300000. The three ways of copying agree with each other.
TEST(SweepCfgObjCopy, CopiesPassThroughTheClampsOfSetAttr)
{
    SweepCfgObj original;
    SweepCfgObj constructed(original);
    SweepCfgObj assigned;
    // An unusual value beforehand proves that the assignment replaces the resolution.
    assigned.setResolution(5);
    assigned = original;
    SweepCfgObj copied;
    copied.copy(original);

    for (SweepCfgObj* p : {&constructed, &assigned, &copied}) {
        EXPECT_EQ(p->getResolution(), 300000u);
        EXPECT_FALSE(p->equals(original));
        EXPECT_FALSE(original.equals(*p));
    }
    EXPECT_TRUE(constructed.equals(assigned));
    EXPECT_TRUE(original.equals(original));

    // Changing a single field of one of two equal copies shows that equals takes the detector
    // filter into account.
    assigned.setDetFilter(3);
    EXPECT_FALSE(constructed.equals(assigned));
}

struct PointsCase {
    const char* name;
    uint32_t start, stop, step;
    uint16_t stepMode;
    uint16_t numPts;
    uint32_t points;
    int segments;
    int segmentSize;
    uint32_t measured;  // the points the segments hold
};

// A linear sweep has (stop - start) / step + 1 points, rounded down: 1000000 / 476 gives 2100, so
// 2101 points. Segments hold 300 points, and a single point left over gets no segment of its own:
// 301 points are one segment with 300 measured, 302 are two. A logarithmic sweep takes the stored
// count and ignores the frequencies. With no points, the segment size is 0 too.
TEST(SweepCfgObjPoints, CountsPointsAndSegments)
{
    const PointsCase cases[] = {
        {"default range", 1000000, 100000000, 100000, e_qtxStepModeLinear, 991, 991, 4, 300, 991},
        {"single point: no segment", 1000000, 1000000, 100000, e_qtxStepModeLinear, 0, 1, 0, 300, 0},
        {"300 points", 1000000, 30900000, 100000, e_qtxStepModeLinear, 0, 300, 1, 300, 300},
        {"301 points: the last point is not measured", 1000000, 31000000, 100000, e_qtxStepModeLinear, 0, 301,
         1, 300, 300},
        {"302 points", 1000000, 31100000, 100000, e_qtxStepModeLinear, 0, 302, 2, 300, 302},
        {"601 points", 1000000, 61000000, 100000, e_qtxStepModeLinear, 0, 601, 2, 300, 600},
        {"602 points", 1000000, 61100000, 100000, e_qtxStepModeLinear, 0, 602, 3, 300, 602},
        {"1 to 2 MHz in 476 Hz: 2101 points, 2100 measured", 1000000, 2000000, 476, e_qtxStepModeLinear, 0,
         2101, 7, 300, 2100},
        {"step 0", 1000000, 100000000, 0, e_qtxStepModeLinear, 991, 0, 0, 0, 0},
        {"stop below start: no points", 2000000, 1000000, 100000, e_qtxStepModeLinear, 991, 0, 0, 0, 0},
        {"logarithmic: the stored count", 2000000, 1000000, 0, e_qtxStepModeLog, 500, 500, 2, 300, 500},
        {"logarithmic, 901 points: 900 measured", 1000000, 2000000, 0, e_qtxStepModeLog, 901, 901, 3, 300,
         900},
        {"logarithmic, no points", 1000000, 100000000, 100000, e_qtxStepModeLog, 0, 0, 0, 0, 0},
    };
    for (const PointsCase& c : cases) {
        SCOPED_TRACE(c.name);
        SweepCfgObj obj;
        // The setters do not clamp, which is what lets a step of 0 reach the calculation; setAttr
        // would raise it to 60.
        obj.setStartFreq(c.start);
        obj.setStopFreq(c.stop);
        obj.setStepFreq(c.step);
        obj.setStepMode(c.stepMode);
        obj.setNumPts(c.numPts);
        EXPECT_EQ(obj.getNumSweepPts(), c.points);
        EXPECT_EQ(obj.getNumSegments(), c.segments);
        EXPECT_EQ(obj.getSegmentSize(), c.segmentSize);
        EXPECT_EQ(obj.getNumMeasuredPts(), c.measured);
    }
}

// Both frequencies are within the clamps, so the reader keeps them in reverse order, 2 MHz down to
// 1 MHz. The counts must then be 0 and not a huge unsigned difference.
TEST(SweepCfgObjPoints, StopBelowStartFromThePacketGivesNoPoints)
{
    SweepCfgObj obj =
        fromPacket("00 1E 84 80 | 00 0F 42 40 | 00 00 03 E8 | 00 04 93 E0 | 00 | 00 01 04 | 00 00 | "
                   "00 00 03 DF | 00 00");
    EXPECT_EQ(obj.getNumSweepPts(), 0u);
    EXPECT_EQ(obj.getNumSegments(), 0);
    EXPECT_EQ(obj.getSegmentSize(), 0);
}

// Segment k starts 300 * k steps above the start and ends 299 steps later, but not beyond the
// stop: segment 1 runs from 1000000 + 30000000 = 31000000 to 60900000. An index that names no
// segment returns the whole range.
TEST(SweepCfgObjPoints, CutsTheRangeIntoSegments)
{
    struct Case {
        uint32_t stop;
        int segment;
        uint32_t start, end;
    };
    const Case cases[] = {
        {100000000, 0, 1000000, 30900000},
        {100000000, 1, 31000000, 60900000},
        {100000000, 3, 91000000, 100000000},  // 91 points
        {100000000, 4, 1000000, 100000000},  // not a segment: the whole range
        {100000000, -1, 1000000, 100000000},
        {31000000, 0, 1000000, 30900000},  // 301 points: one segment of the first 300
        {31100000, 1, 31000000, 31100000},  // 302 points: a second segment of 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stop " << c.stop << " segment " << c.segment);
        SweepCfgObj obj;
        obj.setStopFreq(c.stop);
        obj.setDetFilter(2);
        SweepCfgAttr out;
        obj.getSegmentAttr(c.segment, out);
        EXPECT_EQ(out.start, c.start);
        EXPECT_EQ(out.stop, c.end);
        EXPECT_EQ(out.step, 100000u);
        // The stored point count is copied as it is; it does not become the number of points in
        // the segment.
        EXPECT_EQ(out.numPts, 991u);
        EXPECT_EQ(out.detFilter, 2);
    }
}

TEST(SweepCfgObjFreeFunctions, ComputeFrequenciesAndCounts)
{
    EXPECT_EQ(clampSweepFreq(100), 300000u);
    EXPECT_EQ(clampSweepFreq(0x80000000u), 300000u);
    EXPECT_EQ(clampSweepFreq(253000001), 253000000u);
    EXPECT_EQ(clampSweepFreq(1000000), 1000000u);
    EXPECT_EQ(clampSweepStep(0), 60u);
    EXPECT_EQ(clampSweepStep(0xFFFFFFFFu), 60u);
    EXPECT_EQ(clampSweepStep(100000001), 100000000u);
    EXPECT_TRUE(isValidFreq(300000));
    EXPECT_TRUE(isValidFreq(253000000));
    EXPECT_FALSE(isValidFreq(299999));
    EXPECT_FALSE(isValidFreq(0xFFFFFFFFu));

    EXPECT_EQ(calcNumPts(1000000, 100000000, 100000), 991u);
    EXPECT_EQ(calcNumPts(1000000, 100000000, 0), 0u);
    EXPECT_EQ(calcNumPts(100000000, 1000000, 100000), 0u);
    EXPECT_EQ(calcStepFreq(1000000, 100000000, 991), 100000u);
    // One point spans no interval, so the step is 0 instead of a division by zero.
    EXPECT_EQ(calcStepFreq(1000000, 100000000, 1), 0u);
    EXPECT_EQ(calcStepFreq(100000000, 1000000, 991), 0u);
    // Half the count is taken in whole numbers, 991 / 2 = 495, which puts the center 495 steps
    // above the start. For -3 the half is -1, one step below. calcStartFreq takes the same half
    // away and gives 0 where the result would be negative.
    EXPECT_EQ(calcCenterFreq(1000000, 100000, 991), 50500000u);
    EXPECT_EQ(calcCenterFreq(1000000, 100000, -3), 900000u);
    EXPECT_EQ(calcStartFreq(50500000, 100000, 991), 1000000u);
    EXPECT_EQ(calcStartFreq(100, 100000, 991), 0u);
    EXPECT_EQ(calcMidFreq(4, 10), 7u);
    EXPECT_EQ(calcMidFreq(10, 4), 7u);
    // The midpoint is rounded down, and the two limits may be given in either order.
    EXPECT_EQ(calcMidFreq(0, 0xFFFFFFFFu), 0x7FFFFFFFu);
}

// setFmt accepts 14 and refuses 15, keeping the earlier code. Indexes outside 0..2 are ignored on
// writing and read as 0.
TEST(SweepCfgObjFields, FormatCodesAreBounded)
{
    SweepCfgObj obj;
    EXPECT_EQ(obj.getFmt(0), 0);
    EXPECT_EQ(obj.getFmt(1), 1);
    EXPECT_EQ(obj.getFmt(2), 4);
    EXPECT_EQ(obj.getFmt(3), 0);
    EXPECT_EQ(obj.getFmt(-1), 0);
    obj.setFmt(1, 15);
    obj.setFmt(3, 2);
    obj.setFmt(-1, 2);
    EXPECT_EQ(obj.getFmt(1), 1);
    obj.setFmt(1, 14);
    EXPECT_EQ(obj.getFmt(1), 14);
    EXPECT_FALSE(obj.isCont());
    obj.setCont(1);
    EXPECT_TRUE(obj.isCont());
}

// The order is that in which the keys are written. The continuous flag is "true" here although a
// default object has it off, so toProps and setDefaultProps differ in this one entry.
const Entries SWEEP_DEFAULT_PROPS = {
    {"Sweep.Freq.Start", "1000000"},
    {"Sweep.Freq.Stop", "100000000"},
    {"Sweep.Freq.Step", "100000"},
    {"Sweep.Resolution", "100000"},
    {"Sweep.Fmt1", "0"},
    {"Sweep.Fmt2", "1"},
    {"Sweep.Fmt3", "4"},
    {"Sweep.IsCont", "true"},
    {"Sweep.StepMode", "0"},
    {"Sweep.NumPts", "991"},
    {"Sweep.detFilter", "0"},
};

TEST(SweepCfgObjProps, DefaultPropsHoldTheKeysAndTexts)
{
    SweepCfgObj obj;
    Properties props;
    props.setProperty("Sweep.NumPts", "5");
    props.setProperty("Other", "x");
    obj.setDefaultProps(&props);

    // The key that was already there keeps its first place with a new text, and the foreign key
    // stays; the others follow in their usual order.
    Entries expected = {{"Sweep.NumPts", "991"}, {"Other", "x"}};
    for (const auto& e : SWEEP_DEFAULT_PROPS) {
        if (e.first != "Sweep.NumPts") {
            expected.push_back(e);
        }
    }
    EXPECT_EQ(entries(props), expected);
}

TEST(SweepCfgObjProps, ToPropsWritesDecimalTextsAndTheFlagAsText)
{
    SweepCfgObj obj;
    Properties props;
    obj.toProps(&props);
    Entries expected = SWEEP_DEFAULT_PROPS;
    // Entry 7 is the continuous flag, so this index has to follow any change in the order of the
    // list above.
    expected[7].second = "false";
    EXPECT_EQ(entries(props), expected);

    obj.setCont(1);
    obj.setStartFreq(0xFFFFFFFF);
    obj.toProps(&props);
    EXPECT_EQ(std::string(props.getProperty("Sweep.IsCont", "").c_str()), "true");
    // Frequencies are written as signed numbers, so the highest unsigned value becomes "-1".
    EXPECT_EQ(std::string(props.getProperty("Sweep.Freq.Start", "").c_str()), "-1");
}

TEST(SweepCfgObjProps, FromPropsFallsBackToTheDefaultTextsAndClamps)
{
    Properties defaults;
    SweepCfgObj().setDefaultProps(&defaults);
    Properties empty;
    // A bag of defaults and an empty one must give the same object: continuous, and with the
    // resolution text "100000" raised to 300000.
    for (Properties* p : {&defaults, &empty}) {
        SweepCfgObj obj;
        obj.fromProps(p);
        EXPECT_TRUE(obj.isCont());
        EXPECT_EQ(obj.getResolution(), 300000u);
        EXPECT_EQ(packetOf(obj),
                  hex(bytes("00 0F 42 40 | 05 F5 E1 00 | 00 01 86 A0 | 00 04 93 E0 | 01 | 00 01 04 | 00 00 | "
                            "00 00 03 DF | 00 00")));
    }

    // The texts are converted, cut to the field's width and then clamped. 300 is 0x12C and leaves
    // 0x2C as a format code, 70000 is 0x11170 and leaves 0x1170, and 65537 gives mode 1. "abc"
    // counts as 0 and is raised to the minimum, "7x" reads as 7, and "TRUE" is not accepted as
    // "true".
    Properties props;
    props.setProperty("Sweep.Freq.Start", "100");
    props.setProperty("Sweep.Freq.Stop", "999999999");
    props.setProperty("Sweep.Freq.Step", "-5");
    props.setProperty("Sweep.Resolution", "abc");
    props.setProperty("Sweep.Fmt2", "300");
    props.setProperty("Sweep.IsCont", "TRUE");
    props.setProperty("Sweep.StepMode", "65537");
    props.setProperty("Sweep.NumPts", "70000");
    props.setProperty("Sweep.detFilter", "7x");
    SweepCfgObj obj;
    obj.fromProps(&props);
    EXPECT_EQ(packetOf(obj),
              hex(bytes("00 04 93 E0 | 0F 14 79 40 | 00 00 00 3C | 00 04 93 E0 | 00 | 00 2C 04 | 00 01 | "
                        "00 00 11 70 | 00 07")));
}

// The values lie within the clamps, and flag and mode are 0 or 1, so neither the constructor nor
// fromProps alters them and equality can be expected.
TEST(SweepCfgObjProps, RoundTripsThroughABag)
{
    SweepCfgAttr a;
    a.start = 2000000;
    a.stop = 9000000;
    a.step = 250;
    a.resolution = 400000;
    a.isCont = 1;
    a.fmt[0] = 3;
    a.fmt[1] = 14;
    a.fmt[2] = 0;
    a.stepMode = 1;
    a.numPts = 1234;
    a.detFilter = 3;
    SweepCfgObj source(a);
    Properties props;
    source.toProps(&props);
    SweepCfgObj loaded;
    loaded.fromProps(&props);
    EXPECT_TRUE(loaded.equals(source));
    EXPECT_EQ(packetOf(loaded), packetOf(source));
}

}  // namespace
