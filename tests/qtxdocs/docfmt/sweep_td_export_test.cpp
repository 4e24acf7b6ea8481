#include <gtest/gtest.h>

#include <string>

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
        const auto ds = makeSweepDataset(k, 0, 4);
        const SweepDataset* list[] = {ds.get()};
        contents.replaceSweep(list, 1, 1000 + k);
    }
    void fillRecord(TdDocContents& contents, int k)
    {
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
    contents.setConfig(cfg, avgOpts(false, 0));
    fillSweep(contents, 0);
    const std::string one = files_.file("sweep.csv");
    TimeVal start{};
    storeInto<SweepTrueCSVContentFormat>(one, contents, true, start);
    expectGolden("sweep_export.csv", readBytes(one));
    const std::string bytes = readBytes(one);
    EXPECT_FALSE(SweepTrueCSVContentFormat::isFormatOf(bytes.substr(0, bytes.find('\n')).c_str()));

    const std::string three = files_.file("sweep3.csv");
    const bool newFile[3] = {true, false, true};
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
    storeInto<SweepTrueCSVContentFormat>(path, contents, false, start);
    EXPECT_EQ(SweepTrueCSVContentFormat::columnHeader(), readBytes(path));
    EXPECT_EQ("AttnV, AttnI, Frequency (Hz), RMS Voltage(Volts), RMS Current(Amps), Phase (Deg), "
              "Impedance(Ohms), Power (Watts), Power (dBm)\r\n",
              SweepTrueCSVContentFormat::columnHeader());
    EXPECT_TRUE(SweepTrueCSVContentFormat::isFormatOf(readBytes(path).c_str()));
    EXPECT_FALSE(SweepTrueCSVContentFormat::isFormatOf(nullptr));
}

TEST_F(SweepTdExportTest, TimeDomainExportAndThreeStoresMatchTheGoldenFiles)
{
    TdDocContents contents;
    TdCfgOpts opts;
    setTimeScale(opts, 10);
    contents.setConfig(opts);
    fillRecord(contents, 0);
    const std::string one = files_.file("td.csv");
    TimeVal start{};
    storeInto<TdTrueCSVContentFormat>(one, contents, true, start);
    expectGolden("td_export.csv", readBytes(one));
    const std::string bytes = readBytes(one);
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
    SweepDocContents readBack;
    {
        ReadFd in(sweepPath);
        CArchive ar(in.fd(), CArchive::load);
        SweepTrueCSVContentFormat fmt(&readBack, &ar);
        fmt.loadConfig();
    }
    SweepCfgObj got;
    readBack.copySweepCfg(got);
    EXPECT_EQ(1000000u, got.getStartFreq());
    EXPECT_EQ(4000000u, got.getStopFreq());

    TdDocContents td;
    TdCfgOpts opts;
    setTimeScale(opts, 10);
    td.setConfig(opts);
    const auto ds = makeTdDataset(0, 0, 20);
    const TdDataset* list[] = {ds.get()};
    td.replaceRecord(list, 1, 0);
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
    EXPECT_EQ(190, back.getTdCfgObj().getTimeScale());
}

TEST_F(SweepTdExportTest, LoadIsRefused)
{
    SweepDocContents sweep;
    TdDocContents td;
    SweepTrueCSVContentFormat s(&sweep, nullptr);
    TdTrueCSVContentFormat t(&td, nullptr);
    for (QTXContentFormat* f : {static_cast<QTXContentFormat*>(&s), static_cast<QTXContentFormat*>(&t)}) {
        try {
            f->load();
            FAIL();
        } catch (const Exc& e) {
            EXPECT_STREQ("CSV file load not supported!", e.getMessage());
        }
    }
}
