/*
 * Builds and decodes the four one-byte attenuator attributes, leaving other ids to the base.
 * isOwnAttr decides which ids are served here, and store is the one place that maps an id to its
 * setter, so a requested value and a reported one reach the local object in the same way.
 */
#include "qtx/client/QTXCAttnCfgClass.h"

#include "marncomm/source/MCPacket.h"
#include "qtx/client/QTXCTypes.h"

QTXCAttnCfgClass::QTXCAttnCfgClass() : QTXCAttnCfgClass(0) {}

QTXCAttnCfgClass::QTXCAttnCfgClass(uint8_t inst) : QTXCConfigClass(e_qtxclsAttnCfg, &cfg_, inst) {}

QTXCAttnCfgClass::~QTXCAttnCfgClass() = default;

bool QTXCAttnCfgClass::isOwnAttr(uint8_t attr)
{
    // A plain range test, which relies on the four ids being consecutive: 32 and 35 are served
    // here, 31 and 36 go to the base. An id added to the range also needs a case in store, whose
    // default ignores it silently.
    return attr >= e_qtxAttnIsAuto && attr <= e_qtxAttnResetDelay;
}

void QTXCAttnCfgClass::store(uint8_t attr, uint8_t v)
{
    switch (attr) {
    case e_qtxAttnIsAuto:
        // Any non-zero byte is stored as 1, so a 7 does not reach the object.
        cfg_.setAuto(v != 0 ? 1 : 0);
        break;
    case e_qtxAttnVoltage:
        cfg_.setVoltage(v);
        break;
    case e_qtxAttnCurrent:
        cfg_.setCurrent(v);
        break;
    case e_qtxAttnResetDelay:
        cfg_.setResetDelay(v);
        break;
    default:
        break;
    }
}

uint8_t QTXCAttnCfgClass::cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst)
{
    if (inst && isOwnAttr(attr))
        return this->cmd(cmd, e_mcsvcGetAttrib, attr, 0, true);
    return MCCConfigClass::cmdGetAttrib(cmd, attr, inst);
}

uint8_t QTXCAttnCfgClass::cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst)
{
    if (!inst || !isOwnAttr(attr))
        return QTXCConfigClass::cmdSetAttrib(cmd, attr, value, len, inst);
    uint8_t v = 0;
    const uint8_t code = putU8(cmd, &v, value, len);
    if (code != e_mcerrSuccess)
        return code;
    // Reached only once the value has gone into the payload, so a value of the wrong length leaves
    // the object as it was.
    store(attr, v);
    return this->cmd(cmd, e_mcsvcSetAttrib, attr, 1, true);
}

uint8_t QTXCAttnCfgClass::respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen)
{
    // There is no instance flag here, so the id alone decides who decodes the reply.
    if (!isOwnAttr(attr))
        return QTXCConfigClass::respGetAttrib(resp, attr, dst, dstLen);
    uint8_t code = checkGetAttribReply(resp);
    if (code != e_mcerrSuccess)
        return code;
    uint8_t v = 0;
    code = getU8(resp, &v, dst, dstLen);
    if (code == e_mcerrSuccess)
        store(attr, v);
    return code;
}
