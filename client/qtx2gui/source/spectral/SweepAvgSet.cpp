/*
 * Keeps recent sweeps in preallocated slots and averages them point by point. setCapacity creates
 * the slots and resets the options, so configure has to follow it before add stores anything. add
 * copies into the slot at setIndex_, and average reads the first count_ slots, which are the ones
 * holding sweeps both while the window fills and after it wraps.
 */
#include "qtx2gui/source/spectral/SweepAvgSet.h"

#include <algorithm>

#include "common/util/Complex.h"
#include "qtx2gui/source/graph/PEAssert.h"

SweepAvgSet::~SweepAvgSet() = default;

void SweepAvgSet::setCapacity(int n)
{
    if (n != capacity_) {
        p_list_.clear();
        capacity_ = 0;
        if (n > 0) {
            p_list_.reserve(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                p_list_.push_back(std::make_unique<SweepDispData>());
            }
            capacity_ = n;
        }
    }
    opts_ = SweepAvgParams{};
    count_ = 0;
    setIndex_ = 0;
}

void SweepAvgSet::configure(const SweepAvgParams& opts, int numPoints)
{
    opts_ = opts;
    // With 120 slots a WinSize of 150 becomes 120 and then 100; a negative one becomes 0, which
    // turns add into a no-op.
    opts_.winSize = std::clamp(std::min(opts.winSize, capacity_), 0, SweepAvgParams::MAX_WIN_SIZE);
    count_ = 0;
    setIndex_ = 0;
    for (int i = 0; i < opts_.winSize; ++i) {
        p_list_[static_cast<size_t>(i)]->setCapacity(numPoints);
    }
}

void SweepAvgSet::add(const SweepDispData& sweep)
{
    if (p_list_.empty() || opts_.winSize == 0 || capacity_ == 0) {
        return;
    }
    if (!PE_ASSERT(setIndex_ < capacity_, "setIndex_ < capacity_")) {
        return;
    }
    // copyTo also resizes the slot to the sweep's own point count, whatever configure gave it.
    sweep.copyTo(*p_list_[static_cast<size_t>(setIndex_)]);
    // With WinSize 3 the slots are used in the order 0, 1, 2, 0, and count_ stays at 3 from the
    // third sweep on.
    setIndex_ = (setIndex_ + 1 >= opts_.winSize) ? 0 : setIndex_ + 1;
    if (count_ < opts_.winSize) {
        ++count_;
    }
}

void SweepAvgSet::clear()
{
    count_ = 0;
    setIndex_ = 0;
}

void SweepAvgSet::average(SweepDispData& out) const
{
    if (p_list_.empty() || count_ == 0) {
        return;
    }
    out.clear();
    // The oldest held sweep: slot 0 while the window fills, then the slot the next sweep overwrites.
    const int oldest = (count_ < opts_.winSize) ? 0 : setIndex_;
    // Has to come after clear, which zeroes the header. setCapacity leaves the header alone, and
    // the mean points carry attenuation 0, so pushPoint does not raise the copied maxima.
    out.setHeader(p_list_[static_cast<size_t>(oldest)]->getHeader());
    const int n = p_list_[0]->getCapacity();
    out.setCapacity(n);
    for (int i = 0; i < n; ++i) {
        SweepPoint sum;
        double phaseSum = 0.0;
        for (int j = 0; j < count_; ++j) {
            const SweepPoint p = p_list_[static_cast<size_t>(j)]->getPoint(i);
            sum.x = p.x;
            sum.voltage += p.voltage;
            sum.current += p.current;
            sum.impedance += p.impedance;
            sum.power += p.power;
            sum.powerDbm += p.powerDbm;
            phaseSum += wrapDegrees(p.phase);
        }
        const double k = count_;
        sum.voltage /= k;
        sum.current /= k;
        sum.impedance /= k;
        sum.power /= k;
        // This mean need not match sum.power: 0 and 10 dBm average to 5 dBm, while 1 and 10 mW
        // average to 5.5 mW, about 7.4 dBm.
        sum.powerDbm /= k;
        sum.phase = wrapDegrees(phaseSum / k);
        out.pushPoint(sum);
    }
}
