// A read-only capture takes the receiver's configuration as it stands: datasets that would not fit the
// slots of the save pool are refused with the limit named, and nothing is shown that a save would lose.
#include "ShellFixture.h"

#include <string>

#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/ui/ShellIds.h"

using namespace shell_ids;

namespace shelltest {
namespace {

using CaptureLimitTest = ShellTest;

// Three fundamentals with five harmonics each, measured in four states: 60 records.
StdCfgObj sixtyRecords()
{
    StdCfgAttr a{};
    StdCfgObj defaults;
    defaults.getAttr(a);
    a.NumFundamentals = 3;
    const uint32_t hz[] = {2000000, 3000000, 5000000};
    for (int i = 0; i < 3; ++i) {
        StdFundamental& f = a.Fundamentals[i];
        f.Freq = hz[i];
        f.HarmSel = 0x1F;
        f.IMF2 = 0;
        f.IMSel = 0;
        f.MeasMode = 2;
        f.TrackingMode = 0;
        for (uint32_t& s : f.StateFreq)
            s = hz[i];
    }
    a.NumStates = 4;
    a.DataUpdateRate = 20;
    StdCfgObj cfg;
    cfg.setAttr(a);
    return cfg;
}

TEST_F(CaptureLimitTest, DatasetsBeyondThePoolSlotAreRefusedNamingTheLimit)
{
    startApp();
    frame()->OnConnectionOpen();
    ASSERT_TRUE(waitFor([] { return QTXMngr::getInstance()->isConnected(); }));
    command(ID_MODE_START);
    StdDocContents* p_contents = document()->getStdContents();
    ASSERT_TRUE(waitFor([&] { return p_contents->getNumSamples() >= 2; }));

    // The receiver's configuration as a read-only capture takes it: 60 records a dataset.
    const StdCfgObj big = sixtyRecords();
    p_contents->setStdCfg(big);
    StdDataset dataset(60);
    for (int r = 0; r < 60; ++r) {
        StdRecord rec{};
        rec.fundamental = static_cast<uint8_t>(r / 20 + 1);
        rec.harmonic = static_cast<uint8_t>(r % 5 + 1);
        rec.state = static_cast<uint8_t>(r % 4 + 1);
        rec.frequency = 2000000u * rec.harmonic;
        ASSERT_TRUE(dataset.addRecord(&rec));
    }
    ASSERT_GT(dataset.getCount(), StdDocContents::POOL_RECORDS);
    document()->addTrkDataset(dataset, 0, 0);
    document()->addTrkDataset(dataset, 0, 0);
    command(ID_MODE_STOP);
    ASSERT_TRUE(waitFor([&] { return !document()->isScanning(); }));
    pumpEvents();

    // What the capture shows is what a save writes.
    EXPECT_EQ(p_contents->getNumDatasets(), p_contents->getNumPooled());
    for (int i = 0; i < p_contents->getNumDatasets(); ++i)
        ASSERT_LE(p_contents->getDatasetAt(i)->getCount(), StdDocContents::POOL_RECORDS) << i;
    // Said once, with the limit.
    ASSERT_EQ(1u, boxes_.requests.size()) << ::testing::PrintToString(boxes_.texts());
    EXPECT_EQ("A dataset of 60 records cannot be captured: at most 50 records per dataset can be saved.",
              boxes_.requests[0].text);
}

}  // namespace
}  // namespace shelltest
