// The receiver's I/O point-list class (65): up to 10 lists (HostPointLists in HostInstrument).
//
// Create gives the lowest free instance (none free: 16). Object copies carry a list's packet form (set:
// an unreadable form 10). Instance attributes: 1 the name (get, set), 2 the line count (get; set 21).
// Class attribute 1 the active instance (get; set: 0 or a held instance, else 8); 2 and 3: 21. Instance
// function 3 empties the list; destroy removes it (and it is no longer active). Class function 2 keeps
// a copy of the lists and the active instance, 3 brings it back, 1: 21. An instance that holds no list:
// 8; an unknown attribute or function: 9. Replies of an instance carry it in header byte 4; executes
// answer with a reply of type 3.
#pragma once

#include "qtx2host/lib/InstrumentClass.h"

class HostPointLists;

class PointListHostClass : public InstrumentHostClass {
public:
    PointListHostClass();

    uint8_t getAttrib(HostCall& call) override;
    uint8_t setAttrib(HostCall& call) override;
    uint8_t execute(HostCall& call) override;
    uint8_t getObjCopy(HostCall& call) override;
    uint8_t setObjCopy(HostCall& call) override;
    uint8_t createInst(HostCall& call) override;
    uint8_t destroyInst(HostCall& call) override;
    uint8_t getInstList(HostCall& call) override;

private:
    static HostPointLists& lists(HostCall& call);
};
