/*
 * Covers two client classes that keep their data in an object they own, one for connections and
 * one for identities. Set commands update that object as they are built, and accepted responses
 * overwrite it, so the tests read the object back after a table has run. Values cross the
 * interface in host byte order and travel high byte first. Whole-object copies are all or nothing:
 * a form that is too short leaves defaults behind, not the previous contents.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "marncomm/McTestPackets.h"
#include "marncomm/client/MCCConnectionClass.h"
#include "marncomm/client/MCCIdentityClass.h"

namespace {

TEST(MCCConnectionClassTest, Commands)
{
    // The constructor argument is the instance ID; it shows up as the 4 in the expected wire
    // bytes.
    MCCConnectionClass cls(4);
    EXPECT_EQ(e_mcclsConnection, cls.getClassID());
    EXPECT_EQ(&cls.getConnectionObj(), cls.getDataObj());

    struct Case {
        const char* what;
        uint8_t attr;
        bool inst;
        Bytes value;
        uint8_t code;
        Bytes wire;
    };
    const uint16_t period = 5000;
    // The setter takes raw memory in host order, so the value is copied as it lies in memory. 5000
    // is 0x1388, hence {0x13, 0x88} on the wire whatever the host's byte order.
    Bytes periodBytes(2);
    std::memcpy(periodBytes.data(), &period, 2);
    const Case cases[] = {
        {"period at class level", 7, false, periodBytes, e_mcerrUnknownAttrib, {}},
        {"period", 7, true, periodBytes, e_mcerrSuccess, commandWire(2, 1, 4, 7, {0x13, 0x88})},
        {"period, one byte", 7, true, {1}, e_mcerrInvalidLength, {}},
        {"count", 8, true, {5}, e_mcerrSuccess, commandWire(2, 1, 4, 8, {5})},
        {"attribute 3", 3, true, {1}, e_mcerrSuccess, commandWire(2, 1, 4, 3, {1})},
        {"attribute 9", 9, true, {1}, e_mcerrUnknownAttrib, {}},
    };
    // One object serves the whole table, so successful values pile up in it and the checks after
    // the loop see the last accepted one.
    for (const Case& c : cases) {
        TestCommand cmd;
        EXPECT_EQ(c.code, cls.cmdSetAttrib(cmd.pk(), c.attr, c.value.data(), static_cast<int>(c.value.size()),
                                           c.inst))
            << c.what;
        if (c.code == e_mcerrSuccess) {
            EXPECT_EQ(hex(c.wire), hex(cmd.wire())) << c.what;
        }
    }
    // The class-level and one-byte rows also target attribute 7; 5000 here means that the refused
    // one-byte row after the good one changed nothing.
    EXPECT_EQ(5000, cls.getConnectionObj().getAttr().attr7);
    EXPECT_EQ(5, cls.getConnectionObj().getAttr().attr8);
    EXPECT_EQ(1, cls.getConnectionObj().getAttr().attr3);

    TestCommand get;
    EXPECT_EQ(e_mcerrSuccess, cls.cmdGetAttrib(get.pk(), 8, true));
    EXPECT_EQ(hex(commandWire(1, 1, 4, 8)), hex(get.wire()));
    // These attributes exist at instance level only, so the class-level form is reported as an
    // unknown attribute rather than a forbidden one.
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.cmdGetAttrib(get.pk(), 8, false));
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.cmdGetAttrib(get.pk(), 0, true));
    EXPECT_EQ(e_mcerrNotImplemented, cls.cmdExecute(get.pk(), 1, nullptr, 0, true));

    EXPECT_EQ(e_mcerrSuccess, cls.cmdReset(get.pk(), true));
    // The object still held 5000 from the table above, so 10000 can only come from the reset.
    EXPECT_EQ(10000, cls.getConnectionObj().getAttr().attr7) << "reset at instance level defaults the object";
}

TEST(MCCConnectionClassTest, ObjectCopyRoundTrip)
{
    MCCConnectionClass cls(4);
    cls.getConnectionObj().setAttr(MCT_Connection{26000, 1000, 0, 0, 0, 0, 10000, 3});
    TestCommand cmd;
    ASSERT_EQ(e_mcerrSuccess, cls.cmdSetObjCopy(cmd.pk()));
    // The copy is 12 bytes with no padding: 26000 is 0x6590, 1000 is 0x03E8 and 10000 is 0x2710.
    // The four zero fields between them take 5 bytes, since one of them is two bytes wide.
    EXPECT_EQ(hex(commandWire(5, 1, 4, 0, {0x65, 0x90, 0x03, 0xE8, 0, 0, 0, 0, 0, 0x27, 0x10, 0x03})),
              hex(cmd.wire()));

    // Each field gets its own number, 1 to 8, so a field read at the wrong offset or width shows
    // up as a wrong value.
    TestResponse resp({3, 0, 4, 1, 4, 0}, {0, 1, 0, 2, 3, 4, 0, 5, 6, 0, 7, 8});
    ASSERT_EQ(e_mcerrSuccess, cls.respGetObjCopy(resp.pk()));
    EXPECT_EQ(5, cls.getConnectionObj().getAttr().attr5);
    EXPECT_EQ(8, cls.getConnectionObj().getAttr().attr8);
    // One byte short: the last field is missing. The object held 7 in attribute 7 before this
    // call, so the 10000 below proves a fall back to defaults and not an untouched object.
    TestResponse shortResp({3, 0, 4, 1, 4, 0}, {0, 1, 0, 2, 3, 4, 0, 5, 6, 0, 7});
    EXPECT_EQ(e_mcerrInvalidLength, cls.respGetObjCopy(shortResp.pk()));
    EXPECT_EQ(10000, cls.getConnectionObj().getAttr().attr7) << "a refused form leaves the defaults";
}

TEST(MCCConnectionClassTest, RespGetAttribResultOrder)
{
    struct Case {
        const char* what;
        Header header;
        Bytes payload;
        uint8_t attr;
        uint8_t code;
    };
    // Unlike the identity class, this one does not compare the instance in the response with its
    // own: instance 1 is decoded although the object is instance 4. That row is also the one that
    // stores 5000, and the short row after it must leave the value alone.
    const Case cases[] = {
        {"NAK", {0, 0, 1, 1, 4, 7}, {9}, 7, e_mcerrUnknownMsgID},
        {"service 2", {3, 0, 2, 1, 4, 7}, {0x13, 0x88}, 7, e_mcerrUnknownService},
        {"another instance is decoded", {3, 0, 1, 1, 1, 7}, {0x13, 0x88}, 7, e_mcerrSuccess},
        {"period, short", {3, 0, 1, 1, 4, 7}, {0x13}, 7, e_mcerrNoRoom},
        {"count", {3, 0, 1, 1, 4, 8}, {6}, 8, e_mcerrSuccess},
        {"attribute 9", {3, 0, 1, 1, 4, 9}, {6}, 9, e_mcerrUnknownAttrib},
    };
    MCCConnectionClass cls(4);
    for (const Case& c : cases) {
        TestResponse resp(c.header, c.payload);
        uint8_t dst[2] = {0, 0};
        EXPECT_EQ(c.code, cls.respGetAttrib(resp.pk(), c.attr, dst, 2)) << c.what;
    }
    EXPECT_EQ(5000, cls.getConnectionObj().getAttr().attr7);
    EXPECT_EQ(6, cls.getConnectionObj().getAttr().attr8);
    TestResponse reply({3, 0, 3, 1, 4, 1}, {});
    // Even a well-formed execute reply is refused, in line with cmdExecute, which offers no
    // functions for this class.
    EXPECT_EQ(e_mcerrUnknownMsgID, cls.respExecute(reply.pk(), 1, nullptr, 0));
}

TEST(MCCIdentityClassTest, Commands)
{
    MCCIdentityClass cls(2);
    EXPECT_EQ(e_mcclsIdentity, cls.getClassID());
    // Two 16-bit numbers side by side, passed as one 4-byte value; each half is swapped on its
    // own, giving {0, 3, 0, 6}.
    const uint16_t version[2] = {3, 6};
    const uint32_t build = 20210420;
    const uint16_t word = 0x0102;
    struct Case {
        const char* what;
        uint8_t attr;
        bool inst;
        const void* value;
        int len;
        int capacity;
        uint8_t code;
        Bytes wire;
    };
    // Capacity is the size of the packet buffer, so rows can fail for a short value or for a full
    // buffer. The codes depend on the attribute: a name that does not fit gives InvalidLength,
    // while the version gives NoRoom both for 3 bytes of input and for a buffer of 13. Attribute 6
    // has the same wire form as 4 but reports a short value as InvalidLength. Names are sent with
    // a closing NUL that len does not count: len 4 sends "QTX2" and a zero. Build 20210420 is
    // 0x013462F4.
    const Case cases[] = {
        {"name at class level", 3, false, "QTX2 GUI", 8, 64, e_mcerrUnknownAttrib, {}},
        {"name", 3, true, "QTX2 GUI", 8, 64, e_mcerrSuccess,
         commandWire(2, 2, 2, 3, {'Q', 'T', 'X', '2', ' ', 'G', 'U', 'I', 0})},
        {"name cut at len", 3, true, "QTX2 GUI", 4, 64, e_mcerrSuccess,
         commandWire(2, 2, 2, 3, {'Q', 'T', 'X', '2', 0})},
        {"name that does not fit", 3, true, "QTX2 GUI", 8, 17, e_mcerrInvalidLength, {}},
        {"version", 4, true, version, 4, 64, e_mcerrSuccess, commandWire(2, 2, 2, 4, {0, 3, 0, 6})},
        {"version, short", 4, true, version, 3, 64, e_mcerrNoRoom, {}},
        {"version, no room", 4, true, version, 4, 13, e_mcerrNoRoom, {}},
        {"pair, short", 6, true, version, 3, 64, e_mcerrInvalidLength, {}},
        {"pair", 6, true, version, 4, 64, e_mcerrSuccess, commandWire(2, 2, 2, 6, {0, 3, 0, 6})},
        {"build", 5, true, &build, 4, 64, e_mcerrSuccess, commandWire(2, 2, 2, 5, {0x01, 0x34, 0x62, 0xF4})},
        {"build, short", 5, true, &build, 2, 64, e_mcerrInvalidLength, {}},
        {"word 1", 1, true, &word, 2, 64, e_mcerrSuccess, commandWire(2, 2, 2, 1, {0x01, 0x02})},
        {"byte 7", 7, true, &word, 1, 64, e_mcerrSuccess,
         commandWire(2, 2, 2, 7, {static_cast<uint8_t>(word)})},
        {"attribute 8", 8, true, &word, 1, 64, e_mcerrUnknownAttrib, {}},
    };
    for (const Case& c : cases) {
        TestCommand cmd(c.capacity);
        EXPECT_EQ(c.code, cls.cmdSetAttrib(cmd.pk(), c.attr, c.value, c.len, c.inst)) << c.what;
        if (c.code == e_mcerrSuccess) {
            EXPECT_EQ(hex(c.wire), hex(cmd.wire())) << c.what;
        }
    }
    const MCT_Identity& rec = cls.getIdentityObj().getAttr();
    EXPECT_EQ(3, rec.versionMajor);
    EXPECT_EQ(6, rec.versionMinor);
    EXPECT_EQ(20210420u, rec.build);
    EXPECT_EQ(0x0102, rec.idWord1);

    // A shorter name replaces a longer one completely.
    TestCommand cmd;
    ASSERT_EQ(e_mcerrSuccess, cls.cmdSetAttrib(cmd.pk(), 3, "ABCDEFGH", 8, true));
    ASSERT_EQ(e_mcerrSuccess, cls.cmdSetAttrib(cmd.pk(), 3, "XY", 2, true));
    EXPECT_STREQ("XY", cls.getIdentityObj().getName());
    // Two characters plus 18 other bytes: the NUL and 17 bytes of fixed-width fields. The size
    // follows the current name, so leftovers of "ABCDEFGH" would show here.
    EXPECT_EQ(2 + 18, cls.getIdentityObj().size());

    EXPECT_EQ(e_mcerrSuccess, cls.cmdGetAttrib(cmd.pk(), 7, true));
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.cmdGetAttrib(cmd.pk(), 7, false));
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.cmdGetAttrib(cmd.pk(), 8, true));
}

TEST(MCCIdentityClassTest, RespGetAttribResultOrder)
{
    struct Case {
        const char* what;
        Header header;
        Bytes payload;
        uint8_t attr;
        int dstLen;
        uint8_t code;
    };
    // Type is checked first, then service, then instance, and only then the attribute and its
    // length. A name must carry its NUL inside the payload; {0x41, 0x42} alone is refused with
    // NoRoom.
    const Case cases[] = {
        {"heartbeat", {4, 0, 1, 2, 2, 3}, {0x41, 0}, 3, 16, e_mcerrUnknownMsgID},
        {"service 5", {3, 0, 5, 2, 2, 3}, {0x41, 0}, 3, 16, e_mcerrUnknownService},
        {"from instance 1", {3, 0, 1, 2, 1, 3}, {0x41, 0}, 3, 16, e_mcerrUnknownInstance},
        {"name without NUL", {3, 0, 1, 2, 2, 3}, {0x41, 0x42}, 3, 16, e_mcerrNoRoom},
        {"name", {3, 0, 1, 2, 2, 3}, {0x41, 0x42, 0}, 3, 16, e_mcerrSuccess},
        {"version, short", {3, 0, 1, 2, 2, 4}, {0, 3, 0}, 4, 4, e_mcerrNoRoom},
        {"version, small dst", {3, 0, 1, 2, 2, 4}, {0, 3, 0, 6}, 4, 3, e_mcerrNoRoom},
        {"version", {3, 0, 1, 2, 2, 4}, {0, 3, 0, 6}, 4, 4, e_mcerrSuccess},
        {"build, short", {3, 0, 1, 2, 2, 5}, {0, 3, 0}, 5, 4, e_mcerrNoRoom},
        {"attribute 9", {3, 0, 1, 2, 2, 9}, {0}, 9, 4, e_mcerrUnknownAttrib},
    };
    MCCIdentityClass cls(2);
    for (const Case& c : cases) {
        TestResponse resp(c.header, c.payload);
        char dst[16];
        // Filling with 'x' leaves no zero byte by chance, so the string comparison passes only if
        // the parser writes the terminator itself.
        std::memset(dst, 'x', sizeof(dst));
        EXPECT_EQ(c.code, cls.respGetAttrib(resp.pk(), c.attr, dst, c.dstLen)) << c.what;
        if (c.code == e_mcerrSuccess && c.attr == 3) {
            EXPECT_STREQ("AB", dst) << c.what;
        }
        if (c.code == e_mcerrSuccess && c.attr == 4) {
            // The bytes in dst are two host-order numbers, so they are copied into a matching
            // array instead of being compared with the payload.
            uint16_t pair[2] = {0, 0};
            std::memcpy(pair, dst, 4);
            EXPECT_EQ(3, pair[0]);
            EXPECT_EQ(6, pair[1]);
        }
    }
    // The rows refused after the good ones must not have changed the stored name or version.
    EXPECT_STREQ("AB", cls.getIdentityObj().getName());
    EXPECT_EQ(6, cls.getIdentityObj().getAttr().versionMinor);

    TestResponse name({3, 0, 1, 2, 2, 3}, {'L', 'O', 'N', 'G', 0});
    char small[3];
    // Room for 3 bytes means two characters and the NUL. A small buffer is no error for a name,
    // whereas the version row above fails with a destination of 3.
    ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(name.pk(), 3, small, 3));
    EXPECT_STREQ("LO", small) << "the caller's copy is cut to its size";
    EXPECT_STREQ("LONG", cls.getIdentityObj().getName());
}

TEST(MCCIdentityClassTest, HostIdentityObjectCopy)
{
    MCCIdentityClass host(1);
    // The 21 bytes are 4 for two words, "ABC" with its NUL, 4 for the version, 4 for the build, 4
    // more and a final single byte. All fields after the name move with its length, so the NUL
    // decides where the version starts.
    TestResponse resp({3, 0, 4, 2, 1, 0}, {0x00, 0x01, 0x00, 0x01, 0x41, 0x42, 0x43, 0x00, 0x00, 0x03, 0x00,
                                           0x06, 0x01, 0x34, 0x62, 0xF4, 0x00, 0x00, 0x00, 0x01, 0x02});
    // Goes through the general entry point, which picks the object-copy parser from service 4; no
    // destination is needed because the result lands in the object.
    ASSERT_EQ(e_mcerrSuccess, host.parseResp(resp.pk(), nullptr, 0));
    EXPECT_STREQ("ABC", host.getIdentityObj().getName());
    EXPECT_EQ(20210420u, host.getIdentityObj().getAttr().build);
    EXPECT_TRUE(host.getIdentityObj().isValid());

    // Ends in the middle of the version, after a complete name. The object was valid from the
    // first response, so the check below shows that the refusal cleared it.
    TestResponse cut({3, 0, 4, 2, 1, 0}, {0x00, 0x01, 0x00, 0x01, 0x41, 0x42, 0x43, 0x00, 0x00, 0x03});
    EXPECT_EQ(e_mcerrInvalidLength, host.respGetObjCopy(cut.pk()));
    EXPECT_FALSE(host.getIdentityObj().isValid()) << "a refused form leaves the defaults";
}

}  // namespace
