/*
 * Keeps the full error text in its own string beside the one handed to the base class, and turns
 * errno values into readable text. Callers must save errno before another call can change it.
 */
#include "qtx2gui/platform/registry/RegistryError.h"

#include <cstring>

RegistryError::RegistryError(const std::string& what) : Exc(what.c_str()), message_(what) {}

const char* RegistryError::getMessage() const
{
    return message_.c_str();
}

void RegistryError::setMessage(const char* text)
{
    Exc::setMessage(text);
    // A null text becomes an empty message, since a string cannot be built from null.
    message_ = text != nullptr ? text : "";
}

RegistryError RegistryError::fromErrno(const std::string& what, int err)
{
    return RegistryError(what + ": " + errnoText(err));
}

namespace {
// strerror_r comes in two flavours; overloads pick whichever the C library declares.
[[maybe_unused]] const char* pickText(int result, const char* buf)
{
    return result == 0 ? buf : nullptr;
}
[[maybe_unused]] const char* pickText(const char* result, const char*)
{
    return result;
}
}

std::string RegistryError::errnoText(int err)
{
    char buf[256] = {};
    const char* text = pickText(strerror_r(err, buf, sizeof buf), buf);
    // An empty or failed lookup still gives a useful text, such as "error 5".
    if (text == nullptr || *text == '\0') {
        return "error " + std::to_string(err);
    }
    return text;
}
