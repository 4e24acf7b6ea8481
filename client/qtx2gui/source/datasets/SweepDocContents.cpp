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

void SweepDocContents::clear()
{
    std::lock_guard<CriticalSection> guard(lock_);
    dispData_.clear();
}

void SweepDocContents::clearPool()
{
    std::lock_guard<CriticalSection> guard(lock_);
}

bool SweepDocContents::isEmpty()
{
    std::lock_guard<CriticalSection> guard(lock_);
    return dispData_.getNumPoints() == 0;
}

void SweepDocContents::setConfig(const SweepCfgObj& cfg, const SweepAvgOpts& avgOpts)
{
    std::lock_guard<CriticalSection> guard(lock_);
    cfg_.assign(cfg);
    avgOpts_.copy(avgOpts);
    const int numPoints = static_cast<int>(cfg_.getNumSweepPts());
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
        avgSet_.add(dispData_);
        avgSet_.average(dispData_);
    }
}

void SweepDocContents::getDispData(SweepDispData& out)
{
    std::lock_guard<CriticalSection> guard(lock_);
    dispData_.copyTo(out);
}

void SweepDocContents::setDispData(const SweepDispData& in)
{
    std::lock_guard<CriticalSection> guard(lock_);
    in.copyTo(dispData_);
}

void SweepDocContents::setElapsedMs(int ms)
{
    std::lock_guard<CriticalSection> guard(lock_);
    dispData_.setElapsedMs(ms);
}

int SweepDocContents::getElapsedMs()
{
    std::lock_guard<CriticalSection> guard(lock_);
    return dispData_.getElapsedMs();
}

void SweepDocContents::replaceSweep(const SweepDataset* const* datasets, int count, int elapsedMs)
{
    std::lock_guard<CriticalSection> guard(lock_);
    clear();
    for (int i = 0; i < count && datasets != nullptr; ++i) {
        if (datasets[i] != nullptr) {
            addDataset(*datasets[i]);
        }
    }
    setElapsedMs(elapsedMs);
}
