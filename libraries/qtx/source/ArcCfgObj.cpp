/*
 * Keeps the nine arc settings in one ArcCfgAttr and converts them to and from packet bytes and
 * property text. The constructors from a record or another object, deserialize and assignment all
 * end in setAttr, which limits the power threshold. setDefaults and fromProps fill the fields one
 * by one instead and therefore apply limitPwrThreshold themselves; a new way of writing the fields
 * has to do one or the other. Methods nest their locking, as when deserialize calls setAttr, and
 * so rely on the lock being re-entrant.
 */
#include "qtx/source/ArcCfgObj.h"

#include <cassert>

#include "common/util/Properties.h"
#include "marncomm/source/MCWireCursor.h"
#include "qtx/source/QTXProperties.h"

namespace {

// Keys and default texts, in field order. setDefaults, setDefaultProps and fromProps take their defaults
// from this table.
enum ArcKey {
    // These values index KEYS and DEFAULTS, so a new key needs an entry at the same position in
    // both tables; a forgotten last entry would be a null pointer. The place of k_pwrThreshold
    // also decides how many keys setDefaultProps enters: 6 + 1 = 7.
    k_flags,
    k_refFreqIndex,
    k_peakSample,
    k_window,
    k_trigDelay,
    k_minADCLevel,
    k_pwrThreshold,
    k_attenArcIgnore,
    k_arcMsgViaRS232Enabled,
    k_count
};

const char* const KEYS[k_count] = {
    "Arc.IsEnabled",    "Arc.RefFreqIndex",   "Arc.PeakSample",
    "Arc.Window",       "Arc.TrigDelay",      "Arc.MinADCLevel",
    "Arc.PwrThreshold", "Arc.AttenArcIgnore", "Arc.ArcMsgViaRS232Enabled",
};

// Kept as text so that defaults pass through the same conversion as stored properties. For
// example, k_window is 3 and picks "Arc.Window" with "400".
const char* const DEFAULTS[k_count] = {"0", "0", "100", "400", "50", "5", "0", "1", "0"};

// setDefaultProps enters the keys up to "Arc.PwrThreshold" only.
constexpr int DEFAULT_PROP_KEYS = k_pwrThreshold + 1;

int32_t defInt(ArcKey k)
{
    return QTXProperties::strToInt(DEFAULTS[k]);
}

float defFloat(ArcKey k)
{
    return static_cast<float>(QTXProperties::strToDouble(DEFAULTS[k]));
}

int32_t propInt(Properties* p_props, ArcKey k)
{
    // An absent key yields the default text, which is then converted just as a stored value would
    // be.
    return QTXProperties::strToInt(p_props->getProperty(KEYS[k], DEFAULTS[k]));
}

float propFloat(Properties* p_props, ArcKey k)
{
    return static_cast<float>(QTXProperties::strToDouble(p_props->getProperty(KEYS[k], DEFAULTS[k])));
}

void putInt(Properties* p_props, ArcKey k, int32_t value)
{
    p_props->setProperty(KEYS[k], QTXProperties::intToStr(value).c_str(), true);
}

void putFloat(Properties* p_props, ArcKey k, float value)
{
    p_props->setProperty(KEYS[k], QTXProperties::doubleToStr(value).c_str(), true);
}

}  // namespace

// Out-of-range choices go to the nearest end: -1 gives 0, 2 stays 2 and 7 gives 3. It touches no
// object state, so it needs no lock.
int32_t ArcCfgObj::limitPwrThreshold(int32_t choice)
{
    if (choice < 0) {
        return 0;
    }
    return choice > MAX_PWR_THRESHOLD ? MAX_PWR_THRESHOLD : choice;
}

ArcCfgObj::ArcCfgObj()
{
    // Named with its class because a constructor does not reach a subclass's override; a subclass
    // has to set its own defaults in its own constructor.
    ArcCfgObj::setDefaults();
}

ArcCfgObj::ArcCfgObj(const ArcCfgAttr& attr)
{
    setAttr(attr);
}

// The base part is default-constructed and the new object gets its own lock; only the nine
// settings are taken from other.
ArcCfgObj::ArcCfgObj(const ArcCfgObj& other) : QTXConfigObj()
{
    ArcCfgObj::operator=(other);
}

ArcCfgObj::~ArcCfgObj() = default;

int ArcCfgObj::serialize(uint8_t* buf, int max)
{
    // Nothing is written unless the whole packet form fits: nine fields of 4 bytes make 36, so a
    // max of 35 returns 0.
    if (buf == nullptr || max < PACKET_SIZE) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    MCWireWriter w(buf, max);
    // The order here is the wire format and differs from the struct and the key table:
    // refFreqIndex, second in the struct, is seventh here at offset 24. deserialize must read in
    // the same order.
    w.u32(attr_.flags);
    w.i32(attr_.peakSample);
    w.i32(attr_.window);
    w.f32(attr_.trigDelay);
    w.f32(attr_.minADCLevel);
    w.i32(attr_.pwrThreshold);
    w.i32(attr_.refFreqIndex);
    w.i32(attr_.attenArcIgnore);
    w.i32(attr_.arcMsgViaRS232Enabled);
    return w.ok() ? w.written() : 0;
}

int ArcCfgObj::deserialize(const uint8_t* buf, int len)
{
    if (buf == nullptr || len < PACKET_SIZE) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    MCWireReader r(buf, len);
    // The fields are read into a local record first, so a read that fails part way leaves the
    // current settings as they were.
    ArcCfgAttr in;
    r.u32(in.flags);
    r.i32(in.peakSample);
    r.i32(in.window);
    r.f32(in.trigDelay);
    r.f32(in.minADCLevel);
    r.i32(in.pwrThreshold);
    r.i32(in.refFreqIndex);
    r.i32(in.attenArcIgnore);
    r.i32(in.arcMsgViaRS232Enabled);
    if (!r.ok()) {
        return 0;
    }
    setAttr(in);
    // A longer input is accepted; the count returned tells the caller where the data after these
    // fields begins.
    return r.consumed();
}

int ArcCfgObj::size()
{
    return PACKET_SIZE;
}

void ArcCfgObj::setDefaults()
{
    CriticalSectionGuard guard(lock_);
    // The default flags word is 0, so detection is off and no channel bit is set.
    attr_.flags = static_cast<uint32_t>(defInt(k_flags));
    attr_.refFreqIndex = defInt(k_refFreqIndex);
    attr_.peakSample = defInt(k_peakSample);
    attr_.window = defInt(k_window);
    attr_.trigDelay = defFloat(k_trigDelay);
    attr_.minADCLevel = defFloat(k_minADCLevel);
    attr_.pwrThreshold = limitPwrThreshold(defInt(k_pwrThreshold));
    attr_.attenArcIgnore = defInt(k_attenArcIgnore);
    attr_.arcMsgViaRS232Enabled = defInt(k_arcMsgViaRS232Enabled);
}

bool ArcCfgObj::isValid()
{
    CriticalSectionGuard guard(lock_);
    return true;
}

void ArcCfgObj::copy(const MCObject& other)
{
    if (const auto* p_other = dynamic_cast<const ArcCfgObj*>(&other)) {
        assign(p_other);
    }
}

bool ArcCfgObj::equals(const MCObject& other)
{
    const auto* p_other = dynamic_cast<const ArcCfgObj*>(&other);
    return p_other != nullptr && *this == *p_other;
}

void ArcCfgObj::setDefaultProps(Properties* p_props)
{
    assert(p_props != 0);
    CriticalSectionGuard guard(lock_);
    for (int k = 0; k < DEFAULT_PROP_KEYS; ++k) {
        p_props->setProperty(KEYS[k], DEFAULTS[k]);
    }
}

void ArcCfgObj::toProps(Properties* p_props)
{
    assert(p_props != 0);
    CriticalSectionGuard guard(lock_);
    // Written as a signed number: a word with bit 31 set comes out negative, and fromProps casts
    // it back to unsigned.
    putInt(p_props, k_flags, static_cast<int32_t>(attr_.flags));
    putInt(p_props, k_refFreqIndex, attr_.refFreqIndex);
    putInt(p_props, k_peakSample, attr_.peakSample);
    putInt(p_props, k_window, attr_.window);
    putFloat(p_props, k_trigDelay, attr_.trigDelay);
    putFloat(p_props, k_minADCLevel, attr_.minADCLevel);
    putInt(p_props, k_pwrThreshold, attr_.pwrThreshold);
    putInt(p_props, k_attenArcIgnore, attr_.attenArcIgnore);
    putInt(p_props, k_arcMsgViaRS232Enabled, attr_.arcMsgViaRS232Enabled);
}

// Replaces all nine fields: a key that is absent resets its field to the default rather than
// keeping the current value. After setDefaultProps alone, the two keys it leaves out give
// attenArcIgnore 1 and arcMsgViaRS232Enabled 0.
void ArcCfgObj::fromProps(Properties* p_props)
{
    assert(p_props != 0);
    CriticalSectionGuard guard(lock_);
    attr_.flags = static_cast<uint32_t>(propInt(p_props, k_flags));
    attr_.refFreqIndex = propInt(p_props, k_refFreqIndex);
    attr_.peakSample = propInt(p_props, k_peakSample);
    attr_.window = propInt(p_props, k_window);
    attr_.trigDelay = propFloat(p_props, k_trigDelay);
    attr_.minADCLevel = propFloat(p_props, k_minADCLevel);
    // The property text may hold any number, so the limit is applied here; "9" becomes 3.
    attr_.pwrThreshold = limitPwrThreshold(propInt(p_props, k_pwrThreshold));
    attr_.attenArcIgnore = propInt(p_props, k_attenArcIgnore);
    attr_.arcMsgViaRS232Enabled = propInt(p_props, k_arcMsgViaRS232Enabled);
}

ArcCfgObj& ArcCfgObj::operator=(const ArcCfgObj& other)
{
    if (&other != this) {
        setAttr(other.attr_);
    }
    return *this;
}

void ArcCfgObj::assign(const ArcCfgObj* p_other)
{
    if (p_other != nullptr) {
        *this = *p_other;
    }
}

bool ArcCfgObj::operator==(const ArcCfgObj& other) const
{
    // Besides saving the comparison, this makes an object equal to itself even with a NaN in a
    // float field, which the field comparison below would call unequal.
    if (&other == this) {
        return true;
    }
    CriticalSectionGuard guard(lock_);
    const ArcCfgAttr& a = attr_;
    const ArcCfgAttr& b = other.attr_;
    return a.flags == b.flags && a.refFreqIndex == b.refFreqIndex && a.peakSample == b.peakSample &&
           a.window == b.window && a.trigDelay == b.trigDelay && a.minADCLevel == b.minADCLevel &&
           a.pwrThreshold == b.pwrThreshold && a.attenArcIgnore == b.attenArcIgnore &&
           a.arcMsgViaRS232Enabled == b.arcMsgViaRS232Enabled;
}

uint32_t ArcCfgObj::getFlags()
{
    CriticalSectionGuard guard(lock_);
    return attr_.flags;
}

void ArcCfgObj::setFlags(uint32_t flags)
{
    CriticalSectionGuard guard(lock_);
    attr_.flags = flags;
}

bool ArcCfgObj::isEnabled()
{
    CriticalSectionGuard guard(lock_);
    return (attr_.flags & ARC_FLAG_ENABLED) != 0;
}

// The lock spans reading and writing the word, so a change to other bits by another thread is not
// lost. Enabling turns 0x06 into 0x07, disabling turns it back.
void ArcCfgObj::setEnabled(bool enabled)
{
    CriticalSectionGuard guard(lock_);
    attr_.flags =
        enabled ? (attr_.flags | ARC_FLAG_ENABLED) : (attr_.flags & ~static_cast<uint32_t>(ARC_FLAG_ENABLED));
}

// False says only that the bit is clear. With both channel bits clear the receiver may still
// trigger on this channel.
bool ArcCfgObj::isVoltageChannel()
{
    CriticalSectionGuard guard(lock_);
    return (attr_.flags & ARC_FLAG_VOLTAGE) != 0;
}

bool ArcCfgObj::isCurrentChannel()
{
    CriticalSectionGuard guard(lock_);
    return (attr_.flags & ARC_FLAG_CURRENT) != 0;
}

void ArcCfgObj::setChannels(bool voltage, bool current)
{
    CriticalSectionGuard guard(lock_);
    // Both channel bits are cleared first, so the call replaces the selection instead of adding to
    // it. With 0x87 and voltage only, the word becomes 0x81 and then 0x83.
    uint32_t flags = attr_.flags & ~static_cast<uint32_t>(ARC_FLAG_VOLTAGE | ARC_FLAG_CURRENT);
    if (voltage) {
        flags |= ARC_FLAG_VOLTAGE;
    }
    if (current) {
        flags |= ARC_FLAG_CURRENT;
    }
    attr_.flags = flags;
}

int32_t ArcCfgObj::getRefFreqIndex()
{
    CriticalSectionGuard guard(lock_);
    return attr_.refFreqIndex;
}

void ArcCfgObj::setRefFreqIndex(int32_t index)
{
    CriticalSectionGuard guard(lock_);
    attr_.refFreqIndex = index;
}

int32_t ArcCfgObj::getPeakSample()
{
    CriticalSectionGuard guard(lock_);
    return attr_.peakSample;
}

// Stored as given, zero and negative values included; among the single setters only
// setPwrThreshold limits its value.
void ArcCfgObj::setPeakSample(int32_t ns)
{
    CriticalSectionGuard guard(lock_);
    attr_.peakSample = ns;
}

int32_t ArcCfgObj::getWindow()
{
    CriticalSectionGuard guard(lock_);
    return attr_.window;
}

void ArcCfgObj::setWindow(int32_t ns)
{
    CriticalSectionGuard guard(lock_);
    attr_.window = ns;
}

float ArcCfgObj::getTrigDelay()
{
    CriticalSectionGuard guard(lock_);
    return attr_.trigDelay;
}

// The percentage is not limited to 0 to 100 here.
void ArcCfgObj::setTrigDelay(float percent)
{
    CriticalSectionGuard guard(lock_);
    attr_.trigDelay = percent;
}

float ArcCfgObj::getMinADCLevel()
{
    CriticalSectionGuard guard(lock_);
    return attr_.minADCLevel;
}

void ArcCfgObj::setMinADCLevel(float percent)
{
    CriticalSectionGuard guard(lock_);
    attr_.minADCLevel = percent;
}

int32_t ArcCfgObj::getPwrThreshold()
{
    CriticalSectionGuard guard(lock_);
    return attr_.pwrThreshold;
}

void ArcCfgObj::setPwrThreshold(int32_t choice)
{
    CriticalSectionGuard guard(lock_);
    attr_.pwrThreshold = limitPwrThreshold(choice);
}

int32_t ArcCfgObj::getAttenArcIgnore()
{
    CriticalSectionGuard guard(lock_);
    return attr_.attenArcIgnore;
}

// Keeps the whole number, not just on or off, so a 2 is read back and serialized as 2.
void ArcCfgObj::setAttenArcIgnore(int32_t flag)
{
    CriticalSectionGuard guard(lock_);
    attr_.attenArcIgnore = flag;
}

int32_t ArcCfgObj::getArcMsgViaRS232Enabled()
{
    CriticalSectionGuard guard(lock_);
    return attr_.arcMsgViaRS232Enabled;
}

void ArcCfgObj::setArcMsgViaRS232Enabled(int32_t flag)
{
    CriticalSectionGuard guard(lock_);
    attr_.arcMsgViaRS232Enabled = flag;
}

// Copies all fields under one lock, so they belong to the same moment; separate getter calls could
// straddle a change by another thread.
void ArcCfgObj::getAttr(ArcCfgAttr& out)
{
    CriticalSectionGuard guard(lock_);
    out = attr_;
}

void ArcCfgObj::setAttr(const ArcCfgAttr& attr)
{
    CriticalSectionGuard guard(lock_);
    // The copy and the limit happen under one lock, so no getter sees a threshold outside 0 to 3
    // in between.
    attr_ = attr;
    attr_.pwrThreshold = limitPwrThreshold(attr.pwrThreshold);
}
