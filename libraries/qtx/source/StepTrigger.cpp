/*
 * Keeps a list of step numbers with two flags, tells whether a given step is on the list, and
 * converts the setting to and from bytes. The list is sized by setNumSteps, which resets its
 * entries, so a caller sizes first and then fills it with setStep. A null array goes with a count
 * of 0, and the methods that read entries check for it. Methods call each other while holding the
 * lock, which works because it is re-entrant. Copying and comparing two objects go through a
 * snapshot of the other one.
 */
#include "qtx/source/StepTrigger.h"

#include <algorithm>
#include <cstring>

#include "marncomm/source/MCWireCursor.h"

namespace {

// The trailing isWAC byte is left out, so a form that ends after its steps can still be read;
// size() adds that byte back.
constexpr int FIXED_HEAD = 5;  // enabled and the count
constexpr int STEP_SIZE = 4;

}  // namespace

StepTrigger::StepTrigger()
{
    // Named with its class because a virtual call made in a constructor would not reach a derived
    // override anyway.
    StepTrigger::setDefaults();
}

StepTrigger::StepTrigger(int32_t numSteps)
{
    StepTrigger::setDefaults();
    // A count above MAX_TRIG_STEPS is refused there, which leaves the new object with no steps.
    StepTrigger::setNumSteps(numSteps);
}

StepTrigger::StepTrigger(const StepTrigger& other) : TriggerObj()
{
    StepTrigger::setDefaults();
    *this = other;
}

StepTrigger::~StepTrigger() = default;

StepTrigger::Snapshot StepTrigger::snapshot() const
{
    CriticalSectionGuard guard(lock_);
    Snapshot s{attr_.enabled, attr_.isWAC, attr_.numSteps, nullptr};
    if (attr_.numSteps > 0 && attr_.p_steps) {
        // A deep copy, so the caller can go on reading the steps after the lock is released and
        // the original list has been resized or freed.
        s.p_steps = std::make_unique<int32_t[]>(static_cast<size_t>(attr_.numSteps));
        std::copy_n(attr_.p_steps.get(), attr_.numSteps, s.p_steps.get());
    } else {
        s.numSteps = 0;
    }
    return s;
}

StepTrigger& StepTrigger::operator=(const StepTrigger& other)
{
    if (&other == this) {
        return *this;
    }
    // Taken whole under the other object's lock, stored under ours: never both locks at once.
    Snapshot s = other.snapshot();
    CriticalSectionGuard guard(lock_);
    // Must come before the loop: it provides the array and fills it with -1, which the copied
    // steps then overwrite.
    setNumSteps(s.numSteps);
    for (int32_t i = 0; i < s.numSteps; ++i) {
        attr_.p_steps[i] = s.p_steps[i];
    }
    attr_.enabled = s.enabled;
    attr_.isWAC = s.isWAC;
    return *this;
}

bool StepTrigger::operator==(const StepTrigger& other) const
{
    if (&other == this) {
        return true;
    }
    Snapshot s = other.snapshot();
    CriticalSectionGuard guard(lock_);
    const int32_t mine = attr_.p_steps ? attr_.numSteps : 0;
    if (attr_.enabled != s.enabled || mine != s.numSteps || attr_.isWAC != s.isWAC) {
        return false;
    }
    // With no steps both ranges are empty and compare equal, so the null pointers are not read.
    return std::equal(attr_.p_steps.get(), attr_.p_steps.get() + mine, s.p_steps.get());
}

int StepTrigger::serialize(uint8_t* buf, int max)
{
    CriticalSectionGuard guard(lock_);
    // size() takes the same lock again, and holding it from here on keeps the list from growing
    // between the check and the writing.
    if (buf == nullptr || max < size()) {
        return 0;
    }
    const int32_t n = attr_.p_steps ? attr_.numSteps : 0;
    MCWireWriter w(buf, max);
    w.u8(attr_.enabled);
    w.u32(static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        w.i32(attr_.p_steps[i]);
    }
    w.u8(attr_.isWAC);
    return w.ok() ? w.written() : 0;
}

int StepTrigger::deserialize(const uint8_t* buf, int len)
{
    if (buf == nullptr || len < FIXED_HEAD) {
        return 0;
    }
    MCWireReader r(buf, len);
    uint8_t enabled = 0;
    int32_t count = 0;
    r.u8(enabled);
    r.i32(count);
    // A count of -5 becomes 0 and one of 1200 becomes 1000, so the later setNumSteps call cannot
    // refuse it.
    count = std::clamp(count, 0, MAX_TRIG_STEPS);
    // The steps announced must all be there: the form is refused rather than read past its end.
    if (r.remaining() / STEP_SIZE < count) {
        // The division counts whole steps: 11 bytes left hold 2 steps, so an announced count of 3
        // ends here.
        return 0;
    }

    // Until now only locals were filled, so a refused form leaves the old setting as it was.
    CriticalSectionGuard guard(lock_);
    attr_.enabled = enabled;
    setNumSteps(count);
    for (int32_t i = 0; i < count; ++i) {
        r.i32(attr_.p_steps[i]);
    }
    // Cleared first because the byte is optional; otherwise a form without it would keep the flag
    // of the previous setting.
    attr_.isWAC = 0;
    if (r.remaining() >= 1) {
        r.u8(attr_.isWAC);
    }
    return r.ok() ? r.consumed() : 0;
}

int StepTrigger::size()
{
    CriticalSectionGuard guard(lock_);
    // Three steps give 5 + 1 + 12 = 18 bytes, an empty list gives 6.
    return attr_.p_steps ? FIXED_HEAD + 1 + STEP_SIZE * attr_.numSteps : FIXED_HEAD + 1;
}

void StepTrigger::setDefaults()
{
    CriticalSectionGuard guard(lock_);
    attr_.enabled = 0;
    attr_.numSteps = 0;
    attr_.p_steps.reset();
    attr_.isWAC = 0;
}

bool StepTrigger::isValid()
{
    CriticalSectionGuard guard(lock_);
    return attr_.numSteps <= MAX_TRIG_STEPS;
}

void StepTrigger::copy(const MCObject& other)
{
    if (const auto* p_other = dynamic_cast<const StepTrigger*>(&other)) {
        *this = *p_other;
    }
}

bool StepTrigger::equals(const MCObject& other)
{
    const auto* p_other = dynamic_cast<const StepTrigger*>(&other);
    return p_other != nullptr && *this == *p_other;
}

void StepTrigger::setEnabled(bool enabled)
{
    CriticalSectionGuard guard(lock_);
    attr_.enabled = enabled ? 1 : 0;
}

bool StepTrigger::isEnabled()
{
    CriticalSectionGuard guard(lock_);
    return attr_.enabled != 0;
}

bool StepTrigger::isTriggered(const void* p_value, uint32_t /*freq*/)
{
    if (p_value == nullptr) {
        return false;
    }
    int32_t step;
    // Copied bytewise because the untyped pointer need not be aligned for an int32_t.
    std::memcpy(&step, p_value, sizeof step);
    CriticalSectionGuard guard(lock_);
    if (attr_.enabled == 0 || !attr_.p_steps) {
        return false;
    }
    for (int32_t i = 0; i < attr_.numSteps; ++i) {
        // Unset entries hold -1, so without the sign test a step of -1 would match them. The list
        // {5, -1} triggers on 5 but not on -1.
        if (attr_.p_steps[i] >= 0 && attr_.p_steps[i] == step) {
            return true;
        }
    }
    return false;
}

bool StepTrigger::setNumSteps(int32_t n)
{
    if (n > MAX_TRIG_STEPS) {
        return false;
    }
    if (n < 0) {
        n = 0;
    }
    CriticalSectionGuard guard(lock_);
    // The array is replaced only when the size changes or it is missing; otherwise the same
    // storage is reused.
    if (n != attr_.numSteps || (n > 0 && !attr_.p_steps)) {
        attr_.p_steps.reset();
        if (n > 0) {
            attr_.p_steps = std::make_unique<int32_t[]>(static_cast<size_t>(n));
        }
        attr_.numSteps = n;
    }
    if (n > 0) {
        // No old step survives: asking for 3 entries on {4, 7, 9} leaves {-1, -1, -1}.
        std::fill_n(attr_.p_steps.get(), n, -1);
    }
    return true;
}

int32_t StepTrigger::getNumSteps()
{
    CriticalSectionGuard guard(lock_);
    return attr_.numSteps;
}

void StepTrigger::setStep(int32_t index, int32_t step)
{
    CriticalSectionGuard guard(lock_);
    // Checked under the lock, since a resize on another thread could free the array between the
    // check and the write. The step itself is not checked; a negative one just never triggers.
    if (attr_.p_steps && index >= 0 && index < attr_.numSteps) {
        attr_.p_steps[index] = step;
    }
}

int32_t StepTrigger::getStep(int32_t index)
{
    CriticalSectionGuard guard(lock_);
    if (attr_.p_steps && index >= 0 && index < attr_.numSteps) {
        return attr_.p_steps[index];
    }
    // The same value as an unset entry, so a caller who must tell the two apart compares the index
    // with getNumSteps.
    return -1;
}

void StepTrigger::setIsWAC(bool isWAC)
{
    CriticalSectionGuard guard(lock_);
    attr_.isWAC = isWAC ? 1 : 0;
}

bool StepTrigger::isWAC()
{
    CriticalSectionGuard guard(lock_);
    return attr_.isWAC != 0;
}
