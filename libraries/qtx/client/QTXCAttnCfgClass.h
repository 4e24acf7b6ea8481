// The protocol class of the attenuator configuration (class id 34). Its data object is an AttnCfgObj
// member; its own instance attributes, one byte each: automatic gain control (32), voltage (33) and current
// (34) attenuation in dB, reset delay (35).
#pragma once

#include <cstdint>

#include "qtx/client/QTXCConfigClass.h"
#include "qtx/source/AttnCfgObj.h"

class QTXCAttnCfgClass : public QTXCConfigClass {
public:
    QTXCAttnCfgClass();
    explicit QTXCAttnCfgClass(uint8_t inst);
    ~QTXCAttnCfgClass() override;

    // Instance-addressed ids 32 to 35: a get command; anything else goes to the base.
    uint8_t cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst) override;
    // Instance-addressed ids 32 to 35: one byte, stored locally (any non-zero automatic byte is true, the
    // attenuations are limited to 30 dB by the object) before the header is built.
    uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) override;
    // Ids 32 to 35: the byte into dst when given and into the local object (4, 6, 16 on failure).
    uint8_t respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen) override;

    AttnCfgObj& getCfg() { return cfg_; }

private:
    static bool isOwnAttr(uint8_t attr);
    void store(uint8_t attr, uint8_t v);

    AttnCfgObj cfg_;
};
