/*
 * Each dataset that addDataset accepts goes to two stores with separate lives: a vector of copies,
 * read by index or sample number, and a pool of images, read by sequence number. clear empties the
 * first, clearPool the second. numRemoved_ ties vector indexes to sample numbers and poolFront_
 * ties pool positions to sequence numbers, so code that drops entries from a front has to advance
 * the matching counter. A reader of the pool calls getPoolRange, then peekPooled, then
 * dropPooledThrough or takePooledBefore. Methods call one another while holding lock_, so it has
 * to be re-entrant.
 */
#include "qtx2gui/source/datasets/StdDocContents.h"

#include <algorithm>
#include <mutex>
#include <new>

StdDocContents::StdDocContents()
{
    // Without its pool a document could hold datasets that no save would ever write.
    if (!pool_.allocateUntouched(POOL_SLOTS, StdDataset::calcSize(POOL_RECORDS)) ||
        !pool_.setCapacity(POOL_CAPACITY)) {
        throw std::bad_alloc();
    }
}

StdDocContents::~StdDocContents() = default;

void StdDocContents::reset()
{
    std::lock_guard<CriticalSection> guard(lock_);
    clear();
    cfg_.setDefaults();
}

void StdDocContents::clear()
{
    std::lock_guard<CriticalSection> guard(lock_);
    datasets_.clear();
    numSamples_.store(0);
    numRemoved_.store(0);
}

int StdDocContents::getNumDatasets()
{
    std::lock_guard<CriticalSection> guard(lock_);
    return static_cast<int>(datasets_.size());
}

int StdDocContents::getNumPooled()
{
    std::lock_guard<CriticalSection> guard(lock_);
    return pool_.getCount();
}

void StdDocContents::clearPool()
{
    std::lock_guard<CriticalSection> guard(lock_);
    // Sequence numbers are not reused: with front 40 and 3 images the next image becomes 43, so a
    // reader still asking for 41 gets false instead of a newer image.
    poolFront_ += static_cast<uint64_t>(pool_.getCount());
    pool_.clear();
}

bool StdDocContents::isEmpty()
{
    std::lock_guard<CriticalSection> guard(lock_);
    return datasets_.empty();
}

void StdDocContents::setScanLimit(bool isContinuous, uint32_t maxDatasets)
{
    std::lock_guard<CriticalSection> guard(lock_);
    isContinuous_ = isContinuous;
    maxDatasets_.store(maxDatasets);
}

void StdDocContents::setStdCfg(const StdCfgObj& cfg)
{
    cfg_.assign(cfg);
}

void StdDocContents::getStdCfg(StdCfgObj& out)
{
    out.assign(cfg_);
}

void StdDocContents::addDataset(const StdDataset& src)
{
    const uint32_t maxDatasets = maxDatasets_.load();
    if (getNumSamples() >= RESTART_SAMPLES) {
        std::lock_guard<CriticalSection> guard(lock_);
        // With no removals counted and the count equal to the datasets held, index i becomes
        // sample number i again.
        numRemoved_.store(0);
        numSamples_.store(static_cast<uint32_t>(datasets_.size()));
    }
    std::lock_guard<CriticalSection> guard(lock_);
    if (maxDatasets != 0 && datasets_.size() >= maxDatasets) {
        return;
    }
    // Only what the pool can take for the save is kept.
    if (src.getCount() > POOL_RECORDS) {
        return;
    }
    try {
        auto p_ds = std::make_unique<StdDataset>(static_cast<uint16_t>(cfg_.getNumTones()));
        if (!p_ds->copyFrom(src)) {
            return;
        }
        datasets_.push_back(std::move(p_ds));
        // If pooling throws, the copy just appended is taken back before it is counted, so the
        // vector and numSamples_ stay in step.
        try {
            putToPool(*datasets_.back());
        } catch (...) {
            datasets_.pop_back();
            throw;
        }
        numSamples_.fetch_add(1);
    } catch (...) {
        // A dataset that cannot be kept is dropped; the analyzer goes on.
    }
}

int StdDocContents::getDataset(StdDataset& out, int index)
{
    std::lock_guard<CriticalSection> guard(lock_);
    if (index < 0 || static_cast<size_t>(index) >= datasets_.size()) {
        return -1;
    }
    const StdDataset* p_ds = datasets_[static_cast<size_t>(index)].get();
    if (p_ds == nullptr) {
        return -2;
    }
    out.copyFrom(*p_ds);
    // The copy into out comes first because the trim may delete the very dataset p_ds points to.
    // With 130001 held, 10001 go from the front and numRemoved_ rises by 10001, so those left keep
    // their sample numbers.
    if (datasets_.size() > TRIM_ABOVE) {
        const size_t n = datasets_.size() - TRIM_TO;
        datasets_.erase(datasets_.begin(), datasets_.begin() + static_cast<std::ptrdiff_t>(n));
        numRemoved_.fetch_add(static_cast<uint32_t>(n));
    }
    return 1;
}

int StdDocContents::getLastDataset(StdDataset& out)
{
    std::lock_guard<CriticalSection> guard(lock_);
    if (datasets_.empty()) {
        return 0;
    }
    return getDataset(out, static_cast<int>(datasets_.size()) - 1);
}

StdDataset* StdDocContents::getDatasetAt(int index)
{
    std::lock_guard<CriticalSection> guard(lock_);
    if (index < 0 || static_cast<size_t>(index) >= datasets_.size()) {
        return nullptr;
    }
    return datasets_[static_cast<size_t>(index)].get();
}

int StdDocContents::getDatasetBySample(StdDataset& out, uint32_t sampleNumber)
{
    int index = 0;
    {
        std::lock_guard<CriticalSection> guard(lock_);
        // With 150000 samples counted and 30000 removed, sample 40000 gives index 10000, while
        // sample 20000 was trimmed and gives index 0, the oldest one held.
        const uint32_t n = sampleNumber < numSamples_.load() ? sampleNumber : numSamples_.load();
        const uint32_t removed = numRemoved_.load();
        index = removed < n ? static_cast<int>(n - removed) : 0;
    }
    return getDataset(out, index);
}

void StdDocContents::putToPool(const StdDataset& ds)
{
    std::lock_guard<CriticalSection> guard(lock_);
    // Read before the put, since afterwards a pool that just filled up and one that dropped its
    // oldest image show the same count.
    const bool full = pool_.getCount() >= pool_.getCapacity();
    if (pool_.put(&ds) && full) {
        ++poolFront_;  // the oldest image made room
    }
}

int StdDocContents::getFromPool(StdDataset& out, int /*ignored*/)
{
    std::lock_guard<CriticalSection> guard(lock_);
    if (pool_.get(&out)) {
        ++poolFront_;
    }
    return 0;
}

void StdDocContents::getPoolRange(uint64_t& front, int& count)
{
    std::lock_guard<CriticalSection> guard(lock_);
    front = poolFront_;
    count = pool_.getCount();
}

bool StdDocContents::peekPooled(StdDataset& out, uint64_t seq)
{
    std::lock_guard<CriticalSection> guard(lock_);
    // The first test also protects the unsigned subtraction in the second, which would wrap for a
    // number before the front. With front 100 and 20 images, 100 to 119 pass.
    if (seq < poolFront_ || seq - poolFront_ >= static_cast<uint64_t>(pool_.getCount())) {
        return false;
    }
    return pool_.peek(&out, static_cast<int>(seq - poolFront_));
}

void StdDocContents::dropPooledThrough(uint64_t lastSeq)
{
    std::lock_guard<CriticalSection> guard(lock_);
    // Stopping at an empty pool keeps poolFront_ from running past numbers that no image has had
    // yet.
    while (poolFront_ <= lastSeq && pool_.getCount() > 0) {
        pool_.removeOldest();
        ++poolFront_;
    }
}

uint64_t StdDocContents::takePooledBefore(uint64_t end, uint64_t& front, int& left)
{
    std::lock_guard<CriticalSection> guard(lock_);
    front = poolFront_;
    uint64_t taken = 0;
    if (end > poolFront_) {
        const uint64_t count = static_cast<uint64_t>(pool_.getCount());
        // With front 100 and 20 images, an end of 110 takes 10 and leaves 10; an end of 200 takes
        // only the 20 present, and the front becomes 120.
        taken = std::min(end - poolFront_, count);
        if (taken == count) {
            pool_.clear();
            poolFront_ += count;
        } else {
            for (uint64_t n = 0; n < taken; ++n)
                pool_.removeOldest();
            poolFront_ += taken;
        }
    }
    left = pool_.getCount();
    return taken;
}
