// The protocol class of the receiver's feature list (class id 52), read only. Its data object is a
// FeatureObj member into which each feature's object copy is read; the class client sets the instance of
// each feature before reading it, so replies must come from the class's own instance. Instance attributes:
// 1 the name (text, at most 47 characters kept), 2 the integer value (32 bits), 3 the single-precision value
// (its 32-bit pattern).
//
// How failures arrive: as the result code of each operation (1 (`e_mcerrSuccess`) on success), never as
// an exception; a failed decode changes nothing.
#pragma once

#include <cstdint>

#include "marncomm/client/MCCClass.h"
#include "qtx/source/FeatureObj.h"

class QTXCFeatureClass : public MCCClass {
public:
    QTXCFeatureClass();
    explicit QTXCFeatureClass(uint8_t inst);
    ~QTXCFeatureClass() override;

    // Instance-addressed ids 1 to 3: a get command; anything else 9 (`e_mcerrUnknownAttrib`).
    uint8_t cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst) override;
    // 20: features are read-only for the client.
    uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) override;
    uint8_t cmdExecute(MCPacket& cmd, uint8_t fn, const void* param, int len, bool inst) override;
    uint8_t cmdReset(MCPacket& cmd, bool inst) override;
    uint8_t cmdSetObjCopy(MCPacket& cmd) override;
    // 4 (`e_mcerrUnknownMsgID`) refused type, 6 (`e_mcerrUnknownService`) not a get-attribute reply, 8
    // (`e_mcerrUnknownInstance`) another instance. Id 1: the name into the FeatureObj and into dst,
    // terminated and cut to dstLen - 1 characters (15 without dst, 16 without a terminated text); ids 2 and
    // 3: 32 bits into the object's integer or single-precision value and into dst (16 (`e_mcerrNoRoom`) when
    // the payload or a given dst is short). Another id: 9 (`e_mcerrUnknownAttrib`). A failure changes
    // nothing.
    uint8_t respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen) override;
    // An acknowledgement (type 1) is required, else 4 (`e_mcerrUnknownMsgID`).
    uint8_t respSetAttrib(MCPacket& resp, uint8_t attr) override;
    // 20.
    uint8_t respExecute(MCPacket& resp, uint8_t fn, void* dst, int dstLen) override;

    FeatureObj& getFeature() { return feature_; }

private:
    FeatureObj feature_;
};
