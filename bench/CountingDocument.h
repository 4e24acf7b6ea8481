// A document for the benchmarks of the acquisition road: counts the tracking datasets that reach it and
// the range of the host's sequence numbers among them; everything else it is told is dropped.
#pragma once

#include <atomic>
#include <cstdint>

#include "BenchHost.h"
#include "SilentDocument.h"

namespace benchhost {

class CountingDocument : public SilentDocument {
public:
    void addTrkDataset(StdDataset& ds, int, int) override
    {
        const uint32_t seq = sequenceOf(ds);
        if (count_.fetch_add(1) == 0)
            first_ = seq;
        last_ = seq;
    }

    void reset()
    {
        count_ = 0;
        first_ = 0;
        last_ = 0;
    }
    uint64_t count() const { return count_.load(); }
    // The datasets the host produced from the first to the last one counted.
    uint64_t produced() const { return count_.load() == 0 ? 0 : last_.load() - first_.load() + 1; }

private:
    std::atomic<uint64_t> count_{0};
    std::atomic<uint32_t> first_{0};
    std::atomic<uint32_t> last_{0};
};

}  // namespace benchhost
