/*
 * Builds the messages of the two failure types. A LocalNAKExc first runs the NAKExc constructor,
 * which stores the code and writes the host-refusal text, and then replaces that text with its
 * own.
 */
#include "qtx2gui/qtxcomm/NAKExc.h"

#include <cstdio>

namespace {

// The message texts carry the code in decimal; 128 characters are plenty for either.
constexpr int kMessageRoom = 128;

// The format must hold exactly one %d, since the code is passed as a single int.
void formatMessage(Exc& exc, const char* format, uint8_t code)
{
    char text[kMessageRoom] = {};
    std::snprintf(text, sizeof text, format, static_cast<int>(code));
    exc.setMessage(text);
}

}  // namespace

NAKExc::NAKExc(uint8_t code, DebugInfo* info) : Exc(nullptr, info), code_(code)
{
    formatMessage(*this, "NAK error code=%d", code);
}

NAKExc::NAKExc(const NAKExc& other) = default;

NAKExc& NAKExc::operator=(const NAKExc& other) = default;

NAKExc::~NAKExc() = default;

LocalNAKExc::LocalNAKExc(uint8_t code, DebugInfo* info) : NAKExc(code, info)
{
    formatMessage(*this, "Local QTX2 error code=%d", code);
}

LocalNAKExc::LocalNAKExc(uint8_t code, const char* cause, DebugInfo* info) : NAKExc(code, info)
{
    if (cause == nullptr || *cause == '\0') {
        formatMessage(*this, "Local QTX2 error code=%d", code);
        return;
    }
    // The buffer has the size Exc keeps, so snprintf cuts a long cause and still ends the text
    // with a null.
    char text[Exc::kMessageSize] = {};
    std::snprintf(text, sizeof text, "Local QTX2 error code=%d: %s", static_cast<int>(code), cause);
    setMessage(text);
}

LocalNAKExc::LocalNAKExc(const LocalNAKExc& other) = default;

LocalNAKExc& LocalNAKExc::operator=(const LocalNAKExc& other) = default;

LocalNAKExc::~LocalNAKExc() = default;
