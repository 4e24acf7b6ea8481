#pragma once

#include <memory>
#include <vector>

#include "qtx2gui/source/spectral/SweepDispData.h"

// What the averaging set keeps of the sweep averaging options: on, and the number of sweeps averaged.
struct SweepAvgParams {
    static constexpr int MAX_WIN_SIZE = 100;

    bool enabled = false;
    int winSize = 0;
};

// Keeps the last WinSize complete sweeps in a ring of slots and gives their point-by-point average.
// Sized and configured whenever the sweep configuration is applied; every configure restarts it.
class SweepAvgSet {
public:
    SweepAvgSet() = default;
    virtual ~SweepAvgSet();
    SweepAvgSet(const SweepAvgSet&) = delete;
    SweepAvgSet& operator=(const SweepAvgSet&) = delete;

    // When n differs, replaces the slots by n new empty ones (none for n <= 0); in every case the options go
    // back to their defaults and the set holds no sweep.
    virtual void setCapacity(int n);
    // Takes the options, WinSize limited to the slots and to 100; restarts the set; the first WinSize
    // slots get numPoints of capacity.
    virtual void configure(const SweepAvgParams& opts, int numPoints);
    // The sweep option record (SweepAvgOpts) or anything else with isEnabled and getWinSize.
    template <class Opts>
    void configure(const Opts& opts, int numPoints)
    {
        configure(SweepAvgParams{opts.isEnabled(), opts.getWinSize()}, numPoints);
    }
    // Copies a sweep into the next slot; nothing without slots or with WinSize 0.
    virtual void add(const SweepDispData& sweep);
    // Forgets the sweeps held (the slots keep their data).
    virtual void clear();
    // The point-by-point mean of the sweeps held, carrying the oldest held sweep's header; nothing when the
    // set holds no sweep. Phases are wrapped into -180..180 before and after the mean; powerDbm is the plain
    // mean of the dBm values; the attenuations are 0.
    virtual void average(SweepDispData& out) const;

    int getCapacity() const { return capacity_; }
    const SweepAvgParams& getOpts() const { return opts_; }
    int getCount() const { return count_; }
    int getSetIndex() const { return setIndex_; }

private:
    std::vector<std::unique_ptr<SweepDispData>> p_list_;
    int capacity_ = 0;
    SweepAvgParams opts_{};
    int count_ = 0;
    int setIndex_ = 0;
};
