// The trigger classes on the wire, and the triggered tracking datasets (DAQ function 7).
#include <gtest/gtest.h>

#include <string>

#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/StepTrigger.h"
#include "qtx/source/TriggerObj.h"
#include "tools/qtx2host/InstrumentFixture.h"

namespace {

using TriggerTest = InstrumentTest;

TEST_F(TriggerTest, DefinitionsPerInstanceSettingsPerClass)
{
    // A definition in its wire form with the place it is written to and read back from.
    struct CopyCase {
        uint8_t cls;
        uint8_t inst;
        Bytes form;
    };
    std::vector<CopyCase> cases;
    for (uint8_t i = 1; i <= 3; ++i) {
        ThresholdTrigger t;
        // The values depend on i, so a definition stored at the wrong instance shows. For i = 2
        // the condition has 5, 5.0 and 27120000, for i = 3 it has 6, 7.5 and 40680000.
        t.setCond(ThresholdCond{1, static_cast<uint8_t>(3 + i), e_qtxCompBelow, 2.5f * i, 13560000u * i});
        cases.push_back({e_qtxclsThresholdTrigger, i, packetOf(t)});
    }
    WaferTrigger wafer;
    wafer.setEnabled(true);
    wafer.setIsWAC(true);
    cases.push_back({e_qtxclsWaferTrigger, 1, packetOf(wafer)});
    StepTrigger step(3);
    step.setEnabled(true);
    step.setStep(0, 3);
    step.setStep(1, 5);
    step.setStep(2, 7);
    cases.push_back({e_qtxclsStepTrigger, 1, packetOf(step)});
    // All definitions are written before the first is read back. Writing and reading in one loop
    // would miss a definition that overwrites an earlier one.
    for (const CopyCase& c : cases) {
        // The trace number joins class and instance: the last digit is the instance.
        SCOPED_TRACE(static_cast<int>(c.cls) * 10 + c.inst);
        EXPECT_EQ(e_mcpktACK, setCopy(c.cls, c.inst, c.form).type());
    }
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cls) * 10 + c.inst);
        EXPECT_EQ(c.form, ok(getCopy(c.cls, c.inst)));
    }

    // The settings belong to the class; threshold and step classes keep their own.
    EXPECT_EQ(e_mcpktACK, setAttr(e_qtxclsThresholdTrigger, 0, e_qtxTrigClsEnabled, {7}).type());
    EXPECT_EQ(e_mcpktACK, setAttr(e_qtxclsThresholdTrigger, 0, e_qtxTrigClsNumPreTrigDS, be32(10)).type());
    EXPECT_EQ(e_mcpktACK, setAttr(e_qtxclsThresholdTrigger, 0, e_qtxTrigClsPostTrigTime, be32(2500)).type());
    // The flag was written as 7 and reads back as 1, so the host keeps it as on or off and not as
    // the byte it was sent.
    EXPECT_EQ(Bytes{1}, ok(getAttr(e_qtxclsThresholdTrigger, 0, e_qtxTrigClsEnabled)));
    EXPECT_EQ(be32(10), ok(getAttr(e_qtxclsThresholdTrigger, 0, e_qtxTrigClsNumPreTrigDS)));
    EXPECT_EQ(be32(2500), ok(getAttr(e_qtxclsThresholdTrigger, 0, e_qtxTrigClsPostTrigTime)));
    // The threshold class was enabled above; the step class must still be off.
    EXPECT_EQ(Bytes{0}, ok(getAttr(e_qtxclsStepTrigger, 0, e_qtxTrigClsEnabled)));
    EXPECT_EQ(Bytes{0}, ok(getAttr(e_qtxclsThresholdTrigger, 0, e_qtxTrigClsState)));
    EXPECT_EQ(Bytes{0}, ok(getAttr(e_qtxclsThresholdTrigger, 0, e_qtxTrigClsDescription)));

    // Reset: the class's settings, or one definition.
    EXPECT_EQ(e_mcpktACK, send(e_mcsvcReset, e_qtxclsThresholdTrigger, 0, 0).type());
    EXPECT_EQ(be32(0), ok(getAttr(e_qtxclsThresholdTrigger, 0, e_qtxTrigClsNumPreTrigDS)));
    // At an instance the same service resets that definition alone. Instance 2 must equal a newly
    // built trigger, while instance 3, cases[2] counted from 0, keeps what was written.
    EXPECT_EQ(e_mcpktACK, send(e_mcsvcReset, e_qtxclsThresholdTrigger, 2, 0).type());
    ThresholdTrigger defaults;
    EXPECT_EQ(packetOf(defaults), ok(getCopy(e_qtxclsThresholdTrigger, 2)));
    EXPECT_EQ(cases[2].form, ok(getCopy(e_qtxclsThresholdTrigger, 3)));
}

TEST_F(TriggerTest, Refusals)
{
    ThresholdTrigger badComp;
    // The third member is the comparison, and 5 is a value the host refuses. The other members are
    // ordinary, so the refusal can come from the comparison only.
    badComp.setCond(ThresholdCond{1, 4, 5, 1.0f, 0});
    struct Case {
        const char* what;
        uint8_t service;
        uint8_t cls;
        uint8_t inst;
        uint8_t id;
        Bytes payload;
        uint8_t code;
    };
    // A value outside the range and a value of the wrong length are refused with different codes.
    // The count 0xFFFFFFFF has the right four bytes but is -1 as a signed number, hence invalid
    // data; two bytes are an invalid length.
    const Case cases[] = {
        {"an attribute at an instance",
         e_mcsvcGetAttrib,
         e_qtxclsThresholdTrigger,
         1,
         e_qtxTrigClsEnabled,
         {},
         e_mcerrUnknownAttrib},
        {"the state is read only",
         e_mcsvcSetAttrib,
         e_qtxclsThresholdTrigger,
         0,
         e_qtxTrigClsState,
         {1},
         e_mcerrNotAllowed},
        {"the description is read only", e_mcsvcSetAttrib, e_qtxclsWaferTrigger, 0, e_qtxTrigClsDescription,
         textBytes("x"), e_mcerrNotAllowed},
        {"attribute 6", e_mcsvcGetAttrib, e_qtxclsStepTrigger, 0, 6, {}, e_mcerrUnknownAttrib},
        {"a negative pre-trigger count", e_mcsvcSetAttrib, e_qtxclsThresholdTrigger, 0,
         e_qtxTrigClsNumPreTrigDS, be32(0xFFFFFFFF), e_mcerrInvalidData},
        {"a pre-trigger count of 2 bytes", e_mcsvcSetAttrib, e_qtxclsThresholdTrigger, 0,
         e_qtxTrigClsNumPreTrigDS, be16(1), e_mcerrInvalidLength},
        {"threshold instance 4",
         e_mcsvcGetObjCopy,
         e_qtxclsThresholdTrigger,
         4,
         0,
         {},
         e_mcerrUnknownInstance},
        {"wafer instance 2", e_mcsvcSetObjCopy, e_qtxclsWaferTrigger, 2, 0, {1, 0}, e_mcerrUnknownInstance},
        {"a threshold condition cut short", e_mcsvcSetObjCopy, e_qtxclsThresholdTrigger, 1, 0, Bytes(10, 0),
         e_mcerrInvalidLength},
        {"a comparison that does not exist", e_mcsvcSetObjCopy, e_qtxclsThresholdTrigger, 1, 0,
         packetOf(badComp), e_mcerrInvalidData},
        {"no functions", e_mcsvcExecute, e_qtxclsStepTrigger, 1, 1, {}, e_mcerrNotImplemented},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.code, send(c.service, c.cls, c.inst, c.id, c.payload).nak());
    }
}

TEST_F(TriggerTest, TriggeredDatasetsAreTheEventWithItsPreAndPostTriggerDatasets)
{
    // A dataset every second; the process step advances every 10 s, and the step trigger fires on
    // step 2, the datasets of seconds 10 to 19.
    StdCfgObj cfg;
    ASSERT_GT(cfg.deserialize(ok(getCopy(e_qtxclsStdCfg, 1)).data(), StdCfgObj::PACKET_SIZE), 0);
    // The factory configuration is taken over and only the update rate is changed, to 1000 ms. One
    // dataset per second makes the dataset numbers equal to the seconds of the run.
    cfg.setDataUpdateRate(1000);
    ASSERT_EQ(e_mcpktACK, setCopy(e_qtxclsStdCfg, 1, packetOf(cfg)).type());
    StepTrigger step(1);
    step.setEnabled(true);
    step.setStep(0, 2);
    ASSERT_EQ(e_mcpktACK, setCopy(e_qtxclsStepTrigger, 1, packetOf(step)).type());
    // The step trigger fires, but the pre-trigger count, the post-trigger time and the enabling
    // are set at the threshold class, and the state and description are read there too. For the
    // tracking datasets these settings apply whichever trigger fires.
    ASSERT_EQ(e_mcpktACK, setAttr(e_qtxclsThresholdTrigger, 0, e_qtxTrigClsNumPreTrigDS, be32(3)).type());
    ASSERT_EQ(e_mcpktACK, setAttr(e_qtxclsThresholdTrigger, 0, e_qtxTrigClsPostTrigTime, be32(2000)).type());
    ASSERT_EQ(e_mcpktACK, setAttr(e_qtxclsThresholdTrigger, 0, e_qtxTrigClsEnabled, {1}).type());
    startRun(5);

    // After 15 s the run is in the middle of step 2, so the state must be 1. At 25 s the event and
    // its 2 s of post-trigger time are over and the state is back at 0.
    host_->advanceClock(15000);
    EXPECT_EQ(Bytes{1}, ok(getAttr(e_qtxclsThresholdTrigger, 0, e_qtxTrigClsState)));
    EXPECT_EQ(textBytes("Step 2"), ok(getAttr(e_qtxclsThresholdTrigger, 0, e_qtxTrigClsDescription)));
    host_->advanceClock(10000);
    EXPECT_EQ(Bytes{0}, ok(getAttr(e_qtxclsThresholdTrigger, 0, e_qtxTrigClsState)));

    // Function 7 answers in the format of the ordinary batch, a count byte and the datasets back
    // to back. It is called after the event has ended, so the batch holds the event as a whole.
    const Bytes batch = getDatasets(e_qtxclsStdDAQ, 1, 255, e_qtxStdDaqFnGetTrigDatasets);
    ASSERT_FALSE(batch.empty());
    // Seconds 7 to 9 (pre-trigger), 10 to 19 (the event), 20 and 21 (post-trigger).
    ASSERT_EQ(15, batch[0]);
    size_t pos = 1;
    std::vector<int> steps;
    std::vector<int> seconds;
    // One object is decoded into again and again, so step and time are copied out before the next
    // pass replaces them.
    StdDataset ds(255);
    int64_t first = 0;
    for (int i = 0; i < batch[0]; ++i) {
        const int n = ds.deserialize(batch.data() + pos, static_cast<int>(batch.size() - pos));
        ASSERT_GT(n, 0);
        pos += static_cast<size_t>(n);
        const int64_t us = static_cast<int64_t>(ds.getTimeVal().tv_sec) * 1000000 + ds.getTimeVal().tv_usec;
        // The first dataset is taken as second 7 and the others are counted from there: one that
        // is 3000000 microseconds later gives 10. This proves even spacing, and the steps below
        // tie the series to the event.
        first = i == 0 ? us - 7000000 : first;
        steps.push_back(ds.getStep());
        seconds.push_back(static_cast<int>((us - first) / 1000000));
    }
    // Three pre-trigger datasets still show step 1, ten belong to step 2, and the two of the
    // post-trigger time already show step 3.
    EXPECT_EQ((std::vector<int>{1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3}), steps);
    EXPECT_EQ((std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}), seconds);
    // The untriggered stream has every dataset.
    EXPECT_EQ(be16(25), ok(getAttr(e_qtxclsStdDAQ, 1, e_mcidaqNumDatasets)));
}

}  // namespace
