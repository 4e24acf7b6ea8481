#include "qtx2gui/source/regopts/LineSecOpts.h"

#include "qtx2gui/source/regopts/StoredValues.h"

LineSecOpts::LineSecOpts() : Persistent("LineSec") {}

LineSecOpts::LineSecOpts(const LineSecOpts& other) : Persistent("LineSec")
{
    copy(other);
}

void LineSecOpts::copy(const LineSecOpts& other)
{
    if (&other == this) {
        return;
    }
    PhaseVel_ = other.PhaseVel_;
    Z0_ = other.Z0_;
}

void LineSecOpts::load()
{
    ReadScope scope(*this);
    clearOutOfRange();
    Z0_ = getDeclaredDouble("Z0", 50.0);
    PhaseVel_ = getDeclaredDouble("PhaseVel", 1.0);
}

bool LineSecOpts::save()
{
    WriteScope scope(*this);
    writeProfileDouble("Z0", Z0_);
    writeProfileDouble("PhaseVel", PhaseVel_);
    return scope.commit();
}

StoredSection LineSecOpts::storedValues()
{
    static const RealRange Z0{"Line Section", "characteristic impedance in ohms", 1e-6, REAL_NO_MAX,
                              betweenWarning};
    static const RealRange PHASE_VEL{"Line Section", "phase velocity", 1e-6, REAL_NO_MAX, betweenWarning};
    return {"LineSec", true, {realValue("Z0", Z0), realValue("PhaseVel", PHASE_VEL)}, {}};
}
