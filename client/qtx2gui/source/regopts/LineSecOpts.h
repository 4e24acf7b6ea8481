#pragma once

#include "qtx2gui/source/regopts/Persistent.h"

struct StoredSection;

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
