// The capture of the time-domain mode: the display data of the latest complete record and the time-domain
// options (holding the configuration). Each complete record replaces the previous one; replaceRecord does
// that under one hold of the lock, so a reader never copies a record that is half filled.
#pragma once

#include "qtx/source/TdDataset.h"
#include "qtx2gui/source/datasets/DispDocContents.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/timedomain/TdDispData.h"

// clear empties the display data: points, header and last point.
class TdDocContents : public DispDocContents<TdDispData, TdDataset> {
public:
    TdDocContents();
    ~TdDocContents() override;

    // Under the lock: clear, then the configuration's defaults.
    void reset() override;

    // Copies the options in; the display data takes the configuration's point count as capacity.
    virtual void setConfig(const TdCfgOpts& opts);
    virtual void copyTdCfgOpts(TdCfgOpts& out);
    // Appends the dataset's points; points beyond the capacity are dropped.
    void addDataset(const TdDataset& ds) override;
    // A complete record in one step: clear, the datasets in order, the elapsed time.
    virtual void replaceRecord(const TdDataset* const* datasets, int count, int elapsedMs)
    {
        replaceCapture(datasets, count, elapsedMs);
    }

    TdCfgOpts* getTdCfgOpts() { return &tdOpts_; }

private:
    TdCfgOpts tdOpts_;
};
