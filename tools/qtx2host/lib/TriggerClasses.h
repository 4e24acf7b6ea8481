// The trigger classes: threshold 39 (instances 1 to 3, one condition each), wafer 90 and step 91
// (instance 1).
//
// Class attributes (instance byte 0; an instance-addressed attribute is refused with 9
// (`e_mcerrUnknownAttrib`)), one set per class: 1 enabled (byte, any non-zero sets it), 2 datasets kept
// before a trigger (32 bits, 0 or more, else 11 (`e_mcerrInvalidData`)), 3 time acquired after a trigger (32
// bits, ms, 0 or more, else 11 (`e_mcerrInvalidData`)), 4 the trigger's state (byte: 1 while a trigger event
// lasts) and 5 what fired it (text), both read only (21 (`e_mcerrNotAllowed`)). The threshold class's enabled
// flag arms the receiver's acquisition trigger. Object copies of an instance: the trigger's definition; a set
// must read whole (else 10 (`e_mcerrInvalidLength`)) and be valid (threshold: a comparison 0 to 2 and units
// below 15; step: at most 1000 steps; else 11 (`e_mcerrInvalidData`)). Reset: of the class, its attributes to
// 0; of an instance, its definition to the defaults. No functions (20 (`e_mcerrNotImplemented`)).
#pragma once

#include <cstdint>

#include "qtx2host/lib/InstrumentClass.h"

class TriggerHostClass : public InstrumentHostClass {
public:
    TriggerHostClass(uint8_t classId, uint8_t numInstances);

    uint8_t getAttrib(HostCall& call) override;
    uint8_t setAttrib(HostCall& call) override;
    uint8_t getObjCopy(HostCall& call) override;
    uint8_t setObjCopy(HostCall& call) override;
    uint8_t reset(HostCall& call) override;
    uint8_t getInstList(HostCall& call) override;

private:
    uint8_t numInstances_;
};
