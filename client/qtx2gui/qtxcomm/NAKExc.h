// The failures of a class-client transaction: a refusal by the host (NAKExc, carrying the host's
// error code) and a failure on this side (LocalNAKExc, carrying the local result code: 0
// (`e_mcerrUnknown`) for a closed link or a reply time-out, 12 (`e_mcerrCorruptData`) for a
// check-word mismatch, or the code of a command that could not be built or a reply that did not
// decode). A LocalNAKExc of a failed transaction also carries the link's cause in its message
// ("Local QTX2 error code=0: No reply within 300 ms."). The texts of the codes are the callers'
// business (StringUtil::errorCodeToString).
//
// LocalNAKExc derives NAKExc: a handler that must tell them apart catches LocalNAKExc first.
#pragma once

#include <cstdint>

#include "common/util/Exc.h"

class NAKExc : public Exc {
public:
    // Message "NAK error code=<code>".
    explicit NAKExc(uint8_t code, DebugInfo* info = nullptr);
    NAKExc(const NAKExc& other);
    NAKExc& operator=(const NAKExc& other);
    ~NAKExc() override;

    uint8_t getErrorCode() const { return code_; }

private:
    uint8_t code_;
};

class LocalNAKExc : public NAKExc {
public:
    // Message "Local QTX2 error code=<code>".
    explicit LocalNAKExc(uint8_t code, DebugInfo* info = nullptr);
    // Message "Local QTX2 error code=<code>: <cause>" (without ": <cause>" for a null or empty
    // cause); the whole message is cut to what Exc keeps.
    LocalNAKExc(uint8_t code, const char* cause, DebugInfo* info = nullptr);
    LocalNAKExc(const LocalNAKExc& other);
    LocalNAKExc& operator=(const LocalNAKExc& other);
    ~LocalNAKExc() override;
};
