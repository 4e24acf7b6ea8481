// The protocol class of the component information (class id 32): what is attached to the receiver, read
// only. Its data object is a ComponentInfoObj member, reset to its defaults at construction. Instance
// attributes (replies must come from the class's own instance, because one protocol class reads several
// instances by changing its instance between transactions):
//
//   id     value               stored into the ComponentInfoObj    copied to the caller
//   1-3    text                text field 1 to 3 (128 bytes)       terminated, cut to the caller's size
//   4-6    32 bits             value 1 to 3                        4 bytes
//   7, 8   (none)              nothing; result 1                   nothing
//
// The object copy (inherited) carries the whole ComponentInfoObj.
//
// How failures arrive: as the result code of each operation (1 (`e_mcerrSuccess`) on success), never as
// an exception; a failed decode changes nothing.
#pragma once

#include <cstdint>

#include "marncomm/client/MCCClass.h"
#include "qtx/source/ComponentInfoObj.h"

class QTXCComponentInfoClass : public MCCClass {
public:
    QTXCComponentInfoClass();
    explicit QTXCComponentInfoClass(uint8_t inst);
    ~QTXCComponentInfoClass() override;

    // Instance-addressed ids 1 to 6: a get command; anything else 9 (`e_mcerrUnknownAttrib`).
    uint8_t cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst) override;
    // 20: the component information is read-only for the client.
    uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) override;
    uint8_t cmdExecute(MCPacket& cmd, uint8_t fn, const void* param, int len, bool inst) override;
    uint8_t cmdReset(MCPacket& cmd, bool inst) override;
    uint8_t cmdSetObjCopy(MCPacket& cmd) override;
    // 4 (`e_mcerrUnknownMsgID`) refused type, 6 (`e_mcerrUnknownService`) not a get-attribute reply, 8
    // (`e_mcerrUnknownInstance`) another instance; then the table above. A text needs a caller buffer (15
    // (`e_mcerrInvalidParam`) without one) and a terminated text in the payload (16 (`e_mcerrNoRoom`)); a
    // value a payload of 4 bytes and, when dst is given, 4 bytes of it (16 (`e_mcerrNoRoom`)). Another id: 9
    // (`e_mcerrUnknownAttrib`). A failure changes nothing.
    uint8_t respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen) override;
    // An acknowledgement (type 1) is required, else 4 (`e_mcerrUnknownMsgID`).
    uint8_t respSetAttrib(MCPacket& resp, uint8_t attr) override;
    // 20.
    uint8_t respExecute(MCPacket& resp, uint8_t fn, void* dst, int dstLen) override;

    ComponentInfoObj& getInfo() { return info_; }

private:
    ComponentInfoObj info_;
};
