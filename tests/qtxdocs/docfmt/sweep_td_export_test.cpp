/*
 * Checks the CSV export of sweeps and of time-domain records, and the reading of a configuration
 * back from such files. The fixture saves a TCP connection, and its helpers put a numbered sweep
 * or record into the contents; a test then stores them into a temporary file and compares the
 * bytes, the time column or the configuration that loadConfig recovers. A new-file sweep store
 * begins with revision lines, while a time-domain one begins with its column header, which decides
 * whether isFormatOf knows the first line.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/util/Exc.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/datasets/TdDocContents.h"
#include "qtx2gui/source/docfmt/SweepTrueCSVContentFormat.h"
#include "qtx2gui/source/docfmt/TdTrueCSVContentFormat.h"
#include "qtxdocs/DisplayTestUtil.h"
#include "qtxdocs/DocFmtTestUtil.h"

namespace {

class SweepTdExportTest : public ProfileTest {
protected:
    void SetUp() override { saveConnection(true, "192.168.1.20", 1); }

    // A 4-point sweep of sweep number k (one dataset).
    void fillSweep(SweepDocContents& contents, int k)
    {
        // ds owns the dataset and list only borrows it, so ds has to live until replaceSweep
        // returns.
        const auto ds = makeSweepDataset(k, 0, 4);
        const SweepDataset* list[] = {ds.get()};
        contents.replaceSweep(list, 1, 1000 + k);
    }
    void fillRecord(TdDocContents& contents, int k)
    {
        // The record comes in two pieces, points 0 and 1 and then point 2, so the export has to
        // join segments into one run of rows.
        const auto a = makeTdDataset(k, 0, 2);
        const auto b = makeTdDataset(k, 2, 1);
        const TdDataset* list[] = {a.get(), b.get()};
        contents.replaceRecord(list, 2, 500 + k);
    }

    TempDir files_;
};

}  // namespace

TEST_F(SweepTdExportTest, SweepExportAndThreeStoresMatchTheGoldenFiles)
{
    FakeHostInfo host(true, "QTX2 Host");
    SweepDocContents contents;
    SweepCfgObj cfg;
    makeSweepCfg(cfg, 4);
    // The configuration is set before the sweep is filled in, and one setting serves all the
    // stores of this test.
    contents.setConfig(cfg, avgOpts(false, 0));
    fillSweep(contents, 0);
    const std::string one = files_.file("sweep.csv");
    TimeVal start{};
    storeInto<SweepTrueCSVContentFormat>(one, contents, true, start);
    expectGolden("sweep_export.csv", readBytes(one));
    const std::string bytes = readBytes(one);
    // The first line is a revision line here, so the format is not recognised by it, although
    // loadConfig can still read such a file.
    EXPECT_FALSE(SweepTrueCSVContentFormat::isFormatOf(bytes.substr(0, bytes.find('\n')).c_str()));

    const std::string three = files_.file("sweep3.csv");
    const bool newFile[3] = {true, false, true};
    // The contents are refilled before each store. start is not reset, so it enters this loop as
    // the store into the first file left it.
    for (int k = 0; k < 3; ++k) {
        fillSweep(contents, k);
        storeInto<SweepTrueCSVContentFormat>(three, contents, newFile[k], start);
    }
    expectGolden("sweep_three_stores.csv", readBytes(three));
}

TEST_F(SweepTdExportTest, AnEmptySweepWritesItsHeadersOnly)
{
    SweepDocContents contents;
    const std::string path = files_.file("empty.csv");
    TimeVal start{};
    // Even with the new-file flag off, a sweep store writes its column header; only the revision
    // lines are left out. A tracking store with the flag off writes neither.
    storeInto<SweepTrueCSVContentFormat>(path, contents, false, start);
    EXPECT_EQ(SweepTrueCSVContentFormat::columnHeader(), readBytes(path));
    // Unlike the tracking header, this one separates names with a comma and a space and has no
    // comma after the last.
    EXPECT_EQ("AttnV, AttnI, Frequency (Hz), RMS Voltage(Volts), RMS Current(Amps), Phase (Deg), "
              "Impedance(Ohms), Power (Watts), Power (dBm)\r\n",
              SweepTrueCSVContentFormat::columnHeader());
    // The whole file serves as the line here, so the line break at its end must not prevent
    // recognition. A null line is answered with false instead of being read.
    EXPECT_TRUE(SweepTrueCSVContentFormat::isFormatOf(readBytes(path).c_str()));
    EXPECT_FALSE(SweepTrueCSVContentFormat::isFormatOf(nullptr));
}

TEST_F(SweepTdExportTest, TimeDomainExportAndThreeStoresMatchTheGoldenFiles)
{
    TdDocContents contents;
    TdCfgOpts opts;
    // The time scale has to be in opts before setConfig hands them to the contents.
    setTimeScale(opts, 10);
    contents.setConfig(opts);
    fillRecord(contents, 0);
    const std::string one = files_.file("td.csv");
    TimeVal start{};
    storeInto<TdTrueCSVContentFormat>(one, contents, true, start);
    expectGolden("td_export.csv", readBytes(one));
    const std::string bytes = readBytes(one);
    // No revision lines come before the column header, so the first line of a new file is
    // recognised, unlike that of a sweep file.
    EXPECT_TRUE(TdTrueCSVContentFormat::isFormatOf(bytes.substr(0, bytes.find('\n')).c_str()));

    const std::string three = files_.file("td3.csv");
    const bool newFile[3] = {true, false, true};
    for (int k = 0; k < 3; ++k) {
        fillRecord(contents, k);
        storeInto<TdTrueCSVContentFormat>(three, contents, newFile[k], start);
    }
    expectGolden("td_three_stores.csv", readBytes(three));
}

TEST_F(SweepTdExportTest, ConfigurationReadersTakeTheirValuesFromTheRows)
{
    // A sweep file begun with a new-file store: revision header, column header, rows.
    SweepDocContents sweep;
    SweepCfgObj cfg;
    makeSweepCfg(cfg, 4);
    sweep.setConfig(cfg, avgOpts(false, 0));
    fillSweep(sweep, 0);
    const std::string sweepPath = files_.file("sweep.csv");
    TimeVal start{};
    storeInto<SweepTrueCSVContentFormat>(sweepPath, sweep, true, start);
    // Nothing is set on these contents before loadConfig, so the frequencies compared below are
    // those it found in the file.
    SweepDocContents readBack;
    {
        ReadFd in(sweepPath);
        CArchive ar(in.fd(), CArchive::load);
        SweepTrueCSVContentFormat fmt(&readBack, &ar);
        fmt.loadConfig();
    }
    SweepCfgObj got;
    readBack.copySweepCfg(got);
    // The four points run from 1 MHz to 4 MHz, so start and stop are the frequencies of the first
    // and last rows.
    EXPECT_EQ(1000000u, got.getStartFreq());
    EXPECT_EQ(4000000u, got.getStopFreq());

    // A 10 us record: 21 samples, the last at 10 us.
    TdDocContents td;
    // Samples lie 0.5 us apart, so 21 of them span 20 * 0.5 = 10 us. No time scale is set on td;
    // the 10 expected below has to come from the rows.
    holdRecord(td, 0, 21);
    const std::string tdPath = files_.file("td.csv");
    storeInto<TdTrueCSVContentFormat>(tdPath, td, true, start);
    TdDocContents tdBack;
    {
        ReadFd in(tdPath);
        CArchive ar(in.fd(), CArchive::load);
        TdTrueCSVContentFormat fmt(&tdBack, &ar);
        fmt.loadConfig();
    }
    TdCfgOpts back;
    tdBack.copyTdCfgOpts(back);
    EXPECT_EQ(10, back.getTdCfgObj().getTimeScale());
}

TEST_F(SweepTdExportTest, TimeDomainRowsGiveMicrosecondsAndTheCaptureLoadsBackWithItsTimeScale)
{
    // Each scale is a full round trip: build, store, check the time column, load back. The trace
    // names the scale in a failure message.
    for (const int timeScale : {10, 100, 2500}) {
        SCOPED_TRACE(timeScale);
        TdDocContents contents;
        TdCfgOpts opts;
        setTimeScale(opts, timeScale);
        contents.setConfig(opts);
        const int numPts = opts.getTdCfgObj().getNumPts();
        std::vector<std::unique_ptr<TdDataset>> segments;
        std::vector<const TdDataset*> list;
        // Cuts the record into segments, the last taking what is left. If numPts were two segments
        // and 5 points, the starts would be 0, one segment and two segments, and the last piece
        // would hold 5.
        for (int first = 0; first < numPts; first += TD_SEGMENT_POINTS) {
            segments.push_back(makeTdDataset(0, first, std::min(TD_SEGMENT_POINTS, numPts - first)));
            // segments owns the datasets and list borrows them. When segments grows, it moves the
            // owning pointers but not the datasets, so the addresses in list stay valid.
            list.push_back(segments.back().get());
        }
        contents.replaceRecord(list.data(), static_cast<int>(list.size()), 0);

        const std::string path = files_.file("td" + std::to_string(timeScale) + ".csv");
        TimeVal start{};
        storeInto<TdTrueCSVContentFormat>(path, contents, true, start);
        std::istringstream rows(readBytes(path));
        std::string line;
        // Drops the column header, the one line before the data, so that times[i] belongs to
        // sample i.
        std::getline(rows, line);
        std::vector<std::string> times;
        while (std::getline(rows, line)) {
            times.push_back(line.substr(0, line.find(',')));
        }
        // Has to stop the test on a mismatch, because the lines below index times directly.
        ASSERT_EQ(static_cast<size_t>(numPts), times.size());
        EXPECT_EQ("0", times[0]);
        EXPECT_EQ("0.5", times[1]);
        EXPECT_EQ("1", times[2]);
        // The last sample falls exactly on the time scale and is written without a point, as in
        // "10".
        EXPECT_EQ(std::to_string(timeScale), times.back());
        for (size_t i = 1; i < times.size(); ++i) {
            // Compared as numbers, because as text "10" would sort before "9.5".
            ASSERT_LT(std::stod(times[i - 1]), std::stod(times[i])) << "row " << i;
        }

        TdDocContents back;
        {
            ReadFd in(path);
            CArchive ar(in.fd(), CArchive::load);
            TdTrueCSVContentFormat fmt(&back, &ar);
            fmt.loadConfig();
        }
        TdCfgOpts loaded;
        back.copyTdCfgOpts(loaded);
        EXPECT_EQ(timeScale, loaded.getTdCfgObj().getTimeScale());
        // The point count is recovered along with the scale, so the loaded configuration describes
        // a record of the same length.
        EXPECT_EQ(numPts, loaded.getTdCfgObj().getNumPts());
    }
}

// The time column is in microseconds with only the fraction's significant digits: its leading zeros stay,
// its trailing ones go, and a whole microsecond has no point.
TEST_F(SweepTdExportTest, TimeDomainTimesKeepTheFractionsLeadingZeros)
{
    // 1050 ns is 1 us and 50 ns: the fraction is 050, and dropping the trailing zero leaves
    // "1.05". Losing the leading zero instead would give 1.5, the text for 1500. The last case is
    // the largest 32-bit value, 4294967 us and 295 ns, and would expose a signed or overflowing
    // conversion.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "0"},        {5, "0.005"},        {50, "0.05"},      {500, "0.5"},
        {1000, "1"},     {1005, "1.005"},     {1050, "1.05"},    {1500, "1.5"},
        {1001, "1.001"}, {999999, "999.999"}, {1000000, "1000"}, {4294967295u, "4294967.295"}};
    const int n = static_cast<int>(std::size(cases));
    TdDocContents contents;
    TdCfgOpts opts;
    setTimeScale(opts, 1000);
    contents.setConfig(opts);
    auto ds = std::make_unique<TdDataset>(n);
    for (const auto& [ns, text] : cases) {
        DsPoint p{};
        // The values are not ascending (1001 follows 1500), so the rows have to keep the order in
        // which the points were added; the second loop pairs rows and cases by position.
        p.x = ns;
        ds->addPoint(&p);
    }
    const TdDataset* list[] = {ds.get()};
    contents.replaceRecord(list, 1, 0);
    const std::string path = files_.file("times.csv");
    TimeVal start{};
    storeInto<TdTrueCSVContentFormat>(path, contents, true, start);
    std::istringstream rows(readBytes(path));
    std::string line;
    std::getline(rows, line);
    for (const auto& [ns, text] : cases) {
        SCOPED_TRACE(ns);
        // Stops at the first missing row, since line would otherwise still hold the one before.
        ASSERT_TRUE(std::getline(rows, line));
        EXPECT_EQ(text, line.substr(0, line.find(',')));
    }
}

TEST_F(SweepTdExportTest, LoadIsRefused)
{
    SweepDocContents sweep;
    TdDocContents td;
    SweepTrueCSVContentFormat s(&sweep, nullptr);
    TdTrueCSVContentFormat t(&td, nullptr);
    // The casts give both elements the one type the list needs. Calling through the base pointer
    // also shows that each format's load refuses when only the base type is known.
    for (QTXContentFormat* f : {static_cast<QTXContentFormat*>(&s), static_cast<QTXContentFormat*>(&t)}) {
        try {
            f->load();
            FAIL();
        } catch (const Exc& e) {
            // The wording differs from the tracking format's message, which has "load file" in
            // place of "file load".
            EXPECT_STREQ("CSV file load not supported!", e.getMessage());
        }
    }
}
