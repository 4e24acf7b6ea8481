// What the sweep and the time-domain contents share: the display data of the latest complete capture,
// read and written only under the contents' lock, and the sample count. Data is the mode's display data,
// Dataset the dataset it is filled from.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "qtx2gui/source/datasets/DocContents.h"

template <class Data, class Dataset>
class DispDocContents : public DocContents {
public:
    // Empties the display data.
    void clear() override
    {
        std::lock_guard<CriticalSection> guard(lock_);
        dispData_.clear();
    }
    void setNumSamples(uint32_t n) override { numSamples_.store(n); }
    uint32_t getNumSamples() override { return numSamples_.load(); }
    int getNumDatasets() override { return 0; }
    int getNumPooled() override { return 0; }
    void clearPool() override { std::lock_guard<CriticalSection> guard(lock_); }
    // No point held.
    bool isEmpty() override
    {
        std::lock_guard<CriticalSection> guard(lock_);
        return dispData_.getNumPoints() == 0;
    }

    virtual void addDataset(const Dataset& ds) = 0;
    virtual void getDispData(Data& out)
    {
        std::lock_guard<CriticalSection> guard(lock_);
        dispData_.copyTo(out);
    }
    virtual void setDispData(const Data& in)
    {
        std::lock_guard<CriticalSection> guard(lock_);
        in.copyTo(dispData_);
    }
    virtual void setElapsedMs(int ms)
    {
        std::lock_guard<CriticalSection> guard(lock_);
        dispData_.setElapsedMs(ms);
    }
    virtual int getElapsedMs()
    {
        std::lock_guard<CriticalSection> guard(lock_);
        return dispData_.getElapsedMs();
    }

    // The held display data, for the graph subsets, which read it only while they hold getLock().
    const Data* getDispDataPtr() const { return &dispData_; }

protected:
    DispDocContents() = default;

    // A complete capture in one hold of the lock, so that a reader (a refresh, an auto-save) never copies
    // one that is half filled: clear, the datasets in order (null ones skipped), the elapsed time.
    void replaceCapture(const Dataset* const* datasets, int count, int elapsedMs)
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

    Data dispData_;

private:
    std::atomic<uint32_t> numSamples_{0};
};
