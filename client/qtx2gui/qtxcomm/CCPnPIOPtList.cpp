/*
 * Keeps a small table of the receiver's point lists and carries whole lists between a QTXIOPtList
 * and the protocol object cls_. The operations share cls_, whose instance number says whom the
 * next command addresses, so each public operation that sends sets it first. Only refresh fills
 * the table: creating, removing or activating a list shows there after the next refresh.
 */
#include "qtx2gui/qtxcomm/CCPnPIOPtList.h"

#include <algorithm>

#include "libpnp/source/QTXIOPtList.h"

CCPnPIOPtList::CCPnPIOPtList(QTXClient* p_client, CriticalSection* p_lock)
    : MCClassClient(p_client, &cls_, CMD_BUF_SIZE, RESP_BUF_SIZE, p_lock)
{}

CCPnPIOPtList::~CCPnPIOPtList()
{
    clearInfo();
    // cls_ is a member, not a heap object: it is only detached, before it is destroyed ahead of
    // the base.
    setCls(nullptr);
}

void CCPnPIOPtList::clearInfo()
{
    for (auto& p_info : p_listInfo_) {
        p_info.reset();
    }
    numInst_ = 0;
    activeInst_ = 0;
}

void CCPnPIOPtList::refresh()
{
    clearInfo();
    uint8_t classList[MAX_LISTS] = {};
    uint8_t instList[MAX_LISTS] = {};
    uint8_t listed = 0;
    cls_.setInstID(0);
    if (!exchange([&](MCPacket& cmd) { return cls_.cmdGetInstList(cmd); },
                  [&](MCPacket& resp) {
                      return cls_.respGetInstList(resp, &listed, classList, instList, MAX_LISTS);
                  })) {
        return;
    }
    // Keeps the loop below within instList and p_listInfo_, both MAX_LISTS long.
    const uint8_t found = static_cast<uint8_t>(std::min<int>(listed, MAX_LISTS));
    uint8_t active = 0;
    exchange([&](MCPacket& cmd) { return cls_.cmdGetAttrib(cmd, e_ptLstClsActiveInst, false); },
             [&](MCPacket& resp) { return cls_.respGetAttrib(resp, e_ptLstClsActiveInst, &active, 1); });
    // Stored only after both reads, so an exception from either leaves the table empty and both
    // numbers 0.
    numInst_ = found;
    activeInst_ = active;
    for (int i = 0; i < found; ++i) {
        auto p_info = std::make_unique<IOPtListInfo>();
        p_info->instId = instList[i];
        IOPtListInfo& info = *p_info;
        // Moving the pointer does not move the record, so info stays valid. The record is in the
        // table before its name is read and therefore survives a refused name.
        p_listInfo_[i] = std::move(p_info);
        cls_.setInstID(info.instId);
        try {
            exchange([&](MCPacket& cmd) { return cls_.cmdGetAttrib(cmd, e_ptLstName, true); },
                     [&](MCPacket& resp) {
                         return cls_.respGetAttrib(resp, e_ptLstName, info.attr.name, sizeof(info.attr.name));
                     });
        } catch (const LocalNAKExc& exc) {
            // A lost link or a reply time-out fails every further read as well.
            if (exc.getErrorCode() == e_mcerrUnknown) {
                // Drops the complete table: if the link fails at the third of five lists, the
                // first two go as well. This also destroys the record behind info, which must not
                // be used afterwards.
                clearInfo();
                throw;
            }
            info.attr.name[0] = '\0';
        } catch (const NAKExc&) {
            info.attr.name[0] = '\0';
        }
    }
}

uint8_t CCPnPIOPtList::getInstId(int index) const
{
    if (index < 0 || index >= MAX_LISTS || !p_listInfo_[index]) {
        return 0;
    }
    return p_listInfo_[index]->instId;
}

void CCPnPIOPtList::read(QTXIOPtList& list)
{
    cls_.setInstID(list.getInstID());
    // The reply is decoded into the point list of cls_ first, so the caller's list is untouched if
    // the read fails.
    if (exchange([&](MCPacket& cmd) { return cls_.cmdGetObjCopy(cmd); },
                 [&](MCPacket& resp) { return cls_.respGetObjCopy(resp); })) {
        list.fromObj(cls_.getPointList());
    }
}

void CCPnPIOPtList::sendList(QTXIOPtList& list)
{
    // Overwrites whatever an earlier read left in cls_. The caller must already have set the
    // target instance, as create and update do.
    list.toObj(cls_.getPointList());
    exchange([&](MCPacket& cmd) { return cls_.cmdSetObjCopy(cmd); },
             [&](MCPacket& resp) { return cls_.respSetObjCopy(resp); });
}

void CCPnPIOPtList::create(QTXIOPtList& list)
{
    cls_.setInstID(0);
    uint8_t inst = 0;
    if (!exchange([&](MCPacket& cmd) { return cls_.cmdCreateInst(cmd, 0, 0); },
                  [&](MCPacket& resp) { return cls_.respCreateInst(resp, &inst); })) {
        return;
    }
    list.setInstID(inst);
    // Creation was addressed to instance 0. If the receiver answers 4, the list and cls_ both take
    // 4 and the content goes to instance 4.
    cls_.setInstID(inst);
    sendList(list);
}

void CCPnPIOPtList::update(QTXIOPtList& list)
{
    cls_.setInstID(list.getInstID());
    sendList(list);
}

void CCPnPIOPtList::remove(uint8_t inst)
{
    cls_.setInstID(inst);
    // If this step raises, the destroy command is not sent and the instance remains on the
    // receiver.
    exchange([&](MCPacket& cmd) { return cls_.cmdExecute(cmd, e_ptLstFnDelete, nullptr, 0, true); },
             [&](MCPacket& resp) { return cls_.respExecute(resp, e_ptLstFnDelete, nullptr, 0); });
    // Destroying is asked of the class, with the instance as an argument, so the address returns
    // to 0.
    cls_.setInstID(0);
    exchange([&](MCPacket& cmd) { return cls_.cmdDestroyInst(cmd, inst); },
             [&](MCPacket& resp) { return cls_.respDestroyInst(resp); });
}

void CCPnPIOPtList::setActive(uint8_t inst)
{
    cls_.setInstID(0);
    exchange([&](MCPacket& cmd) { return cls_.cmdSetAttrib(cmd, e_ptLstClsActiveInst, &inst, 1, false); },
             [&](MCPacket& resp) { return cls_.respSetAttrib(resp, e_ptLstClsActiveInst); });
}

void CCPnPIOPtList::saveOnReceiver()
{
    cls_.setInstID(0);
    exchange([&](MCPacket& cmd) { return cls_.cmdExecute(cmd, e_ptLstClsFnSave, nullptr, 0, false); },
             [&](MCPacket& resp) { return cls_.respExecute(resp, e_ptLstClsFnSave, nullptr, 0); });
}
