/*
 * Keeps the extended averaging configuration under a lock and converts it between the record, a
 * packet of five 32-bit words and three text properties. The two reserved words travel with
 * packets, getAttr, setAttr and copies, but the properties and equals leave them out. Constructing
 * from attributes, copying and assigning end in setAttr, and none of the ways in checks a range.
 */
#include "qtx/source/AvgExObj.h"

#include <cassert>

#include "common/util/Properties.h"
#include "marncomm/source/MCWireCursor.h"
#include "qtx/source/QTXProperties.h"

namespace {

const char KEY_ENABLED[] = "AvgEx.IsEnabled";
const char KEY_MODE[] = "AvgEx.Mode";
const char KEY_WINSIZE[] = "AvgEx.WinSize";

const char* const DEF_ENABLED = QTXProperties::FALSE_TEXT;
const char DEF_MODE[] = "0";
const char DEF_WINSIZE[] = "0";

}  // namespace

AvgExObj::AvgExObj()
{
    setDefaults();
}

AvgExObj::AvgExObj(const AvgExAttr& attr)
{
    setAttr(attr);
}

// The base and the lock are built afresh; the assignment then brings over the record, reserved
// words included.
AvgExObj::AvgExObj(const AvgExObj& other) : QTXConfigObj()
{
    *this = other;
}

AvgExObj::~AvgExObj() = default;

int AvgExObj::serialize(uint8_t* buf, int max)
{
    if (buf == nullptr || max < PACKET_SIZE) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    MCWireWriter w(buf, max);
    w.i32(attr_.enabled);
    w.i32(attr_.mode);
    w.i32(attr_.winSize);
    w.u32(attr_.reservedA);
    w.u32(attr_.reservedB);
    // The writer is asked once, after the last field, whether everything fitted. Five words of 4
    // bytes make the 20 of PACKET_SIZE, which was checked above.
    return w.ok() ? w.written() : 0;
}

int AvgExObj::deserialize(const uint8_t* buf, int len)
{
    if (buf == nullptr || len < PACKET_SIZE) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    MCWireReader r(buf, len);
    // Reading goes into a local record, so a read that fails part of the way leaves attr_ as it
    // was.
    AvgExAttr in;
    r.i32(in.enabled);
    r.i32(in.mode);
    r.i32(in.winSize);
    r.u32(in.reservedA);
    r.u32(in.reservedB);
    if (!r.ok()) {
        return 0;
    }
    // Replaces the whole record, reserved words included, with the values as they came; enabled is
    // not reduced to 0 or 1 here.
    attr_ = in;
    return r.consumed();
}

int AvgExObj::size()
{
    return PACKET_SIZE;
}

void AvgExObj::setDefaults()
{
    CriticalSectionGuard guard(lock_);
    // Clears the reserved words too, which the assignments below do not touch.
    attr_ = AvgExAttr{};
    attr_.enabled = 0;
    // Mode and window size are parsed from the same texts the properties use, so those defaults
    // cannot drift apart. The enabled flag is set directly and has to be kept in step with
    // DEF_ENABLED by hand.
    attr_.mode = QTXProperties::strToInt(DEF_MODE);
    attr_.winSize = QTXProperties::strToInt(DEF_WINSIZE);
}

bool AvgExObj::isValid()
{
    return true;
}

void AvgExObj::copy(const MCObject& other)
{
    if (const auto* p_other = dynamic_cast<const AvgExObj*>(&other)) {
        *this = *p_other;
    }
}

bool AvgExObj::equals(const MCObject& other)
{
    if (&other == this) {
        return true;
    }
    const auto* p_other = dynamic_cast<const AvgExObj*>(&other);
    if (p_other == nullptr) {
        return false;
    }
    CriticalSectionGuard guard(lock_);
    // The enabled field is compared as a number, so 1 and 2 differ although isEnabled reports true
    // for both.
    return attr_.enabled == p_other->attr_.enabled && attr_.mode == p_other->attr_.mode &&
           attr_.winSize == p_other->attr_.winSize;
}

void AvgExObj::setDefaultProps(Properties* p_props)
{
    assert(p_props != 0);
    CriticalSectionGuard guard(lock_);
    p_props->setProperty(KEY_ENABLED, DEF_ENABLED);
    p_props->setProperty(KEY_MODE, DEF_MODE);
    p_props->setProperty(KEY_WINSIZE, DEF_WINSIZE);
}

void AvgExObj::toProps(Properties* p_props)
{
    assert(p_props != 0);
    CriticalSectionGuard guard(lock_);
    // Any non-zero value is written as the true text, so an enabled field of 2 comes back as 1
    // after toProps and fromProps.
    p_props->setProperty(KEY_ENABLED, QTXProperties::boolToStr(attr_.enabled != 0).c_str(), true);
    p_props->setProperty(KEY_MODE, QTXProperties::intToStr(attr_.mode).c_str(), true);
    p_props->setProperty(KEY_WINSIZE, QTXProperties::intToStr(attr_.winSize).c_str(), true);
}

// Replaces the three fields that have keys and leaves the reserved words at their present values;
// call setDefaults first if they must be zero.
void AvgExObj::fromProps(Properties* p_props)
{
    assert(p_props != 0);
    CriticalSectionGuard guard(lock_);
    attr_.enabled = QTXProperties::strToBool(p_props->getProperty(KEY_ENABLED, DEF_ENABLED)) ? 1 : 0;
    attr_.mode = QTXProperties::strToInt(p_props->getProperty(KEY_MODE, DEF_MODE));
    attr_.winSize = QTXProperties::strToInt(p_props->getProperty(KEY_WINSIZE, DEF_WINSIZE));
}

AvgExObj& AvgExObj::operator=(const AvgExObj& other)
{
    if (&other != this) {
        setAttr(other.attr_);
    }
    return *this;
}

bool AvgExObj::isEnabled()
{
    CriticalSectionGuard guard(lock_);
    return attr_.enabled != 0;
}

void AvgExObj::setEnabled(bool enabled)
{
    CriticalSectionGuard guard(lock_);
    attr_.enabled = enabled ? 1 : 0;
}

int32_t AvgExObj::getMode()
{
    CriticalSectionGuard guard(lock_);
    return attr_.mode;
}

void AvgExObj::setMode(int32_t mode)
{
    CriticalSectionGuard guard(lock_);
    attr_.mode = mode;
}

int32_t AvgExObj::getWinSize()
{
    CriticalSectionGuard guard(lock_);
    return attr_.winSize;
}

void AvgExObj::setWinSize(int32_t winSize)
{
    CriticalSectionGuard guard(lock_);
    attr_.winSize = winSize;
}

// Gives the fields as they stood at one moment; calling the single getters one after another takes
// the lock anew for each and can mix two states.
void AvgExObj::getAttr(AvgExAttr& out)
{
    CriticalSectionGuard guard(lock_);
    out = attr_;
}

void AvgExObj::setAttr(const AvgExAttr& attr)
{
    CriticalSectionGuard guard(lock_);
    attr_ = attr;
}
