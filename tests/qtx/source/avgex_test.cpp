/*
 * Checks AvgExObj as a packet of five big-endian 32-bit words and as text properties. Enable flag,
 * mode and window size have property keys; the two reserved words travel only in packets and
 * attribute records, and equals ignores them. No value is limited, so odd numbers must come back
 * unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "cfgobj_test_support.h"
#include "common/util/Properties.h"
#include "qtx/source/AvgExObj.h"

using namespace cfgtest;

namespace {

TEST(AvgExObjPacket, ReadsAndWritesFiveWords)
{
    // The last case holds the extremes: a flag of 5 counts as enabled and is written back as 5, FF
    // FF FF FE is -2 as a signed mode, and 80 00 00 00 is the lowest 32-bit value.
    const struct {
        const char* name;
        const char* in;  // null: a default object
        const char* out;
        bool enabled;
        int32_t mode, winSize;
    } cases[] = {
        {"default", nullptr, "00 00 00 00 | 00 00 00 00 | 00 00 00 00 | 00 00 00 00 | 00 00 00 00", false, 0,
         0},
        {"fixed average of 8", "00 00 00 01 | 00 00 00 01 | 00 00 00 08 | 00 00 00 00 | 00 00 00 00",
         "00 00 00 01 | 00 00 00 01 | 00 00 00 08 | 00 00 00 00 | 00 00 00 00", true, 1, 8},
        {"no limits; reserved words carried",
         "00 00 00 05 | FF FF FF FE | 80 00 00 00 | DE AD BE EF | 01 02 03 04",
         "00 00 00 05 | FF FF FF FE | 80 00 00 00 | DE AD BE EF | 01 02 03 04", true, -2,
         static_cast<int32_t>(0x80000000u)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AvgExObj obj;
        if (c.in != nullptr) {
            const Bytes in = bytes(c.in);
            ASSERT_EQ(obj.deserialize(in.data(), static_cast<int>(in.size())), 20);
        }
        EXPECT_EQ(obj.size(), 20);
        EXPECT_EQ(packetOf(obj), hex(bytes(c.out)));
        EXPECT_EQ(obj.isEnabled(), c.enabled);
        EXPECT_EQ(obj.getMode(), c.mode);
        EXPECT_EQ(obj.getWinSize(), c.winSize);
    }
}

TEST(AvgExObjPacket, RefusesShortAndNullBuffers)
{
    AvgExObj obj;
    // Makes the object differ both from the defaults and from the packet below, so neither a reset
    // nor a partial read would go unnoticed.
    obj.setMode(1);
    const Bytes other = bytes("00 00 00 01 | 00 00 00 00 | 00 00 00 08 | 00 00 00 00 | 00 00 00 00");
    // 12 bytes cover the three words in use, but the reserved words are required too, so nothing
    // short of 20 will do.
    for (int len : {12, 19}) {
        EXPECT_EQ(obj.deserialize(other.data(), len), 0);
    }
    EXPECT_EQ(obj.deserialize(nullptr, 20), 0);
    EXPECT_FALSE(obj.isEnabled());
    EXPECT_EQ(obj.getMode(), 1);

    auto [written, buf] = serializeInto(obj, 19);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(hex(buf), hex(Bytes(19, 0xEE)));
    EXPECT_EQ(obj.serialize(nullptr, 20), 0);
}

TEST(AvgExObjCompare, ReservedWordsDoNotCount)
{
    AvgExAttr a;
    a.enabled = 1;
    a.mode = 1;
    a.winSize = 16;
    AvgExObj x(a);
    // x was built before this, so x and y now differ in the reserved words alone.
    a.reservedA = 7;
    a.reservedB = 9;
    AvgExObj y(a);
    EXPECT_TRUE(x.equals(y));
    y.setWinSize(32);
    EXPECT_FALSE(x.equals(y));

    // Assigning carries the reserved words along although equals does not look at them, so they
    // have to be read back one by one.
    AvgExObj z;
    z.assign(y);
    AvgExAttr out;
    z.getAttr(out);
    EXPECT_EQ(out.reservedA, 7u);
    EXPECT_EQ(out.reservedB, 9u);
    EXPECT_TRUE(AvgExObj(z).equals(y));
    z.setEnabled(false);
    EXPECT_FALSE(z.isEnabled());
    z.getAttr(out);
    EXPECT_EQ(out.enabled, 0);
    // The setter stores exactly 0 or 1; other non-zero flags come in through packets or records.
    z.setEnabled(true);
    z.getAttr(out);
    EXPECT_EQ(out.enabled, 1);
}

TEST(AvgExObjProps, DefaultKeysTextsAndConversions)
{
    Properties defaults;
    AvgExObj().setDefaultProps(&defaults);
    // The entries are compared as an ordered list, so the order in which the keys are written
    // counts as well.
    EXPECT_EQ(entries(defaults),
              (Entries{{"AvgEx.IsEnabled", "false"}, {"AvgEx.Mode", "0"}, {"AvgEx.WinSize", "0"}}));

    AvgExObj obj;
    const Bytes in = bytes("00 00 00 01 | 00 00 00 01 | 00 00 00 08 | 00 00 00 00 | 00 00 00 00");
    obj.deserialize(in.data(), 20);
    Properties props;
    obj.toProps(&props);
    EXPECT_EQ(entries(props),
              (Entries{{"AvgEx.IsEnabled", "true"}, {"AvgEx.Mode", "1"}, {"AvgEx.WinSize", "8"}}));

    AvgExObj loaded;
    loaded.fromProps(&props);
    EXPECT_TRUE(loaded.equals(obj));

    Properties empty;
    // An empty property set puts each compared field back to its default and wipes the values read
    // from the packet.
    obj.fromProps(&empty);
    EXPECT_TRUE(obj.equals(AvgExObj()));

    Properties odd;
    // The comparison is case-sensitive, so "TRUE" means off. The number reader takes a sign and
    // stops at the first non-digit, which makes 12 of "12abc".
    odd.setProperty("AvgEx.IsEnabled", "TRUE");
    odd.setProperty("AvgEx.Mode", "-3");
    odd.setProperty("AvgEx.WinSize", "12abc");
    obj.fromProps(&odd);
    EXPECT_FALSE(obj.isEnabled());
    EXPECT_EQ(obj.getMode(), -3);
    EXPECT_EQ(obj.getWinSize(), 12);
}

}  // namespace
