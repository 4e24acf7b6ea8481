/*
 * Moves the sweep graph's display settings between the record's members and its profile section. A
 * load reads all three values but lets only the two flags through to the members, while a save
 * resets the units before it writes. The save's result is that of its scope's commit.
 */
#include "qtx2gui/source/regopts/SweepGraphOpts.h"

#include <string>

#include "qtx2gui/source/regopts/GraphRules.h"
#include "qtx2gui/source/regopts/StoredValues.h"

SweepGraphOpts::SweepGraphOpts() : SpectralOpts("SweepGraphOpts")
{
    SweepGraphOpts::setDefaults();
}

void SweepGraphOpts::setDefaults()
{
    DispUnits_ = DEFAULT_DISP_UNITS;
    IsAnnotatePeaksEn_ = false;
    IsAnnotateStdCfgEn_ = false;
}

void SweepGraphOpts::load()
{
    ReadScope scope(*this);
    clearOutOfRange();
    // The units shown are always the default; a stored number outside the page's list is told, with them.
    getProfileIntInRange("DispUnits", DEFAULT_DISP_UNITS, SWEEP_DISP_UNITS);
    // The read above is made for the finding it may leave, as its result is dropped. A stored 12
    // is thus told with 4 taken, which is what the record goes on with.
    if (OutOfRange* p_found = findOutOfRange("DispUnits")) {
        p_found->taken = DEFAULT_DISP_UNITS;
        p_found->takenText = std::to_string(DEFAULT_DISP_UNITS);
    }
    DispUnits_ = DEFAULT_DISP_UNITS;
    IsAnnotatePeaksEn_ = getProfileBool("IsAnnotatePeaksEn", false);
    IsAnnotateStdCfgEn_ = getProfileBool("IsAnnotateStdCfgEn", false);
}

bool SweepGraphOpts::save()
{
    WriteScope scope(*this);
    DispUnits_ = DEFAULT_DISP_UNITS;
    writeProfileInt("DispUnits", DispUnits_);
    writeProfileBool("IsAnnotatePeaksEn", IsAnnotatePeaksEn_);
    writeProfileBool("IsAnnotateStdCfgEn", IsAnnotateStdCfgEn_);
    return scope.commit();
}

// What the base class keeps, such as the findings of the last load, is not carried over.
void SweepGraphOpts::copy(const SweepGraphOpts& other)
{
    if (&other != this) {
        DispUnits_ = other.DispUnits_;
        IsAnnotatePeaksEn_ = other.IsAnnotatePeaksEn_;
        IsAnnotateStdCfgEn_ = other.IsAnnotateStdCfgEn_;
    }
}

StoredSection SweepGraphOpts::storedValues()
{
    return {"SweepGraphOpts",
            true,
            {wholeValue("DispUnits", SWEEP_DISP_UNITS),
             flagValue("IsAnnotatePeaksEn", "Sweep Graph", "annotate peaks"),
             flagValue("IsAnnotateStdCfgEn", "Sweep Graph", "annotate tracking configuration")},
            {}};
}
