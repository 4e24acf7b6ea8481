/*
 * Tests the data-acquisition client class, from building commands to decoding attribute answers
 * and handing execute replies to virtual handlers. Class attributes live in a record that is
 * updated by set commands and by class-level answers; instance-level answers only reach the
 * caller's buffer. In this class the execute handlers answer NotImplemented until a derived class
 * overrides them, which a small recorder type demonstrates.
 */
#include "marncomm/client/MCCDAQClass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "marncomm/McCommandTable.h"
#include "marncomm/McTestPackets.h"

namespace {

class MCCDAQClassTest : public ::testing::Test {
protected:
    // Each test begins with a zero record, so a value found later must come from that test.
    void SetUp() override { cls.setClassRecord(MCT_DAQClassAttrs{}); }

    MCCDAQClass cls{5, nullptr, 1};
};

TEST_F(MCCDAQClassTest, DefaultClassId)
{
    MCCDAQClass plain;
    // Without arguments the object takes the standard class ID, has no data object and uses
    // instance 0, the number that class-level commands carry on the wire.
    EXPECT_EQ(e_mcclsDAQ, plain.getClassID());
    EXPECT_EQ(nullptr, plain.getDataObj());
    EXPECT_EQ(0, plain.getInstID());
}

TEST_F(MCCDAQClassTest, Commands)
{
    using enum CommandKind;
    const uint32_t period = 1000;
    // Parameters are handed over in host memory order. The command must reverse them where needed:
    // 1000 is 0x3E8 and goes out as {0, 0, 3, 0xE8}.
    Bytes periodBytes(4);
    std::memcpy(periodBytes.data(), &period, 4);
    const uint16_t count = 0x0102;
    Bytes countBytes(2);
    std::memcpy(countBytes.data(), &count, 2);
    // Function 3 wants three bytes of input, but its third one is sent as 0. The 0x77 is there to
    // be noticed if it were passed on.
    Bytes fn3Bytes = countBytes;
    fn3Bytes.push_back(0x77);

    // The same attribute number can mean different things at the two levels, so every row states
    // its level. Number 1 is writable for the class but read-only for an instance. A short set
    // value gives InvalidLength and a short execute parameter InvalidParam. Functions are
    // instance-level only; function 1 is known but forbidden, and 9 is past the end of the range.
    const CommandCase cases[] = {
        {"get sample period", Get, 4, false, {}, e_mcerrSuccess, commandWire(1, 5, 0, 4)},
        {"get status", Get, 5, false, {}, e_mcerrSuccess, commandWire(1, 5, 0, 5)},
        {"get class attribute 6", Get, 6, false, {}, e_mcerrUnknownAttrib, {}},
        {"get dataset count", Get, 1, true, {}, e_mcerrSuccess, commandWire(1, 5, 1, 1)},
        {"get instance attribute 3", Get, 3, true, {}, e_mcerrNotAllowed, {}},
        {"get instance attribute 8", Get, 8, true, {}, e_mcerrNotAllowed, {}},
        {"get instance attribute 9", Get, 9, true, {}, e_mcerrUnknownAttrib, {}},
        {"set sample period", Set, 4, false, periodBytes, e_mcerrSuccess,
         commandWire(2, 5, 0, 4, {0, 0, 3, 0xE8})},
        {"set sample period, short", Set, 4, false, {1, 2, 3}, e_mcerrInvalidLength, {}},
        {"set active data instance", Set, 1, false, {3}, e_mcerrSuccess, commandWire(2, 5, 0, 1, {3})},
        {"set method", Set, 3, false, {2}, e_mcerrSuccess, commandWire(2, 5, 0, 3, {2})},
        {"set status", Set, 5, false, periodBytes, e_mcerrNotAllowed, {}},
        {"set class attribute 2", Set, 2, false, countBytes, e_mcerrNotAllowed, {}},
        {"set class attribute 6", Set, 6, false, {1}, e_mcerrUnknownAttrib, {}},
        {"set instance attribute 1", Set, 1, true, countBytes, e_mcerrNotAllowed, {}},
        {"set instance attribute 9", Set, 9, true, {1}, e_mcerrUnknownAttrib, {}},
        {"function at class level", Exec, 4, false, {}, e_mcerrNotImplemented, {}},
        {"function 1", Exec, 1, true, {}, e_mcerrNotAllowed, {}},
        {"function 3", Exec, 3, true, fn3Bytes, e_mcerrSuccess, commandWire(3, 5, 1, 3, {0x01, 0x02, 0x00})},
        {"function 3, 2 bytes", Exec, 3, true, countBytes, e_mcerrInvalidParam, {}},
        {"get next dataset", Exec, 4, true, {}, e_mcerrSuccess, commandWire(3, 5, 1, 4)},
        {"get last dataset", Exec, 5, true, {}, e_mcerrSuccess, commandWire(3, 5, 1, 5)},
        {"get datasets", Exec, 6, true, countBytes, e_mcerrSuccess, commandWire(3, 5, 1, 6, {0x01, 0x02})},
        {"get datasets, short", Exec, 6, true, {1}, e_mcerrInvalidParam, {}},
        {"function 7", Exec, 7, true, countBytes, e_mcerrSuccess, commandWire(3, 5, 1, 7, {0x01, 0x02})},
        {"clear", Exec, 8, true, {}, e_mcerrSuccess, commandWire(3, 5, 1, 8)},
        {"function 9", Exec, 9, true, {}, e_mcerrUnknownAttrib, {}},
    };
    expectCommands(cls, cases);
    const MCT_DAQClassAttrs* rec = cls.getClassRecordPtr();
    // Refused rows for attributes 1 to 5 must leave no trace: the short period value {1, 2, 3}
    // comes after the good one, yet 1000 remains.
    EXPECT_EQ(1000u, rec->samplePeriod) << "kept when the command is built, before any response";
    EXPECT_EQ(3, rec->activeDataInst);
    EXPECT_EQ(2, rec->method);
}

// Function 3 announces three payload bytes; the third never carries what the buffer held before.
TEST_F(MCCDAQClassTest, Function3ThirdByteIsNeverStale)
{
    TestCommand cmd;  // buffer filled with 0xEE
    // The third byte differs from both 0 and the buffer's fill value, so the final check can tell
    // a written zero from a copied parameter and from an untouched buffer.
    const uint8_t param[3] = {0xAB, 0xCD, 0x99};
    ASSERT_EQ(e_mcerrSuccess, cls.cmdExecute(cmd.pk(), 3, param, 3, true));
    // The length must still count the third byte, although its value is fixed.
    EXPECT_EQ(3, cmd.pk().getPayloadLength());
    EXPECT_EQ(0, cmd.pk().getPayload()[2]);
}

TEST_F(MCCDAQClassTest, RespGetAttribResultOrder)
{
    struct Case {
        const char* what;
        Header header;
        Bytes payload;
        uint8_t attr;
        int dstLen;
        uint8_t code;
        uint32_t dstValue;
    };
    // The instance in the header selects the attribute set: number 1 is a two-byte count from
    // instance 1 but a single byte from instance 0. An acknowledgement, type 1, may carry data
    // too, as the status row shows. dstValue is what the caller should find, and 0 for refusals.
    const Case cases[] = {
        {"NAK", {0, 0, 1, 5, 0, 4}, {9}, 4, 4, e_mcerrUnknownMsgID, 0},
        {"heartbeat", {4, 0, 1, 5, 0, 4}, {0, 0, 3, 0xE8}, 4, 4, e_mcerrUnknownMsgID, 0},
        {"service 3", {3, 0, 3, 5, 0, 4}, {0, 0, 3, 0xE8}, 4, 4, e_mcerrUnknownService, 0},
        {"instance count", {3, 0, 1, 5, 1, 1}, {0, 7}, 1, 4, e_mcerrSuccess, 7},
        {"instance count, short", {3, 0, 1, 5, 1, 1}, {7}, 1, 4, e_mcerrNoRoom, 0},
        {"instance attribute 3", {3, 0, 1, 5, 1, 3}, {0, 7}, 3, 4, e_mcerrUnknownAttrib, 0},
        {"sample period", {3, 0, 1, 5, 0, 4}, {0, 0, 3, 0xE8}, 4, 4, e_mcerrSuccess, 1000},
        {"sample period, short", {3, 0, 1, 5, 0, 4}, {0, 3, 0xE8}, 4, 4, e_mcerrNoRoom, 0},
        {"sample period, small dst", {3, 0, 1, 5, 0, 4}, {0, 0, 3, 0xE8}, 4, 2, e_mcerrNoRoom, 0},
        {"status", {1, 0, 1, 5, 0, 5}, {0x80, 0, 0, 1}, 5, 4, e_mcerrSuccess, 0x80000001},
        {"method", {3, 0, 1, 5, 0, 3}, {2}, 3, 4, e_mcerrSuccess, 2},
        {"active data instance", {3, 0, 1, 5, 0, 1}, {4}, 1, 4, e_mcerrSuccess, 4},
        {"class attribute 2", {3, 0, 1, 5, 0, 2}, {1, 2}, 2, 4, e_mcerrSuccess, 0x0102},
        {"class attribute 6", {3, 0, 1, 5, 0, 6}, {1, 2}, 6, 4, e_mcerrUnknownAttrib, 0},
    };
    for (const Case& c : cases) {
        cls.setClassRecord(MCT_DAQClassAttrs{});
        TestResponse resp(c.header, c.payload);
        uint8_t dst[4] = {0, 0, 0, 0};
        EXPECT_EQ(c.code, cls.respGetAttrib(resp.pk(), c.attr, dst, c.dstLen)) << c.what;
        // Stays 0 when the call fails, which matches the dstValue of the refused rows.
        uint32_t got = 0;
        if (c.code == e_mcerrSuccess) {
            // The payload size tells how wide the decoded value is. Reading dst with exactly that
            // width matters because it is in host order; four bytes read for a two-byte value
            // would give a different number on a big-endian host.
            if (c.payload.size() == 1) {
                got = dst[0];
            } else if (c.payload.size() == 2) {
                uint16_t v = 0;
                std::memcpy(&v, dst, 2);
                got = v;
            } else {
                std::memcpy(&got, dst, 4);
            }
        }
        EXPECT_EQ(c.dstValue, got) << c.what;
    }

    // An instance-addressed answer goes to the caller only, never into the class record.
    cls.setClassRecord(MCT_DAQClassAttrs{9, 9, 9, 9, 9});
    TestResponse inst({3, 0, 1, 5, 1, 1}, {0, 7});
    uint16_t n = 0;
    ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(inst.pk(), 1, &n, 2));
    EXPECT_EQ(7, n);
    EXPECT_EQ(9, cls.getClassRecordPtr()->activeDataInst);
    EXPECT_EQ(9, cls.getClassRecordPtr()->classAttr2);
}

TEST_F(MCCDAQClassTest, RespExecuteDispatchesToTheHandlers)
{
    struct Case {
        Header header;
        uint8_t fn;
        uint8_t code;
    };
    // NotImplemented shows that the call got past the type, service and function checks and
    // reached a default handler. Function 9 has no handler and stops earlier with UnknownAttrib.
    const Case cases[] = {
        {{0, 0, 3, 5, 1, 4}, 4, e_mcerrUnknownMsgID},   {{3, 0, 1, 5, 1, 4}, 4, e_mcerrUnknownService},
        {{3, 0, 3, 5, 1, 3}, 3, e_mcerrNotImplemented}, {{3, 0, 3, 5, 1, 4}, 4, e_mcerrNotImplemented},
        {{3, 0, 3, 5, 1, 8}, 8, e_mcerrNotImplemented}, {{3, 0, 3, 5, 1, 9}, 9, e_mcerrUnknownAttrib},
    };
    for (const Case& c : cases) {
        TestResponse resp(c.header, {1});
        EXPECT_EQ(c.code, cls.respExecute(resp.pk(), c.fn, nullptr, 0)) << int(c.fn);
    }
}

// Derived data-acquisition classes replace the handlers; the dataset handlers can be replaced
// under either of their names.
TEST_F(MCCDAQClassTest, DerivedHandlersAreCalled)
{
    // Each override returns a code of its own, so the result tells which handler ran. The codes
    // are 100 plus the function number.
    struct Recorder : MCCDAQClass {
        Recorder() : MCCDAQClass(54, nullptr, 1) {}
        uint8_t respExecFn3(MCPacket&, void*, int) override { return 103; }
        uint8_t respExecGetNext(MCPacket&, void*, int) override { return 104; }
        uint8_t respExecGetLastDataset(MCPacket&, void*, int) override { return 105; }
        uint8_t respExecGetDatasets(MCPacket&, void*, int len) override
        {
            // Functions 6 and 7 share this handler. Returning the length, which the loop sets to
            // the function number, separates them as 106 and 107 and also proves that len is
            // passed through.
            return static_cast<uint8_t>(100 + len);
        }
        uint8_t respClear(MCPacket&) override { return 108; }
    } rec;
    // Indexed by function number; the first three entries only fill the places below function 3.
    const uint8_t expected[] = {0, 0, 0, 103, 104, 105, 106, 107, 108};
    for (uint8_t fn = 3; fn <= 8; ++fn) {
        TestResponse resp({3, 0, 3, 54, 1, fn}, {});
        EXPECT_EQ(expected[fn], rec.respExecute(resp.pk(), fn, nullptr, fn)) << int(fn);
    }
}

TEST_F(MCCDAQClassTest, SetResponseNeedsAnAcknowledgement)
{
    // The two responses differ in the type byte alone, so the type must be what decides.
    TestResponse ack({1, 0, 2, 5, 0, 4}, {});
    TestResponse reply({3, 0, 2, 5, 0, 4}, {});
    EXPECT_EQ(e_mcerrSuccess, cls.respSetAttrib(ack.pk(), 4));
    EXPECT_EQ(e_mcerrUnknownMsgID, cls.respSetAttrib(reply.pk(), 4));
}

}  // namespace
