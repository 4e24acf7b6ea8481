/*
 * Reads one component-information object from the receiver through a protocol class that this
 * client creates and owns; refresh runs the exchange and getInfo gives access to what it decoded.
 */
#include "qtx2gui/qtxcomm/CCComponentInfo.h"

#include "qtx/client/QTXCComponentInfoClass.h"

CCComponentInfo::CCComponentInfo(QTXClient* p_client, uint8_t inst, CriticalSection* p_lock)
    : MCClassClient(p_client, new QTXCComponentInfoClass(inst), CMD_BUF_SIZE, RESP_BUF_SIZE, p_lock)
{}

CCComponentInfo::~CCComponentInfo()
{
    delete getCls();
    // Cleared so that the base class, destroyed next, holds no dangling pointer.
    setCls(nullptr);
}

void CCComponentInfo::refresh()
{
    MCCClass& cls = requireCls();
    exchange([&](MCPacket& cmd) { return cls.cmdGetObjCopy(cmd); },
             [&](MCPacket& resp) { return cls.respGetObjCopy(resp); });
}

ComponentInfoObj& CCComponentInfo::getInfo()
{
    return static_cast<QTXCComponentInfoClass&>(requireCls()).getInfo();
}
