#pragma once

#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/regopts/ValueRange.h"

struct StoredSection;

// The line section page's edits take 3 whole digits and 6 decimals without a sign.
constexpr int LINE_SEC_DIGITS = 3;
constexpr int LINE_SEC_DECIMALS = 6;
// "Z0": what its edit takes, 0 to 999.999999 ohms.
extern const RealRange LINE_SEC_Z0;
// "PhaseVel": what its edit takes, and the page refuses one above 1: 0 to 1. Its warning is the page's.
extern const RealRange LINE_SEC_PHASE_VEL;

// A line section's characteristic impedance in ohms ("Z0", default 50.0) and relative phase velocity
// ("PhaseVel", default 1.0), section "LineSec".
class LineSecOpts : public Persistent {
public:
    // The values of the record's section, with the ranges they are taken in.
    static StoredSection storedValues();

    // The defaults; the profile is not read.
    LineSecOpts();
    LineSecOpts(const LineSecOpts& other);

    // Nothing for the record itself.
    virtual void copy(const LineSecOpts& other);
    virtual void load();
    // False when the store refused.
    virtual bool save();

    double getZ0() const { return Z0_; }
    void setZ0(double ohms) { Z0_ = ohms; }
    double getPhaseVel() const { return PhaseVel_; }
    void setPhaseVel(double velocity) { PhaseVel_ = velocity; }

private:
    double PhaseVel_ = 1.0;
    double Z0_ = 50.0;
};
