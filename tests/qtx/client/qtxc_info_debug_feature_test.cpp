/*
 * Exercises three protocol classes: component info and feature, which are read-only and keep reply
 * values in a local object, and debug, which has no data object and works at class level. Commands
 * are compared as hex text with the expected wire. Replies are built from a header and payload
 * bytes, then checked by return code, by the caller's buffer and by the stored object. Several
 * tests reuse one class object across many replies, so later checks also prove that refused
 * replies left earlier values alone.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "qtx/client/QTXCComponentInfoClass.h"
#include "qtx/client/QTXCDebugClass.h"
#include "qtx/client/QTXCFeatureClass.h"
#include "qtx/client/QTXCTypes.h"
#include "qtxc_test_support.h"

using namespace qtxctest;

namespace {

// The 200-byte buffer is larger than the 127 characters a field keeps, so any cut seen in a test
// comes from the field. The result becomes a std::string before the local buffer goes away.
std::string infoText(QTXCComponentInfoClass& cls, int i)
{
    char buf[200];
    return cls.getInfo().getText(i, buf, sizeof(buf));
}

}  // namespace

TEST(QTXCComponentInfoClass, CommandsAreReadOnly)
{
    QTXCComponentInfoClass cls(1);
    EXPECT_EQ(32, cls.getClassID());
    EXPECT_EQ(&cls.getInfo(), cls.getDataObj());
    TestCommand cmd;
    for (uint8_t id = 1; id <= 6; ++id) {
        ASSERT_EQ(e_mcerrSuccess, cls.cmdGetAttrib(cmd.pk(), id, true)) << int(id);
        EXPECT_EQ(hex(commandWire(1, 32, 1, id)), hex(cmd.wire()));
    }
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.cmdGetAttrib(cmd.pk(), 7, true));
    // The flag false asks for a class-level attribute, and this class offers none, even for an id
    // that is valid on the instance.
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.cmdGetAttrib(cmd.pk(), 1, false));
    // A real value with its right length is passed, so the refusals below are about the operation
    // and not about a bad argument.
    const uint8_t v = 1;
    EXPECT_EQ(e_mcerrNotImplemented, cls.cmdSetAttrib(cmd.pk(), 1, &v, 1, true));
    EXPECT_EQ(e_mcerrNotImplemented, cls.cmdExecute(cmd.pk(), 1, &v, 1, true));
    EXPECT_EQ(e_mcerrNotImplemented, cls.cmdReset(cmd.pk(), true));
    EXPECT_EQ(e_mcerrNotImplemented, cls.cmdSetObjCopy(cmd.pk()));
    // Object copies work in one direction: the whole object can be requested but not written.
    ASSERT_EQ(e_mcerrSuccess, cls.cmdGetObjCopy(cmd.pk()));
    EXPECT_EQ(hex(commandWire(4, 32, 1, 0)), hex(cmd.wire()));
}

TEST(QTXCComponentInfoClass, Replies)
{
    // One object serves all blocks; the checks at the end rely on what the first three replies
    // stored.
    QTXCComponentInfoClass cls(1);
    {
        TestResponse resp(reply(3, 1, 32, 1, 1), textBytes("Probe VI-3"));
        // Room for five characters and the terminator. The caller's copy is cut to "Probe" while
        // the stored text stays whole, so a small buffer costs the object nothing.
        char out[6];
        ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(resp.pk(), e_qtxCompInfoName, out, sizeof(out)));
        EXPECT_EQ(std::string("Probe"), std::string(out));
        EXPECT_EQ("Probe VI-3", infoText(cls, 1));
    }
    {
        TestResponse resp(reply(3, 1, 32, 1, 3), textBytes(std::string(200, 'q')));
        // Larger than the 200 characters sent, so the cut to 127 is the field's doing and not the
        // buffer's.
        char out[300];
        ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(resp.pk(), e_qtxCompInfoText3, out, sizeof(out)));
        EXPECT_EQ(std::string(127, 'q'), std::string(out)) << "the field keeps 127 characters";
        EXPECT_EQ(std::string(127, 'q'), infoText(cls, 3));
    }
    {
        // Attribute 5 is the second value, hence getValue(2) below; the bytes 00 00 01 00 read
        // high byte first give 256.
        TestResponse resp(reply(3, 1, 32, 1, 5), {0, 0, 1, 0});
        uint32_t out = 0;
        ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(resp.pk(), e_qtxCompInfoValue2, &out, 4));
        EXPECT_EQ(256u, out);
        EXPECT_EQ(256u, cls.getInfo().getValue(2));
    }
    struct Case {
        const char* what;
        Header header;
        uint8_t id;
        Bytes payload;
        bool withBuffer;
        uint8_t code;
    };
    // Replies are judged more loosely than commands: 7 is refused by cmdGetAttrib() but accepted
    // here, and 8 passes with no payload at all. From 9 on the id is unknown. Text needs both a
    // caller's buffer and a terminator in the payload, and a value needs all four bytes.
    const Case cases[] = {
        {"attribute 7", reply(3, 1, 32, 1, 7), 7, {1, 2}, true, e_mcerrSuccess},
        {"attribute 8", reply(3, 1, 32, 1, 8), 8, {}, true, e_mcerrSuccess},
        {"attribute 9", reply(3, 1, 32, 1, 9), 9, {1}, true, e_mcerrUnknownAttrib},
        {"other instance", reply(3, 1, 32, 3, 1), 1, textBytes("x"), true, e_mcerrUnknownInstance},
        {"NAK", reply(0, 1, 32, 1, 1), 1, {9}, true, e_mcerrUnknownMsgID},
        {"other service", reply(3, 4, 32, 1, 1), 1, textBytes("x"), true, e_mcerrUnknownService},
        {"text without a buffer", reply(3, 1, 32, 1, 1), 1, textBytes("x"), false, e_mcerrInvalidParam},
        {"unterminated text", reply(3, 1, 32, 1, 1), 1, textBytes("x", false), true, e_mcerrNoRoom},
        {"short value", reply(3, 1, 32, 1, 4), 4, {1, 2, 3}, true, e_mcerrNoRoom},
    };
    for (const Case& c : cases) {
        TestResponse resp(c.header, c.payload);
        char out[16] = {};
        EXPECT_EQ(c.code,
                  cls.respGetAttrib(resp.pk(), c.id, c.withBuffer ? out : nullptr, c.withBuffer ? 16 : 0))
            << c.what;
    }
    // None of the replies in the table may reach the object: the text is not "x", the first value
    // is still 0 despite the three-byte reply, and the second is still 256.
    EXPECT_EQ("Probe VI-3", infoText(cls, 1));
    EXPECT_EQ(0u, cls.getInfo().getValue(1));
    EXPECT_EQ(256u, cls.getInfo().getValue(2));
}

TEST(QTXCDebugClass, CommandsAreClassLevel)
{
    QTXCDebugClass cls;
    EXPECT_EQ(45, cls.getClassID());
    EXPECT_EQ(nullptr, cls.getDataObj());
    cls.setInstID(2);  // even an instance set by mistake never reaches the attribute commands
    TestCommand cmd;
    const uint8_t level = 4;
    ASSERT_EQ(e_mcerrSuccess, cls.cmdSetAttrib(cmd.pk(), e_qtxDbgClsLevel, &level, 1, true));
    EXPECT_EQ(hex(commandWire(2, 45, 0, 3, {4})), hex(cmd.wire()));
    ASSERT_EQ(e_mcerrSuccess, cls.cmdGetAttrib(cmd.pk(), e_qtxDbgClsAttr1, true));
    EXPECT_EQ(hex(commandWire(1, 45, 0, 1)), hex(cmd.wire()));
    // Attributes 1 and 3 are accepted above, but 2 is unknown for both get and set.
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.cmdGetAttrib(cmd.pk(), 2, false));
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.cmdSetAttrib(cmd.pk(), 2, &level, 1, false));
    // The attribute is valid and the pointer is good; the zero length alone causes the refusal.
    EXPECT_EQ(e_mcerrInvalidLength, cls.cmdSetAttrib(cmd.pk(), 3, &level, 0, false));

    // A fresh object, because the one above had its instance changed to 2.
    QTXCDebugClass dbg;
    // 16384 is 0x4000, sent as 40 00. The parameter must be present and two bytes long, as the
    // refusals below show.
    const uint16_t most = 16384;
    ASSERT_EQ(e_mcerrSuccess, dbg.cmdExecute(cmd.pk(), e_qtxDbgClsFnGetData, &most, 2, false));
    EXPECT_EQ(hex(commandWire(3, 45, 0, 7, {0x40, 0x00})), hex(cmd.wire()));
    EXPECT_EQ(e_mcerrInvalidParam, dbg.cmdExecute(cmd.pk(), e_qtxDbgClsFnGetData, &most, 1, false));
    EXPECT_EQ(e_mcerrInvalidParam, dbg.cmdExecute(cmd.pk(), e_qtxDbgClsFnGetData, nullptr, 2, false));
    EXPECT_EQ(e_mcerrUnknownAttrib, dbg.cmdExecute(cmd.pk(), 6, &most, 2, false));
    ASSERT_EQ(e_mcerrSuccess, dbg.cmdReset(cmd.pk(), false));
    EXPECT_EQ(hex(commandWire(7, 45, 0, 0)), hex(cmd.wire()));
}

TEST(QTXCDebugClass, Replies)
{
    QTXCDebugClass cls;
    TestResponse level(reply(3, 1, 45, 0, 3), {5});
    uint8_t out = 0;
    ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(level.pk(), e_qtxDbgClsLevel, &out, 1));
    EXPECT_EQ(5, out);
    // Same header as the accepted reply, but without the one byte the level needs.
    TestResponse empty(reply(3, 1, 45, 0, 3), {});
    EXPECT_EQ(e_mcerrNoRoom, cls.respGetAttrib(empty.pk(), e_qtxDbgClsLevel, &out, 1));
    // Class-level replies carry instance 0; any value in that byte that names an instance, such as
    // 1 here, is answered as an unknown attribute and not as an unknown instance.
    TestResponse inst(reply(3, 1, 45, 1, 3), {5});
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.respGetAttrib(inst.pk(), e_qtxDbgClsLevel, &out, 1));
    TestResponse other(reply(3, 1, 45, 0, 2), {5});
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.respGetAttrib(other.pk(), 2, &out, 1));

    // The get-data reply is taken on its packet type alone.
    TestResponse data(reply(3, 9, 45, 0, 99), textBytes("log line"));
    EXPECT_EQ(e_mcerrSuccess, cls.respExecute(data.pk(), e_qtxDbgClsFnGetData, nullptr, 0));
    TestResponse ack(reply(1, 3, 45, 0, 7), {});
    EXPECT_EQ(e_mcerrUnknownMsgID, cls.respExecute(ack.pk(), e_qtxDbgClsFnGetData, nullptr, 0));
    // This acknowledge carries id 7 and service 3, yet it is accepted for attribute 3, so the id
    // is not matched against the attribute asked about.
    EXPECT_EQ(e_mcerrSuccess, cls.respSetAttrib(ack.pk(), 3));
}

TEST(QTXCFeatureClass, CommandsAndReplies)
{
    // Instance 2 differs from the class-level 0 and from the instance 3 used for the foreign reply
    // below.
    QTXCFeatureClass cls(2);
    EXPECT_EQ(52, cls.getClassID());
    EXPECT_EQ(&cls.getFeature(), cls.getDataObj());
    TestCommand cmd;
    for (uint8_t id = 1; id <= 3; ++id) {
        ASSERT_EQ(e_mcerrSuccess, cls.cmdGetAttrib(cmd.pk(), id, true));
        EXPECT_EQ(hex(commandWire(1, 52, 2, id)), hex(cmd.wire()));
    }
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.cmdGetAttrib(cmd.pk(), 4, true));
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.cmdGetAttrib(cmd.pk(), 1, false));
    EXPECT_EQ(e_mcerrNotImplemented, cls.cmdSetAttrib(cmd.pk(), 1, "x", 2, true));
    EXPECT_EQ(e_mcerrNotImplemented, cls.cmdSetObjCopy(cmd.pk()));
    EXPECT_EQ(e_mcerrNotImplemented, cls.cmdReset(cmd.pk(), true));
    EXPECT_EQ(e_mcerrNotImplemented, cls.cmdExecute(cmd.pk(), 1, nullptr, 0, true));

    TestResponse name(reply(3, 1, 52, 2, 1), textBytes("MaxFreq"));
    // Three characters and the terminator fit, so the caller gets "Max" while the object keeps
    // "MaxFreq".
    char out[4];
    ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(name.pk(), e_qtxFeatureName, out, sizeof(out)));
    EXPECT_EQ(std::string("Max"), std::string(out));
    EXPECT_EQ(std::string("MaxFreq"), std::string(cls.getFeature().getName()));
    // 0x0F147940 is 253000000, sent high byte first.
    TestResponse intValue(reply(3, 1, 52, 2, 2), {0x0F, 0x14, 0x79, 0x40});
    uint32_t v = 0;
    ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(intValue.pk(), e_qtxFeatureIntValue, &v, 4));
    EXPECT_EQ(253000000u, v);
    EXPECT_EQ(253000000u, cls.getFeature().getIntValue());
    // The float travels as its 32-bit pattern, high byte first: 1.5 is 0x3FC00000, so the payload
    // is 3F C0 00 00.
    const uint32_t bits = std::bit_cast<uint32_t>(1.5f);
    TestResponse floatValue(reply(3, 1, 52, 2, 3),
                            {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
                             static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)});
    // A number may be read without a buffer and is still stored; a name may not, as the
    // e_mcerrInvalidParam check below shows.
    ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(floatValue.pk(), e_qtxFeatureFloatValue, nullptr, 0));
    EXPECT_EQ(1.5f, cls.getFeature().getFloatValue());
    EXPECT_EQ(std::string("MaxFreq"), std::string(cls.getFeature().getName()));

    // Another instance's reply changes nothing.
    TestResponse other(reply(3, 1, 52, 3, 2), {0, 0, 0, 1});
    EXPECT_EQ(e_mcerrUnknownInstance, cls.respGetAttrib(other.pk(), e_qtxFeatureIntValue, &v, 4));
    EXPECT_EQ(253000000u, cls.getFeature().getIntValue());
    EXPECT_EQ(e_mcerrInvalidParam, cls.respGetAttrib(name.pk(), e_qtxFeatureName, nullptr, 0));
    // Sixty characters go into an 80-byte buffer, yet the caller receives 47: the text is cut by
    // the field before it is copied out.
    TestResponse longName(reply(3, 1, 52, 2, 1), textBytes(std::string(60, 'n')));
    char big[80];
    ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(longName.pk(), e_qtxFeatureName, big, sizeof(big)));
    EXPECT_EQ(std::string(47, 'n'), std::string(big)) << "the name field keeps 47 characters";
    TestResponse id4(reply(3, 1, 52, 2, 4), {1});
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.respGetAttrib(id4.pk(), 4, big, sizeof(big)));
}
