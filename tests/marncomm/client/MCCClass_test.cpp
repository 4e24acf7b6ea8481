/*
 * Checks what MCCClass does for the protocol classes derived from it: building command packets,
 * decoding responses, dispatching a response by its service, and moving values between native and
 * wire form. PlainClass stubs the class-specific services with recognizable codes, and FixedObj
 * stands in for the data object and records how it is used. Commands are compared byte for byte,
 * while responses are made from a header and payload and fed to the decoders. Many tables are
 * chosen to fix the order of the checks, since one packet can break several rules while only one
 * code is returned.
 */
#include "marncomm/client/MCCClass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "marncomm/McTestPackets.h"
#include "marncomm/source/MCDataIntegrity.h"
#include "marncomm/source/MCSerializable.h"

namespace {

// The base alone: the class-specific services answer 20.
class PlainClass : public MCCClass {
public:
    using MCCClass::MCCClass;
    uint8_t cmdGetAttrib(MCPacket&, uint8_t, bool) override { return e_mcerrNotImplemented; }
    uint8_t cmdSetAttrib(MCPacket&, uint8_t, const void*, int, bool) override
    {
        return e_mcerrNotImplemented;
    }
    uint8_t cmdExecute(MCPacket&, uint8_t, const void*, int, bool) override { return e_mcerrNotImplemented; }
    uint8_t cmdReset(MCPacket&, bool) override { return e_mcerrNotImplemented; }
    // Returns a marker code of its own, as do respSetAttrib (102) and respExecute (103), so the
    // dispatcher test can tell which handler was reached.
    uint8_t respGetAttrib(MCPacket&, uint8_t attr, void*, int) override
    {
        lastAttr = attr;
        return 101;
    }
    uint8_t respSetAttrib(MCPacket&, uint8_t) override { return 102; }
    uint8_t respExecute(MCPacket&, uint8_t fn, void*, int) override
    {
        lastAttr = fn;
        return 103;
    }
    // Holds the attribute or function id last passed to a handler, or -1 as long as no get or
    // execute response has arrived.
    int lastAttr = -1;
};

// A data object whose form is a fixed number of bytes, or that refuses (size 0).
class FixedObj : public MCObject {
public:
    explicit FixedObj(int formSize) : formSize_(formSize) {}
    // Writes the whole form or nothing. A return of 0 is the refusal, whether for a null buffer, a
    // form size below 1 or too little room.
    int serialize(uint8_t* buf, int max) override
    {
        if (buf == nullptr || formSize_ < 1 || max < formSize_)
            return 0;
        std::memset(buf, 0x5A, static_cast<size_t>(formSize_));
        return formSize_;
    }
    int deserialize(const uint8_t* buf, int len) override
    {
        // Counted before the checks, so a count of 0 proves that the object was not called at all,
        // not just that it refused.
        ++reads;
        if (buf == nullptr || formSize_ < 1 || len < formSize_)
            return 0;
        first = buf[0];
        return formSize_;
    }
    int size() override { return formSize_; }
    void setDefaults() override { first = 0; }
    bool isValid() override { return true; }
    void copy(const MCObject&) override {}
    bool equals(const MCObject&) override { return false; }

    int reads = 0;
    // Starts at -1, which no byte can equal, so a successful read is always visible.
    int first = -1;

private:
    int formSize_;
};

TEST(MCCClassTest, CommandBuilderWireBytes)
{
    PlainClass cls(3, nullptr, 4);
    cls.setConnInst(5);

    TestCommand get;
    EXPECT_EQ(e_mcerrSuccess, cls.cmd(get.pk(), 1, 1, 0, false));
    // The bytes are a big-endian length, type 2 for a command, connection instance 5, service 1,
    // class 3, instance and id. The length 8 counts itself and the six header bytes, but not the
    // two check bytes at the end, which are zero as no integrity object is set.
    EXPECT_EQ(hex({0x00, 0x08, 0x02, 0x05, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00}), hex(get.wire()))
        << "class-level: instance byte 0 although the instance is 4";

    TestCommand set;
    uint8_t store = 0;
    const uint8_t v = 5;
    // The value goes into the payload first, and cmd then closes the packet around it, with its
    // payload length of 1 giving a total length of 9. The check bytes follow the payload, so they
    // move along by one.
    EXPECT_EQ(e_mcerrSuccess, cls.putU8(set.pk(), &store, &v, 1));
    EXPECT_EQ(5, store);
    EXPECT_EQ(e_mcerrSuccess, cls.cmd(set.pk(), 2, 1, 1, false));
    EXPECT_EQ(hex({0x00, 0x09, 0x02, 0x05, 0x02, 0x03, 0x00, 0x01, 0x05, 0x00, 0x00}), hex(set.wire()));

    TestCommand inst;
    EXPECT_EQ(e_mcerrSuccess, cls.cmd(inst.pk(), 1, 2, 0, true));
    EXPECT_EQ(hex({0x00, 0x08, 0x02, 0x05, 0x01, 0x03, 0x04, 0x02, 0x00, 0x00}), hex(inst.wire()));

    cls.setDataIntegrity(&globalChecksum16());
    TestCommand summed;
    EXPECT_EQ(e_mcerrSuccess, cls.cmd(summed.pk(), 1, 1, 0, false));
    // The header bytes after the length add up to 2 + 5 + 1 + 3 + 0 + 1 = 12, and 0xFFFF - 12 =
    // 0xFFF3.
    EXPECT_EQ(hex({0x00, 0x08, 0x02, 0x05, 0x01, 0x03, 0x00, 0x01, 0xFF, 0xF3}), hex(summed.wire()));

    // One payload byte needs 8 + 1 + 2 = 11 bytes with the check word, so a buffer of 10 is one
    // short.
    TestCommand small(10);
    EXPECT_EQ(e_mcerrNoRoom, cls.cmd(small.pk(), 2, 1, 1, false));
}

TEST(MCCClassTest, GenericCommands)
{
    FixedObj obj(3);
    PlainClass cls(40, &obj, 3);
    cls.setConnInst(9);
    struct Case {
        const char* what;
        uint8_t (*build)(PlainClass&, MCPacket&);
        Bytes wire;
    };
    // The object copies address the own instance 3, whereas create and the instance list are sent
    // to instance 0, and destroy puts its argument 7 in the instance byte. Setting the copy
    // serializes the object into the payload, so the length becomes 8 + 3 = 0x0B.
    const Case cases[] = {
        {"get object copy",
         [](PlainClass& c, MCPacket& p) { return c.cmdGetObjCopy(p); },
         {0x00, 0x08, 0x02, 0x09, 0x04, 0x28, 0x03, 0x00, 0x00, 0x00}},
        {"set object copy",
         [](PlainClass& c, MCPacket& p) { return c.cmdSetObjCopy(p); },
         {0x00, 0x0B, 0x02, 0x09, 0x05, 0x28, 0x03, 0x00, 0x5A, 0x5A, 0x5A, 0x00, 0x00}},
        {"create instance",
         [](PlainClass& c, MCPacket& p) { return c.cmdCreateInst(p, 0, 0); },
         {0x00, 0x08, 0x02, 0x09, 0x08, 0x28, 0x00, 0x00, 0x00, 0x00}},
        {"destroy instance 7",
         [](PlainClass& c, MCPacket& p) { return c.cmdDestroyInst(p, 7); },
         {0x00, 0x08, 0x02, 0x09, 0x09, 0x28, 0x07, 0x00, 0x00, 0x00}},
        {"get instance list",
         [](PlainClass& c, MCPacket& p) { return c.cmdGetInstList(p); },
         {0x00, 0x08, 0x02, 0x09, 0x0A, 0x28, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        TestCommand cmd;
        EXPECT_EQ(e_mcerrSuccess, c.build(cls, cmd.pk())) << c.what;
        EXPECT_EQ(hex(c.wire), hex(cmd.wire())) << c.what;
    }
    EXPECT_EQ(3, cls.getInstID()) << "destroying another instance leaves the own one";
}

// Instance 0 counts as no instance, and a copy needs both an instance and a data object. An object
// that serializes to 0 bytes gives the same code as a buffer that is too small.
TEST(MCCClassTest, ObjectCopyCommandRefusals)
{
    FixedObj obj(3);
    FixedObj refusing(0);
    PlainClass noInst(40, &obj, 0);
    PlainClass noObj(40, nullptr, 2);
    PlainClass refused(40, &refusing, 2);
    PlainClass tooBig(40, &obj, 2);
    TestCommand cmd;
    // A capacity of 12 leaves 12 - 8 - 2 = 2 bytes for the payload.
    TestCommand small(12);
    EXPECT_EQ(e_mcerrNotAllowed, noInst.cmdGetObjCopy(cmd.pk()));
    EXPECT_EQ(e_mcerrNotAllowed, noObj.cmdGetObjCopy(cmd.pk()));
    EXPECT_EQ(e_mcerrNotAllowed, noInst.cmdSetObjCopy(cmd.pk()));
    EXPECT_EQ(e_mcerrNotAllowed, noObj.cmdSetObjCopy(cmd.pk()));
    EXPECT_EQ(e_mcerrNoRoom, refused.cmdSetObjCopy(cmd.pk()));
    EXPECT_EQ(e_mcerrNoRoom, tooBig.cmdSetObjCopy(small.pk())) << "3 bytes in 2 bytes of room";
}

TEST(MCCClassTest, RespGetObjCopyResultOrder)
{
    struct Case {
        const char* what;
        uint8_t inst;
        bool withObj;
        Header header;
        Bytes payload;
        uint8_t code;
    };
    // The instance and object are checked before the packet type: the first row is also a NAK, yet
    // it gives e_mcerrNotAllowed. Only a reply (3) or an ACK (1) gets as far as the object, and a
    // form the object refuses becomes e_mcerrInvalidLength. Bytes after the form are ignored, and
    // the error byte 9 in the NAK is not passed on as the result.
    const Case cases[] = {
        {"no instance (before the type)", 0, true, {0, 0, 4, 40, 0, 0}, {1, 2, 3}, e_mcerrNotAllowed},
        {"no data object", 2, false, {3, 0, 4, 40, 2, 0}, {1, 2, 3}, e_mcerrNotAllowed},
        {"NAK", 2, true, {0, 0, 4, 40, 2, 0}, {9}, e_mcerrUnknownMsgID},
        {"command", 2, true, {2, 0, 4, 40, 2, 0}, {1, 2, 3}, e_mcerrUnknownMsgID},
        {"heartbeat", 2, true, {4, 0, 0, 0, 0, 0}, {}, e_mcerrUnknownMsgID},
        {"short form", 2, true, {3, 0, 4, 40, 2, 0}, {1, 2}, e_mcerrInvalidLength},
        {"reply", 2, true, {3, 0, 4, 40, 2, 0}, {7, 2, 3}, e_mcerrSuccess},
        {"ACK with data", 2, true, {1, 0, 4, 40, 2, 0}, {7, 2, 3, 4}, e_mcerrSuccess},
    };
    for (const Case& c : cases) {
        FixedObj obj(3);
        PlainClass cls(40, c.withObj ? &obj : nullptr, c.inst);
        TestResponse resp(c.header, c.payload);
        EXPECT_EQ(c.code, cls.respGetObjCopy(resp.pk())) << c.what;
        // The short form is left out here, because in that case the object is asked to read and
        // refuses by itself.
        if (c.code == e_mcerrUnknownMsgID || c.code == e_mcerrNotAllowed) {
            EXPECT_EQ(0, obj.reads) << c.what << ": the object is not touched";
        }
        if (c.code == e_mcerrSuccess) {
            EXPECT_EQ(7, obj.first) << c.what;
        }
    }
}

TEST(MCCClassTest, AcknowledgedResponses)
{
    PlainClass cls(40, nullptr, 2);
    const uint8_t types[] = {0, 1, 2, 3, 4, 5};
    for (uint8_t type : types) {
        TestResponse resp({type, 0, 5, 40, 2, 0}, {});
        // These services carry no data back, so only an ACK counts as success. A reply (3) is
        // refused here, although the decoders that return data accept it.
        const uint8_t expected = type == 1 ? e_mcerrSuccess : e_mcerrUnknownMsgID;
        EXPECT_EQ(expected, cls.respSetObjCopy(resp.pk())) << int(type);
        EXPECT_EQ(expected, cls.respReset(resp.pk())) << int(type);
        EXPECT_EQ(expected, cls.respDestroyInst(resp.pk())) << int(type);
    }
}

TEST(MCCClassTest, RespService6AndCreateInst)
{
    PlainClass cls(40, nullptr, 0);
    struct Case {
        Header header;
        Bytes payload;
        uint8_t code;
        uint16_t value;
    };
    const Case cases[] = {
        {{3, 0, 6, 40, 0, 0}, {0x12, 0x34}, e_mcerrSuccess, 0x1234},
        {{1, 0, 6, 40, 0, 0}, {0x12, 0x34, 0x56}, e_mcerrSuccess, 0x1234},
        {{3, 0, 6, 40, 0, 0}, {0x12}, e_mcerrInvalidLength, 0},
        {{0, 0, 6, 40, 0, 0}, {0x12, 0x34}, e_mcerrUnknownMsgID, 0},
    };
    for (const Case& c : cases) {
        TestResponse resp(c.header, c.payload);
        // The start value 0xAAAA is neither a result nor zero, so the expected 0 in the failing
        // rows shows that the output is cleared on a refusal instead of being left as it was.
        uint16_t out = 0xAAAA;
        EXPECT_EQ(c.code, cls.respService6(resp.pk(), &out)) << hex(c.payload);
        EXPECT_EQ(c.value, out) << hex(c.payload);
    }

    TestResponse created({1, 0, 8, 40, 6, 0}, {});
    // The new instance number arrives in the instance byte of the header, not in the payload,
    // which is empty.
    uint8_t inst = 0;
    EXPECT_EQ(e_mcerrSuccess, cls.respCreateInst(created.pk(), &inst));
    EXPECT_EQ(6, inst);
    TestResponse nak({0, 0, 8, 40, 6, 0}, {21});
    // Cleared again so that the 6 in the NAK's header would be noticed if it were taken as a new
    // instance.
    inst = 0;
    EXPECT_EQ(e_mcerrUnknownMsgID, cls.respCreateInst(nak.pk(), &inst));
    EXPECT_EQ(0, inst);
}

// The count byte is the peer's word; the decoder never reads pairs the payload does not hold.
TEST(MCCClassTest, RespGetInstListResultOrder)
{
    struct Case {
        const char* what;
        Header header;
        Bytes payload;
        int maxCount;
        bool nullList;
        uint8_t code;
        int numInst;  // -1: not written
    };
    // The payload is a count followed by pairs of class and instance, so n pairs need 1 + 2 * n
    // bytes. The checks run in the order type, presence of the count byte, null list, room,
    // payload size. The count is written out once the list pointer has passed, so the later
    // refusals still report it: with a count of 3 and five payload bytes, 3 is returned along with
    // e_mcerrInvalidLength.
    const Case cases[] = {
        {"NAK", {0, 0, 10, 40, 0, 0}, {1, 40, 1}, 4, false, e_mcerrUnknownMsgID, -1},
        {"empty payload", {3, 0, 10, 40, 0, 0}, {}, 4, false, e_mcerrInvalidLength, -1},
        {"null list (after the length)", {3, 0, 10, 40, 0, 0}, {1, 40, 1}, 4, true, e_mcerrInvalidParam, -1},
        {"count above room",
         {3, 0, 10, 40, 0, 0},
         {3, 40, 1, 40, 2, 40, 3},
         2,
         false,
         e_mcerrInvalidParam,
         3},
        {"count above payload", {3, 0, 10, 40, 0, 0}, {3, 40, 1, 40, 2}, 3, false, e_mcerrInvalidLength, 3},
        {"count 255, one pair", {3, 0, 10, 40, 0, 0}, {255, 40, 1}, 255, false, e_mcerrInvalidLength, 255},
        {"half a pair", {3, 0, 10, 40, 0, 0}, {1, 40}, 4, false, e_mcerrInvalidLength, 1},
        {"three pairs", {3, 0, 10, 40, 0, 0}, {3, 40, 1, 41, 2, 42, 3}, 3, false, e_mcerrSuccess, 3},
        {"none", {1, 0, 10, 40, 0, 0}, {0}, 0, false, e_mcerrSuccess, 0},
        {"extra bytes ignored", {3, 0, 10, 40, 0, 0}, {1, 40, 1, 99}, 4, false, e_mcerrSuccess, 1},
    };
    for (const Case& c : cases) {
        PlainClass cls(40, nullptr, 0);
        TestResponse resp(c.header, c.payload);
        // The marker 0xAA appears as no count in the table, so it tells an unwritten count from a
        // written one.
        uint8_t num = 0xAA;
        // 255 is the largest number a count byte can hold, so these arrays have room for every
        // maxCount in the table.
        uint8_t classes[255];
        uint8_t insts[255];
        std::memset(classes, 0xEE, sizeof(classes));
        std::memset(insts, 0xEE, sizeof(insts));
        EXPECT_EQ(c.code,
                  cls.respGetInstList(resp.pk(), &num, c.nullList ? nullptr : classes, insts, c.maxCount))
            << c.what;
        EXPECT_EQ(c.numInst < 0 ? 0xAA : c.numInst, num) << c.what;
        if (c.code != e_mcerrSuccess) {
            EXPECT_EQ(0xEE, classes[0]) << c.what << ": lists untouched";
            EXPECT_EQ(0xEE, insts[0]) << c.what << ": lists untouched";
        }
        for (int i = 0; c.code == e_mcerrSuccess && i < c.numInst; ++i) {
            // Pair i starts at payload byte 1 + 2 * i: pair 1 has its class in byte 3 and its
            // instance in byte 4.
            EXPECT_EQ(c.payload[1 + 2 * i], classes[i]) << c.what << " pair " << i;
            EXPECT_EQ(c.payload[2 + 2 * i], insts[i]) << c.what << " pair " << i;
        }
    }
}

TEST(MCCClassTest, DispatcherResultOrder)
{
    struct Case {
        const char* what;
        Header header;
        Bytes payload;
        int len;
        uint8_t code;
    };
    // The header fields are type, connection instance, service, class, instance and id. The type
    // is judged first, then the service, which must be 1 to 10, and then the handler's own result
    // is passed through. Services 6 and 8 also need 2 and 1 bytes of room in the parameter buffer.
    // Service 10 is in range but gives e_mcerrUnknown, so an instance list has to be decoded with
    // respGetInstList directly.
    const Case cases[] = {
        {"NAK", {0, 0, 1, 40, 0, 3}, {9}, 4, e_mcerrUnknownMsgID},
        {"command", {2, 0, 1, 40, 0, 3}, {}, 4, e_mcerrUnknownMsgID},
        {"heartbeat", {4, 0, 0, 0, 0, 0}, {}, 4, e_mcerrUnknownMsgID},
        {"service 0", {3, 0, 0, 40, 0, 3}, {}, 4, e_mcerrUnknownService},
        {"service 11", {3, 0, 11, 40, 0, 3}, {}, 4, e_mcerrUnknownService},
        {"get attribute", {3, 0, 1, 40, 0, 3}, {1}, 4, 101},
        {"set attribute", {1, 0, 2, 40, 0, 3}, {}, 4, 102},
        {"execute", {3, 0, 3, 40, 1, 4}, {}, 4, 103},
        {"get object copy without instance", {3, 0, 4, 40, 1, 0}, {1}, 4, e_mcerrNotAllowed},
        {"set object copy", {1, 0, 5, 40, 1, 0}, {}, 4, e_mcerrSuccess},
        {"service 6, short param", {3, 0, 6, 40, 0, 0}, {0x12, 0x34}, 1, e_mcerrInvalidLength},
        {"service 6", {3, 0, 6, 40, 0, 0}, {0x12, 0x34}, 2, e_mcerrSuccess},
        {"service 6, short payload", {3, 0, 6, 40, 0, 0}, {0x12}, 2, e_mcerrInvalidLength},
        {"reset", {1, 0, 7, 40, 0, 0}, {}, 4, e_mcerrSuccess},
        {"reset, reply", {3, 0, 7, 40, 0, 0}, {}, 4, e_mcerrUnknownMsgID},
        {"create instance, no param room", {1, 0, 8, 40, 3, 0}, {}, 0, e_mcerrInvalidLength},
        {"create instance", {1, 0, 8, 40, 3, 0}, {}, 1, e_mcerrSuccess},
        {"destroy instance", {1, 0, 9, 40, 3, 0}, {}, 4, e_mcerrSuccess},
        {"instance list", {3, 0, 10, 40, 0, 0}, {0}, 4, e_mcerrUnknown},
    };
    for (const Case& c : cases) {
        // With instance 0, the row for getting an object copy ends in e_mcerrNotAllowed, while
        // setting a copy, reset and destroy only need the ACK.
        PlainClass cls(40, nullptr, 0);
        TestResponse resp(c.header, c.payload);
        uint8_t param[4] = {0, 0, 0, 0};
        EXPECT_EQ(c.code, cls.parseResp(resp.pk(), param, c.len)) << c.what;
    }

    PlainClass cls(40, nullptr, 0);
    TestResponse six({3, 0, 6, 40, 0, 0}, {0x12, 0x34});
    // The result starts one byte into the array, because callers may pass a buffer without
    // uint16_t alignment. It is read back with memcpy, as a direct load through a cast pointer
    // could be misaligned.
    uint8_t unaligned[3] = {0, 0, 0};
    ASSERT_EQ(e_mcerrSuccess, cls.parseResp(six.pk(), unaligned + 1, 2));
    uint16_t value = 0;
    std::memcpy(&value, unaligned + 1, 2);
    EXPECT_EQ(0x1234, value);
    TestResponse created({1, 0, 8, 40, 3, 0}, {});
    uint8_t inst = 0;
    // For a create response, the single parameter byte receives the instance from the header.
    ASSERT_EQ(e_mcerrSuccess, cls.parseResp(created.pk(), &inst, 1));
    EXPECT_EQ(3, inst);
    TestResponse get({3, 0, 1, 40, 0, 7}, {1});
    // The return value is of no interest here, only the id that PlainClass records.
    cls.parseResp(get.pk(), &inst, 1);
    EXPECT_EQ(7, cls.lastAttr) << "the attribute id comes from the header";
}

TEST(MCCClassTest, PutValues)
{
    PlainClass cls(40, nullptr, 0);
    TestCommand cmd;
    uint16_t s16 = 0;
    const uint16_t v16 = 0x1234;
    EXPECT_EQ(e_mcerrSuccess, cls.putU16(cmd.pk(), &s16, &v16, 2));
    EXPECT_EQ(0x1234, s16);
    // The payload has the high byte first, whatever the byte order of the host, while the store
    // keeps the native value.
    EXPECT_EQ(0x12, cmd.pk().getPayload()[0]);
    EXPECT_EQ(0x34, cmd.pk().getPayload()[1]);

    uint32_t s32 = 0;
    const uint32_t v32 = 1000;
    EXPECT_EQ(e_mcerrSuccess, cls.putU32(cmd.pk(), &s32, &v32, 4));
    EXPECT_EQ(1000u, s32);
    EXPECT_EQ(hex({0x00, 0x00, 0x03, 0xE8}), hex(Bytes(cmd.pk().getPayload(), cmd.pk().getPayload() + 4)));
    EXPECT_EQ(e_mcerrSuccess, cls.putU32(cmd.pk(), nullptr, &v32, 4)) << "the store is optional";

    struct Case {
        int width;
        int len;
        int capacity;
        uint8_t code;
    };
    // A packet needs 10 bytes besides its payload, so the smallest capacities are 11, 12 and 14
    // for widths 1, 2 and 4. Both a value shorter than its width and a packet without room give
    // e_mcerrInvalidLength, unlike cmd, which answers e_mcerrNoRoom when the buffer is too small.
    const Case cases[] = {
        {1, 0, 64, e_mcerrInvalidLength}, {1, 1, 10, e_mcerrInvalidLength}, {1, 1, 11, e_mcerrSuccess},
        {2, 1, 64, e_mcerrInvalidLength}, {2, 2, 11, e_mcerrInvalidLength}, {2, 2, 12, e_mcerrSuccess},
        {4, 3, 64, e_mcerrInvalidLength}, {4, 4, 13, e_mcerrInvalidLength}, {4, 4, 14, e_mcerrSuccess},
    };
    for (const Case& c : cases) {
        TestCommand pk(c.capacity);
        const uint32_t value = 0x01020304;
        // For the narrower widths, the put functions get a pointer to the start of this word.
        // Comparing all four bytes afterwards shows any partial write on a refusal. The stored
        // value is not compared on success, since which bytes of the source are used depends on
        // the host's byte order.
        uint32_t store = 0xAAAAAAAA;
        uint8_t code = 0;
        if (c.width == 1)
            code = cls.putU8(pk.pk(), reinterpret_cast<uint8_t*>(&store), &value, c.len);
        else if (c.width == 2)
            code = cls.putU16(pk.pk(), reinterpret_cast<uint16_t*>(&store), &value, c.len);
        else
            code = cls.putU32(pk.pk(), &store, &value, c.len);
        EXPECT_EQ(c.code, code) << "width " << c.width << ", len " << c.len << ", capacity " << c.capacity;
        if (c.code != e_mcerrSuccess) {
            EXPECT_EQ(0xAAAAAAAAu, store) << "nothing stored on a refusal";
        }
    }
}

TEST(MCCClassTest, GetValues)
{
    PlainClass cls(40, nullptr, 0);
    struct Case {
        int width;
        Bytes payload;
        bool withDst;
        int dstLen;
        uint8_t code;
        uint32_t value;
    };
    // A value is taken only if the payload holds its full width and the destination, when there is
    // one, has room for it. Both failures give e_mcerrNoRoom and leave the store at 0, even where
    // just the destination is too short. A null destination with length 0 is allowed and fills the
    // store alone, and payload bytes beyond the width are ignored.
    const Case cases[] = {
        {1, {}, false, 0, e_mcerrNoRoom, 0},
        {1, {0x7F}, true, 0, e_mcerrNoRoom, 0},
        {1, {0x7F, 1}, true, 1, e_mcerrSuccess, 0x7F},
        {2, {0x12}, true, 2, e_mcerrNoRoom, 0},
        {2, {0x12, 0x34}, false, 0, e_mcerrSuccess, 0x1234},
        {2, {0x12, 0x34}, true, 1, e_mcerrNoRoom, 0},
        {4, {0, 0, 3}, true, 4, e_mcerrNoRoom, 0},
        {4, {0, 0, 3}, false, 0, e_mcerrNoRoom, 0},
        {4, {0, 0, 3, 0xE8}, true, 4, e_mcerrSuccess, 1000},
        {4, {0, 0, 3, 0xE8}, true, 3, e_mcerrNoRoom, 0},
    };
    for (const Case& c : cases) {
        TestResponse resp({3, 0, 1, 40, 0, 1}, c.payload);
        uint32_t store = 0;
        uint8_t dst[4] = {0, 0, 0, 0};
        void* d = c.withDst ? dst : nullptr;
        uint8_t code = 0;
        uint32_t fromDst = 0;
        // Each width has its own typed variable, which is then widened for one shared comparison.
        if (c.width == 1) {
            uint8_t s = 0;
            code = cls.getU8(resp.pk(), &s, d, c.dstLen);
            store = s;
            fromDst = dst[0];
        } else if (c.width == 2) {
            uint16_t s = 0;
            code = cls.getU16(resp.pk(), &s, d, c.dstLen);
            store = s;
            uint16_t n = 0;
            // The destination receives the native form, so its bytes are copied into a variable of
            // the same width instead of being combined by hand.
            std::memcpy(&n, dst, 2);
            fromDst = n;
        } else {
            code = cls.getU32(resp.pk(), &store, d, c.dstLen);
            std::memcpy(&fromDst, dst, 4);
        }
        const std::string what = std::to_string(c.width) + " from " + hex(c.payload);
        EXPECT_EQ(c.code, code) << what;
        EXPECT_EQ(c.value, store) << what;
        // Without a destination the local array is never passed on, so it must still read as 0
        // even when the decode succeeds.
        EXPECT_EQ(c.withDst ? c.value : 0u, fromDst) << what;
    }
}

}  // namespace
