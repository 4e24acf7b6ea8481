/*
 * Checks the supervisor client class, whose data sits in a class record and whose attributes and
 * functions are addressed to the class, not to an instance. Commands are built and compared with
 * expected bytes, then answers are decoded into the record. Constructing an object clears that
 * record, so the tests need no fixture to reset it. Attribute requests at instance level are
 * refused, whereas a reset is quietly sent to the class.
 */
#include "marncomm/client/MCCSupervisorClass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "marncomm/McCommandTable.h"
#include "marncomm/McTestPackets.h"

namespace {

TEST(MCCSupervisorClassTest, ConstructionClearsTheRecord)
{
    MCCSupervisorClass first;
    first.setClassRecord(MCT_SupervisorClassAttrs{1, 1, 2, 3, 4});
    MCCSupervisorClass second;
    // Filled with nines so that the zeros checked below must have been copied from the record and
    // were not already there.
    MCT_SupervisorClassAttrs rec{9, 9, 9, 9, 9};
    second.getClassRecord(rec);
    EXPECT_EQ(0, rec.runMode);
    EXPECT_EQ(0u, rec.error);
    EXPECT_EQ(e_mcclsSupervisor, second.getClassID());
}

TEST(MCCSupervisorClassTest, Commands)
{
    MCCSupervisorClass cls;
    using enum CommandKind;
    // The level is checked before the number: attribute 1 and function 6 work for the class but
    // give NotImplemented for an instance. Attributes 6 to 9 are known but not readable, with 6
    // and 9 tested as the two ends, and 10 is the first unknown number. Function 8 is the one that
    // needs a parameter byte.
    const CommandCase cases[] = {
        {"get run mode", Get, 1, false, {}, e_mcerrSuccess, commandWire(1, 3, 0, 1)},
        {"get error", Get, 5, false, {}, e_mcerrSuccess, commandWire(1, 3, 0, 5)},
        {"get 6", Get, 6, false, {}, e_mcerrNotAllowed, {}},
        {"get 9", Get, 9, false, {}, e_mcerrNotAllowed, {}},
        {"get 10", Get, 10, false, {}, e_mcerrUnknownAttrib, {}},
        {"get at instance level", Get, 1, true, {}, e_mcerrNotImplemented, {}},
        {"set run mode", Set, 1, false, {2}, e_mcerrSuccess, commandWire(2, 3, 0, 1, {2})},
        {"set run mode, no value", Set, 1, false, {}, e_mcerrInvalidLength, {}},
        {"set running flag", Set, 2, false, {1}, e_mcerrNotAllowed, {}},
        {"set 10", Set, 10, false, {1}, e_mcerrUnknownAttrib, {}},
        {"set at instance level", Set, 1, true, {1}, e_mcerrNotImplemented, {}},
        {"start", Exec, 6, false, {}, e_mcerrSuccess, commandWire(3, 3, 0, 6)},
        {"stop", Exec, 7, false, {}, e_mcerrSuccess, commandWire(3, 3, 0, 7)},
        {"function 8", Exec, 8, false, {4}, e_mcerrSuccess, commandWire(3, 3, 0, 8, {4})},
        {"function 8 without parameter", Exec, 8, false, {}, e_mcerrInvalidParam, {}},
        {"clear status", Exec, 9, false, {}, e_mcerrSuccess, commandWire(3, 3, 0, 9)},
        {"function 1", Exec, 1, false, {}, e_mcerrNotAllowed, {}},
        {"function 10", Exec, 10, false, {}, e_mcerrUnknownAttrib, {}},
        {"start at instance level", Exec, 6, true, {}, e_mcerrNotImplemented, {}},
        {"reset", Reset, 0, false, {}, e_mcerrSuccess, commandWire(7, 3, 0, 0)},
        {"reset at instance level is class-addressed",
         Reset,
         0,
         true,
         {},
         e_mcerrSuccess,
         commandWire(7, 3, 0, 0)},
    };
    // A non-zero instance ID gives the instance-level reset row its meaning: the 0 in its expected
    // bytes would otherwise equal the object's own ID.
    cls.setInstID(4);
    expectCommands(cls, cases);
    EXPECT_EQ(2, cls.getClassRecordPtr()->runMode);
}

TEST(MCCSupervisorClassTest, RespGetAttribResultOrder)
{
    MCCSupervisorClass cls;
    struct Case {
        const char* what;
        Header header;
        Bytes payload;
        uint8_t attr;
        uint8_t code;
    };
    // The refused rows come first and carry values that differ from the accepted ones, such as 1
    // against 3 for the status. An answer from instance 1 is refused as an unknown attribute.
    const Case cases[] = {
        {"NAK", {0, 0, 1, 3, 0, 3}, {9}, 3, e_mcerrUnknownMsgID},
        {"service 3", {3, 0, 3, 3, 0, 3}, {0, 0, 0, 1}, 3, e_mcerrUnknownService},
        {"from an instance", {3, 0, 1, 3, 1, 3}, {0, 0, 0, 1}, 3, e_mcerrUnknownAttrib},
        {"status, short", {3, 0, 1, 3, 0, 3}, {0, 0, 1}, 3, e_mcerrNoRoom},
        {"attribute 6", {3, 0, 1, 3, 0, 6}, {1}, 6, e_mcerrUnknownAttrib},
        {"run mode", {3, 0, 1, 3, 0, 1}, {2}, 1, e_mcerrSuccess},
        {"running", {3, 0, 1, 3, 0, 2}, {1}, 2, e_mcerrSuccess},
        {"status", {3, 0, 1, 3, 0, 3}, {0, 0, 0, 3}, 3, e_mcerrSuccess},
        {"warning", {3, 0, 1, 3, 0, 4}, {0, 0, 0, 4}, 4, e_mcerrSuccess},
        {"error", {3, 0, 1, 3, 0, 5}, {0, 0, 0, 5}, 5, e_mcerrSuccess},
    };
    for (const Case& c : cases) {
        TestResponse resp(c.header, c.payload);
        // No destination is passed, yet decoding succeeds: the answer goes into the record, which
        // is where the checks below read it.
        EXPECT_EQ(c.code, cls.respGetAttrib(resp.pk(), c.attr, nullptr, 0)) << c.what;
    }
    const MCT_SupervisorClassAttrs* rec = cls.getClassRecordPtr();
    EXPECT_EQ(2, rec->runMode);
    EXPECT_EQ(1, rec->isRunning);
    EXPECT_EQ(3u, rec->status);
    EXPECT_EQ(4u, rec->warning);
    EXPECT_EQ(5u, rec->error);
}

TEST(MCCSupervisorClassTest, SetAndExecuteResponses)
{
    MCCSupervisorClass cls;
    const uint8_t types[] = {0, 1, 2, 3, 4};
    // Tries each message type with the same service and function. A set is confirmed by type 1 and
    // an execute by type 3, so no single response satisfies both parsers. Execute rejects type 1
    // by its type here, while the class with ID 53 answers UnknownAttrib.
    for (uint8_t type : types) {
        TestResponse resp({type, 0, 3, 3, 0, 6}, {});
        EXPECT_EQ(type == 1 ? e_mcerrSuccess : e_mcerrUnknownMsgID, cls.respSetAttrib(resp.pk(), 1))
            << int(type);
        EXPECT_EQ(type == 3 ? e_mcerrSuccess : e_mcerrUnknownMsgID, cls.respExecute(resp.pk(), 6, nullptr, 0))
            << int(type);
    }
}

}  // namespace
