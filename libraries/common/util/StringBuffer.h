#pragma once

#include "common/util/String.h"

// A String edited in place: case conversion, append, truncate and trimming. Wrapping a
// caller's buffer lets code trim a field of a stack line without any allocation.
class StringBuffer : public String {
public:
    StringBuffer() = default;
    StringBuffer(const char* text) : String(text) {}  // NOLINT: implicit like String's
    StringBuffer(const String& other) : String(other) {}  // NOLINT
    StringBuffer(const StringBuffer& other) : String(other) {}
    explicit StringBuffer(int capacity) : String(capacity) {}
    StringBuffer(char* buffer, int capacity) : String(buffer, capacity) {}
    ~StringBuffer() override = default;

    using String::operator=;
    StringBuffer& operator=(const StringBuffer& other)
    {
        String::operator=(other);
        return *this;
    }

    virtual int toLowerInPlace();
    virtual int toUpperInPlace();
    // All or nothing: a wrapping buffer that cannot hold the whole result stays unchanged.
    virtual void append(const char* text);
    virtual void append(const String& other);
    // Ends the text after n characters; n outside 0..length-1 changes nothing.
    virtual void truncate(int n);
    virtual void trimRight(const char* set);
    virtual void trimRight(const String& set);
    virtual void trimRight(char c);
    // Trailing blanks and non-printing characters.
    virtual void trimRight();
    virtual void trimLeft(const char* set);
    virtual void trimLeft(const String& set);
    virtual void trimLeft(char c);
    // Leading blanks and non-printing characters.
    virtual void trimLeft();
};
