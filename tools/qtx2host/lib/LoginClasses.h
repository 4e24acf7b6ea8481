// The two classes of the log-in: the connection class (1) and the identity class (2).
//
// Connection class: create instance (class-level) gives the link a new connection instance in
// header byte 4 of the reply; destroy instance of it logs out; the connection object (its
// parameters) is set and read as an object copy or attribute by attribute (1 to 8) at that
// instance. The instance list holds (1, instance) for every logged-in link.
//
// Identity class: instance 1 is the host's own identity (read only), instance 2 the client's, set as an
// object copy after create instance and refused with 3 (`e_mcerrConnRejected`) when it is not a valid
// identity; attributes 1 to 7 of both instances can be read, those of instance 2 set.
#pragma once

#include "qtx2host/lib/HostClass.h"

class MCIdentityObj;

class ConnectionHostClass : public HostClass {
public:
    ConnectionHostClass();

    uint8_t getAttrib(HostCall& call) override;
    uint8_t setAttrib(HostCall& call) override;
    uint8_t getObjCopy(HostCall& call) override;
    uint8_t setObjCopy(HostCall& call) override;
    uint8_t createInst(HostCall& call) override;
    uint8_t destroyInst(HostCall& call) override;
    uint8_t getInstList(HostCall& call) override;

private:
    // 1 (`e_mcerrSuccess`) when the command addresses the link's own connection instance; else the refusal.
    static uint8_t checkOwnInstance(const HostCall& call);
};

class IdentityHostClass : public HostClass {
public:
    enum : uint8_t { e_instHost = 1, e_instClient = 2 };

    IdentityHostClass();

    uint8_t getAttrib(HostCall& call) override;
    uint8_t setAttrib(HostCall& call) override;
    uint8_t getObjCopy(HostCall& call) override;
    uint8_t setObjCopy(HostCall& call) override;
    uint8_t getInstList(HostCall& call) override;

private:
    // The identity the command's instance addresses; null with *refusal set otherwise.
    static MCIdentityObj* addressed(HostCall& call, uint8_t* refusal);
};
