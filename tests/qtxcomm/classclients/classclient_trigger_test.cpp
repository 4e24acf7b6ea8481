// The trigger class clients against the stand-in host: each trigger's definition written and read
// back, the class settings (class-level whatever the instance), and a triggered run's state and
// description.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "qtx/client/QTXCTypes.h"
#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/StepTrigger.h"
#include "qtx/source/TriggerObj.h"
#include "qtx2gui/qtxcomm/CCConfig.h"
#include "qtx2gui/qtxcomm/CCDAQ.h"
#include "qtx2gui/qtxcomm/CCSupervisor.h"
#include "qtx2gui/qtxcomm/CCTrigger.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtxcomm/classclients/ClassClientFixture.h"

namespace cctest {
namespace {

using TriggerClientTest = ClassClientTest;

// One row for each trigger definition. make builds a fresh client and change gives its definition
// values of its own. Both work through base types, so a single test body serves threshold, wafer
// and step triggers alike.
struct TriggerCase {
    const char* name;
    uint8_t classId;
    uint8_t inst;
    std::function<std::unique_ptr<CCTrigger>(QTXClient*, CriticalSection*)> make;
    std::function<void(MCObject&)> change;
};

const TriggerCase kTriggerCases[] = {
    {"threshold 1", e_qtxclsThresholdTrigger, 1,
     [](QTXClient* c, CriticalSection* l) { return std::make_unique<CCThresholdTrigger>(c, l, 1); },
     [](MCObject& o) {
         // A cast to a reference throws when the type is wrong, so a row that pairs a client with
         // another trigger's change fails at once.
         auto& t = dynamic_cast<ThresholdTrigger&>(o);
         t.setEnabled(true);
         t.setUnits(4);
         t.setComp(e_qtxCompAbove);
         t.setLevel(35.5f);
         t.setFreq(13560000);
     }},
    {"threshold 3", e_qtxclsThresholdTrigger, 3,
     [](QTXClient* c, CriticalSection* l) { return std::make_unique<CCThresholdTrigger>(c, l, 3); },
     [](MCObject& o) {
         auto& t = dynamic_cast<ThresholdTrigger&>(o);
         t.setEnabled(true);
         t.setUnits(5);
         t.setComp(e_qtxCompBelow);
         t.setLevel(0.25f);
     }},
    {"wafer", e_qtxclsWaferTrigger, 1,
     [](QTXClient* c, CriticalSection* l) { return std::make_unique<CCWaferTrigger>(c, l); },
     [](MCObject& o) {
         auto& t = dynamic_cast<WaferTrigger&>(o);
         t.setEnabled(true);
         t.setIsWAC(true);
     }},
    {"step", e_qtxclsStepTrigger, 1,
     [](QTXClient* c, CriticalSection* l) { return std::make_unique<CCStepTrigger>(c, l); },
     [](MCObject& o) {
         auto& t = dynamic_cast<StepTrigger&>(o);
         t.setEnabled(true);
         // The number of steps is set before the steps are filled. A failed ASSERT returns from
         // this lambda only, not from the test that calls it.
         ASSERT_TRUE(t.setNumSteps(200));
         for (int i = 0; i < 200; ++i) {
             // Each step gets a different value, from 1000 for step 0 to 1199 for step 199, so a
             // lost or shifted step breaks the comparison.
             t.setStep(i, 1000 + i);
         }
     }},
};

MCObject& triggerOf(CCTrigger& client)
{
    // The client hands out its definition through another base type, and equals and the rows'
    // change functions need MCObject. The result is used unchecked, so the definition must be one.
    return *dynamic_cast<MCObject*>(client.getDataObj());
}

TEST_F(TriggerClientTest, EveryDefinitionIsWrittenAndReadBack)
{
    for (const TriggerCase& c : kTriggerCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CCTrigger> writer = c.make(client(), &lock_);
        c.change(triggerOf(*writer));
        writer->setObjCopy();
        {
            CriticalSectionGuard hold(host_->state().lock());
            EXPECT_TRUE(host_->state().instrument().trigger(c.classId, c.inst)->equals(triggerOf(*writer)));
        }
        // The reader is a new client that has not seen the changed values, so they can reach it
        // only from the host.
        std::unique_ptr<CCTrigger> reader = c.make(client(), &lock_);
        reader->refresh();
        EXPECT_TRUE(triggerOf(*reader).equals(triggerOf(*writer)));
        for (const Bytes& cmd : commands()) {
            EXPECT_EQ(c.classId, cmd[1]);
            EXPECT_EQ(c.inst, cmd[2]);
        }
        // Leaves the next row with only its own commands to check against its class and instance.
        host_->clearReceived();
    }
}

TEST_F(TriggerClientTest, SettingsBelongToTheClassWhateverTheInstance)
{
    CCThresholdTrigger first(client(), &lock_, 1);
    CCThresholdTrigger third(client(), &lock_, 3);
    first.setEnabled(true);
    third.setEnabled(true);
    const std::vector<Bytes> sent = commands();
    // The clients stand for instances 1 and 3, yet both address instance 0 and send identical
    // bytes.
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ((Bytes{e_mcsvcSetAttrib, e_qtxclsThresholdTrigger, 0, e_qtxTrigClsEnabled, 1}), sent[0]);
    EXPECT_EQ(sent[0], sent[1]);

    third.setNumPreTrigDS(4);
    third.setPostTrigTime(1500);
    // What was written through the third trigger's client is read through the first one's, and the
    // reverse for the switch below.
    EXPECT_TRUE(first.isEnabled());
    EXPECT_EQ(4, first.getNumPreTrigDS());
    EXPECT_EQ(1500, first.getPostTrigTime());
    first.setEnabled(false);
    EXPECT_FALSE(third.isEnabled());

    // Settings the host cannot keep are refused.
    EXPECT_EQ(e_mcerrInvalidData, hostRefusal([&] { first.setNumPreTrigDS(-1); }));
    // The refused -1 does not disturb the value set before, which is still 4.
    EXPECT_EQ(4, first.getNumPreTrigDS());
}

TEST_F(TriggerClientTest, ATriggeredRunReportsItsStateAndDescription)
{
    CCStdTrkConfig cfg(client(), &lock_);
    cfg.getCfg().setAttr(trackingPlan());
    cfg.setObjCopy();

    CCThresholdTrigger threshold(client(), &lock_, 1);
    threshold.setEnabled(true);
    threshold.setNumPreTrigDS(2);
    threshold.setPostTrigTime(100);
    ThresholdTrigger& cond = threshold.getTrigger();
    // This is the definition's own switch, separate from the class switch set above. The
    // definition is changed in the client only, until setObjCopy sends it.
    cond.setEnabled(true);
    cond.setUnits(4);  // voltage
    cond.setComp(e_qtxCompAbove);
    // The condition is easy to meet: a voltage above zero is enough, and a frequency of 0 appears
    // in the description as any frequency.
    cond.setLevel(0.0f);
    cond.setFreq(0);
    threshold.setObjCopy();
    // Writing and enabling the trigger does not set it off, so the state is still 0 until the run.
    EXPECT_EQ(0, threshold.getState());

    CCSupervisor supervisor(client(), &lock_);
    supervisor.start(5);
    // The host's clock is moved on by 200 in one call, so the test need not wait for the run.
    host_->advanceClock(4 * 50);
    EXPECT_EQ(1, threshold.getState());

    char text[256];
    // The filler makes a missing terminator visible, as the text would otherwise run on into x
    // characters.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(text, threshold.getDescription(text, sizeof text));
    const std::string full = text;
    // A backward search that starts at position 0 can match only there, so this tests for a
    // prefix.
    EXPECT_EQ(0u, full.rfind("Threshold 1: ", 0)) << full;
    EXPECT_NE(std::string::npos, full.find("ANY frequency")) << full;

    // A buffer shorter than the text gets its start, terminated.
    char small[8];
    std::memset(small, 'x', sizeof small);
    threshold.getDescription(small, sizeof small);
    // Eight bytes hold seven characters and the terminator, so the text is cut to "Thresho".
    EXPECT_EQ(full.substr(0, 7), std::string(small));

    EXPECT_EQ(nullptr, threshold.getDescription(nullptr, 10));

    CCStdTrkDAQ daq(client(), &lock_);
    QTXDataPool pool;
    // The tone count of the configuration sizes both the pool's datasets and the staging dataset,
    // so they have to come from the same number.
    const int tones = cfg.getCfg().getNumTones();
    ASSERT_TRUE(pool.allocate(16, StdDataset::calcSize(tones)));
    StdDataset staging(static_cast<uint16_t>(tones));
    int count = 0;
    // The limit of 16 matches the number of datasets allocated in the pool.
    EXPECT_EQ(e_mcerrSuccess, daq.getTrigDatasets(&pool, &staging, &count, 16));
    EXPECT_GT(count, 0);
    supervisor.stop();
}

TEST_F(TriggerClientTest, ADescriptionThatDoesNotDecodeLeavesAnEmptyText)
{
    // A text without its terminator.
    script(e_qtxclsThresholdTrigger).onGetAttrib = [](HostCall& c) {
        c.reply.putBytes("Step", 4);
        return e_mcerrSuccess;
    };
    CCThresholdTrigger threshold(client(), &lock_, 1);
    // The earlier content shows that a failed call empties the caller's buffer and does not leave
    // an old text to be taken for the answer.
    char text[16] = "previous";
    EXPECT_EQ(e_mcerrNoRoom, localFailure([&] { threshold.getDescription(text, sizeof text); }));
    EXPECT_STREQ("", text);
}

}  // namespace
}  // namespace cctest
