// The scanner the connection manager builds for every connection. Its thread sleeps until the
// document starts an acquisition, starts the receiver's supervisor in the run mode of the scan,
// asks the DAQ class clients for datasets at a fixed period into a local pool, stamps each dataset,
// checks its status word and hands it to the analyzer thread. When the scan ends (stopped by the
// user, by the scan itself or by an error) the thread waits for the analyzer, signals that it is
// idle and goes back to sleep. Transient (arc) records announced in the status word are downloaded
// and saved (PollScannerTransients.cpp).
//
// Status word bits the scans test: 0x10 the configuration of the running mode was changed by
// another client; 0x200000 the receiver holds a transient record.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/sys/Event.h"
#include "common/sys/TimeUtil.h"
#include "qtx/source/QTXDataPool.h"
#include "qtx2gui/qtxcomm/Scanner.h"

class ArcCSVFile;
class CCStdTrkDAQ;
class CCSweepDAQ;
class CCTdDAQ;
class GUIArcCfgObj;
class HRTimer;
class StdDataset;
class SweepDataset;
class TdDataset;

// The start lock of a polling scanner (see PollScanner::startLock_): a plain mutex.
class ScanLock {
public:
    virtual ~ScanLock() = default;
    virtual void lock() { mutex_.lock(); }
    virtual void unlock() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

// What a start, the scanner thread and a stop meet on: the start lock, the start event that releases the thread
// into a scan and the idle event that ends a scan. A scanner makes its own of each one not given here; one given
// outlives the scanner.
struct ScanMeeting {
    ScanLock* p_lock = nullptr;
    ManualEvent* p_start = nullptr;
    ManualEvent* p_idle = nullptr;
};

class PollScanner : public Scanner {
public:
    static constexpr int DAQ_RECV_BUF_SIZE = 26000;
    static constexpr int POOL_BYTES = 5200000;
    static constexpr int MAX_POLL_MS = 1000;
    static constexpr int SEGMENT_POLL_MS = 50;
    static constexpr int NO_DATA_MS = 3000;
    // How long the shutdown waits for a scan under way to end once the link is closed.
    static constexpr int SHUTDOWN_SCAN_WAIT_MS = 2000;
    // A wait for a scan's end that lasts longer than this says what it waits for (QTXMngr::tellWait).
    static constexpr int WAIT_TOLD_AFTER_MS = 250;
    // Short enough for the message pane of the main window at its first size.
    static constexpr const char* WAITING_TEXT =
        "Waiting for the QTX2 to answer the stopped acquisition's last request...";
    static constexpr const char* NOT_ANSWERED_TEXT =
        "No answer yet from the QTX2: the stopped acquisition ends once it answers.";
    // The same when the program closes (QTXMngr::isClosing): it does not wait for the answer any longer.
    static constexpr const char* CLOSING_TEXT =
        "No answer from the QTX2 to the stopped acquisition: the program closes without it.";
    static constexpr uint32_t STATUS_CFG_CHANGED = 0x10;
    static constexpr uint32_t STATUS_TRANSIENT_WAITING = 0x200000;
    // The supervisor's warning word: the receiver dropped datasets (its queue overflowed). It stays set until
    // a client clears it.
    static constexpr uint32_t WARNING_OVERFLOW = 0x1;
    // A triggered scan reads the warning word at most this often, whether its polls bring data or not, and
    // once more as it ends.
    static constexpr int OVERFLOW_CHECK_MS = 1000;
    // A scan whose polls bring nothing reads the receiver's status at most this often: another client that
    // took the receiver over (a start, a stop, a configuration of the running mode) ends this capture even
    // when no dataset comes to carry the news.
    static constexpr int TAKEOVER_CHECK_MS = 1000;
    // The datasets of a scan in which a change mark may still be an old one (see noteMarkAtStart).
    static constexpr int STATUS_GRACE_DATASETS = 4;
    // The receiver numbers its tracking datasets in receiver words 1 (low half) and 2 (high half), from 1; 0
    // is a dataset without a number. Word 0 is the trigger event's id.
    static constexpr int WORD_TRIGGER_ID = 0;
    static constexpr int WORD_SEQ_LOW = 1;
    static constexpr int WORD_SEQ_HIGH = 2;
    static constexpr int ARC_FILE_SAMPLES = 2048;
    // Window commands of the options of each mode.
    static constexpr unsigned ID_MODE_TRK_OPTIONS = 32773;
    static constexpr unsigned ID_MODE_SP_OPTIONS = 32796;
    static constexpr unsigned ID_MODE_TD_OPTIONS = 32859;
    // The string ids of the texts the scans post.
    static constexpr unsigned IDS_CONNECTION_LOST = 61216;
    static constexpr unsigned IDS_SCANNING = 61222;
    static constexpr unsigned IDS_DOWNLOADING = 61268;
    static constexpr unsigned IDS_TRANSIENT = 61269;
    static constexpr unsigned IDS_CFG_CHANGED = 61292;

    PollScanner(QTXClient* p_client, CriticalSection* p_lock, const ScanMeeting& meeting = {});
    ~PollScanner() override;

    void run() override;
    // Starts the analyzer's thread and sets the DAQ method 0; false when anything failed.
    bool init() override;
    void shutdown() override;
    bool startScan(int scanMode) override;
    bool stopScan(int timeoutMs) override;
    bool isScanning() override;
    bool isStopping() override { return isScanning() && isAborting(); }

    virtual void scanComplete();
    virtual bool scanFreeRun();
    virtual bool scanTriggered();
    virtual bool scanSweep();
    virtual bool scanTd();
    virtual bool transientDetected();
    virtual bool transientDetectedInSweep();
    virtual bool downloadTransients();
    virtual bool hasPendingTransients();
    virtual bool saveTransientFile(GUIArcCfgObj* p_cfg);
    virtual bool reloadCfgFromHost();
    virtual bool storeCfgOnHost();
    virtual void syncStdCfg();

    // The tracking poll period and the rate handed to the analyzer, from the stored free-run options:
    // the analyzer takes the display data rate, the receiver is polled at least once a second.
    void pollRates(int& pollMs, int& analyzerRate);

    // Datasets asked for per tracking request: as many as fit the reply buffer whole (its frame
    // and count byte taken off), at most 255; 0 for a configuration without records.
    static int datasetsPerRequest(int recvBufSize, int numRecords);
    void setReportPeriod(int pollPeriodMs);
    void reportStatus(int& statusBits, const MCT_Timestamp& stamp, bool final);
    void checkConfigChanged(uint32_t accumulated);

    bool isAborting() const { return abort_.load() != 0; }

private:
    // Tests read the state through a peer of their own.
    friend struct CommPeer;

    // The poll period's sleep between two requests of a scan loop. Defined in a file of its own
    // (PollScannerSleep.cpp): a program that links a definition of its own has the loops sleep through that one.
    void sleepPollPeriod(int ms);
    // Waits up to timeoutMs (negative: without limit) for the scan under way to end; true when it did. A wait
    // longer than WAIT_TOLD_AFTER_MS is told while it lasts, and then what came of it. A wait that runs out
    // leaves the scan's end to be told (UWM_SCAN_LEFT).
    bool waitForScanEnd(int timeoutMs);
    // A wait for the scan's end ran out: false when the scan has ended meanwhile, else its end is owed a notice.
    bool noteWaitRanOut();
    // A failure's message with errno's text when it does not hold it yet.
    static std::string withCause(const std::string& message, int err);
    // Writes the record read last under `name` in the data folder when its own folder refused it; true when
    // it was written there. `note` is the sentence that the warning adds.
    bool keepElsewhere(const std::string& name, std::string& note);
    // The status accumulation of the tracking scans; p_status null: a poll without a new word.
    void accumulate(const uint32_t* p_status);
    // Accumulates the status of the tracking dataset just taken from the pool, stamps it with its
    // local time and its interval from `previous` (then its own time); true when it says a
    // transient record waits.
    bool stampTrackingDataset(TimeVal& previous);
    // Counts the datasets missing before the one just taken from the pool: its number against the one before
    // it, within one trigger event (datasets between two events are none of theirs).
    void checkSequence();
    // Reads the warning word; true when it tells of an overflow, whose bit is then cleared (that bit alone:
    // the status and the other warnings are every client's), so that the next one shows. A failed read tells
    // nothing.
    bool readOverflow();
    // An overflow the warning word tells of is this capture's.
    void checkOverflow();
    // Reads the receiver's status when `timer` shows TAKEOVER_CHECK_MS since the last read, or `now` (then
    // restarts it): a change by another client (0x10) ends the capture as checkConfigChanged does, unless it
    // may be the old mark (markMayBeOld with the scan's `datasets` so far). A failed read tells nothing.
    void checkTakenOver(HRTimer& timer, int datasets, bool now = false);
    // Reads the receiver's status just after the scan's start. A receiver may keep the change mark of a
    // takeover from before this client's start for a while (its status and the first datasets of the new run
    // carry it): a mark seen then is an old one, and neither a status read nor a sweep or time-domain dataset
    // ends the scan for a mark until the status has been seen without it or the scan's data have gone past
    // the grace (the tracking datasets' own words keep their grace, see accumulate). A failed read counts as
    // a mark seen.
    void noteMarkAtStart();
    // Whether a change mark seen now, after `datasets` of the scan's datasets, may still be the old one.
    bool markMayBeOld(int datasets) const { return oldMark_ && datasets < STATUS_GRACE_DATASETS; }
    // A capture begins: none of its datasets were dropped yet.
    void forgetDrops();
    // Hands the drop count as it stands to the connection manager, where the status bar shows it.
    void publishDrops();
    // The scan under way ends without the user's stop (a refusal, a failure, another client's change): posts
    // UWM_SCAN_ENDED with its run number, before whatever tells the user why.
    void postScanEnded();
    // Tells the user, in the status bar, of the datasets the receiver dropped in the capture that ended.
    void reportDropped();
    // LocalNAKExc(0) when the link has gone (its listener stopped).
    void failIfLinkLost();
    template <class Ds, class Daq>
    bool scanSegments(bool sweep);
    // The transient side's own resources (PollScannerTransients.cpp).
    void resetLastArcId();
    void deleteArcFile();
    // The notice of a folder that refused a record (kind NOTICE_TRANSIENT_FOLDER): posted for each record
    // kept elsewhere, with the capture's count of them, and for a failure that read no record once per folder
    // until a record reaches its folder again, which withdraws it.
    void warnArcSaveFailed(const std::string& folder, const std::string& text, bool keptElsewhere);
    // A record read off the receiver and written nowhere: counted, and every one told (a warning that still
    // waits to be read takes the new count instead of another box).
    void reportArcLost(const std::string& text);
    // What the transient window says became of a download's records after "Transient detected!".
    std::string transientOutcome(int pending, int written) const;
    // A failed write of a record: kept elsewhere when it was read, then told.
    void arcSaveFailed(const std::string& folder, const std::string& name, const std::string& text);

    CCStdTrkDAQ* p_daqStdTrk_ = nullptr;
    CCSweepDAQ* p_daqSweep_ = nullptr;
    StdDataset* p_stdData_ = nullptr;
    SweepDataset* p_sweepData_ = nullptr;
    ArcCSVFile* p_arcFile_ = nullptr;
    TdDataset* p_tdData_ = nullptr;
    CCTdDAQ* p_daqTd_ = nullptr;
    // A start (its test of isScanning to its start signal), the end of a scan (the busy mark's end, the notice
    // of the end a wait ran out on and the idle signal), a wait's run-out and the run loop's clear of the busy
    // mark each run whole under this lock, so that no start falls between two steps of another: an idle signal
    // always belongs to the last start, a start's busy mark stays until its scan ends, and a wait that ran out
    // is told of the end before anything that follows it. Never held while waiting for an event or calling out
    // of the scanner, but for the notice's post, which never waits.
    ScanLock ownLock_;
    ManualEvent ownStart_;
    ManualEvent ownIdle_;
    ScanLock& startLock_;
    std::atomic<int32_t> busy_{0};
    std::atomic<int32_t> abort_{0};
    // A wait for the end of the scan under way ran out: its end is posted (UWM_SCAN_LEFT). Under the start lock.
    bool leaveOwed_ = false;
    QTXDataPool pool_;
    ManualEvent& startEvent_;
    ManualEvent& idleEvent_;
    int pollsPerReport_ = 0;
    int pollsSinceReport_ = 0;
    int lastReported_ = 0;
    int pendingBits_ = 0;
    uint32_t accumulated_ = 0;
    int datasetIndex_ = 0;
    // The outcome of the last transient download: whether every record read was written as a file.
    std::atomic<bool> transientsSaved_{false};
    std::optional<std::string> arcWarnedFolder_;  // scanner thread only
    int arcLost_ = 0;  // records lost in this scan; scanner thread only
    int arcKeptElsewhere_ = 0;  // records their folder refused, kept in the data folder in this scan; ditto
    std::string arcFate_;  // what became of the record the last save attempt was about; scanner thread only
    // Tracking datasets the receiver dropped in the capture under way (or the last one), as their numbering
    // tells; written by the scanner thread only.
    std::atomic<uint64_t> dropped_{0};
    bool overflowSeen_ = false;  // scanner thread only
    bool droppedTold_ = true;  // the last tracking capture's drops were told (or there were none to tell)
    uint32_t lastSeq_ = 0;  // 0: no numbered dataset before
    unsigned run_ = 0;  // the number the scan under way was started with (scanner thread)
    int lastSeqEvent_ = 0;
    // The scan under way was ended by another client's change (scanner thread): the dataset that carried it,
    // and any after it, were measured under another configuration and are none of this capture's.
    bool endedByChange_ = false;
    // The receiver's status held the change mark when the scan under way started, and has not been seen
    // without it since (scanner thread).
    bool oldMark_ = false;
};
