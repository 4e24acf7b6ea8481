// What the host keeps for every link alike: its own identity, the connection instances in use,
// the instrument (configurations, triggers, the simulated receiver) and the lock under which every
// command is handled.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/sys/CriticalSection.h"
#include "marncomm/client/MCIdentityObj.h"

class HostInstrument;

class HostState {
public:
    HostState();
    ~HostState();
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

    // What the instrument's classes keep, host-wide (under the lock).
    HostInstrument& instrument() { return *p_instrument_; }

private:
    CriticalSection lock_;
    MCIdentityObj hostIdentity_;
    bool inUse_[256] = {};
    uint8_t last_ = 0;
    std::unique_ptr<HostInstrument> p_instrument_;
};
