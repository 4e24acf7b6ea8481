// The data-acquisition classes: tracking 54, sweep 38, time domain 56 and arc 41, each with its
// data in instance 1, and the generic DAQ class 5, whose instances 2, 3 and 5 are the tracking,
// sweep and time-domain data (the active data instances).
//
// Class level (instance 0), one record for every DAQ class: 1 active data instance (byte; 0, 2, 3 or 5, else
// 11 (`e_mcerrInvalidData`)), 2 (16 bits, read only), 3 method (byte), 4 sample period (32 bits, ms), 5
// status (32 bits, read only: 0x1 running, 0x2 the running mode's configuration was changed by another
// client). Execute at class level: 20 (`e_mcerrNotImplemented`). An instance: attribute 1 the datasets held
// (16 bits), 2 the most it holds (16 bits); 3 to 8 are read only (21 (`e_mcerrNotAllowed`)). Functions
// (replies of type 3, header byte 4 the instance):
//   4 get next     the oldest dataset, removed; 23 (`e_mcerrNoData`) when none
//   5 get last     the newest dataset, left in place; 23 (`e_mcerrNoData`) when none
//   6 get datasets 16-bit count: a count byte, then up to that many (at most 255) of the oldest
//                  datasets back to back, removed
//   7              as 6; on the tracking data, the datasets of trigger events
//   8 clear        empties the instance
//   3              takes a 3-byte parameter and changes nothing
//   1, 2           21 (`e_mcerrNotAllowed`)
// A reply never exceeds the client's receive buffer: a dataset that does not fit is refused with
// 16 and stays, a batch stops before the first that does not fit. A parameter that is missing or
// too short is refused with 15 (`e_mcerrInvalidParam`).
#pragma once

#include <cstdint>
#include <vector>

#include "qtx2host/lib/InstrumentClass.h"
#include "qtx2host/lib/SimReceiver.h"

class DaqHostClass : public InstrumentHostClass {
public:
    // An instance of the class and the receiver's data it serves.
    struct Instance {
        uint8_t inst;
        SimQueue queue;
    };

    DaqHostClass(uint8_t classId, std::vector<Instance> instances);

    uint8_t getAttrib(HostCall& call) override;
    uint8_t setAttrib(HostCall& call) override;
    uint8_t execute(HostCall& call) override;
    uint8_t getInstList(HostCall& call) override;

private:
    const Instance* find(uint8_t inst) const;
    uint8_t getClassAttrib(HostCall& call);
    uint8_t setClassAttrib(HostCall& call);
    uint8_t getOne(HostCall& call, SimQueue q, bool newest);
    uint8_t getBatch(HostCall& call, SimQueue q);

    std::vector<Instance> instances_;
};
