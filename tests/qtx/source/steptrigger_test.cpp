/*
 * Exercises the step list of a StepTrigger through its packet form and its direct methods. Helpers
 * build a trigger from a vector, read its list back and assemble raw packets whose count need not
 * match their content. The packet tests cover exact bytes, the optional last flag, the limit of
 * 1000 steps and refused input. The remaining tests cover list bounds, matching and copying.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cfgobj_test_support.h"
#include "marncomm/source/MCWire.h"
#include "qtx/source/StepTrigger.h"

using namespace cfgtest;

namespace {

// Reads through the public getters, so the comparison sees the reported length as well as the
// values.
std::vector<int32_t> stepsOf(StepTrigger& trig)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < trig.getNumSteps(); ++i) {
        out.push_back(trig.getStep(i));
    }
    return out;
}

// The list gets its length in the constructor, before the steps are stored, because setStep
// ignores an index outside the current list.
StepTrigger withSteps(const std::vector<int32_t>& steps, bool enabled, bool wac)
{
    StepTrigger trig(static_cast<int32_t>(steps.size()));
    for (size_t i = 0; i < steps.size(); ++i) {
        trig.setStep(static_cast<int32_t>(i), steps[i]);
    }
    trig.setEnabled(enabled);
    trig.setIsWAC(wac);
    return trig;
}

// A packet: enabled, the count field, the steps, then the optional flag bytes.
Bytes packet(uint8_t enabled, uint32_t countField, const std::vector<int32_t>& steps, const Bytes& tail)
{
    // The header is five bytes, one for the enabled flag and four for the count. The count is a
    // separate argument, so a test can announce more steps than it supplies.
    Bytes out(5 + 4 * steps.size());
    out[0] = enabled;
    putBE32(&out[1], countField);
    for (size_t i = 0; i < steps.size(); ++i) {
        putBE32(&out[5 + 4 * i], static_cast<uint32_t>(steps[i]));
    }
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// The packet is the enabled byte, a four-byte count, four bytes per step with the highest byte
// first, and the WAC byte. 70000 appears as 00 01 11 70 and an unset entry, -1, as FF FF FF FF.
TEST(StepTriggerPacket, RoundTripsExactBytes)
{
    const struct {
        const char* name;
        std::vector<int32_t> steps;
        bool enabled;
        bool wac;
        const char* packet;
    } cases[] = {
        {"default", {}, false, false, "00 00 00 00 00 00"},
        {"steps 3, 5, 7", {3, 5, 7}, true, false, "01 00 00 00 03 00 00 00 03 00 00 00 05 00 00 00 07 00"},
        {"an unset entry and the WAC flag",
         {-1, 70000},
         false,
         true,
         "00 00 00 00 02 FF FF FF FF 00 01 11 70 01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StepTrigger trig = withSteps(c.steps, c.enabled, c.wac);
        EXPECT_EQ(c.packet, packetOf(trig));

        const Bytes in = bytes(c.packet);
        // The target starts with four other steps and both flags on, so anything deserialize
        // failed to replace would break the equality.
        StepTrigger back = withSteps({9, 9, 9, 9}, true, true);
        EXPECT_EQ(static_cast<int>(in.size()), back.deserialize(in.data(), static_cast<int>(in.size())));
        EXPECT_TRUE(back == trig);
        EXPECT_EQ(c.steps, stepsOf(back));
    }
}

// The packet ends after 1 + 4 + 8 = 13 bytes. A missing flag byte means false; it does not leave
// the earlier true in place.
TEST(StepTriggerPacket, ReadsTheFlagOnlyWhenPresent)
{
    StepTrigger trig;
    trig.setIsWAC(true);
    const Bytes in = packet(1, 2, {4, 8}, {});
    EXPECT_EQ(13, trig.deserialize(in.data(), static_cast<int>(in.size())));
    EXPECT_FALSE(trig.isWAC());
    EXPECT_TRUE(trig.isEnabled());
    EXPECT_EQ((std::vector<int32_t>{4, 8}), stepsOf(trig));
}

TEST(StepTriggerPacket, CutsALongListToTheFirstThousandSteps)
{
    std::vector<int32_t> steps(1500);
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i] = static_cast<int32_t>(i + 1);
    }
    // The byte after the 1000th step is the first byte of step 1001 (00 00 03 E9): read as the flag, 0.
    Bytes in = packet(1, 1500, steps, {0x01});
    StepTrigger trig;
    // The return value counts the bytes consumed, 4006, and not the 6006 supplied.
    EXPECT_EQ(5 + 4 * 1000 + 1, trig.deserialize(in.data(), static_cast<int>(in.size())));
    EXPECT_EQ(1000, trig.getNumSteps());
    EXPECT_EQ(1000, trig.getStep(999));
    EXPECT_FALSE(trig.isWAC());

    in[5 + 4 * 1000] = 0x01;
    EXPECT_EQ(5 + 4 * 1000 + 1, trig.deserialize(in.data(), static_cast<int>(in.size())));
    EXPECT_TRUE(trig.isWAC());
}

// A refused packet must leave the steps and both flags as they were; the same trigger serves all
// rows, so a change made by one would also show in the next. The length is checked against the
// shortened count: 1500 is cut to 1000 steps, which need 4000 bytes, and 999 steps with one flag
// byte supply 3997.
TEST(StepTriggerPacket, RefusesFormsShorterThanTheirStepsUnchanged)
{
    StepTrigger trig = withSteps({11, 12}, true, true);
    const struct {
        const char* name;
        Bytes in;
    } cases[] = {
        {"four bytes", bytes("01 00 00 00")},
        {"three steps announced, two present", packet(0, 3, {1, 2}, {})},
        {"three steps announced, eleven bytes after the count", packet(0, 3, {1, 2}, {0x00, 0x00, 0x00})},
        {"a count of 1500 with 999 steps", packet(0, 1500, std::vector<int32_t>(999, 5), {0x01})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(0, trig.deserialize(c.in.data(), static_cast<int>(c.in.size()))) << c.name;
        EXPECT_EQ((std::vector<int32_t>{11, 12}), stepsOf(trig)) << c.name;
        EXPECT_TRUE(trig.isEnabled()) << c.name;
        EXPECT_TRUE(trig.isWAC()) << c.name;
    }
    EXPECT_EQ(0, trig.deserialize(nullptr, 100));
}

// 80 00 00 00 is negative as a signed number and is taken as 0 steps. The next byte is then the
// flag, and writing the trigger again gives a count of 0.
TEST(StepTriggerPacket, NegativeCountGivesAnEmptyList)
{
    StepTrigger trig = withSteps({1, 2, 3}, false, false);
    const Bytes in = bytes("01 80 00 00 00 01");
    EXPECT_EQ(6, trig.deserialize(in.data(), static_cast<int>(in.size())));
    EXPECT_EQ(0, trig.getNumSteps());
    EXPECT_TRUE(trig.isWAC());
    EXPECT_EQ("01 00 00 00 00 01", packetOf(trig));
}

// Three steps need 6 + 12 = 18 bytes. With one byte less nothing is written, as the untouched 0xEE
// filling shows; there is no partial packet.
TEST(StepTriggerPacket, SerializeNeedsRoomForTheWholeForm)
{
    StepTrigger trig = withSteps({3, 5, 7}, true, false);
    EXPECT_EQ(18, trig.size());
    Bytes out(17, 0xEE);
    EXPECT_EQ(0, trig.serialize(out.data(), 17));
    EXPECT_EQ(Bytes(17, 0xEE), out);
    EXPECT_EQ(0, trig.serialize(nullptr, 18));
}

// A refused length leaves the list alone, but an accepted one resets the entries to -1, so steps
// have to be set after the length. Outside the list, setStep does nothing and getStep gives -1,
// the same value as an unset entry.
TEST(StepTrigger, ListSizeAndIndexBounds)
{
    StepTrigger trig = withSteps({4, 3, 2, 1}, true, false);
    EXPECT_FALSE(trig.setNumSteps(1001));
    EXPECT_EQ((std::vector<int32_t>{4, 3, 2, 1}), stepsOf(trig));

    EXPECT_TRUE(trig.setNumSteps(4));  // same size: the steps are cleared all the same
    EXPECT_EQ((std::vector<int32_t>{-1, -1, -1, -1}), stepsOf(trig));

    trig.setStep(-1, 9);
    trig.setStep(4, 9);
    EXPECT_EQ((std::vector<int32_t>{-1, -1, -1, -1}), stepsOf(trig));
    EXPECT_EQ(-1, trig.getStep(-1));
    EXPECT_EQ(-1, trig.getStep(4));

    EXPECT_TRUE(trig.setNumSteps(0));
    EXPECT_EQ(6, trig.size());
    EXPECT_TRUE(trig.setNumSteps(MAX_TRIG_STEPS));
    EXPECT_EQ(6 + 4 * 1000, trig.size());
    EXPECT_TRUE(trig.isValid());
}

// The list holds an unset entry, yet a current step of -1 must not match it. A null step pointer
// and a disabled trigger both give false, even for a listed step.
TEST(StepTrigger, TriggersOnListedStepsOnly)
{
    StepTrigger trig = withSteps({3, 5, 7, -1}, true, false);
    const struct {
        int32_t step;
        bool triggered;
    } cases[] = {{5, true}, {3, true}, {4, false}, {-1, false}, {0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.triggered, trig.isTriggered(&c.step, 0)) << "step " << c.step;
    }
    EXPECT_FALSE(trig.isTriggered(nullptr, 0));
    trig.setEnabled(false);
    const int32_t five = 5;
    EXPECT_FALSE(trig.isTriggered(&five, 0));
}

// Equality compares the lists position by position, so 1, 2 differs from 2, 1 although both would
// trigger on the same steps.
TEST(StepTrigger, CopiesAreDeepAndOrderMatters)
{
    StepTrigger a = withSteps({1, 2}, true, true);
    StepTrigger b = withSteps({2, 1}, true, true);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);

    StepTrigger c(a);
    EXPECT_TRUE(c == a);
    c.setStep(0, 100);  // the copy has its own list
    EXPECT_EQ(1, a.getStep(0));

    b = a;
    EXPECT_TRUE(b.equals(a));
    StepTrigger d;
    d.copy(a);
    EXPECT_TRUE(d == a);
    d.setDefaults();
    EXPECT_TRUE(d == StepTrigger());
    EXPECT_FALSE(d.isEnabled());
}

}  // namespace
