/*
 * Stores contents as CSV, loads the file into a second, empty contents object and compares the
 * two. A store for a new file also writes a properties block, from which the loader rebuilds the
 * configuration; without that block the tracking test sets the configuration first. Parts of the
 * text are compared as well, so the file layout is fixed along with the values. The last test
 * feeds in hand-written files whose counts do not match their rows.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/util/Exc.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/datasets/TdDocContents.h"
#include "qtx2gui/source/docfmt/CSVContentFormats.h"
#include "qtxdocs/DisplayTestUtil.h"
#include "qtxdocs/DocFmtTestUtil.h"

namespace {

// The caller chooses the format, which fills contents from the archive. An exception from load
// passes through to the caller, and the test of negative counts relies on that.
template <class Format>
void loadFrom(const std::string& path, DocContents& contents)
{
    ReadFd in(path);
    CArchive ar(in.fd(), CArchive::load);
    Format fmt(&contents, &ar);
    fmt.load();
}

}  // namespace

TEST(RunModeNames, NeverIndexedPastTheTable)
{
    EXPECT_STREQ("ADC Data", runModeName(5));
    EXPECT_STREQ("Sweep", runModeName(2));
    // 5 is the last valid index. Outside the table the answer is an empty string, not null.
    EXPECT_STREQ("", runModeName(6));
    EXPECT_STREQ("", runModeName(-1));
}

TEST(LoadableFormats, TrackingRoundTrip)
{
    TempDir dir;
    StdDocContents contents;
    StdCfgObj cfg;
    makeCaptureCfg(cfg);
    contents.setStdCfg(cfg);
    for (int k = 0; k < 3; ++k) {
        auto ds = makeCaptureDataset(k);
        // The header words and the file have the two temperatures in opposite order: TempIn, word
        // 6, comes first in the row, so dataset 0 shows 200,300.
        ds->getHeaderPtr()->words[5] = static_cast<uint16_t>(300 + k);  // TempOut
        ds->getHeaderPtr()->words[6] = static_cast<uint16_t>(200 + k);  // TempIn
        contents.addDataset(*ds);
    }
    const std::string path = dir.file("trk.csv");
    TimeVal start{};
    storeInto<StdCSVContentFormat>(path, contents, true, start);
    const std::string bytes = readBytes(path);
    EXPECT_EQ(0u, bytes.find("Run Mode=ADC Data\r\n#Archive properties : begin\r\n"));
    // The search covers a stretch inside the file, which leaves the text of the properties block
    // open. The second row of a dataset has blanks in the columns that describe the whole dataset.
    EXPECT_NE(std::string::npos,
              bytes.find("Acquire Time=2021/04/20 15:30:07:042\r\n"
                         "Dataset,Timestamp,Interval,Tune,TempIn,TempOut,Status,F,H,I,AttnV,"
                         "AttnI,Freq,Vrms,Irms,Phase,RelPhase\r\n"
                         "0,2021/04/20 15:30:07:042,0,0,200,300,0,1,1,0,6,12,13560000,"
                         "50.000000,1.000000,0.375000,0.500000\r\n"
                         " , , , , , , ,1,2,0,6,12,27120000,"));

    // No configuration is set here: the fundamentals and states checked below come from the
    // properties block.
    StdDocContents back;
    loadFrom<StdCSVContentFormat>(path, back);
    StdCfgObj gotCfg;
    back.getStdCfg(gotCfg);
    EXPECT_EQ(2, gotCfg.getNumFundamentals());
    EXPECT_EQ(2, gotCfg.getNumStates());
    ASSERT_EQ(3, back.getNumDatasets());
    StdDataset got(255);
    // Reading the middle dataset makes a mix-up of datasets show in the temperatures: 200 + 1 =
    // 201 and 300 + 1 = 301.
    ASSERT_EQ(1, back.getDataset(got, 1));
    const auto expected = makeCaptureDataset(1);
    EXPECT_EQ(expected->getCount(), got.getCount());
    EXPECT_EQ(StdDataset::STATUS_TRANSIENT, got.getStatus());
    EXPECT_EQ(1250u, got.getElapsedMs());
    EXPECT_EQ(201, got.header().words[6]);
    EXPECT_EQ(301, got.header().words[5]);
    EXPECT_EQ(expected->getTimestamp().time, got.getTimestamp().time);
    for (int r = 0; r < got.getCount(); ++r) {
        const StdRecord* a = expected->getRecord(r);
        const StdRecord* b = got.getRecord(r);
        EXPECT_EQ(a->frequency, b->frequency);
        EXPECT_EQ(a->intermod, b->intermod);
        // Compared with a tolerance because the values went through decimal text.
        EXPECT_FLOAT_EQ(a->voltage, b->voltage);
        EXPECT_FLOAT_EQ(a->phase, b->phase);
        EXPECT_EQ(1, b->state);  // the file does not carry the state
    }
}

TEST(LoadableFormats, TrackingStoreWithoutNewFileHasNoBlockAndStillLoads)
{
    TempDir dir;
    StdDocContents contents;
    StdCfgObj cfg;
    makeCaptureCfg(cfg);
    contents.setStdCfg(cfg);
    contents.addDataset(*makeCaptureDataset(0));
    const std::string path = dir.file("trk.csv");
    TimeVal start{};
    // With false the acquire time follows the run mode directly, without a properties block.
    storeInto<StdCSVContentFormat>(path, contents, false, start);
    EXPECT_EQ(0u,
              readBytes(path).find("Run Mode=ADC Data\r\nAcquire Time=2021/04/20 15:30:07:042\r\nDataset,"));
    StdDocContents back;
    // The file carries no configuration, so it is put in place before the load.
    back.setStdCfg(cfg);
    loadFrom<StdCSVContentFormat>(path, back);
    EXPECT_EQ(1, back.getNumDatasets());
}

TEST(LoadableFormats, SweepAndTimeDomainRoundTrips)
{
    TempDir dir;
    SweepDocContents sweep;
    SweepCfgObj cfg;
    makeSweepCfg(cfg, 4);
    sweep.setConfig(cfg, avgOpts(false, 0));
    // Sweep 2 has the voltage 10 x (2 + 1) = 30, the second field of the row expected below.
    const auto ds = makeSweepDataset(2, 0, 4);
    const SweepDataset* list[] = {ds.get()};
    sweep.replaceSweep(list, 1, 0);
    const std::string sweepPath = dir.file("sweep.csv");
    TimeVal start{};
    storeInto<SweepCSVContentFormat>(sweepPath, sweep, true, start);
    const std::string bytes = readBytes(sweepPath);
    EXPECT_EQ(0u, bytes.find("Run Mode=Sweep\r\n#Archive properties : begin\r\n"));
    EXPECT_NE(std::string::npos,
              bytes.find("TempIn,TempOut,Status,Num Blocks,Num Points\r\n0,0,32770,1,4\r\n"
                         "Frequency (Hz), RMS Voltage, RMS Current, Phase (Deg), AttnV, AttnI\r\n"
                         "1000000,30.000000,0.500000,0.000000,0,12\r\n"));
    SweepDocContents sweepBack;
    // sweepBack gets no configuration from the test; the 4 sweep points checked further down come
    // from the properties block.
    loadFrom<SweepCSVContentFormat>(sweepPath, sweepBack);
    SweepDispData a;
    SweepDispData b;
    sweep.getDispData(a);
    sweepBack.getDispData(b);
    ASSERT_EQ(4, b.getNumPoints());
    EXPECT_EQ(a.getStatusValue(), b.getStatusValue());
    EXPECT_EQ(a.getTimestamp().time, b.getTimestamp().time);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a.getPoint(i).x, b.getPoint(i).x);
        // The text holds the phase with six decimals, so it comes back rounded. Power is not a
        // column of the file and has to be worked out again from rounded values, hence the wider
        // tolerance.
        EXPECT_NEAR(a.getPoint(i).phase, b.getPoint(i).phase, 1e-5);
        EXPECT_NEAR(a.getPoint(i).power, b.getPoint(i).power, 1e-4);
        EXPECT_EQ(a.getPoint(i).attnV, b.getPoint(i).attnV);
    }
    SweepCfgObj cfgBack;
    sweepBack.copySweepCfg(cfgBack);
    EXPECT_EQ(4u, cfgBack.getNumSweepPts());

    TdDocContents td;
    TdCfgOpts opts;
    setTimeScale(opts, 10);
    td.setConfig(opts);
    const auto t = makeTdDataset(1, 0, 3);
    const TdDataset* tlist[] = {t.get()};
    td.replaceRecord(tlist, 1, 0);
    const std::string tdPath = dir.file("td.csv");
    storeInto<TdCSVContentFormat>(tdPath, td, true, start);
    EXPECT_EQ(0u, readBytes(tdPath).find("Run Mode=Td\r\n#Archive properties : begin\r\n"));
    TdDocContents tdBack;
    loadFrom<TdCSVContentFormat>(tdPath, tdBack);
    TdDispData ta;
    TdDispData tb;
    td.getDispData(ta);
    tdBack.getDispData(tb);
    ASSERT_EQ(3, tb.getNumPoints());
    EXPECT_EQ(ta.getPoint(2).x, tb.getPoint(2).x);
    EXPECT_NEAR(ta.getPoint(2).phase, tb.getPoint(2).phase, 1e-6);
    EXPECT_EQ(ta.getPoint(2).attnI, tb.getPoint(2).attnI);
}

TEST(LoadableFormats, CountsFromTheFileNeverSizeTheDisplayData)
{
    TempDir dir;
    const std::string head = "Run Mode=Sweep\r\nAcquire Time=2021/04/20 16:00:00:500\r\n"
                             "TempIn,TempOut,Status,Num Blocks,Num Points\r\n";
    const std::string columns = "Frequency (Hz), RMS Voltage, RMS Current, Phase (Deg), AttnV, AttnI\r\n";
    // Counts that would ask for 4 billion points: the display data holds the two points read.
    const std::string huge = dir.file("huge.csv");
    // 65536 x 65536 = 4294967296 does not fit in 32 bits and would wrap to 0. The two rows that
    // follow decide the number of points.
    writeBytes(huge,
               head + "0,0,7,65536,65536\r\n" + columns + "1000,1.0,2.0,0.0,6,6\r\n2000,1.0,2.0,0.0,6,6\r\n");
    SweepDocContents contents;
    loadFrom<SweepCSVContentFormat>(huge, contents);
    SweepDispData data;
    contents.getDispData(data);
    EXPECT_EQ(2, data.getNumPoints());
    EXPECT_EQ(7u, data.getStatusValue());
    // Negative counts are refused.
    const std::string negative = dir.file("negative.csv");
    // The -5 is in the Num Points column, and no rows follow the column header, so the count
    // itself has to cause the refusal.
    writeBytes(negative, head + "0,0,7,1,-5\r\n" + columns);
    try {
        loadFrom<SweepCSVContentFormat>(negative, contents);
        FAIL();
    } catch (const Exc& e) {
        EXPECT_STREQ("Invalid QTX2 data file!", e.getMessage());
    }
}
