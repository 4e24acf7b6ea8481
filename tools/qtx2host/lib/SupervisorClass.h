// The supervisor (class 3): runs the receiver. Class level only; an instance-addressed request is
// refused with 20 (`e_mcerrNotImplemented`).
//
// Attributes: 1 run mode (byte; set to 0, 2 sweep, 5 tracking or 6 time domain, else 11
// (`e_mcerrInvalidData`)), 2 running (byte), 3 status, 4 warning, 5 error (32 bits each; 2 to 5 read only: 21
// (`e_mcerrNotAllowed`)). Ids 6 to 9 are functions (21 (`e_mcerrNotAllowed`) as attributes); any other id 9
// (`e_mcerrUnknownAttrib`). Functions (replies of type 3): 6 start the receiver in the run mode set (21
// (`e_mcerrNotAllowed`) while it is 0; a start while running begins a new run), 7 stop, 8 takes one byte (15
// (`e_mcerrInvalidParam`) without it), keeps it and clears the warning bits it names (a client clears the
// overflow it has read, and no other client's flags), 9 clear the status (the transient flag, the warning and
// the error); 1 to 5 are refused with 21 (`e_mcerrNotAllowed`). Reset stops the receiver, sets the run mode
// to 0 and clears the status.
#pragma once

#include "qtx2host/lib/InstrumentClass.h"

class SupervisorHostClass : public InstrumentHostClass {
public:
    SupervisorHostClass();

    uint8_t getAttrib(HostCall& call) override;
    uint8_t setAttrib(HostCall& call) override;
    uint8_t execute(HostCall& call) override;
    uint8_t reset(HostCall& call) override;
    uint8_t getInstList(HostCall& call) override;
};
