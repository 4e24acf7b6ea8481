// Bounded cursors over a packet form, for object codecs: every field is checked against the
// range before it is touched. A cursor fails sticky: after the first field that does not fit,
// every further call returns false and changes nothing, so a codec can read or write all its
// fields and test ok() once at the end.
#pragma once

#include <cstdint>
#include <cstring>

#include "marncomm/source/MCWire.h"

// What the reader and the writer share: the range, the position and the sticky failure. Byte is
// const uint8_t for the reader, uint8_t for the writer.
template <typename Byte>
class MCWireCursor {
public:
    bool ok() const { return ok_; }
    int remaining() const { return size_ - pos_; }

protected:
    MCWireCursor(Byte* buf, int size) : p_buf_(buf), size_(buf == nullptr || size < 0 ? 0 : size) {}

    Byte* here() const { return ok_ && p_buf_ != nullptr ? p_buf_ + pos_ : nullptr; }
    bool take(int n)
    {
        if (!ok_ || n > size_ - pos_)
            return fail();
        pos_ += n;
        return true;
    }
    bool advance(int n)
    {
        if (n <= 0)
            return fail();
        pos_ += n;
        return true;
    }
    bool fail()
    {
        ok_ = false;
        return false;
    }

    Byte* p_buf_;
    int size_;
    int pos_ = 0;
    bool ok_ = true;
};

class MCWireReader : public MCWireCursor<const uint8_t> {
public:
    MCWireReader(const uint8_t* buf, int len) : MCWireCursor(buf, len) {}

    int consumed() const { return pos_; }

    bool u8(uint8_t& v)
    {
        if (!take(1))
            return false;
        v = p_buf_[pos_ - 1];
        return true;
    }
    bool u16(uint16_t& v)
    {
        if (!take(2))
            return false;
        v = getBE16(p_buf_ + pos_ - 2);
        return true;
    }
    bool u32(uint32_t& v)
    {
        if (!take(4))
            return false;
        v = getBE32(p_buf_ + pos_ - 4);
        return true;
    }
    bool i16(int16_t& v)
    {
        uint16_t u = 0;
        if (!u16(u))
            return false;
        v = static_cast<int16_t>(u);
        return true;
    }
    bool i32(int32_t& v)
    {
        uint32_t u = 0;
        if (!u32(u))
            return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool f32(float& v)
    {
        if (!take(4))
            return false;
        v = getBEFloat(p_buf_ + pos_ - 4);
        return true;
    }
    bool bytes(void* dst, int n)
    {
        if (n < 0 || !take(n))
            return fail();
        if (n > 0)
            std::memcpy(dst, p_buf_ + pos_ - n, static_cast<size_t>(n));
        return true;
    }
    bool skip(int n) { return n >= 0 && take(n) ? true : fail(); }
    bool timestamp(MCT_Timestamp& v) { return advance(readTimestamp(here(), remaining(), &v)); }
    bool dateAndTime(MCT_DateAndTime& v) { return advance(readDateAndTime(here(), remaining(), &v)); }
    // A NUL-terminated text, cut to dstSize - 1 characters (see readString).
    bool string(char* dst, int dstSize) { return advance(readString(here(), remaining(), dst, dstSize)); }
};

class MCWireWriter : public MCWireCursor<uint8_t> {
public:
    MCWireWriter(uint8_t* buf, int max) : MCWireCursor(buf, max) {}

    int written() const { return pos_; }

    bool u8(uint8_t v)
    {
        if (!take(1))
            return false;
        p_buf_[pos_ - 1] = v;
        return true;
    }
    bool u16(uint16_t v)
    {
        if (!take(2))
            return false;
        putBE16(p_buf_ + pos_ - 2, v);
        return true;
    }
    bool u32(uint32_t v)
    {
        if (!take(4))
            return false;
        putBE32(p_buf_ + pos_ - 4, v);
        return true;
    }
    bool i16(int16_t v) { return u16(static_cast<uint16_t>(v)); }
    bool i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    bool f32(float v)
    {
        if (!take(4))
            return false;
        putBEFloat(p_buf_ + pos_ - 4, v);
        return true;
    }
    bool bytes(const void* src, int n)
    {
        if (n < 0 || !take(n))
            return fail();
        if (n > 0)
            std::memcpy(p_buf_ + pos_ - n, src, static_cast<size_t>(n));
        return true;
    }
    bool zeros(int n)
    {
        if (n < 0 || !take(n))
            return fail();
        if (n > 0)
            std::memset(p_buf_ + pos_ - n, 0, static_cast<size_t>(n));
        return true;
    }
    bool timestamp(const MCT_Timestamp& v) { return advance(writeTimestamp(here(), remaining(), &v)); }
    bool dateAndTime(const MCT_DateAndTime& v) { return advance(writeDateAndTime(here(), remaining(), &v)); }
    bool string(const char* s) { return advance(writeString(here(), remaining(), s)); }
};
