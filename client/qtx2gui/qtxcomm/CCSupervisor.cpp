/*
 * Starts and stops the supervisor and reads its state, with class-level commands throughout. Live
 * reads ask the receiver through getAttrib, while the getters built on record() send nothing and
 * are only as fresh as the last decoded reply. Replies are decoded under the class record's lock,
 * which is taken just for the decoding and not while waiting for the receiver.
 */
#include "qtx2gui/qtxcomm/CCSupervisor.h"

#include "common/sys/CriticalSection.h"

CCSupervisor::CCSupervisor(QTXClient* p_client, CriticalSection* p_lock)
    : MCClassClient(p_client, &cls_, CMD_BUF_SIZE, RESP_BUF_SIZE, p_lock)
{}

CCSupervisor::~CCSupervisor()
{
    // The base must not keep the address of cls_, which is destroyed before it.
    setCls(nullptr);
}

void CCSupervisor::start(uint8_t runMode)
{
    // The mode has to be in place before the start command; if setting it raises, no start is
    // sent.
    exchange([&](MCPacket& cmd) { return cls_.cmdSetAttrib(cmd, e_mccsupRunMode, &runMode, 1, false); },
             [&](MCPacket& resp) {
                 CriticalSectionGuard hold(MCCSupervisorClass::getClassRecordLock());
                 return cls_.respSetAttrib(resp, e_mccsupRunMode);
             });
    execute(e_mccsupFnStart);
}

void CCSupervisor::stop()
{
    execute(e_mccsupFnStop);
}

void CCSupervisor::clearStatus()
{
    execute(e_mccsupFnClearStatus);
}

void CCSupervisor::clearWarning(uint8_t bits)
{
    exchange([&](MCPacket& cmd) { return cls_.cmdExecute(cmd, e_mccsupFn8, &bits, 1, false); },
             [&](MCPacket& resp) {
                 CriticalSectionGuard hold(MCCSupervisorClass::getClassRecordLock());
                 return cls_.respExecute(resp, e_mccsupFn8, nullptr, 0);
             });
}

void CCSupervisor::execute(uint8_t fn)
{
    exchange([&](MCPacket& cmd) { return cls_.cmdExecute(cmd, fn, nullptr, 0, false); },
             [&](MCPacket& resp) {
                 // The guard lives until the lambda returns, so the lock is released even if
                 // decoding raises.
                 CriticalSectionGuard hold(MCCSupervisorClass::getClassRecordLock());
                 return cls_.respExecute(resp, fn, nullptr, 0);
             });
}

void CCSupervisor::getAttrib(uint8_t attr, void* dst, int len)
{
    exchange([&](MCPacket& cmd) { return cls_.cmdGetAttrib(cmd, attr, false); },
             [&](MCPacket& resp) {
                 CriticalSectionGuard hold(MCCSupervisorClass::getClassRecordLock());
                 return cls_.respGetAttrib(resp, attr, dst, len);
             });
}

uint32_t CCSupervisor::getStatus()
{
    // The decode writes the record and the returned value together under the lock.
    uint32_t status = 0;
    getAttrib(e_mccsupStatus, &status, sizeof status);
    return status;
}

uint32_t CCSupervisor::readWarning()
{
    uint32_t warning = 0;
    // Asks the receiver, whereas getWarning returns the recorded value.
    getAttrib(e_mccsupWarning, &warning, sizeof warning);
    return warning;
}

void CCSupervisor::refresh()
{
    // These are five separate transactions, so the record does not show a single moment, and an
    // exception leaves the remaining fields as they were.
    getAttrib(e_mccsupStatus, nullptr, 0);
    getAttrib(e_mccsupError, nullptr, 0);
    getAttrib(e_mccsupWarning, nullptr, 0);
    getAttrib(e_mccsupRunMode, nullptr, 0);
    getAttrib(e_mccsupIsRunning, nullptr, 0);
}

MCT_SupervisorClassAttrs CCSupervisor::record()
{
    MCT_SupervisorClassAttrs rec{};
    // Fields taken from one copy belong together; two getter calls make two copies, between which
    // a reply may have changed the record.
    cls_.getClassRecord(rec);
    return rec;
}

uint8_t CCSupervisor::getRunMode()
{
    return record().runMode;
}

bool CCSupervisor::isRunning()
{
    return record().isRunning != 0;
}

uint32_t CCSupervisor::getLastStatus()
{
    return record().status;
}

uint32_t CCSupervisor::getWarning()
{
    return record().warning;
}

uint32_t CCSupervisor::getError()
{
    return record().error;
}
