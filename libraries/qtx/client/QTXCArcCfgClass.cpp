/*
 * Builds and decodes the enabled flag of the arc configuration and passes other attributes to the
 * base. Both directions mirror the flag into the registered data object, which may be the class's
 * own member or one supplied from outside. They reach it through getCfg on each call and never
 * through cfg_ directly.
 */
#include "qtx/client/QTXCArcCfgClass.h"

#include "marncomm/source/MCPacket.h"
#include "qtx/client/QTXCTypes.h"

QTXCArcCfgClass::QTXCArcCfgClass() : QTXCArcCfgClass(0, nullptr) {}

QTXCArcCfgClass::QTXCArcCfgClass(uint8_t inst, ArcCfgObj* p_outside)
    : QTXCConfigClass(e_qtxclsArcCfg, &cfg_, inst)
{
    if (p_outside != nullptr)
        setDataObj(p_outside);
}

QTXCArcCfgClass::~QTXCArcCfgClass() = default;

ArcCfgObj* QTXCArcCfgClass::getCfg()
{
    // Null when no object is registered or when it is of another type; the callers then answer
    // e_mcerrNotAllowed.
    return dynamic_cast<ArcCfgObj*>(getDataObj());
}

uint8_t QTXCArcCfgClass::cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst)
{
    if (inst && attr == e_qtxArcEnabled)
        return this->cmd(cmd, e_mcsvcGetAttrib, attr, 0, true);
    return MCCConfigClass::cmdGetAttrib(cmd, attr, inst);
}

uint8_t QTXCArcCfgClass::cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst)
{
    if (!inst || attr != e_qtxArcEnabled)
        return QTXCConfigClass::cmdSetAttrib(cmd, attr, value, len, inst);
    // Looked up before the payload is written, so a missing object leaves the packet untouched.
    ArcCfgObj* p_obj = getCfg();
    if (p_obj == nullptr)
        return e_mcerrNotAllowed;
    uint8_t v = 0;
    const uint8_t code = putU8(cmd, &v, value, len);
    if (code != e_mcerrSuccess)
        return code;
    p_obj->setEnabled(v != 0);
    return this->cmd(cmd, e_mcsvcSetAttrib, attr, 1, true);
}

uint8_t QTXCArcCfgClass::respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen)
{
    if (attr != e_qtxArcEnabled)
        return QTXCConfigClass::respGetAttrib(resp, attr, dst, dstLen);
    uint8_t code = checkGetAttribReply(resp);
    if (code != e_mcerrSuccess)
        return code;
    // Looked up before getU8, so that dst is not filled when there is no object to update as well.
    ArcCfgObj* p_obj = getCfg();
    if (p_obj == nullptr)
        return e_mcerrNotAllowed;
    uint8_t v = 0;
    code = getU8(resp, &v, dst, dstLen);
    // The flag follows the reply only when the byte was decoded; a failed decode keeps the former
    // state.
    if (code == e_mcerrSuccess)
        p_obj->setEnabled(v != 0);
    return code;
}
