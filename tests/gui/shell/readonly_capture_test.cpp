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

// A dataset of as many records as the pool's slot holds is kept and shown; one more record, and the dataset
// is refused with the limit named.
class CaptureLimitTest : public ShellTest, public testing::WithParamInterface<int> {};

TEST_P(CaptureLimitTest, DatasetsBeyondThePoolSlotAreRefusedNamingTheLimit)
{
    const int records = GetParam();
    startApp();
    frame()->OnConnectionOpen();
    ASSERT_TRUE(waitFor([] { return QTXMngr::getInstance()->isConnected(); }));
    command(ID_MODE_START);
    // The analyzer hands the run's datasets over with the number the scan was started with.
    const unsigned run = document()->getLiveRun();
    ASSERT_NE(0u, run) << "the start did not reach the scanner";
    StdDocContents* p_contents = document()->getStdContents();
    ASSERT_TRUE(waitFor([&] { return p_contents->getNumSamples() >= 2; }));

    // The receiver's configuration as a read-only capture takes it: up to 60 records a dataset.
    const StdCfgObj big = sixtyRecords();
    p_contents->setStdCfg(big);
    const int before = p_contents->getNumDatasets();
    StdDataset dataset(static_cast<uint16_t>(records));
    for (int r = 0; r < records; ++r) {
        StdRecord rec{};
        rec.fundamental = static_cast<uint8_t>(r / 20 + 1);
        rec.harmonic = static_cast<uint8_t>(r % 5 + 1);
        rec.state = static_cast<uint8_t>(r % 4 + 1);
        rec.frequency = 2000000u * rec.harmonic;
        ASSERT_TRUE(dataset.addRecord(&rec));
    }
    const bool fits = records <= StdDocContents::POOL_RECORDS;
    document()->addTrkDataset(run, dataset, 0, 0);
    document()->addTrkDataset(run, dataset, 0, 0);
    command(ID_MODE_STOP);
    ASSERT_TRUE(waitFor([&] { return !document()->isScanning(); }));
    pumpEvents();

    // What the capture shows is what a save writes.
    EXPECT_EQ(p_contents->getNumDatasets(), p_contents->getNumPooled());
    for (int i = 0; i < p_contents->getNumDatasets(); ++i)
        ASSERT_LE(p_contents->getDatasetAt(i)->getCount(), StdDocContents::POOL_RECORDS) << i;
    if (fits) {
        // The running host's datasets (three records each) arrive in between at any time: the two kept are
        // found by their size, wherever they landed.
        ASSERT_GE(p_contents->getNumDatasets(), before + 2);
        int kept = 0;
        for (int i = 0; i < p_contents->getNumDatasets(); ++i)
            kept += static_cast<int>(p_contents->getDatasetAt(i)->getCount()) == records ? 1 : 0;
        EXPECT_EQ(2, kept);
        EXPECT_TRUE(boxes_.requests.empty()) << ::testing::PrintToString(boxes_.texts());
        return;
    }
    // Said once, with the limit.
    ASSERT_EQ(1u, boxes_.requests.size()) << ::testing::PrintToString(boxes_.texts());
    EXPECT_EQ("A dataset of " + std::to_string(records) +
                  " records cannot be captured: at most 50 records per dataset can be saved.",
              boxes_.requests[0].text);
}

INSTANTIATE_TEST_SUITE_P(ReadOnlyCapture, CaptureLimitTest, testing::Values(50, 51, 60),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Records";
                         });

}  // namespace
}  // namespace shelltest
