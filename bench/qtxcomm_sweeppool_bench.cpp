// The analyzer's segment pool through the longest sweep the receiver allows (0.3 to 253 MHz in 60 Hz steps:
// 4,211,667 points in 14,039 segments), with the scanner's pool factor of 512. One iteration:
//   1. a tracking configuration (setStdCfg): the baseline of time and resident memory;
//   2. setupSweep for the longest sweep;
//   3. its 14,039 segments added as the scanner adds them; the document checks every point of the sweep
//      it is handed (each segment's frequencies follow on from the last);
//   4. the end of the sweep's scan (stopAndWait), then a tracking configuration again.
// Counters:
//   saved_ratio        points the document was handed whole / points of the sweep (the aim is 1);
//   setup_ms           setupSweep, ms (it runs under the analyzer's lock);
//   setup_rss_mb       resident memory that setupSweep added, MB (the aim: next to nothing);
//   sweep_rss_mb       resident memory the full sweep added, MB (what the sweep uses);
//   ended_rss_mb       resident memory above the tracking level after the sweep ended, MB (aim < 10);
//   tracking_ms        a tracking configuration after the sweep, ms (aim < 5);
//   tracking_ratio     that time / the baseline tracking configuration's before the sweep.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/SweepDataset.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"

#include "SilentDocument.h"

namespace {

using Clock = std::chrono::steady_clock;

double residentMb()
{
    long pages = 0;
    long resident = 0;
    if (FILE* p_file = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(p_file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(p_file);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

SweepCfgObj longestSweep()
{
    SweepCfgAttr a{};
    a.start = SWEEP_MIN_FREQ;
    a.stop = SWEEP_MAX_FREQ;
    a.step = SWEEP_MIN_STEP;
    a.stepMode = e_qtxStepModeLinear;
    return SweepCfgObj(a);
}

StdCfgObj trackingConfig()
{
    StdCfgAttr a{};
    StdCfgObj defaults;
    defaults.getAttr(a);
    a.NumFundamentals = 1;
    a.Fundamentals[0].Freq = 13560000;
    a.Fundamentals[0].HarmSel = 0x1F;
    StdCfgObj cfg;
    cfg.setAttr(a);
    return cfg;
}

// Checks the sweep it is handed point by point: every frequency one step above the one before.
class SweepCheckingDocument : public benchhost::SilentDocument {
public:
    void storeSweep(QTXDataPool& pool) override
    {
        SweepDataset ds(static_cast<uint16_t>(SWEEP_SEGMENT_POINTS));
        uint32_t next = SWEEP_MIN_FREQ;
        uint64_t whole = 0;
        for (int i = 0; i < pool.getCount(); ++i) {
            if (!pool.peek(&ds, i))
                break;
            for (int k = 0; k < ds.getCount(); ++k) {
                const DsPoint* p_point = ds.getPoint(k);
                if (p_point == nullptr || p_point->x != next)
                    return;
                next += SWEEP_MIN_STEP;
                ++whole;
            }
        }
        points = whole;
    }

    uint64_t points = 0;
};

// Adds the sweep's segments as the scanner does: first and last flagged, each with its frequencies.
void runSweep(AnalyzerThread& analyzer, SweepCfgObj& cfg)
{
    const int segments = cfg.getNumSegments();
    const int64_t total = cfg.getNumSweepPts();
    SweepDataset ds(static_cast<uint16_t>(SWEEP_SEGMENT_POINTS));
    for (int i = 0; i < segments; ++i) {
        const int64_t first = static_cast<int64_t>(i) * SWEEP_SEGMENT_POINTS;
        const int64_t count = std::min<int64_t>(SWEEP_SEGMENT_POINTS, total - first);
        ds.clear();
        for (int64_t k = 0; k < count; ++k) {
            DsPoint p{};
            p.x = SWEEP_MIN_FREQ + static_cast<uint32_t>(first + k) * SWEEP_MIN_STEP;
            p.value1 = 1.0f;
            ds.addPoint(&p);
        }
        ds.setInfoByteA(static_cast<uint8_t>(i));
        ds.setInfoByteB(static_cast<uint8_t>(segments));
        ds.setEndByte(static_cast<uint8_t>((i == 0 ? 1 : 0) | (i == segments - 1 ? 2 : 0)));
        analyzer.addSweepDataset(ds);
    }
}

void BM_LongestSweepThroughTheAnalyzerPool(benchmark::State& state)
{
    // A registry of its own (the analyzer reads the file options at each configuration).
    const std::string registry = "/tmp/qtxcomm_sweeppool_bench-" + std::to_string(::getpid()) + ".reg";
    ::setenv("QTX2_REGISTRY", registry.c_str(), 1);
    SweepCheckingDocument doc;
    SweepCfgObj sweep = longestSweep();
    StdCfgObj tracking = trackingConfig();
    double savedRatio = 0, setupMs = 0, setupRss = 0, sweepRss = 0, endedRss = 0, trackingMs = 0;
    double trackingRatio = 0;
    for (auto _ : state) {
        auto p_analyzer = std::make_unique<AnalyzerThread>(512);
        p_analyzer->setStdCfg(tracking);  // the first one touches the tracking buffer
        Clock::time_point t = Clock::now();
        p_analyzer->setStdCfg(tracking);
        const double baselineMs = msSince(t);
        const double trackingLevel = residentMb();

        t = Clock::now();
        p_analyzer->setupSweep(sweep, &doc);
        setupMs = msSince(t);
        setupRss = residentMb() - trackingLevel;
        doc.points = 0;
        runSweep(*p_analyzer, sweep);
        sweepRss = residentMb() - trackingLevel;
        savedRatio = static_cast<double>(doc.points) / sweep.getNumSweepPts();

        p_analyzer->stopAndWait(2000, false);
        t = Clock::now();
        p_analyzer->setStdCfg(tracking);
        trackingMs = msSince(t);
        endedRss = residentMb() - trackingLevel;
        trackingRatio = baselineMs > 0 ? trackingMs / baselineMs : 0;
    }
    state.counters["saved_ratio"] = savedRatio;
    state.counters["setup_ms"] = setupMs;
    state.counters["setup_rss_mb"] = setupRss;
    state.counters["sweep_rss_mb"] = sweepRss;
    state.counters["ended_rss_mb"] = endedRss;
    state.counters["tracking_ms"] = trackingMs;
    state.counters["tracking_ratio"] = trackingRatio;
    std::printf(
        "longest sweep: saved %.3f of %u points; setupSweep %.2f ms, +%.1f MB; the sweep +%.1f MB; after "
        "it ended %+.1f MB of the tracking level; tracking configuration %.2f ms (%.2f x the one before "
        "the sweep)\n",
        savedRatio, sweep.getNumSweepPts(), setupMs, setupRss, sweepRss, endedRss, trackingMs, trackingRatio);
}
BENCHMARK(BM_LongestSweepThroughTheAnalyzerPool)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
