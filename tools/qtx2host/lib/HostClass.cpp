/*
 * Routes a command to the handler of its service and keeps the table of served classes. A link's
 * command is matched to a class through HostClassRegistry::find, and dispatch on that class then
 * picks the handler, whose code it passes back unchanged. The registry owns the classes; find and
 * all hand out plain pointers.
 */
#include "qtx2host/lib/HostClass.h"

#include <utility>

#include "qtx2host/lib/HostSession.h"

uint8_t HostClass::dispatch(HostCall& call)
{
    // Connection instance 0 stands for a link that has not logged in. This is tested before the
    // service, so such a link gets e_mcerrNotConnected even for a service number that does not
    // exist.
    if (needsLogIn() && call.session.connInst() == 0) {
        return e_mcerrNotConnected;
    }
    switch (call.command.service()) {
    case e_mcsvcGetAttrib:
        return getAttrib(call);
    case e_mcsvcSetAttrib:
        return setAttrib(call);
    case e_mcsvcExecute:
        return execute(call);
    case e_mcsvcGetObjCopy:
        return getObjCopy(call);
    case e_mcsvcSetObjCopy:
        return setObjCopy(call);
    case e_mcsvcService6:
        return service6(call);
    case e_mcsvcReset:
        return reset(call);
    case e_mcsvcCreateInst:
        return createInst(call);
    case e_mcsvcDestroyInst:
        return destroyInst(call);
    case e_mcsvcGetInstList:
        return getInstList(call);
    default:
        return e_mcerrUnknownService;
    }
}

HostClassRegistry::HostClassRegistry() = default;
HostClassRegistry::~HostClassRegistry() = default;

// A null pointer is ignored. Replacing a class destroys the earlier object, so pointers to it
// obtained from find or all must no longer be used.
void HostClassRegistry::add(std::unique_ptr<HostClass> cls)
{
    if (cls) {
        const uint8_t id = cls->classId();
        classes_[id] = std::move(cls);
    }
}

HostClass* HostClassRegistry::find(uint8_t classId) const
{
    const auto it = classes_.find(classId);
    return it == classes_.end() ? nullptr : it->second.get();
}

// The map is ordered by key, so the ids come out ascending and without duplicates.
std::vector<uint8_t> HostClassRegistry::ids() const
{
    std::vector<uint8_t> out;
    for (const auto& entry : classes_) {
        out.push_back(entry.first);
    }
    return out;
}

std::vector<HostClass*> HostClassRegistry::all() const
{
    std::vector<HostClass*> out;
    for (const auto& entry : classes_) {
        out.push_back(entry.second.get());
    }
    return out;
}
