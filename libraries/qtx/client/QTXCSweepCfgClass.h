// The protocol class of the sweep configuration (class id 36). Its data object is a SweepCfgObj member.
// Get requests are built for its instance attributes 32 to 37; only the start frequency (32, 32 bits, Hz)
// is set one by one, and no reply of its own attributes is decoded (they fall to the base, which answers 9):
// the sweep configuration travels as the object copy.
#pragma once

#include <cstdint>

#include "qtx/client/QTXCConfigClass.h"
#include "qtx/source/SweepCfgObj.h"

class QTXCSweepCfgClass : public QTXCConfigClass {
public:
    QTXCSweepCfgClass();
    explicit QTXCSweepCfgClass(uint8_t inst);
    ~QTXCSweepCfgClass() override;

    // Instance-addressed ids 32 to 37: a get command; anything else goes to the base.
    uint8_t cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst) override;
    // Instance-addressed id 32: 32 bits, stored with SweepCfgObj::setStartFreq before the header is built.
    uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) override;

    SweepCfgObj& getCfg() { return cfg_; }

private:
    SweepCfgObj cfg_;
};
