/*
 * Implements the exception types and the functions that turn error codes into text. An exception
 * keeps its message in a buffer of kMessageSize bytes and its place of origin in a DebugInfo.
 * Constructors that compose a message first pass null and the DebugInfo to Exc, then format into a
 * local buffer and hand that to setMessage. Both error formatters get the system's text through
 * systemErrorText and fall back to their own wording when it returns null.
 */
#include "common/util/Exc.h"

#include <cstdio>
#include <cstring>

DebugInfo::DebugInfo(const char* path, int line)
{
    char buf[512] = {};
    std::snprintf(buf, sizeof buf, "File: %s at line %d", path != nullptr ? path : "", line);
    text_.assign(buf);
}

DebugInfo::DebugInfo(const DebugInfo& other) : text_(other.text_) {}

DebugInfo& DebugInfo::operator=(const DebugInfo& other)
{
    assign(other);
    return *this;
}

DebugInfo::~DebugInfo() = default;

void DebugInfo::assign(const DebugInfo& other)
{
    if (this != &other) {
        text_.assign(other.text_);
    }
}

Exc::Exc() = default;

Exc::Exc(const char* message)
{
    setMessage(message);
}

// Takes ownership of info: its text is copied and the object deleted, so it must come from new, as
// newDebugInfo provides, and the caller must not use it afterwards. Null leaves the debug text
// empty.
Exc::Exc(const char* message, DebugInfo* info)
{
    setMessage(message);
    if (info != nullptr) {
        debugInfo_.assign(*info);
        delete info;
    }
}

Exc::Exc(const Exc& other) : std::exception(other), debugInfo_(other.debugInfo_)
{
    setMessage(other.getMessage());
}

Exc& Exc::operator=(const Exc& other)
{
    if (this != &other) {
        setMessage(other.getMessage());
        debugInfo_.assign(other.debugInfo_);
    }
    return *this;
}

Exc::~Exc() = default;

const char* Exc::getMessage() const
{
    return message_;
}

const char* Exc::what() const noexcept
{
    return getMessage();
}

const char* Exc::getTrace() const
{
    std::memset(trace_, 0, sizeof trace_);
    return trace_;
}

void Exc::setMessage(const char* text)
{
    // text may be this exception's own message (a copy of itself); strnlen + memmove keep it.
    const size_t n = text != nullptr ? strnlen(text, kMessageSize - 1) : 0;
    // With n at 0 text may be null, which memmove must not be given.
    if (n > 0) {
        std::memmove(message_, text, n);
    }
    // n is at most kMessageSize - 1, so at least one zero is written and the message is
    // terminated. The fill also removes the tail of a longer earlier message.
    std::memset(message_ + n, 0, kMessageSize - n);
}

DebugInfo* Exc::newDebugInfo(const char* path, int line)
{
    return new DebugInfo(path, line);
}

DebugInfo* newDebugInfo(const char* path, int line)
{
    return Exc::newDebugInfo(path, line);
}

IndexOutOfBoundsExc::IndexOutOfBoundsExc(int index, int capacity, DebugInfo* info) : Exc(nullptr, info)
{
    char buf[128] = {};
    std::snprintf(buf, sizeof buf, "requested index=%d; list capacity=%d", index, capacity);
    setMessage(buf);
}

IndexOutOfBoundsExc::~IndexOutOfBoundsExc() = default;

InsufficientBufferExc::InsufficientBufferExc(unsigned destSize, unsigned srcSize, DebugInfo* info)
    : Exc(nullptr, info)
{
    char buf[128] = {};
    std::snprintf(buf, sizeof buf, "dest buf sz=%u; src buf size=%u", destSize, srcSize);
    setMessage(buf);
}

InsufficientBufferExc::~InsufficientBufferExc() = default;

InsufficientSystemMemoryExc::InsufficientSystemMemoryExc(DebugInfo* info) : Exc(nullptr, info) {}

InsufficientSystemMemoryExc::~InsufficientSystemMemoryExc() = default;

STDCExc::STDCExc(int errorNumber, DebugInfo* info) : Exc(nullptr, info)
{
    char buf[kMessageSize] = {};
    formatErrnoText(errorNumber, buf, sizeof buf);
    setMessage(buf);
}

STDCExc::STDCExc(const char* call, int errorNumber, DebugInfo* info) : Exc(nullptr, info)
{
    char text[128] = {};
    formatErrnoText(errorNumber, text, sizeof text);
    // Without a call name the message is the errno text alone.
    if (call == nullptr) {
        setMessage(text);
        return;
    }
    char buf[512] = {};
    std::snprintf(buf, sizeof buf, "%sfailed. errno message: %s", call, text);
    setMessage(buf);
}

STDCExc::~STDCExc() = default;

CriticalSectionExc::CriticalSectionExc() = default;

CriticalSectionExc::~CriticalSectionExc() = default;

PropNotFoundExc::PropNotFoundExc(const char* key, DebugInfo* info) : Exc(key, info) {}

PropNotFoundExc::~PropNotFoundExc() = default;

namespace {

// strerror_r comes in two forms: the XSI one returns 0 and fills buf, the GNU one returns the
// text (in buf or static). Overloads on the return type pick the right reading for either.
[[maybe_unused]] const char* strerrorResult(int rc, const char* buf)
{
    // A null result means there is no system text and sends the formatter to its fallback.
    return rc == 0 && buf[0] != '\0' ? buf : nullptr;
}

[[maybe_unused]] const char* strerrorResult(const char* text, const char* /*buf*/)
{
    // glibc makes up "Unknown error <n>" for codes it has no text for.
    if (text == nullptr || std::strncmp(text, "Unknown error", 13) == 0) {
        return nullptr;
    }
    return text;
}

// The system's text for errno value code, or null when it has none.
const char* systemErrorText(int code, char* work, size_t size)
{
    // The callers pass an uninitialised buffer; emptying it lets the XSI overload recognise a call
    // that wrote nothing.
    work[0] = '\0';
    // The return type of strerror_r selects the overload at compile time, which leaves the other
    // one uncalled; hence maybe_unused on both.
    return strerrorResult(strerror_r(code, work, size), work);
}

}  // namespace

void formatErrnoText(int code, char* buf, int len)
{
    if (buf == nullptr || len < 1) {
        return;
    }
    std::memset(buf, 0, static_cast<size_t>(len));
    // The returned text may point into work, so it has to be copied to buf while work is still in
    // scope.
    char work[256];
    const char* text = systemErrorText(code, work, sizeof work);
    if (text != nullptr) {
        // Text longer than len - 1 characters is cut, and the result stays terminated.
        std::snprintf(buf, static_cast<size_t>(len), "%s", text);
    } else {
        std::snprintf(buf, static_cast<size_t>(len), "Unknown error std error string for code %d", code);
    }
}

std::string errnoString(int code)
{
    char buf[128];
    formatErrnoText(code, buf, sizeof buf);
    return buf;
}

// Returns the length of the text stored in buf, at most size - 1, or 0 when there is no room to
// write.
int formatWin32Error(int code, char* buf, int size)
{
    if (buf == nullptr || size < 1) {
        return 0;
    }
    std::memset(buf, 0, static_cast<size_t>(size));
    char work[1024];
    const char* text = systemErrorText(code, work, sizeof work);
    if (text != nullptr) {
        std::snprintf(buf, static_cast<size_t>(size), "%s", text);
    } else {
        std::snprintf(buf, static_cast<size_t>(size), "Unable to get Win32 error string for code %d", code);
    }
    // Measured in the buffer because snprintf returns the untruncated length, which would be too
    // large for a text that was cut.
    return static_cast<int>(std::strlen(buf));
}

std::string win32ErrorString(int code)
{
    char buf[1024];
    formatWin32Error(code, buf, sizeof buf);
    return buf;
}
