// The configuration classes on the wire: object copies, class and instance attributes, the
// configuration functions, and what the host refuses.
#include <gtest/gtest.h>

#include <cstring>

#include "qtx/source/ArcCfgObj.h"
#include "qtx/source/AttnCfgObj.h"
#include "qtx/source/AvgExObj.h"
#include "qtx/source/FeatureObj.h"
#include "qtx/source/HostCfgObj.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/TdCfgObj.h"
#include "tools/qtx2host/InstrumentFixture.h"

namespace {

using ConfigTest = InstrumentTest;

// The 42 ms and 500 us matter to the clock test, which adds 1500 ms and expects the carry into the
// seconds.
const MCT_DateAndTime APRIL_20 = {2021, 4, 20, 15, 30, 7, 42, 500};

// A class number with the bytes of its object copy, as sent in a set and compared byte for byte
// with what a get returns.
struct ConfigForm {
    uint8_t cls;
    Bytes form;
};

// A configuration of each class that differs from the host's factory settings.
std::vector<ConfigForm> configForms()
{
    // Each object is filled through its attribute struct and then turned into bytes by packetOf.
    // The result depends on nothing outside this function, so tests may call it repeatedly and get
    // the same classes in the same order.
    HostCfgAttr h;
    h.dbgLevel = 3;
    std::strcpy(h.dbgFile, "stdout");
    std::strcpy(h.ipAddr, "192.168.1.20");
    h.port = 10051;
    std::strcpy(h.attr36Text, "alpha");
    std::strcpy(h.attr37Text, "beta");
    h.dateTime = APRIL_20;
    HostCfgObj host(h);

    AttnCfgObj attn(AttnCfgAttr{0, 18, 24, 20});

    SweepCfgAttr s;
    s.start = 2000000;
    s.stop = 60000000;
    s.step = 50000;
    s.resolution = 300000;
    s.isCont = 1;
    // Three different values, so that two formats exchanged on the way would change the bytes.
    s.fmt[0] = 1;
    s.fmt[1] = 2;
    s.fmt[2] = 3;
    // Agrees with the range above: (60000000 - 2000000) / 50000 = 1160 steps, hence 1161 points.
    // Change start, stop or step and this must follow.
    s.numPts = 1161;
    s.detFilter = 1;
    SweepCfgObj sweep(s);

    ArcCfgAttr a;
    a.flags = 7;
    a.refFreqIndex = 1;
    a.peakSample = 200;
    a.window = 800;
    a.trigDelay = 40.0f;
    a.minADCLevel = 7.5f;
    a.pwrThreshold = 2;
    ArcCfgObj arc(a);

    AvgExObj avg(AvgExAttr{1, 1, 16, 0, 0});

    StdCfgObj trk(twoFundamentals());

    TdCfgAttr t;
    t.numFunds = 1;
    t.fund.freq = 27120000;
    t.timeScale = 500;
    t.triggerDelay = 25.0f;
    t.triggerType = 6;
    t.isCont = 1;
    t.isAvg = 1;
    t.avgFactor = 60.0f;
    // Fits the time scale of 500 as 2 x 500 + 1, the same relation that gives 4001 points for a
    // time scale of 2000 in the attribute test.
    t.numPts = 1001;
    TdCfgObj td(t);

    // The order is relied upon: SaveRestoreAndFactoryFunctions takes the sweep form by its index,
    // 2. A new class belongs at the end, or that index has to change too.
    return {{e_qtxclsHostCfg, packetOf(host)},   {e_qtxclsAttnCfg, packetOf(attn)},
            {e_qtxclsSweepCfg, packetOf(sweep)}, {e_qtxclsArcCfg, packetOf(arc)},
            {e_qtxclsAvgExCfg, packetOf(avg)},   {e_qtxclsStdCfg, packetOf(trk)},
            {e_qtxclsTdCfg, packetOf(td)}};
}

TEST_F(ConfigTest, ObjectCopiesComeBackAsSetAndAreSharedByEveryLink)
{
    // A second link with its own log-in and connection instance. It sets nothing itself, so
    // whatever it reads back came from the first link.
    auto other = connect();
    const uint8_t otherInst = other->logIn();
    for (const ConfigForm& c : configForms()) {
        SCOPED_TRACE(static_cast<int>(c.cls));
        const Bytes factory = ok(getCopy(c.cls, 1));
        // If the form equalled the factory settings, a set that did nothing would pass the checks
        // below, so the test stops here in that case.
        ASSERT_NE(c.form, factory);
        const Reply set = setCopy(c.cls, 1, c.form);
        EXPECT_EQ(e_mcpktACK, set.type());
        EXPECT_TRUE(set.payload().empty());
        EXPECT_EQ(c.form, ok(getCopy(c.cls, 1)));
        EXPECT_EQ(c.form, send(*other, otherInst, e_mcsvcGetObjCopy, c.cls, 1, 0).payload());
    }
}

TEST_F(ConfigTest, ClassAttributesAreOneRecordForAllConfigurationClasses)
{
    // Written through one class and read through another: 0x5A set on the host configuration has
    // to appear on the time-domain one. The reset below likewise goes to the arc class and is
    // checked on the sweep class.
    EXPECT_EQ(e_mcpktACK, setAttr(e_qtxclsHostCfg, 0, e_mcccfgClassAttr1, {0x5A}).type());
    EXPECT_EQ(Bytes{0x5A}, ok(getAttr(e_qtxclsTdCfg, 0, e_mcccfgClassAttr1)));
    EXPECT_EQ(be16(1), ok(getAttr(e_qtxclsStdCfg, 0, e_mcccfgClassAttr2)));
    EXPECT_EQ(e_mcerrNotAllowed, setAttr(e_qtxclsStdCfg, 0, e_mcccfgClassAttr2, {0, 1}).nak());
    // Level matters in both directions. The class attribute asked of instance 1 is not allowed,
    // while an instance attribute asked of the class, on the next line, is unknown.
    EXPECT_EQ(e_mcerrNotAllowed, getAttr(e_qtxclsStdCfg, 1, e_mcccfgClassAttr1).nak());
    EXPECT_EQ(e_mcerrUnknownAttrib, getAttr(e_qtxclsHostCfg, 0, e_qtxHostDbgLevel).nak());
    // Reset of the class clears attribute 1.
    EXPECT_EQ(e_mcpktACK, send(e_mcsvcReset, e_qtxclsArcCfg, 0, 0).type());
    EXPECT_EQ(Bytes{0}, ok(getAttr(e_qtxclsSweepCfg, 0, e_mcccfgClassAttr1)));
}

// One attribute of instance 1: the bytes to write and the bytes a later read must give. The two
// differ where the host adjusts a value, as with 9 becoming 1 for automatic attenuation, or a
// current attenuation of 40 becoming 30.
struct AttrCase {
    const char* what;
    uint8_t cls;
    uint8_t id;
    Bytes value;  // set; empty: get only
    Bytes expected;  // what a get gives afterwards
};

TEST_F(ConfigTest, InstanceAttributesAreSetAndRead)
{
    uint8_t dt[16];
    writeDateAndTime(dt, sizeof(dt), &APRIL_20);
    const Bytes date(dt, dt + 16);
    Bytes funds(StdCfgObj::FUNDAMENTALS_BLOCK_SIZE);
    StdCfgObj(twoFundamentals()).writeFundamentals(funds.data(), static_cast<int>(funds.size()));
    // Zero throughout except for one float at byte 12, so the read must return both the value and
    // its place in the block.
    Bytes segs(StdCfgObj::DEEMBED_BLOCK_SIZE, 0);
    putBEFloat(segs.data() + 12, 75.0f);

    // The rows run in order against one host, and some depend on earlier ones. The 981 sweep
    // points need the start set to 2 MHz a few rows before: (100000000 - 2000000) / 100000 + 1 =
    // 981. The 4001 time-domain points need the time scale of 2000 from the row above them. Moving
    // such a row changes what it should expect.
    const AttrCase cases[] = {
        {"host debug level", e_qtxclsHostCfg, e_qtxHostDbgLevel, {4}, {4}},
        {"host debug output", e_qtxclsHostCfg, e_qtxHostDbgFile, textBytes("<marncomm>"),
         textBytes("<marncomm>")},
        {"host address", e_qtxclsHostCfg, e_qtxHostIPAddr, textBytes("10.0.0.7"), textBytes("10.0.0.7")},
        {"host port", e_qtxclsHostCfg, e_qtxHostPort, be16(10077), be16(10077)},
        {"host text 36", e_qtxclsHostCfg, e_qtxHostAttr36, textBytes("x"), textBytes("x")},
        {"host text 37", e_qtxclsHostCfg, e_qtxHostAttr37, textBytes(""), textBytes("")},
        {"host date and time", e_qtxclsHostCfg, e_qtxHostDateTime, date, date},
        {"attenuators automatic", e_qtxclsAttnCfg, e_qtxAttnIsAuto, {9}, {1}},
        {"voltage attenuation", e_qtxclsAttnCfg, e_qtxAttnVoltage, {18}, {18}},
        {"current attenuation limited to 30", e_qtxclsAttnCfg, e_qtxAttnCurrent, {40}, {30}},
        {"attenuator reset delay", e_qtxclsAttnCfg, e_qtxAttnResetDelay, {25}, {25}},
        {"sweep start", e_qtxclsSweepCfg, e_qtxSweepCfgStartFreq, be32(2000000), be32(2000000)},
        {"sweep stop", e_qtxclsSweepCfg, 33, {}, be32(100000000)},
        {"sweep points", e_qtxclsSweepCfg, 36, {}, be32(981)},
        {"sweep blocks", e_qtxclsSweepCfg, 37, {}, be32(4)},
        {"arc detection enabled", e_qtxclsArcCfg, e_qtxArcEnabled, {1}, {1}},
        {"tracking fundamentals block", e_qtxclsStdCfg, e_qtxStdCfgFunds, funds, funds},
        {"tracking fundamentals", e_qtxclsStdCfg, e_qtxStdCfgNumFunds, {2}, {2}},
        {"tracking data update rate", e_qtxclsStdCfg, e_qtxStdCfgDataUpdateRate, be32(20), be32(20)},
        {"tracking averaging window", e_qtxclsStdCfg, e_qtxStdCfgAvgWindow, {3}, {3}},
        {"tracking change percentage", e_qtxclsStdCfg, e_qtxStdCfgAvgChangePerc, be16(25), be16(25)},
        {"de-embedding options", e_qtxclsStdCfg, e_qtxStdCfgDeembedOpts, {0x81}, {0x81}},
        {"de-embedding segment count", e_qtxclsStdCfg, e_qtxStdCfgNumDeembedSegs, {2}, {2}},
        {"de-embedding segments", e_qtxclsStdCfg, e_qtxStdCfgDeembedSegs, segs, segs},
        {"tracking attribute 40", e_qtxclsStdCfg, e_qtxStdCfgAttr40, {7}, {7}},
        {"tracking states", e_qtxclsStdCfg, e_qtxStdCfgNumStates, {2}, {2}},
        {"time scale", e_qtxclsTdCfg, e_qtxTdCfgTimeScale, be32(2000), be32(2000)},
        {"time-domain points follow the time scale", e_qtxclsTdCfg, 34, {}, be32(4001)},
        {"time-domain segments", e_qtxclsTdCfg, e_qtxTdCfgLastGet, {}, be32(14)},
        {"time-domain sample period", e_qtxclsTdCfg, e_qtxTdCfgAttr100, {}, be32(500)},
    };
    for (const AttrCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows without a value skip the set and check the read alone; they cover the values the
        // host works out or does not let a client write.
        if (!c.value.empty()) {
            const Reply set = setAttr(c.cls, 1, c.id, c.value);
            EXPECT_EQ(e_mcpktACK, set.type()) << "refused with " << static_cast<int>(set.nak());
        }
        const Reply get = getAttr(c.cls, 1, c.id);
        EXPECT_EQ(1, get.instance());
        EXPECT_EQ(c.expected, ok(get));
    }
}

// A complete command rather than just an attribute, since the refusals concern copies, attributes
// and functions alike. The last field is the NAK code that must come back.
struct ConfigRefusalCase {
    const char* what;
    uint8_t service;
    uint8_t cls;
    uint8_t inst;
    uint8_t id;
    Bytes payload;
    uint8_t code;
};

// Takes a copy of every class in configForms, sends all the bad commands, then compares the copies
// again. The codes are checked row by row, but the comparison comes once at the end, so a row that
// does change something shows up as a class that differs, not by its own name.
TEST_F(ConfigTest, WhatTheReceiverCannotTakeIsRefusedAndChangesNothing)
{
    StdCfgAttr outOfBand = twoFundamentals();
    outOfBand.Fundamentals[0].HarmSel = 0x1F;
    // Three times 100 MHz is 300 MHz. The tone itself is within the band, so the refusal has to
    // come from looking at the selected harmonics as well as at the frequency.
    outOfBand.Fundamentals[0].Freq = 100000000;  // its 3rd harmonic lies above 253 MHz
    StdCfgObj badTracking(outOfBand);
    // 100 MHz with 6 products and 50 MHz with 2, both with 2 MHz: 8 products, 6 allowed.
    StdCfgAttr tooManyProducts = twoFundamentals();
    tooManyProducts.NumFundamentals = 3;
    // A reference into tooManyProducts, as is f3 below, so these edits land in the struct itself.
    // They must all be done before manyProducts is built from it.
    StdFundamental& f1 = tooManyProducts.Fundamentals[0];
    f1.Freq = 100000000;
    // Every state's frequency is moved along with Freq, so that none keeps the value
    // twoFundamentals gave it.
    std::fill(std::begin(f1.StateFreq), std::end(f1.StateFreq), 100000000u);
    f1.HarmSel = 0x01;
    f1.IMSel = 3;
    StdFundamental& f3 = tooManyProducts.Fundamentals[2];
    // The copy brings over the harmonic selection and everything else set on f1, which is why f1
    // has to be finished first. Then the frequencies and IMSel are replaced. The product counts
    // fit two for each unit of IMSel: 3 gives 6 and 1 gives 2.
    f3 = f1;
    f3.Freq = 50000000;
    std::fill(std::begin(f3.StateFreq), std::end(f3.StateFreq), 50000000u);
    f3.IMSel = 1;
    StdCfgObj manyProducts(tooManyProducts);
    // Start and stop are each frequencies a sweep may have; it is their order, 50 MHz down to 10
    // MHz, that makes the form unacceptable.
    SweepCfgAttr down;
    down.start = 50000000;
    down.stop = 10000000;
    down.step = 100000;
    SweepCfgObj downward(down);
    SweepCfgObj logOnePoint(SweepCfgAttr{1000000, 100000000, 100000, 300000, 0, {}, e_qtxStepModeLog, 1});
    // 2021 is not a leap year, so the day is wrong although it would fit other months. The 16
    // bytes have the right length, which is why the expected code is invalid data and not invalid
    // length.
    const MCT_DateAndTime feb29 = {2021, 2, 29, 12, 0, 0, 0, 0};
    uint8_t badDate[16];
    writeDateAndTime(badDate, 16, &feb29);

    // The codes separate kinds of refusal. A payload of the wrong size or a text without its zero
    // gives invalid length, a well-formed value outside what the receiver can do gives invalid
    // parameter, and a write to a read-only attribute is not allowed. The missing FPGA digit is an
    // exception: an empty payload there counts as an invalid parameter.
    const ConfigRefusalCase cases[] = {
        {"tracking tone outside the band", e_mcsvcSetObjCopy, e_qtxclsStdCfg, 1, 0, packetOf(badTracking),
         e_mcerrInvalidParam},
        {"more products than the receiver tracks", e_mcsvcSetObjCopy, e_qtxclsStdCfg, 1, 0,
         packetOf(manyProducts), e_mcerrInvalidParam},
        {"tracking form too short", e_mcsvcSetObjCopy, e_qtxclsStdCfg, 1, 0, Bytes(100, 0),
         e_mcerrInvalidLength},
        {"a sweep that runs downward", e_mcsvcSetObjCopy, e_qtxclsSweepCfg, 1, 0, packetOf(downward),
         e_mcerrInvalidParam},
        {"a logarithmic sweep of one point has no segment", e_mcsvcSetObjCopy, e_qtxclsSweepCfg, 1, 0,
         packetOf(logOnePoint), e_mcerrInvalidParam},
        {"sweep start outside the band", e_mcsvcSetAttrib, e_qtxclsSweepCfg, 1, e_qtxSweepCfgStartFreq,
         be32(100), e_mcerrInvalidParam},
        {"sweep stop is read only", e_mcsvcSetAttrib, e_qtxclsSweepCfg, 1, 33, be32(1000000),
         e_mcerrNotAllowed},
        {"time scale below 10 us", e_mcsvcSetAttrib, e_qtxclsTdCfg, 1, e_qtxTdCfgTimeScale, be32(5),
         e_mcerrInvalidParam},
        {"time-domain points are read only", e_mcsvcSetAttrib, e_qtxclsTdCfg, 1, 34, be32(100),
         e_mcerrNotAllowed},
        {"a date that does not exist", e_mcsvcSetAttrib, e_qtxclsHostCfg, 1, e_qtxHostDateTime,
         Bytes(badDate, badDate + 16), e_mcerrInvalidData},
        {"a date cut short", e_mcsvcSetAttrib, e_qtxclsHostCfg, 1, e_qtxHostDateTime, Bytes(15, 1),
         e_mcerrInvalidLength},
        {"a text without its end",
         e_mcsvcSetAttrib,
         e_qtxclsHostCfg,
         1,
         e_qtxHostDbgFile,
         {'a', 'b'},
         e_mcerrInvalidLength},
        {"a text of 255 characters", e_mcsvcSetAttrib, e_qtxclsHostCfg, 1, e_qtxHostIPAddr,
         textBytes(std::string(255, 'a').c_str()), e_mcerrInvalidLength},
        {"a port of one byte",
         e_mcsvcSetAttrib,
         e_qtxclsHostCfg,
         1,
         e_qtxHostPort,
         {1},
         e_mcerrInvalidLength},
        {"host attribute 39", e_mcsvcGetAttrib, e_qtxclsHostCfg, 1, 39, {}, e_mcerrUnknownAttrib},
        {"tracking attribute 42", e_mcsvcGetAttrib, e_qtxclsStdCfg, 1, 42, {}, e_mcerrUnknownAttrib},
        {"extended averaging has no attributes",
         e_mcsvcGetAttrib,
         e_qtxclsAvgExCfg,
         1,
         32,
         {},
         e_mcerrUnknownAttrib},
        {"instance 2", e_mcsvcGetObjCopy, e_qtxclsAttnCfg, 2, 0, {}, e_mcerrUnknownInstance},
        {"a function at class level",
         e_mcsvcExecute,
         e_qtxclsStdCfg,
         0,
         e_mcicgfFnSaveAsDefaults,
         {},
         e_mcerrNotImplemented},
        {"function 9", e_mcsvcExecute, e_qtxclsStdCfg, 1, 9, {}, e_mcerrUnknownAttrib},
        {"FPGA mode without its digit",
         e_mcsvcExecute,
         e_qtxclsHostCfg,
         1,
         e_mcicgfSetFpgaMode,
         {},
         e_mcerrInvalidParam},
        {"FPGA mode not a digit",
         e_mcsvcExecute,
         e_qtxclsHostCfg,
         1,
         e_mcicgfSetFpgaMode,
         {1},
         e_mcerrInvalidData},
        {"FPGA mode of the tracking configuration",
         e_mcsvcExecute,
         e_qtxclsStdCfg,
         1,
         e_mcicgfSetFpgaMode,
         {'1'},
         e_mcerrNotAllowed},
    };
    // Only the class numbers of configForms are used here; none of its forms is sent. The loop at
    // the end walks the same list again, so before[i] and the class it is compared with stay
    // paired.
    std::vector<Bytes> before;
    for (const ConfigForm& c : configForms()) {
        before.push_back(ok(getCopy(c.cls, 1)));
    }
    for (const ConfigRefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.code, send(c.service, c.cls, c.inst, c.id, c.payload).nak());
    }
    size_t i = 0;
    for (const ConfigForm& c : configForms()) {
        SCOPED_TRACE(static_cast<int>(c.cls));
        // The host configuration's copy includes the clock, so this equality also needs the clock
        // to stand still between the two reads.
        EXPECT_EQ(before[i++], ok(getCopy(c.cls, 1)));
    }
}

TEST_F(ConfigTest, SaveRestoreAndFactoryFunctions)
{
    // Follows three sets of values: the current ones, the saved defaults and the factory settings.
    // Saving copies current to saved, restoring copies saved to current, and a factory restore
    // changes the current ones alone.
    const ConfigForm sweep = configForms()[2];
    const Bytes factory = ok(getCopy(sweep.cls, 1));

    EXPECT_EQ(e_mcpktACK, setCopy(sweep.cls, 1, sweep.form).type());
    const Reply saved = exec(sweep.cls, 1, e_mcicgfFnSaveAsDefaults);
    EXPECT_EQ(e_mcpktReply, saved.type());
    EXPECT_EQ(e_mcsvcExecute, saved.service());
    EXPECT_TRUE(saved.payload().empty());

    // Moves the start from the saved 2 MHz to 5 MHz, so the restore has something to undo; without
    // it the next comparison would hold even if restore did nothing.
    EXPECT_EQ(e_mcpktACK, setAttr(sweep.cls, 1, e_qtxSweepCfgStartFreq, be32(5000000)).type());
    EXPECT_EQ(be32(5000000), ok(getAttr(sweep.cls, 1, e_qtxSweepCfgStartFreq)));
    EXPECT_EQ(e_mcpktReply, exec(sweep.cls, 1, e_mcicgfFnRestore).type());
    EXPECT_EQ(sweep.form, ok(getCopy(sweep.cls, 1)));

    EXPECT_EQ(e_mcpktReply, exec(sweep.cls, 1, e_mcicgfRestoreFactory).type());
    EXPECT_EQ(factory, ok(getCopy(sweep.cls, 1)));
    // The saved defaults outlive a factory restore.
    EXPECT_EQ(e_mcpktReply, exec(sweep.cls, 1, e_mcicgfFnRestore).type());
    EXPECT_EQ(sweep.form, ok(getCopy(sweep.cls, 1)));
    // Reset of the instance is a factory restore too.
    EXPECT_EQ(e_mcpktACK, send(e_mcsvcReset, sweep.cls, 1, 0).type());
    EXPECT_EQ(factory, ok(getCopy(sweep.cls, 1)));
}

TEST_F(ConfigTest, FpgaSwitchTakesTheModesDigitAndShowsInFeatureThree)
{
    // The client sends the mode as its decimal digit: type 1 is the byte 49.
    const Reply r = exec(e_qtxclsHostCfg, 1, e_mcicgfSetFpgaMode, {'1'});
    EXPECT_EQ(e_mcpktReply, r.type());
    EXPECT_EQ(e_mcsvcExecute, r.service());
    const Bytes form = ok(getCopy(e_qtxclsFeature, 3));
    FeatureObj feature;
    // The feature must use up exactly the bytes received. Otherwise the test ends here, before the
    // name and value are read from an object that was not properly filled.
    ASSERT_EQ(static_cast<int>(form.size()), feature.deserialize(form.data(), static_cast<int>(form.size())));
    EXPECT_STREQ("FpgaMode", feature.getName());
    EXPECT_EQ(1.0f, feature.getFloatValue());
}

TEST_F(ConfigTest, TheClockHoldsTheDateTheClientSet)
{
    uint8_t dt[16];
    writeDateAndTime(dt, sizeof(dt), &APRIL_20);
    EXPECT_EQ(e_mcpktACK, setAttr(e_qtxclsHostCfg, 1, e_qtxHostDateTime, Bytes(dt, dt + 16)).type());
    // 7 s 42 ms plus 1500 ms is 8 s 542 ms, with the 500 us untouched. The exact comparison below
    // leaves no room for time passing on its own.
    host_->advanceClock(1500);
    const Bytes now = ok(getAttr(e_qtxclsHostCfg, 1, e_qtxHostDateTime));
    ASSERT_EQ(16u, now.size());
    MCT_DateAndTime read{};
    readDateAndTime(now.data(), 16, &read);
    EXPECT_EQ((std::vector<int>{2021, 4, 20, 15, 30, 8, 542, 500}),
              (std::vector<int>{read.year, read.month, read.day, read.hour, read.minute, read.second,
                                read.millisecond, read.microsecond}));

    // The object copy carries the clock; a date in a set copy sets it.
    HostCfgObj host;
    const Bytes form = ok(getCopy(e_qtxclsHostCfg, 1));
    ASSERT_GT(host.deserialize(form.data(), static_cast<int>(form.size())), 0);
    MCT_DateAndTime inCopy{};
    host.getDateTime(inCopy);
    EXPECT_EQ(8, inCopy.second);
    // Only the date is changed; the other settings go back as they were read, so the copy is one
    // the host has itself produced apart from the clock.
    host.setDateTime(MCT_DateAndTime{2030, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(e_mcpktACK, setCopy(e_qtxclsHostCfg, 1, packetOf(host)).type());
    const Bytes later = ok(getAttr(e_qtxclsHostCfg, 1, e_qtxHostDateTime));
    // Eight 16-bit numbers, high byte first, from the year down to the microseconds: 2030 is
    // 0x07EE, followed by 1 to 7.
    EXPECT_EQ((Bytes{0x07, 0xEE, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7}), later);
}

TEST_F(ConfigTest, InstrumentClassesWantALogIn)
{
    // Connected but never logged in, so the command carries connection instance 0. The NAK repeats
    // the command's header with the packet type replaced and adds the code as its single payload
    // byte.
    auto stranger = connect();
    const Bytes reply =
        stranger->transact(makePacket({e_mcpktCommand, 0, e_mcsvcGetObjCopy, e_qtxclsStdCfg, 1, 0}));
    EXPECT_EQ(makePacket({e_mcpktNAK, 0, e_mcsvcGetObjCopy, e_qtxclsStdCfg, 1, 0}, {e_mcerrNotConnected}),
              reply);
}

TEST_F(ConfigTest, InstanceListsOfEveryClass)
{
    struct ListCase {
        uint8_t cls;
        Bytes list;
    };
    // A list is a count followed by that many pairs of class and instance. Instances need not be
    // consecutive, as 2, 3 and 5 of the DAQ class show. A class without instances still gets a
    // normal reply, a lone 0, not a NAK. Rows with literal numbers such as 39 or 52 also pin the
    // value of the class constant beside them.
    const ListCase cases[] = {
        {e_qtxclsHostCfg, {1, e_qtxclsHostCfg, 1}},
        {e_qtxclsTdCfg, {1, e_qtxclsTdCfg, 1}},
        {e_qtxclsStdDAQ, {1, e_qtxclsStdDAQ, 1}},
        {e_qtxclsArcDAQ, {1, e_qtxclsArcDAQ, 1}},
        {e_mcclsDAQ, {3, e_mcclsDAQ, 2, e_mcclsDAQ, 3, e_mcclsDAQ, 5}},
        {e_qtxclsThresholdTrigger, {3, 39, 1, 39, 2, 39, 3}},
        {e_qtxclsStepTrigger, {1, 91, 1}},
        {e_qtxclsComponentInfo, {3, 32, 1, 32, 2, 32, 3}},
        {e_qtxclsFeature, {6, 52, 1, 52, 2, 52, 3, 52, 4, 52, 5, 52, 6}},
        {e_mcclsSupervisor, {0}},
        {e_qtxclsDebug, {0}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cls));
        const Reply r = instList(c.cls);
        EXPECT_EQ(e_mcpktReply, r.type());
        EXPECT_EQ(c.list, ok(r));
    }
}

}  // namespace
