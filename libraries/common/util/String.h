#pragma once

#include <cstdint>
#include <string>

// The foundation library's single-byte, NUL-terminated text. A String either owns a heap
// buffer (grown on demand, never shrunk) or wraps a fixed buffer of the caller, in which case
// every assignment is cut to capacity - 1 characters. No operation throws; null pointers and
// negative positions make an operation do nothing or answer -1, 0, false or an empty String.
class String {
public:
    String();
    String(const char* text);  // NOLINT: implicit on purpose, texts are passed where Strings are expected
    String(const String& other);
    String(String&& other) noexcept;
    explicit String(int capacity);
    String(char* buffer, int capacity);
    virtual ~String();

    char* getData() { return data_; }
    const char* getData() const { return data_; }
    const char* c_str() const { return data_ != nullptr ? data_ : ""; }
    int getCapacity() const { return capacity_; }
    bool isOwner() const { return owner_; }
    void release();

    virtual String& operator=(const char* text);
    virtual String& operator=(const String& other);
    virtual bool operator==(const char* text) const;
    virtual bool operator==(const String& other) const;
    virtual bool operator!=(const char* text) const;
    virtual bool operator!=(const String& other) const;

    virtual void assign(const void* chars, int count);
    virtual void assign(const char* text);
    virtual void assign(const String& other);

    virtual bool equals(const char* text) const;
    virtual bool equals(const String& other) const;
    virtual bool equalsIgnoreCase(const char* text) const;
    virtual bool equalsIgnoreCase(const String& other) const;

    virtual int length() const;
    virtual char charAt(int pos) const;
    virtual int copyTo(void* dst, int n) const;

    // Forward searches: -1 without storage, for from outside 0..capacity-1 or an argument
    // without storage; positions from `from` up to the length are examined.
    virtual int indexOf(const String& sub, int from = 0) const;
    virtual int indexOf(char c, int from = 0) const;
    virtual int findFirstOf(const String& set, int from = 0) const;
    virtual int findFirstNotOf(char c, int from = 0) const;
    virtual int findFirstNotOf(const String& set, int from = 0) const;

    // Backward searches: a from of -1 (or at or beyond the length) starts at the last character.
    // lastIndexOf(sub) answers the position of the LAST character of the rightmost match.
    virtual int lastIndexOf(const String& sub, int from = -1) const;
    virtual int lastIndexOf(char c, int from = -1) const;
    virtual int findLastOf(const String& set, int from = -1) const;
    virtual int findLastNotOf(char c, int from = -1) const;
    virtual int findLastNotOf(const String& set, int from = -1) const;

    // [start, end); an end of -1 or beyond the length means the length.
    virtual void substring(String& out, int start, int end = -1) const;
    virtual String substring(int start, int end = -1) const;
    virtual void toLowerCase(String& out) const;
    virtual String toLowerCase() const;
    virtual void toUpperCase(String& out) const;
    virtual String toUpperCase() const;
    virtual void concat(String& out, const String& other) const;
    virtual String concat(const String& other) const;
    virtual void left(String& out, int n) const;
    virtual String left(int n) const;

    // Fresh owning storage of n characters (all zero); an earlier text is gone.
    virtual void allocate(int n);

protected:
    int lastStart(int from) const;

    char* data_ = nullptr;
    std::int32_t capacity_ = 0;
    bool owner_ = true;
};

// Character copies. Each destination is bounded by dstSize (characters, terminator included):
// at most dstSize - 1 characters are copied and the result is always terminated when dstSize > 0.
// Returns the number of characters copied (without the terminator); 0 for null pointers.
int copyChars(const char* src, char* dst, int dstSize);
// Bytes from 0x80 are sign-extended, as the 16-bit texts of the original platform held them.
int widenChars(const char* src, char16_t* dst, int dstSize);

std::string toStdString(const char* text);
std::u16string toStdWString(const char* text);
// Keeps the low byte of every 16-bit character.
std::string narrowToStdString(const char16_t* text);

// Case copies of the ASCII letters; stop at the terminator, at the first byte from 0x80 or when
// dst is full, then terminate dst. Return dst, or null when a pointer is null or dstSize < 1.
char* toLowerCopy(char* dst, const char* src, int dstSize);
char* toUpperCopy(char* dst, const char* src, int dstSize);
