// The acquisition road end to end against the stand-in host: connect and log in, configure a scan,
// run it, and see what reaches the test document, the main frame and the host.

#include "acq/AcqFixture.h"

#include "qtx/client/QTXCTypes.h"
#include "qtx/source/DateTimeUtil.h"
#include "qtx2gui/qtxcomm/PollScanner.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"

namespace acqtest {
namespace {

using Cmd = std::vector<int>;

// Free-run options in the registry: DisplayDataRate, NumSamples, continuous flag.
FreeRunOpts saveFreeRun(int rateMs, int numSamples, bool continuous)
{
    FreeRunOpts opts;
    opts.setDisplayDataRate(rateMs);
    opts.setNumSamples(numSamples);
    opts.setContinuousScan(continuous);
    EXPECT_TRUE(opts.save());
    return opts;
}

// Drops the polls ({execute, 54, ..., get datasets}) from a command list.
std::vector<Cmd> withoutPolls(const std::vector<Cmd>& cmds)
{
    std::vector<Cmd> out;
    for (const Cmd& c : cmds) {
        if (!(c[0] == e_mcsvcExecute && c[1] == e_qtxclsStdDAQ)) {
            out.push_back(c);
        }
    }
    return out;
}

TEST_F(AcqTest, AFullBatchIsFollowedByTheNextRequestAtOnce)
{
    connect();
    ASSERT_TRUE(mngr()->isConnected());
    const StdCfgObj cfg = freeRunConfig(2);
    const FreeRunOpts opts = saveFreeRun(1000, 0, true);  // a poll a second
    scanner()->configStdTracking(opts, cfg, &doc_);
    doc_.startTracking(cfg, true, 0);
    host_->clearReceived();
    ASSERT_TRUE(scanner()->startScan(e_smodeFree));
    const Cmd start{e_mcsvcExecute, e_mcclsSupervisor, 0, e_mccsupFnStart};
    ASSERT_TRUE(waitFor([&] {
        const std::vector<Cmd> got = commands();
        return std::find(got.begin(), got.end(), start) != got.end();
    }));
    host_->advanceClock(2000);  // 1000 datasets wait: several full batches
    // However long the poll period, what waits is read batch after batch, not a batch a period.
    EXPECT_TRUE(waitFor([&] { return doc_.rowCount() >= 1000; }, 4000)) << doc_.rowCount();
    EXPECT_TRUE(scanner()->stopScan(5000));
}

TEST_F(AcqTest, FreeRunOfOneFundamentalHandsOverEveryDatasetInOrderThenStops)
{
    connect();
    ASSERT_TRUE(mngr()->isConnected());
    const StdCfgObj cfg = freeRunConfig(10);
    const FreeRunOpts opts = saveFreeRun(20, 1000, false);
    scanner()->configStdTracking(opts, cfg, &doc_);
    doc_.startTracking(cfg, false, 1000);
    host_->clearReceived();
    const MCT_Timestamp before = getTimestampNow();
    ASSERT_TRUE(scanner()->startScan(e_smodeFree));
    ASSERT_TRUE(runUntil([&] { return doc_.countLine("event 122") > 0; }));
    EXPECT_TRUE(scanner()->stopScan(5000));

    // The set-up in order, then the polls of the tracking DAQ class.
    const std::vector<Cmd> expected{
        {e_mcsvcSetObjCopy, e_qtxclsStdCfg, 1, 0},
        {e_mcsvcExecute, e_qtxclsStdCfg, 1, e_mcicgfFnSaveAsDefaults},
        {e_mcsvcSetObjCopy, e_qtxclsAvgExCfg, 1, 0},
        {e_mcsvcExecute, e_qtxclsAvgExCfg, 1, e_mcicgfFnSaveAsDefaults},
        {e_mcsvcSetObjCopy, e_qtxclsStdCfg, 1, 0},
        {e_mcsvcSetObjCopy, e_qtxclsArcCfg, 1, 0},
        {e_mcsvcExecute, e_qtxclsArcCfg, 1, e_mcicgfFnSaveAsDefaults},
        {e_mcsvcSetAttrib, e_mcclsDAQ, 0, e_mccdaqActiveDataInst},
        {e_mcsvcSetAttrib, e_qtxclsThresholdTrigger, 0, 1},
        {e_mcsvcSetAttrib, e_mcclsSupervisor, 0, e_mccsupRunMode},
        {e_mcsvcExecute, e_mcclsSupervisor, 0, e_mccsupFnStart},
    };
    const std::vector<Cmd> got = commands();
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(expected, withoutPolls(got));
    EXPECT_EQ((Cmd{e_mcsvcExecute, e_qtxclsStdDAQ, 1, e_mcidaqFnGetDatasets}), got[expected.size()]);

    // Exactly 1000 datasets, consecutive, each with the configured records.
    const std::vector<TrkRow> rows = doc_.rows();
    ASSERT_EQ(1000u, rows.size());
    EXPECT_EQ(1000, doc_.contents().getNumDatasets());
    StdDataset last(static_cast<uint16_t>(255));
    ASSERT_EQ(1, doc_.contents().getLastDataset(last));
    EXPECT_EQ(rows.back().seq,
              last.getHeaderPtr()->words[1] | (uint32_t(last.getHeaderPtr()->words[2]) << 16));
    const std::vector<uint32_t> keys{0x01010001, 0x01020001, 0x01030001, 0x01040001, 0x01050001};
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[0].seq + i, rows[i].seq) << "dataset " << i;
        ASSERT_EQ(keys, rows[i].keys) << "dataset " << i;
    }
    // Stamped with the host's clock as the client set it (local time); the interval word holds
    // microseconds: 10 ms between datasets.
    EXPECT_EQ(before.date, rows[1].stamp.date);
    EXPECT_EQ(0u, rows[0].elapsed);
    EXPECT_EQ(10000u, rows[1].elapsed);
    EXPECT_EQ(10000u, rows[999].elapsed);

    // The sample limit: DN_SCAN_STOPPED and DN_STOP_SCAN once, after the 1000th dataset; then the
    // scan's own end.
    const std::vector<std::string> events = doc_.events();
    const std::vector<std::string> tail(events.end() - 3, events.end());
    EXPECT_EQ((std::vector<std::string>{"event 152", "event 122", "event 152"}), tail);
    EXPECT_EQ(1, doc_.countLine("event 122"));
    EXPECT_FALSE(scanner()->isScanning());
}

}  // namespace
}  // namespace acqtest
