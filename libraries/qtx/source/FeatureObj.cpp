/*
 * Keeps one feature's name and two values and moves them between a packet, a FeatureAttr and other
 * objects. Names enter through copyName, or through the wire reader when a packet arrives, and
 * nameLength bounds the later reads of them. serialize and deserialize both take their length test
 * from size(), so size() has to follow a change of the packet layout.
 */
#include "qtx/source/FeatureObj.h"

#include <cstring>

#include "marncomm/source/MCWireCursor.h"

namespace {

int nameLength(const char* name)
{
    return static_cast<int>(strnlen(name, FeatureAttr::NAME_SIZE - 1));
}

void copyName(char* dst, const char* src)
{
    // At most 47 characters are copied, so the fill below writes at least one NUL: a name of 4
    // characters gets 44. dst and src must not overlap, which is why operator= tests for
    // self-assignment.
    const int n = nameLength(src);
    std::memcpy(dst, src, static_cast<size_t>(n));
    std::memset(dst + n, 0, static_cast<size_t>(FeatureAttr::NAME_SIZE - n));
}

}  // namespace

FeatureObj::FeatureObj()
{
    clear();
}

FeatureObj::FeatureObj(const FeatureAttr& attr)
{
    copyName(name_, attr.name);
    intValue_ = attr.intValue;
    floatValue_ = attr.floatValue;
}

FeatureObj::FeatureObj(const FeatureObj& other) : MCObject()
{
    copyName(name_, other.name_);
    intValue_ = other.intValue_;
    floatValue_ = other.floatValue_;
}

FeatureObj::~FeatureObj() = default;

int FeatureObj::serialize(uint8_t* buf, int max)
{
    if (buf == nullptr || max < size()) {
        return 0;
    }
    MCWireWriter w(buf, max);
    w.bytes(name_, nameLength(name_));
    w.u8(0);
    w.u32(intValue_);
    w.f32(floatValue_);
    return w.ok() ? w.written() : 0;
}

int FeatureObj::deserialize(const uint8_t* buf, int len)
{
    // A null buf returns ahead of clear(), so the old contents stay.
    if (buf == nullptr) {
        return 0;
    }
    clear();
    // The name was just emptied, so size() is 9 here, the shortest possible form.
    if (len < size()) {
        return 0;
    }
    MCWireReader r(buf, len);
    r.string(name_, NAME_SIZE);
    r.u32(intValue_);
    r.f32(floatValue_);
    if (!r.ok()) {
        clear();
        return 0;
    }
    return r.consumed();
}

int FeatureObj::size()
{
    return nameLength(name_) + MIN_SIZE;
}

void FeatureObj::setDefaults() {}

bool FeatureObj::isValid()
{
    return name_[0] != '\0';
}

void FeatureObj::copy(const MCObject& other)
{
    if (const auto* p_other = dynamic_cast<const FeatureObj*>(&other)) {
        *this = *p_other;
    }
}

bool FeatureObj::equals(const MCObject& other)
{
    if (&other == this) {
        return true;
    }
    const auto* p_other = dynamic_cast<const FeatureObj*>(&other);
    if (p_other == nullptr) {
        return false;
    }
    // The values are compared with ==, so a NaN floatValue makes two copies unequal, while an
    // object still equals itself through the identity test above.
    return std::strncmp(name_, p_other->name_, NAME_SIZE) == 0 && intValue_ == p_other->intValue_ &&
           floatValue_ == p_other->floatValue_;
}

FeatureObj& FeatureObj::operator=(const FeatureObj& other)
{
    if (&other != this) {
        copyName(name_, other.name_);
        intValue_ = other.intValue_;
        floatValue_ = other.floatValue_;
    }
    return *this;
}

char* FeatureObj::getName(char* buf, int n) const
{
    if (buf == nullptr || n < 1) {
        return buf;
    }
    const int len = nameLength(name_);
    // With n = 4 and a name of 6 characters, k is 3 and one NUL follows.
    const int k = len < n - 1 ? len : n - 1;
    if (k > 0) {
        std::memcpy(buf, name_, static_cast<size_t>(k));
    }
    std::memset(buf + k, 0, static_cast<size_t>(n - k));
    return buf;
}

void FeatureObj::getAttr(FeatureAttr& out) const
{
    copyName(out.name, name_);
    out.intValue = intValue_;
    out.floatValue = floatValue_;
}

void FeatureObj::clear()
{
    std::memset(name_, 0, sizeof name_);
    intValue_ = 0;
    floatValue_ = 0.0f;
}
