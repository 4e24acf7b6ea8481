/*
 * Holds an identity record and converts it to and from a packet form whose length varies with the
 * name. The name must stay NUL-terminated within its field, because size, serialize and the
 * comparison all read it as text; setAttr, setName and the scratch record in deserialize each see
 * to that. serialize and deserialize must keep the same field order.
 */
#include "marncomm/client/MCIdentityObj.h"

#include <cstring>

#include "marncomm/source/MCWire.h"
#include "marncomm/source/MCWireCursor.h"

namespace {

// The fixed fields: 4 bytes before the name, 13 after it.
constexpr int k_fixedSize = 17;

}  // namespace

MCIdentityObj::MCIdentityObj() : attr_{}
{
    setDefaults();
}

MCIdentityObj::MCIdentityObj(const MCT_Identity& rec) : attr_{}
{
    // Goes through setAttr instead of copying directly, so that the name is terminated here too.
    setAttr(rec);
}

MCIdentityObj::MCIdentityObj(const MCIdentityObj& other) : MCObject(other), attr_(other.attr_) {}

MCIdentityObj& MCIdentityObj::operator=(const MCIdentityObj& other)
{
    if (&other != this)
        attr_ = other.attr_;
    return *this;
}

void MCIdentityObj::setAttr(const MCT_Identity& rec)
{
    attr_ = rec;
    attr_.name[MC_IDENTITY_NAME_SIZE - 1] = 0;
}

void MCIdentityObj::setName(const char* text, int maxLen)
{
    int n = 0;
    // Both limits are tested before text[n] is read, so text needs no NUL within maxLen. For
    // "Marn" with maxLen 3, n ends at 3 and the name becomes "Mar".
    if (text != nullptr)
        while (n < maxLen && n < MC_IDENTITY_NAME_SIZE - 1 && text[n] != 0)
            ++n;
    // Clearing the whole field supplies the terminator and removes the tail of a longer earlier
    // name.
    std::memset(attr_.name, 0, sizeof(attr_.name));
    if (n > 0)
        std::memcpy(attr_.name, text, static_cast<size_t>(n));
}

int MCIdentityObj::size()
{
    // The string size counts the NUL: "AB" gives 3 + 17 = 20, the empty name 18.
    return stringSize(attr_.name) + k_fixedSize;
}

int MCIdentityObj::serialize(uint8_t* buf, int max)
{
    if (buf == nullptr || max < size())
        return 0;
    MCWireWriter w(buf, max);
    w.u16(attr_.idWord1);
    w.u16(attr_.idWord2);
    w.string(attr_.name);
    w.u16(attr_.versionMajor);
    w.u16(attr_.versionMinor);
    w.u32(attr_.build);
    w.u16(attr_.idPair1);
    w.u16(attr_.idPair2);
    w.u8(attr_.idByte7);
    return w.ok() ? w.written() : 0;
}

int MCIdentityObj::deserialize(const uint8_t* buf, int len)
{
    // A null buf returns before the reset, so the object keeps what it held.
    if (buf == nullptr)
        return 0;
    setDefaults();
    // The shortest form has an empty name, which still takes one byte for its NUL.
    if (len < k_fixedSize + 1)
        return 0;
    // Read into a scratch record: a refused form leaves the object at its defaults.
    MCT_Identity rec{};
    MCWireReader r(buf, len);
    r.u16(rec.idWord1);
    r.u16(rec.idWord2);
    r.string(rec.name, MC_IDENTITY_NAME_SIZE);
    r.u16(rec.versionMajor);
    r.u16(rec.versionMinor);
    r.u32(rec.build);
    r.u16(rec.idPair1);
    r.u16(rec.idPair2);
    r.u8(rec.idByte7);
    if (!r.ok())
        return 0;
    attr_ = rec;
    return r.consumed();
}

void MCIdentityObj::setDefaults()
{
    attr_ = MCT_Identity{};
}

bool MCIdentityObj::isValid()
{
    return attr_.idByte7 != 0 && attr_.idWord1 != 0 && attr_.idWord2 != 0 && attr_.name[0] != 0;
}

void MCIdentityObj::copy(const MCObject& other)
{
    if (const auto* id = dynamic_cast<const MCIdentityObj*>(&other))
        *this = *id;
}

bool MCIdentityObj::equals(const MCObject& other)
{
    const auto* id = dynamic_cast<const MCIdentityObj*>(&other);
    return id != nullptr && *this == *id;
}

bool MCIdentityObj::operator==(const MCIdentityObj& other) const
{
    if (&other == this)
        return true;
    const MCT_Identity& a = attr_;
    const MCT_Identity& b = other.attr_;
    // strncmp stops at the NUL, so leftover bytes behind it, which setAttr may copy in, do not
    // make two identities differ.
    return a.idWord1 == b.idWord1 && a.idWord2 == b.idWord2 && a.versionMajor == b.versionMajor &&
           a.versionMinor == b.versionMinor && a.build == b.build && a.idPair1 == b.idPair1 &&
           a.idPair2 == b.idPair2 && a.idByte7 == b.idByte7 &&
           std::strncmp(a.name, b.name, MC_IDENTITY_NAME_SIZE) == 0;
}
