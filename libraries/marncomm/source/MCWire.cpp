/*
 * Converts date records, packed timestamps and texts between memory and their wire form. The
 * record functions check pointers and length before touching the destination, then move each field
 * at a fixed offset, so a refused call leaves no partial result. Field values pass through without
 * range checks. The returned byte counts let a caller step from one field to the next.
 */
#include "marncomm/source/MCWire.h"

#include <cstring>

int readDateAndTime(const uint8_t* src, int srcLen, MCT_DateAndTime* dst)
{
    if (src == nullptr || dst == nullptr || srcLen < MC_DATEANDTIME_SIZE)
        return 0;
    dst->year = getBE16(src);
    dst->month = getBE16(src + 2);
    dst->day = getBE16(src + 4);
    dst->hour = getBE16(src + 6);
    dst->minute = getBE16(src + 8);
    dst->second = getBE16(src + 10);
    dst->millisecond = getBE16(src + 12);
    dst->microsecond = getBE16(src + 14);
    return MC_DATEANDTIME_SIZE;
}

int writeDateAndTime(uint8_t* dst, int dstLen, const MCT_DateAndTime* src)
{
    if (dst == nullptr || src == nullptr || dstLen < MC_DATEANDTIME_SIZE)
        return 0;
    putBE16(dst, src->year);
    putBE16(dst + 2, src->month);
    putBE16(dst + 4, src->day);
    putBE16(dst + 6, src->hour);
    putBE16(dst + 8, src->minute);
    putBE16(dst + 10, src->second);
    putBE16(dst + 12, src->millisecond);
    putBE16(dst + 14, src->microsecond);
    return MC_DATEANDTIME_SIZE;
}

int readTimestamp(const uint8_t* src, int srcLen, MCT_Timestamp* dst)
{
    if (src == nullptr || dst == nullptr || srcLen < MC_TIMESTAMP_SIZE)
        return 0;
    dst->date = getBE32(src);
    dst->time = getBE32(src + 4);
    dst->subsecond = getBE32(src + 8);
    return MC_TIMESTAMP_SIZE;
}

int writeTimestamp(uint8_t* dst, int dstLen, const MCT_Timestamp* src)
{
    if (dst == nullptr || src == nullptr || dstLen < MC_TIMESTAMP_SIZE)
        return 0;
    putBE32(dst, src->date);
    putBE32(dst + 4, src->time);
    putBE32(dst + 8, src->subsecond);
    return MC_TIMESTAMP_SIZE;
}

int stringSize(const char* s)
{
    return s == nullptr ? 1 : static_cast<int>(std::strlen(s)) + 1;
}

int writeString(uint8_t* dst, int dstLen, const char* s)
{
    const int n = stringSize(s);
    if (dst == nullptr || dstLen < n)
        return 0;
    if (s != nullptr)
        std::memcpy(dst, s, static_cast<size_t>(n - 1));
    // The NUL is stored separately so that a null text, with n = 1, takes the same path and writes
    // just this byte.
    dst[n - 1] = 0;
    return n;
}

int readString(const uint8_t* src, int srcLen, char* dst, int dstSize)
{
    // Lengths below 1 must be refused here, since a negative one would become a huge size_t in the
    // search and copy below.
    if (src == nullptr || dst == nullptr || srcLen < 1 || dstSize < 1)
        return 0;
    const void* nul = std::memchr(src, 0, static_cast<size_t>(srcLen));
    if (nul == nullptr)
        return 0;
    const int n = static_cast<int>(static_cast<const uint8_t*>(nul) - src);
    // "abcdef" read into 4 bytes copies 3 characters and the NUL, yet 7 is returned, so the next
    // field is still found at the right place.
    const int copied = n < dstSize - 1 ? n : dstSize - 1;
    std::memcpy(dst, src, static_cast<size_t>(copied));
    dst[copied] = 0;
    return n + 1;
}
