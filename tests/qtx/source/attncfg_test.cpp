/*
 * Checks AttnCfgObj in its two outside forms, a four-byte packet and text properties under "Attn."
 * keys. Packets and properties pass through limits on the way in, while a plain attribute record
 * does not, so only the latter can give an invalid object. Most checks compare the packet as hex,
 * which shows all four fields at once.
 */
#include <gtest/gtest.h>

#include <string>

#include "cfgobj_test_support.h"
#include "common/util/Properties.h"
#include "qtx/source/AttnCfgObj.h"

using namespace cfgtest;

namespace {

TEST(AttnCfgObjPacket, ReadsLimitsAndWritesFourBytes)
{
    // The bytes are auto flag, voltage, current and reset delay. Only the lowest bit of the flag
    // counts, so 03 reads as 1 and FE as 0. Attenuations above 30 become 30 (FF and 1F both give
    // 1E); the delay passes as it is.
    const struct {
        const char* in;  // null: a default object
        const char* out;
        bool valid;
    } cases[] = {
        {nullptr, "01 0C 0C 0A", true},
        {"03 FF 1E 64", "01 1E 1E 64", true},  // 30 dB, the limit, is valid
        {"FE 1F 00 00", "00 1E 00 00", true},
        {"01 1D 1D FF", "01 1D 1D FF", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in != nullptr ? c.in : "default");
        AttnCfgObj obj;
        if (c.in != nullptr) {
            const Bytes in = bytes(c.in);
            ASSERT_EQ(obj.deserialize(in.data(), 4), 4);
        }
        EXPECT_EQ(obj.size(), 4);
        EXPECT_EQ(packetOf(obj), hex(bytes(c.out)));
        EXPECT_EQ(obj.isValid(), c.valid);
    }
}

TEST(AttnCfgObjPacket, RefusesShortAndNullBuffers)
{
    AttnCfgObj obj;
    const Bytes other = bytes("00 01 02 03");
    EXPECT_EQ(obj.deserialize(other.data(), 3), 0);
    EXPECT_EQ(obj.deserialize(nullptr, 4), 0);
    // Still the defaults, so neither refused call took over a byte.
    EXPECT_EQ(packetOf(obj), "01 0C 0C 0A");
    auto [written, buf] = serializeInto(obj, 3);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(hex(buf), "EE EE EE");
    EXPECT_EQ(obj.serialize(nullptr, 4), 0);
}

TEST(AttnCfgObjFields, SettersLimitTheAttenuationsAndRecordsPassUnchanged)
{
    AttnCfgObj obj;
    // The setter limits like the packet reader does: 200 becomes 30.
    obj.setVoltage(200);
    obj.setCurrent(29);
    obj.setAuto(0);
    obj.setResetDelay(250);
    EXPECT_EQ(obj.getVoltage(), 30);
    EXPECT_EQ(obj.getCurrent(), 29);
    EXPECT_FALSE(obj.isAuto());
    EXPECT_EQ(obj.getResetDelay(), 250);
    EXPECT_TRUE(obj.isValid());

    AttnCfgAttr a{0, 200, 31, 5};
    // The record is taken without limits, so 200 (C8) and 31 (1F) stay and make the object
    // invalid; assign below carries them over just the same.
    AttnCfgObj raw(a);
    EXPECT_EQ(packetOf(raw), "00 C8 1F 05");
    EXPECT_FALSE(raw.isValid());
    AttnCfgObj copy;
    copy.assign(raw);
    EXPECT_TRUE(copy.equals(raw));
    EXPECT_EQ(packetOf(copy), "00 C8 1F 05");
    copy.setCurrent(30);
    EXPECT_FALSE(copy.equals(raw));
}

TEST(AttnCfgObjProps, DefaultKeysTextsAndConversions)
{
    Properties defaults;
    AttnCfgObj().setDefaultProps(&defaults);
    const Entries expected = {
        {"Attn.IsAuto", "true"}, {"Attn.Voltage", "12"}, {"Attn.Current", "12"}, {"Attn.ResetDelay", "10"}};
    EXPECT_EQ(entries(defaults), expected);

    Properties written;
    AttnCfgObj().toProps(&written);
    EXPECT_EQ(entries(written), expected);

    AttnCfgObj obj;
    obj.setAuto(0);
    obj.setVoltage(3);
    Properties empty;
    // Missing keys give the defaults, not the object's present values: the 3 set above returns to
    // 12.
    obj.fromProps(&empty);
    EXPECT_EQ(packetOf(obj), "01 0C 0C 0A");

    // Only the exact text "true" switches auto on. Attenuations are held to 0 to 30, so 45 gives
    // 1E and -4 gives 00, while the delay keeps its low byte: 300 is 0x12C and gives 2C. Text that
    // is no number reads as 0, and "7.9" stops at the point.
    const struct {
        const char* isAuto;
        const char* voltage;
        const char* current;
        const char* resetDelay;
        const char* packet;
    } cases[] = {
        {"True", "45", "-4", "300", "00 1E 00 2C"},
        {"true", "30", "0", "0", "01 1E 00 00"},
        {"false", "x", "7.9", "255", "00 00 07 FF"},
    };
    for (const auto& c : cases) {
        Properties props;
        props.setProperty("Attn.IsAuto", c.isAuto);
        props.setProperty("Attn.Voltage", c.voltage);
        props.setProperty("Attn.Current", c.current);
        props.setProperty("Attn.ResetDelay", c.resetDelay);
        obj.fromProps(&props);
        EXPECT_EQ(packetOf(obj), c.packet);
        EXPECT_TRUE(obj.isValid());

        Properties again;
        obj.toProps(&again);
        AttnCfgObj loaded;
        loaded.fromProps(&again);
        EXPECT_TRUE(loaded.equals(obj));
    }
}

}  // namespace
