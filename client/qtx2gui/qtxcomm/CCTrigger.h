// The class clients of the receiver's triggers: the threshold conditions (instances 1 to 3), the
// wafer trigger and the step trigger. Each writes and reads its trigger's definition as an object
// copy (instance-addressed; the definition is the protocol class's data object, getTrigger of each
// client) and reads and sets the trigger class's shared settings: enabled, pre-trigger datasets,
// post-trigger time, the trigger state and its description. The settings are class-level
// (instance byte 0): they belong to the trigger class whichever instance the client stands for.
//
// Failures raise LocalNAKExc or NAKExc (MCClassClient), also for a reply that does not decode.
// How failures arrive: one exception per failed operation, with the link's cause in a LocalNAKExc's
// message; nothing returns a code.
#pragma once

#include <cstdint>

#include "qtx2gui/qtxcomm/MCClassClient.h"

class StepTrigger;
class ThresholdTrigger;
class WaferTrigger;

class CCTrigger : public MCClassClient {
public:
    // Takes ownership of p_cls (created on the heap).
    CCTrigger(QTXClient* p_client, MCCClass* p_cls, int cmdBufSize, int respBufSize, CriticalSection* p_lock);
    ~CCTrigger() override;

    // Reads the trigger's definition into the data object.
    virtual void getObjCopy();
    void refresh() override { getObjCopy(); }
    // Writes the data object's definition to the receiver.
    virtual void setObjCopy();
    // Sends 1 for true, 0 for false.
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled();
    virtual int32_t getNumPreTrigDS();
    virtual int32_t getPostTrigTime();
    virtual void setNumPreTrigDS(int32_t count);
    virtual void setPostTrigTime(int32_t time);
    virtual uint8_t getState();
    // The description of what fired the trigger, copied into p_str: at most size - 1 characters and
    // always terminated (an empty text when the read fails). Null p_str: null at once, nothing sent;
    // a size below 1: LocalNAKExc(15 (`e_mcerrInvalidParam`)), nothing sent. Returns p_str.
    virtual char* getDescription(char* p_str, int size);

private:
    void getAttrib(uint8_t attr, void* dst, int len);
    void setAttrib(uint8_t attr, const void* value, int len);
};

class CCThresholdTrigger : public CCTrigger {
public:
    static constexpr int CMD_BUF_SIZE = 100;
    static constexpr int RESP_BUF_SIZE = 100;

    // Threshold condition inst (1, 2 or 3).
    CCThresholdTrigger(QTXClient* p_client, CriticalSection* p_lock, uint8_t inst);
    ~CCThresholdTrigger() override;

    ThresholdTrigger& getTrigger();
};

class CCWaferTrigger : public CCTrigger {
public:
    static constexpr int CMD_BUF_SIZE = 100;
    static constexpr int RESP_BUF_SIZE = 100;

    CCWaferTrigger(QTXClient* p_client, CriticalSection* p_lock);
    ~CCWaferTrigger() override;

    WaferTrigger& getTrigger();
};

class CCStepTrigger : public CCTrigger {
public:
    static constexpr int CMD_BUF_SIZE = 1024;
    static constexpr int RESP_BUF_SIZE = 1024;

    CCStepTrigger(QTXClient* p_client, CriticalSection* p_lock);
    ~CCStepTrigger() override;

    StepTrigger& getTrigger();
};
