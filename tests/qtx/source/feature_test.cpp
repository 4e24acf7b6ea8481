/*
 * Checks a named feature with one integer and one float in its packet form: the name with its NUL,
 * then both values big-endian, so the length is the name length plus 9. Packets are written, read
 * back and compared, then damaged and overlong input is tried, and last come equality and the name
 * getters. A refused packet empties the object, but a null pointer leaves it as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "cfgobj_test_support.h"
#include "qtx/source/FeatureObj.h"

using namespace cfgtest;

namespace {

FeatureObj makeFeature(const char* name, uint32_t intValue, float floatValue)
{
    FeatureAttr a;
    // strncpy pads a short name with zeros. A name of NAME_SIZE - 1 characters or more would rely
    // on the last byte of a new FeatureAttr already being zero.
    std::strncpy(a.name, name, FeatureAttr::NAME_SIZE - 1);
    a.intValue = intValue;
    a.floatValue = floatValue;
    return FeatureObj(a);
}

TEST(FeatureObjPacket, WritesNameAndValues)
{
    const struct {
        FeatureObj obj;
        const char* expected;
    } cases[] = {
        {FeatureObj(), "00 | 00 00 00 00 | 00 00 00 00"},
        {makeFeature("X", 7, 2.5f), "58 00 | 00 00 00 07 | 40 20 00 00"},
        {makeFeature("MaxFreq", 0xFFFFFFFF, 253000000.0f),
         "4D 61 78 46 72 65 71 00 | FF FF FF FF | 4D 71 47 94"},
    };
    for (auto c : cases) {
        const Bytes expected = bytes(c.expected);
        EXPECT_EQ(c.obj.size(), static_cast<int>(expected.size()));
        EXPECT_EQ(packetOf(c.obj), hex(expected));
        FeatureObj back;
        EXPECT_EQ(back.deserialize(expected.data(), static_cast<int>(expected.size())),
                  static_cast<int>(expected.size()));
        EXPECT_TRUE(back.equals(c.obj));

        // With one byte too few, serialize returns 0, and the 0xEE fill shows that no part of the
        // packet was written.
        auto [written, buf] = serializeInto(c.obj, static_cast<int>(expected.size()) - 1);
        EXPECT_EQ(written, 0);
        EXPECT_EQ(hex(buf), hex(Bytes(expected.size() - 1, 0xEE)));
    }
}

TEST(FeatureObjPacket, ReadsOrRefusesEachForm)
{
    const struct {
        const char* name;
        const char* in;
        int result;
        const char* featureName;
        uint32_t intValue;
    } cases[] = {
        {"empty name, 9 bytes", "00 | 00 00 00 05 | 3F C0 00 00", 9, "", 5},
        {"8 bytes", "00 | 00 00 00 05 | 3F C0 00", 0, "", 0},
        {"trailing bytes are left", "41 42 00 | 00 00 00 05 | 3F C0 00 00 | 99 99", 11, "AB", 5},
        {"a name without its NUL", "41 42 43 44 45 46 47 48 49 4A", 0, "", 0},
        {"values cut short after the name", "41 42 43 44 45 46 47 48 00 | 00 00 00 05", 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FeatureObj obj = makeFeature("Old", 3, 1.0f);
        const Bytes in = bytes(c.in);
        EXPECT_EQ(obj.deserialize(in.data(), static_cast<int>(in.size())), c.result);
        EXPECT_EQ(std::string(obj.getName()), c.featureName);
        EXPECT_EQ(obj.getIntValue(), c.intValue);
        // Both accepted packets carry 1.5, and a refused one leaves 0, not the earlier 1.0.
        EXPECT_EQ(obj.getFloatValue(), c.result > 0 ? 1.5f : 0.0f);
    }
    FeatureObj obj = makeFeature("Old", 3, 1.0f);
    EXPECT_EQ(obj.deserialize(nullptr, 20), 0);
    EXPECT_EQ(std::string(obj.getName()), "Old");
}

TEST(FeatureObjPacket, CutsALongNameToItsField)
{
    // 60 letters, the NUL and 8 value bytes make 69 consumed, so the values are found after the
    // full name although 47 characters are kept. Writing the object again takes 47 + 9 = 56.
    Bytes in(60, 0x4E);
    in.insert(in.end(), {0, 0, 0, 0, 1, 0x3F, 0x80, 0, 0});
    FeatureObj obj;
    EXPECT_EQ(obj.deserialize(in.data(), static_cast<int>(in.size())), 69);
    EXPECT_EQ(std::strlen(obj.getName()), 47u);
    EXPECT_EQ(obj.getIntValue(), 1u);
    EXPECT_EQ(obj.getFloatValue(), 1.0f);
    EXPECT_EQ(obj.size(), 56);
}

TEST(FeatureObjFields, ValidityEqualityAndNameCopies)
{
    EXPECT_FALSE(FeatureObj().isValid());
    FeatureObj x = makeFeature("X", 7, 2.5f);
    EXPECT_TRUE(x.isValid());

    FeatureObj y;
    y.copy(x);
    EXPECT_TRUE(y.equals(x));
    EXPECT_FALSE(y != x);
    FeatureObj z(x);
    EXPECT_TRUE(z.equals(x));
    EXPECT_FALSE(makeFeature("Y", 7, 2.5f).equals(x));
    EXPECT_FALSE(makeFeature("X", 8, 2.5f).equals(x));
    FeatureObj nan = makeFeature("X", 7, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(nan.equals(makeFeature("X", 7, std::numeric_limits<float>::quiet_NaN())));
    // NaN is unequal to itself, so two such objects differ, but an object compared with itself
    // must still be equal.
    EXPECT_TRUE(nan.equals(nan));

    FeatureObj named = makeFeature("Feature", 0, 0.0f);
    char buf[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(named.getName(buf, 5), buf);
    // The explicit length of 5 brings the NUL into the comparison: four characters fit before it.
    EXPECT_EQ(std::string(buf, 5), std::string("Feat\0", 5));
    FeatureAttr out;
    named.getAttr(out);
    EXPECT_EQ(std::string(out.name), "Feature");
}

}  // namespace
