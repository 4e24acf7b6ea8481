// The feature, component-information and debug class clients against the stand-in host: the feature
// table and what a list too long, a refused feature or a lost link make of it; the component
// information of the probe and the host interface; the debug level and text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qtx/client/QTXCTypes.h"
#include "qtx/source/ComponentInfoObj.h"
#include "qtx/source/FeatureObj.h"
#include "qtx2gui/qtxcomm/CCComponentInfo.h"
#include "qtx2gui/qtxcomm/CCConfig.h"
#include "qtx2gui/qtxcomm/CCDebug.h"
#include "qtx2gui/qtxcomm/CCFeatures.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtxcomm/classclients/ClassClientFixture.h"
#include "support/ReplyTimeout.h"

namespace cctest {
namespace {

// Two kinds of host stand behind these tests. Without listFeatures the client reads the host's own
// instrument. With it, scripted handlers answer the list and copy requests, so the length of the
// list and the refused instances are chosen by the test. copiesAsked then works from the recorded
// commands, not from the client, and so shows what was requested even where the request failed.
class FeatureClientTest : public ClassClientTest {
protected:
    // Serves a feature list of n instances (1 to n); feature i is named "F<i>" with the values 10 i
    // and 1.5 i; the instances in refused are refused with 18.
    void listFeatures(int n, std::vector<uint8_t> refused = {})
    {
        ScriptedHostClass& cls = script(e_qtxclsFeature);
        // The reply is a count byte followed by n pairs of class and instance. n is captured by
        // value because the handler runs after listFeatures has returned.
        cls.onGetInstList = [n](HostCall& c) {
            c.reply.putU8(static_cast<uint8_t>(n));
            for (int i = 1; i <= n; ++i) {
                c.reply.putU8(e_qtxclsFeature);
                c.reply.putU8(static_cast<uint8_t>(i));
            }
            return e_mcerrSuccess;
        };
        cls.onGetObjCopy = [refused](HostCall& c) {
            const uint8_t inst = c.command.instance();
            for (const uint8_t r : refused) {
                if (r == inst) {
                    // The cast gives this return the same type as the one at the end, which a
                    // lambda without a declared return type needs.
                    return static_cast<uint8_t>(e_mcerrFatal);
                }
            }
            FeatureAttr a;
            const std::string name = "F" + std::to_string(inst);
            // std::string::copy writes no terminator, and the limit keeps it off the last byte of
            // the array.
            name.copy(a.name, sizeof a.name - 1);
            // Both values depend on the instance, so a feature stored in the wrong slot shows up:
            // instance 3 gives 30 and 4.5, instance 6 gives 60 and 9. These floats are exact, so
            // the tests can compare them with plain equality.
            a.intValue = 10u * inst;
            a.floatValue = 1.5f * inst;
            FeatureObj obj(a);
            return c.reply.putObject(obj);
        };
    }

    // The instances whose object copies were asked for.
    std::vector<uint8_t> copiesAsked()
    {
        std::vector<uint8_t> insts;
        for (const Bytes& cmd : commands()) {
            // Byte 0 of a command is its service and byte 2 its instance. Other services, such as
            // the list request, are passed over, while a refused copy still counts because the
            // host did receive it.
            if (cmd[0] == e_mcsvcGetObjCopy) {
                insts.push_back(cmd[2]);
            }
        }
        return insts;
    }
};

TEST_F(FeatureClientTest, TheReceiversSixFeaturesFillSlotsOneToSix)
{
    CCFeatures features(client(), &lock_);
    features.refresh();
    ASSERT_EQ(6, features.getNumFeatures());
    // Slots count from 1. Slot 0, the one past the last and a negative number give a null pointer,
    // and the value getters give zero instead of failing.
    EXPECT_EQ(nullptr, features.getFeature(0));
    EXPECT_EQ(nullptr, features.getFeature(7));
    EXPECT_EQ(nullptr, features.getFeature(-1));
    EXPECT_EQ(0, features.getFeatureInt(7));
    EXPECT_EQ(0.0f, features.getFeatureFloat(0));
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        FeatureObj expected;
        {
            // The host's lock is held only while the feature is copied out, and the comparisons
            // below work on that copy.
            CriticalSectionGuard hold(host_->state().lock());
            ASSERT_TRUE(host_->state().instrument().feature(static_cast<uint8_t>(n), expected));
        }
        ASSERT_NE(nullptr, features.getFeature(n));
        EXPECT_STREQ(expected.getName(), features.getFeature(n)->name);
        EXPECT_EQ(static_cast<int32_t>(expected.getIntValue()), features.getFeatureInt(n));
        EXPECT_EQ(expected.getFloatValue(), features.getFeatureFloat(n));
    }
    EXPECT_EQ(300000, features.getFeatureInt(1));
    EXPECT_EQ(253000000, features.getFeatureInt(2));
    const std::vector<Bytes> sent = commands();
    // One list request and six object copies make seven commands.
    ASSERT_EQ(7u, sent.size());
    EXPECT_EQ((Bytes{e_mcsvcGetInstList, e_qtxclsFeature, 0, 0}), sent[0]);
}

TEST_F(FeatureClientTest, ASeventhFeatureIsNotRead)
{
    // Seven entries are still accepted, but instance 7 is never asked for. Eight, in the next
    // test, is the first length that fails.
    listFeatures(7);
    CCFeatures features(client(), &lock_);
    features.refresh();
    EXPECT_EQ(6, features.getNumFeatures());
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6}), copiesAsked());
    EXPECT_EQ(60, features.getFeatureInt(6));
    EXPECT_EQ(4.5f, features.getFeatureFloat(3));
}

TEST_F(FeatureClientTest, AListLongerThanTheTableFailsTheRefresh)
{
    CCFeatures features(client(), &lock_);
    // A good refresh comes first so that the table is full, and the failing one has something to
    // clear.
    features.refresh();
    ASSERT_EQ(6, features.getNumFeatures());

    listFeatures(8);
    host_->clearReceived();
    // The length is judged before a copy is requested, so the failure is the client's own and
    // copiesAsked stays empty.
    EXPECT_EQ(e_mcerrInvalidParam, localFailure([&] { features.refresh(); }));
    EXPECT_EQ(0, features.getNumFeatures());
    for (int n = 0; n < CCFeatures::NUM_SLOTS; ++n) {
        EXPECT_EQ(nullptr, features.getFeature(n));
    }
    EXPECT_EQ(std::vector<uint8_t>{}, copiesAsked());
}

TEST_F(FeatureClientTest, ARefusedFeatureIsSkippedAndTheOthersRead)
{
    listFeatures(6, {3});
    CCFeatures features(client(), &lock_);
    features.refresh();
    // The count is the number of features read, not the highest slot in use. Slot 3 stays empty
    // and the later features keep their own numbers, so feature 4 still reads 40.
    EXPECT_EQ(5, features.getNumFeatures());
    EXPECT_EQ(nullptr, features.getFeature(3));
    EXPECT_EQ(40, features.getFeatureInt(4));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6}), copiesAsked());
}

TEST_F(FeatureClientTest, ALostLinkEndsTheRefresh)
{
    listFeatures(6);
    CCFeatures features(client(), &lock_);
    const replytimeout::Shortened shortTimeout(300);
    // The list and the copy of feature 1 go through, then the copy of feature 2 gets no reply.
    // What was read before the stall is kept, and features 3 to 6 are not asked for, unlike after
    // a refusal.
    host_->passNext(2);
    host_->stallNext(1);
    EXPECT_EQ(0, localFailure([&] { features.refresh(); }));
    EXPECT_EQ(1, features.getNumFeatures());
    EXPECT_EQ((std::vector<uint8_t>{1, 2}), copiesAsked());
}

using InfoClientTest = ClassClientTest;

TEST_F(InfoClientTest, ComponentInformationOfTheProbeAndTheHostInterface)
{
    for (const uint8_t inst : {uint8_t{1}, uint8_t{3}}) {
        SCOPED_TRACE(static_cast<int>(inst));
        host_->clearReceived();
        CCComponentInfo info(client(), inst, &lock_);
        info.refresh();
        {
            CriticalSectionGuard hold(host_->state().lock());
            // componentInfo gives a pointer into the host's state, so the comparison is made while
            // the lock is held.
            EXPECT_TRUE(host_->state().instrument().componentInfo(inst)->equals(info.getInfo()));
        }
        // getDataObj must expose the very object that getInfo returns, not a copy. The cast turns
        // both sides into the same base pointer type.
        EXPECT_EQ(info.getDataObj(), static_cast<MCSerializable*>(&info.getInfo()));
        ASSERT_EQ(1u, commands().size());
        EXPECT_EQ((Bytes{e_mcsvcGetObjCopy, e_qtxclsComponentInfo, inst, 0}), commands()[0]);
    }
    // The host has no instance 9, so the error arrives as its refusal and not as a failure inside
    // the client.
    CCComponentInfo missing(client(), 9, &lock_);
    EXPECT_EQ(e_mcerrUnknownInstance, hostRefusal([&] { missing.refresh(); }));
}

TEST_F(InfoClientTest, DebugTextComesAtTheReceiversLevel)
{
    CCHostConfig host(client(), &lock_);
    host.setDbgFile(true);
    CCDebug debug(client(), &lock_);
    debug.setLevel(2);
    {
        CriticalSectionGuard hold(host_->state().lock());
        EXPECT_EQ(2, host_->state().instrument().debugLevel());
    }
    DbgData data;
    debug.getData(data);  // whatever the set-up left
    CCAttnConfig attn(client(), &lock_);
    // The configuration travels as a whole object, so it is read first and only the voltage is
    // changed before it is written back.
    attn.getObjCopy();
    attn.getCfg().setVoltage(24);
    attn.setObjCopy();

    host_->clearReceived();
    debug.getData(data);
    ASSERT_GT(data.length, 0);
    const std::string text(data.p_data, static_cast<size_t>(data.length));
    EXPECT_NE(std::string::npos, text.find("configuration 34 changed")) << text;
    // Reading takes the text away: with no change in between, the second read succeeds with length
    // 0.
    debug.getData(data);
    EXPECT_EQ(0, data.length);

    const std::vector<Bytes> sent = commands();
    // One command for each of the two reads since clearReceived.
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ((Bytes{e_mcsvcExecute, e_qtxclsDebug, 0, e_qtxDbgClsFnGetData, 0x40, 0x00}), sent[0]);

    host_->nakNext(18);
    EXPECT_EQ(18, hostRefusal([&] { debug.getData(data); }));
    EXPECT_EQ(0, data.length);
}

}  // namespace
}  // namespace cctest
