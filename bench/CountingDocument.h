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
    void addTrkDataset(unsigned, StdDataset& ds, int, int) override
    {
        // The numbers are set before the count that makes them readable.
        const uint32_t seq = sequenceOf(ds);
        if (count_.load() == 0)
            first_ = seq;
        last_ = seq;
        count_.fetch_add(1);
    }

    void reset()
    {
        count_ = 0;
        first_ = 0;
        last_ = 0;
    }
    uint64_t count() const { return count_.load(); }
    // The datasets the host produced from the first to the last one counted; 0 when none was counted or their
    // numbers are out of order (a figure is not computed from it then).
    uint64_t produced() const
    {
        if (count_.load() == 0)
            return 0;
        const uint32_t first = first_.load();
        const uint32_t last = last_.load();
        return first == 0 || last < first ? 0 : static_cast<uint64_t>(last - first) + 1;
    }

private:
    std::atomic<uint64_t> count_{0};
    std::atomic<uint32_t> first_{0};
    std::atomic<uint32_t> last_{0};
};

}  // namespace benchhost
