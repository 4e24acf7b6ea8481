// The generic configuration class: the base of every configuration class of the instrument.
// Instances are configuration objects kept by the host (object copies) with four instance
// functions; the class has two class-level attributes kept in one record for the process.
//
// How failures arrive: as the result code of each operation (MCResult; 1 (`e_mcerrSuccess`) on
// success), never as an exception; a failed decode leaves the class record as it was.
#pragma once

#include <cstdint>

#include "marncomm/client/MCCClass.h"

// The class attribute record of MCCConfigClass (one for the process).
struct MCT_ConfigClassAttrs {
    uint8_t classAttr1;  // class attribute 1: get and set
    uint16_t classAttr2;  // class attribute 2: get only
};

class MCCConfigClass : public MCCClass {
public:
    MCCConfigClass();
    MCCConfigClass(uint8_t classId, MCSerializable* obj);
    MCCConfigClass(uint8_t classId, MCSerializable* obj, uint8_t inst);

    // Class level: attributes 1 and 2 (no payload); instance level 1 and 2: 21 (`e_mcerrNotAllowed`); other
    // ids 9 (`e_mcerrUnknownAttrib`).
    uint8_t cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst) override;
    // Class level attribute 1: one byte, kept in the record as the command is built (10
    // (`e_mcerrInvalidLength`) when the value or the room is short); class attribute 2 and instance
    // attributes 1 and 2: 21 (`e_mcerrNotAllowed`); else 9 (`e_mcerrUnknownAttrib`).
    uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) override;
    // Instance level only (class level 20 (`e_mcerrNotImplemented`)): functions 1 to 3 without parameter,
    // function 4 with one parameter byte (15 (`e_mcerrInvalidParam`) when it or the room is missing); other
    // ids 9 (`e_mcerrUnknownAttrib`).
    uint8_t cmdExecute(MCPacket& cmd, uint8_t fn, const void* param, int len, bool inst) override;
    // At instance level the data object is first reset to its defaults.
    uint8_t cmdReset(MCPacket& cmd, bool inst) override;
    // 4 (`e_mcerrUnknownMsgID`) refused type, 6 (`e_mcerrUnknownService`) not service 1, 9
    // (`e_mcerrUnknownAttrib`) instance byte not 0, then attribute 1 (8 bits) or 2 (16 bits) into the record
    // and dst; else 9 (`e_mcerrUnknownAttrib`).
    uint8_t respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen) override;
    // An acknowledgement (type 1) is required, else 4 (`e_mcerrUnknownMsgID`).
    uint8_t respSetAttrib(MCPacket& resp, uint8_t attr) override;
    // 4 (`e_mcerrUnknownMsgID`) refused type, 6 (`e_mcerrUnknownService`) not service 3, 9
    // (`e_mcerrUnknownAttrib`) not a reply with data (type 3); else 1 (`e_mcerrSuccess`).
    uint8_t respExecute(MCPacket& resp, uint8_t fn, void* dst, int dstLen) override;

    virtual void setClassRecord(const MCT_ConfigClassAttrs& rec);
    virtual MCT_ConfigClassAttrs& getClassRecord(MCT_ConfigClassAttrs& rec);
    virtual MCT_ConfigClassAttrs* getClassRecordPtr();

private:
    static MCT_ConfigClassAttrs s_classAttrs_;
};
