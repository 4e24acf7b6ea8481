/*
 * Covers a configuration object holding a debug level, four texts, a port and a date, in two
 * external forms. The packet takes 23 bytes plus the text lengths, with big-endian numbers, and
 * may lack the date when read. The properties form carries level, debug file, address and port,
 * but not the other two texts or the date. Several checks start from filledObject, so that a field
 * kept or cleared can be told from one that was never set.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cfgobj_test_support.h"
#include "common/util/Properties.h"
#include "qtx/source/HostCfgObj.h"
#include "qtx/source/QTXProperties.h"

using namespace cfgtest;

namespace {

// Level 1 is followed by "stdout", an empty text, port 0x2742 = 10050, two empty texts and eight
// zero 16-bit date words, 29 bytes in all.
const char HOST_DEFAULT_PACKET[] = "01 | 73 74 64 6F 75 74 00 | 00 | 27 42 | 00 | 00 | "
                                   "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

// Taking the getter as a member pointer lets one helper read any of the four texts through a
// buffer of the full field size.
std::string textOf(HostCfgObj& obj, char* (HostCfgObj::*getter)(char*, int))
{
    char buf[HostCfgAttr::TEXT_SIZE];
    return (obj.*getter)(buf, sizeof buf);
}

HostCfgObj filledObject()
{
    HostCfgObj obj;
    obj.setDbgLevel(3);
    obj.setDbgFile(QTXProperties::DBGSTREAM_MARNCOMM);
    obj.setIPAddr("10.0.0.2");
    obj.setPort(1234);
    obj.setAttr36Text("a");
    obj.setAttr37Text("bc");
    obj.setDateTime(MCT_DateAndTime{2021, 4, 20, 13, 45, 7, 123, 456});
    return obj;
}

TEST(HostCfgObjPacket, WritesLevelTextsPortAndDate)
{
    HostCfgObj obj;
    EXPECT_EQ(obj.size(), 29);
    EXPECT_EQ(packetOf(obj), hex(bytes(HOST_DEFAULT_PACKET)));

    HostCfgObj filled = filledObject();
    const char expected[] =
        "03 | 3C 6D 61 72 6E 63 6F 6D 6D 3E 00 | 31 30 2E 30 2E 30 2E 32 00 | 04 D2 | 61 00 | "
        "62 63 00 | 07 E5 00 04 00 14 00 0D 00 2D 00 07 00 7B 01 C8";
    // 23 fixed bytes, then 10 for the debug file, 8 for the address, and 1 and 2 for the other
    // texts: 44.
    EXPECT_EQ(filled.size(), 23 + 10 + 8 + 1 + 2);
    EXPECT_EQ(packetOf(filled), hex(bytes(expected)));

    HostCfgObj back;
    const Bytes in = bytes(expected);
    ASSERT_EQ(back.deserialize(in.data(), static_cast<int>(in.size())), static_cast<int>(in.size()));
    EXPECT_EQ(packetOf(back), hex(in));
    EXPECT_EQ(textOf(back, &HostCfgObj::getIPAddr), "10.0.0.2");
    EXPECT_EQ(back.getPort(), 1234);

    auto [written, buf] = serializeInto(filled, static_cast<int>(in.size()) - 1);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(hex(buf), hex(Bytes(in.size() - 1, 0xEE)));
    EXPECT_EQ(filled.serialize(nullptr, 100), 0);
}

TEST(HostCfgObjPacket, ReadsOrRefusesEachForm)
{
    // In the first case the fields up to the last text take 19 bytes. The remaining 10 cannot hold
    // the 16-byte date, so the packet is accepted, 19 is returned and the year stays 2021.
    const struct {
        const char* name;
        const char* in;
        int result;
        uint8_t dbgLevel;
        const char* dbgFile;
        uint16_t port;
        uint16_t year;  // of dateTime afterwards
    } cases[] = {
        {"10 bytes after the texts: the date keeps its value",
         "05 | 41 42 43 44 45 46 47 48 49 4A 4B 4C 00 | 00 | 00 50 | 00 | 00 | 00 00 00 00 00 00 00 00 00 00",
         19, 5, "ABCDEFGHIJKL", 80, 2021},
        {"22 bytes", "05 | 00 | 00 | 00 50 | 00 | 00 | 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", 0, 3,
         "", 1234, 2021},
        {"a text without its NUL", "05 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41",
         0, 3, "", 1234, 2021},
        {"the port does not fit after the texts",
         "05 | 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 00 | 00 | 27", 0, 3, "", 1234,
         2021},
        {"the further texts do not end",
         "05 | 00 | 00 | 00 50 | 42 42 42 42 42 42 42 42 42 42 42 42 42 42 42 42 42", 0, 3, "", 1234, 2021},
        {"full form", "07 | 00 | 00 | 00 50 | 00 | 00 | 07 D0 00 01 00 01 00 00 00 00 00 00 00 00 00 00", 23,
         7, "", 80, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostCfgObj obj = filledObject();
        const Bytes in = bytes(c.in);
        EXPECT_EQ(obj.deserialize(in.data(), static_cast<int>(in.size())), c.result);
        // A refused packet leaves level 3 and port 1234 from filledObject, but the texts are empty
        // afterwards. A caller cannot count on the old object being intact after a 0.
        EXPECT_EQ(obj.getDbgLevel(), c.dbgLevel);
        EXPECT_EQ(textOf(obj, &HostCfgObj::getDbgFile), c.dbgFile);
        EXPECT_EQ(textOf(obj, &HostCfgObj::getIPAddr), "");
        EXPECT_EQ(textOf(obj, &HostCfgObj::getAttr36Text), "");
        EXPECT_EQ(textOf(obj, &HostCfgObj::getAttr37Text), "");
        EXPECT_EQ(obj.getPort(), c.port);
        MCT_DateAndTime dt{};
        obj.getDateTime(dt);
        EXPECT_EQ(dt.year, c.year);
    }
    HostCfgObj obj = filledObject();
    EXPECT_EQ(obj.deserialize(nullptr, 40), 0);
    // A null pointer clears the texts as well.
    EXPECT_EQ(textOf(obj, &HostCfgObj::getDbgFile), "");
}

TEST(HostCfgObjPacket, CutsLongTextsToTheirField)
{
    Bytes in = {0x01};
    in.insert(in.end(), 300, 0x46);
    in.push_back(0);
    // No date follows the texts here, and the packet is still accepted. The result equals the
    // input length because the 300 letters are consumed in full, though 254 are kept.
    in.insert(in.end(), {0x00, 0x27, 0x42, 0x00, 0x00});
    HostCfgObj obj;
    EXPECT_EQ(obj.deserialize(in.data(), static_cast<int>(in.size())), static_cast<int>(in.size()));
    EXPECT_EQ(textOf(obj, &HostCfgObj::getDbgFile), std::string(254, 'F'));
    EXPECT_EQ(obj.size(), 23 + 254);
}

TEST(HostCfgObjFields, SettersCutAndGettersTerminate)
{
    HostCfgObj obj;
    obj.setDbgFile(std::string(300, 'x').c_str());
    EXPECT_EQ(textOf(obj, &HostCfgObj::getDbgFile), std::string(254, 'x'));
    // A null text is ignored by the setters, so the previous value stays.
    obj.setDbgFile(nullptr);
    obj.setIPAddr(nullptr);
    EXPECT_EQ(textOf(obj, &HostCfgObj::getDbgFile), std::string(254, 'x'));

    obj.setDbgFile("stdout");
    char buf[4] = {'?', '?', '?', '?'};
    EXPECT_EQ(obj.getDbgFile(buf, 4), buf);
    EXPECT_EQ(std::string(buf, 4), std::string("std\0", 4));
    char wide[8];
    std::memset(wide, '?', sizeof wide);
    // The getter zeroes the rest of the buffer after the text, not just one terminator.
    obj.getDbgFile(wide, 8);
    EXPECT_EQ(std::string(wide, 8), std::string("stdout\0\0", 8));
    EXPECT_EQ(obj.getIPAddr(nullptr, 8), nullptr);
    buf[0] = '?';
    // A size of 0 leaves no room even for a terminator, so the buffer must stay untouched.
    obj.getDbgFile(buf, 0);
    EXPECT_EQ(buf[0], '?');
}

TEST(HostCfgObjFields, SetDefaultsInitialisesEveryField)
{
    HostCfgObj obj = filledObject();
    obj.setDefaults();
    EXPECT_EQ(packetOf(obj), hex(bytes(HOST_DEFAULT_PACKET)));
    HostCfgAttr a;
    obj.getAttr(a);
    EXPECT_EQ(a.dateTime.year, 0);
    EXPECT_EQ(a.dateTime.microsecond, 0);
}

TEST(HostCfgObjCompare, ComparesLevelAndDebugFileOnly)
{
    HostCfgObj a;
    HostCfgObj b;
    b.setPort(1);
    b.setIPAddr("1.2.3.4");
    b.setAttr36Text("x");
    b.setAttr37Text("y");
    b.setDateTime(MCT_DateAndTime{2000, 1, 1, 0, 0, 0, 0, 0});
    EXPECT_TRUE(a.equals(b));
    b.setDbgFile("stderr");
    EXPECT_FALSE(a.equals(b));
    b.setDbgFile("stdout");
    b.setDbgLevel(2);
    EXPECT_FALSE(a.equals(b));

    HostCfgObj filled = filledObject();
    HostCfgObj c(filled);
    // Packets are compared here because equals would miss a lost port, address, further text or
    // date.
    EXPECT_EQ(packetOf(c), packetOf(filled));
    HostCfgObj d;
    d.copy(c);
    EXPECT_EQ(packetOf(d), packetOf(c));
}

TEST(HostCfgObjProps, KeysTextsAndConversions)
{
    Properties plain;
    // A plain Properties gets no Dbg defaults, whereas a QTXProperties made with true does.
    // toProps below writes the Dbg keys to a plain Properties as well.
    HostCfgObj().setDefaultProps(&plain);
    EXPECT_EQ(entries(plain), (Entries{{"TCPIP.IP", ""}, {"TCPIP.Port", "10050"}}));

    QTXProperties withDebugKeys(true);
    HostCfgObj().setDefaultProps(&withDebugKeys);
    EXPECT_EQ(
        entries(withDebugKeys),
        (Entries{{"Dbg.File", "stdout"}, {"Dbg.Level", "1"}, {"TCPIP.IP", ""}, {"TCPIP.Port", "10050"}}));

    Properties written;
    filledObject().toProps(&written);
    EXPECT_EQ(entries(written), (Entries{{"Dbg.Level", "3"},
                                         {"Dbg.File", "<marncomm>"},
                                         {"TCPIP.IP", "10.0.0.2"},
                                         {"TCPIP.Port", "1234"}}));

    HostCfgObj loaded;
    loaded.fromProps(&written);
    EXPECT_EQ(textOf(loaded, &HostCfgObj::getIPAddr), "10.0.0.2");
    EXPECT_EQ(loaded.getPort(), 1234);
    EXPECT_TRUE(loaded.equals(filledObject()));

    Properties empty;
    // Missing keys fall back to the defaults; the address and port loaded just before are not
    // kept.
    loaded.fromProps(&empty);
    EXPECT_EQ(loaded.getDbgLevel(), 1);
    EXPECT_EQ(textOf(loaded, &HostCfgObj::getDbgFile), "stdout");
    EXPECT_EQ(textOf(loaded, &HostCfgObj::getIPAddr), "");
    EXPECT_EQ(loaded.getPort(), 10050);

    Properties odd;
    odd.setProperty("TCPIP.Port", "70000");
    odd.setProperty("Dbg.Level", "300");
    odd.setProperty("Dbg.File", std::string(400, 'f').c_str());
    // Numbers too large for their field keep their low bits: 70000 - 65536 = 4464 for the 16-bit
    // port, and 300 - 256 = 44 for the 8-bit level.
    loaded.fromProps(&odd);
    EXPECT_EQ(loaded.getPort(), 4464);
    EXPECT_EQ(loaded.getDbgLevel(), 44);
    EXPECT_EQ(textOf(loaded, &HostCfgObj::getDbgFile), std::string(254, 'f'));

    // Null is accepted by the three calls and changes nothing, as the port still being 4464 shows.
    loaded.setDefaultProps(nullptr);
    loaded.toProps(nullptr);
    loaded.fromProps(nullptr);
    EXPECT_EQ(loaded.getPort(), 4464);
}

}  // namespace
