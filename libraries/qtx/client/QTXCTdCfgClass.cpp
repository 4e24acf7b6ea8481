/*
 * Builds the get and set commands of the time-domain configuration's own attributes and hands
 * other requests to a base class; a set changes the local object only once its value is accepted.
 */
#include "qtx/client/QTXCTdCfgClass.h"

#include "marncomm/source/MCPacket.h"
#include "qtx/client/QTXCTypes.h"

QTXCTdCfgClass::QTXCTdCfgClass() : QTXCTdCfgClass(0) {}

QTXCTdCfgClass::QTXCTdCfgClass(uint8_t inst) : QTXCConfigClass(e_qtxclsTdCfg, &cfg_, inst) {}

QTXCTdCfgClass::~QTXCTdCfgClass() = default;

uint8_t QTXCTdCfgClass::cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst)
{
    // Id 100 stands apart from the range 32 to 35, so 36 to 99 go to the base.
    const bool own = (attr >= e_qtxTdCfgTimeScale && attr <= e_qtxTdCfgLastGet) || attr == e_qtxTdCfgAttr100;
    if (inst && own)
        return this->cmd(cmd, e_mcsvcGetAttrib, attr, 0, true);
    return MCCConfigClass::cmdGetAttrib(cmd, attr, inst);
}

uint8_t QTXCTdCfgClass::cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst)
{
    if (!inst || attr != e_qtxTdCfgTimeScale)
        return QTXCConfigClass::cmdSetAttrib(cmd, attr, value, len, inst);
    uint32_t v = 0;
    const uint8_t code = putU32(cmd, &v, value, len);
    if (code != e_mcerrSuccess)
        return code;
    // The 32 bits are passed on as signed: 0xFFFFFFFF arrives as -1.
    cfg_.setTimeScale(static_cast<int32_t>(v));
    return this->cmd(cmd, e_mcsvcSetAttrib, attr, 4, true);
}
