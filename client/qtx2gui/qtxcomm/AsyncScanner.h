// A push-mode scanner: it switches the receiver's DAQ class to the push method and reads every
// packet of the link itself: the datasets the host pushes unasked (acknowledged one by one) and the
// replies to the transactions of the other threads, which it hands to the asynchronous client. It
// owns and starts the heartbeat thread. The connection manager builds the polling scanner; this one
// is the alternative for a host that pushes.
//
// Its client must be a QTXAsyncClient, and its receive loop must run before anything is sent on the
// link (the log-in included), since it is the link's only reader.
#pragma once

#include <cstdint>

#include "qtx2gui/qtxcomm/Scanner.h"

class HeartbeatThread;
class MCPacket;
class QTXAsyncClient;
class StdDataset;
class SweepDataset;
class TdDataset;

class AsyncScanner : public Scanner {
public:
    static constexpr int DAQ_RECV_BUF_SIZE = 28000;
    static constexpr uint8_t PUSH_METHOD = 2;

    AsyncScanner(QTXAsyncClient* p_client, CriticalSection* p_lock);
    ~AsyncScanner() override;

    void run() override;
    // Starts the analyzer's thread and the heartbeat thread; true.
    bool init() override;
    void shutdown() override;
    bool startScan(int scanMode) override;
    bool stopScan(int timeoutMs) override;
    bool isScanning() override;

    // Unlike the polling scanner, these send the configuration (and make it the receiver's default).
    void configStdTracking(const FreeRunOpts& opts, const StdCfgObj& cfg, AcqDocument* p_doc) override;
    void configTriggeredStd(const TriggerOpts& opts, const StdCfgObj& cfg, AcqDocument* p_doc) override;
    void configSweep(const SweepCfgObj& cfg, AcqDocument* p_doc) override;
    void configTd(const TdCfgObj& cfg, AcqDocument* p_doc) override;

    virtual bool startHeartbeat(uint8_t connInst, const MCT_Connection& settings);
    virtual void stopHeartbeat();
    virtual void handleFatalError();
    virtual void onDataPush(int length, MCPacket& packet);
    virtual void onHeartbeat(int length, MCPacket& packet);

    HeartbeatThread* getHeartbeat() const { return p_hbTh_; }

private:
    QTXAsyncClient* p_async_;
    HeartbeatThread* p_hbTh_ = nullptr;
    StdDataset* p_stdData_ = nullptr;
    SweepDataset* p_sweepData_ = nullptr;
    TdDataset* p_tdData_ = nullptr;
    uint8_t* p_recvBuf_ = nullptr;
    int recvBufSize_ = 0;
};
