// Sends heartbeats to the host at the period of the connection parameters and closes the packet
// link once too many go unanswered (QTXCInt::closeForCause: the link's later failures say so). The owner resets the unanswered count for every packet it
// receives from the host.
#pragma once

#include <cstdint>

#include "common/sys/CriticalSection.h"
#include "common/sys/Event.h"
#include "common/sys/Thread.h"
#include "marncomm/client/MCConnectionObj.h"

class QTXCInt;

class HeartbeatThread : public Thread {
public:
    static constexpr int HEARTBEAT_TIMEOUT_MS = 2000;

    // link is not owned. Named "Heartbeat<n>" with the process-wide count of heartbeat threads.
    explicit HeartbeatThread(QTXCInt* link);
    // The owner stops the thread first (shutdown).
    ~HeartbeatThread() override;

    void run() override;

    void setConnInstance(uint8_t connInst);
    // Wakes the thread when the new settings make it enabled.
    void setSettings(const MCT_Connection& settings);
    void resetUnanswered();
    void wake();
    MCT_Connection getSettings();
    int getUnanswered();
    int addUnanswered();
    uint8_t getConnInstance();
    // Connection instance 0, wake, stop and join.
    void shutdown();

    // Fields 3 and 6 and the allowed unanswered count of the settings are non-zero and a
    // connection instance is set.
    static bool isEnabled(const MCT_Connection& settings, uint8_t connInst);

private:
    // Waits on the wake event for at most ms (negative: until woken), looking at the running flag
    // at least every few tens of milliseconds; false when the thread was asked to stop.
    bool waitWake(int ms);

    QTXCInt* p_qtx_;
    int unanswered_ = 0;
    uint8_t connInst_ = 0;
    MCT_Connection settings_;
    ManualEvent wake_;
    CriticalSection lock_;
};
