/*
 * Holds the state of two acquisition triggers, moves it to and from packet bytes, and decides
 * whether one given value meets the condition. The threshold trigger keeps its condition in one
 * record: loading, resetting and assigning build a whole ThresholdCond and store it through
 * setCond, so other threads see the old record or the new one. The wafer trigger keeps two plain
 * bytes and takes no lock. In both, copy and equals accept only an object of the same class and
 * then use the class's own operators.
 */
#include "qtx/source/TriggerObj.h"

#include <cstring>

#include "marncomm/source/MCWireCursor.h"

ThresholdTrigger::ThresholdTrigger()
{
    // The qualified name fixes which version runs, since virtual dispatch does not reach a derived
    // class during construction.
    ThresholdTrigger::setDefaults();
}

// The lock is not copied: the new object gets its own, and only the condition is taken over.
ThresholdTrigger::ThresholdTrigger(const ThresholdTrigger& other) : TriggerObj()
{
    *this = other;
}

ThresholdTrigger::~ThresholdTrigger() = default;

ThresholdTrigger& ThresholdTrigger::operator=(const ThresholdTrigger& other)
{
    if (&other != this) {
        // Taken under the other object's lock, stored under ours: never both at once.
        ThresholdCond cond;
        other.getCond(cond);
        setCond(cond);
    }
    return *this;
}

bool ThresholdTrigger::operator==(const ThresholdTrigger& other) const
{
    if (&other == this) {
        return true;
    }
    ThresholdCond theirs;
    // The other condition is copied out before our lock is taken, so a == b on one thread and b ==
    // a on another cannot block each other.
    other.getCond(theirs);
    CriticalSectionGuard guard(lock_);
    // Levels compare as floats, so a NaN level differs even from its own copy; only the identity
    // test above makes such an object equal itself.
    return cond_.comp == theirs.comp && cond_.enabled == theirs.enabled && cond_.level == theirs.level &&
           cond_.freq == theirs.freq && cond_.units == theirs.units;
}

int ThresholdTrigger::serialize(uint8_t* buf, int max)
{
    if (buf == nullptr || max < PACKET_SIZE) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    MCWireWriter w(buf, max);
    w.u8(cond_.enabled);
    w.u8(cond_.units);
    w.u8(cond_.comp);
    w.f32(cond_.level);
    w.u32(cond_.freq);
    return w.ok() ? w.written() : 0;
}

int ThresholdTrigger::deserialize(const uint8_t* buf, int len)
{
    if (buf == nullptr || len < PACKET_SIZE) {
        return 0;
    }
    // Read into a local record first, so a failed read leaves the stored condition as it was.
    ThresholdCond cond;
    MCWireReader r(buf, len);
    r.u8(cond.enabled);
    r.u8(cond.units);
    r.u8(cond.comp);
    r.f32(cond.level);
    r.u32(cond.freq);
    if (!r.ok()) {
        return 0;
    }
    setCond(cond);
    return r.consumed();
}

int ThresholdTrigger::size()
{
    return PACKET_SIZE;
}

void ThresholdTrigger::setDefaults()
{
    setCond(ThresholdCond{});
}

bool ThresholdTrigger::isValid()
{
    CriticalSectionGuard guard(lock_);
    return cond_.comp <= e_qtxCompEqual && cond_.units < NUM_UNITS;
}

void ThresholdTrigger::copy(const MCObject& other)
{
    if (const auto* p_other = dynamic_cast<const ThresholdTrigger*>(&other)) {
        *this = *p_other;
    }
}

bool ThresholdTrigger::equals(const MCObject& other)
{
    const auto* p_other = dynamic_cast<const ThresholdTrigger*>(&other);
    return p_other != nullptr && *this == *p_other;
}

void ThresholdTrigger::setEnabled(bool enabled)
{
    CriticalSectionGuard guard(lock_);
    cond_.enabled = enabled ? 1 : 0;
}

bool ThresholdTrigger::isEnabled()
{
    CriticalSectionGuard guard(lock_);
    return cond_.enabled != 0;
}

bool ThresholdTrigger::isTriggered(const void* p_value, uint32_t freq)
{
    if (p_value == nullptr) {
        return false;
    }
    // Copying the bytes puts no alignment demand on the caller's pointer.
    float value;
    std::memcpy(&value, p_value, sizeof value);

    // Every field is read under the lock, so a condition changed by another thread is seen whole.
    CriticalSectionGuard guard(lock_);
    if (cond_.enabled == 0) {
        return false;
    }
    // A condition for 2000000 Hz rejects a value measured at 400000 Hz, but goes on to the
    // comparison when the given frequency is 0.
    if (cond_.freq != 0 && freq != 0 && cond_.freq != freq) {
        return false;
    }
    switch (cond_.comp) {
    case e_qtxCompAbove:
        return value > cond_.level;
    case e_qtxCompBelow:
        return value < cond_.level;
    case e_qtxCompEqual:
        return value == cond_.level;
    // Reachable because setComp, setCond and deserialize store the code unchecked.
    default:
        return false;
    }
}

// To change several fields together use this, not the single setters: between two of those another
// thread can see a mix of old and new.
void ThresholdTrigger::setCond(const ThresholdCond& cond)
{
    CriticalSectionGuard guard(lock_);
    cond_ = cond;
}

void ThresholdTrigger::getCond(ThresholdCond& out) const
{
    CriticalSectionGuard guard(lock_);
    out = cond_;
}

uint8_t ThresholdTrigger::getUnits() const
{
    CriticalSectionGuard guard(lock_);
    return cond_.units;
}

void ThresholdTrigger::setUnits(uint8_t units)
{
    CriticalSectionGuard guard(lock_);
    cond_.units = units;
}

uint8_t ThresholdTrigger::getComp() const
{
    CriticalSectionGuard guard(lock_);
    return cond_.comp;
}

void ThresholdTrigger::setComp(uint8_t comp)
{
    CriticalSectionGuard guard(lock_);
    cond_.comp = comp;
}

float ThresholdTrigger::getLevel() const
{
    CriticalSectionGuard guard(lock_);
    return cond_.level;
}

void ThresholdTrigger::setLevel(float level)
{
    CriticalSectionGuard guard(lock_);
    cond_.level = level;
}

uint32_t ThresholdTrigger::getFreq() const
{
    CriticalSectionGuard guard(lock_);
    return cond_.freq;
}

void ThresholdTrigger::setFreq(uint32_t freq)
{
    CriticalSectionGuard guard(lock_);
    cond_.freq = freq;
}

int WaferTrigger::serialize(uint8_t* buf, int max)
{
    if (buf == nullptr || max < 1) {
        return 0;
    }
    // The result counts the bytes written: 1 for a one-byte buffer, 2 for anything larger.
    buf[0] = enabled_;
    if (max < PACKET_SIZE) {
        return 1;
    }
    buf[1] = isWAC_;
    return PACKET_SIZE;
}

int WaferTrigger::deserialize(const uint8_t* buf, int len)
{
    if (buf == nullptr || len < 1) {
        return 0;
    }
    // Cleared first, so a one-byte form does not leave the flag of an earlier load standing.
    isWAC_ = 0;
    enabled_ = buf[0];
    if (len < PACKET_SIZE) {
        return 1;
    }
    isWAC_ = buf[1];
    return PACKET_SIZE;
}

void WaferTrigger::setDefaults()
{
    enabled_ = 0;
    isWAC_ = 0;
}

void WaferTrigger::copy(const MCObject& other)
{
    if (const auto* p_other = dynamic_cast<const WaferTrigger*>(&other)) {
        *this = *p_other;
    }
}

bool WaferTrigger::equals(const MCObject& other)
{
    const auto* p_other = dynamic_cast<const WaferTrigger*>(&other);
    return p_other != nullptr && *this == *p_other;
}

bool WaferTrigger::isTriggered(const void* p_value, uint32_t /*freq*/)
{
    if (enabled_ == 0 || p_value == nullptr) {
        return false;
    }
    int32_t signal;
    // Negative signals count too: -1 triggers, 0 does not.
    std::memcpy(&signal, p_value, sizeof signal);
    return signal != 0;
}
