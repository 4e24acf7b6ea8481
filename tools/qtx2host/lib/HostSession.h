// What the host keeps for one link (one TCP connection, or the pseudo-terminal): its log-in and
// whatever a class keeps per link. Touched only under the host's lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "marncomm/client/MCConnectionObj.h"
#include "marncomm/client/MCIdentityObj.h"

// Base of what a class keeps per link (HostSession::data).
class HostSessionData {
public:
    virtual ~HostSessionData() = default;
};

class HostSession {
public:
    HostSession(uint32_t link, bool pty) : link_(link), pty_(pty) {}
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    uint32_t link() const { return link_; }
    bool isPty() const { return pty_; }

    // The connection instance given by create instance; 0 when not logged in.
    uint8_t connInst() const { return connInst_; }
    void setConnInst(uint8_t inst) { connInst_ = inst; }

    // The connection parameters the client sent (defaults until then).
    MCConnectionObj& connParams() { return connParams_; }
    bool hasConnParams() const { return hasConnParams_; }
    void setHasConnParams(bool has) { hasConnParams_ = has; }

    // The client's identity (identity instance 2).
    MCIdentityObj& clientIdentity() { return clientIdentity_; }
    bool isIdentified() const { return identified_; }
    void setIdentified(bool identified) { identified_ = identified; }

    // Forgets the log-in: connection instance, parameters, identity and every class's data.
    void logOut();

    // What the class of that id keeps for this link; null when nothing.
    HostSessionData* data(uint8_t classId) const;
    void setData(uint8_t classId, std::unique_ptr<HostSessionData> data);

private:
    uint32_t link_;
    bool pty_;
    uint8_t connInst_ = 0;
    MCConnectionObj connParams_;
    bool hasConnParams_ = false;
    MCIdentityObj clientIdentity_;
    bool identified_ = false;
    std::map<uint8_t, std::unique_ptr<HostSessionData>> data_;
};
