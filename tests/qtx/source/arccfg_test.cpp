/*
 * Checks the arc configuration in its two stored forms, a 36-byte packet of nine big-endian words
 * and a set of "Arc." text properties. The packet tests turn hex text into bytes, load an object
 * from them, compare what it writes back, and load that output again to prove the round trip. The
 * property tests do the same through a Properties object, partly under a comma locale. Between
 * them they show the power threshold being held to 0 to 3 by the setter, the attribute
 * constructor, the packet and the properties. The last test copies and compares through a subclass
 * to show that the virtual calls reach it.
 */
#include <gtest/gtest.h>

#include <string>

#include "cfgobj_test_support.h"
#include "common/util/Properties.h"
#include "qtx/source/ArcCfgObj.h"

using namespace cfgtest;

namespace {

// Words two to five are 100, 400, 50.0f and 5.0f, the floats as IEEE bit patterns (42 48 00 00 is
// 50). The eighth word is 1 because getAttenArcIgnore() defaults to 1.
const char ARC_DEFAULT_PACKET[] = "00 00 00 00 | 00 00 00 64 | 00 00 01 90 | 42 48 00 00 | 40 A0 00 00 | "
                                  "00 00 00 00 | 00 00 00 00 | 00 00 00 01 | 00 00 00 00";

TEST(ArcCfgObjPacket, ReadsLimitsAndWritesNineWords)
{
    const struct {
        const char* name;
        const char* in;  // null: a default object
        const char* out;
        // The value expected after loading, which differs from the sixth input word when that lies
        // outside 0 to 3: 7 gives 3 and -1 gives 0.
        int32_t pwrThreshold;
    } cases[] = {
        {"default", nullptr, ARC_DEFAULT_PACKET, 0},
        {"every field; the reference index at offset 24",
         "00 00 00 07 | 00 00 00 0A | 00 00 00 14 | 3F C0 00 00 | 40 20 00 00 | 00 00 00 02 | 00 00 00 05 | "
         "00 00 00 00 | 00 00 00 01",
         "00 00 00 07 | 00 00 00 0A | 00 00 00 14 | 3F C0 00 00 | 40 20 00 00 | 00 00 00 02 | 00 00 00 05 | "
         "00 00 00 00 | 00 00 00 01",
         2},
        {"power threshold 7 read as 3",
         "FF FF FF FF | 00 00 00 64 | 00 00 01 90 | 42 48 00 00 | 40 A0 00 00 | "
         "00 00 00 07 | 00 00 00 00 | 00 00 00 01 | 00 00 00 00",
         "FF FF FF FF | 00 00 00 64 | 00 00 01 90 | 42 48 00 00 | 40 A0 00 00 | 00 00 00 03 | 00 00 00 00 | "
         "00 00 00 01 | 00 00 00 00",
         3},
        {"negative power threshold read as 0",
         "00 00 00 01 | 00 00 00 64 | 00 00 01 90 | 42 48 00 00 | "
         "40 A0 00 00 | FF FF FF FF | 00 00 00 00 | 00 00 00 01 | 00 00 00 00",
         "00 00 00 01 | 00 00 00 64 | 00 00 01 90 | 42 48 00 00 | 40 A0 00 00 | 00 00 00 00 | 00 00 00 00 | "
         "00 00 00 01 | 00 00 00 00",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ArcCfgObj obj;
        if (c.in != nullptr) {
            const Bytes in = bytes(c.in);
            ASSERT_EQ(obj.deserialize(in.data(), static_cast<int>(in.size())), 36);
        }
        EXPECT_EQ(obj.size(), 36);
        EXPECT_EQ(packetOf(obj), hex(bytes(c.out)));
        EXPECT_EQ(obj.getPwrThreshold(), c.pwrThreshold);

        // Loading the written form must give an equal object, which also shows that a limited
        // threshold is not altered a second time.
        const Bytes out = bytes(c.out);
        ArcCfgObj back;
        ASSERT_EQ(back.deserialize(out.data(), 36), 36);
        EXPECT_TRUE(back == obj);
        EXPECT_TRUE(back.equals(obj));
    }
    // This case has a different value in almost every field, so two swapped words would show up.
    // The offsets run 4 for the peak sample, 8 for the window, then 12 and 16 for the floats 1.5
    // and 2.5.
    ArcCfgObj obj;
    const Bytes in = bytes(cases[1].in);
    obj.deserialize(in.data(), 36);
    EXPECT_EQ(obj.getRefFreqIndex(), 5);
    EXPECT_EQ(obj.getPeakSample(), 10);
    EXPECT_EQ(obj.getWindow(), 20);
    EXPECT_EQ(obj.getTrigDelay(), 1.5f);
    EXPECT_EQ(obj.getMinADCLevel(), 2.5f);
    EXPECT_EQ(obj.getAttenArcIgnore(), 0);
    EXPECT_EQ(obj.getArcMsgViaRS232Enabled(), 1);
}

TEST(ArcCfgObjPacket, RefusesShortAndNullBuffers)
{
    ArcCfgObj obj;
    const Bytes other(40, 0x01);
    // One byte too few is refused as a whole, and the object must still equal the default
    // afterwards. With 40 bytes the result is 36, so a caller can step past exactly what was used.
    EXPECT_EQ(obj.deserialize(other.data(), 35), 0);
    EXPECT_EQ(obj.deserialize(nullptr, 36), 0);
    EXPECT_EQ(packetOf(obj), hex(bytes(ARC_DEFAULT_PACKET)));
    EXPECT_EQ(obj.deserialize(other.data(), 40), 36);

    auto [written, buf] = serializeInto(obj, 35);
    EXPECT_EQ(written, 0);
    // The buffer still holds its 0xEE fill: a refused write leaves no partial packet behind.
    EXPECT_EQ(hex(buf), hex(Bytes(35, 0xEE)));
    EXPECT_EQ(obj.serialize(nullptr, 36), 0);
}

TEST(ArcCfgObjFields, FlagBitsAndThePowerThresholdRange)
{
    ArcCfgObj obj;
    // Bit 0 is the enable flag, so 7 (111) becomes 6 (110).
    obj.setFlags(7);
    obj.setEnabled(false);
    EXPECT_EQ(obj.getFlags(), 6u);
    // Bit 1 is the voltage channel and bit 2 the current channel: 5 (101) becomes 3 (011), with
    // bit 0 untouched.
    obj.setFlags(5);
    obj.setChannels(true, false);
    EXPECT_EQ(obj.getFlags(), 3u);
    EXPECT_TRUE(obj.isEnabled());
    EXPECT_TRUE(obj.isVoltageChannel());
    EXPECT_FALSE(obj.isCurrentChannel());
    // A bit outside those three has to survive the setters: 0x100 + 1 + 4 = 0x105.
    obj.setFlags(0x100);
    obj.setEnabled(true);
    obj.setChannels(false, true);
    EXPECT_EQ(obj.getFlags(), 0x105u);

    const std::pair<int32_t, int32_t> thresholds[] = {{-1, 0}, {0, 0}, {2, 2},
                                                      {3, 3},  {5, 3}, {INT32_MIN, 0}};
    for (auto [in, stored] : thresholds) {
        obj.setPwrThreshold(in);
        EXPECT_EQ(obj.getPwrThreshold(), stored) << in;
        // The attribute struct carries the raw number, so the limit has to be applied again when
        // an object is built from it.
        ArcCfgAttr a;
        obj.getAttr(a);
        a.pwrThreshold = in;
        EXPECT_EQ(ArcCfgObj(a).getPwrThreshold(), stored) << in;
    }
}

const Entries ARC_DEFAULT_PROPS = {
    {"Arc.IsEnabled", "0"},  {"Arc.RefFreqIndex", "0"}, {"Arc.PeakSample", "100"}, {"Arc.Window", "400"},
    {"Arc.TrigDelay", "50"}, {"Arc.MinADCLevel", "5"},  {"Arc.PwrThreshold", "0"},
};

TEST(ArcCfgObjProps, DefaultPropsEnterSevenKeys)
{
    Properties props;
    ArcCfgObj().setDefaultProps(&props);
    EXPECT_EQ(entries(props), ARC_DEFAULT_PROPS);

    ArcCfgObj obj;
    // Both values are moved off their defaults because the seven default properties lack their
    // keys. Loading must put a missing key back to its default, not leave the old value in place.
    obj.setAttenArcIgnore(0);
    obj.setArcMsgViaRS232Enabled(1);
    obj.fromProps(&props);
    EXPECT_EQ(obj.getAttenArcIgnore(), 1);
    EXPECT_EQ(obj.getArcMsgViaRS232Enabled(), 0);
    EXPECT_TRUE(obj == ArcCfgObj());
}

TEST(ArcCfgObjProps, ToPropsWritesAllNineInTheCLocale)
{
    // With a decimal comma in force, locale-bound formatting would write "12,500000" and the file
    // could not be exchanged between systems.
    CommaLocale comma;
    ArcCfgObj obj;
    obj.setTrigDelay(12.5f);
    Properties props;
    obj.toProps(&props);
    EXPECT_EQ(entries(props), (Entries{{"Arc.IsEnabled", "0"},
                                       {"Arc.RefFreqIndex", "0"},
                                       {"Arc.PeakSample", "100"},
                                       {"Arc.Window", "400"},
                                       {"Arc.TrigDelay", "12.500000"},
                                       {"Arc.MinADCLevel", "5.000000"},
                                       {"Arc.PwrThreshold", "0"},
                                       {"Arc.AttenArcIgnore", "1"},
                                       {"Arc.ArcMsgViaRS232Enabled", "0"}}));
    ArcCfgObj loaded;
    loaded.fromProps(&props);
    EXPECT_TRUE(loaded == obj);
}

TEST(ArcCfgObjProps, FromPropsSetsTheWholeFlagsWordAndLimitsTheThreshold)
{
    CommaLocale comma;
    Properties props;
    // Despite its name the key holds the whole flags word: 6 is 110, both channels on and the
    // enable bit off.
    props.setProperty("Arc.IsEnabled", "6");
    props.setProperty("Arc.PwrThreshold", "7");
    // Parsing must also ignore the locale; a comma-locale parser would stop at the dot and yield
    // 0.
    props.setProperty("Arc.MinADCLevel", "0.25");
    ArcCfgObj obj;
    obj.fromProps(&props);
    EXPECT_FALSE(obj.isEnabled());
    EXPECT_TRUE(obj.isVoltageChannel());
    EXPECT_TRUE(obj.isCurrentChannel());
    EXPECT_EQ(obj.getPwrThreshold(), 3);
    EXPECT_EQ(obj.getMinADCLevel(), 0.25f);

    props.setProperty("Arc.PwrThreshold", "-1");
    // As a 32-bit word -1 sets every bit, and unlike the threshold the flags are not limited.
    props.setProperty("Arc.IsEnabled", "-1");
    obj.fromProps(&props);
    EXPECT_EQ(obj.getPwrThreshold(), 0);
    EXPECT_EQ(obj.getFlags(), 0xFFFFFFFFu);
}

// A subclass that adds a value of its own, the way the GUI-side configuration extends this one.
class ExtendedArcCfg : public ArcCfgObj {
public:
    void setDefaults() override
    {
        ArcCfgObj::setDefaults();
        CriticalSectionGuard guard(lock_);
        extra_ = 9;
    }
    void assign(const ArcCfgObj* p_other) override
    {
        // The lock is held across the base assign, so other users of lock_ cannot see new base
        // fields beside an old extra_.
        CriticalSectionGuard guard(lock_);
        ArcCfgObj::assign(p_other);
        // A plain ArcCfgObj as source has no extra_, so the cast gives null and the current value
        // stays.
        if (const auto* p_ext = dynamic_cast<const ExtendedArcCfg*>(p_other)) {
            extra_ = p_ext->extra_;
        }
    }
    bool operator==(const ArcCfgObj& other) const override
    {
        // Equality needs the other side to be an ExtendedArcCfg too. The comparison is therefore
        // one-sided: the plain object equals the extended one below, but not the reverse.
        const auto* p_ext = dynamic_cast<const ExtendedArcCfg*>(&other);
        return ArcCfgObj::operator==(other) && p_ext != nullptr && p_ext->extra_ == extra_;
    }
    int extra_ = 0;
};

TEST(ArcCfgObjExtension, CopyAndEqualsReachTheSubclass)
{
    ExtendedArcCfg a;
    // Called explicitly because a base constructor cannot dispatch to an override in a derived
    // class; without it extra_ would begin at 0, not 9.
    a.setDefaults();
    a.setWindow(800);
    a.extra_ = 4;
    ExtendedArcCfg b;
    // Going through the base reference proves that copy and equals reach the overrides by virtual
    // dispatch.
    MCObject& target = b;
    target.copy(a);
    EXPECT_EQ(b.getWindow(), 800);
    EXPECT_EQ(b.extra_, 4);
    EXPECT_TRUE(target.equals(a));
    b.extra_ = 5;
    EXPECT_FALSE(target.equals(a));

    ArcCfgObj plain;
    plain.copy(a);
    EXPECT_EQ(plain.getWindow(), 800);
    EXPECT_TRUE(plain.equals(a));
    EXPECT_FALSE(b.equals(plain));
}

}  // namespace
