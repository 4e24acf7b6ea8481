#pragma once

#include "common/io/IOExc.h"

// A failed socket call: "<text> (WSA code=<errno value>)", or a plain text without code.
// Texts in use: "TCP/IP Client" (no socket), "TCP/IP Client not found" (reachability check),
// "TCP/IP Client connect" (connect), "WinSock v1.1" (start-up), and "" (send or receive).
class SocketIOExc : public IOExc {
public:
    SocketIOExc(const char* text, int errorCode, DebugInfo* info = nullptr);
    explicit SocketIOExc(const char* text, DebugInfo* info = nullptr);
    ~SocketIOExc() override;

    // The errno value carried in the message; 0 for a plain text.
    int getErrorCode() const { return errorCode_; }

private:
    int errorCode_ = 0;
};

// Built with an error code only: " (WSA code=<code>)". Nothing raises it.
class ServerAcceptSocketIOExc : public SocketIOExc {
public:
    explicit ServerAcceptSocketIOExc(int errorCode, DebugInfo* info = nullptr);
    ~ServerAcceptSocketIOExc() override;
};
