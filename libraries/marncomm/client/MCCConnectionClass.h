// The connection class (class id 1) over its own connection object: the log-in creates an
// instance of it and sends the object as an object copy. Attributes 1 to 8 at instance level
// only; no functions.
//
// How failures arrive: as the result code of each operation (MCResult; 1 (`e_mcerrSuccess`) on
// success), never as an exception; a failed decode leaves the connection object as it was.
#pragma once

#include <cstdint>

#include "marncomm/client/MCCClass.h"
#include "marncomm/client/MCConnectionObj.h"

class MCCConnectionClass : public MCCClass {
public:
    MCCConnectionClass();
    explicit MCCConnectionClass(uint8_t inst);
    MCCConnectionClass(const MCCConnectionClass&) = delete;
    MCCConnectionClass& operator=(const MCCConnectionClass&) = delete;

    MCConnectionObj& getConnectionObj() { return obj_; }

    // Instance level, attributes 1 to 8; class level or another id: 9 (`e_mcerrUnknownAttrib`).
    uint8_t cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst) override;
    // Instance level: attributes 1, 2, 5, 7 (16 bits) and 3, 4, 6, 8 (8 bits) stored in the object and sent
    // (10 (`e_mcerrInvalidLength`) when the value or room is short); class level or another id: 9
    // (`e_mcerrUnknownAttrib`).
    uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) override;
    // 20: the class has no functions.
    uint8_t cmdExecute(MCPacket& cmd, uint8_t fn, const void* param, int len, bool inst) override;
    // At instance level the object is first reset to its defaults.
    uint8_t cmdReset(MCPacket& cmd, bool inst) override;
    // 4 (`e_mcerrUnknownMsgID`) refused type, 6 (`e_mcerrUnknownService`) not service 1 (the instance byte is
    // not compared), then the attribute into the object and dst; another id 9 (`e_mcerrUnknownAttrib`).
    uint8_t respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen) override;
    // An acknowledgement (type 1) is required, else 4 (`e_mcerrUnknownMsgID`).
    uint8_t respSetAttrib(MCPacket& resp, uint8_t attr) override;
    // 4: the class has no functions.
    uint8_t respExecute(MCPacket& resp, uint8_t fn, void* dst, int dstLen) override;

private:
    MCConnectionObj obj_;
};
