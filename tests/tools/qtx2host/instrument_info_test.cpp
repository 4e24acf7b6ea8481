// Features, component information and the debug channel on the wire.
#include <gtest/gtest.h>

#include <string>

#include "qtx/source/ComponentInfoObj.h"
#include "qtx/source/FeatureObj.h"
#include "tools/qtx2host/InstrumentFixture.h"

namespace {

using InfoTest = InstrumentTest;

TEST_F(InfoTest, FeaturesReadAsTheClientReadsThemGiveTheReceiversLimits)
{
    // The client's way: the instance list, then one object copy per listed feature.
    const Bytes list = ok(instList(e_qtxclsFeature));
    // One count byte and two bytes for each of the six features: 1 + 2 * 6 = 13.
    ASSERT_EQ(13u, list.size());
    ASSERT_EQ(6, list[0]);
    std::vector<FeatureObj> features;
    for (int i = 0; i < list[0]; ++i) {
        // Entry i is a pair of class and instance behind the count byte: for i = 2 the class is
        // byte 5 and the instance byte 6.
        EXPECT_EQ(e_qtxclsFeature, list[1 + 2 * i]);
        const uint8_t inst = list[2 + 2 * i];
        const Reply r = getCopy(e_qtxclsFeature, inst);
        EXPECT_EQ(inst, r.instance());
        const Bytes form = ok(r);
        FeatureObj f;
        // The decoder must consume the whole form, so surplus bytes in an object copy are noticed.
        EXPECT_EQ(static_cast<int>(form.size()), f.deserialize(form.data(), static_cast<int>(form.size())));
        features.push_back(f);
    }
    // The values below are read by index. Entry 0 is the first listed feature, so the index is one
    // less than the feature number.
    ASSERT_EQ(6u, features.size());
    // Features 1 to 4 are read as floats, 5 and 6 as integers.
    EXPECT_EQ(300000.0f, features[0].getFloatValue());
    EXPECT_EQ(253000000.0f, features[1].getFloatValue());
    EXPECT_EQ(0.0f, features[2].getFloatValue());
    EXPECT_EQ(12.0f, features[3].getFloatValue());
    EXPECT_EQ(1u, features[4].getIntValue());
    EXPECT_EQ(1u, features[5].getIntValue());
    EXPECT_STREQ("MaxFreq", features[1].getName());

    // The same values attribute by attribute; the reply carries the feature's instance.
    const Reply name = getAttr(e_qtxclsFeature, 2, e_qtxFeatureName);
    EXPECT_EQ(2, name.instance());
    EXPECT_EQ(textBytes("MaxFreq"), ok(name));
    EXPECT_EQ(be32(253000000), ok(getAttr(e_qtxclsFeature, 2, e_qtxFeatureIntValue)));
    // Exact comparison works because 253000000 is 15812500 * 16, and 15812500 fits into the 24-bit
    // significand of a float.
    EXPECT_EQ(be32(0x4D714794), ok(getAttr(e_qtxclsFeature, 2, e_qtxFeatureFloatValue)));  // 253e6f

    EXPECT_EQ(e_mcerrUnknownInstance, getCopy(e_qtxclsFeature, 7).nak());
    EXPECT_EQ(e_mcerrUnknownAttrib, getAttr(e_qtxclsFeature, 1, 4).nak());
    // The name exists at an instance only; at class level the same number is an unknown attribute.
    EXPECT_EQ(e_mcerrUnknownAttrib, getAttr(e_qtxclsFeature, 0, e_qtxFeatureName).nak());
    // Writing back the very form that was just read is refused as well, so the refusal does not
    // depend on the content.
    EXPECT_EQ(e_mcerrNotAllowed, setCopy(e_qtxclsFeature, 1, ok(getCopy(e_qtxclsFeature, 1))).nak());
    EXPECT_EQ(e_mcerrNotAllowed, setAttr(e_qtxclsFeature, 1, e_qtxFeatureIntValue, be32(1)).nak());
}

TEST_F(InfoTest, ComponentInformationOfTheProbeAndTheHostInterface)
{
    ComponentInfoObj probe;
    const Bytes form = ok(getCopy(e_qtxclsComponentInfo, 1));
    ASSERT_EQ(static_cast<int>(form.size()), probe.deserialize(form.data(), static_cast<int>(form.size())));
    char text[128];
    EXPECT_STREQ("QTX2 VI Probe", probe.getText(1, text, sizeof(text)));
    // The segment count is asserted before segment 0 is read and its parameters are compared.
    ASSERT_EQ(2, probe.getNumSegs());
    ComponentSegRec seg;
    ASSERT_TRUE(probe.getSeg(0, seg));
    EXPECT_EQ(50.0f, seg.param(3));  // Z0
    EXPECT_GT(seg.param(4), 0.5f);  // Vp

    ComponentInfoObj host;
    const Bytes hostForm = ok(getCopy(e_qtxclsComponentInfo, 3));
    ASSERT_GT(host.deserialize(hostForm.data(), static_cast<int>(hostForm.size())), 0);
    EXPECT_STREQ("QTX2 Host Interface", host.getText(1, text, sizeof(text)));

    const Reply t2 = getAttr(e_qtxclsComponentInfo, 1, e_qtxCompInfoText2);
    EXPECT_EQ(1, t2.instance());
    // The single attributes must give the same text and value as the object copy decoded above, so
    // the two ways of reading cannot drift apart.
    EXPECT_EQ(textBytes(probe.getText(2, text, sizeof(text))), ok(t2));
    EXPECT_EQ(be32(probe.getValue(2)), ok(getAttr(e_qtxclsComponentInfo, 1, e_qtxCompInfoValue2)));
    EXPECT_EQ(e_mcerrUnknownAttrib, getAttr(e_qtxclsComponentInfo, 1, e_qtxCompInfoAttr7).nak());
    EXPECT_EQ(e_mcerrUnknownInstance, getCopy(e_qtxclsComponentInfo, 4).nak());
    EXPECT_EQ(e_mcerrNotAllowed, setCopy(e_qtxclsComponentInfo, 1, form).nak());
}

TEST_F(InfoTest, DebugTextReachesTheClientOverTheProtocol)
{
    // Nothing is kept while the host's debug output goes elsewhere.
    startRun(5);
    // The start of the run would produce debug text, yet the request returns an empty payload and
    // not a refusal.
    EXPECT_TRUE(ok(exec(e_qtxclsDebug, 0, e_qtxDbgClsFnGetData, be16(16384))).empty());

    // The debug-log thread's way: the host's output to "<marncomm>", the level, then get-data.
    ASSERT_EQ(e_mcpktACK, setAttr(e_qtxclsHostCfg, 1, e_qtxHostDbgFile, textBytes("<marncomm>")).type());
    ASSERT_EQ(e_mcpktACK, setAttr(e_qtxclsDebug, 0, e_qtxDbgClsLevel, {1}).type());
    EXPECT_EQ(Bytes{1}, ok(getAttr(e_qtxclsDebug, 0, e_qtxDbgClsLevel)));
    // The run is started again after output and level were set, so that its message falls into the
    // time in which text is kept.
    startRun(5);
    const Reply r = exec(e_qtxclsDebug, 0, e_qtxDbgClsFnGetData, be16(16384));
    EXPECT_EQ(e_mcpktReply, r.type());
    EXPECT_EQ(e_mcsvcExecute, r.service());
    const Bytes payload = r.payload();
    // The text is built from the payload's length, with no reliance on a terminating zero.
    const std::string text(payload.begin(), payload.end());
    EXPECT_NE(std::string::npos, text.find("debug level 1\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("supervisor: started in run mode 5\r\n")) << text;
    // Text that was delivered is removed, so a second request finds nothing.
    EXPECT_TRUE(ok(exec(e_qtxclsDebug, 0, e_qtxDbgClsFnGetData, be16(16384))).empty());

    // The limit is kept; the rest follows with the next request.
    exec(e_mcclsSupervisor, 0, e_mccsupFnStop);
    // Five bytes end inside the time at the front of the line. The remainder must come with the
    // next request, without loss or repetition at the cut.
    const Bytes part = ok(exec(e_qtxclsDebug, 0, e_qtxDbgClsFnGetData, be16(5)));
    EXPECT_EQ(5u, part.size());
    const Bytes rest = ok(exec(e_qtxclsDebug, 0, e_qtxDbgClsFnGetData, be16(16384)));
    const std::string all = std::string(part.begin(), part.end()) + std::string(rest.begin(), rest.end());
    const std::string last = "supervisor: stopped\r\n";
    // Needed before the substr below: with a shorter text the unsigned subtraction would wrap
    // around and substr would throw.
    ASSERT_GE(all.size(), last.size());
    EXPECT_EQ(last, all.substr(all.size() - last.size()));
    EXPECT_EQ(':', all[2]);  // a line begins with the host's time, "hh:mm:ss.mmm "

    // The request needs its limit as two bytes; a single byte is refused.
    EXPECT_EQ(e_mcerrInvalidParam, exec(e_qtxclsDebug, 0, e_qtxDbgClsFnGetData, {1}).nak());
    EXPECT_EQ(e_mcerrUnknownInstance, getAttr(e_qtxclsDebug, 1, e_qtxDbgClsLevel).nak());
    EXPECT_EQ(e_mcerrUnknownAttrib, getAttr(e_qtxclsDebug, 0, 2).nak());
    EXPECT_EQ(e_mcerrUnknownAttrib, exec(e_qtxclsDebug, 0, 6, be16(1)).nak());
}

}  // namespace
