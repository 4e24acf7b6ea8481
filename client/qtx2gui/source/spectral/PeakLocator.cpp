/*
 * Finds peaks in one pass over a trace, then orders them by height. locate resets the state and
 * feeds each point in order to step, which tracks the highest and lowest point since the last turn
 * and records a peak once the trace has fallen far enough. The full list is kept and sorted;
 * NumPeaks limits it only when results are read.
 */
#include "qtx2gui/source/spectral/PeakLocator.h"

#include <algorithm>

#include "qtx/source/QuantityMath.h"
#include "qtx2gui/source/graph/PEPointBuffer.h"

namespace {

constexpr int UNITS_DBM = 9;

}  // namespace

double PeakLocator::convert(double y, int units)
{
    return units == UNITS_DBM ? y : wattsToDbm(y);
}

void PeakLocator::setOpts(const PeakLocatorOpts& opts)
{
    opts_.copy(opts);
    // Peaks found with the old threshold are dropped, so nothing is reported until the next
    // locate.
    reset();
}

void PeakLocator::reset()
{
    maxPeak_ = Peak{};
    minPeak_ = Peak{};
    first_ = true;
    rising_ = false;
    units_ = DEFAULT_UNITS;
    peaks_.clear();
}

int PeakLocator::locate(const PEPointBuffer& points, int units)
{
    reset();
    units_ = units;
    const int n = points.getCount();
    if (n == 0) {
        return 0;
    }
    // step only takes its starting values from position 0, so a single point would never yield a
    // peak and is reported directly.
    if (n == 1) {
        peaks_.push_back(Peak{0, convert(points.get(0).y, units)});
        return getNumPeaks();
    }
    for (int i = 0; i < n; ++i) {
        step(Peak{i, convert(points.get(i).y, units)}, n);
    }
    // A trace that ends inside a peak (risen, not yet fallen) reports its last point.
    if (rising_) {
        peaks_.push_back(Peak{n - 1, convert(points.get(n - 1).y, units)});
    }
    sortPeaks(peaks_, points);
    return getNumPeaks();
}

void PeakLocator::step(const Peak& p, int /*numPoints*/)
{
    const double t = opts_.getPeakThreshold();
    if (p.index <= 0) {
        maxPeak_ = p;
        minPeak_ = p;
        first_ = true;
        rising_ = false;
        return;
    }
    if (p.value > maxPeak_.value) {
        maxPeak_ = p;
    }
    if (p.value < minPeak_.value) {
        minPeak_ = p;
    }
    if (p.value > minPeak_.value + t) {
        // Restarting the maximum here stops a point on the previous falling slope from being
        // reported as the next peak. With threshold 3, the values 0, 10, 2 start a rise at 10 and
        // record position 1 at 2, since 2 is below 10 - 3.
        if (!rising_ || first_) {
            minPeak_ = p;
            maxPeak_ = p;
            first_ = false;
        }
        rising_ = true;
    }
    if (p.value < maxPeak_.value - t) {
        // While first_ is set, a fall counts without a rise before it, so a trace that starts
        // high, such as 10, 2, reports position 0.
        if (rising_ || first_) {
            peaks_.push_back(maxPeak_);
            maxPeak_ = p;
            minPeak_ = p;
            first_ = false;
        }
        rising_ = false;
    }
}

void PeakLocator::sortPeaks(std::vector<Peak>& peaks, const PEPointBuffer& points)
{
    // Each pass moves the lowest remaining peak to position k, so the next pass can stop one
    // earlier.
    for (int k = static_cast<int>(peaks.size()) - 1; k > 0; --k) {
        bool swapped = false;
        for (int i = 0; i < k; ++i) {
            if (points.get(peaks[static_cast<size_t>(i + 1)].index).y >
                points.get(peaks[static_cast<size_t>(i)].index).y) {
                std::swap(peaks[static_cast<size_t>(i)], peaks[static_cast<size_t>(i + 1)]);
                swapped = true;
            }
        }
        if (!swapped) {
            break;
        }
    }
}

int PeakLocator::getNumPeaks() const
{
    // With 7 peaks found and NumPeaks 5 the result is 5; a negative NumPeaks gives 0.
    return std::max(0, std::min(static_cast<int>(peaks_.size()), opts_.getNumPeaks()));
}

int PeakLocator::getPeakIndex(int i) const
{
    if (i < 0 || i >= getNumPeaks()) {
        return -1;
    }
    return peaks_[static_cast<size_t>(i)].index;
}
