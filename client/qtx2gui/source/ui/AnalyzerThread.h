// The analyzer thread ("Analyzer") between the scanner thread and the capture document. In the
// tracking modes it keeps its own pool of datasets, which its thread drains into the document,
// counting samples, cutting the stream into display blocks and following the trigger cycle. In the
// sweep and time-domain modes the scanner thread calls it once per received segment; it gathers the
// segments of one sweep or record and hands the complete set to the document. It also queues the
// trigger descriptions, writes the trigger-status text and reports transients.
//
// It never touches a window: it calls the document's worker-side operations (AcqDocument) and posts
// through the Notifier. Every operation but run is called by the scanner thread (the set-up and the
// document's attach and detach by the user-interface thread too). The abort and idle flags are atomic.
//
// Two locks, taken in this order: the hand-off lock is held while tracking datasets are handed to the
// document; the analyzer's lock guards the pool, the queues and the settings. The tracking hand-off takes a
// batch out of the pool under the analyzer's lock, lets it go, and only then gives the batch to the document,
// so the scanner's adds never wait for the document. Whatever the hand-off reads (the document, the counts,
// the trigger cycle) is changed only with both locks held.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/sys/CriticalSection.h"
#include "common/sys/Event.h"
#include "common/sys/Thread.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx/source/TdDataset.h"
#include "qtx/source/QTXDataPool.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/TriggerInfo.h"

class AcqDocument;
class StdCfgObj;

// Acquisition kinds, shared by the scanner, the analyzer and the document.
enum ScanMode : int { e_smodeFree = 0, e_smodeTrigger = 1, e_smodeSweep = 2, e_smodeTd = 3 };

class AnalyzerThread : public Thread {
public:
    static constexpr int DESCRIPTION_SIZE = 256;
    static constexpr uint32_t STATUS_TRANSIENT_WAITING = 0x200000;
    static constexpr uint32_t REFRESH_MS = 300000;  // a display refresh at the latest every 5 minutes
    // Segment flag of a sweep or time-domain segment (the header's end byte): bit 0 first segment,
    // bit 1 last segment (both for a capture of one segment). The segment index is info byte A,
    // the number of segments info byte B.
    static constexpr uint8_t SEGMENT_FIRST = 1;
    static constexpr uint8_t SEGMENT_LAST = 2;
    // Status texts of a sweep (record) dropped because it did not arrive whole.
    static constexpr unsigned IDS_SWEEP_DROPPED = 61340;
    static constexpr unsigned IDS_TD_DROPPED = 61341;

    // The pool holds poolFactor images of a 255-record tracking dataset.
    explicit AnalyzerThread(int poolFactor);
    ~AnalyzerThread() override;

    void setupFreeRun(const FreeRunOpts& opts, AcqDocument* p_doc);
    void setupFreeRunCfg(const FreeRunOpts& opts, StdCfgObj& cfg, AcqDocument* p_doc);
    void setupTrigger(const TriggerOpts& opts, AcqDocument* p_doc);
    void setupTriggerCfg(const TriggerOpts& opts, StdCfgObj& cfg, AcqDocument* p_doc);
    void setStdCfg(StdCfgObj& cfg);
    void setupSweep(SweepCfgObj& cfg, AcqDocument* p_doc);
    void setupTd(TdCfgObj& cfg, AcqDocument* p_doc);

    // The document's number of the acquisition the scan now starting runs; its trigger information and its
    // datasets' hand-off name it.
    void setRun(unsigned run);
    void setDoc(AcqDocument* p_doc);
    AcqDocument* getDoc();
    // The document's window closes. When its scan has not ended yet (a stop whose wait ran out), what that scan
    // still hands over reaches no window: tracking datasets (those the pool holds now too), and the sweeps or
    // time-domain records that end whole since (one whose segments do not all come is no sweep, and is not
    // counted). They are counted, and told in the main window with their count once the scan ends
    // (noWindowText, in the unit of the scan's mode).
    void detachDoc(AcqDocument* p_doc);
    static std::string noWindowText(uint64_t count, int scanMode = e_smodeFree);

    // Block size displayBlockSize(n); minimum display period r ms, handed to the document with each dataset.
    void setRates(int recordsPerDataset, int displayDataRateMs);
    // Datasets of n records in one display block: 500000 / n for n of 10 or more, else 100000; at least 10000.
    static int displayBlockSize(int recordsPerDataset);
    void addStdDataset(const StdDataset& ds);
    void signalData();
    void addTriggerInfo(const TriggerInfo& info);
    // The receiver's description of the trigger event of this id, as the scanner read it when the event's
    // first datasets arrived while another event was running: the event begins with it.
    void noteTriggerText(int id, const char* text);
    bool isAutoResetTrigger();
    void showTriggerWait(int triggerState, bool force);
    void triggerBegin(const char* description);
    bool triggerEnd(bool abort, bool force);
    // True when the segment ended its sweep (record): it carries the last flag. Only a whole sweep is handed
    // to the document: its segments each once, in order of their index, each with the configured segment
    // count (both bytes count modulo 256), the last one flagged last, all taken by the pool. Any other is
    // dropped and the status line says so, once per sweep.
    bool addSweepDataset(SweepDataset& ds);
    bool addTdDataset(TdDataset& ds);
    void clearData();
    void resetSweepTimer();
    void resetTdTimer();
    void postTransientDetected();
    void postTransientDetectedInSweep();

    // Wakes the thread and interrupts its sleep.
    void stop();
    // See the class comment of the scanner's end of a scan: abort first sets the abort flag; waits
    // up to timeoutMs (-1: without limit) for the thread to go idle; then hides the trigger-status
    // window after a triggered scan, posts DN_SCAN_STOPPED to the document and forgets it. False on
    // time-out or failure.
    bool stopAndWait(int timeoutMs, bool abort);

    void run() override;

private:
    void resetCounters();
    // Sizes the pool for every segment of a sweep or time-domain record.
    void sizeSegmentPool(int recordSize, int segments);
    // Gives a sweep's buffer back: the pool holds the tracking modes' buffer again (capacity 0 until a
    // record size is set).
    void useTrackingBuffer();
    void recordStatus(uint32_t status);
    void clearMissingFundamentals(StdDataset& ds);
    bool refreshDue() const;
    // After a dataset reached the document: the end of a display block (the next one starts), or a display
    // refresh when one is due.
    void postDisplayUpdate();
    // Moves up to BATCH_DATASETS pooled datasets into the batch, blanking missing fundamentals; under the
    // analyzer's lock. Returns how many.
    int takeBatch();
    void freeRunLoop();
    void triggerLoop();
    // Trigger mode: hands every pooled dataset to the document, in order (the analyzer's pass, also run by
    // triggerBegin and triggerEnd before they tell the document, so that data and events keep their order).
    void handOverPooled();
    void addTriggeredDataset(StdDataset& ds);
    // The text of the trigger event of this id into the work record: the oldest queued trigger info, else
    // the text noted for the id.
    void takeEventText(int id);
    void postTriggerInfo(const char* text, bool clear);
    void buildTriggerWaitText();
    void postDoc(uint16_t code);
    template <class Ds>
    bool addSegment(Ds& ds, bool sweep);
    // Pools the segment when it is the next of a whole sweep of `total` segments; false when it is not.
    template <class Ds>
    bool takeSegment(Ds& ds, int total);
    // Empties the pool of a sweep that is not whole and tells the user.
    void dropSweep(bool sweep);
    void postTransient(uint16_t code);
    static uint32_t tickMs();

    int scanMode_ = e_smodeFree;
    AcqDocument* p_doc_ = nullptr;
    // The scan's document was detached before the scan ended (its window closed): the tracking datasets (whole
    // sweeps, records) that reach no window since, until the next scan starts, and how many are still to be told.
    bool detachedInScan_ = false;
    uint64_t reachedNoWindow_ = 0;
    unsigned run_ = 0;
    std::atomic<int32_t> abort_{0};
    std::atomic<int32_t> idle_{1};
    int accepting_ = 1;
    bool transientReported_ = false;
    int transientCount_ = 0;
    ManualEvent done_;
    ManualEvent wake_;
    CriticalSection handOffLock_;
    CriticalSection lock_;
    QTXDataPool pool_;
    int baseBytes_ = 0;  // the pool's buffer for the tracking modes
    int segmentsSinceFirst_ = -1;  // segments pooled since a first segment; -1: none seen, or one lost
    bool sweepBroken_ = false;  // the sweep in progress was dropped: its later segments are ignored
    static constexpr int BATCH_DATASETS = 64;
    std::vector<std::unique_ptr<StdDataset>> batch_;  // hand-off lock
    SweepDataset sweepWork_;
    TdDataset tdWork_;
    int sampleCount_ = 0;
    uint8_t numFundamentals_ = 0;
    FreeRunOpts freeRunOpts_;
    TriggerOpts triggerOpts_;
    SweepCfgObj sweepCfg_;
    TdCfgObj tdCfg_;
    bool mayEnd_ = true;
    int lastStep_ = -1;
    bool rearmed_ = false;
    int lastTriggerId_ = 0;
    bool waitTextShown_ = false;
    TriggerInfoList infoList_;
    static constexpr size_t MAX_NOTED_TEXTS = 16;
    std::deque<std::pair<int, std::string>> idTexts_;  // noteTriggerText, oldest first
    std::string eventText_;  // the description of the event running
    TriggerInfo work_;
    char workText_[DESCRIPTION_SIZE] = {};
    int blockSize_ = 100000;
    int minDisplayPeriod_ = 0;
    bool separateFiles_ = false;
    int blockCount_ = 0;
    uint32_t lastTick_ = 0;
};
