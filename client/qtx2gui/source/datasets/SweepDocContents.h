// The capture of the spectral search (sweep) mode: the display data of the latest complete sweep, the ring
// of recent sweeps for averaging, the sweep configuration and the averaging options. Each complete sweep
// replaces the previous one; replaceSweep does that under one hold of the lock, so a reader (a refresh, an
// auto-save) never copies a sweep that is half filled.
#pragma once

#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/SweepDataset.h"
#include "qtx2gui/source/datasets/DispDocContents.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/spectral/SweepAvgSet.h"
#include "qtx2gui/source/spectral/SweepDispData.h"

// clear empties the display data only: the averaging ring stays.
class SweepDocContents : public DispDocContents<SweepDispData, SweepDataset> {
public:
    SweepDocContents();
    ~SweepDocContents() override;

    // Under the lock: clear, then the configuration's and the averaging options' defaults.
    void reset() override;

    // Copies both in; the display data takes the points the sweep measures as capacity; the averaging
    // ring gets WinSize slots and is configured for that many points.
    virtual void setConfig(const SweepCfgObj& cfg, const SweepAvgOpts& avgOpts);
    virtual void copySweepCfg(SweepCfgObj& out);
    virtual void copySweepAvgOpts(SweepAvgOpts& out);
    // Appends the dataset's points; with averaging on, a sweep that just became full enters the ring and
    // is replaced by the ring's average.
    void addDataset(const SweepDataset& ds) override;
    // A complete sweep in one step: clear, the datasets in order, the elapsed time.
    virtual void replaceSweep(const SweepDataset* const* datasets, int count, int elapsedMs)
    {
        replaceCapture(datasets, count, elapsedMs);
    }

    SweepCfgObj* getSweepCfgObj() { return &cfg_; }
    SweepAvgOpts* getSweepAvgOpts() { return &avgOpts_; }

private:
    // Tests read the state through a peer of their own.
    friend struct DataPeer;

    SweepAvgSet avgSet_;
    SweepCfgObj cfg_;
    SweepAvgOpts avgOpts_;
};
