/*
 * Manages a variable-length component record: three fixed text fields, three values and a heap
 * array of segments that the object owns. Copies in and out run through deepCopy, and releaseInfo
 * is what frees an array, so the pointer and its count change together. Packets are written from
 * the record after size() has told their length, and read into a record that was reset first.
 * Those methods call each other while holding the lock, which therefore has to be re-entrant.
 */
#include "qtx/source/ComponentInfoObj.h"

#include <cstring>

#include "marncomm/source/MCWire.h"
#include "marncomm/source/MCWireCursor.h"

namespace {

// A text field's length: up to its NUL, never beyond the field.
int fieldLength(const char* field)
{
    // Scans 127 of the 128 bytes, so a field without any NUL counts as 127 characters and leaves
    // room for a terminator.
    return static_cast<int>(strnlen(field, ComponentInfoAttr::TEXT_SIZE - 1));
}

// Clears everything behind the text, so nothing of a longer earlier text remains: "abc" copies 3
// bytes and zeroes 125. The length is at most 127, hence dst always ends in a NUL.
void copyField(char* dst, const char* src)
{
    const int n = fieldLength(src);
    std::memcpy(dst, src, static_cast<size_t>(n));
    std::memset(dst + n, 0, static_cast<size_t>(ComponentInfoAttr::TEXT_SIZE - n));
}

// At most n - 1 characters of a field into buf, the rest of buf's n bytes NULs.
char* copyOut(const char* field, char* buf, int n)
{
    if (buf == nullptr || n < 1) {
        return buf;
    }
    const int len = field != nullptr ? fieldLength(field) : 0;
    // One byte is reserved for the NUL: a text of 10 characters in a buffer of 5 gives 4
    // characters and one NUL.
    const int k = len < n - 1 ? len : n - 1;
    if (k > 0) {
        std::memcpy(buf, field, static_cast<size_t>(k));
    }
    std::memset(buf + k, 0, static_cast<size_t>(n - k));
    return buf;
}

// Returns null for a number outside 1 to 3, which copyOut turns into an empty text.
const char* textField(const ComponentInfoAttr& attr, int i)
{
    switch (i) {
    case 1:
        return attr.text1;
    case 2:
        return attr.text2;
    case 3:
        return attr.text3;
    default:
        return nullptr;
    }
}

}  // namespace

ComponentInfoObj::ComponentInfoObj() = default;

ComponentInfoObj::ComponentInfoObj(const ComponentInfoAttr& attr)
{
    setInfo(attr);
}

ComponentInfoObj::ComponentInfoObj(const ComponentInfoObj& other) : MCObject()
{
    *this = other;
}

// The record holds a raw pointer and has no destructor of its own, so the array must be freed
// here.
ComponentInfoObj::~ComponentInfoObj()
{
    releaseInfo(attr_);
}

int ComponentInfoObj::serialize(uint8_t* buf, int max)
{
    // The lock is taken before the size test, so the record cannot grow through another locked
    // call between the test and the writing.
    CriticalSectionGuard guard(lock_);
    if (buf == nullptr || max < size()) {
        return 0;
    }
    // A count without an array is treated as 0, which keeps the count byte in agreement with the
    // records that follow.
    const int numSegs = attr_.segs != nullptr ? attr_.numSegs : 0;
    MCWireWriter w(buf, max);
    for (int i = 1; i <= 3; ++i) {
        const char* text = textField(attr_, i);
        w.bytes(text, fieldLength(text));
        w.u8(0);
    }
    w.u32(attr_.value1);
    w.u32(attr_.value2);
    w.u32(attr_.value3);
    w.u8(static_cast<uint8_t>(numSegs));
    for (int i = 0; i < numSegs; ++i) {
        for (uint32_t field : attr_.segs[i].raw) {
            w.u32(field);
        }
    }
    return w.ok() ? w.written() : 0;
}

int ComponentInfoObj::deserialize(const uint8_t* buf, int len)
{
    if (buf == nullptr) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    // After the reset size() is 16, so the next test checks for the shortest form and not against
    // the previous contents.
    setDefaults();
    if (len < size()) {
        return 0;
    }
    MCWireReader r(buf, len);
    r.string(attr_.text1, ComponentInfoAttr::TEXT_SIZE);
    r.string(attr_.text2, ComponentInfoAttr::TEXT_SIZE);
    r.string(attr_.text3, ComponentInfoAttr::TEXT_SIZE);
    r.u32(attr_.value1);
    r.u32(attr_.value2);
    r.u32(attr_.value3);
    if (!r.ok()) {
        // Some fields may already have been filled when the failure shows, so the record is
        // emptied again.
        setDefaults();
        return 0;
    }
    uint8_t count = 0;
    if (!r.u8(count)) {
        return r.consumed();  // no count byte: no segments
    }
    // The length is tested before anything is allocated: a count of 3 needs 60 bytes, and with 59
    // left the texts and values are kept without segments.
    if (count == 0 || r.remaining() < SEG_SIZE * count) {
        return r.consumed();
    }
    attr_.segs = new ComponentSegRec[count];
    attr_.numSegs = count;
    for (int i = 0; i < count; ++i) {
        for (uint32_t& field : attr_.segs[i].raw) {
            r.u32(field);
        }
    }
    return r.consumed();
}

int ComponentInfoObj::size()
{
    CriticalSectionGuard guard(lock_);
    const int numSegs = attr_.segs != nullptr ? attr_.numSegs : 0;
    // Each text adds 1 for its NUL; 13 is three 4-byte values plus the count byte. Texts "AB", ""
    // and "" with two segments give 3 + 1 + 1 + 13 + 40 = 58.
    return fieldLength(attr_.text1) + 1 + fieldLength(attr_.text2) + 1 + fieldLength(attr_.text3) + 1 + 13 +
           SEG_SIZE * numSegs;
}

void ComponentInfoObj::setDefaults()
{
    CriticalSectionGuard guard(lock_);
    // The array has to be freed before the record is overwritten, because the assignment replaces
    // the pointer with null.
    releaseInfo(attr_);
    attr_ = ComponentInfoAttr{};
}

bool ComponentInfoObj::isValid()
{
    return true;
}

void ComponentInfoObj::copy(const MCObject& other)
{
    if (const auto* p_other = dynamic_cast<const ComponentInfoObj*>(&other)) {
        *this = *p_other;
    }
}

bool ComponentInfoObj::equals(const MCObject& other)
{
    if (&other == this) {
        return true;
    }
    const auto* p_other = dynamic_cast<const ComponentInfoObj*>(&other);
    if (p_other == nullptr) {
        return false;
    }
    CriticalSectionGuard guard(lock_);
    const ComponentInfoAttr& a = attr_;
    const ComponentInfoAttr& b = p_other->attr_;
    // strncmp stops at the first NUL, so bytes behind the end of a text do not affect the result.
    if (a.value1 != b.value1 || a.value2 != b.value2 || a.value3 != b.value3 ||
        std::strncmp(a.text1, b.text1, ComponentInfoAttr::TEXT_SIZE) != 0 ||
        std::strncmp(a.text2, b.text2, ComponentInfoAttr::TEXT_SIZE) != 0 ||
        std::strncmp(a.text3, b.text3, ComponentInfoAttr::TEXT_SIZE) != 0 || a.numSegs != b.numSegs) {
        return false;
    }
    // The counts are known to be equal here, so one of them bounds both arrays.
    if (a.segs != nullptr && b.segs != nullptr) {
        for (int i = 0; i < a.numSegs; ++i) {
            for (int k = 0; k < 5; ++k) {
                if (a.segs[i].raw[k] != b.segs[i].raw[k]) {
                    return false;
                }
            }
        }
    }
    return true;
}

ComponentInfoObj& ComponentInfoObj::operator=(const ComponentInfoObj& other)
{
    if (&other != this) {
        setInfo(other.attr_);
    }
    return *this;
}

void ComponentInfoObj::getInfo(ComponentInfoAttr& out)
{
    CriticalSectionGuard guard(lock_);
    deepCopy(out, attr_);
}

void ComponentInfoObj::setInfo(const ComponentInfoAttr& in)
{
    CriticalSectionGuard guard(lock_);
    deepCopy(attr_, in);
}

// Setting the pointer to null makes a second call harmless, since delete[] on null does nothing.
void ComponentInfoObj::releaseInfo(ComponentInfoAttr& attr)
{
    delete[] attr.segs;
    attr.segs = nullptr;
    attr.numSegs = 0;
}

char* ComponentInfoObj::getText(int i, char* buf, int n)
{
    CriticalSectionGuard guard(lock_);
    return copyOut(textField(attr_, i), buf, n);
}

uint32_t ComponentInfoObj::getValue(int i)
{
    CriticalSectionGuard guard(lock_);
    switch (i) {
    case 1:
        return attr_.value1;
    case 2:
        return attr_.value2;
    case 3:
        return attr_.value3;
    default:
        return 0;
    }
}

int ComponentInfoObj::getNumSegs()
{
    CriticalSectionGuard guard(lock_);
    return attr_.segs != nullptr ? attr_.numSegs : 0;
}

bool ComponentInfoObj::getSeg(int i, ComponentSegRec& out)
{
    CriticalSectionGuard guard(lock_);
    // Valid indexes run from 0 to numSegs - 1, unlike the texts and values, which are numbered
    // from 1. On false, out is not changed.
    if (attr_.segs == nullptr || i < 0 || i >= attr_.numSegs) {
        return false;
    }
    out = attr_.segs[i];
    return true;
}

// Makes dst an independent copy of src. An array of the right length is reused; otherwise it is
// replaced, so pointers a caller kept into the old one become invalid.
void ComponentInfoObj::deepCopy(ComponentInfoAttr& dst, const ComponentInfoAttr& src)
{
    // Copying a record onto itself would hand memcpy overlapping ranges, which it does not allow.
    if (&dst == &src) {
        return;
    }
    const int n = src.segs != nullptr ? src.numSegs : 0;
    if (n == 0) {
        releaseInfo(dst);
    } else if (dst.segs == nullptr || dst.numSegs != n) {
        // Releasing first leaves a null array and a count of 0, so dst is still a valid record if
        // the allocation throws.
        releaseInfo(dst);
        dst.segs = new ComponentSegRec[n];
    }
    copyField(dst.text1, src.text1);
    copyField(dst.text2, src.text2);
    copyField(dst.text3, src.text3);
    dst.value1 = src.value1;
    dst.value2 = src.value2;
    dst.value3 = src.value3;
    dst.numSegs = static_cast<uint8_t>(n);
    for (int i = 0; i < n; ++i) {
        dst.segs[i] = src.segs[i];
    }
}
