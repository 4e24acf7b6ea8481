/*
 * Prepares, smooths and peak-holds one trace. setupTrace builds the series and a hold buffer of
 * equal length, and a refresh then smooths the series before the locator searches it.
 * updatePeakPoints relies on the positions from the last locate, so it needs the same points that
 * were searched.
 */
#include "qtx2gui/source/spectral/TraceSubset.h"

#include <algorithm>
#include <thread>

#include "qtx2gui/source/graph/PEAssert.h"
#include "qtx2gui/source/graph/QuantityNames.h"

TraceSubset::~TraceSubset() = default;

void TraceSubset::setupTrace(int n, int units)
{
    subsets_.clear();
    units_ = units;
    numPoints_ = n;
    subsets_.addSubset(isQuantityCode(units) ? QUANTITY_TITLES[units] : "", numPoints_, units, 0, 0, 1);
    sizePeakPoints(numPoints_);
}

void TraceSubset::smooth(PESubset* p_subset)
{
    if (!p_subset || !smoothing_.isEnabled()) {
        return;
    }
    PEPointBuffer& points = p_subset->getPoints();
    const int n = points.getCount();
    for (int pass = 0; pass < smoothing_.getNumPasses(); ++pass) {
        for (int i = 0; i < n; ++i) {
            PEPoint p = points.get(i);
            // Writing in place lets earlier results feed later ones: with WinSize 1, the values 0,
            // 9, 0, 0 give 3 at position 1, then (3 + 0 + 0) / 3 = 1 at position 2.
            p.y = static_cast<float>(smoothPoint(points, i));
            points.set(i, p);
        }
        std::this_thread::yield();
    }
}

double TraceSubset::smoothPoint(const PEPointBuffer& points, int i)
{
    const int n = points.getCount();
    if (i < 0 || i >= n) {
        return 0.0;
    }
    // The window shrinks evenly near the ends: with 10 points and WinSize 5, position 2 averages
    // positions 0 to 4, and both end points keep their value.
    const int h = std::max(0, std::min({smoothing_.getWinSize(), i, n - 1 - i}));
    double sum = 0.0;
    for (int k = i - h; k <= i + h; ++k) {
        sum += points.get(k).y;
    }
    return sum / (2 * h + 1);
}

void TraceSubset::updatePeakPoints(const PEPointBuffer& points)
{
    for (int i = 0; i < locator_.getNumPeaks(); ++i) {
        const int a = locator_.getPeakIndex(i);
        if (a < 0) {
            continue;
        }
        if (!PE_ASSERT(a < peakPoints_.getCount(), "p_peakPt != 0")) {
            continue;
        }
        const PEPoint p = points.get(a);
        PEPoint q = peakPoints_.get(a);
        // The initial hold points have x 0, so the first peak at a nonzero x replaces the whole
        // point instead of being compared with y 0.
        if (q.x != p.x) {
            q = p;
        } else {
            q.y = std::max(q.y, p.y);
        }
        peakPoints_.set(a, q);
    }
}

void TraceSubset::sizePeakPoints(int n)
{
    peakPoints_.resize(n, PEPoint());
    for (int i = 0; i < n; ++i) {
        // Peaks are held by trace position, so each position needs a point before get and set can
        // address it.
        peakPoints_.push(PEPoint());
    }
}
