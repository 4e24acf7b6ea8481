// The classes of the host's object model. Each served class is one HostClass, keyed by its class
// id in the host's HostClassRegistry; a new class is added in registerHostClasses
// (HostClasses.cpp) and nowhere else.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "qtx2host/lib/HostCall.h"

class HostSession;

// One class of the host. Each handler builds its reply in call.reply (already begun with the
// service's usual packet type) and returns e_mcerrSuccess, or returns the code with which the
// host refuses the command (it then sends a NAK of that code). Handlers run under the host's
// lock, one at a time, on the thread of the command's link. A service the class does not serve
// is refused with 20 (`e_mcerrNotImplemented`), the default of every handler.
class HostClass {
public:
    explicit HostClass(uint8_t classId) : classId_(classId) {}
    virtual ~HostClass() = default;
    HostClass(const HostClass&) = delete;
    HostClass& operator=(const HostClass&) = delete;

    uint8_t classId() const { return classId_; }

    virtual uint8_t getAttrib(HostCall&) { return e_mcerrNotImplemented; }
    virtual uint8_t setAttrib(HostCall&) { return e_mcerrNotImplemented; }
    virtual uint8_t execute(HostCall&) { return e_mcerrNotImplemented; }
    virtual uint8_t getObjCopy(HostCall&) { return e_mcerrNotImplemented; }
    virtual uint8_t setObjCopy(HostCall&) { return e_mcerrNotImplemented; }
    virtual uint8_t service6(HostCall&) { return e_mcerrNotImplemented; }
    virtual uint8_t reset(HostCall&) { return e_mcerrNotImplemented; }
    virtual uint8_t createInst(HostCall&) { return e_mcerrNotImplemented; }
    virtual uint8_t destroyInst(HostCall&) { return e_mcerrNotImplemented; }
    virtual uint8_t getInstList(HostCall&) { return e_mcerrNotImplemented; }

    // A link closed or its client logged out: forget what the class kept for it. Under the lock.
    virtual void sessionEnded(HostSession&) {}

    // Whether the class serves logged-in links only; dispatch refuses any other link with 2
    // (`e_mcerrNotConnected`). The log-in classes answer everyone; the instrument's classes do not.
    virtual bool needsLogIn() const { return false; }

    // Calls the handler of the command's service (1 to 10); 6 (`e_mcerrUnknownService`) for any other
    // service; 2 (`e_mcerrNotConnected`) when the class needs a log-in that the link has not made.
    uint8_t dispatch(HostCall& call);

private:
    uint8_t classId_;
};

// The served classes by class id. Filled by registerHostClasses when the host is built; the
// links read it under the host's lock, so a test that adds or replaces a class while the host
// serves holds that lock (HostState::lock) around the change.
class HostClassRegistry {
public:
    HostClassRegistry();
    ~HostClassRegistry();
    HostClassRegistry(const HostClassRegistry&) = delete;
    HostClassRegistry& operator=(const HostClassRegistry&) = delete;

    // Serves the class; a class of the same id is replaced.
    void add(std::unique_ptr<HostClass> cls);
    // Null when the class is not served.
    HostClass* find(uint8_t classId) const;
    std::vector<uint8_t> ids() const;
    // Every class, in class-id order.
    std::vector<HostClass*> all() const;

private:
    std::map<uint8_t, std::unique_ptr<HostClass>> classes_;
};
