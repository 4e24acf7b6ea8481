/*
 * Keeps the impedance and phase velocity of a line section as two profile values. A load reads
 * both from one snapshot and takes them through their declared ranges; a save writes both in one
 * store update.
 */
#include "qtx2gui/source/regopts/LineSecOpts.h"

#include "qtx2gui/source/regopts/StoredValues.h"

LineSecOpts::LineSecOpts() : Persistent("LineSec") {}

// The section is formed anew from the name, so it belongs to the instance current now, not to that
// of other.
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
    // Notes of an earlier load must not mix with those made below.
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

namespace {
std::string phaseVelWarning(const RealRange&, double)
{
    return "Invalid phase velocity value entered. Must be between 0 and 1.";
}
}  // namespace

const RealRange LINE_SEC_Z0{"Line Section", "characteristic impedance in ohms", 0,
                            numericEditGreatest(LINE_SEC_DIGITS, LINE_SEC_DECIMALS), betweenWarning};
const RealRange LINE_SEC_PHASE_VEL{"Line Section", "phase velocity", 0, 1, phaseVelWarning};

StoredSection LineSecOpts::storedValues()
{
    return {"LineSec", true, {realValue("Z0", LINE_SEC_Z0), realValue("PhaseVel", LINE_SEC_PHASE_VEL)}, {}};
}
