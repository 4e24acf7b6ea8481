// Bounded cursors over a packet form, for object codecs: every field is checked against the
// range before it is touched. A cursor fails sticky: after the first field that does not fit,
// every further call returns false and changes nothing, so a codec can read or write all its
// fields and test ok() once at the end.
#pragma once

#include <cstdint>
#include <cstring>

#include "marncomm/source/MCWire.h"

class MCWireReader {
public:
    MCWireReader(const uint8_t* buf, int len) : p_buf_(buf), len_(buf == nullptr || len < 0 ? 0 : len) {}

    bool ok() const { return ok_; }
    int consumed() const { return pos_; }
    int remaining() const { return len_ - pos_; }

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

private:
    const uint8_t* here() const { return ok_ && p_buf_ != nullptr ? p_buf_ + pos_ : nullptr; }
    bool take(int n)
    {
        if (!ok_ || n > len_ - pos_)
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

    const uint8_t* p_buf_;
    int len_;
    int pos_ = 0;
    bool ok_ = true;
};

class MCWireWriter {
public:
    MCWireWriter(uint8_t* buf, int max) : p_buf_(buf), max_(buf == nullptr || max < 0 ? 0 : max) {}

    bool ok() const { return ok_; }
    int written() const { return pos_; }
    int remaining() const { return max_ - pos_; }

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

private:
    uint8_t* here() const { return ok_ && p_buf_ != nullptr ? p_buf_ + pos_ : nullptr; }
    bool take(int n)
    {
        if (!ok_ || n > max_ - pos_)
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

    uint8_t* p_buf_;
    int max_;
    int pos_ = 0;
    bool ok_ = true;
};
