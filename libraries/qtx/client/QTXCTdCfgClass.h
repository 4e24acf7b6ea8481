// The protocol class of the time-domain configuration (class id 55). Its data object is a TdCfgObj member.
// Get requests are built for its instance attributes 32 to 35 and 100; only the time scale (32, 32 bits,
// microseconds) is set one by one, and no reply of its own attributes is decoded (they fall to the base,
// which answers 9): the time-domain configuration travels as the object copy.
#pragma once

#include <cstdint>

#include "qtx/client/QTXCConfigClass.h"
#include "qtx/source/TdCfgObj.h"

class QTXCTdCfgClass : public QTXCConfigClass {
public:
    QTXCTdCfgClass();
    explicit QTXCTdCfgClass(uint8_t inst);
    ~QTXCTdCfgClass() override;

    // Instance-addressed ids 32 to 35 and 100: a get command; anything else goes to the base.
    uint8_t cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst) override;
    // Instance-addressed id 32: 32 bits, stored with TdCfgObj::setTimeScale (which derives the point count)
    // before the header is built.
    uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) override;

    TdCfgObj& getCfg() { return cfg_; }

private:
    TdCfgObj cfg_;
};
