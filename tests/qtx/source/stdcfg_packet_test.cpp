/*
 * Checks a configuration object and its fixed 460-byte big-endian packet. The packet tests build
 * an expected byte image by hand from the layout, serialise an object into a buffer full of stale
 * bytes and compare the two, then read packets back and compare objects. The object tests cover
 * limits on counts, index checks, resetting, equality and copying. Counts and records are separate
 * throughout: records beyond a count keep their contents and travel in the packet, but take no
 * part in equality.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "qtx/source/StdCfgObj.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A patch to a packet: the bytes replace those starting at the offset, which counts from the start
// of the packet.
struct Span {
    int offset;
    Bytes bytes;
};

// Overwrites in place and does not grow the vector, so offset plus the patch length must stay
// within b.
void put(Bytes& b, int offset, const Bytes& bytes)
{
    std::copy(bytes.begin(), bytes.end(), b.begin() + offset);
}

// The packet of a default object, built from the layout: every byte not listed is 0.
Bytes defaultPacket()
{
    Bytes b(460, 0);
    for (int i = 0; i < 3; ++i) {
        // Byte 0 is the number of fundamentals, so the 48-byte records start at 1, 49 and 97 and
        // the last one ends at byte 144. All three are present although the default count is 0.
        const int f = 1 + 48 * i;
        put(b, f + 4, {0x00, 0x01});  // HarmSel
        put(b, f + 8, {0x01});  // DetFilter
        put(b, f + 12, {0x40, 0x20, 0x00, 0x00});  // vNoiseLevel 2.5
        put(b, f + 16, {0x3C, 0xF5, 0xC2, 0x8F});  // iNoiseLevel 0.03
        put(b, f + 20, {0x01});  // viTrackSel
        put(b, f + 28, {0x01});  // TrackingMode
    }
    put(b, 145, {0x00, 0x00, 0x03, 0xE8});  // PulseSyncDelay 1000
    put(b, 149, {0x00, 0x00, 0x00, 0x02});  // DataUpdateRate 2
    put(b, 154, {0x00, 0x14});  // AvgChangePerc 20
    for (int i = 0; i < 10; ++i) {
        // Ten segment records of 20 bytes start at 158, 178 and so on up to 338, and end just
        // before the state count at 358.
        const int s = 158 + 20 * i;
        put(b, s + 12, {0x42, 0x48, 0x00, 0x00});  // Z0 50.0
        put(b, s + 16, {0x3F, 0x80, 0x00, 0x00});  // Vp 1.0
    }
    put(b, 358, {0x01});  // one state
    put(b, 359, {0x00, 0x00, 0x27, 0x10});  // PulsePeriod 10000
    for (int i = 0; i < 4; ++i) {
        // Four state records of 20 bytes fill bytes 363 to 442. All four carry default times
        // although the state count is 1.
        const int s = 363 + 20 * i;
        put(b, s + 0, {0x00, 0x00, 0x03, 0xE8});  // TrkStateDelay
        put(b, s + 4, {0x00, 0x00, 0x03, 0xE8});  // TrkStateDur
        put(b, s + 12, {0x00, 0x00, 0x03, 0xE8});  // DetStateDelay
        put(b, s + 16, {0x00, 0x00, 0x03, 0xE8});  // DetStateDur
    }
    return b;
}

// Serialises into a buffer that holds stale bytes, so reserved bytes that are not cleared show up.
Bytes serializeDirty(StdCfgObj& obj, uint8_t stale = 0xA5)
{
    Bytes b(460, stale);
    // The returned length is the whole packet with its reserved tail, unlike deserialize, which
    // returns 451.
    EXPECT_EQ(460, obj.serialize(b.data(), static_cast<int>(b.size())));
    return b;
}

// Names the first differing byte, which is easier to use than two dumps of 460 numbers. A size
// difference is reported only when the shared part agrees, and equal packets give an empty text.
std::string firstDifference(const Bytes& expected, const Bytes& actual)
{
    for (size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
        if (expected[i] != actual[i]) {
            return "offset " + std::to_string(i) + ": expected " + std::to_string(expected[i]) + ", got " +
                   std::to_string(actual[i]);
        }
    }
    return expected.size() == actual.size() ? "" : "sizes differ";
}

// The counts lie within their limits and each single-byte code fits in one byte, so this
// configuration survives a round trip unchanged. Negative delays and a frequency of 4000000000,
// which is above the signed 32-bit maximum, exercise both signed and unsigned fields.
StdCfgAttr sampleAttr()
{
    StdCfgAttr a;
    a.NumFundamentals = 2;
    a.Fundamentals[0].Freq = 13560000;
    a.Fundamentals[0].HarmSel = 0x13;
    a.Fundamentals[0].IMF2 = 2;
    a.Fundamentals[0].IMSel = 2;
    a.Fundamentals[0].DetFilter = 3;
    a.Fundamentals[0].vNoiseLevel = 1.25f;
    a.Fundamentals[0].iNoiseLevel = -0.5f;
    a.Fundamentals[0].viTrackSel = 2;
    a.Fundamentals[0].MeasMode = 2;
    a.Fundamentals[0].TrackingMode = 0;
    a.Fundamentals[0].StateFreq[0] = 13560000;
    a.Fundamentals[0].StateFreq[3] = 4000000000u;
    a.Fundamentals[1].Freq = 2000000;
    a.PulseSyncDelay = -7;
    a.DataUpdateRate = 250;
    a.AvgWindow = 5;
    a.AvgChangePerc = 65535;
    a.DeembedOpts = 0x81;
    a.NumDeembedSegs = 3;
    a.DeembedSegs[2].Len = 12.5f;
    a.DeembedSegs[2].Loss = 0.001f;
    a.NumStates = 4;
    a.PulsePeriod = 123456;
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

// Another serialisable class, to show that copy and equals refuse a stranger.
class OtherObj : public MCObject {
public:
    // These stubs just make the class concrete. Its type is what matters to the tests.
    int serialize(uint8_t*, int) override { return 0; }
    int deserialize(const uint8_t*, int) override { return 0; }
    int size() override { return 0; }
    void setDefaults() override {}
    bool isValid() override { return true; }
    void copy(const MCObject&) override {}
    bool equals(const MCObject&) override { return false; }
};

}  // namespace

TEST(StdCfgPacket, DefaultObjectBytes)
{
    StdCfgObj obj;
    EXPECT_EQ(460, obj.size());
    const Bytes actual = serializeDirty(obj);
    const Bytes expected = defaultPacket();
    EXPECT_EQ(expected, actual) << firstDifference(expected, actual);
}

TEST(StdCfgPacket, ReservedBytesAreZeroWhateverTheBufferHeld)
{
    StdCfgObj obj(sampleAttr());
    // A zero-filled buffer alone would pass even if the reserved bytes were skipped, so non-zero
    // fillers are tried as well.
    for (uint8_t stale : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x5A}}) {
        const Bytes b = serializeDirty(obj, stale);
        for (int i = 451; i < 460; ++i) {
            EXPECT_EQ(0, b[i]) << "tail offset " << i;
        }
        for (int f = 0; f < 3; ++f) {
            // The gaps are the three bytes that pad each single-byte code to four: DetFilter at 8
            // is followed by 9 to 11, viTrackSel at 20 by 21 to 23, and likewise after 24 and 28.
            for (int gap : {9, 10, 11, 21, 22, 23, 25, 26, 27, 29, 30, 31}) {
                EXPECT_EQ(0, b[1 + 48 * f + gap]) << "fundamental " << f << " offset " << gap;
            }
        }
    }
}

TEST(StdCfgPacket, ShortOrNullBuffersAreRefused)
{
    StdCfgObj obj(sampleAttr());
    Bytes buf(460, 0xEE);
    EXPECT_EQ(0, obj.serialize(buf.data(), 459));
    // A refused write must leave the caller's buffer as it was, with no partial packet in it.
    EXPECT_EQ(Bytes(460, 0xEE), buf);
    EXPECT_EQ(0, obj.serialize(nullptr, 460));

    const Bytes packet = defaultPacket();
    // The capture has to be open before the refused calls and is closed by the matching
    // GetCapturedStdout below.
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, obj.deserialize(packet.data(), 459));
    EXPECT_EQ(0, obj.deserialize(nullptr, 460));
    // A library never writes to standard output.
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    // Compared with a fresh copy of the same settings to show that refused reads changed nothing.
    StdCfgObj unchanged(sampleAttr());
    EXPECT_TRUE(obj.equals(unchanged));

    uint8_t block[200] = {};
    // The block sizes are 3 * 48 = 144 and 10 * 20 = 200 bytes, so 143 and 199 are each one byte
    // short.
    EXPECT_EQ(0, obj.writeFundamentals(block, 143));
    EXPECT_EQ(0, obj.readFundamentals(block, 143));
    EXPECT_EQ(0, obj.writeDeembedSegs(block, 199));
    EXPECT_EQ(0, obj.readDeembedSegs(block, 199));
    EXPECT_EQ(0, obj.readDeembedSegs(nullptr, 200));
    EXPECT_TRUE(obj.equals(unchanged));
}

// Out-of-range counts and codes in a packet are limited on reading; written back, the packet carries the
// limited values and zero reserved bytes.
TEST(StdCfgPacket, ClampCasesRoundTrip)
{
    // The first four numbers in a row's expectations are the counts the getters must return after
    // reading. In the second row 5, 9, 200 and 7 become 3, 7, 10 and 4. An empty out list means
    // that the packet written back equals the default one.
    const struct {
        const char* name;
        std::vector<Span> in;  // changes to the default packet
        std::vector<Span> out;  // changes to the default packet after reading and writing
        int numFunds;
        int avgWindow;
        int numSegs;
        int numStates;
    } cases[] = {
        {"defaults", {}, {}, 0, 0, 0, 1},
        {"all counts above their limits",
         {{0, {5}}, {153, {9}}, {157, {200}}, {358, {7}}},
         {{0, {3}}, {153, {7}}, {157, {10}}, {358, {4}}},
         3,
         7,
         10,
         4},
        {"limits themselves",
         {{0, {3}}, {153, {7}}, {157, {10}}, {358, {4}}},
         {{0, {3}}, {153, {7}}, {157, {10}}, {358, {4}}},
         3,
         7,
         10,
         4},
        {"IMF2 and IMSel limited to 3", {{0, {1}}, {1 + 6, {9, 6}}}, {{0, {1}}, {1 + 6, {3, 3}}}, 1, 0, 0, 1},
        {"reserved bytes dropped",
         {{1 + 9, {0xFF, 0xFF, 0xFF}}, {1 + 48 + 29, {0x12, 0x34, 0x56}}, {451, {1, 2, 3, 4, 5, 6, 7, 8, 9}}},
         {},
         0,
         0,
         0,
         1},
        {"single-byte codes widen unsigned",
         {{0, {1}}, {1 + 8, {0xFE}}, {1 + 24, {0x80}}},
         {{0, {1}}, {1 + 8, {0xFE}}, {1 + 24, {0x80}}},
         1,
         0,
         0,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes in = defaultPacket();
        for (const Span& s : c.in) {
            put(in, s.offset, s.bytes);
        }
        StdCfgObj obj;
        // The result counts the 451 bytes that carry data. The nine reserved bytes after them are
        // not counted, yet a buffer of 459 is refused.
        EXPECT_EQ(451, obj.deserialize(in.data(), static_cast<int>(in.size())));
        EXPECT_EQ(c.numFunds, obj.getNumFundamentals());
        EXPECT_EQ(c.avgWindow, obj.getAvgWindow());
        EXPECT_EQ(c.numSegs, obj.getNumDeembedSegs());
        EXPECT_EQ(c.numStates, obj.getNumStates());

        Bytes expected = defaultPacket();
        for (const Span& s : c.out) {
            put(expected, s.offset, s.bytes);
        }
        // Serialising the object just read shows that the limited values were stored, not merely
        // returned by the getters.
        const Bytes actual = serializeDirty(obj);
        EXPECT_EQ(expected, actual) << firstDifference(expected, actual);
    }
}

TEST(StdCfgPacket, FullConfigurationRoundTrip)
{
    StdCfgObj a(sampleAttr());
    const Bytes first = serializeDirty(a);

    // Spot checks of the layout.
    EXPECT_EQ(2, first[0]);
    EXPECT_EQ((Bytes{0x00, 0xCE, 0xE8, 0xC0}), Bytes(first.begin() + 1, first.begin() + 5));  // 13560000
    EXPECT_EQ((Bytes{0x00, 0x13, 0x02, 0x02, 0x03}), Bytes(first.begin() + 5, first.begin() + 10));
    EXPECT_EQ((Bytes{0xEE, 0x6B, 0x28, 0x00}), Bytes(first.begin() + 45, first.begin() + 49));  // 4000000000
    EXPECT_EQ((Bytes{0xFF, 0xFF, 0xFF, 0xF9}), Bytes(first.begin() + 145, first.begin() + 149));  // -7
    // Bytes 153 to 157 hold AvgWindow 5, AvgChangePerc 65535 in two bytes, DeembedOpts 0x81 and
    // the segment count 3.
    EXPECT_EQ((Bytes{0x05, 0xFF, 0xFF, 0x81, 0x03}), Bytes(first.begin() + 153, first.begin() + 158));
    // Segment 2 starts at 158 + 2 * 20 = 198 and its Len lies 8 bytes in; 12.5 as a 32-bit float
    // is 0x41480000.
    EXPECT_EQ((Bytes{0x41, 0x48, 0x00, 0x00}),
              Bytes(first.begin() + 158 + 40 + 8, first.begin() + 158 + 40 + 12));
    EXPECT_EQ((Bytes{0x00, 0x00, 0x00, 0x09}), Bytes(first.begin() + 447, first.begin() + 451));

    StdCfgObj b;
    EXPECT_EQ(451, b.deserialize(first.data(), 460));
    EXPECT_TRUE(b.equals(a));
    EXPECT_TRUE(a.equals(b));
    // Comparing bytes goes further than equals, which leaves out records beyond the counts.
    EXPECT_EQ(first, serializeDirty(b));
}

TEST(StdCfgPacket, OnlyTheLowByteOfSingleByteCodesTravels)
{
    StdCfgAttr attr = sampleAttr();
    // 0x101 is written as its low byte 0x01 and reads back as 1, so the copy is no longer equal to
    // its source.
    attr.Fundamentals[0].DetFilter = 0x101;
    StdCfgObj a(attr);
    const Bytes packet = serializeDirty(a);
    StdCfgObj b;
    b.deserialize(packet.data(), 460);
    EXPECT_EQ(1, b.getFundamentalPtr(0)->DetFilter);
    EXPECT_FALSE(b.equals(a));
}

TEST(StdCfgPacket, BlocksMoveAllRecordsWhateverTheCount)
{
    StdCfgAttr attr = sampleAttr();
    attr.NumFundamentals = 1;
    attr.NumDeembedSegs = 0;
    StdCfgObj src;
    src.setAttr(attr);
    StdFundamental third;
    third.Freq = 777;
    // The count is raised to 3 while record 2 is filled and then put back to 1, which leaves a
    // filled record beyond the count.
    src.setNumFundamentals(3);
    EXPECT_TRUE(src.setFundamental(third, 2));
    src.setNumFundamentals(1);
    StdDeembedSeg tenth;
    tenth.Len = 3.0f;
    // Accepted with a segment count of 0: the index is checked against the ten slots, not against
    // the count.
    EXPECT_TRUE(src.setDeembedSeg(tenth, 9));

    std::array<uint8_t, 200> block{};
    EXPECT_EQ(144, src.writeFundamentals(block.data(), 144));
    StdCfgObj dst;
    EXPECT_EQ(144, dst.readFundamentals(block.data(), 144));
    // Reading the block fills the records but brings no count with it, so the test sets the count
    // itself before looking at record 2.
    dst.setNumFundamentals(3);
    EXPECT_EQ(777u, dst.getFundamentalFreq(2));
    EXPECT_EQ(0, dst.getNumDeembedSegs());

    // Reuses the buffer that held the fundamentals, so dst had to read those first.
    EXPECT_EQ(200, src.writeDeembedSegs(block.data(), 200));
    EXPECT_EQ(200, dst.readDeembedSegs(block.data(), 200));
    StdDeembedSeg seg;
    EXPECT_TRUE(dst.getDeembedSeg(seg, 9));
    EXPECT_EQ(3.0f, seg.Len);
}

TEST(StdCfgObject, DefaultsAndValidity)
{
    StdCfgObj obj;
    // A default object has no fundamental and is not valid. Adding one makes it valid, and
    // setDefaults takes it away again.
    EXPECT_FALSE(obj.isValid());
    EXPECT_EQ(0, obj.getNumFundamentals());
    EXPECT_EQ(1, obj.getNumStates());
    EXPECT_EQ(10000, obj.getPulsePeriod());
    EXPECT_EQ(1000, obj.getPulseSyncDelay());
    EXPECT_EQ(2, obj.getDataUpdateRate());
    EXPECT_EQ(20, obj.getAvgChangePerc());
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(1000, obj.getTrkStateDelay(s));
        EXPECT_EQ(1000, obj.getDetStateDelay(s));
    }
    EXPECT_TRUE(obj.addFundamental(StdFundamental{}));
    EXPECT_TRUE(obj.isValid());
    obj.setDefaults();
    EXPECT_FALSE(obj.isValid());
}

TEST(StdCfgObject, SettersLimitCounts)
{
    // Each setter limits to its own range, with 0 as the lower end: a value of 4 gives 3
    // fundamentals, 4 segments, 4 states and window 4. A state count of 0 is accepted although the
    // default is 1.
    const struct {
        int value;
        int funds;
        int segs;
        int states;
        int window;
    } cases[] = {{-1, 0, 0, 0, 0}, {0, 0, 0, 0, 0},   {3, 3, 3, 3, 3},   {4, 3, 4, 4, 4},
                 {9, 3, 9, 4, 7},  {12, 3, 10, 4, 7}, {300, 3, 10, 4, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        StdCfgObj obj;
        obj.setNumFundamentals(c.value);
        obj.setNumDeembedSegs(c.value);
        obj.setNumStates(c.value);
        obj.setAvgWindow(c.value);
        EXPECT_EQ(c.funds, obj.getNumFundamentals());
        EXPECT_EQ(c.segs, obj.getNumDeembedSegs());
        EXPECT_EQ(c.states, obj.getNumStates());
        EXPECT_EQ(c.window, obj.getAvgWindow());
    }
}

TEST(StdCfgObject, SetAttrLimitsEveryCount)
{
    StdCfgAttr attr = sampleAttr();
    attr.NumFundamentals = 7;
    attr.NumDeembedSegs = 12;
    attr.NumStates = 9;
    attr.AvgWindow = 200;
    StdCfgObj obj(attr);
    EXPECT_EQ(3, obj.getNumFundamentals());
    EXPECT_EQ(10, obj.getNumDeembedSegs());
    EXPECT_EQ(4, obj.getNumStates());
    EXPECT_EQ(7, obj.getAvgWindow());
    // The window setting is an exponent: 200 was limited to 7, and 2 to the power 7 is 128.
    EXPECT_EQ(128, obj.getAvgWindowSize());

    // Copies go through setAttr too.
    StdCfgObj copy(obj);
    EXPECT_EQ(4, copy.getNumStates());
    EXPECT_TRUE(copy.equals(obj));

    StdCfgAttr out;
    obj.getAttr(out);
    EXPECT_EQ(4, out.NumStates);
    EXPECT_EQ(3, out.NumFundamentals);
}

TEST(StdCfgObject, GetAttrClearsRecordsBeyondTheCounts)
{
    StdCfgObj obj(sampleAttr());
    // Starts out filled, with 99 in two records beyond the counts, so that anything getAttr leaves
    // alone would show.
    StdCfgAttr out = sampleAttr();
    out.Fundamentals[2].Freq = 99;
    out.DeembedSegs[5].Z0 = 99.0f;
    obj.getAttr(out);
    EXPECT_EQ(0u, out.Fundamentals[2].Freq);
    // Cleared means zero here, not the default: HarmSel would be 1 and Z0 would be 50 in a default
    // record.
    EXPECT_EQ(0, out.Fundamentals[2].HarmSel);
    EXPECT_EQ(0.0f, out.DeembedSegs[5].Z0);
    EXPECT_EQ(2000000u, out.Fundamentals[1].Freq);
    EXPECT_EQ(12.5f, out.DeembedSegs[2].Len);
}

TEST(StdCfgObject, FundamentalAccessors)
{
    StdCfgObj obj;
    StdFundamental f;
    f.Freq = 1000000;
    for (int i = 0; i < 3; ++i) {
        f.Freq = 1000000 * (i + 1);
        EXPECT_TRUE(obj.addFundamental(f));
    }
    f.Freq = 9;
    // All three slots are taken, so a fourth is refused and the stored ones stay as they are.
    EXPECT_FALSE(obj.addFundamental(f));
    EXPECT_EQ(3, obj.getNumFundamentals());
    EXPECT_EQ(3000000u, obj.getFundamentalFreq(2));

    EXPECT_EQ(1, obj.findFundamental(2000000));
    EXPECT_EQ(-1, obj.findFundamental(5));
    obj.getFundamentalPtr(0)->Freq = 0;
    // Record 0 now has frequency 0, yet a search for 0 finds nothing, so an unset record is not
    // mistaken for a match.
    EXPECT_EQ(-1, obj.findFundamental(0));

    StdFundamental out;
    EXPECT_FALSE(obj.getFundamental(out, 3));
    EXPECT_FALSE(obj.getFundamental(out, -1));
    EXPECT_FALSE(obj.setFundamental(f, 3));
    EXPECT_EQ(nullptr, obj.getFundamentalPtr(3));
    EXPECT_EQ(0u, obj.getFundamentalFreq(-1));

    StdFundamental arr[5];
    // Copies as many as both the count and the array allow: 2 of 3 into room for two, 3 into room
    // for five.
    EXPECT_EQ(2, obj.getFundamentals(arr, 2));
    EXPECT_EQ(3, obj.getFundamentals(arr, 5));
    EXPECT_EQ(0, obj.getFundamentals(nullptr, 5));
    EXPECT_EQ(3, obj.setFundamentals(arr, 5));
    // A null source returns 0 and leaves the stored count at 3.
    EXPECT_EQ(0, obj.setFundamentals(nullptr, 2));
    EXPECT_EQ(3, obj.getNumFundamentals());

    obj.clearFundamentals();
    EXPECT_EQ(0, obj.getNumFundamentals());
    // Raising the count again exposes the cleared record, which holds default values (HarmSel 1)
    // rather than zeros.
    obj.setNumFundamentals(3);
    EXPECT_EQ(0u, obj.getFundamentalPtr(2)->Freq);
    EXPECT_EQ(1, obj.getFundamentalPtr(2)->HarmSel);
}

TEST(StdCfgObject, DeembedAccessors)
{
    StdCfgObj obj;
    StdDeembedSeg segs[12];
    for (int i = 0; i < 12; ++i) {
        segs[i].Len = static_cast<float>(i);
    }
    EXPECT_EQ(10, obj.setDeembedSegs(segs, 12));
    EXPECT_EQ(10, obj.getNumDeembedSegs());
    // A null source returns 10 here, where setFundamentals returns 0, and the stored segments
    // remain: slot 9 still has Len 9.
    EXPECT_EQ(10, obj.setDeembedSegs(nullptr, 12));
    StdDeembedSeg seg;
    EXPECT_TRUE(obj.getDeembedSeg(seg, 9));
    EXPECT_EQ(9.0f, seg.Len);
    EXPECT_FALSE(obj.getDeembedSeg(seg, 10));
    EXPECT_FALSE(obj.setDeembedSeg(seg, -1));

    obj.setDeembedEnabled(true);
    obj.setDeembedDirection(true);
    // Both flags share one options value, which is 0x81 with both on. Switching one off must leave
    // the other alone.
    EXPECT_EQ(0x81, obj.getDeembedOpts());
    obj.setDeembedEnabled(false);
    EXPECT_FALSE(obj.isDeembedEnabled());
    EXPECT_TRUE(obj.getDeembedDirection());

    obj.resetDeembed();
    EXPECT_EQ(0, obj.getDeembedOpts());
    EXPECT_EQ(0, obj.getNumDeembedSegs());
    // Slot 9 can be read although the count is now 0, and it shows the default segment with Z0 50.
    EXPECT_TRUE(obj.getDeembedSeg(seg, 9));
    EXPECT_EQ(0.0f, seg.Len);
    EXPECT_EQ(50.0f, seg.Z0);
}

TEST(StdCfgObject, StateIndexesAreChecked)
{
    StdCfgObj obj;
    using Setter = bool (StdCfgObj::*)(int, int32_t);
    using Getter = int32_t (StdCfgObj::*)(int) const;
    // Pairs of member pointers let one loop put the five per-state arrays through the same index
    // checks.
    const struct {
        Setter set;
        Getter get;
    } accessors[] = {{&StdCfgObj::setTrkStateDelay, &StdCfgObj::getTrkStateDelay},
                     {&StdCfgObj::setTrkStateDur, &StdCfgObj::getTrkStateDur},
                     {&StdCfgObj::setTrkStateNumFrames, &StdCfgObj::getTrkStateNumFrames},
                     {&StdCfgObj::setDetStateDelay, &StdCfgObj::getDetStateDelay},
                     {&StdCfgObj::setDetStateDur, &StdCfgObj::getDetStateDur}};
    for (const auto& a : accessors) {
        for (int s = 0; s < 4; ++s) {
            // All four states can be set although the state count is still 1, so the limit is the
            // array size.
            EXPECT_TRUE((obj.*a.set)(s, 40 + s));
            EXPECT_EQ(40 + s, (obj.*a.get)(s));
        }
        for (int s : {-1, 4, 1000}) {
            EXPECT_FALSE((obj.*a.set)(s, 7)) << "state " << s;
            // A refused index reads as 0, which is also a possible stored value, so the getter
            // alone does not reveal a bad index.
            EXPECT_EQ(0, (obj.*a.get)(s)) << "state " << s;
        }
    }
    // Nothing else was touched by the refused calls.
    EXPECT_EQ(10000, obj.getPulsePeriod());
    EXPECT_EQ(1, obj.getNumStates());
}

TEST(StdCfgObject, EqualityAndCopy)
{
    StdCfgObj a(sampleAttr());
    StdCfgObj b(sampleAttr());
    EXPECT_TRUE(a.equals(a));
    EXPECT_TRUE(a.equals(b));

    // Changes the last state frequency of a record that is within the count, and checks both
    // directions so that equals is shown to be symmetric.
    b.getFundamentalPtr(0)->StateFreq[3] = 1;
    EXPECT_FALSE(a.equals(b));
    EXPECT_FALSE(b.equals(a));

    // Records beyond the counts take no part.
    StdCfgObj c(sampleAttr());
    StdCfgObj d(sampleAttr());
    // The count is raised to reach record 2 and lowered again, leaving 42 in a record that equals
    // must ignore.
    d.setNumFundamentals(3);
    d.getFundamentalPtr(2)->Freq = 42;
    d.setNumFundamentals(2);
    EXPECT_TRUE(c.equals(d));

    a.copy(b);
    EXPECT_TRUE(a.equals(b));
    a.assign(c);
    EXPECT_TRUE(a.equals(c));
    // Assigning an object to itself must leave its contents intact.
    const StdCfgObj& self = a;
    a = self;
    EXPECT_TRUE(a.equals(c));

    OtherObj stranger;
    // An object of another class is ignored by copy, so a still equals c afterwards.
    a.copy(stranger);
    EXPECT_TRUE(a.equals(c));
    EXPECT_FALSE(a.equals(stranger));
}
