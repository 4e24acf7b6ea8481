// The generic data-acquisition class: class-level attributes (active data instance, method,
// sample period, status) kept in one record for the process; instances hold datasets and answer
// the dataset functions. The instrument's data-acquisition classes derive from it and replace the
// dataset handlers, which answer 20 here.
//
// How failures arrive: as the result code of each operation (MCResult; 1 (`e_mcerrSuccess`) on
// success), never as an exception; a failed decode leaves the class record as it was.
#pragma once

#include <cstdint>

#include "common/sys/CriticalSection.h"
#include "marncomm/client/MCCClass.h"

// The class attribute record of MCCDAQClass (one for the process).
struct MCT_DAQClassAttrs {
    uint8_t activeDataInst;  // e_mccdaqActiveDataInst
    uint16_t classAttr2;  // class attribute 2 (get only)
    uint8_t method;  // e_mccdaqMethod
    uint32_t samplePeriod;  // e_mccdaqSamplePeriod, ms
    uint32_t status;  // e_mccdaqStatus (get only)
};

class MCCDAQClass : public MCCClass {
public:
    // Class id 5 (e_mcclsDAQ), no data object.
    MCCDAQClass();
    MCCDAQClass(uint8_t classId, MCSerializable* obj);
    MCCDAQClass(uint8_t classId, MCSerializable* obj, uint8_t inst);

    // Class level 1 to 5 and instance level 1 and 2 are built; instance level 3 to 8: 21
    // (`e_mcerrNotAllowed`); else 9 (`e_mcerrUnknownAttrib`).
    uint8_t cmdGetAttrib(MCPacket& cmd, uint8_t attr, bool inst) override;
    // Class level 1 and 3 (8 bits) and 4 (32 bits) into the record and payload; class level 2
    // and 5 and instance level 1 to 8: 21 (`e_mcerrNotAllowed`); else 9 (`e_mcerrUnknownAttrib`).
    uint8_t cmdSetAttrib(MCPacket& cmd, uint8_t attr, const void* value, int len, bool inst) override;
    // Instance level only (class level 20 (`e_mcerrNotImplemented`)). Functions 1 and 2: 21
    // (`e_mcerrNotAllowed`). Function 3: a parameter of at least 3 bytes whose first two are sent as a
    // big-endian 16-bit value in a 3-byte payload (third byte 0); 4, 5, 8 without payload; 6 and 7: a 16-bit
    // parameter sent big-endian; a short parameter or room: 15 (`e_mcerrInvalidParam`). Other ids 9
    // (`e_mcerrUnknownAttrib`).
    uint8_t cmdExecute(MCPacket& cmd, uint8_t fn, const void* param, int len, bool inst) override;
    // At instance level the data object is first reset to its defaults.
    uint8_t cmdReset(MCPacket& cmd, bool inst) override;
    // 4 (`e_mcerrUnknownMsgID`) refused type, 6 (`e_mcerrUnknownService`) not service 1. An
    // instance-addressed response of attribute 1 or 2 goes into dst only; a class-level one into the record
    // and dst; unknown ids 9 (`e_mcerrUnknownAttrib`).
    uint8_t respGetAttrib(MCPacket& resp, uint8_t attr, void* dst, int dstLen) override;
    uint8_t respSetAttrib(MCPacket& resp, uint8_t attr) override;
    // 4 (`e_mcerrUnknownMsgID`) refused type, 6 (`e_mcerrUnknownService`) not service 3, then the handler of
    // the function; unknown ids 9 (`e_mcerrUnknownAttrib`).
    uint8_t respExecute(MCPacket& resp, uint8_t fn, void* dst, int dstLen) override;

    virtual void setClassRecord(const MCT_DAQClassAttrs& rec);
    virtual MCT_DAQClassAttrs& getClassRecord(MCT_DAQClassAttrs& rec);
    virtual MCT_DAQClassAttrs* getClassRecordPtr();

    // The lock over the process-wide class attribute record (re-entrant). Every operation of this
    // class that reads or writes the record holds it; a caller that must keep the record still across
    // several calls (a build, a decode and a record copy) holds it around them.
    static CriticalSection& getClassRecordLock();

    // Handlers of the functions that return data; 20 (not implemented) in this class.
    virtual uint8_t respExecFn3(MCPacket& resp, void* dst, int dstLen);
    // Function 4; forwards to respExecGetNext, so a derived class may replace either.
    virtual uint8_t respExecGetNextDataset(MCPacket& resp, void* dst, int dstLen);
    // Function 5; forwards to respExecGetLast, so a derived class may replace either.
    virtual uint8_t respExecGetLastDataset(MCPacket& resp, void* dst, int dstLen);
    // Functions 6 and 7.
    virtual uint8_t respExecGetDatasets(MCPacket& resp, void* dst, int dstLen);
    // Function 8.
    virtual uint8_t respClear(MCPacket& resp);
    virtual uint8_t respExecGetNext(MCPacket& resp, void* dst, int dstLen);
    virtual uint8_t respExecGetLast(MCPacket& resp, void* dst, int dstLen);

private:
    static MCT_DAQClassAttrs s_classAttrs_;
};
