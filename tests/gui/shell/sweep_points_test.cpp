// The sweep a document takes from the registry, on each road that loads it: the longest sweep the receiver
// allows is taken whole, one point more is refused with its message and the sweep stays as it was.
#include "ShellFixture.h"

#include <string>

#include "common/util/Properties.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "support/LastModes.h"

using namespace shell_ids;

namespace shelltest {
namespace {

// A stored sweep as the registry holds it, texts and all.
struct StoredSweep {
    const char* name;
    const char *start, *stop, *step, *stepMode, *numPts;
    const char* refusal;  // empty: taken
    uint32_t points;  // the document's sweep when taken
};

void store(const StoredSweep& s)
{
    SweepCfgOpts opts;
    opts.setNumPtsFixed(false);
    ASSERT_TRUE(opts.save());
    Persistent bag;
    bag.loadProperties("SweepCfgOpts");
    Properties* p_props = bag.getProperties();
    p_props->setProperty("Sweep.Freq.Start", s.start, true);
    p_props->setProperty("Sweep.Freq.Stop", s.stop, true);
    p_props->setProperty("Sweep.Freq.Step", s.step, true);
    p_props->setProperty("Sweep.StepMode", s.stepMode, true);
    p_props->setProperty("Sweep.NumPts", s.numPts, true);
    ASSERT_TRUE(bag.saveProperties("SweepCfgOpts"));
}

const StoredSweep SWEEPS[] = {
    {"the longest sweep", "300000", "253000000", "60", "0", "991", "", SWEEP_MAX_POINTS},
    {"one point more", "300000", "248788353", "59", "0", "991",
     "The number of points (4211668) must be less than or equal to 4211667.", 0},
    {"logarithmic, the largest count", "300000", "253000000", "60", "1", "65535", "", 65535},
    {"logarithmic, one more", "300000", "253000000", "60", "1", "65536",
     "The stored setting \"number of points\" of the Sweep page (65536) is outside the range the page accepts (2 "
     "to 65535); the sweep held before is used.",
     0},
};

// The roads that load the stored sweep into a document.
enum Road { e_roadStart, e_roadRecall, e_roadReadOnlyConnect };

class SweepPointsTest : public ShellTest, public ::testing::WithParamInterface<Road> {
protected:
    void TearDown() override
    {
        ShellTest::TearDown();
        QTXMngr::getInstance()->setReadOnlyMode(false);
    }

    // Loads the stored sweep by the road into a document in sweep mode, which held the default sweep before.
    void load(const StoredSweep& s)
    {
        // A window that opens after a sweep was chosen in another.
        lastmodes::setScanMode(CQTXGUIDoc::e_smodeSweep);
        switch (GetParam()) {
        case e_roadStart:
            store(s);
            startApp();
            break;
        case e_roadRecall:
            startApp();
            store(s);
            document()->onRecallSetup();
            break;
        case e_roadReadOnlyConnect:
            // An empty document in sweep mode takes the stored sweep again once connected.
            QTXMngr::getInstance()->setReadOnlyMode(true);
            startApp();
            store(s);
            connect();
            break;
        }
        pumpEvents();
    }
};

TEST_P(SweepPointsTest, TheLongestSweepIsTakenAndOnePointMoreRefused)
{
    const uint32_t defaultPoints = SweepCfgOpts().getSweepCfg().getNumSweepPts();
    for (const StoredSweep& s : SWEEPS) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(SweepCfgOpts().save());
        boxes_.requests.clear();
        load(s);
        SweepCfgObj* p_cfg = document()->getSweepContents()->getSweepCfgObj();
        if (*s.refusal == '\0') {
            EXPECT_TRUE(boxes_.requests.empty()) << ::testing::PrintToString(boxes_.texts());
            EXPECT_EQ(s.points, p_cfg->getNumSweepPts());
        } else {
            EXPECT_EQ(std::vector<std::string>{s.refusal}, boxes_.texts());
            EXPECT_EQ(defaultPoints, p_cfg->getNumSweepPts());
        }
        closeApp();
        QTXMngr::getInstance()->disconnect();
    }
}

// A stored sweep over the point limit concerns sweep mode only: a document in tracking mode starts, connects
// on the first Connection > Open and runs without a word about it; switching to sweep mode tells the refusal.
TEST_F(ShellTest, ASweepOverTheLimitLeavesTrackingModeAlone)
{
    store(SWEEPS[1]);
    startApp();
    pumpEvents();
    command(ID_CONNECTION_OPEN);
    EXPECT_TRUE(waitFor(&guitest::linkUp)) << ::testing::PrintToString(boxes_.texts());
    EXPECT_TRUE(waitFor([&] { return framePane(0) == "Connected to the QTX2."; }));
    EXPECT_TRUE(boxes_.requests.empty()) << ::testing::PrintToString(boxes_.texts());

    command(ID_SWITCH_SP);
    EXPECT_TRUE(waitFor([&] { return !boxes_.requests.empty(); }));
    EXPECT_EQ(std::vector<std::string>{SWEEPS[1].refusal}, boxes_.texts());
}

std::string roadName(const ::testing::TestParamInfo<Road>& info)
{
    const char* const names[] = {"StoredProfile", "RecallSetup", "ReadOnlyConnect"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Roads, SweepPointsTest,
                         ::testing::Values(e_roadStart, e_roadRecall, e_roadReadOnlyConnect), roadName);

}  // namespace
}  // namespace shelltest
