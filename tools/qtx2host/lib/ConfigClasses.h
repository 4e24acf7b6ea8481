// The receiver's configuration classes: host 33, attenuators 34, sweep 36, arc detection 40,
// extended averaging 50, standard tracking 53, time domain 55.
//
// Each serves instance 1, its configuration (HostInstrument::config), shared by every link:
// - class level (instance 0): class attribute 1 (one byte, get and set) and 2 (16 bits, read
//   only; 21 (`e_mcerrNotAllowed`) on set), one record for all configuration classes; any other id 9
//   (`e_mcerrUnknownAttrib`);
// - instance 1: attributes 1 and 2 are refused with 21 (`e_mcerrNotAllowed`); the class's own attributes from
//   32 (the tables in each class); any other id 9 (`e_mcerrUnknownAttrib`);
// - object copies of instance 1: get gives the configuration's packet form; set replaces it when the form
//   reads (else 10 (`e_mcerrInvalidLength`)) and the configuration is one the receiver can run (else 11
//   (`e_mcerrInvalidData`));
// - functions of instance 1 (execute replies of type 3): 1 save as defaults, 2 restore the saved
//   defaults, 3 restore the factory settings, 4 set the FPGA mode (host configuration only; one
//   byte, the mode's decimal digit); 20 (`e_mcerrNotImplemented`) at class level, 9
//   (`e_mcerrUnknownAttrib`) for another function;
// - reset of instance 1 restores the factory settings; reset of the class clears attribute 1;
// - the instance list holds (class, 1); another instance is refused with 8 (`e_mcerrUnknownInstance`).
// A change to the configuration of the running mode is owed to every other link with a stake in the run:
// the datasets it takes next carry status 0x10.
#pragma once

#include <cstdint>

#include "qtx2host/lib/InstrumentClass.h"

struct HostConfigSlot;
class QTXConfigObj;

class ConfigHostClass : public InstrumentHostClass {
public:
    explicit ConfigHostClass(uint8_t classId);

    uint8_t getAttrib(HostCall& call) override;
    uint8_t setAttrib(HostCall& call) override;
    uint8_t execute(HostCall& call) override;
    uint8_t getObjCopy(HostCall& call) override;
    uint8_t setObjCopy(HostCall& call) override;
    uint8_t reset(HostCall& call) override;
    uint8_t getInstList(HostCall& call) override;

protected:
    // The class's own attribute: appends the value, or returns the refusal (9 (`e_mcerrUnknownAttrib`) by
    // default).
    virtual uint8_t getOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id);
    // Stores the command's value into cfg, or returns the refusal (9 (`e_mcerrUnknownAttrib`) by default).
    virtual uint8_t setOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id);
    // 1 (`e_mcerrSuccess`) when the receiver can run this configuration, else the refusal: a configuration
    // that parsed but holds a value the receiver cannot run (a sweep without a segment, a tone outside the
    // band) is 15 (`e_mcerrInvalidParam`), never a packet that could not be parsed. Accepts everything by
    // default.
    virtual uint8_t check(HostCall& call, QTXConfigObj& cfg);
    // Function 4: 21 (`e_mcerrNotAllowed`) by default.
    virtual uint8_t setFpgaMode(HostCall& call);
    // Before an object copy is read out.
    virtual void refresh(HostCall& call, QTXConfigObj& cfg);
    // After the configuration changed.
    void changed(HostCall& call, const char* what);

private:
    HostConfigSlot& slot(HostCall& call) const;
};

// Host configuration: 32 debug level (byte), 33 debug output (text: a file, "stdout" or "<marncomm>" to keep
// the debug text for the debug class), 34 address (text), 35 port (16 bits), 36 and 37 texts, 38 the date and
// time (16 bytes; sets the host's clock, 11 (`e_mcerrInvalidData`) for a date that does not exist or lies
// outside 1970 to 2037). Texts must end within the payload and hold at most 254 characters (else 10
// (`e_mcerrInvalidLength`)). The object copy's date is the clock's, and a date in a set copy sets it.
class HostCfgHostClass : public ConfigHostClass {
public:
    HostCfgHostClass();

    uint8_t setObjCopy(HostCall& call) override;

protected:
    uint8_t getOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id) override;
    uint8_t setOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id) override;
    uint8_t setFpgaMode(HostCall& call) override;
    void refresh(HostCall& call, QTXConfigObj& cfg) override;
};

// Attenuators: 32 automatic (byte, any non-zero sets it), 33 voltage and 34 current attenuation
// (bytes, at most 30 dB), 35 reset delay (byte).
class AttnCfgHostClass : public ConfigHostClass {
public:
    AttnCfgHostClass();

protected:
    uint8_t getOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id) override;
    uint8_t setOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id) override;
};

// Sweep: get 32 start, 33 stop, 34 step, 35 resolution (Hz), 36 points of a sweep, 37 blocks of a sweep (all
// 32 bits); set 32 only (21 (`e_mcerrNotAllowed`) for 33 to 37). A sweep must have at least one block, run
// upward and lie within 300 kHz to 253 MHz (else 11 (`e_mcerrInvalidData`)).
class SweepCfgHostClass : public ConfigHostClass {
public:
    SweepCfgHostClass();

protected:
    uint8_t getOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id) override;
    uint8_t setOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id) override;
    uint8_t check(HostCall& call, QTXConfigObj& cfg) override;
};

// Arc detection: 32 enabled (byte).
class ArcCfgHostClass : public ConfigHostClass {
public:
    ArcCfgHostClass();

protected:
    uint8_t getOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id) override;
    uint8_t setOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id) override;
};

// Extended averaging: no attributes of its own; it travels as an object copy.
class AvgExCfgHostClass : public ConfigHostClass {
public:
    AvgExCfgHostClass();
};

// Standard tracking: get and set 32 to 41 with the widths of the configuration's attributes
// (33 the 144-byte fundamentals block, 39 the 200-byte de-embedding block, 40 a byte the host
// keeps beside the configuration). The configuration must fit the receiver: every tone within
// 300 kHz to 253 MHz, at most 12 tones, 6 products and 48 records, products of order 3 at most,
// a data update rate of at least 1 ms (else 11 (`e_mcerrInvalidData`), nothing changed).
class StdCfgHostClass : public ConfigHostClass {
public:
    StdCfgHostClass();

protected:
    uint8_t getOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id) override;
    uint8_t setOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id) override;
    uint8_t check(HostCall& call, QTXConfigObj& cfg) override;

private:
    uint8_t attr40_ = 0;
};

// Time domain: get 32 time scale (us), 33 trigger delay (float bits), 34 points of a capture, 35
// segments of a capture, 100 the sample period in ns (all 32 bits); set 32 only, 10 to 10000 us
// (else 11 (`e_mcerrInvalidData`)).
class TdCfgHostClass : public ConfigHostClass {
public:
    TdCfgHostClass();

protected:
    uint8_t getOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id) override;
    uint8_t setOwn(HostCall& call, QTXConfigObj& cfg, uint8_t id) override;
    uint8_t check(HostCall& call, QTXConfigObj& cfg) override;
};
