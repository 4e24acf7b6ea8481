/*
 * Builds the message of each I/O exception: a given text, the system's text for an errno value, or
 * the two joined. The derived classes choose or fix their text and pass it up through IOExc to
 * Exc, so a handler for a base class still gets it.
 */
#include "common/io/IOExc.h"

#include <string>

IOExc::IOExc(const char* message, DebugInfo* info) : Exc(message, info) {}

// The number is a parameter, not read from errno here, so the caller must save errno before any
// call that could change it.
IOExc::IOExc(int errorNumber, DebugInfo* info) : Exc(nullptr, info)
{
    setMessage(errnoString(errorNumber).c_str());
}

IOExc::IOExc(const char* text, int errorNumber, DebugInfo* info) : Exc(nullptr, info)
{
    std::string message;
    // With "open" and ENOENT on Linux this gives "open: No such file or directory"; a null or
    // empty text leaves out the colon too.
    if (text != nullptr && *text != '\0') {
        message = text;
        message += ": ";
    }
    message += errnoString(errorNumber);
    setMessage(message.c_str());
}

IOExc::~IOExc() = default;

EOFIOExc::EOFIOExc(const char* message, DebugInfo* info) : IOExc(message, info) {}
EOFIOExc::~EOFIOExc() = default;

IOStreamAlreadyOpenExc::IOStreamAlreadyOpenExc(DebugInfo* info) : IOExc("I/O stream already open.", info) {}
IOStreamAlreadyOpenExc::~IOStreamAlreadyOpenExc() = default;

IOStreamClosedExc::IOStreamClosedExc(DebugInfo* info) : IOExc("I/O stream closed.", info) {}
IOStreamClosedExc::~IOStreamClosedExc() = default;

InvalidFilenameIOExc::InvalidFilenameIOExc(const char* fileName, DebugInfo* info)
    : IOExc(fileName != nullptr && *fileName != '\0' ? fileName : "Empty filename", info)
{}
InvalidFilenameIOExc::~InvalidFilenameIOExc() = default;

TimeoutIOExc::TimeoutIOExc(const char* message, DebugInfo* info) : IOExc(message, info) {}
TimeoutIOExc::~TimeoutIOExc() = default;

FIFOOverIOExc::FIFOOverIOExc(int capacity, int bytesLost, DebugInfo* info)
    : IOExc(nullptr, info), capacity_(capacity), bytesLost_(bytesLost)
{}
FIFOOverIOExc::~FIFOOverIOExc() = default;
