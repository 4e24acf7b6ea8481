/*
 * Covers the threshold, wafer and step trigger classes, which split their traffic in two.
 * Attribute commands and replies concern the whole class, carry instance 0 and leave the local
 * trigger object untouched. Object copies address one instance and move the trigger object's
 * contents to and from the wire. Reset can do either, depending on its flag. Expected commands are
 * compared as hex text, and replies are checked through the return code and the caller's buffer.
 */
#include "qtx/client/QTXCTriggerClass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qtx/client/QTXCTypes.h"
#include "qtxc_test_support.h"

using namespace qtxctest;

TEST(QTXCTriggerClass, ClassesHoldTheirTriggerObjects)
{
    // Instance 3 sets this object apart from the default-constructed one checked last, whose
    // instance is 0.
    QTXCThresholdTriggerClass thr(3);
    QTXCWaferTriggerClass wafer(1);
    QTXCStepTriggerClass step(1);
    EXPECT_EQ(39, thr.getClassID());
    EXPECT_EQ(3, thr.getInstID());
    EXPECT_EQ(&thr.getTrigger(), thr.getDataObj());
    EXPECT_EQ(90, wafer.getClassID());
    EXPECT_EQ(&wafer.getTrigger(), wafer.getDataObj());
    EXPECT_EQ(91, step.getClassID());
    EXPECT_EQ(&step.getTrigger(), step.getDataObj());
    EXPECT_EQ(0, QTXCThresholdTriggerClass().getInstID());
}

// The attributes belong to the trigger class: every command is class-level, whatever the instance.
TEST(QTXCTriggerClass, AttributeCommands)
{
    // A nonzero instance on purpose: the 0 in the expected commands then shows that the object's
    // instance is left out.
    QTXCThresholdTriggerClass cls(3);
    // Four different bytes reveal the order: native() hands them over as the host stores them, and
    // the wire must read 01 02 03 04.
    const int32_t pre = 0x01020304;
    struct Case {
        const char* what;
        bool set;
        uint8_t id;
        bool inst;
        Bytes value;
        uint8_t code;
        Bytes wire;
    };
    // Attributes 1 to 3 can be written. 4 and 5 exist but are read-only, so they give
    // e_mcerrNotAllowed, while ids outside 1 to 5 and any request with the instance flag give
    // e_mcerrUnknownAttrib. A four-byte attribute refuses a two-byte value.
    const Case cases[] = {
        {"get enabled", false, 1, false, {}, e_mcerrSuccess, commandWire(1, 39, 0, 1)},
        {"get description", false, 5, false, {}, e_mcerrSuccess, commandWire(1, 39, 0, 5)},
        {"get enabled of the instance", false, 1, true, {}, e_mcerrUnknownAttrib, {}},
        {"get id 6", false, 6, false, {}, e_mcerrUnknownAttrib, {}},
        {"set enabled", true, 1, false, {1}, e_mcerrSuccess, commandWire(2, 39, 0, 1, {1})},
        {"set pre-trigger datasets", true, 2, false, native(pre), e_mcerrSuccess,
         commandWire(2, 39, 0, 2, {1, 2, 3, 4})},
        {"set post-trigger time", true, 3, false, native(pre), e_mcerrSuccess,
         commandWire(2, 39, 0, 3, {1, 2, 3, 4})},
        {"set pre-trigger datasets, 2 bytes", true, 2, false, {1, 2}, e_mcerrInvalidLength, {}},
        {"set state", true, 4, false, {1}, e_mcerrNotAllowed, {}},
        {"set description", true, 5, false, textBytes("x"), e_mcerrNotAllowed, {}},
        {"set enabled of the instance", true, 1, true, {1}, e_mcerrUnknownAttrib, {}},
        {"set id 0", true, 0, false, {1}, e_mcerrUnknownAttrib, {}},
    };
    for (const Case& c : cases) {
        // A new command for each row, so the length of 0 expected after a refusal cannot be hidden
        // by an earlier row's packet.
        TestCommand cmd;
        const uint8_t code =
            c.set ? cls.cmdSetAttrib(cmd.pk(), c.id, c.value.data(), static_cast<int>(c.value.size()), c.inst)
                  : cls.cmdGetAttrib(cmd.pk(), c.id, c.inst);
        EXPECT_EQ(c.code, code) << c.what;
        if (c.code == e_mcerrSuccess)
            EXPECT_EQ(hex(c.wire), hex(cmd.wire())) << c.what;
        else
            EXPECT_EQ(0, cmd.pk().getLength()) << c.what;
    }
    // A set leaves the local trigger object alone.
    EXPECT_FALSE(cls.getTrigger().isEnabled());
    TestCommand cmd;
    EXPECT_EQ(e_mcerrNotImplemented, cls.cmdExecute(cmd.pk(), 1, nullptr, 0, true));
    TestResponse resp(reply(3, 3, 39, 0, 1), {});
    EXPECT_EQ(e_mcerrNotImplemented, cls.respExecute(resp.pk(), 1, nullptr, 0));
}

TEST(QTXCTriggerClass, ResetWithTheFlagClearResetsTheLocalObjectFirst)
{
    QTXCThresholdTriggerClass cls(2);
    cls.getTrigger().setEnabled(true);
    cls.getTrigger().setLevel(3.5f);
    TestCommand cmd;
    // With the flag true the reset is addressed to instance 2 and the local object keeps its
    // settings.
    ASSERT_EQ(e_mcerrSuccess, cls.cmdReset(cmd.pk(), true));
    EXPECT_EQ(hex(commandWire(7, 39, 2, 0)), hex(cmd.wire()));
    EXPECT_TRUE(cls.getTrigger().isEnabled());
    // With the flag false the command goes to the class, instance 0, and the local trigger falls
    // back to disabled with level 0.
    ASSERT_EQ(e_mcerrSuccess, cls.cmdReset(cmd.pk(), false));
    EXPECT_EQ(hex(commandWire(7, 39, 0, 0)), hex(cmd.wire()));
    EXPECT_FALSE(cls.getTrigger().isEnabled());
    EXPECT_EQ(0.0f, cls.getTrigger().getLevel());
}

TEST(QTXCTriggerClass, ObjectCopies)
{
    QTXCThresholdTriggerClass cls(3);
    cls.getTrigger().setEnabled(true);
    cls.getTrigger().setFreq(13560000);
    TestCommand cmd;
    ASSERT_EQ(e_mcerrSuccess, cls.cmdSetObjCopy(cmd.pk()));
    EXPECT_EQ(11, cmd.pk().getPayloadLength());
    EXPECT_EQ(3, cmd.wire()[6]) << "object copies address the instance";

    QTXCThresholdTriggerClass other(3);
    // The payload just written by the set command is played back as the reply to a get, so both
    // directions must agree on the layout. The receiving object has the same instance, 3, as the
    // reply header.
    TestResponse resp(reply(3, 4, 39, 3, 0), payloadOf(cmd.pk()));
    ASSERT_EQ(e_mcerrSuccess, other.respGetObjCopy(resp.pk()));
    EXPECT_TRUE(other.getTrigger().isEnabled());
    EXPECT_EQ(13560000u, other.getTrigger().getFreq());
}

TEST(QTXCTriggerClass, Replies)
{
    QTXCStepTriggerClass cls(1);
    {
        TestResponse resp(reply(3, 1, 91, 0, 1), {1});
        uint8_t out = 0;
        ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(resp.pk(), e_qtxTrigClsEnabled, &out, 1));
        EXPECT_EQ(1, out);
        EXPECT_FALSE(cls.getTrigger().isEnabled()) << "nothing is stored in the trigger object";
    }
    {
        // 0x2710 is 10000, sent high byte first.
        TestResponse resp(reply(3, 1, 91, 0, 3), {0, 0, 0x27, 0x10});
        int32_t out = 0;
        ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(resp.pk(), e_qtxTrigClsPostTrigTime, &out, 4));
        EXPECT_EQ(10000, out);
        // Same reply, but three bytes of buffer cannot take a four-byte value; the code is the one
        // a short payload gets.
        EXPECT_EQ(e_mcerrNoRoom, cls.respGetAttrib(resp.pk(), e_qtxTrigClsPostTrigTime, &out, 3));
    }
    struct Case {
        const char* what;
        Header header;
        uint8_t id;
        Bytes payload;
        uint8_t code;
    };
    // Each row breaks one thing in a reply for this class. An instance byte of 1 counts as an
    // unknown attribute, since these attributes exist only at class level.
    const Case cases[] = {
        {"NAK", reply(0, 1, 91, 0, 4), 4, {1}, e_mcerrUnknownMsgID},
        {"other service", reply(3, 2, 91, 0, 4), 4, {1}, e_mcerrUnknownService},
        {"instance byte", reply(3, 1, 91, 1, 4), 4, {1}, e_mcerrUnknownAttrib},
        {"empty state", reply(3, 1, 91, 0, 4), 4, {}, e_mcerrNoRoom},
        {"short pre-trigger count", reply(3, 1, 91, 0, 2), 2, {0, 1, 2}, e_mcerrNoRoom},
        {"id 6", reply(3, 1, 91, 0, 6), 6, {1}, e_mcerrUnknownAttrib},
    };
    for (const Case& c : cases) {
        TestResponse resp(c.header, c.payload);
        uint8_t out[8] = {};
        EXPECT_EQ(c.code, cls.respGetAttrib(resp.pk(), c.id, out, sizeof(out))) << c.what;
    }
    // A set is confirmed by an acknowledge, packet type 1; a type 3 reply with the same service,
    // class and id is refused.
    TestResponse ack(reply(1, 2, 91, 0, 1), {});
    EXPECT_EQ(e_mcerrSuccess, cls.respSetAttrib(ack.pk(), 1));
    TestResponse notAck(reply(3, 2, 91, 0, 1), {});
    EXPECT_EQ(e_mcerrUnknownMsgID, cls.respSetAttrib(notAck.pk(), 1));
}

// The description is always terminated in the caller's buffer, also when it is cut to the buffer.
TEST(QTXCTriggerClass, DescriptionIsAlwaysTerminated)
{
    QTXCWaferTriggerClass cls(1);
    struct Case {
        const char* what;
        Bytes payload;
        int len;
        uint8_t code;
        std::string text;
    };
    // The length includes the terminator: 8 bytes hold 7 characters, so "abcdefgh" loses its last
    // letter, and a buffer of one byte yields an empty string. Without a terminator in the payload
    // nothing is copied.
    const Case cases[] = {
        {"fits", textBytes("Wafer in chamber"), 32, e_mcerrSuccess, "Wafer in chamber"},
        {"fills the buffer exactly", textBytes("abcdefgh"), 8, e_mcerrSuccess, "abcdefg"},
        {"longer than the buffer", textBytes("abcdefghijkl"), 8, e_mcerrSuccess, "abcdefg"},
        {"one byte of buffer", textBytes("abc"), 1, e_mcerrSuccess, ""},
        {"no terminator in the payload", textBytes("abc", false), 8, e_mcerrNoRoom, "ZZZZZZZ"},
        {"no payload", {}, 8, e_mcerrNoRoom, "ZZZZZZZ"},
    };
    for (const Case& c : cases) {
        TestResponse resp(reply(3, 1, 90, 0, 5), c.payload);
        char out[33];
        std::memset(out, 'Z', sizeof(out));
        // Ends the filler after seven letters, so an untouched buffer reads as "ZZZZZZZ" and the
        // comparison below has a terminator to stop at even when the call is refused.
        out[7] = '\0';
        EXPECT_EQ(c.code, cls.respGetAttrib(resp.pk(), e_qtxTrigClsDescription, out, c.len)) << c.what;
        EXPECT_EQ(c.text, std::string(out)) << c.what;
    }
    TestResponse resp(reply(3, 1, 90, 0, 5), textBytes("abc"));
    char out[4];
    // The payload is good here, so the refusals come from the buffer: a null pointer, a length of
    // zero and a negative length all count as no room, since not even the terminator could be
    // written.
    EXPECT_EQ(e_mcerrNoRoom, cls.respGetAttrib(resp.pk(), e_qtxTrigClsDescription, nullptr, 4));
    EXPECT_EQ(e_mcerrNoRoom, cls.respGetAttrib(resp.pk(), e_qtxTrigClsDescription, out, 0));
    EXPECT_EQ(e_mcerrNoRoom, cls.respGetAttrib(resp.pk(), e_qtxTrigClsDescription, out, -1));
}
