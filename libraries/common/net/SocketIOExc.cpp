/*
 * Builds the exceptions for failed socket calls, with the error code both in the message and in a
 * field.
 */
#include "common/net/SocketIOExc.h"

#include <cstdio>

namespace {

// Formats "<text> (WSA code=<code>)" and cuts it to what Exc keeps.
void formatCoded(Exc& exc, const char* text, int code)
{
    char buf[Exc::kMessageSize];
    // A null text counts as empty: code 104 then gives " (WSA code=104)".
    std::snprintf(buf, sizeof buf, "%s (WSA code=%d)", text != nullptr ? text : "", code);
    exc.setMessage(buf);
}

}  // namespace

// The base starts without a text; the body sets the formatted one.
SocketIOExc::SocketIOExc(const char* text, int errorCode, DebugInfo* info)
    : IOExc(nullptr, info), errorCode_(errorCode)
{
    formatCoded(*this, text, errorCode);
}

SocketIOExc::SocketIOExc(const char* text, DebugInfo* info) : IOExc(text, info) {}

SocketIOExc::~SocketIOExc() = default;

ServerAcceptSocketIOExc::ServerAcceptSocketIOExc(int errorCode, DebugInfo* info)
    : SocketIOExc("", errorCode, info)
{}

ServerAcceptSocketIOExc::~ServerAcceptSocketIOExc() = default;
