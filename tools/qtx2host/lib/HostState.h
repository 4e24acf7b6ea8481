// What the host keeps for every link alike: its own identity, the connection instances in use,
// and the lock under which every command is handled. The instrument classes keep their object
// copies in their HostClass objects, which are per host as well.
#pragma once

#include <cstdint>
#include <vector>

#include "common/sys/CriticalSection.h"
#include "marncomm/client/MCIdentityObj.h"

class HostState {
public:
    HostState();
    HostState(const HostState&) = delete;
    HostState& operator=(const HostState&) = delete;

    // Held around the handling of every command, and by anyone who reads or changes the host's
    // state from outside a handler.
    CriticalSection& lock() { return lock_; }

    // Identity instance 1.
    MCIdentityObj& hostIdentity() { return hostIdentity_; }

    // A connection instance not in use (1 to 255), now in use; 0 when all are taken. Instances
    // are handed out in turn, so a new log-in does not get the instance just released.
    uint8_t allocateConnInst();
    void releaseConnInst(uint8_t inst);
    bool isConnInstInUse(uint8_t inst) const;
    // The instances in use, ascending.
    std::vector<uint8_t> connInstsInUse() const;

private:
    CriticalSection lock_;
    MCIdentityObj hostIdentity_;
    bool inUse_[256] = {};
    uint8_t last_ = 0;
};
