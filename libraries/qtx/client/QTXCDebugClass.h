// The protocol class of the receiver's debug channel (class id 45, no data object, instance 0). Its
// attributes and its function live at class level (instance byte 0, whatever the addressing flag says):
// attribute 1 (one byte, unused by the client), attribute 3 e_qtxDbgClsLevel (one byte, the debug level)
// and function 7 e_qtxDbgClsFnGetData (a 16-bit parameter, the most bytes of debug text wanted; the reply's
// payload is the text, which the class client reads straight from the packet).
//
// How failures arrive: as the result code of each operation (1 (`e_mcerrSuccess`) on success), never as
// an exception.
#pragma once

#include <cstdint>

#include "marncomm/client/MCCClass.h"

class QTXCDebugClass : public MCCClass {
public:
    QTXCDebugClass();
    ~QTXCDebugClass() override;

    // Ids 1 and 3: a class-level get command; another id 9 (`e_mcerrUnknownAttrib`).
    uint8_t cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst) override;
    // Ids 1 and 3: one byte (10 (`e_mcerrInvalidLength`) when the value or the room is short), class-level;
    // another id 9 (`e_mcerrUnknownAttrib`).
    uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) override;
    // Function 7 only (else 9 (`e_mcerrUnknownAttrib`)): a native 16-bit parameter sent big-endian; 15
    // (`e_mcerrInvalidParam`) when it or the room is shorter than 2 bytes. The flag is not used.
    uint8_t cmdExecute(MCPacket& cmd, uint8_t fn, const void* param, int len, bool inst) override;
    // A reset command with the addressing asked; there is no data object.
    uint8_t cmdReset(MCPacket& cmd, bool inst) override;
    // 4 (`e_mcerrUnknownMsgID`) refused type, 6 (`e_mcerrUnknownService`) not a get-attribute reply, 9
    // (`e_mcerrUnknownAttrib`) a non-zero instance byte; ids 1 and 3 read one byte into dst (16
    // (`e_mcerrNoRoom`) when the payload is empty); another id 9 (`e_mcerrUnknownAttrib`).
    uint8_t respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen) override;
    // An acknowledgement (type 1) is required, else 4 (`e_mcerrUnknownMsgID`).
    uint8_t respSetAttrib(MCPacket& resp, uint8_t attr) override;
    // 1 for a reply with data (type 3), else 4 (`e_mcerrUnknownMsgID`); neither service nor function is
    // looked at.
    uint8_t respExecute(MCPacket& resp, uint8_t fn, void* dst, int dstLen) override;
};
