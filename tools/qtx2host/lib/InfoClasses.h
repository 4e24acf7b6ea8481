// The read-mostly classes: component information 32, features 52 and the debug channel 45.
//
// Component information: instances 1 (the probe), 2 (the receiver) and 3 (the host interface).
// Instance attributes 1 to 3 texts, 4 to 6 values (32 bits); the object copy carries the texts,
// values and de-embedding segments. Read only: set attribute and set object copy are refused
// with 21 (`e_mcerrNotAllowed`).
//
// Features: instances 1 to 6, in the order the client derives the receiver's limits from:
// minimum frequency (300 kHz), maximum frequency (253 MHz), FPGA mode, frequency components (12),
// time-domain FPGA present (1), time-domain mode (1); each with the value as integer and as float.
// Instance attributes 1 name (text), 2 integer value, 3 the float's bit pattern (32 bits each);
// the object copy carries all three. Read only (21 (`e_mcerrNotAllowed`)).
//
// For both: an attribute at class level is refused with 9 (`e_mcerrUnknownAttrib`), another instance with 8
// (`e_mcerrUnknownInstance`). Replies of instance-addressed requests carry the request's instance.
//
// Debug: class level only (another instance: 8 (`e_mcerrUnknownInstance`)). Attribute 1 (byte) and 3 the
// debug level (byte), get and set. Function 7 takes a 16-bit limit (15 (`e_mcerrInvalidParam`) without it)
// and answers with up to that many bytes of the oldest debug text (the text itself, without terminator; empty
// when there is none). The host keeps debug text while its debug output (host configuration attribute 33) is
// "<marncomm>".
#pragma once

#include "qtx2host/lib/InstrumentClass.h"

class ComponentInfoHostClass : public InstrumentHostClass {
public:
    ComponentInfoHostClass();

    uint8_t getAttrib(HostCall& call) override;
    uint8_t setAttrib(HostCall& call) override;
    uint8_t getObjCopy(HostCall& call) override;
    uint8_t setObjCopy(HostCall& call) override;
    uint8_t getInstList(HostCall& call) override;
};

class FeatureHostClass : public InstrumentHostClass {
public:
    FeatureHostClass();

    uint8_t getAttrib(HostCall& call) override;
    uint8_t setAttrib(HostCall& call) override;
    uint8_t getObjCopy(HostCall& call) override;
    uint8_t setObjCopy(HostCall& call) override;
    uint8_t getInstList(HostCall& call) override;
};

class DebugHostClass : public InstrumentHostClass {
public:
    DebugHostClass();

    uint8_t getAttrib(HostCall& call) override;
    uint8_t setAttrib(HostCall& call) override;
    uint8_t execute(HostCall& call) override;
    uint8_t getInstList(HostCall& call) override;
};
