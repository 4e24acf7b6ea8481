/*
 * Builds the get and set commands of the sweep configuration's own attributes and passes every
 * other request to a base class; a set goes through payload, local object and header in that
 * order.
 */
#include "qtx/client/QTXCSweepCfgClass.h"

#include "marncomm/source/MCPacket.h"
#include "qtx/client/QTXCTypes.h"

QTXCSweepCfgClass::QTXCSweepCfgClass() : QTXCSweepCfgClass(0) {}

QTXCSweepCfgClass::QTXCSweepCfgClass(uint8_t inst) : QTXCConfigClass(e_qtxclsSweepCfg, &cfg_, inst) {}

QTXCSweepCfgClass::~QTXCSweepCfgClass() = default;

uint8_t QTXCSweepCfgClass::cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst)
{
    if (inst && attr >= e_qtxSweepCfgStartFreq && attr <= e_qtxSweepCfgLastGet)
        return this->cmd(cmd, e_mcsvcGetAttrib, attr, 0, true);
    return MCCConfigClass::cmdGetAttrib(cmd, attr, inst);
}

uint8_t QTXCSweepCfgClass::cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst)
{
    if (!inst || attr != e_qtxSweepCfgStartFreq)
        return QTXCConfigClass::cmdSetAttrib(cmd, attr, value, len, inst);
    uint32_t v = 0;
    // A value refused by putU32 returns before setStartFreq, so a failed set leaves the local
    // start frequency as it was.
    const uint8_t code = putU32(cmd, &v, value, len);
    if (code != e_mcerrSuccess)
        return code;
    cfg_.setStartFreq(v);
    return this->cmd(cmd, e_mcsvcSetAttrib, attr, 4, true);
}
