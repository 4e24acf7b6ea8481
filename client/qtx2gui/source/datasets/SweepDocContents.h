// The capture of the spectral search (sweep) mode: the display data of the latest complete sweep, the ring
// of recent sweeps for averaging, the sweep configuration and the averaging options. Each complete sweep
// replaces the previous one; replaceSweep does that under one hold of the lock, so a reader (a refresh, an
// auto-save) never copies a sweep that is half filled.
#pragma once

#include <atomic>
#include <cstdint>

#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/SweepDataset.h"
#include "qtx2gui/source/datasets/DocContents.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/spectral/SweepAvgSet.h"
#include "qtx2gui/source/spectral/SweepDispData.h"

class SweepDocContents : public DocContents {
public:
    SweepDocContents();
    ~SweepDocContents() override;

    // Under the lock: clear, then the configuration's and the averaging options' defaults.
    void reset() override;
    // Empties the display data (the averaging ring stays).
    void clear() override;
    void setNumSamples(uint32_t n) override { numSamples_.store(n); }
    uint32_t getNumSamples() override { return numSamples_.load(); }
    int getNumDatasets() override { return 0; }
    int getNumPooled() override { return 0; }
    void clearPool() override;
    // No point held.
    bool isEmpty() override;

    // Copies both in; the display data takes the configuration's sweep points as capacity; the averaging
    // ring gets WinSize slots and is configured for that many points.
    virtual void setConfig(const SweepCfgObj& cfg, const SweepAvgOpts& avgOpts);
    virtual void copySweepCfg(SweepCfgObj& out);
    virtual void copySweepAvgOpts(SweepAvgOpts& out);
    // Appends the dataset's points; with averaging on, a sweep that just became full enters the ring and
    // is replaced by the ring's average.
    virtual void addDataset(const SweepDataset& ds);
    virtual void getDispData(SweepDispData& out);
    virtual void setDispData(const SweepDispData& in);
    virtual void setElapsedMs(int ms);
    virtual int getElapsedMs();
    // A complete sweep in one step: clear, the datasets in order, the elapsed time.
    virtual void replaceSweep(const SweepDataset* const* datasets, int count, int elapsedMs);

    // The held display data, for the graph subsets, which read it only while they hold getLock().
    const SweepDispData* getDispDataPtr() const { return &dispData_; }
    SweepCfgObj* getSweepCfgObj() { return &cfg_; }
    SweepAvgOpts* getSweepAvgOpts() { return &avgOpts_; }
    const SweepAvgSet& getAvgSet() const { return avgSet_; }

private:
    SweepDispData dispData_;
    SweepAvgSet avgSet_;
    SweepCfgObj cfg_;
    SweepAvgOpts avgOpts_;
    std::atomic<uint32_t> numSamples_{0};
};
