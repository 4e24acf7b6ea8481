// The protocol class of the arc detection configuration (class id 40). Its data object is its own
// ArcCfgObj member or an outside ArcCfgObj given to the constructor (the arc configuration class client
// passes its GUI-side object, whose own settings the object copy then keeps). Its own instance attribute:
// the enabled flag (32, one byte).
#pragma once

#include <cstdint>

#include "qtx/client/QTXCConfigClass.h"
#include "qtx/source/ArcCfgObj.h"

class QTXCArcCfgClass : public QTXCConfigClass {
public:
    // Instance 0, the own member as data object.
    QTXCArcCfgClass();
    // The outside object (not owned) as data object when not null, else the own member.
    QTXCArcCfgClass(uint8_t inst, ArcCfgObj* p_outside);
    ~QTXCArcCfgClass() override;

    // Instance-addressed id 32: a get command; anything else goes to the base.
    uint8_t cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst) override;
    // Instance-addressed id 32: one byte; the registered object's enabled flag is set for any non-zero byte
    // before the header is built.
    uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) override;
    // Id 32: the byte into dst when given and the enabled flag of the registered object.
    uint8_t respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen) override;

    // The registered data object.
    ArcCfgObj* getCfg();

private:
    ArcCfgObj cfg_;
};
