/*
 * Talks to the receiver about its triggers by handing command builders and reply decoders of a
 * protocol class object to exchange. A definition travels whole through getObjCopy and setObjCopy,
 * by way of the data object that each client's getTrigger gives out. The shared settings go one at
 * a time through the private getAttrib and setAttrib, and nothing of them is kept here, so each
 * getter costs a transaction. The derived clients differ only in the protocol class they create
 * and in their buffer sizes.
 */
#include "qtx2gui/qtxcomm/CCTrigger.h"

#include "qtx/client/QTXCTriggerClass.h"
#include "qtx/client/QTXCTypes.h"

namespace {

// The wafer and step triggers are instance 1 of their classes.
constexpr uint8_t kTriggerInstance = 1;

}  // namespace

CCTrigger::CCTrigger(QTXClient* p_client, MCCClass* p_cls, int cmdBufSize, int respBufSize,
                     CriticalSection* p_lock)
    : MCClassClient(p_client, p_cls, cmdBufSize, respBufSize, p_lock)
{}

CCTrigger::~CCTrigger()
{
    // The constructor took ownership of the class object. The base destructor runs after this
    // body, so the pointer is cleared to keep it from finding a deleted object.
    delete getCls();
    setCls(nullptr);
}

void CCTrigger::getObjCopy()
{
    // Fetched once before the exchange, so that the command is built and the reply decoded by the
    // same class object.
    MCCClass& cls = requireCls();
    exchange([&](MCPacket& cmd) { return cls.cmdGetObjCopy(cmd); },
             [&](MCPacket& resp) { return cls.respGetObjCopy(resp); });
}

void CCTrigger::setObjCopy()
{
    MCCClass& cls = requireCls();
    exchange([&](MCPacket& cmd) { return cls.cmdSetObjCopy(cmd); },
             [&](MCPacket& resp) { return cls.respSetObjCopy(resp); });
}

void CCTrigger::getAttrib(uint8_t attr, void* dst, int len)
{
    MCCClass& cls = requireCls();
    // The reply is decoded straight into dst, so len must not exceed the caller's buffer.
    exchange([&](MCPacket& cmd) { return cls.cmdGetAttrib(cmd, attr, false); },
             [&](MCPacket& resp) { return cls.respGetAttrib(resp, attr, dst, len); });
}

void CCTrigger::setAttrib(uint8_t attr, const void* value, int len)
{
    MCCClass& cls = requireCls();
    exchange([&](MCPacket& cmd) { return cls.cmdSetAttrib(cmd, attr, value, len, false); },
             [&](MCPacket& resp) { return cls.respSetAttrib(resp, attr); });
}

void CCTrigger::setEnabled(bool enabled)
{
    // The attribute is sent as one byte from memory, so the bool is first turned into a byte that
    // is exactly 0 or 1.
    const uint8_t v = enabled ? 1 : 0;
    setAttrib(e_qtxTrigClsEnabled, &v, 1);
}

bool CCTrigger::isEnabled()
{
    uint8_t v = 0;
    getAttrib(e_qtxTrigClsEnabled, &v, 1);
    // Whatever byte other than 0 the receiver sends counts as enabled.
    return v != 0;
}

int32_t CCTrigger::getNumPreTrigDS()
{
    int32_t v = 0;
    getAttrib(e_qtxTrigClsNumPreTrigDS, &v, sizeof v);
    return v;
}

int32_t CCTrigger::getPostTrigTime()
{
    int32_t v = 0;
    getAttrib(e_qtxTrigClsPostTrigTime, &v, sizeof v);
    return v;
}

void CCTrigger::setNumPreTrigDS(int32_t count)
{
    setAttrib(e_qtxTrigClsNumPreTrigDS, &count, sizeof count);
}

void CCTrigger::setPostTrigTime(int32_t time)
{
    setAttrib(e_qtxTrigClsPostTrigTime, &time, sizeof time);
}

uint8_t CCTrigger::getState()
{
    uint8_t v = 0;
    getAttrib(e_qtxTrigClsState, &v, 1);
    return v;
}

char* CCTrigger::getDescription(char* p_str, int size)
{
    // Null is tested before the size, so a null buffer with size 0 returns null instead of
    // raising.
    if (p_str == nullptr) {
        return nullptr;
    }
    if (size < 1) {
        throw LocalNAKExc(e_mcerrInvalidParam, newDebugInfo(__FILE__, __LINE__));
    }
    // Terminated before anything can fail, and again after the copy, whatever the reply held.
    p_str[0] = '\0';
    try {
        // The read may fill the whole buffer, since the last byte is given up to the terminator
        // afterwards: with size 32, byte 31 is overwritten and 31 characters remain.
        getAttrib(e_qtxTrigClsDescription, p_str, size);
    } catch (...) {
        // A read that fails partway may have left text behind, so the buffer is emptied before the
        // exception goes on to the caller.
        p_str[0] = '\0';
        throw;
    }
    p_str[size - 1] = '\0';
    return p_str;
}

CCThresholdTrigger::CCThresholdTrigger(QTXClient* p_client, CriticalSection* p_lock, uint8_t inst)
    : CCTrigger(p_client, new QTXCThresholdTriggerClass(inst), CMD_BUF_SIZE, RESP_BUF_SIZE, p_lock)
{}

CCThresholdTrigger::~CCThresholdTrigger() = default;

ThresholdTrigger& CCThresholdTrigger::getTrigger()
{
    // The cast is unchecked and relies on the constructor having installed a
    // QTXCThresholdTriggerClass. Edits to the returned definition reach the receiver only with
    // setObjCopy, and getObjCopy reads over them.
    return static_cast<QTXCThresholdTriggerClass&>(requireCls()).getTrigger();
}

CCWaferTrigger::CCWaferTrigger(QTXClient* p_client, CriticalSection* p_lock)
    : CCTrigger(p_client, new QTXCWaferTriggerClass(kTriggerInstance), CMD_BUF_SIZE, RESP_BUF_SIZE, p_lock)
{}

CCWaferTrigger::~CCWaferTrigger() = default;

WaferTrigger& CCWaferTrigger::getTrigger()
{
    return static_cast<QTXCWaferTriggerClass&>(requireCls()).getTrigger();
}

// The buffer sizes named here are CCStepTrigger's own 1024, not the 100 of the other two clients.
CCStepTrigger::CCStepTrigger(QTXClient* p_client, CriticalSection* p_lock)
    : CCTrigger(p_client, new QTXCStepTriggerClass(kTriggerInstance), CMD_BUF_SIZE, RESP_BUF_SIZE, p_lock)
{}

CCStepTrigger::~CCStepTrigger() = default;

StepTrigger& CCStepTrigger::getTrigger()
{
    return static_cast<QTXCStepTriggerClass&>(requireCls()).getTrigger();
}
