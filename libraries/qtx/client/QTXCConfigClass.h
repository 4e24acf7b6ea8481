// The base of the instrument's configuration protocol classes (host, attenuators, sweep, arc, extended
// averaging, standard tracking, time domain) and of the I/O point-list class. It adds one thing to
// MCCConfigClass: the configuration class record, which every configuration class of the process shares
// whatever its class id, is written and copied only under one process-wide lock.
//
// Rules every instrument protocol class follows:
//  - a protocol class never sends: it builds a command into the caller's packet and decodes a reply, and
//    every operation returns a code, 1 (`e_mcerrSuccess`) on success: failures arrive as codes, never as
//    exceptions;
//  - a set-attribute command first writes the value into the payload, then stores the same value into the
//    class's data object (through its locked setter) and only then builds the header: the local object
//    mirrors the requested value once the command is built, before the host answers; a value that does
//    not fit returns 10 (`e_mcerrInvalidLength`) and changes nothing;
//  - an id a derived configuration class does not serve, or a form it does not serve, falls to this base,
//    which knows only the class attributes 1 and 2 (9 (`e_mcerrUnknownAttrib`) for an unknown id, 21
//    (`e_mcerrNotAllowed`) for a known id in the wrong form or for the read-only attribute 2);
//  - the derived classes' own attributes are built and decoded without the class lock; their data objects
//    guard themselves.
#pragma once

#include <cstdint>

#include "common/sys/CriticalSection.h"
#include "marncomm/client/MCCConfigClass.h"

class QTXCConfigClass : public MCCConfigClass {
public:
    // Class id 0, no data object, instance 0.
    QTXCConfigClass();
    // Instance 0. The data object is not owned.
    QTXCConfigClass(uint8_t classId, MCSerializable* obj);
    QTXCConfigClass(uint8_t classId, MCSerializable* obj, uint8_t inst);
    ~QTXCConfigClass() override;

    // MCCConfigClass::cmdSetAttrib under the class lock (class attribute 1 writes the class record).
    uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) override;
    // MCCConfigClass::respGetAttrib under the class lock. attr is the id the caller asked for; the reply's
    // own id byte is not looked at.
    uint8_t respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen) override;

    // Copies of the class record, taken under the class lock. getClassRecordPtr (inherited) gives the
    // record's address; whoever reads through it does so without the lock.
    void setClassRecord(const MCT_ConfigClassAttrs& rec) override;
    MCT_ConfigClassAttrs& getClassRecord(MCT_ConfigClassAttrs& rec) override;

    // The configuration-class lock: one for the process, built on first use. Nothing else is locked while
    // it is held.
    static CriticalSection& getClassLock();

protected:
    // The checks of a reply to one of a derived class's own attributes: 4 (`e_mcerrUnknownMsgID`) for a NAK,
    // command or heartbeat, 6 (`e_mcerrUnknownService`) for a service other than get attribute, else 1
    // (`e_mcerrSuccess`). The instance byte is not looked at.
    static uint8_t checkGetAttribReply(const MCPacket& resp);
};
