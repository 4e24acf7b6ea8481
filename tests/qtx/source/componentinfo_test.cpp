/*
 * Tests ComponentInfoObj, which holds three texts, three 32-bit values and an array of 20-byte
 * segments, through its packet form and its copies. The packet has no fixed length because texts
 * end at their NUL and a count byte says how many segments follow. Since the segments live on the
 * heap, the tests also check that each object has its own array. Attribute records made by
 * makeAttr belong to the test, which gives their array back through releaseInfo.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cfgobj_test_support.h"
#include "qtx/source/ComponentInfoObj.h"

using namespace cfgtest;

namespace {

// The texts "A", "BC" and "", the values 1, 2 and 3, then the count 2 and its segments: 2 + 3 + 1
// + 12 + 1 + 40 = 59 bytes.
const char TWO_SEGMENTS[] = "41 00 | 42 43 00 | 00 | 00 00 00 01 | 00 00 00 02 | 00 00 00 03 | 02 | "
                            "3F 80 00 00 00 00 00 00 40 00 00 00 42 48 00 00 3F 80 00 00 | "
                            "00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05";

// The caller owns the segment array and must pass the record to releaseInfo. With no segments the
// pointer is null and there is nothing to free.
ComponentInfoAttr makeAttr(int numSegs)
{
    ComponentInfoAttr a;
    std::strcpy(a.text1, "A");
    std::strcpy(a.text2, "BC");
    a.value1 = 1;
    a.value2 = 2;
    a.value3 = 3;
    a.numSegs = static_cast<uint8_t>(numSegs);
    a.segs = numSegs > 0 ? new ComponentSegRec[numSegs] : nullptr;
    for (int i = 0; i < numSegs; ++i) {
        for (int k = 0; k < 5; ++k) {
            // Word k of segment i is 100 * i + k, so the last word of the second segment is 104.
            a.segs[i].raw[k] = static_cast<uint32_t>(100 * i + k);
        }
    }
    return a;
}

TEST(ComponentInfoObjPacket, DefaultObjectIsSixteenBytes)
{
    ComponentInfoObj obj;
    EXPECT_EQ(obj.size(), 16);
    EXPECT_EQ(packetOf(obj), hex(bytes("00 00 00 | 00 00 00 00 | 00 00 00 00 | 00 00 00 00 | 00")));
    EXPECT_EQ(obj.getNumSegs(), 0);
}

TEST(ComponentInfoObjPacket, WritesTextsValuesAndSegments)
{
    ComponentInfoObj obj;
    const Bytes in = bytes(TWO_SEGMENTS);
    ASSERT_EQ(in.size(), 59u);
    ASSERT_EQ(obj.deserialize(in.data(), static_cast<int>(in.size())), 59);
    EXPECT_EQ(obj.size(), 59);
    EXPECT_EQ(packetOf(obj), hex(in));
    ComponentSegRec seg;
    ASSERT_TRUE(obj.getSeg(0, seg));
    // param reads a raw word as a float: 3F 80 00 00 is 1.0, 40 00 00 00 is 2.0 and 42 48 00 00 is
    // 50.0.
    EXPECT_EQ(seg.param(0), 1.0f);
    EXPECT_EQ(seg.param(2), 2.0f);
    EXPECT_EQ(seg.param(3), 50.0f);
    EXPECT_FALSE(obj.getSeg(2, seg));

    auto [written, buf] = serializeInto(obj, 58);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(hex(buf), hex(Bytes(58, 0xEE)));
}

// result is the number of bytes the reader reports as used, with 0 for a refused packet.
struct ReadCase {
    const char* name;
    const char* in;
    int result;
    int numSegs;
    const char* text1;
};

TEST(ComponentInfoObjPacket, ReadsOrRefusesEachForm)
{
    // A packet needs 16 bytes, so 15 are refused although texts and values are complete. With 16
    // the count byte may be missing when the first text takes its place. If the count promises
    // more segments than there is room for, none is read and only the 16 bytes up to the count are
    // used. The last case passes the length check, but its texts leave 3 bytes for 12 bytes of
    // values.
    const ReadCase cases[] = {
        {"no count byte: no segments", "41 00 00 00 | 00 00 00 01 00 00 00 02 00 00 00 03", 16, 0, "A"},
        {"count 0 and trailing bytes", "41 00 00 00 | 00 00 00 01 00 00 00 02 00 00 00 03 | 00 | FF FF", 17,
         0, "A"},
        {"count 3 but room for 2: count consumed, no segments",
         "00 00 00 | 00 00 00 00 00 00 00 00 00 00 00 00 | 03 | "
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 | "
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         16, 0, ""},
        {"one segment",
         "00 00 00 | 00 00 00 00 00 00 00 00 00 00 00 00 | 01 | "
         "00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 | EE",
         36, 1, ""},
        {"15 bytes", "00 00 00 | 00 00 00 00 00 00 00 00 00 00 00 00", 0, 0, ""},
        {"a text without its NUL", "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50", 0, 0, ""},
        {"values cut short after the texts", "41 42 43 44 45 46 47 48 49 4A 00 00 00 | 00 00 00", 0, 0, ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with five segments, so old ones left behind by a read would show in the count.
        ComponentInfoAttr filled = makeAttr(5);
        ComponentInfoObj obj(filled);
        // The object copied the segments when it was built, so the record can go before the object
        // is used.
        ComponentInfoObj::releaseInfo(filled);
        const Bytes in = bytes(c.in);
        EXPECT_EQ(obj.deserialize(in.data(), static_cast<int>(in.size())), c.result);
        EXPECT_EQ(obj.getNumSegs(), c.numSegs);
        char text[8];
        EXPECT_EQ(std::string(obj.getText(1, text, sizeof text)), c.text1);
        if (c.result == 0) {
            // A refused packet leaves a default object, not the contents held before.
            EXPECT_TRUE(obj.equals(ComponentInfoObj()));
        }
    }
}

TEST(ComponentInfoObjPacket, CutsALongTextToItsField)
{
    // 200 letters for a field that keeps 127 and a NUL. The reader must skip the rest, or the
    // values 7, 8 and 9 would be read from the wrong place; the return value counts all the bytes.
    Bytes in(200, 0x41);
    in.push_back(0);
    in.insert(in.end(), {0x00, 0x00, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 9, 0});
    ComponentInfoObj obj;
    EXPECT_EQ(obj.deserialize(in.data(), static_cast<int>(in.size())), static_cast<int>(in.size()));
    EXPECT_EQ(std::strlen(obj.attr()->text1), 127u);
    EXPECT_EQ(obj.getValue(1), 7u);
    EXPECT_EQ(obj.getValue(3), 9u);
    // There are three values, numbered from 1; a number outside that range gives 0.
    EXPECT_EQ(obj.getValue(4), 0u);
    EXPECT_EQ(obj.size(), 127 + 1 + 1 + 1 + 13);
}

TEST(ComponentInfoObjCopy, CopiesOwnTheirSegmentArrays)
{
    ComponentInfoAttr two = makeAttr(2);
    ComponentInfoAttr five = makeAttr(5);
    ComponentInfoObj source(two);
    ComponentInfoObj dest(five);
    ComponentInfoObj::releaseInfo(two);
    ComponentInfoObj::releaseInfo(five);
    EXPECT_EQ(dest.getNumSegs(), 5);

    // Goes from five segments to two, so the old array cannot simply stay as it is.
    dest = source;
    EXPECT_EQ(dest.getNumSegs(), 2);
    // Different pointers with equal contents: a shared array would be changed through either
    // object and freed twice.
    EXPECT_NE(dest.attr()->segs, source.attr()->segs);
    EXPECT_TRUE(dest.equals(source));
    EXPECT_FALSE(dest != source);

    ComponentInfoObj constructed(source);
    source.setDefaults();
    EXPECT_EQ(constructed.getNumSegs(), 2);
    EXPECT_EQ(packetOf(constructed), packetOf(dest));
    EXPECT_FALSE(constructed.equals(source));

    ComponentInfoAttr out = makeAttr(2);
    ComponentSegRec* kept = out.segs;
    constructed.getInfo(out);
    // The record already has an array for two segments, so getInfo fills that one and the caller's
    // pointer stays valid.
    EXPECT_EQ(out.segs, kept);
    EXPECT_EQ(out.segs[1].raw[4], 104u);
    source.getInfo(out);
    // From an object without segments the record ends up with a null pointer and a count of 0, so
    // the pointer saved above must not be used after this.
    EXPECT_EQ(out.segs, nullptr);
    EXPECT_EQ(out.numSegs, 0);
    ComponentInfoObj::releaseInfo(out);

    // Changes the last word of the last segment, which equals finds only if it compares the arrays
    // to their end.
    constructed.attr()->segs[1].raw[4] = 9;
    EXPECT_FALSE(constructed.equals(dest));
    dest.copy(constructed);
    EXPECT_TRUE(dest.equals(constructed));
}

TEST(ComponentInfoObjFields, TextGettersAlwaysTerminate)
{
    ComponentInfoAttr a = makeAttr(0);
    std::strcpy(a.text3, "abcdefgh");
    ComponentInfoObj obj(a);
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(obj.getText(3, buf, 4), buf);
    // Room for 4 gives three characters and the NUL. The explicit length keeps the NUL in the
    // comparison.
    EXPECT_EQ(std::string(buf, 4), std::string("abc\0", 4));
    char wide[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    obj.getText(2, wide, 6);
    // The rest of the buffer is filled with zeros, not left with the old 'x' bytes.
    EXPECT_EQ(std::string(wide, 6), std::string("BC\0\0\0\0", 6));
    // There is no text 7, so the whole buffer is cleared and old text cannot be taken for a
    // result.
    obj.getText(7, wide, 6);
    EXPECT_EQ(std::string(wide, 6), std::string(6, '\0'));
    EXPECT_EQ(obj.getText(1, nullptr, 4), nullptr);
    buf[0] = 'x';
    // A size of 0 leaves no room even for the NUL, so nothing may be written.
    obj.getText(1, buf, 0);
    EXPECT_EQ(buf[0], 'x');
}

}  // namespace
