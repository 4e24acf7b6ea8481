// The tracking auto-save, which runs on the UI thread: 10,000 pooled datasets of 48 records written with
// the default columns into a file through the archive, beside writing the same bytes with one write. The
// ratio of the two is the export's cost over the disk's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "qtx2gui/platform/archive/CArchive.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/docfmt/StdTrueCSVContentFormat.h"

namespace {

// With the 48 records each dataset carries, one export covers 480,000 records.
constexpr int DATASETS = 10000;
constexpr int FUNDAMENTALS = 3;
constexpr int HARMONICS = 4;
constexpr int STATES = 4;  // 3 x 4 x 4 = 48 records

// The tracking configuration has to match what makeDataset fills in: three fundamentals at 2,
// 13.56 and 25.12 MHz, four low bits set in HarmSel for the four harmonics, and four states.
void makeCfg(StdCfgObj& cfg)
{
    StdFundamental funds[FUNDAMENTALS];
    for (int u = 0; u < FUNDAMENTALS; ++u) {
        funds[u].Freq = 2000000u + 11560000u * static_cast<uint32_t>(u);
        funds[u].HarmSel = 0xF;
        funds[u].MeasMode = 2;
    }
    cfg.setFundamentals(funds, FUNDAMENTALS);
    cfg.setNumStates(STATES);
}

// Fills dataset k with one record for each combination of fundamental, harmonic and state, the
// state changing fastest. The values depend only on k and the loop indices, so repeated runs
// export the same data.
void makeDataset(StdDataset& ds, int k)
{
    ds.allocate(FUNDAMENTALS * HARMONICS * STATES, true);
    ds.clear();
    for (int u = 1; u <= FUNDAMENTALS; ++u) {
        for (int h = 1; h <= HARMONICS; ++h) {
            for (int s = 1; s <= STATES; ++s) {
                StdRecord r{};
                r.fundamental = static_cast<uint8_t>(u);
                r.harmonic = static_cast<uint8_t>(h);
                r.state = static_cast<uint8_t>(s);
                r.attnV = 6;
                r.attnI = 12;
                r.frequency = 13560000u * static_cast<uint32_t>(h);
                // The voltage moves with k so that neighbouring datasets don't print the same
                // text: k = 250 and h = 2 give 50 + 0.5 + 2 = 52.5.
                r.voltage = 50.0f + 0.01f * static_cast<float>(k % 100) + static_cast<float>(h);
                r.current = 1.0f + 0.001f * static_cast<float>(s);
                r.phase = 0.1f * static_cast<float>(h) - 0.05f * static_cast<float>(s);
                ds.addRecord(&r);
            }
        }
    }
    // The largest k is 9,999, which fits the 16-bit step without wrapping.
    ds.setStep(static_cast<uint16_t>(k));
    ds.setTimestamp(MCT_Timestamp{20210420, 153007, static_cast<uint32_t>(k % 1000) * 1000});
    // Datasets are spaced 10 ms apart, 100 to the second: k = 250 lands 2 seconds after the base
    // with 500,000 microseconds.
    ds.setTimeVal(TimeVal{1618932607 + k / 100, (k % 100) * 10000});
}

std::string tempPath(const char* name)
{
    // An unset or empty TMPDIR falls back to /tmp. The process id at the end of the name keeps two
    // runs at the same time from writing to one file.
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/" + name +
           std::to_string(::getpid());
}

double secondsSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void BM_TrackingAutoSave(benchmark::State& state)
{
    StdDocContents contents;
    StdCfgObj cfg;
    makeCfg(cfg);
    contents.setStdCfg(cfg);
    // The datasets are built once, before the loop, so the cost of making them stays out of both
    // timings.
    std::vector<StdDataset> datasets(DATASETS);
    for (int k = 0; k < DATASETS; ++k) {
        makeDataset(datasets[static_cast<size_t>(k)], k);
    }
    const std::string path = tempPath("qtxdocs_autosave_");
    const std::string plainPath = tempPath("qtxdocs_plain_");
    double exportSeconds = 0;
    double plainSeconds = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The pool is refilled and the last export removed while timing is paused. The open below
        // has no O_TRUNC, so without the unlink the tail of a longer earlier file would survive
        // and be counted as exported.
        for (const StdDataset& ds : datasets) {
            contents.putToPool(ds);
        }
        ::unlink(path.c_str());
        state.ResumeTiming();

        // The benchmark's own timer covers the export and the plain write together; these separate
        // clock readings are what split the two for the counters.
        auto t = std::chrono::steady_clock::now();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        {
            // The inner scope ends the formatter and the archive before their descriptor is
            // closed. Close comes inside the timed part, so finishing the archive counts as export
            // cost.
            CArchive ar(fd, CArchive::store, CArchive::DEFAULT_BUFFER_SIZE, path.c_str());
            StdTrueCSVContentFormat fmt(&contents, &ar);
            fmt.store(false);
            ar.Close();
        }
        ::close(fd);
        exportSeconds += secondsSince(t);

        state.PauseTiming();
        // The export is read back, untimed, so that the plain write gets exactly the same bytes.
        // If the file can't be opened, the string stays empty and the check after the loop reports
        // it.
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::string written;
        if (f != nullptr) {
            char buf[65536];
            size_t n = 0;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
                written.append(buf, n);
            }
            std::fclose(f);
        }
        bytes = written.size();
        ::unlink(plainPath.c_str());
        state.ResumeTiming();

        t = std::chrono::steady_clock::now();
        const int pfd = ::open(plainPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const ssize_t w = ::write(pfd, written.data(), written.size());
        benchmark::DoNotOptimize(w);
        ::close(pfd);
        plainSeconds += secondsSince(t);
    }
    ::unlink(path.c_str());
    ::unlink(plainPath.c_str());
    // Guards the division below and keeps an empty export from being reported as a fast one. The
    // byte count is that of the last iteration.
    if (bytes == 0 || plainSeconds <= 0) {
        state.SkipWithError("nothing written");
        return;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["export_ms"] = 1000.0 * exportSeconds / static_cast<double>(state.iterations());
    state.counters["one_write_ms"] = 1000.0 * plainSeconds / static_cast<double>(state.iterations());
    // Both sums cover the same iterations, so their quotient needs no division by the count.
    state.counters["ratio"] = exportSeconds / plainSeconds;
}

}  // namespace

BENCHMARK(BM_TrackingAutoSave)->Unit(benchmark::kMillisecond)->Iterations(3);
