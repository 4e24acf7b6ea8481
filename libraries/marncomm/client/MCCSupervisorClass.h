// The host's supervisor (class id 3): class-level attributes (run mode, running flag, status,
// warning, error) kept in one record for the process, and the functions start, stop and clear
// status. Every service asked at instance level is refused with 20 (`e_mcerrNotImplemented`).
//
// How failures arrive: as the result code of each operation (MCResult; 1 (`e_mcerrSuccess`) on
// success), never as an exception; a failed decode leaves the class record as it was.
#pragma once

#include <cstdint>

#include "common/sys/CriticalSection.h"
#include "marncomm/client/MCCClass.h"

// The class attribute record of MCCSupervisorClass (one for the process).
struct MCT_SupervisorClassAttrs {
    uint8_t runMode;  // e_mccsupRunMode (get and set)
    uint8_t isRunning;  // e_mccsupIsRunning
    uint32_t status;  // e_mccsupStatus
    uint32_t warning;  // e_mccsupWarning
    uint32_t error;  // e_mccsupError
};

class MCCSupervisorClass : public MCCClass {
public:
    // Class id 3 (e_mcclsSupervisor), no data object; clears the class attribute record.
    MCCSupervisorClass();

    // Attributes 1 to 5 are built; 6 to 9: 21 (`e_mcerrNotAllowed`); else 9 (`e_mcerrUnknownAttrib`).
    uint8_t cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst) override;
    // Attribute 1 (one byte, kept in the record); 2 to 9: 21 (`e_mcerrNotAllowed`); else 9
    // (`e_mcerrUnknownAttrib`).
    uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) override;
    // Functions 6, 7, 9 without parameter, 8 with one byte (15 (`e_mcerrInvalidParam`) when missing); 1 to 5:
    // 21 (`e_mcerrNotAllowed`); else 9 (`e_mcerrUnknownAttrib`).
    uint8_t cmdExecute(MCPacket& cmd, uint8_t fn, const void* param, int len, bool inst) override;
    // Always class-addressed.
    uint8_t cmdReset(MCPacket& cmd, bool inst) override;
    // 4 (`e_mcerrUnknownMsgID`) refused type, 6 (`e_mcerrUnknownService`) not service 1, 9
    // (`e_mcerrUnknownAttrib`) instance byte not 0; attributes 1 to 5 into the record.
    uint8_t respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen) override;
    // An acknowledgement (type 1) is required, else 4 (`e_mcerrUnknownMsgID`).
    uint8_t respSetAttrib(MCPacket& resp, uint8_t attr) override;
    // A reply with data (type 3) is required, else 4 (`e_mcerrUnknownMsgID`).
    uint8_t respExecute(MCPacket& resp, uint8_t fn, void* dst, int dstLen) override;

    virtual void setClassRecord(const MCT_SupervisorClassAttrs& rec);
    virtual MCT_SupervisorClassAttrs& getClassRecord(MCT_SupervisorClassAttrs& rec);
    virtual MCT_SupervisorClassAttrs* getClassRecordPtr();

    // The lock over the process-wide class attribute record (re-entrant). Every operation of this
    // class that reads or writes the record holds it; a caller that must keep the record still across
    // several calls (a build, a decode and a record copy) holds it around them.
    static CriticalSection& getClassRecordLock();

private:
    static MCT_SupervisorClassAttrs s_classAttrs_;
};
