/*
 * Implements a text class over a char buffer that is either owned or wrapped, plus helpers that
 * copy, widen, narrow and change case. The owner_ flag decides what happens when a text does not
 * fit: owned storage is replaced through allocate(), a wrapped buffer receives a cut text. The
 * text ends at its first terminator or at the capacity. Methods that return a String call the form
 * with an out parameter on a fresh one, so where that form leaves out untouched the result has no
 * storage.
 */
#include "common/util/String.h"

#include <cstring>

namespace {

char lowerAscii(char c)
{
    // Works on ASCII letters alone, whatever the locale is; the cases lie 32 apart, as 'A' is 65
    // and 'a' is 97.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool inSet(const String& set, char c)
{
    const int n = set.length();
    const char* s = set.c_str();
    for (int i = 0; i < n; ++i) {
        if (s[i] == c) {
            return true;
        }
    }
    return false;
}

}  // namespace

String::String() = default;

String::String(const char* text)
{
    assign(text);
}

String::String(const String& other)
{
    // A String without storage stays without it, which keeps "not set" apart from an empty text.
    if (other.data_ != nullptr) {
        assign(other.c_str());
    }
}

String::String(String&& other) noexcept
{
    if (other.owner_) {
        // Takes over the buffer and leaves other without storage, so its destructor has nothing to
        // free.
        data_ = other.data_;
        capacity_ = other.capacity_;
        other.data_ = nullptr;
        other.capacity_ = 0;
    } else if (other.data_ != nullptr) {
        // A wrapped buffer belongs to someone else, so its text is copied instead of taken.
        assign(other.c_str());
    }
}

String::String(int capacity)
{
    if (capacity > 0) {
        // The capacity counts the terminator: 10 gives room for 9 characters. The zeroed storage
        // reads as an empty text.
        allocate(capacity);
    }
}

String::String(char* buffer, int capacity) : owner_(false)
{
    if (buffer != nullptr && capacity > 0) {
        // The buffer is used in place and not copied, so it must outlive this String; the
        // destructor does not delete it.
        data_ = buffer;
        capacity_ = capacity;
    }
}

String::~String()
{
    if (owner_) {
        delete[] data_;
    }
}

void String::release()
{
    // Does nothing for a wrapped buffer, which keeps its text.
    if (owner_) {
        delete[] data_;
        data_ = nullptr;
        capacity_ = 0;
    }
}

String& String::operator=(const char* text)
{
    assign(text);
    return *this;
}

String& String::operator=(const String& other)
{
    assign(other);
    return *this;
}

bool String::operator==(const char* text) const
{
    return equals(text);
}
bool String::operator==(const String& other) const
{
    return equals(other);
}
bool String::operator!=(const char* text) const
{
    return !equals(text);
}
bool String::operator!=(const String& other) const
{
    return !equals(other);
}

void String::assign(const void* chars, int count)
{
    // Null or a negative count leaves the old text in place; callers that want an empty text must
    // pass "".
    if (chars == nullptr || count < 0) {
        return;
    }
    const char* src = static_cast<const char*>(chars);
    // The source may lie inside this String's own storage (s.assign(s), a substring into
    // itself); it is taken aside before the storage is cleared or replaced.
    std::string aside;
    if (data_ != nullptr && src >= data_ && src < data_ + capacity_) {
        aside.assign(src, static_cast<size_t>(count));
        src = aside.data();
    }
    // Grows when the terminator would not fit: 5 characters need a capacity of 6. A shorter text
    // keeps the larger storage.
    if (owner_ && (data_ == nullptr || count >= capacity_)) {
        allocate(count + 1);
    }
    if (data_ != nullptr && capacity_ > 0) {
        // Clears the whole capacity, which removes the rest of a longer old text and supplies the
        // terminator.
        std::memset(data_, 0, static_cast<size_t>(capacity_));
        // The limit takes effect for a wrapped buffer: "hello" in a buffer of 4 becomes "hel".
        const int n = count < capacity_ - 1 ? count : capacity_ - 1;
        std::memcpy(data_, src, static_cast<size_t>(n));
    }
}

void String::assign(const char* text)
{
    if (text != nullptr) {
        assign(text, static_cast<int>(std::strlen(text)));
    }
}

void String::assign(const String& other)
{
    assign(other.c_str());
}

bool String::equals(const char* text) const
{
    // A String without storage equals nothing, neither "" nor another String without storage.
    if (text == nullptr || data_ == nullptr) {
        return false;
    }
    const size_t len = static_cast<size_t>(length());
    // The lengths are compared first, so memcmp stays inside both texts.
    return std::strlen(text) == len && std::memcmp(data_, text, len) == 0;
}

bool String::equals(const String& other) const
{
    return equals(other.c_str());
}

bool String::equalsIgnoreCase(const char* text) const
{
    if (text == nullptr || data_ == nullptr) {
        return false;
    }
    const int n = length();
    for (int i = 0; i < n; ++i) {
        // Testing for the end of text first keeps the loop from running past a shorter argument.
        if (text[i] == '\0' || lowerAscii(data_[i]) != lowerAscii(text[i])) {
            return false;
        }
    }
    // Rejects a longer argument: "ab" does not match "abc".
    return text[n] == '\0';
}

bool String::equalsIgnoreCase(const String& other) const
{
    return equalsIgnoreCase(other.c_str());
}

int String::length() const
{
    if (data_ == nullptr) {
        return 0;
    }
    // A wrapped buffer may be full without a terminator; never read past the capacity.
    return static_cast<int>(strnlen(data_, static_cast<size_t>(capacity_)));
}

char String::charAt(int pos) const
{
    // The bound is the capacity, not the length, so a position behind the text returns the storage
    // byte found there.
    if (data_ == nullptr || pos < 0 || pos >= capacity_) {
        return 0;
    }
    return data_[pos];
}

int String::copyTo(void* dst, int n) const
{
    if (dst == nullptr || data_ == nullptr || n <= 0) {
        return 0;
    }
    // Copies raw storage, terminator and filler included: a fresh String("abc") has capacity 4, so
    // n = 10 copies 4 bytes. No terminator is added when n is smaller.
    const int count = n < capacity_ ? n : capacity_;
    std::memcpy(dst, data_, static_cast<size_t>(count));
    return count;
}

int String::indexOf(const String& sub, int from) const
{
    if (data_ == nullptr || sub.data_ == nullptr || from < 0 || from >= capacity_) {
        return -1;
    }
    const int len = length();
    const int subLen = sub.length();
    // Keeps the compared range inside the text. An empty sub matches at from, as long as from is
    // not behind the end of the text.
    for (int p = from; p + subLen <= len; ++p) {
        if (std::memcmp(data_ + p, sub.data_, static_cast<size_t>(subLen)) == 0) {
            return p;
        }
    }
    return -1;
}

int String::indexOf(char c, int from) const
{
    if (data_ == nullptr || from < 0 || from >= capacity_) {
        return -1;
    }
    const int len = length();
    for (int p = from; p < len; ++p) {
        if (data_[p] == c) {
            return p;
        }
    }
    return -1;
}

int String::findFirstOf(const String& set, int from) const
{
    if (data_ == nullptr || set.data_ == nullptr || from < 0 || from >= capacity_) {
        return -1;
    }
    const int len = length();
    for (int p = from; p < len; ++p) {
        if (inSet(set, data_[p])) {
            return p;
        }
    }
    return -1;
}

int String::findFirstNotOf(char c, int from) const
{
    if (data_ == nullptr || from < 0 || from >= capacity_) {
        return -1;
    }
    const int len = length();
    for (int p = from; p < len; ++p) {
        if (data_[p] != c) {
            return p;
        }
    }
    return -1;
}

int String::findFirstNotOf(const String& set, int from) const
{
    if (data_ == nullptr || set.data_ == nullptr || from < 0 || from >= capacity_) {
        return -1;
    }
    const int len = length();
    for (int p = from; p < len; ++p) {
        // An empty set contains no character, so the first position tried is returned.
        if (!inSet(set, data_[p])) {
            return p;
        }
    }
    return -1;
}

int String::lastStart(int from) const
{
    const int len = length();
    // Clamps the start of the backward searches. For "abcd", -1 and 9 both give 3, and 2 stays 2;
    // anything below -1 gives -1, so their loops do not run. An empty text gives -1 as well.
    if (from == -1 || from >= len) {
        return len - 1;
    }
    return from < -1 ? -1 : from;
}

int String::lastIndexOf(const String& sub, int from) const
{
    if (data_ == nullptr || sub.data_ == nullptr) {
        return -1;
    }
    const int subLen = sub.length();
    // e is the last character of a possible match and is what gets returned, unlike in indexOf:
    // searching "abcabc" for "bc" gives 5, not 4.
    for (int e = lastStart(from); e >= subLen - 1 && e >= 0; --e) {
        if (std::memcmp(data_ + e - subLen + 1, sub.data_, static_cast<size_t>(subLen)) == 0) {
            return e;
        }
    }
    return -1;
}

int String::lastIndexOf(char c, int from) const
{
    if (data_ == nullptr) {
        return -1;
    }
    for (int p = lastStart(from); p >= 0; --p) {
        if (data_[p] == c) {
            return p;
        }
    }
    return -1;
}

int String::findLastOf(const String& set, int from) const
{
    if (data_ == nullptr || set.data_ == nullptr) {
        return -1;
    }
    for (int p = lastStart(from); p >= 0; --p) {
        if (inSet(set, data_[p])) {
            return p;
        }
    }
    return -1;
}

int String::findLastNotOf(char c, int from) const
{
    if (data_ == nullptr) {
        return -1;
    }
    for (int p = lastStart(from); p >= 0; --p) {
        if (data_[p] != c) {
            return p;
        }
    }
    return -1;
}

int String::findLastNotOf(const String& set, int from) const
{
    if (data_ == nullptr || set.data_ == nullptr) {
        return -1;
    }
    for (int p = lastStart(from); p >= 0; --p) {
        if (!inSet(set, data_[p])) {
            return p;
        }
    }
    return -1;
}

void String::substring(String& out, int start, int end) const
{
    if (data_ == nullptr || start < 0) {
        return;
    }
    const int len = length();
    // end is exclusive, and -1 or a value behind the text means the end of the text: for "hello",
    // 1 and 3 give "el".
    const int stop = (end != -1 && end <= len) ? end : len;
    // An empty range leaves out as it was; it is not emptied.
    if (stop - start > 0) {
        out.assign(data_ + start, stop - start);
    }
}

String String::substring(int start, int end) const
{
    String out;
    substring(out, start, end);
    return out;
}

namespace {

// The case copies of String: out gets this String's capacity when it is owning and smaller,
// and never more than its capacity - 1 characters.
void caseCopy(const String& self, const char* src, int capacity, String& out, char (*convert)(char))
{
    // When out is this String its capacity is already enough, so nothing is reallocated, src stays
    // valid and the text is converted in place.
    if (out.isOwner() && (out.getData() == nullptr || out.getCapacity() < capacity)) {
        out.allocate(capacity);
    }
    char* dst = out.getData();
    if (dst == nullptr) {
        return;
    }
    const int len = self.length();
    const int limit = out.getCapacity() - 1;
    int i = 0;
    for (; i < len && i < limit; ++i) {
        dst[i] = convert(src[i]);
    }
    // Fills everything behind the copied text, which sets the terminator and removes an older,
    // longer text.
    std::memset(dst + i, 0, static_cast<size_t>(out.getCapacity() - i));
}

}  // namespace

void String::toLowerCase(String& out) const
{
    if (data_ != nullptr) {
        caseCopy(*this, data_, capacity_, out, lowerAscii);
    }
}

String String::toLowerCase() const
{
    String out;
    toLowerCase(out);
    return out;
}

void String::toUpperCase(String& out) const
{
    if (data_ != nullptr) {
        caseCopy(*this, data_, capacity_, out, upperAscii);
    }
}

String String::toUpperCase() const
{
    String out;
    toUpperCase(out);
    return out;
}

void String::concat(String& out, const String& other) const
{
    // Without a second text out stays unchanged; it does not receive a copy of this String.
    if (other.data_ == nullptr) {
        return;
    }
    // out may be this String or other; both texts are taken aside first.
    const std::string first(c_str(), static_cast<size_t>(length()));
    const std::string second(other.c_str(), static_cast<size_t>(other.length()));
    const int total = static_cast<int>(first.size() + second.size());
    // Only owned storage grows; the 1 is for the terminator.
    if (out.owner_ && (out.data_ == nullptr || out.capacity_ < total + 1)) {
        out.allocate(total + 1);
    }
    if (out.data_ == nullptr || out.capacity_ <= 0) {
        return;
    }
    std::memset(out.data_, 0, static_cast<size_t>(out.capacity_));
    const int room = out.capacity_ - 1;
    // The first text takes the room before the second: "abc" and "defg" into a wrapped buffer of 6
    // leave 5 characters, giving 3 + 2, "abcde".
    const int n1 = static_cast<int>(first.size()) < room ? static_cast<int>(first.size()) : room;
    std::memcpy(out.data_, first.data(), static_cast<size_t>(n1));
    const int rest = room - n1;
    const int n2 = static_cast<int>(second.size()) < rest ? static_cast<int>(second.size()) : rest;
    std::memcpy(out.data_ + n1, second.data(), static_cast<size_t>(n2));
}

String String::concat(const String& other) const
{
    String out;
    concat(out, other);
    return out;
}

void String::left(String& out, int n) const
{
    if (data_ == nullptr || n < 0) {
        return;
    }
    const int len = length();
    // An n beyond the length takes the whole text. Zero assigns an empty text, whereas substring
    // would leave out alone.
    out.assign(data_, n < len ? n : len);
}

String String::left(int n) const
{
    String out;
    left(out, n);
    return out;
}

void String::allocate(int n)
{
    // The old text is discarded, not carried over, so callers must have saved whatever they still
    // need.
    if (owner_) {
        delete[] data_;
    }
    data_ = nullptr;
    capacity_ = 0;
    // A String that wrapped a buffer becomes an owner here; the wrapped buffer is left to whoever
    // owns it.
    owner_ = true;
    if (n > 0) {
        data_ = new char[static_cast<size_t>(n)]();
        capacity_ = n;
    }
}

int copyChars(const char* src, char* dst, int dstSize)
{
    if (src == nullptr || dst == nullptr || dstSize < 1) {
        return 0;
    }
    int i = 0;
    // Leaves room for the terminator, so the result is cut but terminated: "hello" into 4 bytes
    // gives "hel" and returns 3.
    for (; i < dstSize - 1 && src[i] != '\0'; ++i) {
        dst[i] = src[i];
    }
    dst[i] = '\0';
    return i;
}

int widenChars(const char* src, char16_t* dst, int dstSize)
{
    if (src == nullptr || dst == nullptr || dstSize < 1) {
        return 0;
    }
    int i = 0;
    for (; i < dstSize - 1 && src[i] != '\0'; ++i) {
        // Goes through signed types so that bytes from 0x80 up are sign-extended on any platform:
        // 0xE9 becomes 0xFFE9, not 0x00E9.
        dst[i] = static_cast<char16_t>(static_cast<std::int16_t>(static_cast<signed char>(src[i])));
    }
    dst[i] = u'\0';
    return i;
}

std::string toStdString(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

std::u16string toStdWString(const char* text)
{
    std::u16string out;
    if (text == nullptr) {
        return out;
    }
    for (const char* p = text; *p != '\0'; ++p) {
        // Uses the same sign extension as widenChars, so both give equal units for equal bytes.
        out.push_back(static_cast<char16_t>(static_cast<std::int16_t>(static_cast<signed char>(*p))));
    }
    return out;
}

std::string narrowToStdString(const char16_t* text)
{
    std::string out;
    if (text == nullptr) {
        return out;
    }
    for (const char16_t* p = text; *p != u'\0'; ++p) {
        // Keeps the low byte alone. That undoes the widening above, 0xFFE9 giving 0xE9 again, but
        // a unit such as 0x20AC is reduced to 0xAC.
        out.push_back(static_cast<char>(*p & 0xFF));
    }
    return out;
}

namespace {

char* caseCopyChars(char* dst, const char* src, int dstSize, char (*convert)(char))
{
    if (dst == nullptr || src == nullptr || dstSize < 1) {
        // Null tells the caller that nothing was written to dst.
        return nullptr;
    }
    int i = 0;
    // The copy ends at the first byte outside ASCII, not just at the end of the text: the bytes
    // 'a', 'b', 0xE9, 'c' give "AB" in upper case.
    for (; i < dstSize - 1 && src[i] != '\0' && static_cast<unsigned char>(src[i]) < 0x80; ++i) {
        dst[i] = convert(src[i]);
    }
    dst[i] = '\0';
    return dst;
}

}  // namespace

char* toLowerCopy(char* dst, const char* src, int dstSize)
{
    return caseCopyChars(dst, src, dstSize, lowerAscii);
}

char* toUpperCopy(char* dst, const char* src, int dstSize)
{
    return caseCopyChars(dst, src, dstSize, upperAscii);
}
