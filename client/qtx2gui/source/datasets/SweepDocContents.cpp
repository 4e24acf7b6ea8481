/*
 * Holds one sweep for display and feeds complete sweeps through the averaging ring. setConfig has
 * to size the display data and the ring first, because addDataset recognises a complete sweep by
 * its point count reaching that capacity.
 */
#include "qtx2gui/source/datasets/SweepDocContents.h"

#include <mutex>

SweepDocContents::SweepDocContents() = default;

SweepDocContents::~SweepDocContents() = default;

void SweepDocContents::reset()
{
    std::lock_guard<CriticalSection> guard(lock_);
    clear();
    cfg_.setDefaults();
    avgOpts_.setDefaults();
}

void SweepDocContents::setConfig(const SweepCfgObj& cfg, const SweepAvgOpts& avgOpts)
{
    std::lock_guard<CriticalSection> guard(lock_);
    cfg_.assign(cfg);
    avgOpts_.copy(avgOpts);
    // Taken from the copy just stored, so display data and ring are sized for the same number of
    // points.
    const int numPoints = static_cast<int>(cfg_.getNumMeasuredPts());
    dispData_.setCapacity(numPoints);
    avgSet_.setCapacity(avgOpts_.getWinSize());
    avgSet_.configure(avgOpts_, numPoints);
}

void SweepDocContents::copySweepCfg(SweepCfgObj& out)
{
    std::lock_guard<CriticalSection> guard(lock_);
    out.assign(cfg_);
}

void SweepDocContents::copySweepAvgOpts(SweepAvgOpts& out)
{
    std::lock_guard<CriticalSection> guard(lock_);
    out.copy(avgOpts_);
}

void SweepDocContents::addDataset(const SweepDataset& ds)
{
    std::lock_guard<CriticalSection> guard(lock_);
    const bool added = dispData_.addDataset(ds);
    if (added && avgOpts_.isEnabled() && dispData_.getNumPoints() == dispData_.getCapacity()) {
        // The sweep enters the ring before average overwrites the display data; in the other order
        // the ring would be fed its own averages.
        avgSet_.add(dispData_);
        avgSet_.average(dispData_);
    }
}
