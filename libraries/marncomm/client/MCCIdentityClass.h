// The identity class (class id 2) over its own identity object: the log-in sends the client's
// identity and reads the host's as object copies. Attributes 1 to 7 at instance level only; no
// functions.
//
// How failures arrive: as the result code of each operation (MCResult; 1 (`e_mcerrSuccess`) on
// success), never as an exception; a failed attribute decode leaves the identity object as it was, an
// object copy that does not read leaves it at its defaults.
#pragma once

#include <cstdint>

#include "marncomm/client/MCCClass.h"
#include "marncomm/client/MCIdentityObj.h"

class MCCIdentityClass : public MCCClass {
public:
    MCCIdentityClass();
    explicit MCCIdentityClass(uint8_t inst);
    MCCIdentityClass(const MCCIdentityClass&) = delete;
    MCCIdentityClass& operator=(const MCCIdentityClass&) = delete;

    MCIdentityObj& getIdentityObj() { return obj_; }

    // Instance level, attributes 1 to 7; class level or another id: 9 (`e_mcerrUnknownAttrib`).
    uint8_t cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst) override;
    // Instance level; the value is stored in the object and sent. 1, 2 (16 bits), 5 (32 bits), 7 (8 bits): 10
    // (`e_mcerrInvalidLength`) when short. 3: the name (at most len and 255 characters) and its NUL, 10
    // (`e_mcerrInvalidLength`) when it does not fit the packet. 4: major and minor (two native 16-bit
    // values), 16 (`e_mcerrNoRoom`) when short. 6: idPair1 and idPair2 likewise, 10 (`e_mcerrInvalidLength`)
    // when short. Class level or another id: 9 (`e_mcerrUnknownAttrib`).
    uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) override;
    // 20: the class has no functions.
    uint8_t cmdExecute(MCPacket& cmd, uint8_t fn, const void* param, int len, bool inst) override;
    // At instance level the object is first reset to its defaults.
    uint8_t cmdReset(MCPacket& cmd, bool inst) override;
    // 4 (`e_mcerrUnknownMsgID`) refused type, 6 (`e_mcerrUnknownService`) not service 1, 8
    // (`e_mcerrUnknownInstance`) from another instance, then the attribute into the object and dst (the name
    // as text of at most dstLen - 1 characters, 16 (`e_mcerrNoRoom`) when the payload has no NUL; the pairs 4
    // and 6 need 4 payload bytes and dstLen 4, else 16 (`e_mcerrNoRoom`)); another id 9
    // (`e_mcerrUnknownAttrib`).
    uint8_t respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen) override;
    // An acknowledgement (type 1) is required, else 4 (`e_mcerrUnknownMsgID`).
    uint8_t respSetAttrib(MCPacket& resp, uint8_t attr) override;
    // 4: the class has no functions.
    uint8_t respExecute(MCPacket& resp, uint8_t fn, void* dst, int dstLen) override;

private:
    MCIdentityObj obj_;
};
