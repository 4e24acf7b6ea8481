// Base of the instrument's classes (configuration, DAQ, supervisor, trigger, component
// information, debug, features): they serve logged-in links only, keep their state in the host's
// HostInstrument, and never send more than the client can hold.
#pragma once

#include <cstdint>

#include "qtx2host/lib/HostClass.h"

class HostInstrument;
class MCSerializable;

class InstrumentHostClass : public HostClass {
public:
    using HostClass::HostClass;

    bool needsLogIn() const override { return true; }

    // The most payload a reply on this link may carry: the client's receive buffer, which it gives
    // as the first field of its connection parameters (26000 for the program's main connection),
    // less the packet's frame; without it, what the length field allows.
    static int payloadRoom(const HostCall& call);

protected:
    static HostInstrument& instrument(HostCall& call);

    // Appends the object's packet form: 1 (`e_mcerrSuccess`), or 16 (`e_mcerrNoRoom`) when it does not fit
    // the room.
    static uint8_t putObject(HostCall& call, MCSerializable& obj);
    static uint8_t putBytes(HostCall& call, const void* p_bytes, int n);
    // The instance list: a count, then a (class id, instance) pair per instance.
    uint8_t putInstances(HostCall& call, const uint8_t* p_insts, int n) const;

    // Values at the start of the command's payload; false when it is shorter.
    static bool readU8(const HostCall& call, uint8_t& out);
    static bool readU16(const HostCall& call, uint16_t& out);
    static bool readU32(const HostCall& call, uint32_t& out);
};
