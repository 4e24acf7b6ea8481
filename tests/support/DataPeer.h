// What the tests and benchmarks read of the capture contents, the display data and the graphs that the
// program keeps to itself: each class names this peer its friend.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/graph/PEAnnotationList.h"
#include "qtx2gui/source/graph/PEGraph.h"
#include "qtx2gui/source/graph/PEMarkerGraph.h"
#include "qtx2gui/source/graph/PEPointBuffer.h"
#include "qtx2gui/source/spectral/SweepAvgSet.h"
#include "qtx2gui/source/spectral/TraceSubset.h"
#include "qtx2gui/source/timedomain/TdDispData.h"

struct DataPeer {
    // How many datasets the trims took from the front since the start.
    static uint32_t getNumRemoved(const StdDocContents& contents) { return contents.numRemoved_.load(); }
    // The ring of recent sweeps that averaging draws on.
    static const SweepAvgSet& getAvgSet(const SweepDocContents& contents) { return contents.avgSet_; }
    // The peak hold: one point per trace position.
    static const PEPointBuffer& getPeakPoints(const TraceSubset& subset) { return subset.peakPoints_; }
    // Takes over the smoothing options that smooth and smoothPoint apply.
    static void setSmoothing(TraceSubset& subset, const SmoothingOpts& opts) { subset.smoothing_.copy(opts); }
    // The point most recently built.
    static const TdPoint& getLastPoint(const TdDispData& data) { return data.lastPoint_; }
    // The stored property block (none before the first store).
    static const std::optional<std::vector<std::uint8_t>>& getStoredProps(const PEGraph& graph)
    {
        return graph.hProps_;
    }
    // Whether the next update builds or plots: set by invalidate, cleared by update.
    static bool isDirty(const PEGraph& graph) { return graph.dirty_; }
    // The annotation list the chart shows: the markers first, then the graph's own labels.
    static const PEGraphAnnotationList& getAnnotations(const PEMarkerGraph& graph) { return graph.gphAnn_; }
};
