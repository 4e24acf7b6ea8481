/*
 * Holds one time-domain record and its options, with the display data sized from the configured
 * point count. setConfig comes before the datasets, which addDataset appends up to that capacity.
 * Compound operations such as reset and replaceRecord keep lock_ while calling methods that lock
 * it again, so the lock has to be re-entrant.
 */
#include "qtx2gui/source/datasets/TdDocContents.h"

#include <mutex>

TdDocContents::TdDocContents() = default;

TdDocContents::~TdDocContents() = default;

void TdDocContents::reset()
{
    std::lock_guard<CriticalSection> guard(lock_);
    clear();
    tdOpts_.getTdCfgObj().setDefaults();
}

void TdDocContents::clear()
{
    std::lock_guard<CriticalSection> guard(lock_);
    dispData_.clear();
}

void TdDocContents::clearPool()
{
    // This capture keeps no pool, so there is nothing to empty.
    std::lock_guard<CriticalSection> guard(lock_);
}

bool TdDocContents::isEmpty()
{
    std::lock_guard<CriticalSection> guard(lock_);
    return dispData_.getNumPoints() == 0;
}

void TdDocContents::setConfig(const TdCfgOpts& opts)
{
    std::lock_guard<CriticalSection> guard(lock_);
    tdOpts_.copy(opts);
    dispData_.setCapacity(tdOpts_.getTdCfgObj().getNumPts());
}

void TdDocContents::copyTdCfgOpts(TdCfgOpts& out)
{
    std::lock_guard<CriticalSection> guard(lock_);
    out.copy(tdOpts_);
}

void TdDocContents::addDataset(const TdDataset& ds)
{
    std::lock_guard<CriticalSection> guard(lock_);
    dispData_.addDataset(ds);
}

void TdDocContents::getDispData(TdDispData& out)
{
    std::lock_guard<CriticalSection> guard(lock_);
    dispData_.copyTo(out);
}

void TdDocContents::setDispData(const TdDispData& in)
{
    std::lock_guard<CriticalSection> guard(lock_);
    // Here the held data is the target, the reverse of getDispData.
    in.copyTo(dispData_);
}

void TdDocContents::setElapsedMs(int ms)
{
    std::lock_guard<CriticalSection> guard(lock_);
    dispData_.setElapsedMs(ms);
}

int TdDocContents::getElapsedMs()
{
    std::lock_guard<CriticalSection> guard(lock_);
    return dispData_.getElapsedMs();
}

void TdDocContents::replaceRecord(const TdDataset* const* datasets, int count, int elapsedMs)
{
    std::lock_guard<CriticalSection> guard(lock_);
    clear();
    // A null array or a count of 0 still leaves an emptied record with the new elapsed time; null
    // entries are skipped.
    for (int i = 0; i < count && datasets != nullptr; ++i) {
        if (datasets[i] != nullptr) {
            addDataset(*datasets[i]);
        }
    }
    setElapsedMs(elapsedMs);
}
