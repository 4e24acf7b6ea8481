// Loading and saving a TriggerOpts record (30 values of one section) on a registry of about 2,000 values, set
// beside reading and writing the same file once. The counter "x_file" is the cost of one record load or save
// in units of one plain read (loads) or one durable write (saves) of the whole file.

#include "RegistryBenchFile.h"

#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegistryStore.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "support/RecordsProfile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

namespace {

// The benchmarks' registry file with a saved TriggerOpts record (its own 30 values) among the 1,980.
class Fixture : public BenchRegistry {
public:
    Fixture() : BenchRegistry("optsbench")
    {
        recordsprofile::set(&profile());
        TriggerOpts opts;
        parseStepList(opts.getStepTrigger(), "1-5;7;20-40");
        opts.getThreshCond(0).setEnabled(true);
        opts.getThreshCond(0).setLevel(2.5f);
        if (!opts.save()) {
            recordsprofile::set(nullptr);
            throw std::runtime_error("cannot save the record");
        }
    }
    ~Fixture() { recordsprofile::set(nullptr); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
};

// Loading the record while nobody changes the file.
void BM_TriggerOptsLoad(benchmark::State& state)
{
    Fixture fixture;
    TriggerOpts opts;
    opts.load();
    const double base = plainReadSeconds(fixture.path());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        opts.load();
        benchmark::DoNotOptimize(opts.getStepTrigger().getNumSteps());
    }
    report(state, secondsSince(start), base);
}
BENCHMARK(BM_TriggerOptsLoad)->Unit(benchmark::kMicrosecond);

// Loading the record after another instance changed the file: one re-read and parse of the whole file.
void BM_TriggerOptsLoadAfterOtherWrite(benchmark::State& state)
{
    Fixture fixture;
    RegistryStore other(fixture.path());
    AppProfile otherProfile(other);
    TriggerOpts opts;
    const double base = plainReadSeconds(fixture.path());
    double loop = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        otherProfile.writeProfileInt("0\\Section1", "Value0", ++n);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        opts.load();
        loop += secondsSince(start);
    }
    report(state, loop, base);
}
BENCHMARK(BM_TriggerOptsLoadAfterOtherWrite)->Unit(benchmark::kMicrosecond);

// Saving the record: one transaction, one durable write of the file.
void BM_TriggerOptsSave(benchmark::State& state)
{
    Fixture fixture;
    TriggerOpts opts;
    opts.load();
    const double base = plainWriteSeconds(fixture.dir(), readFile(fixture.path()));
    int round = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        opts.setPreTrigWin(++round);
        if (!opts.save()) {
            state.SkipWithError("save failed");
            break;
        }
    }
    report(state, secondsSince(start), base);
}
BENCHMARK(BM_TriggerOptsSave)->Unit(benchmark::kMillisecond);

}  // namespace
