#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "qtx/source/SweepCfgObj.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/regopts/SweepRules.h"

struct StoredSection;

// The Sweep page's "Detection Filter" list ("Sweep.detFilter" of the sweep configuration): codes 0 to 3.
extern const ValueRange SWEEP_DET_FILTER;
// The Sweep page's "No. Points" as the record stores it ("Sweep.NumPts"): the count of a logarithmic or fixed
// sweep the page takes, 2 to 65535 (a sweep of one point has no segment), with the page's warning; a linear
// sweep that is not fixed stores the points it measures, never fewer than 2, at most 65535.
extern const ValueRange SWEEP_POINTS;
// A stored count outside SWEEP_POINTS, as the notices and a recall's refusal name it.
OutOfRange storedPointsFinding(int64_t count);

// The sweep configuration with the sweep page's display choices (section "SweepCfgOpts"): "IsNumPtsFixed"
// and "IsResEqualToStep" (default 1 each), the unit choices 0 to 2 of the page's five frequency fields
// ("Units1" to "Units5", default 0) and the SweepCfgObj as a property bag.
//
// Defaults: the SweepCfgObj's own, then a continuous sweep from 1000000 Hz to 100000000 Hz with the step
// of 2100 points (47165 Hz) and the point count 2100 (the count that step runs); both flags on, every unit
// choice 0.
// What a sweep takes: a count that the record's point count holds (a logarithmic sweep's count, or a fixed
// one) within SWEEP_POINTS, and a linear sweep's points from 2 up to the longest sweep the receiver allows. A
// sweep of one point has no segment: the receiver cannot run it. The page's message that refuses a sweep
// beyond them, naming the points and the limit; empty when the sweep is taken.
constexpr int64_t SWEEP_MIN_COUNT = 2;
std::string sweepPointsRefusal(bool log, bool fixed, int64_t count, int64_t linearPoints);

class SweepCfgOpts : public SpectralOpts {
public:
    static constexpr int NUM_UNITS = 5;
    static constexpr int MAX_UNIT_CHOICE = 2;
    static constexpr uint32_t DEFAULT_START_FREQ = 1000000;
    static constexpr uint32_t DEFAULT_STOP_FREQ = 100000000;
    static constexpr int DEFAULT_NUM_PTS = 2100;

    SweepCfgOpts();

    // The values of the record's section and of its sweep configuration's bag, with their ranges.
    static StoredSection storedValues();

    void setDefaults() override;
    // A stored sweep that sweepPointsRefusal refuses is not taken: the record keeps what it held, and
    // getLoadRefusal tells why until the next load.
    void load() override;
    bool save() override;
    // The configuration, both flags and the unit choices. Nothing for the record itself.
    virtual void copy(const SweepCfgOpts& other);

    SweepCfgObj& getSweepCfg() { return sweepCfg_; }
    bool isNumPtsFixed() const { return IsNumPtsFixed_; }
    void setNumPtsFixed(bool fixed) { IsNumPtsFixed_ = fixed; }
    // 0 for an index outside 0 to 4.
    int getUnits(int index) const;
    // Ignored for an index outside 0 to 4 or a choice outside 0 to 2.
    void setUnits(int index, int choice);
    const std::string& getLoadRefusal() const { return loadRefusal_; }
    // The sweep as the last load found it stored, before the configuration limited its values (a refused
    // one too), for the Sweep page's rules; the defaults before the first load.
    const SweepSetting& getStoredSweep() const { return stored_; }

private:
    // Tests read the state through a peer of their own.
    friend struct OptsPeer;

    SweepCfgObj sweepCfg_;
    bool IsNumPtsFixed_ = true;
    bool IsResEqualToStep_ = true;
    std::array<int, NUM_UNITS> units_{};
    std::string loadRefusal_;
    SweepSetting stored_;
};
