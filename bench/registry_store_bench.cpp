// Loading and saving one option record (about 30 values of one section) on a registry of 2,000 values,
// set beside reading and writing the same file once. The counter "x_file" is the cost of one record load
// or save in units of one plain read (loads) or one durable write (saves) of the whole file.

#include "RegistryBenchFile.h"

#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegFile.h"
#include "qtx2gui/platform/registry/RegistryStore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int VALUES_PER_SECTION = BenchRegistry::VALUES_PER_SECTION;  // plus a few of the record's own
const char* const RECORD = "0\\Section0";

std::string valueName(int i)
{
    return BenchRegistry::valueName(i);
}

class Fixture : public BenchRegistry {
public:
    Fixture() : BenchRegistry("regbench") {}

    void loadRecord()
    {
        for (int v = 0; v < VALUES_PER_SECTION; ++v) {
            if (v % 2 == 0) {
                benchmark::DoNotOptimize(profile().getProfileInt(RECORD, valueName(v), 0));
            } else {
                benchmark::DoNotOptimize(profile().getProfileString(RECORD, valueName(v)));
            }
        }
    }
};

// Loading a record while nobody changes the file: 30 values from the parsed copy.
void BM_LoadRecordUnchanged(benchmark::State& state)
{
    Fixture fixture;
    fixture.loadRecord();
    const double base = plainReadSeconds(fixture.path());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        fixture.loadRecord();
    }
    report(state, secondsSince(start), base);
}
BENCHMARK(BM_LoadRecordUnchanged)->Unit(benchmark::kMicrosecond);

// Loading a record from one copy of its section (RegistryStore::readKey): one stat() for the 30 values.
void BM_LoadRecordSnapshot(benchmark::State& state)
{
    Fixture fixture;
    const std::string key = fixture.profile().sectionKey(RECORD);
    const double base = plainReadSeconds(fixture.path());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::optional<RegKey> section = fixture.store().readKey(key);
        for (int v = 0; v < VALUES_PER_SECTION; ++v) {
            benchmark::DoNotOptimize(section->findValue(valueName(v)));
        }
    }
    report(state, secondsSince(start), base);
}
BENCHMARK(BM_LoadRecordSnapshot)->Unit(benchmark::kMicrosecond);

// Loading a record after another store changed the file: one re-read and parse, then 30 values.
void BM_LoadRecordAfterOtherWrite(benchmark::State& state)
{
    Fixture fixture;
    RegistryStore other(fixture.path());
    AppProfile otherProfile(other);
    const double base = plainReadSeconds(fixture.path());
    double loop = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        otherProfile.writeProfileInt("0\\Section1", "Value0", ++n);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        fixture.loadRecord();
        loop += secondsSince(start);
    }
    report(state, loop, base);
}
BENCHMARK(BM_LoadRecordAfterOtherWrite)->Unit(benchmark::kMicrosecond);

// Saving a record value by value, as the option records do: 30 transactions.
void BM_SaveRecordValueByValue(benchmark::State& state)
{
    Fixture fixture;
    const double base = plainWriteSeconds(fixture.dir(), readFile(fixture.path()));
    int round = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++round;
        for (int v = 0; v < VALUES_PER_SECTION; ++v) {
            if (v % 2 == 0) {
                fixture.profile().writeProfileInt(RECORD, valueName(v), round + v);
            } else {
                fixture.profile().writeProfileString(RECORD, valueName(v), std::to_string(round) + ".000000");
            }
        }
    }
    report(state, secondsSince(start), base);
}
BENCHMARK(BM_SaveRecordValueByValue)->Unit(benchmark::kMillisecond);

// Saving a record in one transaction (RegistryStore::update).
void BM_SaveRecordInOneUpdate(benchmark::State& state)
{
    Fixture fixture;
    const double base = plainWriteSeconds(fixture.dir(), readFile(fixture.path()));
    const std::string key = fixture.profile().sectionKey(RECORD);
    int round = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++round;
        fixture.store().update([&](RegKey& root) {
            RegKey& section = root.createKey(key);
            for (int v = 0; v < VALUES_PER_SECTION; ++v) {
                section.setValue(valueName(v), RegValue::fromDword(static_cast<unsigned>(round + v)));
            }
            return true;
        });
    }
    report(state, secondsSince(start), base);
}
BENCHMARK(BM_SaveRecordInOneUpdate)->Unit(benchmark::kMillisecond);

// The parse and format of the whole file, the CPU part of every re-read and every write.
void BM_ParseFile(benchmark::State& state)
{
    Fixture fixture;
    const std::string bytes = readFile(fixture.path());
    for (auto _ : state) {
        RegKey root;
        std::vector<std::string> errors;
        RegFile::load(bytes, root, errors);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseFile)->Unit(benchmark::kMicrosecond);

void BM_FormatFile(benchmark::State& state)
{
    Fixture fixture;
    RegKey root;
    RegFile::apply(RegFile::parse(readFile(fixture.path())).entries, root);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RegFile::formatAll(root));
    }
}
BENCHMARK(BM_FormatFile)->Unit(benchmark::kMicrosecond);

}  // namespace
