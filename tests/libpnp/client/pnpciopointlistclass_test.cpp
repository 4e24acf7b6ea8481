/*
 * Checks the command packets a point list class builds and the replies it decodes. Commands are
 * compared as hex text with an expected wire assembled separately, while a refused build turns
 * into "code N", so both outcomes fit in one table. Replies are made by hand and passed to the
 * decoding methods, after which the tests look at the return code, the caller's buffer and the
 * copy the object keeps. One object serves a whole table, so the state it holds at the end depends
 * on the order of the rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libpnp/client/PnPCIOPointListClass.h"
#include "marncomm/McTestPackets.h"

namespace {

constexpr uint8_t CLS = e_pnpclsIOPointList;

// The wire of a command built by fn, or the code when the build failed.
template <class Fn>
std::string built(Fn&& fn)
{
    TestCommand cmd(300);
    const uint8_t rc = fn(cmd.pk());
    // The word "code" cannot occur in hex output, so a refused build never matches an expected
    // wire by accident.
    return rc == e_mcerrSuccess ? hex(cmd.wire()) : "code " + std::to_string(rc);
}

// Expected bytes for one command, with the class id fixed. Instance 0 addresses the class itself,
// as the rows built with a final false show.
std::string wire(uint8_t service, uint8_t inst, uint8_t id, const Bytes& payload = {})
{
    return hex(commandWire(service, CLS, inst, id, payload));
}

}  // namespace

TEST(PnPCIOPointListClassTest, CommandBytes)
{
    PnPCIOPointListClass c(7);
    EXPECT_EQ(CLS, c.getClassID());
    EXPECT_EQ(&c.getPointList(), c.getDataObj());
    const uint8_t one = 4;
    const std::string name150(150, 'n');
    // The name as it should be sent after cutting: 99 characters and a NUL, 100 bytes for the 150
    // characters given.
    Bytes name99(99, 'n');
    name99.push_back(0);
    struct Case {
        std::string label;
        std::string got;
        std::string expected;
    };
    // The commands run while this table is being initialised, from top to bottom, not in the loop
    // below. "set name" passes length 2, so only "L1" of "L1xx" is sent, with a NUL added.
    // "delete" is handed a byte that does not appear on the wire. Code 21 refuses class attributes
    // 2 and 3, setting instance attribute 2 and class function 1; code 9 refuses instance
    // attribute 5, instance function 2 and class function 4.
    const std::vector<Case> cases = {
        {"get name", built([&](MCPacket& p) { return c.cmdGetAttrib(p, 1, true); }), wire(1, 7, 1)},
        {"get attr 2", built([&](MCPacket& p) { return c.cmdGetAttrib(p, 2, true); }), wire(1, 7, 2)},
        {"get active", built([&](MCPacket& p) { return c.cmdGetAttrib(p, 1, false); }), wire(1, 0, 1)},
        {"get class 2", built([&](MCPacket& p) { return c.cmdGetAttrib(p, 2, false); }), "code 21"},
        {"get class 3", built([&](MCPacket& p) { return c.cmdGetAttrib(p, 3, false); }), "code 21"},
        {"get inst 5", built([&](MCPacket& p) { return c.cmdGetAttrib(p, 5, true); }), "code 9"},
        {"set name", built([&](MCPacket& p) { return c.cmdSetAttrib(p, 1, "L1xx", 2, true); }),
         wire(2, 7, 1, {'L', '1', 0})},
        {"set long name",
         built([&](MCPacket& p) { return c.cmdSetAttrib(p, 1, name150.c_str(), 150, true); }),
         wire(2, 7, 1, name99)},
        {"set attr 2", built([&](MCPacket& p) { return c.cmdSetAttrib(p, 2, &one, 1, true); }), "code 21"},
        {"set active", built([&](MCPacket& p) { return c.cmdSetAttrib(p, 1, &one, 1, false); }),
         wire(2, 0, 1, {4})},
        {"set active short", built([&](MCPacket& p) { return c.cmdSetAttrib(p, 1, &one, 0, false); }),
         "code 10"},
        {"set class 2", built([&](MCPacket& p) { return c.cmdSetAttrib(p, 2, &one, 1, false); }), "code 21"},
        {"set class 3", built([&](MCPacket& p) { return c.cmdSetAttrib(p, 3, &one, 1, false); }), "code 21"},
        {"delete", built([&](MCPacket& p) { return c.cmdExecute(p, 3, &one, 1, true); }), wire(3, 7, 3)},
        {"inst fn 2", built([&](MCPacket& p) { return c.cmdExecute(p, 2, nullptr, 0, true); }), "code 9"},
        {"class fn 1", built([&](MCPacket& p) { return c.cmdExecute(p, 1, nullptr, 0, false); }), "code 21"},
        {"save", built([&](MCPacket& p) { return c.cmdExecute(p, 2, nullptr, 0, false); }), wire(3, 0, 2)},
        {"class fn 3", built([&](MCPacket& p) { return c.cmdExecute(p, 3, nullptr, 0, false); }),
         wire(3, 0, 3)},
        {"class fn 4", built([&](MCPacket& p) { return c.cmdExecute(p, 4, nullptr, 0, false); }), "code 9"},
        {"create", built([&](MCPacket& p) { return c.cmdCreateInst(p, 0, 0); }), wire(8, 0, 0)},
        {"destroy 3", built([&](MCPacket& p) { return c.cmdDestroyInst(p, 3); }), wire(9, 3, 0)},
        {"list", built([&](MCPacket& p) { return c.cmdGetInstList(p); }), wire(10, 0, 0)},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.expected, k.got) << k.label;
    }
    // Building a set command also updates the object. The long name came after "L1" and replaced
    // it, cut to 99; the 4 is the byte sent by "set active".
    EXPECT_EQ(std::string(99, 'n'), c.getPointList().name());
    EXPECT_EQ(4, c.getLastActiveInst());
}

TEST(PnPCIOPointListClassTest, ObjectCopies)
{
    PnPCIOPointListClass c(2);
    c.getPointList().setName("L1");
    c.getPointList().addLine("a");
    c.getPointList().addLine("bc");
    // The payload is the name with its NUL, the line count 2, then each line with its NUL.
    EXPECT_EQ(wire(5, 2, 0, {0x4C, 0x31, 0, 2, 'a', 0, 'b', 'c', 0}),
              built([&](MCPacket& p) { return c.cmdSetObjCopy(p); }));
    // A list whose packet form does not fit the command is not built.
    for (int i = 0; i < 98; ++i) {
        // Each line takes 11 bytes with its NUL, so the list reaches 100 lines and 9 + 98 * 11 =
        // 1087 bytes.
        c.getPointList().addLine("0123456789");
    }
    EXPECT_EQ("code 16", built([&](MCPacket& p) { return c.cmdSetObjCopy(p); }));

    // A copy received from the other side replaces the whole list: 100 lines become the single
    // "x".
    TestResponse reply({3, 0, 4, CLS, 2, 0}, {'P', 0, 1, 'x', 0});
    EXPECT_EQ(e_mcerrSuccess, c.respGetObjCopy(reply.pk()));
    EXPECT_EQ("P", c.getPointList().name());
    EXPECT_EQ(1, c.getPointList().getCount());
    // The count says 2 but only one line follows, so the payload ends too early.
    TestResponse bad({3, 0, 4, CLS, 2, 0}, {'P', 0, 2, 'x', 0});
    EXPECT_EQ(e_mcerrInvalidLength, c.respGetObjCopy(bad.pk()));
}

TEST(PnPCIOPointListClassTest, Decodes)
{
    PnPCIOPointListClass c(3);
    char name[8] = "zzzzzzz";
    {
        TestResponse r({3, 0, 1, CLS, 3, 1}, {'P', 'r', 'o', 'b', 'e', 'L', 'i', 's', 't', 0});
        EXPECT_EQ(e_mcerrSuccess, c.respGetAttrib(r.pk(), 1, name, sizeof(name)));
        EXPECT_STREQ("ProbeLi", name);  // size - 1 characters and the terminator
        // Only the caller's copy is cut to its buffer; the object keeps the full name.
        EXPECT_EQ("ProbeList", c.getPointList().name());
    }
    {
        TestResponse r({3, 0, 1, CLS, 3, 1}, {'N', 'o', 'N', 'u', 'l'});
        // A name without a NUL is refused, even though its five characters would fit the buffer.
        EXPECT_EQ(e_mcerrNoRoom, c.respGetAttrib(r.pk(), 1, name, sizeof(name)));
    }
    uint8_t v = 0;
    struct Case {
        std::string label;
        Header header;
        Bytes payload;
        uint8_t attr;
        uint8_t code;
        uint8_t value;
    };
    // The last three columns are the attribute asked for, the expected code and the expected
    // value. In the refused rows the value stays 0 although most of them carry a payload byte, so
    // nothing is handed to the caller from them.
    const std::vector<Case> cases = {
        {"line count", {3, 0, 1, CLS, 3, 2}, {17}, 2, 1, 17},
        {"active", {3, 0, 1, CLS, 0, 1}, {5}, 1, 1, 5},
        {"active empty", {3, 0, 1, CLS, 0, 1}, {}, 1, 16, 0},
        {"NAK", {0, 0, 1, CLS, 0, 1}, {9}, 1, 4, 0},
        {"heartbeat", {4, 0, 1, CLS, 0, 1}, {5}, 1, 4, 0},
        {"other service", {3, 0, 2, CLS, 0, 1}, {5}, 1, 6, 0},
    };
    for (const Case& k : cases) {
        v = 0;
        TestResponse r(k.header, k.payload);
        EXPECT_EQ(k.code, c.respGetAttrib(r.pk(), k.attr, &v, 1)) << k.label;
        EXPECT_EQ(k.value, v) << k.label;
    }
    // Left by the "active" row, which stores the number in the object as well as in v.
    EXPECT_EQ(5, c.getLastActiveInst());

    struct Exec {
        uint8_t type;
        uint8_t code;
    };
    // Only type 3 gives 1, the code of the successful rows above. Type 1 is told apart with 9, and
    // types 0, 2 and 4 share 4.
    for (const Exec e : {Exec{3, 1}, Exec{1, 9}, Exec{0, 4}, Exec{2, 4}, Exec{4, 4}}) {
        TestResponse r({e.type, 0, 3, CLS, 0, 2}, {});
        EXPECT_EQ(e.code, c.respExecute(r.pk(), 2, nullptr, 0)) << static_cast<int>(e.type);
    }
}
