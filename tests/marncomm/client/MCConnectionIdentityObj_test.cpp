/*
 * Pins the byte forms of two record wrappers by writing known records, comparing the bytes and
 * reading them back. The connection form has a fixed 12 bytes, while the identity form grows with
 * its name. In both, a form that ends early makes deserialize return 0 and leaves the object at
 * its defaults, not at its earlier contents. abcIdentity and k_abcWire describe one identity as a
 * record and as bytes, so a change to one needs the matching change to the other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "marncomm/McTestPackets.h"
#include "marncomm/client/MCConnectionObj.h"
#include "marncomm/client/MCIdentityObj.h"
#include "marncomm/source/MCTimestamp.h"

namespace {

// The record must count as valid as it stands, because PacketForm expects that. The braces zero it
// first, so the bytes of name behind the copied text are defined.
MCT_Identity abcIdentity()
{
    MCT_Identity rec{};
    rec.idWord1 = 1;
    rec.idWord2 = 1;
    std::strcpy(rec.name, "ABC");
    rec.versionMajor = 3;
    rec.versionMinor = 6;
    rec.build = 20210420;
    rec.idPair1 = 0;
    rec.idPair2 = 1;
    rec.idByte7 = 2;
    return rec;
}

// Numbers are big-endian: 2 + 2 bytes for the words, 4 for "ABC" with its NUL, 2 + 2 for the
// version, 4 for the build (20210420 = 0x013462F4), 2 + 2 for the pair and 1 for the last byte, 21
// in all.
const Bytes k_abcWire = {0x00, 0x01, 0x00, 0x01, 0x41, 0x42, 0x43, 0x00, 0x00, 0x03, 0x00,
                         0x06, 0x01, 0x34, 0x62, 0xF4, 0x00, 0x00, 0x00, 0x01, 0x02};

TEST(MCConnectionObjTest, PacketForm)
{
    MCConnectionObj conn;
    uint8_t buf[12] = {};
    EXPECT_EQ(12, conn.serialize(buf, 12));
    // Defaults are not all zero: attr7 is 10000 (0x2710) and attr8 is 3.
    EXPECT_EQ(hex({0, 0, 0, 0, 0, 0, 0, 0, 0, 0x27, 0x10, 0x03}), hex(Bytes(buf, buf + 12)));
    EXPECT_EQ(0, conn.serialize(buf, 11));
    EXPECT_EQ(0, conn.serialize(nullptr, 12));

    // The fields take 2, 2, 1, 1, 2, 1, 2 and 1 bytes, so 26000 becomes 65 90 and 3000 becomes 0B
    // B8.
    MCT_Connection rec = {26000, 1000, 1, 2, 3000, 4, 10000, 3};
    MCConnectionObj scanner(rec);
    EXPECT_EQ(12, scanner.serialize(buf, 12));
    EXPECT_EQ(hex({0x65, 0x90, 0x03, 0xE8, 0x01, 0x02, 0x0B, 0xB8, 0x04, 0x27, 0x10, 0x03}),
              hex(Bytes(buf, buf + 12)));

    MCConnectionObj back;
    EXPECT_EQ(12, back.deserialize(buf, 12));
    EXPECT_TRUE(back.equals(scanner));
    EXPECT_FALSE(back != scanner);
}

TEST(MCConnectionObjTest, ShortFormLeavesTheDefaults)
{
    const Bytes form = {0x65, 0x90, 0x03, 0xE8, 0x01, 0x02, 0x0B, 0xB8, 0x04, 0x00, 0x05};
    // Starting from ones shows that a refused form resets the object: any field left over would
    // still read 1.
    MCConnectionObj conn(MCT_Connection{1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(0, conn.deserialize(form.data(), 11));
    EXPECT_EQ(10000, conn.getAttr().attr7);
    EXPECT_EQ(3, conn.getAttr().attr8);
    EXPECT_EQ(0, conn.getAttr().attr1);
    EXPECT_TRUE(conn.equals(MCConnectionObj()));

    MCTimestamp other;
    EXPECT_FALSE(conn.equals(other)) << "another class never compares equal";
    conn.copy(other);
    EXPECT_TRUE(conn.equals(MCConnectionObj())) << "another class is not copied";
}

TEST(MCIdentityObjTest, PacketForm)
{
    MCIdentityObj id(abcIdentity());
    EXPECT_EQ(21, id.size());
    EXPECT_TRUE(id.isValid());
    Bytes buf(32, 0xEE);
    EXPECT_EQ(21, id.serialize(buf.data(), 32));
    EXPECT_EQ(hex(k_abcWire), hex(Bytes(buf.begin(), buf.begin() + 21)));
    EXPECT_EQ(0xEE, buf[21]);
    EXPECT_EQ(0, id.serialize(buf.data(), 20));

    MCIdentityObj back;
    Bytes exact(k_abcWire);
    EXPECT_EQ(21, back.deserialize(exact.data(), 21));
    EXPECT_TRUE(back.equals(id));
    EXPECT_STREQ("ABC", back.getName());
}

// Every way a form can end early is refused, and the object is left at its defaults.
TEST(MCIdentityObjTest, CutFormsAreRefused)
{
    for (size_t len = 0; len < k_abcWire.size(); ++len) {
        MCIdentityObj id(abcIdentity());
        Bytes cut(k_abcWire.begin(), k_abcWire.begin() + static_cast<long>(len));
        // An empty vector may hand out a null pointer, which is refused in its own right; the
        // spare byte makes length 0 the reason.
        const uint8_t spare = 0;
        EXPECT_EQ(0, id.deserialize(cut.empty() ? &spare : cut.data(), static_cast<int>(len)))
            << len << " bytes";
        EXPECT_TRUE(id.equals(MCIdentityObj())) << len << " bytes: defaults";
    }
    MCIdentityObj id;
    EXPECT_EQ(0, id.deserialize(nullptr, 21));
}

TEST(MCIdentityObjTest, LongNameIsCutAndTheFieldsAfterItStillRead)
{
    Bytes form = {0x00, 0x01, 0x00, 0x02};
    // The reader must step over all 300 characters and the NUL although it keeps only 255. If it
    // moved on by the stored length, the version would be read out of the remaining N bytes.
    form.insert(form.end(), 300, 'N');
    form.push_back(0);
    const Bytes tail = {0x00, 0x03, 0x00, 0x06, 0x01, 0x34, 0x62, 0xF4, 0x00, 0x07, 0x00, 0x08, 0x09};
    form.insert(form.end(), tail.begin(), tail.end());
    MCIdentityObj id;
    EXPECT_EQ(static_cast<int>(form.size()), id.deserialize(form.data(), static_cast<int>(form.size())));
    EXPECT_EQ(std::string(255, 'N'), std::string(id.getName()));
    EXPECT_EQ(3, id.getAttr().versionMajor);
    EXPECT_EQ(6, id.getAttr().versionMinor);
    EXPECT_EQ(20210420u, id.getAttr().build);
    EXPECT_EQ(7, id.getAttr().idPair1);
    EXPECT_EQ(8, id.getAttr().idPair2);
    EXPECT_EQ(9, id.getAttr().idByte7);
}

TEST(MCIdentityObjTest, ValidityAndNames)
{
    // Each row after the first spoils one field: validity needs both words and idByte7 to be
    // nonzero and the name not to be empty.
    struct Case {
        uint16_t w1, w2;
        const char* name;
        uint8_t b7;
        bool valid;
    };
    const Case cases[] = {
        {1, 1, "QTX2 GUI", 2, true}, {0, 1, "QTX2 GUI", 2, false}, {1, 0, "QTX2 GUI", 2, false},
        {1, 1, "", 2, false},        {1, 1, "QTX2 GUI", 0, false},
    };
    for (const Case& c : cases) {
        MCT_Identity rec = abcIdentity();
        rec.idWord1 = c.w1;
        rec.idWord2 = c.w2;
        std::strcpy(rec.name, c.name);
        rec.idByte7 = c.b7;
        EXPECT_EQ(c.valid, MCIdentityObj(rec).isValid())
            << c.w1 << " " << c.w2 << " '" << c.name << "' " << int(c.b7);
    }

    MCT_Identity unterminated = abcIdentity();
    std::memset(unterminated.name, 'Z', sizeof(unterminated.name));
    MCIdentityObj cut(unterminated);
    EXPECT_EQ(255u, std::strlen(cut.getName())) << "an unterminated record name is cut to 255 characters";
    // 17 bytes of fixed fields and the NUL come on top of the name, 273 here; "ABC" gives 21 the
    // same way.
    EXPECT_EQ(255 + 18, cut.size());
}

}  // namespace
