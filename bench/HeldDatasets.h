// What a capture's tracking contents took against what the host produced, for the benchmarks' figures.
#pragma once

#include <cstdint>
#include <optional>

#include "qtx/source/StdDataset.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "support/DataPeer.h"

namespace benchheld {

// The host's sequence number of a tracking dataset (receiver words 1 and 2), 0 for an unnumbered one.
inline uint32_t sequenceNumber(const StdDataset& ds)
{
    const StdHeader header = ds.getHeader();
    return static_cast<uint32_t>(header.words[1]) | (static_cast<uint32_t>(header.words[2]) << 16);
}

struct HeldCount {
    uint64_t received = 0;  // the datasets the contents took: those trimmed off the front and those held
    uint64_t produced = 0;  // the host's datasets from the first the contents took to the newest held
    uint64_t held = 0;
};

// One view of the contents while the analyzer adds to them: the count trimmed off the front, the datasets held
// and the sequence numbers of the first and last of them, read again when a trim moved them meanwhile. Empty
// when no such view was had (nothing held, unnumbered datasets, numbers out of order): a figure is computed
// from what was measured or not given.
inline std::optional<HeldCount> heldCount(StdDocContents& contents)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const uint32_t removed = DataPeer::getNumRemoved(contents);
        const int n = contents.getNumDatasets();
        StdDataset first(255);
        StdDataset last(255);
        if (n < 1 || contents.getDataset(first, 0) != 1 || contents.getDataset(last, n - 1) != 1)
            return std::nullopt;
        if (DataPeer::getNumRemoved(contents) != removed)
            continue;
        const uint32_t from = sequenceNumber(first);
        const uint32_t to = sequenceNumber(last);
        if (from == 0 || to < from || static_cast<uint64_t>(to - from) + 1 < static_cast<uint64_t>(n))
            return std::nullopt;
        HeldCount count;
        count.held = static_cast<uint64_t>(n);
        count.received = static_cast<uint64_t>(removed) + count.held;
        count.produced = static_cast<uint64_t>(to - from) + 1 + removed;
        return count;
    }
    return std::nullopt;
}

}  // namespace benchheld
