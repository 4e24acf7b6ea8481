/*
 * Checks the lowest layer of the byte format: big-endian numbers, floats, two time records and
 * NUL-ended text. The free functions return the number of bytes used, or 0 for a refusal that
 * leaves the target untouched. The reader and writer cursors apply the same encoding one field
 * after another and stay failed after the first field that does not fit. The last test covers the
 * texts for result codes, including codes that have none of their own.
 */
#include "marncomm/source/MCWire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "marncomm/McTestPackets.h"
#include "marncomm/source/MCErrorText.h"
#include "marncomm/source/MCWireCursor.h"

namespace {

TEST(MCWireTest, BigEndianScalars)
{
    uint8_t b[4] = {};
    putBE16(b, 0x1234);
    EXPECT_EQ(hex({0x12, 0x34}), hex(Bytes(b, b + 2)));
    EXPECT_EQ(0x1234, getBE16(b));
    putBE32(b, 20210420u);
    EXPECT_EQ(hex({0x01, 0x34, 0x62, 0xF4}), hex(Bytes(b, b + 4)));
    EXPECT_EQ(20210420u, getBE32(b));
    // A float travels as its IEEE 754 bits in big-endian order: 1.5 is 0x3FC00000 and -2 is
    // 0xC0000000.
    putBEFloat(b, 1.5f);
    EXPECT_EQ(hex({0x3F, 0xC0, 0x00, 0x00}), hex(Bytes(b, b + 4)));
    EXPECT_EQ(1.5f, getBEFloat(b));
    putBEFloat(b, -2.0f);
    EXPECT_EQ(hex({0xC0, 0x00, 0x00, 0x00}), hex(Bytes(b, b + 4)));
}

TEST(MCWireTest, TimestampWireForm)
{
    const MCT_Timestamp ts = {20210420, 134507, 123456};
    const Bytes wire = {0x01, 0x34, 0x62, 0xF4, 0x00, 0x02, 0x0D, 0x6B, 0x00, 0x01, 0xE2, 0x40};
    uint8_t buf[12] = {};
    EXPECT_EQ(12, writeTimestamp(buf, 12, &ts));
    EXPECT_EQ(hex(wire), hex(Bytes(buf, buf + 12)));

    MCT_Timestamp back = {1, 2, 3};
    EXPECT_EQ(12, readTimestamp(wire.data(), 12, &back));
    EXPECT_EQ(20210420u, back.date);
    EXPECT_EQ(134507u, back.time);
    EXPECT_EQ(123456u, back.subsecond);

    // Nonzero start values would reveal a refused read that cleared or half filled the record.
    MCT_Timestamp untouched = {1, 2, 3};
    EXPECT_EQ(0, readTimestamp(wire.data(), 11, &untouched));
    EXPECT_EQ(1u, untouched.date);
    EXPECT_EQ(0, readTimestamp(nullptr, 12, &untouched));
    EXPECT_EQ(0, readTimestamp(wire.data(), 12, nullptr));

    uint8_t small[12];
    std::memset(small, 0xEE, sizeof(small));
    EXPECT_EQ(0, writeTimestamp(small, 11, &ts));
    EXPECT_EQ(0xEE, small[0]) << "nothing is written on a refusal";
}

TEST(MCWireTest, DateAndTimeWireForm)
{
    const MCT_DateAndTime dt = {2021, 4, 20, 13, 45, 7, 123, 456};
    // Eight 16-bit numbers, year first: 2021 is 07 E5, 123 is 00 7B and 456 is 01 C8. Unlike the
    // packed timestamp, each part has its own two bytes, 16 in all.
    const Bytes wire = {0x07, 0xE5, 0x00, 0x04, 0x00, 0x14, 0x00, 0x0D,
                        0x00, 0x2D, 0x00, 0x07, 0x00, 0x7B, 0x01, 0xC8};
    uint8_t buf[16] = {};
    EXPECT_EQ(16, writeDateAndTime(buf, 16, &dt));
    EXPECT_EQ(hex(wire), hex(Bytes(buf, buf + 16)));

    MCT_DateAndTime back = {};
    EXPECT_EQ(16, readDateAndTime(wire.data(), 16, &back));
    EXPECT_EQ(0, std::memcmp(&dt, &back, sizeof(dt)));

    EXPECT_EQ(0, readDateAndTime(wire.data(), 15, &back));
    uint8_t small[16];
    std::memset(small, 0xEE, sizeof(small));
    EXPECT_EQ(0, writeDateAndTime(small, 15, &dt));
    EXPECT_EQ(0xEE, small[0]);
    EXPECT_EQ(0, writeDateAndTime(nullptr, 16, &dt));
    EXPECT_EQ(0, writeDateAndTime(buf, 16, nullptr));
}

TEST(MCWireTest, WriteString)
{
    struct Case {
        const char* text;
        int dstLen;
        int result;
        Bytes written;  // the first result bytes of the buffer
    };
    // Text goes out whole with its NUL or not at all: "ABC" needs 4 bytes, so 3 are refused rather
    // than filled with a cut text. Null is written like an empty string, as a single NUL, which
    // still needs one byte of room.
    const Case cases[] = {
        {"ABC", 4, 4, {0x41, 0x42, 0x43, 0x00}},
        {"ABC", 10, 4, {0x41, 0x42, 0x43, 0x00}},
        {"ABC", 3, 0, {}},
        {nullptr, 1, 1, {0x00}},
        {"", 1, 1, {0x00}},
        {"", 0, 0, {}},
    };
    for (const Case& c : cases) {
        uint8_t buf[16];
        std::memset(buf, 0xEE, sizeof(buf));
        EXPECT_EQ(c.result, writeString(buf, c.dstLen, c.text))
            << (c.text ? c.text : "(null)") << " in " << c.dstLen;
        EXPECT_EQ(hex(c.written), hex(Bytes(buf, buf + c.result)));
        // For a refusal the result is 0, so this looks at the first byte and shows that nothing
        // was written.
        EXPECT_EQ(0xEE, buf[c.result]) << "no byte beyond the text";
    }
    EXPECT_EQ(1, stringSize(nullptr));
    EXPECT_EQ(4, stringSize("ABC"));
    EXPECT_EQ(0, writeString(nullptr, 10, "A"));
}

TEST(MCWireTest, ReadString)
{
    struct Case {
        Bytes src;
        int dstSize;
        int result;
        std::string text;  // dst afterwards; "untouched" marks a refusal
    };
    // The result counts the source bytes up to and including the NUL, not the characters kept.
    // "ABC" into 2 bytes stores "A" but returns 4, so a caller lands on the next field. Text
    // without a NUL inside the given length is refused, and so is a target of size 0, which has no
    // room even for the NUL.
    const Case cases[] = {
        {{0x41, 0x42, 0x43, 0x00, 0x44}, 2, 4, "A"},
        {{0x41, 0x42, 0x43, 0x00, 0x44}, 16, 4, "ABC"},
        {{0x41, 0x42, 0x43}, 16, 0, "untouched"},
        {{0x00}, 16, 1, ""},
        {{0x41, 0x00}, 1, 2, ""},
        {{0x41, 0x00}, 0, 0, "untouched"},
        {{}, 16, 0, "untouched"},
    };
    for (const Case& c : cases) {
        char dst[16] = "untouched";
        // An exactly sized copy: a read past the input is caught by the sanitizer.
        std::vector<uint8_t> src(c.src);
        // Stands in for an empty vector, whose data pointer may be null, so that the length of 0
        // is what gets refused. Null pointers are tried separately below.
        const uint8_t spare = 0x41;
        EXPECT_EQ(c.result,
                  readString(src.empty() ? &spare : src.data(), static_cast<int>(src.size()), dst, c.dstSize))
            << hex(c.src);
        EXPECT_EQ(c.text, std::string(dst)) << hex(c.src);
    }
    char dst[4];
    const uint8_t one[1] = {0};
    EXPECT_EQ(0, readString(nullptr, 1, dst, 4));
    EXPECT_EQ(0, readString(one, 1, nullptr, 4));
}

TEST(MCWireCursorTest, ReaderFailsStickyAndChangesNothingPastTheEnd)
{
    // Holds 0x1234, the text "A", the float 1.5 and 0x7F, in 2 + 2 + 4 + 1 = 9 bytes, so the four
    // reads end exactly at the end.
    const Bytes form = {0x12, 0x34, 0x41, 0x00, 0x3F, 0xC0, 0x00, 0x00, 0x7F};
    MCWireReader r(form.data(), static_cast<int>(form.size()));
    uint16_t a = 0;
    char name[8] = {};
    float f = 0;
    uint8_t last = 0;
    EXPECT_TRUE(r.u16(a));
    EXPECT_TRUE(r.string(name, sizeof(name)));
    EXPECT_TRUE(r.f32(f));
    EXPECT_TRUE(r.u8(last));
    EXPECT_EQ(0x1234, a);
    EXPECT_EQ(std::string("A"), name);
    EXPECT_EQ(1.5f, f);
    EXPECT_EQ(0x7F, last);
    EXPECT_EQ(9, r.consumed());

    // The marker values show that a failed read leaves its output alone; a caller must look at the
    // result or at ok() before using the variable.
    uint16_t more = 0xAAAA;
    EXPECT_FALSE(r.u16(more));
    EXPECT_EQ(0xAAAA, more);
    EXPECT_FALSE(r.ok());
    uint8_t none = 0xBB;
    EXPECT_FALSE(r.u8(none)) << "a failed cursor stays failed";
    EXPECT_EQ(0xBB, none);

    MCWireReader unterminated(form.data(), 3);  // 12 34 41: the text has no NUL
    EXPECT_TRUE(unterminated.u16(a));
    EXPECT_FALSE(unterminated.string(name, sizeof(name)));
    EXPECT_FALSE(unterminated.ok());
}

TEST(MCWireCursorTest, WriterStopsAtTheEnd)
{
    uint8_t buf[8];
    std::memset(buf, 0xEE, sizeof(buf));
    // The writer is given 7 of the 8 bytes. The number and the text take 4 + 2 = 6, so u16 lacks
    // one byte. The u8 after it would still fit, but is refused because the cursor has already
    // failed; otherwise a later field could end up in the place of the missing one.
    MCWireWriter w(buf, 7);
    EXPECT_TRUE(w.u32(20210420));
    EXPECT_TRUE(w.string("A"));
    EXPECT_FALSE(w.u16(1));
    EXPECT_FALSE(w.u8(1)) << "a failed cursor stays failed";
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(6, w.written());
    // Neither half of the refused u16 is written: byte 6, inside the limit, keeps its fill just
    // like byte 7 beyond it.
    EXPECT_EQ(hex({0x01, 0x34, 0x62, 0xF4, 0x41, 0x00, 0xEE, 0xEE}), hex(Bytes(buf, buf + 8)));
}

TEST(MCErrorTextTest, TextsOfTheResultCodes)
{
    struct Case {
        int code;
        const char* text;
    };
    // Codes 27 and 28 have an empty text, which differs from having no entry: 30, 34, 200 and -1
    // fall back to the text of code 0. The parameter is an int, so negative and large values have
    // to be handled too.
    const Case cases[] = {
        {0, "Unknown error - host or client did not set error code."},
        {1, "No error. Operation completed successfully."},
        {4, "Unknown message ID received."},
        {10, "Invalid packet length."},
        {12, "Corrupted data section (i.e. invalid data integrity value)."},
        {21, "The service code is known but not allowed."},
        {26, "Low-level communications failure (i.e. socket write/read error)."},
        {27, ""},
        {28, ""},
        {30, "Unknown error - host or client did not set error code."},
        {32, "Filesystem I/O read or write error."},
        {33, "Unsupported feature for a specific model."},
        {34, "Unknown error - host or client did not set error code."},
        {200, "Unknown error - host or client did not set error code."},
        {-1, "Unknown error - host or client did not set error code."},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.text, mcErrorText(c.code)) << c.code;
    }
}

}  // namespace
