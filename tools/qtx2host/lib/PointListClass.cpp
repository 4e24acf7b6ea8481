/*
 * Turns each command on the point lists into a call on the instrument's HostPointLists, and the
 * outcome into a reply or an error code. In attribute and execute calls instance 0 means the class
 * itself and is handled first; any other instance goes through list(), whose null answer is
 * refused before the attribute or function number is looked at. The class holds no data of its
 * own, so a change made by one command reaches the next one through the same HostPointLists.
 */
#include "qtx2host/lib/PointListClass.h"

#include <string>

#include "libpnp/client/PnPCIOPointListClass.h"
#include "qtx2host/lib/HostInstrument.h"

PointListHostClass::PointListHostClass() : InstrumentHostClass(e_pnpclsIOPointList) {}

HostPointLists& PointListHostClass::lists(HostCall& call)
{
    return instrument(call).pointLists();
}

uint8_t PointListHostClass::getAttrib(HostCall& call)
{
    const uint8_t id = call.command.id();
    if (call.command.instance() == 0) {
        if (id == e_ptLstClsActiveInst) {
            call.reply.putU8(lists(call).active());
            return e_mcerrSuccess;
        }
        return (id == 2 || id == 3) ? e_mcerrNotAllowed : e_mcerrUnknownAttrib;
    }
    IOPointListObj* p_list = lists(call).list(call.command.instance());
    if (p_list == nullptr) {
        return e_mcerrUnknownInstance;
    }
    if (id == e_ptLstName) {
        return call.reply.putString(p_list->name().c_str()) ? e_mcerrSuccess : e_mcerrNoRoom;
    }
    if (id == e_ptLstAttr2) {
        call.reply.putU8(static_cast<uint8_t>(p_list->getCount()));
        return e_mcerrSuccess;
    }
    return e_mcerrUnknownAttrib;
}

uint8_t PointListHostClass::setAttrib(HostCall& call)
{
    const uint8_t id = call.command.id();
    if (call.command.instance() == 0) {
        if (id == e_ptLstClsActiveInst) {
            uint8_t inst = 0;
            if (!readU8(call, inst)) {
                return e_mcerrInvalidLength;
            }
            return lists(call).setActive(inst) ? e_mcerrSuccess : e_mcerrUnknownInstance;
        }
        return (id == 2 || id == 3) ? e_mcerrNotAllowed : e_mcerrUnknownAttrib;
    }
    IOPointListObj* p_list = lists(call).list(call.command.instance());
    if (p_list == nullptr) {
        return e_mcerrUnknownInstance;
    }
    if (id == e_ptLstName) {
        if (call.command.payloadLength < 1) {
            return e_mcerrInvalidLength;
        }
        const char* text = reinterpret_cast<const char*>(call.command.payload);
        std::string name;
        // The name ends at the first NUL or at the end of the payload, so a text without a
        // terminator is not read past its length. The bytes 'A', 'B', NUL, 'C' set "AB", and a
        // lone NUL sets an empty name.
        for (int i = 0; i < call.command.payloadLength && text[i] != '\0'; ++i) {
            name.push_back(text[i]);
        }
        p_list->setName(name.c_str());
        return e_mcerrSuccess;
    }
    return id == e_ptLstAttr2 ? e_mcerrNotAllowed : e_mcerrUnknownAttrib;
}

uint8_t PointListHostClass::execute(HostCall& call)
{
    const uint8_t fn = call.command.id();
    HostPointLists& all = lists(call);
    if (call.command.instance() == 0) {
        switch (fn) {
        case e_ptLstClsFn1:
            return e_mcerrNotAllowed;
        case e_ptLstClsFnSave:
            all.save();
            return e_mcerrSuccess;
        case e_ptLstClsFn3:
            all.restore();
            return e_mcerrSuccess;
        default:
            return e_mcerrUnknownAttrib;
        }
    }
    IOPointListObj* p_list = all.list(call.command.instance());
    if (p_list == nullptr) {
        return e_mcerrUnknownInstance;
    }
    if (fn != e_ptLstFnDelete) {
        return e_mcerrUnknownAttrib;
    }
    // Deleting keeps the instance and its name and resets the rest. The name has to be copied out
    // before setDefaults() so that it can be put back afterwards.
    const std::string name = p_list->name();
    p_list->setDefaults();
    p_list->setName(name.c_str());
    return e_mcerrSuccess;
}

uint8_t PointListHostClass::getObjCopy(HostCall& call)
{
    IOPointListObj* p_list = lists(call).list(call.command.instance());
    if (p_list == nullptr) {
        return e_mcerrUnknownInstance;
    }
    return putObject(call, *p_list);
}

uint8_t PointListHostClass::setObjCopy(HostCall& call)
{
    IOPointListObj* p_list = lists(call).list(call.command.instance());
    if (p_list == nullptr) {
        return e_mcerrUnknownInstance;
    }
    // The packet is first read into a scratch list, so one that cannot be read is refused with the
    // held list untouched. Only then are the same bytes read into the held list.
    IOPointListObj received;
    if (received.deserialize(call.command.payload, call.command.payloadLength) == 0) {
        return e_mcerrInvalidLength;
    }
    p_list->deserialize(call.command.payload, call.command.payloadLength);
    return e_mcerrSuccess;
}

uint8_t PointListHostClass::createInst(HostCall& call)
{
    // 0 can stand for "none free" because instance 0 addresses the class and is no list's number.
    const uint8_t inst = lists(call).create();
    if (inst == 0) {
        return e_mcerrNoRoom;
    }
    call.reply.setInstance(inst);
    return e_mcerrSuccess;
}

uint8_t PointListHostClass::destroyInst(HostCall& call)
{
    return lists(call).destroy(call.command.instance()) ? e_mcerrSuccess : e_mcerrUnknownInstance;
}

uint8_t PointListHostClass::getInstList(HostCall& call)
{
    const std::vector<uint8_t> insts = lists(call).instances();
    return putInstances(call, insts.data(), static_cast<int>(insts.size()));
}
