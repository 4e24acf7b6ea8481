// The acquisition thread's base ("Scanner"). One scanner per open connection: it owns the class
// clients that configure and run an acquisition (supervisor, class-level DAQ, the tracking, sweep,
// arc, time-domain and averaging configurations, three threshold triggers, the wafer and the step
// trigger) and the analyzer thread that hands the datasets to the capture document. Configuring
// sends nothing: the settings wait in the class clients' objects and in the analyzer until a scan
// starts. The concrete scanners (PollScanner, AsyncScanner) run the thread and the scans.
//
// The configure, copy, start and stop operations run on the user-interface thread; the scans and
// what they call on the scanner thread. Every class-client operation is one transaction under the
// connection's shared lock. The scanner's own lock guards only the alert status.
#pragma once

#include <atomic>
#include <cstdint>

#include "common/sys/CriticalSection.h"
#include "common/sys/Thread.h"
#include "marncomm/client/MCConnectionObj.h"
#include "marncomm/source/MCWire.h"
#include "qtx2gui/source/ui/TriggerInfo.h"

class AcqDocument;
class AnalyzerThread;
class ArcCfgObj;
class AvgExObj;
class CCAvgExConfig;
class CCArcConfig;
class CCDAQ;
class CCStdTrkConfig;
class CCStepTrigger;
class CCSupervisor;
class CCSweepConfig;
class CCTdConfig;
class CCThresholdTrigger;
class CCWaferTrigger;
class FreeRunOpts;
class GUIArcCfgObj;
class QTXClient;
class StdCfgObj;
class SweepCfgObj;
class TdCfgObj;
class TriggerOpts;

// The trigger attributes of a triggered scan.
struct TriggerAttr {
    int numPreTrigDS = 0;
    int postTrigTimeMs = 2000;
    TriggerInfo info;  // its description buffer belongs to the scanner
};

class Scanner : public Thread {
public:
    static constexpr int ANALYZER_POOL_FACTOR = 512;
    static constexpr int DESCRIPTION_SIZE = 256;
    static constexpr int NUM_THRESHOLDS = 3;
    // Supervisor run modes.
    static constexpr uint8_t RUN_NONE = 0;
    static constexpr uint8_t RUN_SWEEP = 2;
    static constexpr uint8_t RUN_TRACKING = 5;
    static constexpr uint8_t RUN_TD = 6;
    // DAQ active data instances.
    static constexpr uint8_t DAQ_TRACKING = 2;
    static constexpr uint8_t DAQ_SWEEP = 3;
    static constexpr uint8_t DAQ_TD = 5;

    // Builds every class client over the client and the shared lock; the class-level DAQ client
    // takes replies of daqRecvBufSize bytes. Starts no thread and sends nothing.
    Scanner(QTXClient* p_client, CriticalSection* p_lock, int daqRecvBufSize);
    ~Scanner() override;

    virtual void configStdTracking(const FreeRunOpts& opts, const StdCfgObj& cfg, AcqDocument* p_doc);
    virtual void configFreeRun(const FreeRunOpts& opts, AcqDocument* p_doc);
    virtual void configTriggeredStd(const TriggerOpts& opts, const StdCfgObj& cfg, AcqDocument* p_doc);
    virtual void configTriggers(const TriggerOpts& opts, AcqDocument* p_doc);
    virtual void configSweep(const SweepCfgObj& cfg, AcqDocument* p_doc);
    // Copies the arc configuration into the arc client's object; that object, or null.
    virtual GUIArcCfgObj* setArcCfg(const GUIArcCfgObj& cfg);
    virtual void configTd(const TdCfgObj& cfg, AcqDocument* p_doc);
    virtual void attachDocument(AcqDocument* p_doc);
    virtual void detachDocument(AcqDocument* p_doc);
    // Reads the extended averaging configuration; true when the receiver answered.
    virtual bool readAvgExCfg();
    virtual AvgExObj* setAvgExCfg(const AvgExObj& cfg);
    virtual bool copyStdTrkCfg(StdCfgObj& out);
    virtual bool copyArcCfg(ArcCfgObj& out);
    virtual void copyAvgExCfg(AvgExObj& out);
    virtual bool isAvgExSupported() const { return avgExSupported_; }

    virtual bool init() = 0;
    virtual void shutdown() = 0;
    // Releases the thread into one scan of the mode (0 free run, 1 triggered, 2 sweep, 3 time
    // domain). False when no scanner thread is there to run it.
    virtual bool startScan(int scanMode) = 0;
    // startScan for an acquisition of the document's own number: the scan that runs it hands the number to
    // the analyzer, whose trigger information names it (0: none).
    bool startRun(int scanMode, unsigned run)
    {
        nextRun_.store(run);
        return startScan(scanMode);
    }
    // Asks the scan to end and waits up to timeoutMs for it; true when it ended in time.
    virtual bool stopScan(int timeoutMs) = 0;
    virtual bool isScanning() = 0;
    // A scan is still under way although it was asked to end (a stop whose wait ran out).
    virtual bool isStopping() { return false; }
    // The run number (startRun) of the scan that was asked to end and is still under way; 0: none.
    unsigned stoppingRun() { return isStopping() ? nextRun_.load() : 0; }
    // The user closes the connection (Connection > New, Open or Close): a scan that fails from now on, as
    // the link closes under it, ends for that close, not for a lost connection.
    void noteUserClose() { userClose_.store(true); }
    bool isUserClose() const { return userClose_.load(); }

    // Sends the arc configuration and makes it the receiver's default; failures are swallowed.
    virtual void saveArcCfg();
    // Arms threshold instance 1 and sends the three thresholds (and the tool triggers with the tool
    // link). Refusals pass to the caller.
    virtual void setupTriggers();
    virtual void disableFirstThreshold();
    virtual void saveAvgExCfg();
    virtual void restoreArcCfg();
    virtual void restoreAvgExCfg();

    void getAlertStatus(int& bits, MCT_Timestamp& stamp);
    void setAlertStatus(int bits, const MCT_Timestamp& stamp);

    // The connection parameters the client logs in with.
    void getConnParams(MCT_Connection& out) const { out = connParams_; }

    QTXClient* getClient() const { return p_client_; }
    AnalyzerThread* getAnalyzer() const { return p_analyzer_; }
    CCSupervisor* getSupervisor() const { return p_supervisor_; }
    CCDAQ* getDAQ() const { return p_daq_; }
    CCStdTrkConfig* getCCStdTrk() const { return p_ccStdTrk_; }
    CCSweepConfig* getCCSweep() const { return p_ccSweep_; }
    CCArcConfig* getCCArc() const { return p_ccArc_; }
    CCTdConfig* getCCTd() const { return p_ccTd_; }
    CCAvgExConfig* getCCAvgEx() const { return p_ccAvgEx_; }
    CCThresholdTrigger* getCCThreshold(int i) const;
    CCWaferTrigger* getCCWafer() const { return p_ccWafer_; }
    CCStepTrigger* getCCStep() const { return p_ccStep_; }
    int getScanMode() const { return scanMode_.load(); }
    void setScanMode(int mode) { scanMode_.store(mode); }
    int getRunMode() const { return runMode_.load(); }
    void setRunMode(int mode) { runMode_.store(mode); }
    bool isReadOnlyScan() const { return readOnlyScan_.load(); }
    bool isStdCfgRefreshed() const { return stdCfgRefreshed_.load(); }
    void setStdCfgRefreshed(bool refreshed) { stdCfgRefreshed_.store(refreshed); }
    uint32_t getAboveThreshMs() const { return aboveThreshMs_; }
    TriggerAttr& trigAttr() { return trigAttr_; }

protected:
    // The trigger settings into the trigger clients' objects; nothing is sent.
    void configTriggerClients(const TriggerOpts& opts);
    void copyStdCfgIn(const StdCfgObj& cfg);

    QTXClient* p_client_;
    CriticalSection lock_;
    AnalyzerThread* p_analyzer_ = nullptr;
    CCSupervisor* p_supervisor_ = nullptr;
    CCDAQ* p_daq_ = nullptr;
    CCStdTrkConfig* p_ccStdTrk_ = nullptr;
    CCSweepConfig* p_ccSweep_ = nullptr;
    CCArcConfig* p_ccArc_ = nullptr;
    CCTdConfig* p_ccTd_ = nullptr;
    CCThresholdTrigger* p_ccThresholds_[NUM_THRESHOLDS] = {};
    CCWaferTrigger* p_ccWafer_ = nullptr;
    CCStepTrigger* p_ccStep_ = nullptr;
    CCAvgExConfig* p_ccAvgEx_ = nullptr;
    bool avgExSupported_ = false;
    std::atomic<int> scanMode_{0};
    std::atomic<int> runMode_{0};
    std::atomic<bool> readOnlyScan_{false};
    std::atomic<bool> stdCfgRefreshed_{false};
    std::atomic<unsigned> nextRun_{0};  // the number startRun gave the next scan
    std::atomic<bool> userClose_{false};
    MCT_Connection connParams_{};
    TriggerAttr trigAttr_;
    char description_[DESCRIPTION_SIZE] = {};
    uint32_t aboveThreshMs_ = 0;
    int alertBits_ = 0;
    MCT_Timestamp alertStamp_{};
};
