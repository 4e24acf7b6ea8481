#pragma once

#include "common/util/Exc.h"

// A host name or address that the resolver does not know. Message: the name, "Invalid Address",
// or empty for a missing name or address. Not an IOExc.
class UnknownHostExc : public Exc {
public:
    explicit UnknownHostExc(const char* message = nullptr, DebugInfo* info = nullptr);
    ~UnknownHostExc() override;
};
