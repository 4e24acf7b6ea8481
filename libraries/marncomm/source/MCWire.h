// The MarnComm codec: every big-endian form of the protocol is written and read here, with
// explicit shifts, never by copying a struct in host byte order.
//
// Frame of one packet (offsets from the first byte on the wire, multi-byte fields big-endian):
//
//   offset  size  field
//   0       2     length L = 8 + P (length field, header and payload; not the check word)
//   2       1     packet type           (MCPacketType)
//   3       1     connection instance   (0 before log-in)
//   4       1     service               (MCService)
//   5       1     class id
//   6       1     instance              (0 addresses the class)
//   7       1     attribute or function id
//   8       P     payload
//   L       2     check word over offsets 2 .. L-1
//
// Packet forms of objects: 16- and 32-bit integers big-endian, floats as the big-endian IEEE 754
// single-precision bit pattern, texts NUL-terminated without length prefix, no alignment gaps.
// Every read/write function returns the bytes it consumed or wrote, 0 when it refuses.
#pragma once

#include <bit>
#include <cstdint>

// 16-byte date-and-time record: eight 16-bit fields.
struct MCT_DateAndTime {
    uint16_t year;
    uint16_t month;  // 1 to 12
    uint16_t day;  // 1 to 31
    uint16_t hour;  // 0 to 23
    uint16_t minute;
    uint16_t second;
    uint16_t millisecond;
    uint16_t microsecond;
};

// 12-byte packed timestamp: three 32-bit fields.
struct MCT_Timestamp {
    uint32_t date;  // year * 10000 + month * 100 + day
    uint32_t time;  // hour * 10000 + minute * 100 + second
    uint32_t subsecond;  // millisecond * 1000 + microsecond
};

enum : int { MC_DATEANDTIME_SIZE = 16, MC_TIMESTAMP_SIZE = 12 };

// Raw big-endian stores and loads; the caller has checked that the bytes are there.
inline void putBE16(uint8_t* dst, uint16_t v)
{
    dst[0] = static_cast<uint8_t>(v >> 8);
    dst[1] = static_cast<uint8_t>(v);
}

inline void putBE32(uint8_t* dst, uint32_t v)
{
    dst[0] = static_cast<uint8_t>(v >> 24);
    dst[1] = static_cast<uint8_t>(v >> 16);
    dst[2] = static_cast<uint8_t>(v >> 8);
    dst[3] = static_cast<uint8_t>(v);
}

inline void putBEFloat(uint8_t* dst, float v)
{
    putBE32(dst, std::bit_cast<uint32_t>(v));
}

inline uint16_t getBE16(const uint8_t* src)
{
    return static_cast<uint16_t>((static_cast<unsigned>(src[0]) << 8) | src[1]);
}

inline uint32_t getBE32(const uint8_t* src)
{
    return (static_cast<uint32_t>(src[0]) << 24) | (static_cast<uint32_t>(src[1]) << 16) |
           (static_cast<uint32_t>(src[2]) << 8) | static_cast<uint32_t>(src[3]);
}

inline float getBEFloat(const uint8_t* src)
{
    return std::bit_cast<float>(getBE32(src));
}

// 16 or 0 (null pointer, srcLen/dstLen below 16).
int readDateAndTime(const uint8_t* src, int srcLen, MCT_DateAndTime* dst);
int writeDateAndTime(uint8_t* dst, int dstLen, const MCT_DateAndTime* src);

// 12 or 0 (null pointer, srcLen/dstLen below 12).
int readTimestamp(const uint8_t* src, int srcLen, MCT_Timestamp* dst);
int writeTimestamp(uint8_t* dst, int dstLen, const MCT_Timestamp* src);

// Wire size of a text: its length + 1 (1 for null).
int stringSize(const char* s);

// Writes the text and its NUL (a null text as a single NUL); stringSize(s), or 0 and nothing
// written when dst is null or dstLen is below stringSize(s).
int writeString(uint8_t* dst, int dstLen, const char* s);

// Reads one NUL-terminated text of n characters from src[0 .. srcLen-1]: copies at most
// dstSize-1 characters and a NUL to dst and returns n + 1 (the bytes the text occupies on the
// wire, even when the copy was cut). 0, with dst untouched, when a pointer is null, srcLen or
// dstSize is below 1, or no NUL lies within srcLen bytes.
int readString(const uint8_t* src, int srcLen, char* dst, int dstSize);
