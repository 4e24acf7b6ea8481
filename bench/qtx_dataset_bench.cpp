// The tracking dataset's path from the receiver to the analyzer: decode the packet form into the scanner's
// dataset, put its image into the pool, get it out into the analyzer's dataset (fromRaw). Reported in ns
// per record, with the cost of plain memcpy calls over the same bytes (packet, image in, image out) and
// the ratio of the two.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdDataset.h"

namespace {

constexpr int CAPACITY = 255;  // the scanner's and the analyzer's datasets
constexpr int POOL_SLOTS = 64;

std::vector<uint8_t> makePacket(int n)
{
    StdDataset src(static_cast<uint16_t>(n));
    src.setStatus(0x1234);
    for (int i = 0; i < n; ++i) {
        StdRecord rec{};
        rec.fundamental = static_cast<uint8_t>(i / 44 + 1);
        rec.harmonic = static_cast<uint8_t>(i % 5 + 1);
        rec.state = static_cast<uint8_t>(i % 4 + 1);
        rec.frequency = 13560000u * rec.harmonic;
        rec.voltage = 1.5f + static_cast<float>(i);
        rec.current = 0.25f * static_cast<float>(i);
        rec.phase = 0.01f * static_cast<float>(i);
        src.addRecord(&rec);
    }
    std::vector<uint8_t> pkt(static_cast<size_t>(src.size()));
    src.serialize(pkt.data(), static_cast<int>(pkt.size()));
    return pkt;
}

// Nanoseconds per iteration of three memcpy calls over the bytes the dataset path moves.
double memcpyNs(const std::vector<uint8_t>& pkt, int imageSize, int iterations)
{
    std::vector<uint8_t> pktCopy(pkt.size());
    std::vector<uint8_t> image(static_cast<size_t>(imageSize), 1);
    std::vector<uint8_t> slot(static_cast<size_t>(imageSize));
    std::vector<uint8_t> out(static_cast<size_t>(imageSize));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i) {
        std::memcpy(pktCopy.data(), pkt.data(), pkt.size());
        benchmark::DoNotOptimize(pktCopy.data());
        std::memcpy(slot.data(), image.data(), image.size());
        benchmark::DoNotOptimize(slot.data());
        std::memcpy(out.data(), slot.data(), slot.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / iterations;
}

void BM_TrackingDecodeThroughPool(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<uint8_t> pkt = makePacket(n);
    StdDataset scanned(CAPACITY);
    StdDataset analyzed(CAPACITY);
    QTXDataPool pool;
    pool.allocate(POOL_SLOTS, StdDataset::calcSize(CAPACITY));

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (scanned.deserialize(pkt.data(), static_cast<int>(pkt.size())) <= 0 || !pool.put(&scanned) ||
            !pool.get(&analyzed)) {
            state.SkipWithError("dataset refused");
            break;
        }
        benchmark::DoNotOptimize(analyzed.getRecordPtr());
    }
    const double pathNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    const double copyNs = memcpyNs(pkt, StdDataset::calcSize(n), static_cast<int>(state.iterations()));

    state.counters["ns_per_record"] = pathNs / n;
    state.counters["memcpy_ns_per_record"] = copyNs / n;
    state.counters["ratio_to_memcpy"] = copyNs > 0 ? pathNs / copyNs : 0.0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(pkt.size() + 2 * StdDataset::calcSize(n)));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}

}  // namespace

BENCHMARK(BM_TrackingDecodeThroughPool)->Arg(12)->Arg(48)->Arg(255);
