/*
 * Exercises the containers that hold measured data, plus the document version and a bounded
 * parameter queue. The tracking contents put an added dataset both into a list, read by index or
 * by sample number, and into a pool of images with sequence numbers of their own; the two shrink
 * separately, and the tests follow the numbering through that. The sweep and time-domain contents
 * fill up to a capacity set by their configuration and are read back as display data. Step numbers
 * and voltages mark which dataset came back.
 */
#include <gtest/gtest.h>

#include <string>

#include "qtx2gui/source/datasets/DocContents.h"
#include "qtx2gui/source/datasets/DocParamList.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/datasets/TdDocContents.h"
#include "qtxdocs/DisplayTestUtil.h"
#include "support/DataPeer.h"

namespace {

// A configuration of one fundamental (one record per dataset).
void oneTone(StdDocContents& contents)
{
    StdCfgObj cfg;
    StdFundamental f;
    f.Freq = 13560000;
    cfg.setFundamentals(&f, 1);
    contents.setStdCfg(cfg);
}

// A dataset whose step number tells which one it is.
StdDataset& numbered(StdDataset& ds, int n)
{
    // Clearing first lets the callers reuse one object; the single record matches the one tone of
    // oneTone. The step is 16 bits wide, so the test with larger numbers reduces them modulo
    // 65536.
    ds.clear();
    StdRecord r{};
    r.fundamental = 1;
    r.harmonic = 1;
    r.state = 1;
    ds.addRecord(&r);
    ds.setStep(static_cast<uint16_t>(n));
    return ds;
}

}  // namespace

TEST(StdDocContents, ScanLimitKeepsExactlyThatMany)
{
    StdDocContents contents;
    oneTone(contents);
    contents.setScanLimit(false, 1000);
    StdDataset ds(1);
    // One more than the limit. The last step read is 999, so it is the new dataset that is refused
    // and not the oldest that gives way.
    for (int i = 0; i < 1001; ++i) {
        contents.addDataset(numbered(ds, i));
    }
    EXPECT_EQ(1000u, contents.getNumSamples());
    EXPECT_EQ(1000, contents.getNumDatasets());
    EXPECT_EQ(1000, contents.getNumPooled());
    StdDataset out(1);
    EXPECT_EQ(1, contents.getLastDataset(out));
    EXPECT_EQ(999, out.getStep());
}

TEST(StdDocContents, TrimsInBatchesAndKeepsSampleNumbers)
{
    StdDocContents contents;
    oneTone(contents);
    StdDataset ds(1);
    // 130001 is one more than the pool holds, so the pool has to drop image 0 while the list keeps
    // growing.
    for (int i = 0; i < 130001; ++i) {
        contents.addDataset(numbered(ds, i % 65536));
    }
    EXPECT_EQ(130001, contents.getNumDatasets());  // adding never trims
    EXPECT_EQ(130000, contents.getNumPooled());  // the pool drops its oldest image when full
    StdDataset out(StdDocContents::POOL_RECORDS);  // an image restores into room for a whole slot
    uint64_t front = 0;
    int count = 0;
    contents.getPoolRange(front, count);
    EXPECT_EQ(1u, front);  // image 0 made room; the others keep their numbers
    EXPECT_EQ(130000, count);
    EXPECT_FALSE(contents.peekPooled(out, 0));
    ASSERT_TRUE(contents.peekPooled(out, 130000));
    EXPECT_EQ(130000 % 65536, out.getStep());
    // Reading by index brings the list from 130001 down to 120000 datasets, so datasets 0 to 10000
    // are gone and sample n now sits at index n - 10001. Sample 130000, for example, is at index
    // 119999, the last one held.
    EXPECT_EQ(1, contents.getDataset(out, 5));
    EXPECT_EQ(120000, contents.getNumDatasets());
    // The 10001 trimmed are counted: sample 10002 is the second dataset held.
    ASSERT_EQ(1, contents.getDatasetBySample(out, 10002));
    EXPECT_EQ(10002, out.getStep());
    EXPECT_EQ(1, contents.getDatasetBySample(out, 130000));
    EXPECT_EQ(130000 % 65536, out.getStep());
    EXPECT_EQ(1, contents.getDatasetBySample(out, 5));  // before the datasets held: the oldest
    EXPECT_EQ(10001 % 65536, out.getStep());
    EXPECT_EQ(-1, contents.getDataset(out, 120000));
    EXPECT_EQ(nullptr, contents.getDatasetAt(-1));
}

TEST(StdDocContents, PooledImagesKeepTheirSequenceNumbers)
{
    StdDocContents contents;
    oneTone(contents);
    StdDataset ds(1);
    for (int i = 0; i < 3; ++i) {
        contents.addDataset(numbered(ds, i));
    }
    StdDataset out(StdDocContents::POOL_RECORDS);
    // Peeking leaves the image in the pool; getFromPool below removes it, and the images behind it
    // keep their numbers.
    ASSERT_TRUE(contents.peekPooled(out, 1));
    EXPECT_EQ(1, out.getStep());
    contents.getFromPool(out, 0);
    EXPECT_EQ(0, out.getStep());
    EXPECT_FALSE(contents.peekPooled(out, 0));  // taken
    EXPECT_FALSE(contents.peekPooled(out, 3));  // not yet pooled
    contents.addDataset(numbered(ds, 3));
    uint64_t front = 0;
    int count = 0;
    contents.getPoolRange(front, count);
    // Images 1 and 2 are left from before, and the new one got number 3 rather than a reused 0.
    EXPECT_EQ(1u, front);
    EXPECT_EQ(3, count);
    // The bound is inclusive: images 1 and 2 go, image 3 stays.
    contents.dropPooledThrough(2);
    contents.getPoolRange(front, count);
    EXPECT_EQ(3u, front);
    EXPECT_EQ(1, count);
    ASSERT_TRUE(contents.peekPooled(out, 3));
    EXPECT_EQ(3, out.getStep());
    contents.clearPool();
    contents.getPoolRange(front, count);
    // Clearing moves the front past the four images pooled so far instead of returning it to 0.
    EXPECT_EQ(4u, front);
    EXPECT_EQ(0, count);
}

TEST(StdDocContents, SampleNumbersRestartAtTheLimit)
{
    StdDocContents contents;
    oneTone(contents);
    StdDataset ds(1);
    for (int i = 0; i < 3; ++i) {
        contents.addDataset(numbered(ds, i));
    }
    // Puts the counter at its limit directly, without adding that many datasets. The next add
    // restarts it from the datasets held, 3 + 1 = 4.
    contents.setNumSamples(StdDocContents::RESTART_SAMPLES);
    contents.addDataset(numbered(ds, 3));
    EXPECT_EQ(4u, contents.getNumSamples());
    // Nothing trimmed: each sample number is its dataset's place.
    StdDataset out(StdDocContents::POOL_RECORDS);
    ASSERT_EQ(1, contents.getDatasetBySample(out, 2));
    EXPECT_EQ(2, out.getStep());
}

TEST(StdDocContents, EmptyContentsLeaveOutputsUntouched)
{
    StdDocContents contents;
    oneTone(contents);
    StdDataset out(1);
    // The step 42 serves as a marker: a failed read that touched the output would change it.
    numbered(out, 42);
    EXPECT_EQ(0, contents.getLastDataset(out));
    EXPECT_EQ(0, contents.getFromPool(out, 0));
    EXPECT_EQ(42, out.getStep());
    EXPECT_TRUE(contents.isEmpty());
    // A dataset with more records than the configuration's tones is not kept.
    StdDataset big(3);
    for (int i = 1; i <= 3; ++i) {
        StdRecord r{};
        r.fundamental = 1;
        r.harmonic = static_cast<uint8_t>(i);
        r.state = 1;
        big.addRecord(&r);
    }
    // Three records against a configuration of one tone: refused by the list and by the pool.
    contents.addDataset(big);
    EXPECT_EQ(0, contents.getNumDatasets());
    EXPECT_EQ(0, contents.getNumPooled());
}

TEST(SweepDocContents, NoCapacityBeforeTheConfiguration)
{
    SweepDocContents contents;
    contents.addDataset(*makeSweepDataset(0, 0, 4));
    EXPECT_TRUE(contents.isEmpty());
    SweepCfgObj cfg;
    makeSweepCfg(cfg, 4);
    contents.setConfig(cfg, avgOpts(false, 0));
    contents.addDataset(*makeSweepDataset(0, 0, 2));
    contents.addDataset(*makeSweepDataset(0, 2, 2));
    contents.addDataset(*makeSweepDataset(1, 0, 2));  // the sweep is full: ignored until a clear
    SweepDispData data;
    contents.getDispData(data);
    ASSERT_EQ(4, data.getNumPoints());
    EXPECT_DOUBLE_EQ(10.0, data.getPoint(3).voltage);
    EXPECT_EQ(0, DataPeer::getAvgSet(contents).getCount());
}

TEST(SweepDocContents, AveragingRingHoldsTheLastWinSizeSweeps)
{
    SweepDocContents contents;
    SweepCfgObj cfg;
    makeSweepCfg(cfg, 2);
    contents.setConfig(cfg, avgOpts(true, 4));
    // Five sweeps go into a ring of four, so the first, with voltage 10, is pushed out: (20 + 30 +
    // 40 + 50) / 4 = 35. The elapsed time is not averaged; it is that of the last sweep, 100 x 4 =
    // 400.
    for (int k = 0; k < 5; ++k) {
        const auto ds = makeSweepDataset(k, 0, 2);
        const SweepDataset* list[] = {ds.get()};
        contents.replaceSweep(list, 1, 100 * k);
    }
    SweepDispData data;
    contents.getDispData(data);
    ASSERT_EQ(2, data.getNumPoints());
    // Sweeps 2 to 5: voltages 20, 30, 40, 50.
    EXPECT_DOUBLE_EQ(35.0, data.getPoint(0).voltage);
    EXPECT_EQ(400, contents.getElapsedMs());
    // A sweep short of its points is shown unaveraged and does not enter the ring.
    const auto part = makeSweepDataset(9, 0, 1);
    const SweepDataset* list[] = {part.get()};
    contents.replaceSweep(list, 1, 0);
    contents.getDispData(data);
    ASSERT_EQ(1, data.getNumPoints());
    EXPECT_DOUBLE_EQ(100.0, data.getPoint(0).voltage);
    EXPECT_EQ(4, DataPeer::getAvgSet(contents).getCount());
}

// A sweep of 601 points measures 600 in its two segments (the last point would be alone in a third): that
// many make a complete sweep, which enters the averaging ring.
TEST(SweepDocContents, ASweepIsCompleteWithThePointsItsSegmentsMeasure)
{
    SweepDocContents contents;
    SweepCfgObj cfg;
    // (61000000 - 1000000) / 100000 + 1 = 601 points.
    cfg.setStartFreq(1000000);
    cfg.setStopFreq(61000000);
    cfg.setStepFreq(100000);
    ASSERT_EQ(601u, cfg.getNumSweepPts());
    contents.setConfig(cfg, avgOpts(true, 2));
    for (int k = 0; k < 2; ++k) {
        const auto first = makeSweepDataset(k, 0, SWEEP_SEGMENT_POINTS);
        const auto second = makeSweepDataset(k, SWEEP_SEGMENT_POINTS, SWEEP_SEGMENT_POINTS);
        const SweepDataset* list[] = {first.get(), second.get()};
        contents.replaceSweep(list, 2, 0);
    }
    SweepDispData data;
    contents.getDispData(data);
    ASSERT_EQ(600, data.getNumPoints());
    EXPECT_TRUE(data.isFull());
    // Sweeps 1 and 2: voltages 10 and 20.
    EXPECT_DOUBLE_EQ(15.0, data.getPoint(599).voltage);
    EXPECT_EQ(2, DataPeer::getAvgSet(contents).getCount());
}

TEST(SweepDocContents, AveragingWithoutSlotsShowsSweepsUnchanged)
{
    SweepDocContents contents;
    SweepCfgObj cfg;
    makeSweepCfg(cfg, 2);
    // Averaging is switched on with a window of zero sweeps; sweep 3 must come through with its
    // own voltage, 10 x (3 + 1) = 40.
    contents.setConfig(cfg, avgOpts(true, 0));
    contents.addDataset(*makeSweepDataset(3, 0, 2));
    SweepDispData data;
    contents.getDispData(data);
    EXPECT_DOUBLE_EQ(40.0, data.getPoint(1).voltage);
}

TEST(TdDocContents, FillsToTheConfiguredPointsInArrivalOrder)
{
    TdDocContents contents;
    contents.addDataset(*makeTdDataset(0, 0, 3));
    EXPECT_TRUE(contents.isEmpty());
    TdCfgOpts opts;
    setTimeScale(opts, 10);  // the smallest record
    contents.setConfig(opts);
    TdCfgOpts back;
    contents.copyTdCfgOpts(back);
    // The record length is taken from the configuration, so the test does not depend on the number
    // of points this time scale yields.
    const int numPts = back.getTdCfgObj().getNumPts();
    ASSERT_GT(numPts, 0);
    const auto a = makeTdDataset(0, 0, numPts - 1);
    // Five points are offered where one place is left; the other four are dropped.
    const auto b = makeTdDataset(0, numPts - 1, 5);
    const TdDataset* list[] = {a.get(), b.get()};
    contents.replaceRecord(list, 2, 250);
    TdDispData data;
    contents.getDispData(data);
    ASSERT_EQ(numPts, data.getNumPoints());
    // x follows from the place in the record, counted from 0, so the last point lies numPts - 1
    // periods in.
    EXPECT_EQ(TD_SAMPLE_PERIOD_NS * static_cast<uint32_t>(numPts - 1), data.getPoint(numPts - 1).x);
    EXPECT_EQ(250, data.getElapsedMs());
    contents.clear();
    EXPECT_TRUE(contents.isEmpty());
}

TEST(DocVersion, ParsesHeadersAndCompares)
{
    DocVersion v("Capture document contents v0.61 123");
    EXPECT_EQ(0, v.getMajor());
    EXPECT_EQ(61, v.getMinor());
    // The version number is major x 100 + minor: 0.61 gives 61 and 3.4 gives 304.
    EXPECT_EQ(61, v.getVersionNumber());
    EXPECT_EQ("123", v.getContents());
    DocVersion unchanged(3, 4);
    // No text follows the version here, and the failed parse keeps the old values.
    unchanged.parse("Capture document contents v0.61");
    EXPECT_EQ(304, unchanged.getVersionNumber());
    unchanged.parse("contents v77 x");  // no "." in the token
    EXPECT_EQ(304, unchanged.getVersionNumber());
    EXPECT_TRUE(DocVersion(0, 73) <= DocVersion(0, 73));
    EXPECT_TRUE(DocVersion(1, 0) > DocVersion(0, 99));
}

TEST(DocParamList, BoundedFifo)
{
    DocParamList list;
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(list.push(DocParams("t" + std::to_string(i), 1, i)));
    }
    // The queue holds ten. The refused push must not displace an entry, which the pops from 0 to 9
    // confirm.
    EXPECT_FALSE(list.push(DocParams("eleventh", 1, 10)));
    DocParams out("untouched", 0, -1);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(list.pop(out));
        EXPECT_EQ(i, out.getValue());
    }
    DocParams keep("untouched", 0, -1);
    EXPECT_FALSE(list.pop(keep));
    EXPECT_EQ("untouched", keep.getTitle());
}
