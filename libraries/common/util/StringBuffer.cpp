/*
 * Edits a String's text inside the storage it already has; only append can replace that storage,
 * and only when the buffer is owned. The operations work from length(), so text without storage
 * counts as empty. Right trims overwrite trailing characters with NUL, while left trims count the
 * characters to skip and let dropFront shift the rest. The overloads for plain char pointers wrap
 * the text in a String and forward to the String overloads.
 */
#include "common/util/StringBuffer.h"

#include <cstring>
#include <string>

namespace {

// Blanks and the control characters; bytes from 0x80 are text, not trimmed.
bool isBlankOrControl(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F;
}

// String::indexOf also examines the position of the terminator, so NUL is ruled out before the
// search.
bool inSetNotNul(const String& set, char c)
{
    return c != '\0' && set.indexOf(c, 0) >= 0;
}

}  // namespace

int StringBuffer::toLowerInPlace()
{
    const int len = length();
    for (int i = 0; i < len; ++i) {
        if (data_[i] >= 'A' && data_[i] <= 'Z') {
            // Upper and lower case ASCII letters lie 32 apart: 'A' is 65 and 'a' is 97. Other
            // bytes stay as they are.
            data_[i] = static_cast<char>(data_[i] + 32);
        }
    }
    return len;
}

int StringBuffer::toUpperInPlace()
{
    const int len = length();
    for (int i = 0; i < len; ++i) {
        if (data_[i] >= 'a' && data_[i] <= 'z') {
            data_[i] = static_cast<char>(data_[i] - 32);
        }
    }
    return len;
}

void StringBuffer::append(const char* text)
{
    if (text != nullptr) {
        // The capacity counts the terminator, hence the + 1. The cast only satisfies the wrapping
        // constructor; append reads the wrapped text and does not write to it.
        const String wrapped(const_cast<char*>(text), static_cast<int>(std::strlen(text)) + 1);
        append(wrapped);
    }
}

void StringBuffer::append(const String& other)
{
    if (other.getData() == nullptr) {
        return;
    }
    // other may be this buffer itself; its text is taken aside before any reallocation.
    const std::string tail(other.c_str(), static_cast<size_t>(other.length()));
    const int len = length();
    const int total = len + static_cast<int>(tail.size());
    // The terminator needs a place too: 3 + 5 characters in a capacity of 8 do not fit, so 9 are
    // allocated.
    if (owner_ && total >= capacity_) {
        // allocate discards the old text, so it is kept here and put back afterwards.
        const std::string current(c_str(), static_cast<size_t>(len));
        allocate(total + 1);
        String::assign(current.data(), static_cast<int>(current.size()));
    }
    if (data_ != nullptr && total < capacity_) {
        std::memcpy(data_ + len, tail.data(), tail.size());
        data_[total] = '\0';
    }
}

void StringBuffer::truncate(int n)
{
    const int len = length();
    if (data_ != nullptr && n >= 0 && n < len) {
        // Clears the whole tail, not just one byte: "abcdef" cut at 2 gets four NULs.
        std::memset(data_ + n, 0, static_cast<size_t>(len - n));
    }
}

void StringBuffer::trimRight(const char* set)
{
    if (set != nullptr) {
        trimRight(String(const_cast<char*>(set), static_cast<int>(std::strlen(set)) + 1));
    }
}

void StringBuffer::trimRight(const String& set)
{
    int len = length();
    while (len > 0 && inSetNotNul(set, data_[len - 1])) {
        data_[--len] = '\0';
    }
}

void StringBuffer::trimRight(char c)
{
    int len = length();
    while (len > 0 && c != '\0' && data_[len - 1] == c) {
        data_[--len] = '\0';
    }
}

void StringBuffer::trimRight()
{
    int len = length();
    while (len > 0 && isBlankOrControl(data_[len - 1])) {
        data_[--len] = '\0';
    }
}

namespace {

// Moves the text from `skip` to the front and clears what it leaves behind.
void dropFront(char* data, int len, int skip)
{
    // A skip of 0 also covers a buffer without storage, whose null pointer must not reach memmove.
    if (skip > 0) {
        // Source and target overlap, so memcpy would not do. For two blanks and "abc", three
        // characters move to the front and bytes 3 and 4 are cleared.
        std::memmove(data, data + skip, static_cast<size_t>(len - skip));
        std::memset(data + len - skip, 0, static_cast<size_t>(skip));
    }
}

}  // namespace

void StringBuffer::trimLeft(const char* set)
{
    if (set != nullptr) {
        trimLeft(String(const_cast<char*>(set), static_cast<int>(std::strlen(set)) + 1));
    }
}

void StringBuffer::trimLeft(const String& set)
{
    const int len = length();
    int skip = 0;
    while (skip < len && inSetNotNul(set, data_[skip])) {
        ++skip;
    }
    dropFront(data_, len, skip);
}

void StringBuffer::trimLeft(char c)
{
    const int len = length();
    int skip = 0;
    while (skip < len && data_[skip] == c) {
        ++skip;
    }
    dropFront(data_, len, skip);
}

void StringBuffer::trimLeft()
{
    const int len = length();
    int skip = 0;
    while (skip < len && isBlankOrControl(data_[skip])) {
        ++skip;
    }
    dropFront(data_, len, skip);
}
