// The capture of the time-domain mode: the display data of the latest complete record and the time-domain
// options (holding the configuration). Each complete record replaces the previous one; replaceRecord does
// that under one hold of the lock, so a reader never copies a record that is half filled.
#pragma once

#include <atomic>
#include <cstdint>

#include "qtx/source/TdDataset.h"
#include "qtx2gui/source/datasets/DocContents.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/timedomain/TdDispData.h"

class TdDocContents : public DocContents {
public:
    TdDocContents();
    ~TdDocContents() override;

    // Under the lock: clear, then the configuration's defaults.
    void reset() override;
    // Empties the display data (points, header, last point).
    void clear() override;
    void setNumSamples(uint32_t n) override { numSamples_.store(n); }
    uint32_t getNumSamples() override { return numSamples_.load(); }
    int getNumDatasets() override { return 0; }
    int getNumPooled() override { return 0; }
    void clearPool() override;
    bool isEmpty() override;

    // Copies the options in; the display data takes the configuration's point count as capacity.
    virtual void setConfig(const TdCfgOpts& opts);
    virtual void copyTdCfgOpts(TdCfgOpts& out);
    // Appends the dataset's points; points beyond the capacity are dropped.
    virtual void addDataset(const TdDataset& ds);
    virtual void getDispData(TdDispData& out);
    virtual void setDispData(const TdDispData& in);
    virtual void setElapsedMs(int ms);
    virtual int getElapsedMs();
    // A complete record in one step: clear, the datasets in order, the elapsed time.
    virtual void replaceRecord(const TdDataset* const* datasets, int count, int elapsedMs);

    // The held display data, for the graph subsets, which read it only while they hold getLock().
    const TdDispData* getDispDataPtr() const { return &dispData_; }
    TdCfgOpts* getTdCfgOpts() { return &tdOpts_; }

private:
    TdDispData dispData_;
    TdCfgOpts tdOpts_;
    std::atomic<uint32_t> numSamples_{0};
};
