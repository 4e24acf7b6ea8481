// The client side of one protocol class of the host's object model: builds each service's
// command packet in place in the caller's buffer (cmd...) and decodes each response back into
// values and a result code (resp...). It never sends or receives; the class clients run the
// transaction. Every operation returns a result code (MCResult), 1 (`e_mcerrSuccess`) on success;
// a command whose build failed must not be sent.
//
// How failures arrive: as the result code of each operation, never as an exception, and nothing is
// counted; a failed build leaves the packet unfit to send, a failed decode stores nothing.
#pragma once

#include <cstdint>

#include "marncomm/source/MCTypes.h"

class MCDataIntegrity;
class MCPacket;
class MCSerializable;

class MCCClass {
public:
    MCCClass();
    MCCClass(uint8_t classId, MCSerializable* obj);
    MCCClass(uint8_t classId, MCSerializable* obj, uint8_t inst);
    virtual ~MCCClass() = default;

    virtual void setClassID(uint8_t id) { classId_ = id; }
    virtual uint8_t getClassID() { return classId_; }
    virtual void setInstID(uint8_t id) { instId_ = id; }
    virtual uint8_t getInstID() { return instId_; }
    virtual void setDataIntegrity(MCDataIntegrity* integrity) { p_integrity_ = integrity; }
    virtual MCDataIntegrity* getDataIntegrity() { return p_integrity_; }
    virtual void setDataObj(MCSerializable* obj) { p_dataObj_ = obj; }
    virtual MCSerializable* getDataObj() { return p_dataObj_; }
    virtual void setConnInst(uint8_t inst) { connInst_ = inst; }
    virtual uint8_t getConnInst() { return connInst_; }

    // Attribute, function and reset services: each class knows its own ids. inst true addresses
    // the instance getInstID(), false the class (instance byte 0).
    virtual uint8_t cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst) = 0;
    virtual uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) = 0;
    virtual uint8_t cmdExecute(MCPacket& cmd, uint8_t fn, const void* param, int len, bool inst) = 0;
    virtual uint8_t cmdReset(MCPacket& cmd, bool inst) = 0;
    // Object copies of the data object, instance-addressed: 21 (`e_mcerrNotAllowed`) without instance or data
    // object; a set that serialises nothing returns 16 (`e_mcerrNoRoom`).
    virtual uint8_t cmdGetObjCopy(MCPacket& cmd);
    virtual uint8_t cmdSetObjCopy(MCPacket& cmd);
    // Class-addressed; the two further arguments are not used (callers pass 0, 0).
    virtual uint8_t cmdCreateInst(MCPacket& cmd, int, int);
    // For instance inst; the object's own instance is left as it was.
    virtual uint8_t cmdDestroyInst(MCPacket& cmd, uint8_t inst);
    virtual uint8_t cmdGetInstList(MCPacket& cmd);

    // Response dispatcher by the service byte: 4 (`e_mcerrUnknownMsgID`) for a NAK, command or heartbeat, 6
    // (`e_mcerrUnknownService`) for a service outside 1 to 10, else the result of the service's decoder.
    // param receives the decoded value: services 1 and 3 pass (param, len) on, 6 needs 2 bytes (a native
    // 16-bit value), 8 needs 1 byte (the new instance), both 10 (`e_mcerrInvalidLength`) when len is short;
    // service 10 decodes nothing and returns 0 (`e_mcerrUnknown`): an instance list is decoded by
    // respGetInstList directly.
    virtual uint8_t parseResp(MCPacket& resp, void* param, int len);
    virtual uint8_t respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen) = 0;
    virtual uint8_t respSetAttrib(MCPacket& resp, uint8_t attr) = 0;
    virtual uint8_t respExecute(MCPacket& resp, uint8_t fn, void* dst, int dstLen) = 0;
    // 21 (`e_mcerrNotAllowed`) without instance or data object (tested first), 4 (`e_mcerrUnknownMsgID`) for
    // a refused type, then the data object deserialises the payload: 1 when it consumed bytes, else 10
    // (`e_mcerrInvalidLength`).
    virtual uint8_t respGetObjCopy(MCPacket& resp);
    // An acknowledgement (type 1) is required, else 4 (`e_mcerrUnknownMsgID`).
    virtual uint8_t respSetObjCopy(MCPacket& resp);
    // *out = the big-endian 16-bit value of payload bytes 0-1 (0 first); 4 (`e_mcerrUnknownMsgID`), 10
    // (`e_mcerrInvalidLength`) for a short payload.
    virtual uint8_t respService6(MCPacket& resp, uint16_t* out);
    virtual uint8_t respReset(MCPacket& resp);
    // *inst = the response's instance byte; 4 (`e_mcerrUnknownMsgID`) for a refused type.
    virtual uint8_t respCreateInst(MCPacket& resp, uint8_t* inst);
    virtual uint8_t respDestroyInst(MCPacket& resp);
    // Payload: a count byte n, then n (class id, instance) pairs. Checks in order: refused type 4
    // (`e_mcerrUnknownMsgID`); empty payload 10 (`e_mcerrInvalidLength`); a null list 15
    // (`e_mcerrInvalidParam`); *numInst = n; n above maxCount 15; payload shorter than 1 + 2n 10; then the
    // pairs are copied. The lists are untouched on every refusal.
    virtual uint8_t respGetInstList(MCPacket& resp, uint8_t* numInst, uint8_t* classList, uint8_t* instList,
                                    int maxCount);

    // The command builder every command goes through: header {2, connInst, service, classId,
    // instId or 0, id}, payloadLen bytes already at getPayload(), check word, assemble (1, or 16
    // (`e_mcerrNoRoom`) when the buffer is too small).
    virtual uint8_t cmd(MCPacket& cmd, uint8_t service, uint8_t id, int payloadLen, bool inst);

    // Put one native value from value (len bytes available) big-endian at the payload start, and into *store
    // when store is not null: 10 (`e_mcerrInvalidLength`) when len or the payload room is below the width.
    virtual uint8_t putU8(MCPacket& cmd, uint8_t* store, const void* value, int len);
    virtual uint8_t putU16(MCPacket& cmd, uint16_t* store, const void* value, int len);
    virtual uint8_t putU32(MCPacket& cmd, uint32_t* store, const void* value, int len);
    // Get one big-endian value from the payload start into *store and, as a native value, into dst (each when
    // not null): 16 (`e_mcerrNoRoom`) when the payload or a given dst is below the width; nothing is stored
    // then.
    virtual uint8_t getU8(MCPacket& resp, uint8_t* store, void* dst, int dstLen);
    virtual uint8_t getU16(MCPacket& resp, uint16_t* store, void* dst, int dstLen);
    virtual uint8_t getU32(MCPacket& resp, uint32_t* store, void* dst, int dstLen);

protected:
    // Header accessors over a response.
    static uint8_t headerByte(const MCPacket& pk, int index);
    // Packet types 0 (NAK), 2 (command) and 4 (heartbeat) are never a response to decode.
    static bool isRefusedType(const MCPacket& pk);
    // The checks a service decoder starts with: 4 (`e_mcerrUnknownMsgID`) for a refused type, 6
    // (`e_mcerrUnknownService`) when the response is for another service than service, else 1
    // (`e_mcerrSuccess`).
    static uint8_t checkService(const MCPacket& pk, uint8_t service);
    // checkService, then 9 (`e_mcerrUnknownAttrib`) unless the response addresses the class (instance byte
    // 0).
    static uint8_t checkClassResponse(const MCPacket& pk, uint8_t service);
    // checkService, then 8 (`e_mcerrUnknownInstance`) unless the response addresses this object's instance.
    uint8_t checkInstanceResponse(const MCPacket& pk, uint8_t service) const;
    // The payload length a decoder may read (bounded by the buffer).
    static int payloadLength(const MCPacket& pk);
    // The set-attribute command after a put: the put's refusal, or cmd() with width payload bytes.
    uint8_t setAttribCommand(MCPacket& cmd, uint8_t putResult, uint8_t attr, int width, bool inst);

    MCSerializable* p_dataObj_;
    uint8_t classId_;
    uint8_t instId_;
    uint8_t connInst_;
    MCDataIntegrity* p_integrity_;
};
