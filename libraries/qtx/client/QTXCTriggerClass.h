// The protocol classes of the receiver's triggers: up to three threshold conditions (class 39), the wafer
// trigger (class 90) and the step trigger (class 91). Each instance carries one trigger definition as its
// object copy (the data object, a trigger of qtx/source/TriggerObj.h or StepTrigger.h); the class
// attributes are one set per trigger class, shared by its instances, and are addressed to the class only
// (instance byte 0):
//
//   id  attribute                    value                 access
//   1   e_qtxTrigClsEnabled          one byte (0 or 1)     get and set
//   2   e_qtxTrigClsNumPreTrigDS     32 bits               get and set
//   3   e_qtxTrigClsPostTrigTime     32 bits               get and set
//   4   e_qtxTrigClsState            one byte              get
//   5   e_qtxTrigClsDescription      text                  get
//
// The trigger classes have no functions, no class record and no lock; a set changes only the receiver's
// value, never the local trigger object.
//
// How failures arrive: as the result code of each operation (1 (`e_mcerrSuccess`) on success), never as
// an exception; a failed decode copies nothing to the caller.
#pragma once

#include <cstdint>

#include "marncomm/client/MCCClass.h"
#include "qtx/source/StepTrigger.h"
#include "qtx/source/TriggerObj.h"

class QTXCTriggerClass : public MCCClass {
public:
    QTXCTriggerClass();
    QTXCTriggerClass(uint8_t classId, MCSerializable* obj);
    QTXCTriggerClass(uint8_t classId, MCSerializable* obj, uint8_t inst);
    ~QTXCTriggerClass() override;

    // Class-level ids 1 to 5: a get command (instance byte 0); an instance-addressed request or another id: 9
    // (`e_mcerrUnknownAttrib`).
    uint8_t cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst) override;
    // Class-level only (else 9 (`e_mcerrUnknownAttrib`)). Id 1 one byte, ids 2 and 3 32 bits (10
    // (`e_mcerrInvalidLength`) when the value or the room is short); ids 4 and 5: 21 (`e_mcerrNotAllowed`);
    // another id: 9 (`e_mcerrUnknownAttrib`).
    uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) override;
    // 20: the trigger classes have no functions.
    uint8_t cmdExecute(MCPacket& cmd, uint8_t fn, const void* param, int len, bool inst) override;
    // With inst false the trigger object is first reset to its defaults (21 and nothing built without one);
    // then a reset command (no payload) with the addressing asked.
    uint8_t cmdReset(MCPacket& cmd, bool inst) override;
    // 4 (`e_mcerrUnknownMsgID`) refused type, 6 (`e_mcerrUnknownService`) not a get-attribute reply, 9
    // (`e_mcerrUnknownAttrib`) a non-zero instance byte. Ids 1 and 4 one byte, 2 and 3 32 bits into dst (16
    // (`e_mcerrNoRoom`) when the payload or a given dst is short). Id 5: the text into dst, at most dstLen -
    // 1 characters and always terminated; 16 without dst or room, or when the payload holds no terminated
    // text. Another id: 9 (`e_mcerrUnknownAttrib`). Nothing is stored in the trigger object.
    uint8_t respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen) override;
    // An acknowledgement (type 1) is required, else 4 (`e_mcerrUnknownMsgID`).
    uint8_t respSetAttrib(MCPacket& resp, uint8_t attr) override;
    // 20.
    uint8_t respExecute(MCPacket& resp, uint8_t fn, void* dst, int dstLen) override;
};

// Threshold condition instances 1 to 3.
class QTXCThresholdTriggerClass : public QTXCTriggerClass {
public:
    QTXCThresholdTriggerClass();
    explicit QTXCThresholdTriggerClass(uint8_t inst);
    ~QTXCThresholdTriggerClass() override;

    ThresholdTrigger& getTrigger() { return trigger_; }

private:
    ThresholdTrigger trigger_;
};

// The wafer trigger of the tool link (instance 1).
class QTXCWaferTriggerClass : public QTXCTriggerClass {
public:
    QTXCWaferTriggerClass();
    explicit QTXCWaferTriggerClass(uint8_t inst);
    ~QTXCWaferTriggerClass() override;

    WaferTrigger& getTrigger() { return trigger_; }

private:
    WaferTrigger trigger_;
};

// The step trigger of the tool link (instance 1).
class QTXCStepTriggerClass : public QTXCTriggerClass {
public:
    QTXCStepTriggerClass();
    explicit QTXCStepTriggerClass(uint8_t inst);
    ~QTXCStepTriggerClass() override;

    StepTrigger& getTrigger() { return trigger_; }

private:
    StepTrigger trigger_;
};
