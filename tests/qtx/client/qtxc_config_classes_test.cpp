/*
 * Drives seven configuration classes through their requests and replies without a link. A request
 * is built into a packet and compared with the expected header and high-byte-first payload; a
 * reply made by hand is decoded into the caller's buffer, the class's local object or both. A set
 * stores its value locally as soon as the packet is built, and the object may limit it, so the
 * wire and the local value can differ. Tests create their own class objects, but within a test the
 * later checks often depend on values stored by earlier steps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qtx/client/QTXCArcCfgClass.h"
#include "qtx/client/QTXCAttnCfgClass.h"
#include "qtx/client/QTXCAvgExCfgClass.h"
#include "qtx/client/QTXCHostCfgClass.h"
#include "qtx/client/QTXCStdCfgClass.h"
#include "qtx/client/QTXCSweepCfgClass.h"
#include "qtx/client/QTXCTdCfgClass.h"
#include "qtx/client/QTXCTypes.h"
#include "qtxc_test_support.h"

using namespace qtxctest;

namespace {

// Reads one host text back by attribute id. Ids other than the three named cases fall through to
// text 37, so a wrong id does not show up as an error here.
std::string hostText(QTXCHostCfgClass& cls, uint8_t attr)
{
    // Larger than the longest text the object keeps, 254 characters and the terminator, so the
    // helper itself never cuts a result.
    char buf[300] = {};
    switch (attr) {
    case e_qtxHostDbgFile:
        return cls.getCfg().getDbgFile(buf, sizeof(buf));
    case e_qtxHostIPAddr:
        return cls.getCfg().getIPAddr(buf, sizeof(buf));
    case e_qtxHostAttr36:
        return cls.getCfg().getAttr36Text(buf, sizeof(buf));
    default:
        return cls.getCfg().getAttr37Text(buf, sizeof(buf));
    }
}

}  // namespace

TEST(QTXCClassIds, ConstructorsSetClassInstanceAndDataObject)
{
    QTXCHostCfgClass host(1);
    QTXCAttnCfgClass attn(1);
    QTXCSweepCfgClass sweep(1);
    // With no object registered the class still has a data object, as the non-null check below
    // shows.
    QTXCArcCfgClass arc(1, nullptr);
    QTXCAvgExCfgClass avg(1);
    QTXCStdCfgClass std(1);
    QTXCTdCfgClass td(1);
    // The object addresses are compared as MCSerializable pointers, so the expected and the
    // returned pointer refer to the same base part of the object.
    const struct {
        QTXCConfigClass* p_cls;
        uint8_t id;
        MCSerializable* p_obj;
    } cases[] = {
        {&host, 33, &host.getCfg()}, {&attn, 34, &attn.getCfg()}, {&sweep, 36, &sweep.getCfg()},
        {&arc, 40, arc.getCfg()},    {&avg, 50, &avg.getCfg()},   {&std, 53, &std.getCfg()},
        {&td, 55, &td.getCfg()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.id, c.p_cls->getClassID());
        EXPECT_EQ(1, c.p_cls->getInstID()) << int(c.id);
        EXPECT_EQ(c.p_obj, c.p_cls->getDataObj()) << int(c.id);
        EXPECT_NE(nullptr, c.p_obj) << int(c.id);
    }
    // A default-constructed class has instance 0, the number that addresses the class on the wire.
    EXPECT_EQ(0, QTXCHostCfgClass().getInstID());
    QTXCStdCfgClass plainStd;
    EXPECT_EQ(53, plainStd.getClassID());
    EXPECT_EQ(0, plainStd.getInstID());
    // The second argument replaces the default class id 53.
    EXPECT_EQ(60, QTXCStdCfgClass(2, 60).getClassID());
}

TEST(QTXCHostCfgClass, SetCommandsAndTheLocalMirror)
{
    QTXCHostCfgClass cls(1);
    const uint16_t port = 10050;
    const MCT_DateAndTime dt{2021, 4, 20, 13, 5, 59, 250, 7};
    struct Case {
        const char* what;
        uint8_t id;
        Bytes value;
        uint8_t code;
        Bytes payload;
    };
    // value holds the bytes as the caller has them in memory and payload the bytes on the wire.
    // Port 10050 is 0x2742 and goes out as 27 42; the year 2021 is 0x07E5, the first of eight
    // 16-bit date fields. Texts go out with their terminating zero, which is added when the
    // caller's length does not include one.
    const Case cases[] = {
        {"debug level", e_qtxHostDbgLevel, {3}, e_mcerrSuccess, {3}},
        {"debug output", e_qtxHostDbgFile, textBytes("stdout"), e_mcerrSuccess, textBytes("stdout")},
        {"debug output without terminator", e_qtxHostDbgFile, textBytes("<marncomm>", false), e_mcerrSuccess,
         textBytes("<marncomm>")},
        {"address", e_qtxHostIPAddr, textBytes("10.0.0.7"), e_mcerrSuccess, textBytes("10.0.0.7")},
        {"port", e_qtxHostPort, native(port), e_mcerrSuccess, {0x27, 0x42}},
        {"text 36", e_qtxHostAttr36, textBytes("abc"), e_mcerrSuccess, textBytes("abc")},
        {"text 37", e_qtxHostAttr37, textBytes("xyz"), e_mcerrSuccess, textBytes("xyz")},
        {"date and time",
         e_qtxHostDateTime,
         native(dt),
         e_mcerrSuccess,
         {0x07, 0xE5, 0, 4, 0, 20, 0, 13, 0, 5, 0, 59, 0, 250, 0, 7}},
    };
    for (const Case& c : cases) {
        // A fresh packet per row, while cls is kept so that the stored values add up for the
        // checks after the loop.
        TestCommand cmd(300);
        ASSERT_EQ(c.code,
                  cls.cmdSetAttrib(cmd.pk(), c.id, c.value.data(), static_cast<int>(c.value.size()), true))
            << c.what;
        EXPECT_EQ(hex(commandWire(2, e_qtxclsHostCfg, 1, c.id, c.payload)), hex(cmd.wire())) << c.what;
    }
    // The local object holds every value before any reply.
    EXPECT_EQ(3, cls.getCfg().getDbgLevel());
    // Two rows set the debug output; the later one replaced "stdout".
    EXPECT_EQ("<marncomm>", hostText(cls, e_qtxHostDbgFile));
    EXPECT_EQ("10.0.0.7", hostText(cls, e_qtxHostIPAddr));
    EXPECT_EQ(10050, cls.getCfg().getPort());
    EXPECT_EQ("abc", hostText(cls, e_qtxHostAttr36));
    EXPECT_EQ("xyz", hostText(cls, e_qtxHostAttr37));
    MCT_DateAndTime got{};
    cls.getCfg().getDateTime(got);
    EXPECT_EQ(0, std::memcmp(&dt, &got, sizeof(dt)));
}

TEST(QTXCHostCfgClass, SetRefusalsChangeNothing)
{
    QTXCHostCfgClass cls(1);
    // Known values to begin with, so that a refused set which stored anything would be seen.
    cls.getCfg().setDbgFile("before");
    cls.getCfg().setPort(1);
    const MCT_DateAndTime dt{2021, 4, 20, 13, 5, 59, 250, 7};
    const std::string longText(300, 'x');

    TestCommand cmd(300);
    // The date takes 16 bytes and the port 2; one byte less is refused for both.
    EXPECT_EQ(e_mcerrInvalidLength, cls.cmdSetAttrib(cmd.pk(), e_qtxHostDateTime, &dt, 15, true));
    EXPECT_EQ(e_mcerrInvalidLength, cls.cmdSetAttrib(cmd.pk(), e_qtxHostPort, "\x01", 1, true));
    EXPECT_EQ(1, cls.getCfg().getPort());
    TestCommand small(15);  // room for 5 payload bytes: "stdout" and its zero do not fit
    // The value is valid and only the packet is too small: 7 bytes are needed and 5 are free. The
    // room has to be checked before the text is stored, or the object would hold a value that was
    // never sent.
    EXPECT_EQ(e_mcerrInvalidLength, cls.cmdSetAttrib(small.pk(), e_qtxHostDbgFile, "stdout", 7, true));
    EXPECT_EQ("before", hostText(cls, e_qtxHostDbgFile));
    EXPECT_EQ(0, cmd.pk().getLength());
    EXPECT_EQ(0, small.pk().getLength());

    // A text of 255 characters or more is cut to 254.
    ASSERT_EQ(e_mcerrSuccess, cls.cmdSetAttrib(cmd.pk(), e_qtxHostIPAddr, longText.c_str(),
                                               static_cast<int>(longText.size()), true));
    // 254 characters and the terminating zero. The packet has room for more, so the limit comes
    // from the text and not from the buffer.
    EXPECT_EQ(255, cmd.pk().getPayloadLength());
    EXPECT_EQ(std::string(254, 'x'), hostText(cls, e_qtxHostIPAddr));
    // The caller's length bounds the text.
    ASSERT_EQ(e_mcerrSuccess, cls.cmdSetAttrib(cmd.pk(), e_qtxHostIPAddr, "10.0.0.7", 4, true));
    // Four characters are taken from the longer literal and a zero is added after them.
    EXPECT_EQ(hex(textBytes("10.0")), hex(payloadOf(cmd.pk())));
}

TEST(QTXCHostCfgClass, GetCommands)
{
    QTXCHostCfgClass cls(1);
    // The host ids run without a gap from 32 to 38, so the loop covers them all and 39 below is
    // the first unknown one.
    for (uint8_t id = e_qtxHostDbgLevel; id <= e_qtxHostDateTime; ++id) {
        TestCommand cmd;
        ASSERT_EQ(e_mcerrSuccess, cls.cmdGetAttrib(cmd.pk(), id, true)) << int(id);
        EXPECT_EQ(hex(commandWire(1, e_qtxclsHostCfg, 1, id)), hex(cmd.wire())) << int(id);
    }
    TestCommand cmd;
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.cmdGetAttrib(cmd.pk(), 39, true));
    // The id is valid for an instance only; at class level the request is refused.
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.cmdGetAttrib(cmd.pk(), e_qtxHostDbgLevel, false));
}

TEST(QTXCHostCfgClass, Replies)
{
    // One object serves the whole test: the values stored by the successful replies are those the
    // failing replies must leave alone.
    QTXCHostCfgClass cls(1);
    {
        TestResponse resp(reply(3, 1, e_qtxclsHostCfg, 1, e_qtxHostDbgLevel), {9});
        uint8_t out = 0;
        ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(resp.pk(), e_qtxHostDbgLevel, &out, 1));
        EXPECT_EQ(9, out);
        EXPECT_EQ(9, cls.getCfg().getDbgLevel());
    }
    {
        TestResponse resp(reply(3, 1, e_qtxclsHostCfg, 1, e_qtxHostPort), {0x27, 0x42});
        // Without a destination the reply still updates the local object.
        ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(resp.pk(), e_qtxHostPort, nullptr, 0));
        EXPECT_EQ(10050, cls.getCfg().getPort());
    }
    {
        // The caller's buffer receives the text cut and terminated; the object keeps it whole.
        TestResponse resp(reply(3, 1, e_qtxclsHostCfg, 1, e_qtxHostDbgFile), textBytes("debug.log"));
        char out[6];
        // Filled with a non-zero byte so that the terminator after "debug" must come from the
        // decoder: six bytes hold five characters and the zero.
        std::memset(out, 'Z', sizeof(out));
        ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(resp.pk(), e_qtxHostDbgFile, out, sizeof(out)));
        EXPECT_EQ(std::string("debug"), std::string(out));
        EXPECT_EQ("debug.log", hostText(cls, e_qtxHostDbgFile));
    }
    {
        // Each field arrives as two bytes, high byte first: 07 E5 is 2021 and 00 FA would be the
        // 250 written here in decimal.
        TestResponse resp(reply(3, 1, e_qtxclsHostCfg, 1, e_qtxHostDateTime),
                          {0x07, 0xE5, 0, 4, 0, 20, 0, 13, 0, 5, 0, 59, 0, 250, 0, 7});
        MCT_DateAndTime out{};
        ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(resp.pk(), e_qtxHostDateTime, &out, sizeof(out)));
        EXPECT_EQ(2021, out.year);
        EXPECT_EQ(7, out.microsecond);
        MCT_DateAndTime got{};
        cls.getCfg().getDateTime(got);
        EXPECT_EQ(250, got.millisecond);
    }
    // Failures leave the object as it was.
    struct Case {
        const char* what;
        Header header;
        uint8_t id;
        Bytes payload;
        // The length told to the decoder, not the real buffer size, which is 32 in every row.
        int dstLen;
        uint8_t code;
    };
    // A short payload and a short destination give the same code, so the rows make one of them
    // large enough to isolate the other. The port row with a 1-byte buffer has a full payload; if
    // it were stored before the destination check, the port would become 0x0102, or 258.
    const Case cases[] = {
        {"NAK", reply(0, 1, e_qtxclsHostCfg, 1, 32), e_qtxHostDbgLevel, {1}, 1, e_mcerrUnknownMsgID},
        {"wrong service",
         reply(3, 2, e_qtxclsHostCfg, 1, 32),
         e_qtxHostDbgLevel,
         {1},
         1,
         e_mcerrUnknownService},
        {"empty level", reply(3, 1, e_qtxclsHostCfg, 1, 32), e_qtxHostDbgLevel, {}, 1, e_mcerrNoRoom},
        {"short port", reply(3, 1, e_qtxclsHostCfg, 1, 35), e_qtxHostPort, {1}, 2, e_mcerrNoRoom},
        {"port into a 1-byte buffer",
         reply(3, 1, e_qtxclsHostCfg, 1, 35),
         e_qtxHostPort,
         {1, 2},
         1,
         e_mcerrNoRoom},
        {"unterminated text", reply(3, 1, e_qtxclsHostCfg, 1, 33), e_qtxHostDbgFile, textBytes("abc", false),
         10, e_mcerrNoRoom},
        {"short date", reply(3, 1, e_qtxclsHostCfg, 1, 38), e_qtxHostDateTime, Bytes(15, 1), 16,
         e_mcerrNoRoom},
        {"date into a short buffer", reply(3, 1, e_qtxclsHostCfg, 1, 38), e_qtxHostDateTime, Bytes(16, 1), 15,
         e_mcerrNoRoom},
    };
    for (const Case& c : cases) {
        TestResponse resp(c.header, c.payload);
        uint8_t out[32] = {};
        EXPECT_EQ(c.code, cls.respGetAttrib(resp.pk(), c.id, out, c.dstLen)) << c.what;
    }
    // These are the values from the successful replies above.
    EXPECT_EQ(9, cls.getCfg().getDbgLevel());
    EXPECT_EQ(10050, cls.getCfg().getPort());
    EXPECT_EQ("debug.log", hostText(cls, e_qtxHostDbgFile));
    MCT_DateAndTime got{};
    cls.getCfg().getDateTime(got);
    EXPECT_EQ(2021, got.year);
}

TEST(QTXCAttnCfgClass, SetGetAndReplies)
{
    QTXCAttnCfgClass cls(1);
    struct Case {
        uint8_t id;
        uint8_t value;
        // The remaining fields are the whole expected state after the row. The rows build on each
        // other, so their order matters: the voltage of 30 set in the third row is still expected
        // in the last two.
        bool isAuto;
        uint8_t voltage;
        uint8_t current;
        uint8_t delay;
    };
    // The flag is true for any non-zero value, here 5. A voltage of 40 is stored as 30, yet the
    // packet carries the 40 as given.
    const Case cases[] = {
        {e_qtxAttnIsAuto, 5, true, 12, 12, 10},        {e_qtxAttnIsAuto, 0, false, 12, 12, 10},
        {e_qtxAttnVoltage, 40, false, 30, 12, 10},     {e_qtxAttnCurrent, 7, false, 30, 7, 10},
        {e_qtxAttnResetDelay, 200, false, 30, 7, 200},
    };
    // The first row expects 12, 12 and 10 for the fields it does not set, and those come from the
    // defaults.
    cls.getCfg().setDefaults();
    for (const Case& c : cases) {
        TestCommand cmd;
        ASSERT_EQ(e_mcerrSuccess, cls.cmdSetAttrib(cmd.pk(), c.id, &c.value, 1, true));
        EXPECT_EQ(hex(commandWire(2, e_qtxclsAttnCfg, 1, c.id, {c.value})), hex(cmd.wire()));
        EXPECT_EQ(c.isAuto, cls.getCfg().isAuto()) << int(c.id);
        EXPECT_EQ(c.voltage, cls.getCfg().getVoltage()) << int(c.id);
        EXPECT_EQ(c.current, cls.getCfg().getCurrent()) << int(c.id);
        EXPECT_EQ(c.delay, cls.getCfg().getResetDelay()) << int(c.id);
        ASSERT_EQ(e_mcerrSuccess, cls.cmdGetAttrib(cmd.pk(), c.id, true));
        EXPECT_EQ(hex(commandWire(1, e_qtxclsAttnCfg, 1, c.id)), hex(cmd.wire()));
    }
    TestCommand cmd;
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.cmdGetAttrib(cmd.pk(), 36, true));
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.cmdSetAttrib(cmd.pk(), 36, "\x01", 1, true));

    // The limit applies only to the stored value: the caller gets 50 as received.
    TestResponse resp(reply(3, 1, e_qtxclsAttnCfg, 1, e_qtxAttnCurrent), {50});
    uint8_t out = 0;
    ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(resp.pk(), e_qtxAttnCurrent, &out, 1));
    EXPECT_EQ(50, out);
    EXPECT_EQ(30, cls.getCfg().getCurrent()) << "the object limits the attenuation";
    // Type 2 is a command, so it is refused and the voltage stays at 30 instead of becoming 1.
    TestResponse bad(reply(2, 1, e_qtxclsAttnCfg, 1, e_qtxAttnVoltage), {1});
    EXPECT_EQ(e_mcerrUnknownMsgID, cls.respGetAttrib(bad.pk(), e_qtxAttnVoltage, &out, 1));
    EXPECT_EQ(30, cls.getCfg().getVoltage());
}

TEST(QTXCArcCfgClass, TheRegisteredObjectMirrorsTheEnabledFlag)
{
    // Declared before cls because the class works on this object through its address; locals are
    // destroyed in reverse order, so it outlives the class.
    ArcCfgObj outside;
    outside.setEnabled(false);
    QTXCArcCfgClass cls(1, &outside);
    EXPECT_EQ(&outside, cls.getDataObj());
    TestCommand cmd;
    // 2 instead of 1 shows the difference between the two sides: the wire keeps the raw byte while
    // the object only holds true.
    const uint8_t on = 2;
    ASSERT_EQ(e_mcerrSuccess, cls.cmdSetAttrib(cmd.pk(), e_qtxArcEnabled, &on, 1, true));
    EXPECT_EQ(hex(commandWire(2, e_qtxclsArcCfg, 1, e_qtxArcEnabled, {2})), hex(cmd.wire()));
    EXPECT_TRUE(outside.isEnabled());
    ASSERT_EQ(e_mcerrSuccess, cls.cmdGetAttrib(cmd.pk(), e_qtxArcEnabled, true));
    EXPECT_EQ(hex(commandWire(1, e_qtxclsArcCfg, 1, e_qtxArcEnabled)), hex(cmd.wire()));

    TestResponse resp(reply(3, 1, e_qtxclsArcCfg, 1, e_qtxArcEnabled), {0});
    // The reply changes the outside object directly, with no buffer from the caller.
    ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(resp.pk(), e_qtxArcEnabled, nullptr, 0));
    EXPECT_FALSE(outside.isEnabled());
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.cmdGetAttrib(cmd.pk(), 33, true));
}

TEST(QTXCSweepTdCfgClass, OnlyTheFirstAttributeIsSetAndNoOwnReplyDecodes)
{
    QTXCSweepCfgClass sweep(1);
    QTXCTdCfgClass td(1);
    // 13560000 is 0x00CEE8C0, which gives the four payload bytes below.
    const uint32_t start = 13560000;
    TestCommand cmd;
    ASSERT_EQ(e_mcerrSuccess, sweep.cmdSetAttrib(cmd.pk(), e_qtxSweepCfgStartFreq, &start, 4, true));
    EXPECT_EQ(hex(commandWire(2, e_qtxclsSweepCfg, 1, 32, {0x00, 0xCE, 0xE8, 0xC0})), hex(cmd.wire()));
    EXPECT_EQ(start, sweep.getCfg().getStartFreq());
    // Id 33 can be requested, as the loop below shows, but it cannot be set.
    EXPECT_EQ(e_mcerrUnknownAttrib, sweep.cmdSetAttrib(cmd.pk(), 33, &start, 4, true));

    const uint32_t scale = 500;
    ASSERT_EQ(e_mcerrSuccess, td.cmdSetAttrib(cmd.pk(), e_qtxTdCfgTimeScale, &scale, 4, true));
    EXPECT_EQ(hex(commandWire(2, e_qtxclsTdCfg, 1, 32, {0, 0, 0x01, 0xF4})), hex(cmd.wire()));
    EXPECT_EQ(500, td.getCfg().getTimeScale());
    // Three of the four bytes are refused, and the 500 from the previous set remains.
    EXPECT_EQ(e_mcerrInvalidLength, td.cmdSetAttrib(cmd.pk(), e_qtxTdCfgTimeScale, &scale, 3, true));
    EXPECT_EQ(500, td.getCfg().getTimeScale());

    // Requests are built for all six ids, yet their replies are refused, even for id 32, which can
    // be set. The local object therefore changes through a set and not through a reply.
    for (uint8_t id = 32; id <= 37; ++id) {
        ASSERT_EQ(e_mcerrSuccess, sweep.cmdGetAttrib(cmd.pk(), id, true)) << int(id);
        EXPECT_EQ(hex(commandWire(1, e_qtxclsSweepCfg, 1, id)), hex(cmd.wire()));
        TestResponse resp(reply(3, 1, e_qtxclsSweepCfg, 1, id), {0, 0, 0, 1});
        EXPECT_EQ(e_mcerrUnknownAttrib, sweep.respGetAttrib(resp.pk(), id, nullptr, 0)) << int(id);
    }
    EXPECT_EQ(e_mcerrUnknownAttrib, sweep.cmdGetAttrib(cmd.pk(), 38, true));
    // The ids have a gap: 36 is refused below although 35 and 100 are served.
    for (uint8_t id : {32, 33, 34, 35, 100}) {
        ASSERT_EQ(e_mcerrSuccess, td.cmdGetAttrib(cmd.pk(), id, true)) << int(id);
        EXPECT_EQ(hex(commandWire(1, e_qtxclsTdCfg, 1, id)), hex(cmd.wire()));
        TestResponse resp(reply(3, 1, e_qtxclsTdCfg, 1, id), {0, 0, 0, 1});
        EXPECT_EQ(e_mcerrUnknownAttrib, td.respGetAttrib(resp.pk(), id, nullptr, 0)) << int(id);
    }
    EXPECT_EQ(e_mcerrUnknownAttrib, td.cmdGetAttrib(cmd.pk(), 36, true));
    // The refused replies carried the value 1, so the old numbers show that none was stored.
    EXPECT_EQ(start, sweep.getCfg().getStartFreq());
    EXPECT_EQ(500, td.getCfg().getTimeScale());
}

TEST(QTXCAvgExCfgClass, ServesOnlyTheBase)
{
    QTXCAvgExCfgClass cls(1);
    TestCommand cmd;
    const uint8_t v = 1;
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.cmdGetAttrib(cmd.pk(), 32, true));
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.cmdSetAttrib(cmd.pk(), 32, &v, 1, true));
    // The object copy request is service 4 with attribute id 0. It needs no attribute of its own,
    // so it works on a class that has none.
    ASSERT_EQ(e_mcerrSuccess, cls.cmdGetObjCopy(cmd.pk()));
    EXPECT_EQ(hex(commandWire(4, e_qtxclsAvgExCfg, 1, 0)), hex(cmd.wire()));
}

TEST(QTXCStdCfgClass, PlainValueAttributes)
{
    QTXCStdCfgClass cls(1);
    // All bytes differ, so a wrong byte order would show in the payload.
    const uint32_t rate = 0x01020304;
    const uint16_t perc = 0x0A0B;
    struct Case {
        uint8_t id;
        Bytes value;
        Bytes payload;
    };
    // Several values lie above what the object accepts, and the packet still carries them
    // unchanged; the limits only show in the getters after the loop.
    const Case cases[] = {
        {e_qtxStdCfgNumFunds, {5}, {5}},          {e_qtxStdCfgDataUpdateRate, native(rate), {1, 2, 3, 4}},
        {e_qtxStdCfgAvgWindow, {9}, {9}},         {e_qtxStdCfgAvgChangePerc, native(perc), {0x0A, 0x0B}},
        {e_qtxStdCfgDeembedOpts, {0x81}, {0x81}}, {e_qtxStdCfgNumDeembedSegs, {12}, {12}},
        {e_qtxStdCfgAttr40, {0x44}, {0x44}},      {e_qtxStdCfgNumStates, {6}, {6}},
    };
    for (const Case& c : cases) {
        TestCommand cmd;
        ASSERT_EQ(e_mcerrSuccess,
                  cls.cmdSetAttrib(cmd.pk(), c.id, c.value.data(), static_cast<int>(c.value.size()), true))
            << int(c.id);
        EXPECT_EQ(hex(commandWire(2, e_qtxclsStdCfg, 1, c.id, c.payload)), hex(cmd.wire())) << int(c.id);
    }
    // Stored before any reply, limited by the object.
    StdCfgObj& cfg = cls.getCfg();
    // The limited ones are 5 to 3 fundamentals, 9 to 7 for the window, 12 to 10 segments and 6 to
    // 4 states. The others are stored as given.
    EXPECT_EQ(3, cfg.getNumFundamentals());
    EXPECT_EQ(0x01020304, cfg.getDataUpdateRate());
    EXPECT_EQ(7, cfg.getAvgWindow());
    EXPECT_EQ(0x0A0B, cfg.getAvgChangePerc());
    EXPECT_EQ(0x81, cfg.getDeembedOpts());
    EXPECT_EQ(10, cfg.getNumDeembedSegs());
    EXPECT_EQ(4, cfg.getNumStates());

    // Replies: 36 is decoded as a 16-bit value although no get request is built for it; 40 only fills the
    // caller's buffer.
    TestCommand cmd;
    EXPECT_EQ(e_mcerrUnknownAttrib, cls.cmdGetAttrib(cmd.pk(), e_qtxStdCfgAvgChangePerc, true));
    // The range includes 33, the block of fundamentals: its request is as short as the others,
    // since only the reply carries the block.
    for (uint8_t id = 32; id <= 35; ++id) {
        ASSERT_EQ(e_mcerrSuccess, cls.cmdGetAttrib(cmd.pk(), id, true));
        EXPECT_EQ(hex(commandWire(1, e_qtxclsStdCfg, 1, id)), hex(cmd.wire()));
    }
    TestResponse r36(reply(3, 1, e_qtxclsStdCfg, 1, 36), {0x00, 0x21});
    uint16_t out16 = 0;
    ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(r36.pk(), e_qtxStdCfgAvgChangePerc, &out16, 2));
    EXPECT_EQ(0x21, out16);
    EXPECT_EQ(0x21, cfg.getAvgChangePerc());
    TestResponse r40(reply(3, 1, e_qtxclsStdCfg, 1, 40), {0x99});
    uint8_t out8 = 0;
    ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(r40.pk(), e_qtxStdCfgAttr40, &out8, 1));
    EXPECT_EQ(0x99, out8);
    TestResponse r34(reply(3, 1, e_qtxclsStdCfg, 1, 34), {0, 0, 0, 20});
    ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(r34.pk(), e_qtxStdCfgDataUpdateRate, nullptr, 0));
    EXPECT_EQ(20, cfg.getDataUpdateRate());
    // Three bytes of a 32-bit value are refused as a whole; the rate stays 20.
    TestResponse shortRate(reply(3, 1, e_qtxclsStdCfg, 1, 34), {0, 0, 1});
    EXPECT_EQ(e_mcerrNoRoom, cls.respGetAttrib(shortRate.pk(), e_qtxStdCfgDataUpdateRate, nullptr, 0));
    EXPECT_EQ(20, cfg.getDataUpdateRate());
    TestResponse r41(reply(3, 1, e_qtxclsStdCfg, 1, 41), {2});
    ASSERT_EQ(e_mcerrSuccess, cls.respGetAttrib(r41.pk(), e_qtxStdCfgNumStates, nullptr, 0));
    EXPECT_EQ(2, cfg.getNumStates());
}

TEST(QTXCStdCfgClass, FundamentalsBlock)
{
    QTXCStdCfgClass cls(1);
    // Three records take 144 bytes, 48 each, and the block is set as one piece.
    StdFundamental funds[3];
    for (int i = 0; i < 3; ++i) {
        funds[i].Freq = 1000000u * static_cast<uint32_t>(i + 1);
        funds[i].HarmSel = static_cast<uint16_t>(i + 1);
    }
    TestCommand cmd(200);
    // One byte less than the full block is refused, and the count stays 0.
    EXPECT_EQ(e_mcerrInvalidLength, cls.cmdSetAttrib(cmd.pk(), e_qtxStdCfgFunds, funds, 143, true));
    EXPECT_EQ(0, cls.getCfg().getNumFundamentals());
    // The header takes 10 bytes, so 140 are left for a block of 144. As with the texts, nothing is
    // stored when the packet is too small.
    TestCommand small(150);
    EXPECT_EQ(e_mcerrInvalidLength,
              cls.cmdSetAttrib(small.pk(), e_qtxStdCfgFunds, funds, sizeof(funds), true));
    EXPECT_EQ(0, cls.getCfg().getNumFundamentals());

    ASSERT_EQ(e_mcerrSuccess, cls.cmdSetAttrib(cmd.pk(), e_qtxStdCfgFunds, funds, sizeof(funds), true));
    EXPECT_EQ(144, cmd.pk().getPayloadLength());
    // Setting the block also sets the count, with no separate set of the number of fundamentals.
    EXPECT_EQ(3, cls.getCfg().getNumFundamentals());
    EXPECT_EQ(2000000u, cls.getCfg().getFundamentalFreq(1));
    const Bytes block = payloadOf(cmd.pk());
    // The first record starts with its frequency, 1000000 or 0x000F4240, followed by the 16-bit
    // harmonic selection 1, both high byte first.
    EXPECT_EQ(hex(Bytes{0x00, 0x0F, 0x42, 0x40, 0x00, 0x01}), hex(Bytes(block.begin(), block.begin() + 6)));

    // A reply of the same block fills the caller with the records up to the local count.
    QTXCStdCfgClass other(1);
    // The count has to be set before the reply, since it decides how many records are copied to
    // the caller.
    other.getCfg().setNumFundamentals(2);
    TestResponse resp(reply(3, 1, e_qtxclsStdCfg, 1, 33), block);
    StdFundamental out[3];
    // A marker in the third record: with a count of 2 it has to survive the copy.
    out[2].Freq = 77;
    ASSERT_EQ(e_mcerrSuccess, other.respGetAttrib(resp.pk(), e_qtxStdCfgFunds, out, sizeof(out)));
    EXPECT_EQ(1000000u, out[0].Freq);
    EXPECT_EQ(2, out[1].HarmSel);
    EXPECT_EQ(77u, out[2].Freq);
    EXPECT_EQ(3000000u, other.getCfg().attr()->Fundamentals[2].Freq)
        << "the block replaced all three records";

    // The payload is one byte short here, while the last check has a full payload and a short
    // destination.
    TestResponse shortResp(reply(3, 1, e_qtxclsStdCfg, 1, 33), Bytes(block.begin(), block.end() - 1));
    EXPECT_EQ(e_mcerrNoRoom, other.respGetAttrib(shortResp.pk(), e_qtxStdCfgFunds, out, sizeof(out)));
    // Unlike the plain values, the block needs a destination; null is refused.
    EXPECT_EQ(e_mcerrNoRoom, other.respGetAttrib(resp.pk(), e_qtxStdCfgFunds, nullptr, 0));
    EXPECT_EQ(e_mcerrNoRoom, other.respGetAttrib(resp.pk(), e_qtxStdCfgFunds, out, 143));
}

TEST(QTXCStdCfgClass, DeembedBlock)
{
    QTXCStdCfgClass cls(1);
    // Ten segments of 20 bytes give a block of 200, so the 199 below is one byte short.
    StdDeembedSeg segs[10];
    for (int i = 0; i < 10; ++i)
        segs[i].Len = static_cast<float>(i) + 0.5f;
    TestCommand cmd(300);
    EXPECT_EQ(e_mcerrInvalidLength, cls.cmdSetAttrib(cmd.pk(), e_qtxStdCfgDeembedSegs, segs, 199, true));
    EXPECT_EQ(0, cls.getCfg().getNumDeembedSegs());
    ASSERT_EQ(e_mcerrSuccess, cls.cmdSetAttrib(cmd.pk(), e_qtxStdCfgDeembedSegs, segs, sizeof(segs), true));
    EXPECT_EQ(200, cmd.pk().getPayloadLength());
    // As with the fundamentals, the block brings its count with it.
    EXPECT_EQ(10, cls.getCfg().getNumDeembedSegs());

    QTXCStdCfgClass other(1);
    // A new object counts no segments, so the count is set first, as in the fundamentals test.
    other.getCfg().setNumDeembedSegs(10);
    // The payload built by the set serves as the reply, so encoding and decoding are checked
    // against each other.
    TestResponse resp(reply(3, 1, e_qtxclsStdCfg, 1, 39), payloadOf(cmd.pk()));
    StdDeembedSeg out[10];
    ASSERT_EQ(e_mcerrSuccess, other.respGetAttrib(resp.pk(), e_qtxStdCfgDeembedSegs, out, sizeof(out)));
    // The values are multiples of one half, which a float holds exactly, so a plain comparison is
    // enough.
    EXPECT_EQ(9.5f, out[9].Len);
    EXPECT_EQ(e_mcerrNoRoom, other.respGetAttrib(resp.pk(), e_qtxStdCfgDeembedSegs, out, 199));
}
