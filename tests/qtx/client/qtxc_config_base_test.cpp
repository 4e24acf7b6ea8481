/*
 * Checks the attribute and execute handling that configuration classes inherit from a common base.
 * Requests are built into a TestCommand and compared with the expected wire bytes, while replies
 * made by hand are decoded from a TestResponse. A class-level set or a decoded reply also stores
 * its value in the class record, which lives outside the objects, so a value written through one
 * class is read back through another. The record outlives a test too, which is why the fixture
 * rewrites it before each case.
 */
#include "qtx/client/QTXCConfigClass.h"

#include <gtest/gtest.h>

#include "qtx/client/QTXCAttnCfgClass.h"
#include "qtx/client/QTXCHostCfgClass.h"
#include "qtx/client/QTXCStdCfgClass.h"
#include "qtx/client/QTXCSweepCfgClass.h"
#include "qtx/client/QTXCTdCfgClass.h"
#include "qtx/client/QTXCTypes.h"
#include "qtxc_test_support.h"

using namespace qtxctest;

namespace {

// The configuration class record is one for the process: every case starts from a known record.
class ConfigClassRecord : public ::testing::Test {
protected:
    // The refusal tests rely on the 7: an attribute 1 that still reads 7 shows that nothing was
    // stored.
    void SetUp() override { host_.setClassRecord(MCT_ConfigClassAttrs{7, 0x0707}); }

    MCT_ConfigClassAttrs record()
    {
        // Starts at zero so that an unfilled record cannot pass for the seeded 7.
        MCT_ConfigClassAttrs rec{};
        return host_.getClassRecord(rec);
    }

    // Instance 1 on purpose: a class-level request then has to put 0 in the instance byte instead
    // of the object's own number.
    QTXCHostCfgClass host_{1};
};

}  // namespace

TEST_F(ConfigClassRecord, ClassLevelGetIsAddressedToTheClassAndItsReplyFillsTheRecord)
{
    TestCommand cmd;
    // The last argument selects the level; false addresses the class, true the instance.
    ASSERT_EQ(e_mcerrSuccess, host_.cmdGetAttrib(cmd.pk(), e_mcccfgClassAttr1, false));
    EXPECT_EQ(hex(commandWire(1, e_qtxclsHostCfg, 0, 1)), hex(cmd.wire()));

    // A reply of type 3 to service 1 (get). Its single byte goes both to the caller's buffer and
    // to the record.
    TestResponse resp(reply(3, 1, e_qtxclsHostCfg, 0, 1), {0x2A});
    uint8_t out = 0;
    ASSERT_EQ(e_mcerrSuccess, host_.respGetAttrib(resp.pk(), e_mcccfgClassAttr1, &out, 1));
    EXPECT_EQ(0x2A, out);
    EXPECT_EQ(0x2A, record().classAttr1);

    // Attribute 2 is 16 bits, high byte first: 0x12, 0x34 gives 0x1234. A null destination of
    // length 0 is accepted and the record is still filled.
    TestResponse resp2(reply(3, 1, e_qtxclsHostCfg, 0, 2), {0x12, 0x34});
    ASSERT_EQ(e_mcerrSuccess, host_.respGetAttrib(resp2.pk(), e_mcccfgClassAttr2, nullptr, 0));
    EXPECT_EQ(0x1234, record().classAttr2);
}

TEST_F(ConfigClassRecord, RequestsTheBaseDoesNotServe)
{
    struct Case {
        const char* what;
        bool set;
        uint8_t id;
        bool inst;
        uint8_t code;
    };
    // A base attribute asked for at the wrong level or in the wrong direction is not allowed,
    // while an id the base does not have is unknown. Id 32 exists on the host class but only for
    // an instance, so at class level it counts as unknown.
    const Case cases[] = {
        {"instance get of attribute 1", false, 1, true, e_mcerrNotAllowed},
        {"instance get of attribute 2", false, 2, true, e_mcerrNotAllowed},
        {"class get of attribute 3", false, 3, false, e_mcerrUnknownAttrib},
        {"class get of host id 32", false, e_qtxHostDbgLevel, false, e_mcerrUnknownAttrib},
        {"class set of attribute 2 (read-only)", true, 2, false, e_mcerrNotAllowed},
        {"instance set of attribute 1", true, 1, true, e_mcerrNotAllowed},
        {"class set of host id 32", true, e_qtxHostDbgLevel, false, e_mcerrUnknownAttrib},
    };
    for (const Case& c : cases) {
        TestCommand cmd;
        const uint8_t v = 5;
        const uint8_t code = c.set ? host_.cmdSetAttrib(cmd.pk(), c.id, &v, 1, c.inst)
                                   : host_.cmdGetAttrib(cmd.pk(), c.id, c.inst);
        EXPECT_EQ(c.code, code) << c.what;
        // The refusal comes before the packet is touched, so its length stays 0.
        EXPECT_EQ(0, cmd.pk().getLength()) << c.what << ": nothing built";
    }
    // The refused sets offered 5, so a 7 here means none of them reached the record.
    EXPECT_EQ(7, record().classAttr1);
}

TEST_F(ConfigClassRecord, RefusedRepliesLeaveTheRecordAsItWas)
{
    struct Case {
        const char* what;
        Header header;
        uint8_t code;
    };
    // Each row spoils one header field and keeps the others valid, which ties the expected code to
    // that field. In the last row attribute 1 comes from instance 1, and it is not taken for the
    // class attribute.
    const Case cases[] = {
        {"NAK", reply(0, 1, e_qtxclsHostCfg, 0, 1), e_mcerrUnknownMsgID},
        {"command", reply(2, 1, e_qtxclsHostCfg, 0, 1), e_mcerrUnknownMsgID},
        {"heartbeat", reply(4, 1, e_qtxclsHostCfg, 0, 1), e_mcerrUnknownMsgID},
        {"other service", reply(3, 2, e_qtxclsHostCfg, 0, 1), e_mcerrUnknownService},
        {"non-zero instance", reply(3, 1, e_qtxclsHostCfg, 1, 1), e_mcerrUnknownAttrib},
    };
    for (const Case& c : cases) {
        TestResponse resp(c.header, {0x55});
        uint8_t out = 0;
        EXPECT_EQ(c.code, host_.respGetAttrib(resp.pk(), e_mcccfgClassAttr1, &out, 1)) << c.what;
        // The payload is 0x55, so a zero shows that the caller's buffer is protected as well as
        // the record.
        EXPECT_EQ(0, out) << c.what;
        EXPECT_EQ(7, record().classAttr1) << c.what;
    }
    // The header is valid here; what is missing is the payload byte. With no destination given,
    // the error can only come from the reply.
    TestResponse empty(reply(3, 1, e_qtxclsHostCfg, 0, 1), {});
    EXPECT_EQ(e_mcerrNoRoom, host_.respGetAttrib(empty.pk(), e_mcccfgClassAttr1, nullptr, 0));
    EXPECT_EQ(7, record().classAttr1);
}

TEST_F(ConfigClassRecord, EveryConfigurationClassSharesOneRecord)
{
    QTXCStdCfgClass std(1);
    QTXCSweepCfgClass sweep(1);
    QTXCTdCfgClass td(1);
    QTXCAttnCfgClass attn(1);

    const uint8_t v = 0x63;
    TestCommand cmd;
    // A class-level set of attribute 1 is built by the base on any configuration class, instance byte 0.
    ASSERT_EQ(e_mcerrSuccess, std.cmdSetAttrib(cmd.pk(), e_mcccfgClassAttr1, &v, 1, false));
    EXPECT_EQ(hex(commandWire(2, e_qtxclsStdCfg, 0, 1, {0x63})), hex(cmd.wire()));

    // host_ is in the list because SetUp seeded 7 through it; reading 0x63 there shows that the
    // set on std replaced the shared value.
    for (QTXCConfigClass* p_cls :
         {static_cast<QTXCConfigClass*>(&sweep), static_cast<QTXCConfigClass*>(&td),
          static_cast<QTXCConfigClass*>(&attn), static_cast<QTXCConfigClass*>(&host_)}) {
        MCT_ConfigClassAttrs rec{};
        EXPECT_EQ(0x63, p_cls->getClassRecord(rec).classAttr1) << int(p_cls->getClassID());
        EXPECT_EQ(0x63, p_cls->getClassRecordPtr()->classAttr1) << int(p_cls->getClassID());
    }

    // Sharing holds for replies as well: td decodes this one and sweep reads the result.
    TestResponse resp(reply(3, 1, e_qtxclsTdCfg, 0, 2), {0xBE, 0xEF});
    ASSERT_EQ(e_mcerrSuccess, td.respGetAttrib(resp.pk(), e_mcccfgClassAttr2, nullptr, 0));
    MCT_ConfigClassAttrs rec{};
    EXPECT_EQ(0xBEEF, sweep.getClassRecord(rec).classAttr2);
}

TEST_F(ConfigClassRecord, ExecuteFunctionsAreTheBasesInstanceFunctions)
{
    QTXCStdCfgClass std(1);
    TestCommand cmd;
    // The function id travels in the place of the attribute id: service 3, instance 1, function 1,
    // and no payload.
    ASSERT_EQ(e_mcerrSuccess, std.cmdExecute(cmd.pk(), e_mcicgfFnSaveAsDefaults, nullptr, 0, true));
    EXPECT_EQ(hex(commandWire(3, e_qtxclsStdCfg, 1, 1)), hex(cmd.wire()));
    const uint8_t fpga = 2;
    // The same packet object is built again. The whole wire image is compared, so nothing of the
    // previous request may remain.
    ASSERT_EQ(e_mcerrSuccess, std.cmdExecute(cmd.pk(), e_mcicgfSetFpgaMode, &fpga, 1, true));
    EXPECT_EQ(hex(commandWire(3, e_qtxclsStdCfg, 1, 4, {2})), hex(cmd.wire()));
    // Execute at class level is refused with its own code, different from the one for an unknown
    // id.
    EXPECT_EQ(e_mcerrNotImplemented, std.cmdExecute(cmd.pk(), e_mcicgfFnRestore, nullptr, 0, false));

    TestResponse ok(reply(3, 3, e_qtxclsStdCfg, 1, 1), {});
    EXPECT_EQ(e_mcerrSuccess, std.respExecute(ok.pk(), 1, nullptr, 0));
    // An acknowledge (type 1) does not count as an execute reply. The code differs from the get
    // path, where a wrong message type gives e_mcerrUnknownMsgID.
    TestResponse ack(reply(1, 3, e_qtxclsStdCfg, 1, 1), {});
    EXPECT_EQ(e_mcerrUnknownAttrib, std.respExecute(ack.pk(), 1, nullptr, 0));
}
