/*
 * Exercises the client class with ID 53 in both directions: commands it builds are compared byte
 * for byte with an expected wire form, and hand-made responses are fed to its parsers. The object
 * under test works on two stores, a class record shared between objects and a timestamp object it
 * is handed by pointer. A set command writes the record while the command is being built, and so
 * does a get response once it is accepted. Because the record outlives a single object, the
 * fixture and the response loop put it back to zero first.
 */
#include "marncomm/client/MCCConfigClass.h"

#include <gtest/gtest.h>

#include <string>

#include "marncomm/McCommandTable.h"
#include "marncomm/McTestPackets.h"
#include "marncomm/source/MCTimestamp.h"

namespace {

class MCCConfigClassTest : public ::testing::Test {
protected:
    // The record belongs to the class rather than to cls, so a new fixture object alone would
    // still show values left by an earlier test.
    void SetUp() override { cls.setClassRecord(MCT_ConfigClassAttrs{}); }

    // Declared before cls because members are constructed in order and cls is given this object's
    // address.
    MCTimestamp obj{MCT_Timestamp{20210420, 134507, 0}};
    MCCConfigClass cls{53, &obj, 2};
};

TEST_F(MCCConfigClassTest, Commands)
{
    using enum CommandKind;
    // Each row gives the request (kind, attribute or function, instance flag, value), then the
    // result code and wire bytes. Instance-level requests carry instance 2 on the wire,
    // class-level ones 0. Known attributes that may not be used that way give NotAllowed, while
    // numbers outside the range give UnknownAttrib. Execute at class level is refused before the
    // function number matters: function 9 there gives NotImplemented, not UnknownAttrib.
    const CommandCase cases[] = {
        {"get class attribute 1", Get, 1, false, {}, e_mcerrSuccess, commandWire(1, 53, 0, 1)},
        {"get class attribute 2", Get, 2, false, {}, e_mcerrSuccess, commandWire(1, 53, 0, 2)},
        {"get instance attribute 1", Get, 1, true, {}, e_mcerrNotAllowed, {}},
        {"get class attribute 3", Get, 3, false, {}, e_mcerrUnknownAttrib, {}},
        {"get instance attribute 3", Get, 3, true, {}, e_mcerrUnknownAttrib, {}},
        {"set class attribute 1", Set, 1, false, {7}, e_mcerrSuccess, commandWire(2, 53, 0, 1, {7})},
        {"set class attribute 1, no value", Set, 1, false, {}, e_mcerrInvalidLength, {}},
        {"set class attribute 2", Set, 2, false, {0, 1}, e_mcerrNotAllowed, {}},
        {"set instance attribute 2", Set, 2, true, {0, 1}, e_mcerrNotAllowed, {}},
        {"set class attribute 0", Set, 0, false, {1}, e_mcerrUnknownAttrib, {}},
        {"save as defaults", Exec, 1, true, {}, e_mcerrSuccess, commandWire(3, 53, 2, 1)},
        {"restore", Exec, 2, true, {}, e_mcerrSuccess, commandWire(3, 53, 2, 2)},
        {"restore factory", Exec, 3, true, {}, e_mcerrSuccess, commandWire(3, 53, 2, 3)},
        {"set FPGA mode", Exec, 4, true, {1}, e_mcerrSuccess, commandWire(3, 53, 2, 4, {1})},
        {"set FPGA mode without parameter", Exec, 4, true, {}, e_mcerrInvalidParam, {}},
        {"set FPGA mode at class level", Exec, 4, false, {1}, e_mcerrNotImplemented, {}},
        {"function 9 at class level", Exec, 9, false, {}, e_mcerrNotImplemented, {}},
        {"function 5", Exec, 5, true, {}, e_mcerrUnknownAttrib, {}},
    };
    expectCommands(cls, cases);
    MCT_ConfigClassAttrs rec{};
    // The 7 comes from the "set class attribute 1" row; the later row without a value is refused
    // and must not disturb it.
    EXPECT_EQ(7, cls.getClassRecord(rec).classAttr1) << "the set value is kept when the command is built";
}

TEST_F(MCCConfigClassTest, ResetDefaultsTheObjectOnlyAtInstanceLevel)
{
    TestCommand cmd;
    EXPECT_EQ(e_mcerrSuccess, cls.cmdReset(cmd.pk(), false));
    EXPECT_EQ(hex(commandWire(7, 53, 0, 0)), hex(cmd.wire()));
    EXPECT_EQ(2021, obj.getYear());
    // The same command buffer is used again, so the full comparison below also shows that the
    // second reset replaces the first.
    EXPECT_EQ(e_mcerrSuccess, cls.cmdReset(cmd.pk(), true));
    EXPECT_EQ(hex(commandWire(7, 53, 2, 0)), hex(cmd.wire()));
    EXPECT_EQ(0, obj.getYear());
}

TEST_F(MCCConfigClassTest, RespGetAttribResultOrder)
{
    struct Case {
        const char* what;
        Header header;
        Bytes payload;
        uint8_t attr;
        int dstLen;
        uint8_t code;
    };
    // Header bytes are message type, a zero, service, class, instance and attribute. The rows
    // follow the order of the checks: type, service, instance and attribute, then lengths. A
    // refusal at one step hides later ones, so the NAK row reports UnknownMsgID although the rest
    // of it is well formed.
    const Case cases[] = {
        {"NAK", {0, 0, 1, 53, 0, 1}, {9}, 1, 2, e_mcerrUnknownMsgID},
        {"command", {2, 0, 1, 53, 0, 1}, {9}, 1, 2, e_mcerrUnknownMsgID},
        {"heartbeat", {4, 0, 1, 53, 0, 1}, {9}, 1, 2, e_mcerrUnknownMsgID},
        {"service 2", {3, 0, 2, 53, 0, 1}, {9}, 1, 2, e_mcerrUnknownService},
        {"from instance 2", {3, 0, 1, 53, 2, 1}, {9}, 1, 2, e_mcerrUnknownAttrib},
        {"attribute 3", {3, 0, 1, 53, 0, 3}, {9}, 3, 2, e_mcerrUnknownAttrib},
        {"attribute 1, empty", {3, 0, 1, 53, 0, 1}, {}, 1, 2, e_mcerrNoRoom},
        {"attribute 2, one byte", {3, 0, 1, 53, 0, 2}, {1}, 2, 2, e_mcerrNoRoom},
        {"attribute 2, small dst", {3, 0, 1, 53, 0, 2}, {1, 2}, 2, 1, e_mcerrNoRoom},
        {"attribute 1", {3, 0, 1, 53, 0, 1}, {9}, 1, 2, e_mcerrSuccess},
        {"attribute 2", {3, 0, 1, 53, 0, 2}, {1, 2}, 2, 2, e_mcerrSuccess},
    };
    for (const Case& c : cases) {
        // Starting from zero lets the failure branch below detect a record that was written before
        // the response was refused.
        cls.setClassRecord(MCT_ConfigClassAttrs{});
        TestResponse resp(c.header, c.payload);
        uint8_t dst[2] = {0, 0};
        EXPECT_EQ(c.code, cls.respGetAttrib(resp.pk(), c.attr, dst, c.dstLen)) << c.what;
        const MCT_ConfigClassAttrs* rec = cls.getClassRecordPtr();
        if (c.code == e_mcerrSuccess && c.attr == 1) {
            EXPECT_EQ(9, rec->classAttr1) << c.what;
        } else if (c.code == e_mcerrSuccess) {
            // Payload {1, 2} is read high byte first, giving 0x0102.
            EXPECT_EQ(0x0102, rec->classAttr2) << c.what;
        } else {
            EXPECT_EQ(0, rec->classAttr1 + rec->classAttr2) << c.what << ": the record stays";
        }
    }
}

TEST_F(MCCConfigClassTest, SetAndExecuteResponses)
{
    struct Case {
        Header header;
        uint8_t set;
        uint8_t exec;
    };
    // The set parser accepts type 1 and does not look at the service, which is 3 here. The execute
    // parser lets type 1 past its type check but then answers UnknownAttrib; it needs type 3 with
    // service 3 to succeed.
    const Case cases[] = {
        {{0, 0, 3, 53, 2, 1}, e_mcerrUnknownMsgID, e_mcerrUnknownMsgID},
        {{1, 0, 3, 53, 2, 1}, e_mcerrSuccess, e_mcerrUnknownAttrib},
        {{2, 0, 3, 53, 2, 1}, e_mcerrUnknownMsgID, e_mcerrUnknownMsgID},
        {{3, 0, 3, 53, 2, 1}, e_mcerrUnknownMsgID, e_mcerrSuccess},
        {{3, 0, 2, 53, 2, 1}, e_mcerrUnknownMsgID, e_mcerrUnknownService},
        {{4, 0, 3, 53, 2, 1}, e_mcerrUnknownMsgID, e_mcerrUnknownMsgID},
    };
    for (const Case& c : cases) {
        TestResponse resp(c.header, {});
        const std::string what =
            "type " + std::to_string(c.header[0]) + " service " + std::to_string(c.header[2]);
        EXPECT_EQ(c.set, cls.respSetAttrib(resp.pk(), 1)) << what;
        EXPECT_EQ(c.exec, cls.respExecute(resp.pk(), 1, nullptr, 0)) << what;
    }
}

TEST_F(MCCConfigClassTest, ClassRecordIsSharedByEveryObject)
{
    // Another class ID and no data object, to show that neither gives an object a record of its
    // own.
    MCCConfigClass other(33, nullptr);
    MCT_ConfigClassAttrs rec{5, 0x0606};
    other.setClassRecord(rec);
    MCT_ConfigClassAttrs read{};
    cls.getClassRecord(read);
    EXPECT_EQ(5, read.classAttr1);
    EXPECT_EQ(0x0606, read.classAttr2);
    EXPECT_EQ(cls.getClassRecordPtr(), other.getClassRecordPtr());
}

}  // namespace
