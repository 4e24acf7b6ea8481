// The host's identity as read after connecting, and whether the host offers the read-only
// acquisition mode (always: nothing clears the flag).
#pragma once

#include "marncomm/client/MCIdentityObj.h"

struct HostIdentityRec {
    MCT_Identity identity{};
    bool readOnlySupported = true;

    // Zeroes the identity and sets the read-only flag.
    void reset()
    {
        identity = MCT_Identity{};
        readOnlySupported = true;
    }
    bool isReadOnlySupported() const { return readOnlySupported; }
};
