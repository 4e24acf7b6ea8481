#pragma once

#include "qtx2gui/source/regopts/SpectralOpts.h"

struct StoredSection;

// The sweep graph's display units and annotations (section "SweepGraphOpts"). The display units (an index
// of the unit-name table: 4 volts to 9 dBm) are always 4 in the profile: load and save both return the
// record to 4, so a choice made with setDispUnits lasts until the next load or save; a recalled setup that
// stores another number outside 4 to 9 is refused. "IsAnnotatePeaksEn"
// and "IsAnnotateStdCfgEn" default to 0.
class SweepGraphOpts : public SpectralOpts {
public:
    static constexpr int DEFAULT_DISP_UNITS = 4;

    // The values of the record's section, with the ranges they are taken in.
    static StoredSection storedValues();

    SweepGraphOpts();

    void setDefaults() override;
    // The two flags; the display units become 4 (a stored "DispUnits" outside 4 to 9 is noted, with 4 taken).
    void load() override;
    // The display units become 4; "DispUnits" = 4, then the two flags.
    bool save() override;
    // All three values. Nothing for the record itself.
    virtual void copy(const SweepGraphOpts& other);

    int getDispUnits() const { return DispUnits_; }
    void setDispUnits(int units) { DispUnits_ = units; }
    bool isAnnotatePeaksEn() const { return IsAnnotatePeaksEn_; }
    void setAnnotatePeaksEn(bool enabled) { IsAnnotatePeaksEn_ = enabled; }
    bool isAnnotateStdCfgEn() const { return IsAnnotateStdCfgEn_; }
    void setAnnotateStdCfgEn(bool enabled) { IsAnnotateStdCfgEn_ = enabled; }

private:
    int DispUnits_ = DEFAULT_DISP_UNITS;
    bool IsAnnotatePeaksEn_ = false;
    bool IsAnnotateStdCfgEn_ = false;
};
