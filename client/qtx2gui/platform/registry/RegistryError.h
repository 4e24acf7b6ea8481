#pragma once

#include <string>

#include "common/util/Exc.h"

// A registry store operation that failed: the message names the operation, the file and the cause
// (with the system's error text where the system refused). One of the system's exceptions (Exc, and so
// std::exception); unlike a plain Exc it keeps its whole message, since paths may be long.
class RegistryError : public Exc {
public:
    explicit RegistryError(const std::string& what);

    // The whole message (what() returns it too).
    const char* getMessage() const override;
    void setMessage(const char* text) override;

    // "<what>: <strerror(err)>"
    static RegistryError fromErrno(const std::string& what, int err);

    // The system's text for an errno value (thread-safe).
    static std::string errnoText(int err);

private:
    std::string message_;
};
