// The configuration class clients against the stand-in host: every configuration object read,
// changed, written and read back; the configuration functions; the host's own attributes.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "common/util/Properties.h"
#include "marncomm/source/MCWire.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx/source/ArcCfgObj.h"
#include "qtx/source/AttnCfgObj.h"
#include "qtx/source/AvgExObj.h"
#include "qtx/source/HostCfgObj.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx2gui/qtxcomm/CCConfig.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtxcomm/classclients/ClassClientFixture.h"
#include "support/ReplyTimeout.h"

namespace cctest {
namespace {

using ConfigClientTest = ClassClientTest;

// The cast goes from the interface getDataObj() returns to MCObject, which carries equals(). What
// comes back is the client's own object, not a copy, so a change made through it is what the next
// setObjCopy() sends.
MCObject& objectOf(CCConfig& client)
{
    return *dynamic_cast<MCObject*>(client.getDataObj());
}

// One row per configuration class, so a single loop can run the same read, change, write and read
// back on all of them. A row must keep classId and make in step: the id finds the host's object
// and is checked against the commands the client sends.
struct ConfigCase {
    const char* name;
    uint8_t classId;
    std::function<std::unique_ptr<CCConfig>(QTXClient*, CriticalSection*)> make;
    // Changes the object as a page would.
    std::function<void(MCObject&)> change;
    // Whether what was written reads back (fields the host keeps on its own aside).
    std::function<bool(MCObject&, MCObject&)> same;
};

// Gives the constructors of different client types one signature, returning the base pointer, so
// that they fit the make field of the table.
template <class T>
std::unique_ptr<CCConfig> makeClient(QTXClient* p_client, CriticalSection* p_lock)
{
    return std::make_unique<T>(p_client, p_lock);
}

// For classes whose objects must read back exactly as written. The host row needs its own
// comparison instead.
bool equalObjects(MCObject& a, MCObject& b)
{
    return a.equals(b);
}

// The values written must be ones the host accepts, since a refusal raises an exception and ends
// the loop before the remaining rows run.
const ConfigCase kConfigCases[] = {
    {"host", e_qtxclsHostCfg, makeClient<CCHostConfig>,
     [](MCObject& o) {
         // A cast to a reference throws std::bad_cast when a row pairs the wrong client with its
         // change function, so a mix-up fails at once.
         auto& cfg = dynamic_cast<HostCfgObj&>(o);
         cfg.setDbgLevel(4);
         cfg.setPort(10077);
         cfg.setIPAddr("192.0.2.7");
     },
     [](MCObject& a, MCObject& b) {
         // The host sets the date and time from its clock as it reads the object out.
         auto& x = dynamic_cast<HostCfgObj&>(a);
         auto& y = dynamic_cast<HostCfgObj&>(b);
         // Two buffers, because getIPAddr writes into the one it is given. With a shared buffer
         // the second call would overwrite the first text and strcmp would find any two addresses
         // equal.
         char ipX[64] = {};
         char ipY[64] = {};
         return x.getDbgLevel() == y.getDbgLevel() && x.getPort() == y.getPort() &&
                std::strcmp(x.getIPAddr(ipX, sizeof ipX), y.getIPAddr(ipY, sizeof ipY)) == 0;
     }},
    {"attenuators", e_qtxclsAttnCfg, makeClient<CCAttnConfig>,
     [](MCObject& o) {
         auto& cfg = dynamic_cast<AttnCfgObj&>(o);
         cfg.setAuto(false);
         cfg.setVoltage(18);
         cfg.setCurrent(6);
     },
     equalObjects},
    {"sweep", e_qtxclsSweepCfg, makeClient<CCSweepConfig>,
     [](MCObject& o) {
         auto& cfg = dynamic_cast<SweepCfgObj&>(o);
         cfg.setStepMode(e_qtxStepModeLinear);
         cfg.setStartFreq(1000000);
         // The stop must stay above the start. The host refuses a sweep the other way round with
         // e_mcerrInvalidParam.
         cfg.setStopFreq(4000000);
         cfg.setStepFreq(5000);
     },
     equalObjects},
    {"arc detection", e_qtxclsArcCfg, makeClient<CCArcConfig>,
     [](MCObject& o) {
         auto& cfg = dynamic_cast<ArcCfgObj&>(o);
         cfg.setEnabled(true);
         cfg.setWindow(800);
         cfg.setPeakSample(250);
     },
     equalObjects},
    {"extended averaging", e_qtxclsAvgExCfg, makeClient<CCAvgExConfig>,
     [](MCObject& o) {
         auto& cfg = dynamic_cast<AvgExObj&>(o);
         cfg.setEnabled(true);
         cfg.setMode(1);
         cfg.setWinSize(16);
     },
     equalObjects},
    {"standard tracking", e_qtxclsStdCfg, makeClient<CCStdTrkConfig>,
     [](MCObject& o) { dynamic_cast<StdCfgObj&>(o).setAttr(trackingPlan()); }, equalObjects},
    {"time domain", e_qtxclsTdCfg, makeClient<CCTdConfig>,
     [](MCObject& o) {
         auto& cfg = dynamic_cast<TdCfgObj&>(o);
         cfg.setTimeScale(500);
         cfg.setTriggerDelay(12.5f);
     },
     equalObjects},
};

TEST_F(ConfigClientTest, EveryObjectReadsChangesAndReadsBack)
{
    for (const ConfigCase& c : kConfigCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CCConfig> writer = c.make(client(), &lock_);
        // Reading first means that the fields change() leaves alone go back with the host's own
        // values.
        writer->getObjCopy();
        {
            // The inner block releases the host's state lock before the next request, which the
            // host has to serve from that same state.
            CriticalSectionGuard hold(host_->state().lock());
            EXPECT_TRUE(c.same(*host_->state().instrument().config(c.classId)->current, objectOf(*writer)));
        }
        c.change(objectOf(*writer));
        writer->setObjCopy();
        {
            CriticalSectionGuard hold(host_->state().lock());
            EXPECT_TRUE(c.same(*host_->state().instrument().config(c.classId)->current, objectOf(*writer)));
        }
        // A second client starts with an object of its own, so a match can come only from what the
        // host sent back, not from what the writer still holds.
        std::unique_ptr<CCConfig> reader = c.make(client(), &lock_);
        reader->refresh();
        EXPECT_TRUE(c.same(objectOf(*writer), objectOf(*reader)));

        // Each an object copy of instance 1 of its class.
        const std::vector<Bytes> sent = commands();
        // Read, write and read back make three commands, refresh() counting as one object copy.
        // The assertion also guards the loop below, which indexes the three expected services by
        // the number of commands sent.
        ASSERT_EQ(3u, sent.size());
        const uint8_t services[] = {e_mcsvcGetObjCopy, e_mcsvcSetObjCopy, e_mcsvcGetObjCopy};
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(services[i], sent[i][0]);
            EXPECT_EQ(c.classId, sent[i][1]);
            EXPECT_EQ(1, sent[i][2]);
        }
        // The fixture's host keeps recording across rows. Without this the second row would find
        // six commands instead of three.
        host_->clearReceived();
    }
}

TEST_F(ConfigClientTest, SavedDefaultsAndFactorySettingsComeBack)
{
    CCAttnConfig attn(client(), &lock_);
    attn.getObjCopy();
    // Copied before anything changes, because getCfg() refers to the client's live object and
    // would follow every later edit.
    const AttnCfgObj factory(attn.getCfg());
    attn.getCfg().setVoltage(22);
    attn.setObjCopy();
    attn.saveAsDefaults();
    // A third value, different from both the saved 22 and the factory setting, becomes current. A
    // restore that did nothing would then read back 3 and be noticed.
    attn.getCfg().setVoltage(3);
    attn.setObjCopy();

    attn.restore();
    // The restore is a command to the host, so the object is read again to see what the host holds
    // now.
    attn.getObjCopy();
    EXPECT_EQ(22, attn.getCfg().getVoltage());

    attn.restoreFactory();
    attn.getObjCopy();
    EXPECT_EQ(factory.getVoltage(), attn.getCfg().getVoltage());

    // Functions 1, 2, 3 of instance 1.
    std::vector<uint8_t> functions;
    for (const Bytes& cmd : commands()) {
        // Object copies are skipped. In an execute command the bytes are service, class, instance
        // and function, so the function number is at index 3.
        if (cmd[0] == e_mcsvcExecute) {
            EXPECT_EQ(1, cmd[2]);
            functions.push_back(cmd[3]);
        }
    }
    EXPECT_EQ((std::vector<uint8_t>{e_mcicgfFnSaveAsDefaults, e_mcicgfFnRestore, e_mcicgfRestoreFactory}),
              functions);
}

TEST_F(ConfigClientTest, ARefusedObjectLeavesTheHostAsItWas)
{
    CCSweepConfig sweep(client(), &lock_);
    sweep.getObjCopy();
    const uint32_t start = sweep.getCfg().getStartFreq();
    sweep.getCfg().setStartFreq(5000000);
    sweep.getCfg().setStopFreq(1000000);  // stop below start: the receiver cannot run it
    // Each frequency is set without complaint on the client's object; the pair is judged by the
    // host when the whole object arrives.
    EXPECT_EQ(e_mcerrInvalidParam, hostRefusal([&] { sweep.setObjCopy(); }));
    // The client still holds the rejected 5000000, so only a fresh read shows whether the host
    // kept its old start frequency.
    sweep.getObjCopy();
    EXPECT_EQ(start, sweep.getCfg().getStartFreq());
}

TEST_F(ConfigClientTest, TheArcClientKeepsItsOwnSettingsAcrossAReceiverRead)
{
    {
        // These settings belong to the page and are stored as properties, not on the receiver.
        // They are saved before the client is built, so the values expected below can come only
        // from the stored section.
        GUIArcCfgObj saved;
        saved.setBaseDir("/data/arcs");
        saved.setSaveDataEn(true);
        saved.setPopUpWindowEn(false);
        Persistent page;
        saved.toProps(page.getProperties());
        ASSERT_TRUE(page.saveProperties(GUIArcCfgObj::SECTION));
    }
    {
        CriticalSectionGuard hold(host_->state().lock());
        // Set directly on the host, so that 640 can reach the client only through the object copy.
        host_->state().instrument().arcCfg().setWindow(640);
    }
    CCArcConfig arc(client(), &lock_);
    arc.getObjCopy();
    EXPECT_EQ(640, arc.getCfg().getWindow());
    EXPECT_EQ("/data/arcs", arc.getCfg().getBaseDir());
    EXPECT_TRUE(arc.getCfg().isSaveDataEn());
    EXPECT_FALSE(arc.getCfg().isPopUpWindowEn());
    // Receiver fields and page settings live in one object, the same one getDataObj() hands out.
    // The cast makes both sides pointers to the same base, which matters where a base does not
    // start at the object's own address.
    EXPECT_EQ(arc.getDataObj(), static_cast<MCSerializable*>(&arc.getCfg()));
}

TEST_F(ConfigClientTest, TheHostsDebugOutputTravelsAsItsTextWithTheTerminator)
{
    CCHostConfig host(client(), &lock_);
    host.setDbgFile(true);
    host.setDbgFile(false);
    const std::vector<Bytes> sent = commands();
    ASSERT_EQ(2u, sent.size());
    // The length is given because a string built from the literal alone would stop before the
    // terminator: ten characters and the zero byte make 11, and "stdout" makes 7 in the same way.
    const std::string marncomm("<marncomm>", 11);
    const std::string stdOut("stdout", 7);
    // Service, class, instance and attribute fill the first four bytes, so the text begins at
    // index 4.
    const Bytes head = {e_mcsvcSetAttrib, e_qtxclsHostCfg, 1, e_qtxHostDbgFile};
    EXPECT_EQ(head, Bytes(sent[0].begin(), sent[0].begin() + 4));
    EXPECT_EQ(marncomm, std::string(sent[0].begin() + 4, sent[0].end()));
    EXPECT_EQ(head, Bytes(sent[1].begin(), sent[1].begin() + 4));
    EXPECT_EQ(stdOut, std::string(sent[1].begin() + 4, sent[1].end()));

    char text[32] = {};
    // No read was requested, so this shows that the setter also updates the client's own object.
    // The check after it looks at the host's.
    EXPECT_STREQ("stdout", host.getCfg().getDbgFile(text, sizeof text));
    CriticalSectionGuard hold(host_->state().lock());
    EXPECT_STREQ("stdout", host_->state().instrument().hostCfg().getDbgFile(text, sizeof text));
}

TEST_F(ConfigClientTest, TheHostsClockAndDebugLevelAreSetAndRead)
{
    CCHostConfig host(client(), &lock_);
    MCT_DateAndTime set{2024, 3, 15, 9, 30, 10, 0, 0};
    host.setDateTime(&set);
    MCT_DateAndTime got{};
    host.getDateTime(&got);
    EXPECT_EQ(set.year, got.year);
    EXPECT_EQ(set.month, got.month);
    EXPECT_EQ(set.day, got.day);
    EXPECT_EQ(set.hour, got.hour);
    EXPECT_EQ(set.minute, got.minute);
    // The host's clock runs on between the two calls, so the second may have advanced. Starting at
    // 10 leaves almost 50 seconds before the minute, compared exactly above, could change.
    EXPECT_LE(set.second, got.second);

    host.setDbgLevel(3);
    {
        CriticalSectionGuard hold(host_->state().lock());
        EXPECT_EQ(3, host_->state().instrument().hostCfg().getDbgLevel());
    }
    for (const Bytes& cmd : commands()) {
        EXPECT_EQ(e_qtxclsHostCfg, cmd[1]);
        EXPECT_EQ(1, cmd[2]);
    }

    // A date the host cannot keep is refused.
    MCT_DateAndTime bad{2024, 13, 40, 9, 30, 10, 0, 0};
    // Month 13 and day 40 are sent as they are: the client does not check the date, and the code
    // comes from the host's refusal.
    EXPECT_EQ(e_mcerrInvalidData, hostRefusal([&] { host.setDateTime(&bad); }));
}

TEST_F(ConfigClientTest, TheFpgaSwitchSendsTheDigitAndReturnsACode)
{
    CCHostConfig host(client(), &lock_);
    EXPECT_EQ(1, host.setFpgaMode(1));
    ASSERT_EQ(1u, commands().size());
    // The mode travels as the character '1', not as a byte of value 1.
    EXPECT_EQ((Bytes{e_mcsvcExecute, e_qtxclsHostCfg, 1, e_mcicgfSetFpgaMode, '1'}), commands()[0]);
    {
        CriticalSectionGuard hold(host_->state().lock());
        EXPECT_EQ(1, host_->state().instrument().fpgaMode());
    }

    host_->nakNext(21);
    // This call reports failures through its result instead of raising. The host's code 21 is not
    // passed on: a refusal and a timeout both give -1.
    EXPECT_EQ(-1, host.setFpgaMode(0));

    // Cuts the reply timeout from 100000 ms to 300 ms, so the stalled call returns quickly.
    const replytimeout::Shortened shortTimeout(300);
    host_->stallNext(1);
    EXPECT_EQ(-1, host.setFpgaMode(0));

    // A plain acknowledgement is no execute reply.
    script(e_qtxclsHostCfg).onExecute = [](HostCall& c) {
        c.reply.setType(e_mcpktACK);
        return e_mcerrSuccess;
    };
    // The transaction itself succeeds here, but the reply has the wrong type, which gets a code of
    // its own rather than -1.
    EXPECT_EQ(e_mcerrUnknownAttrib, host.setFpgaMode(0));

    // Dropping the link comes last because the client cannot use it again afterwards.
    host_->dropNow();
    EXPECT_EQ(-1, host.setFpgaMode(0));
}

}  // namespace
}  // namespace cctest
