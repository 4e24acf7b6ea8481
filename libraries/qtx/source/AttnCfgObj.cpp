/*
 * Holds one attenuator configuration and moves it between a locked in-memory record, a four-byte
 * packet and text properties. Attenuations that arrive by packet, by property or through the
 * voltage and current setters pass limitAtten first. The attribute constructor, the copy
 * constructor and assignment end in setAttr, which stores the record as given, so isValid is what
 * tells whether such a record is in range. The defaults stand here twice, as property texts and as
 * the numbers in setDefaults, and both sets have to be changed together.
 */
#include "qtx/source/AttnCfgObj.h"

#include <cassert>

#include "common/util/Properties.h"
#include "marncomm/source/MCWireCursor.h"
#include "qtx/source/QTXProperties.h"

namespace {

const char KEY_ISAUTO[] = "Attn.IsAuto";
const char KEY_VOLTAGE[] = "Attn.Voltage";
const char KEY_CURRENT[] = "Attn.Current";
const char KEY_RESETDELAY[] = "Attn.ResetDelay";

// The DEF_ texts are what setDefaultProps writes and also what fromProps hands to getProperty as
// the fallback value.
const char* const DEF_ISAUTO = QTXProperties::TRUE_TEXT;
const char DEF_VOLTAGE[] = "12";
const char DEF_CURRENT[] = "12";
const char DEF_RESETDELAY[] = "10";

// Takes a wide signed value so that the range is judged before narrowing: a property value of 300
// gives 30, while casting it to eight bits first would give 44. A value of -5 gives 0.
uint8_t limitAtten(int32_t dB)
{
    if (dB < 0) {
        return 0;
    }
    return static_cast<uint8_t>(dB > AttnCfgObj::MAX_ATTEN ? AttnCfgObj::MAX_ATTEN : dB);
}

}  // namespace

AttnCfgObj::AttnCfgObj()
{
    setDefaults();
}

AttnCfgObj::AttnCfgObj(const AttnCfgAttr& attr)
{
    setAttr(attr);
}

// The lock is not copied: the new object builds its own, and the assignment transfers just the
// attributes.
AttnCfgObj::AttnCfgObj(const AttnCfgObj& other) : QTXConfigObj()
{
    *this = other;
}

AttnCfgObj::~AttnCfgObj() = default;

int AttnCfgObj::serialize(uint8_t* buf, int max)
{
    // The packet is written whole or not at all; a return of 0 means buf was left untouched.
    if (buf == nullptr || max < PACKET_SIZE) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    buf[0] = attr_.isAuto;
    buf[1] = attr_.voltage;
    buf[2] = attr_.current;
    buf[3] = attr_.resetDelay;
    return PACKET_SIZE;
}

int AttnCfgObj::deserialize(const uint8_t* buf, int len)
{
    if (buf == nullptr || len < PACKET_SIZE) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    // Bit 0 alone decides, so 0x03 is stored as 1 and 0x02 as 0.
    attr_.isAuto = buf[0] & 0x01;
    // An attenuation out of range is lowered, not refused: a byte of 200 is stored as 30 and the
    // packet still counts as read.
    attr_.voltage = limitAtten(buf[1]);
    attr_.current = limitAtten(buf[2]);
    attr_.resetDelay = buf[3];
    return PACKET_SIZE;
}

int AttnCfgObj::size()
{
    return PACKET_SIZE;
}

void AttnCfgObj::setDefaults()
{
    CriticalSectionGuard guard(lock_);
    attr_.isAuto = 1;
    attr_.voltage = 12;
    attr_.current = 12;
    attr_.resetDelay = 10;
}

// The fields are unsigned, so the upper limit is the one bound to test. It can fail after setAttr
// stored a larger value.
bool AttnCfgObj::isValid()
{
    return attr_.current <= MAX_ATTEN && attr_.voltage <= MAX_ATTEN;
}

void AttnCfgObj::copy(const MCObject& other)
{
    // The pointer form of dynamic_cast yields null for an unrelated class, which leaves this
    // object unchanged.
    if (const auto* p_other = dynamic_cast<const AttnCfgObj*>(&other)) {
        *this = *p_other;
    }
}

bool AttnCfgObj::equals(const MCObject& other)
{
    if (&other == this) {
        return true;
    }
    const auto* p_other = dynamic_cast<const AttnCfgObj*>(&other);
    if (p_other == nullptr) {
        return false;
    }
    CriticalSectionGuard guard(lock_);
    const AttnCfgAttr& b = p_other->attr_;
    // isAuto is compared as the stored byte, so 1 and 2 count as different although isAuto()
    // reports true for both.
    return attr_.isAuto == b.isAuto && attr_.voltage == b.voltage && attr_.current == b.current &&
           attr_.resetDelay == b.resetDelay;
}

void AttnCfgObj::setDefaultProps(Properties* p_props)
{
    assert(p_props != 0);
    CriticalSectionGuard guard(lock_);
    p_props->setProperty(KEY_ISAUTO, DEF_ISAUTO);
    p_props->setProperty(KEY_VOLTAGE, DEF_VOLTAGE);
    p_props->setProperty(KEY_CURRENT, DEF_CURRENT);
    p_props->setProperty(KEY_RESETDELAY, DEF_RESETDELAY);
}

void AttnCfgObj::toProps(Properties* p_props)
{
    assert(p_props != 0);
    CriticalSectionGuard guard(lock_);
    p_props->setProperty(KEY_ISAUTO, QTXProperties::boolToStr(attr_.isAuto != 0).c_str(), true);
    p_props->setProperty(KEY_VOLTAGE, QTXProperties::intToStr(attr_.voltage).c_str(), true);
    p_props->setProperty(KEY_CURRENT, QTXProperties::intToStr(attr_.current).c_str(), true);
    p_props->setProperty(KEY_RESETDELAY, QTXProperties::intToStr(attr_.resetDelay).c_str(), true);
}

void AttnCfgObj::fromProps(Properties* p_props)
{
    assert(p_props != 0);
    CriticalSectionGuard guard(lock_);
    attr_.isAuto = QTXProperties::strToBool(p_props->getProperty(KEY_ISAUTO, DEF_ISAUTO)) ? 1 : 0;
    attr_.voltage = limitAtten(QTXProperties::strToInt(p_props->getProperty(KEY_VOLTAGE, DEF_VOLTAGE)));
    attr_.current = limitAtten(QTXProperties::strToInt(p_props->getProperty(KEY_CURRENT, DEF_CURRENT)));
    // The delay is not clamped like the attenuations but keeps its low eight bits: 300 becomes 44.
    attr_.resetDelay =
        static_cast<uint8_t>(QTXProperties::strToInt(p_props->getProperty(KEY_RESETDELAY, DEF_RESETDELAY)));
}

AttnCfgObj& AttnCfgObj::operator=(const AttnCfgObj& other)
{
    if (&other != this) {
        setAttr(other.attr_);
    }
    return *this;
}

// Copies the four fields under one hold of the lock, so they belong together; separate getter
// calls could straddle a change.
void AttnCfgObj::getAttr(AttnCfgAttr& out)
{
    CriticalSectionGuard guard(lock_);
    out = attr_;
}

void AttnCfgObj::setAttr(const AttnCfgAttr& attr)
{
    CriticalSectionGuard guard(lock_);
    attr_ = attr;
}

void AttnCfgObj::setAuto(uint8_t isAuto)
{
    CriticalSectionGuard guard(lock_);
    // The byte is kept as given, not reduced to 0 or 1; serialize sends it on unchanged.
    attr_.isAuto = isAuto;
}

void AttnCfgObj::setVoltage(uint8_t dB)
{
    CriticalSectionGuard guard(lock_);
    attr_.voltage = limitAtten(dB);
}

void AttnCfgObj::setCurrent(uint8_t dB)
{
    CriticalSectionGuard guard(lock_);
    attr_.current = limitAtten(dB);
}

void AttnCfgObj::setResetDelay(uint8_t ms)
{
    CriticalSectionGuard guard(lock_);
    attr_.resetDelay = ms;
}
