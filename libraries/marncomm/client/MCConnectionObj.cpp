/*
 * Holds the connection parameters as a plain record and converts them to and from their packet
 * form. serialize and deserialize walk the fields in the same order, which is the only description
 * of the layout in the code, so a change to one must be made in the other and in e_wireSize.
 * Copying and comparing through the base type act only on another object of this class.
 */
#include "marncomm/client/MCConnectionObj.h"

#include "marncomm/source/MCWireCursor.h"

MCConnectionObj::MCConnectionObj() : attr_{}
{
    setDefaults();
}

MCConnectionObj::MCConnectionObj(const MCT_Connection& rec) : attr_(rec) {}

MCConnectionObj::MCConnectionObj(const MCConnectionObj& other) : MCObject(other), attr_(other.attr_) {}

MCConnectionObj& MCConnectionObj::operator=(const MCConnectionObj& other)
{
    if (&other != this)
        attr_ = other.attr_;
    return *this;
}

int MCConnectionObj::serialize(uint8_t* buf, int max)
{
    if (buf == nullptr || max < e_wireSize)
        return 0;
    MCWireWriter w(buf, max);
    // Written field by field because the struct's padding and byte order differ from the packet's.
    // The widths 2+2+1+1+2+1+2+1 add up to the 12 of e_wireSize.
    w.u16(attr_.attr1);
    w.u16(attr_.attr2);
    w.u8(attr_.attr3);
    w.u8(attr_.attr4);
    w.u16(attr_.attr5);
    w.u8(attr_.attr6);
    w.u16(attr_.attr7);
    w.u8(attr_.attr8);
    return w.ok() ? w.written() : 0;
}

int MCConnectionObj::deserialize(const uint8_t* buf, int len)
{
    // A null buf returns before the reset, so the object keeps its values; a short one leaves the
    // defaults.
    if (buf == nullptr)
        return 0;
    setDefaults();
    if (len < e_wireSize)
        return 0;
    // attr_ is replaced only after every read has succeeded.
    MCT_Connection rec{};
    MCWireReader r(buf, len);
    r.u16(rec.attr1);
    r.u16(rec.attr2);
    r.u8(rec.attr3);
    r.u8(rec.attr4);
    r.u16(rec.attr5);
    r.u8(rec.attr6);
    r.u16(rec.attr7);
    r.u8(rec.attr8);
    if (!r.ok())
        return 0;
    attr_ = rec;
    return r.consumed();
}

void MCConnectionObj::setDefaults()
{
    attr_ = MCT_Connection{};
    attr_.attr7 = 10000;
    attr_.attr8 = 3;
}

void MCConnectionObj::copy(const MCObject& other)
{
    if (const auto* conn = dynamic_cast<const MCConnectionObj*>(&other))
        *this = *conn;
}

bool MCConnectionObj::equals(const MCObject& other)
{
    const auto* conn = dynamic_cast<const MCConnectionObj*>(&other);
    return conn != nullptr && *this == *conn;
}

bool MCConnectionObj::operator==(const MCConnectionObj& other) const
{
    if (&other == this)
        return true;
    const MCT_Connection& a = attr_;
    const MCT_Connection& b = other.attr_;
    return a.attr1 == b.attr1 && a.attr2 == b.attr2 && a.attr3 == b.attr3 && a.attr4 == b.attr4 &&
           a.attr5 == b.attr5 && a.attr6 == b.attr6 && a.attr7 == b.attr7 && a.attr8 == b.attr8;
}
