/*
 * Runs an analyzer thread that fills a contents object against the test thread, which reads the
 * same object and appends its data to one CSV file again and again. An atomic flag, set after the
 * last change, ends the reading loop. The thread is then joined, and the rows in the file show
 * whether data was lost, repeated or mixed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qtx2gui/platform/archive/CArchive.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/docfmt/StdTrueCSVContentFormat.h"
#include "qtx2gui/source/docfmt/SweepTrueCSVContentFormat.h"
#include "qtxdocs/DisplayTestUtil.h"
#include "qtxdocs/DocsTestUtil.h"

namespace {

// Splits at LF and leaves the CR of a CR LF pair on the line, which is why the tracking rows below
// are compared with a trailing CR.
std::vector<std::string> lines(const std::string& bytes)
{
    std::vector<std::string> out;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        out.push_back(line);
    }
    return out;
}

}  // namespace

// The analyzer adds datasets while the UI thread reads samples and auto-saves: every dataset is written
// exactly once, in order.
TEST(ContentsThreads, TrackingStoresLoseAndRepeatNothing)
{
    constexpr int N = 3000;
    TempDir dir;
    const std::string path = dir.file("trk.csv");
    StdDocContents contents;
    StdCfgObj cfg;
    StdFundamental f;
    f.Freq = 13560000;
    cfg.setFundamentals(&f, 1);
    contents.setStdCfg(cfg);

    std::atomic<bool> done{false};
    std::thread analyzer([&] {
        StdDataset ds(1);
        for (int i = 0; i < N; ++i) {
            ds.clear();
            StdRecord r{};
            r.fundamental = 1;
            r.harmonic = 1;
            r.state = 1;
            r.voltage = 1.0f;
            r.current = 1.0f;
            ds.addRecord(&r);
            ds.setStep(static_cast<uint16_t>(i));
            ds.setTimeVal(TimeVal{1000 + i, 0});
            contents.addDataset(ds);
        }
        done.store(true);
    });
    const int columns[] = {0};
    TimeVal start{};
    StdDataset sample(1);
    // Each pass opens the file anew and appends to it. The start time goes into the format and
    // comes back out, so the next pass goes on with the value this one left.
    auto storeOnce = [&] {
        AppendFd out(path);
        CArchive ar(out.fd(), CArchive::store, 4096, path.c_str());
        StdTrueCSVContentFormat fmt(&contents, &ar, columns, 1);
        fmt.setStartTime(start.tv_sec, start.tv_usec);
        fmt.store(false);
        start = fmt.getStartTime();
        ar.Close();
    };
    while (!done.load()) {
        storeOnce();
        contents.getDatasetBySample(sample, contents.getNumSamples());
    }
    analyzer.join();
    // Datasets added after the last pass of the loop may still be pooled; this store, made after
    // the join, writes them.
    storeOnce();

    const std::vector<std::string> rows = lines(readBytes(path));
    // The row count shows a loss, the numbering a repeat or a wrong order.
    ASSERT_EQ(static_cast<size_t>(N), rows.size());
    for (int i = 0; i < N; ++i) {
        ASSERT_EQ(std::to_string(i) + ",\r", rows[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(0, contents.getNumPooled());
}

// The analyzer replaces sweeps while the UI thread refreshes and auto-saves: no copy is half filled.
TEST(ContentsThreads, SweepReadersNeverSeeAHalfFilledSweep)
{
    constexpr int POINTS = 8;
    constexpr int SWEEPS = 400;
    TempDir dir;
    const std::string path = dir.file("sweep.csv");
    SweepDocContents contents;
    SweepCfgObj cfg;
    makeSweepCfg(cfg, POINTS);
    // Averaging is off, so displayed voltages are those of one sweep and can be compared exactly.
    contents.setConfig(cfg, avgOpts(false, 0));

    std::atomic<bool> done{false};
    std::thread analyzer([&] {
        for (int k = 0; k < SWEEPS; ++k) {
            const auto a = makeSweepDataset(k, 0, POINTS / 2);
            const auto b = makeSweepDataset(k, POINTS / 2, POINTS / 2);
            const SweepDataset* list[] = {a.get(), b.get()};
            // Both halves, points 0 to 3 and 4 to 7, go in with one call, so a reader may see the
            // old sweep or the new one but not four points.
            contents.replaceSweep(list, 2, k);
        }
        done.store(true);
    });
    int refreshes = 0;
    // The second condition forces one pass even when the analyzer finishes first.
    while (!done.load() || refreshes == 0) {
        SweepDispData data;
        contents.getDispData(data);
        if (data.getNumPoints() != 0) {
            ASSERT_EQ(POINTS, data.getNumPoints());
            for (int i = 1; i < POINTS; ++i) {
                ASSERT_EQ(data.getPoint(0).voltage, data.getPoint(i).voltage);
            }
            // Sweep k has the voltage 10 x (k + 1) and the elapsed time k, so sweep 4 must show
            // 50. This catches a time taken from another sweep than the points.
            ASSERT_DOUBLE_EQ(data.getPoint(0).voltage, 10.0 * (data.getElapsedMs() + 1));
        }
        AppendFd out(path);
        CArchive ar(out.fd(), CArchive::store, 4096, path.c_str());
        SweepTrueCSVContentFormat fmt(&contents, &ar);
        fmt.store(false);
        ar.Close();
        ++refreshes;
    }
    analyzer.join();

    // Every stored block is a column header and either no rows or a whole sweep.
    const std::vector<std::string> all = lines(readBytes(path));
    size_t i = 0;
    while (i < all.size()) {
        ASSERT_EQ(SweepTrueCSVContentFormat::columnHeader(), all[i] + "\n");
        size_t rows = 0;
        std::set<std::string> voltages;
        // Steps past the header, then counts rows up to the next header, which starts with
        // "AttnV".
        for (++i; i < all.size() && all[i].rfind("AttnV", 0) != 0; ++i, ++rows) {
            std::istringstream fields(all[i]);
            std::string field;
            for (int k = 0; k < 4; ++k) {
                std::getline(fields, field, ',');
            }
            voltages.insert(field);  // the RMS voltage, the same for every point of one sweep
        }
        ASSERT_TRUE(rows == 0 || rows == static_cast<size_t>(POINTS)) << rows;
        ASSERT_LE(voltages.size(), 1u);
    }
}
