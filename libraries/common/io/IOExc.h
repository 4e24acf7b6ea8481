#pragma once

#include "common/util/Exc.h"

// The I/O exception family. Handlers rely on the tree: the link's listener catches
// IOStreamClosedExc and FIFOOverIOExc before IOExc, and IOExc before Exc.
class IOExc : public Exc {
public:
    explicit IOExc(const char* message = nullptr, DebugInfo* info = nullptr);
    // The system's text for the errno value errorNumber.
    explicit IOExc(int errorNumber, DebugInfo* info = nullptr);
    // "<text>: <system's text for errorNumber>", for failures that name what failed and why.
    IOExc(const char* text, int errorNumber, DebugInfo* info = nullptr);
    ~IOExc() override;
};

// A reader reached the end of its data early.
class EOFIOExc : public IOExc {
public:
    explicit EOFIOExc(const char* message = nullptr, DebugInfo* info = nullptr);
    ~EOFIOExc() override;
};

// "I/O stream already open."
class IOStreamAlreadyOpenExc : public IOExc {
public:
    explicit IOStreamAlreadyOpenExc(DebugInfo* info = nullptr);
    ~IOStreamAlreadyOpenExc() override;
};

// "I/O stream closed."
class IOStreamClosedExc : public IOExc {
public:
    explicit IOStreamClosedExc(DebugInfo* info = nullptr);
    ~IOStreamClosedExc() override;
};

// Message: the file name, or "Empty filename" when it is null or empty.
class InvalidFilenameIOExc : public IOExc {
public:
    explicit InvalidFilenameIOExc(const char* fileName, DebugInfo* info = nullptr);
    ~InvalidFilenameIOExc() override;
};

class TimeoutIOExc : public IOExc {
public:
    explicit TimeoutIOExc(const char* message = nullptr, DebugInfo* info = nullptr);
    ~TimeoutIOExc() override;
};

// A FIFO took fewer bytes than were read from a stream. No message; carries the FIFO's capacity
// and the number of bytes that did not fit.
class FIFOOverIOExc : public IOExc {
public:
    FIFOOverIOExc(int capacity, int bytesLost, DebugInfo* info = nullptr);
    ~FIFOOverIOExc() override;

    int getCapacity() const { return capacity_; }
    int getBytesLost() const { return bytesLost_; }

private:
    int capacity_;
    int bytesLost_;
};
