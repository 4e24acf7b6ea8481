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
