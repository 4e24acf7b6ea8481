// The display processing of the data view: the sweep subset's refresh of a 20,000-point sweep (copy from the
// display data, default smoothing, peak search) and the time plot's append of 10 series at the 2 ms data
// rate, each beside a plain copy of the same points measured in the same run. The refresh should stay well
// inside one 60 Hz frame (16.7 ms).
#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/SweepDataset.h"
#include "qtx2gui/source/graph/PETimeGraph.h"
#include "qtx2gui/source/spectral/SweepSubset.h"

namespace {

constexpr int SWEEP_POINTS = 20000;
constexpr int SERIES = 10;
constexpr int PLOT_POINTS = 20000;
// One second of tracking data at the 2 ms data rate, appended in one call.
constexpr int STEPS_PER_APPEND = 500;
constexpr double FRAME_MS = 1000.0 / 60.0;

struct App {
    App()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QApplication>(argc, argv);
    }
    int argc = 1;
    char name[20] = "graph_display_bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
};

void ensureApp()
{
    static App app;
}

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// A noisy sweep with a few peaks, 1 MHz to 200 MHz.
void fillSweep(SweepDispData& data)
{
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0.0, 0.01);
    data.setCapacity(SWEEP_POINTS);
    for (int i = 0; i < SWEEP_POINTS; ++i) {
        DsPoint p{};
        p.x = 1000000u + static_cast<uint32_t>(i) * 10000u;
        const double peak = std::exp(-std::pow((i % 4000 - 2000) / 40.0, 2.0));
        p.value1 = static_cast<float>(0.05 + 3.0 * peak + noise(rng));
        p.value2 = static_cast<float>(0.01 + 0.5 * peak);
        p.value3 = static_cast<float>(10.0 * std::sin(i / 300.0));
        data.addPoint(p);
    }
}

// What the refresh does at its least: the display points turned into trace points.
double plainCopyMs(const SweepDispData& data, std::vector<PEPoint>& out, int runs)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < runs; ++r) {
        out.clear();
        for (int i = 0; i < data.getNumPoints(); ++i) {
            const SweepPoint p = data.getPoint(i);
            out.emplace_back(static_cast<float>(p.x / 1000000.0), static_cast<float>(p.powerDbm));
        }
        benchmark::DoNotOptimize(out.data());
    }
    return msSince(t0) / runs;
}

void BM_SweepSubsetRefresh(benchmark::State& state)
{
    SweepDispData data;
    fillSweep(data);
    SweepCfgObj cfg;
    cfg.setStepMode(e_qtxStepModeLog);
    cfg.setNumPts(SWEEP_POINTS);
    SweepSubset subset;
    subset.setup(cfg, PeakLocatorOpts(), SmoothingOpts(), 9);
    CriticalSection lock;
    std::vector<PEPoint> copy;
    copy.reserve(SWEEP_POINTS);
    const double copyMs = plainCopyMs(data, copy, 20);

    double totalMs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        SweepDispHeader header;
        benchmark::DoNotOptimize(subset.refresh(&data, &lock, header));
        totalMs += msSince(t0);
    }
    const double refreshMs = totalMs / static_cast<double>(state.iterations());
    state.counters["refresh_ms"] = refreshMs;
    state.counters["plain_copy_ms"] = copyMs;
    state.counters["ratio_to_copy"] = refreshMs / copyMs;
    state.counters["frame_share"] = refreshMs / FRAME_MS;
    state.counters["peaks"] = subset.getLocator().getNumPeaks();
}
BENCHMARK(BM_SweepSubsetRefresh)->Unit(benchmark::kMillisecond);

// A second of data for 10 series, x the dataset number from `first`.
void fillBatch(PESubsetList& list, int first)
{
    for (int s = 0; s < SERIES; ++s) {
        PEPointBuffer& pts = list.getSubset(s)->getPoints();
        pts.setCapacity(STEPS_PER_APPEND);
        for (int i = 0; i < STEPS_PER_APPEND; ++i)
            pts.push(PEPoint(static_cast<float>(first + i + 1),
                             static_cast<float>(s + std::sin((first + i) / 50.0))));
    }
}

void BM_TimePlotAppend(benchmark::State& state)
{
    ensureApp();
    PETimeGraph plot("Time Plot (TRK)", ChartRect{0, 0, 1280, 720}, ChartParent{}, 115);
    GraphOpts opts;
    opts.setNumPts(PLOT_POINTS);
    opts.setScroll(true);
    plot.setOpts(opts);
    PESubsetList batch;
    for (int s = 0; s < SERIES; ++s) {
        const std::string title = "Series " + std::to_string(s + 1);
        plot.subsets().addSubset(title, PLOT_POINTS, 4 + s % 2, 13560000, s, 1);
        batch.addSubset(title, STEPS_PER_APPEND, 4 + s % 2, 13560000, s, 1);
    }
    plot.create(ChartRect{0, 0, 1280, 720});

    // The plain copy: the same points into per-series arrays.
    fillBatch(batch, 0);
    std::vector<std::vector<PEPoint>> copy(SERIES);
    constexpr int COPY_RUNS = 50;
    const auto c0 = std::chrono::steady_clock::now();
    for (int r = 0; r < COPY_RUNS; ++r) {
        for (int s = 0; s < SERIES; ++s) {
            copy[static_cast<size_t>(s)].clear();
            const PEPointBuffer& pts = batch.getSubset(s)->getPoints();
            for (int i = 0; i < pts.getCount(); ++i)
                copy[static_cast<size_t>(s)].push_back(pts.get(i));
        }
        benchmark::DoNotOptimize(copy.data());
    }
    const double copyMs = msSince(c0) / COPY_RUNS;

    double totalMs = 0;
    int first = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fillBatch(batch, first);
        first += STEPS_PER_APPEND;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        plot.appendPoints(batch);
        totalMs += msSince(t0);
    }
    const double appendMs = totalMs / static_cast<double>(state.iterations());
    state.counters["append_ms_per_second_of_data"] = appendMs;
    state.counters["plain_copy_ms"] = copyMs;
    state.counters["ratio_to_copy"] = appendMs / copyMs;
    // A 60 Hz frame brings about 8 datasets at 2 ms.
    state.counters["frame_share"] = appendMs * (FRAME_MS / 2.0) / STEPS_PER_APPEND / FRAME_MS;
}
BENCHMARK(BM_TimePlotAppend)->Unit(benchmark::kMillisecond);

}  // namespace
