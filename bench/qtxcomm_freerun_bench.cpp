// A free run against the stand-in host running as a separate process (the qtx2host program), with a
// data update rate and a DisplayDataRate of 2 ms, datasets of 5 and of 48 records. Each iteration runs
// the scan for one second of wall time. Counters, each a ratio to a baseline of the same run:
//   delivered_ratio  datasets that reached the document / datasets the receiver produced in the range
//                    seen (their sequence numbers; the aim is 1: none lost);
//   datasets_per_s   datasets reaching the document per wall second;
//   cpu_share        the client's CPU time (getrusage, user + system) per wall second, as a share of
//                    one core (the aim is well under 0.1).

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "support/ReachabilityCheck.h"
#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/Scanner.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/ui/AcqDocument.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"

#include "BenchHost.h"
#include "CountingDocument.h"

namespace {

using benchhost::CountingDocument;
using benchhost::cpuSeconds;
using benchhost::HostProcess;
using Clock = std::chrono::steady_clock;

// 13.56 MHz with harmonics 1 to 5 (5 records), or three fundamentals in four states with four
// harmonics each (48 records); a dataset every 2 ms.
StdCfgObj config(int records)
{
    StdCfgAttr a{};
    StdCfgObj defaults;
    defaults.getAttr(a);
    const int funds = records == 5 ? 1 : 3;
    a.NumFundamentals = static_cast<uint8_t>(funds);
    for (int i = 0; i < funds; ++i) {
        StdFundamental& f = a.Fundamentals[i];
        const uint32_t hz = 2000000u + 11000000u * static_cast<uint32_t>(i);
        f.Freq = hz;
        f.HarmSel = records == 5 ? 0x1F : 0x0F;
        f.IMF2 = 0;
        f.IMSel = 0;
        f.MeasMode = records == 5 ? 0 : 2;
        f.TrackingMode = 0;
        for (uint32_t& s : f.StateFreq) {
            s = hz;
        }
    }
    a.NumStates = records == 5 ? 1 : 4;
    a.DataUpdateRate = 2;
    StdCfgObj cfg;
    cfg.setAttr(a);
    return cfg;
}

void BM_FreeRun(benchmark::State& state)
{
    static HostProcess host;
    if (host.port() <= 0) {
        state.SkipWithError("the host program did not start");
        return;
    }
    static const std::string registry = [] {
        std::string path = "/tmp/qtxcomm_freerun_bench-" + std::to_string(::getpid()) + ".reg";
        ::setenv("QTX2_REGISTRY", path.c_str(), 1);
        return path;
    }();
    setReachabilityCheck([](const char*) { return 0; });
    QTXMngr* mngr = QTXMngr::getInstance();
    mngr->connectSocket("127.0.0.1", host.port());
    FreeRunOpts opts;
    opts.setDisplayDataRate(2);
    opts.setContinuousScan(true);
    opts.save();
    StdCfgObj cfg = config(static_cast<int>(state.range(0)));
    CountingDocument doc;
    uint64_t delivered = 0;
    uint64_t produced = 0;
    double wall = 0;
    double cpu = 0;
    for (auto _ : state) {
        doc.reset();
        mngr->getScanner()->configStdTracking(opts, cfg, &doc);
        const double cpu0 = cpuSeconds();
        const auto t0 = Clock::now();
        mngr->getScanner()->startScan(e_smodeFree);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        mngr->getScanner()->stopScan(5000);
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        cpu += cpuSeconds() - cpu0;
        delivered += doc.count();
        produced += doc.produced();
    }
    mngr->disconnect();
    state.counters["records"] = static_cast<double>(cfg.getNumRecords());
    state.counters["delivered_ratio"] =
        produced > 0 ? static_cast<double>(delivered) / static_cast<double>(produced) : 0;
    state.counters["datasets_per_s"] = wall > 0 ? static_cast<double>(delivered) / wall : 0;
    state.counters["cpu_share"] = wall > 0 ? cpu / wall : 0;
}

BENCHMARK(BM_FreeRun)->Arg(5)->Arg(48)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
