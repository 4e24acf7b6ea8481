#pragma once

#include <stdexcept>
#include <string>

// A registry store operation that failed: the message names the operation, the file and the cause
// (with the system's error text where the system refused).
class RegistryError : public std::runtime_error {
public:
    explicit RegistryError(const std::string& what);

    // "<what>: <strerror(err)>"
    static RegistryError fromErrno(const std::string& what, int err);

    // The system's text for an errno value (thread-safe).
    static std::string errnoText(int err);
};
