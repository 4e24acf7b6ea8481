// The class client of the receiver's supervisor: starts the receiver in a run mode, stops it, reads
// and clears its status, reads its error, warning, run mode and running flag, and clears warning bits. Every command is
// class-level (instance byte 0).
//
// The attributes are decoded into the supervisor class record, one for the process
// (MCCSupervisorClass). Its lock serves as the supervisor lock: every decode into the record and
// every read of it holds it, and getStatus holds it across its decode and the value it returns.
// It is never held together with the shared transaction lock.
//
// How failures arrive: LocalNAKExc or NAKExc (MCClassClient), one per failed operation; refresh stops
// at the first failure. Nothing returns a code.
#pragma once

#include <cstdint>

#include "marncomm/client/MCCSupervisorClass.h"
#include "qtx2gui/qtxcomm/MCClassClient.h"

class CCSupervisor : public MCClassClient {
public:
    static constexpr int CMD_BUF_SIZE = 40;
    static constexpr int RESP_BUF_SIZE = 40;

    CCSupervisor(QTXClient* p_client, CriticalSection* p_lock);
    ~CCSupervisor() override;

    // Reads status, error, warning, run mode and running flag, in this order; a failure raises and
    // skips the rest.
    void refresh() override;
    // Sets the run mode, then starts. When the run mode is not acknowledged the start is not sent.
    virtual void start(uint8_t runMode);
    virtual void stop();
    // The receiver's status word, read now.
    virtual uint32_t getStatus();
    // The receiver's warning word, read now (the last decode's value is getWarning).
    virtual uint32_t readWarning();
    virtual void clearStatus();
    // Clears the warning bits given (function 8 with the bits as its byte), leaving the status and the
    // other warning bits, which other clients may not have read yet, as they are.
    virtual void clearWarning(uint8_t bits);

    // What the last decode stored, without a transaction.
    uint8_t getRunMode();
    bool isRunning();
    uint32_t getLastStatus();
    uint32_t getWarning();
    uint32_t getError();

private:
    void execute(uint8_t fn);
    void getAttrib(uint8_t attr, void* dst, int len);
    MCT_SupervisorClassAttrs record();

    MCCSupervisorClass cls_;
};
