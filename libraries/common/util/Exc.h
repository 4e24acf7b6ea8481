#pragma once

#include <exception>
#include <string>

#include "common/util/String.h"

// The source place of a throw: "File: <path> at line <n>", or empty.
class DebugInfo {
public:
    DebugInfo() = default;
    DebugInfo(const char* path, int line);
    DebugInfo(const DebugInfo& other);
    DebugInfo& operator=(const DebugInfo& other);
    virtual ~DebugInfo();

    virtual void assign(const DebugInfo& other);
    String getText() const { return text_; }
    void setText(const String& text) { text_.assign(text); }

private:
    String text_;
};

// Root of the system's exception family: thrown by value, caught by reference. Carries a message
// of at most 255 characters (longer ones are cut), an always-empty trace and a DebugInfo. A boundary
// that catches std::exception (or Exc) sees every error of the system; what() is the message.
class Exc : public std::exception {
public:
    static constexpr int kMessageSize = 256;
    static constexpr int kTraceSize = 128;

    Exc();
    explicit Exc(const char* message);
    // Takes ownership of info (from newDebugInfo, or null): copies it and deletes it at once.
    Exc(const char* message, DebugInfo* info);
    Exc(const Exc& other);
    Exc& operator=(const Exc& other);
    virtual ~Exc();

    // Never null; empty when no message was given.
    virtual const char* getMessage() const;
    // The message (getMessage()).
    const char* what() const noexcept override;
    // Always an empty text (no call trace is recorded).
    virtual const char* getTrace() const;
    // Keeps at most 255 characters; null leaves the message empty.
    virtual void setMessage(const char* text);

    DebugInfo getDebugInfo() const { return debugInfo_; }
    static DebugInfo* newDebugInfo(const char* path, int line);

private:
    char message_[kMessageSize] = {};
    mutable char trace_[kTraceSize] = {};
    DebugInfo debugInfo_;
};

// A heap DebugInfo for the throw site (__FILE__, __LINE__), handed to an Exc constructor.
DebugInfo* newDebugInfo(const char* path, int line);

class IndexOutOfBoundsExc : public Exc {
public:
    IndexOutOfBoundsExc(int index, int capacity, DebugInfo* info = nullptr);
    ~IndexOutOfBoundsExc() override;
};

class InsufficientBufferExc : public Exc {
public:
    InsufficientBufferExc(unsigned destSize, unsigned srcSize, DebugInfo* info = nullptr);
    ~InsufficientBufferExc() override;
};

class InsufficientSystemMemoryExc : public Exc {
public:
    explicit InsufficientSystemMemoryExc(DebugInfo* info = nullptr);
    ~InsufficientSystemMemoryExc() override;
};

// A failed runtime-library call: "<call>failed. errno message: <text of errno>", or only the
// text when call is null.
class STDCExc : public Exc {
public:
    explicit STDCExc(int errorNumber, DebugInfo* info = nullptr);
    STDCExc(const char* call, int errorNumber, DebugInfo* info = nullptr);
    ~STDCExc() override;
};

class CriticalSectionExc : public Exc {
public:
    CriticalSectionExc();
    ~CriticalSectionExc() override;
};

// Message: the key that was not found.
class PropNotFoundExc : public Exc {
public:
    explicit PropNotFoundExc(const char* key, DebugInfo* info = nullptr);
    ~PropNotFoundExc() override;
};

// Writes the system's text for errno value `code` into buf (len characters, terminator included),
// or "Unknown error std error string for code <code>". Nothing when buf is null or len < 1.
void formatErrnoText(int code, char* buf, int len);
// The same text (at most 127 characters).
std::string errnoString(int code);
// The system error texts where the original program asked Windows: code is an errno value here.
// Returns the number of characters written; falls back to
// "Unable to get Win32 error string for code <code>".
int formatWin32Error(int code, char* buf, int size);
// The same text (at most 1023 characters).
std::string win32ErrorString(int code);
