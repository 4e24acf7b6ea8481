/*
 * Runs measurement captures on a thread of its own. startScan stores the mode and signals the
 * thread; run wakes, carries out one scan of that mode and passes its datasets to the analyzer,
 * and scanComplete lets the analyzer finish before it signals idle. A stop is only a request:
 * abort_ is tested between batches, so stopScan waits for the loop to get there. startLock_ guards
 * the handshake between the threads, made of busy_, leaveOwed_ and the start and idle events. When
 * a scan fails, run decides what the user is told and whether the thread goes on.
 */
#include "qtx2gui/qtxcomm/PollScanner.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "common/sys/HRTimer.h"
#include "common/sys/Trace.h"
#include "qtx/client/QTXClient.h"
#include "qtx/io/CommRsc.h"
#include "qtx/io/QTXCInt.h"
#include "qtx/source/DateTimeUtil.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx/source/TdDataset.h"
#include "qtx2gui/qtxcomm/CCConfig.h"
#include "qtx2gui/qtxcomm/CCDAQ.h"
#include "qtx2gui/qtxcomm/CCSupervisor.h"
#include "qtx2gui/qtxcomm/CCTrigger.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/ui/AcqDocument.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/UserMessages.h"

namespace {

// The reply of a tracking batch: the packet's frame (length, header, check word) and the count byte.
constexpr int BATCH_REPLY_OVERHEAD = 11;
// The packet form of a tracking dataset: a 58-byte header and 26 bytes per record.
constexpr int STD_PACKET_HEADER = 58;
constexpr int STD_PACKET_RECORD = 26;
// The batch reply gives its count in one byte, so no request asks for more than that byte can
// hold.
constexpr int MAX_PER_REQUEST = 255;
// Datasets counted before the status is tested.
constexpr int STATUS_TEST_FROM = PollScanner::STATUS_GRACE_DATASETS;
// datasetIndex_ stops counting here, so a long capture cannot overflow it. The limit must not lie
// below STATUS_TEST_FROM, or accumulate would never start testing the status.
constexpr int STATUS_COUNT_LIMIT = 10;

// A batch of at least nine-tenths of what was asked for means more waits at the receiver: every polling
// loop asks again at once, without the poll period's sleep, so that a period longer than a batch's worth
// of datasets never lets the receiver's queue grow. Nine-tenths: the receiver may keep a little more of
// its buffer than the request counts on.
bool isFullBatch(int count, int requested)
{
    // Of 10 asked for, 9 make a full batch (90 >= 90) and 8 do not (80 < 90). Nothing asked for or
    // nothing received is never full, which keeps an idle loop sleeping between polls.
    return requested > 0 && count > 0 && count * 10 >= requested * 9;
}

}  // namespace

// The lock and the two events each fall back to the scanner's own when the meeting does not supply
// them, so a meeting may be filled in part.
PollScanner::PollScanner(QTXClient* p_client, CriticalSection* p_lock, const ScanMeeting& meeting)
    : Scanner(p_client, p_lock, DAQ_RECV_BUF_SIZE),
      startLock_(meeting.p_lock != nullptr ? *meeting.p_lock : ownLock_),
      startEvent_(meeting.p_start != nullptr ? *meeting.p_start : ownStart_),
      idleEvent_(meeting.p_idle != nullptr ? *meeting.p_idle : ownIdle_)
{
    // The pool gets its memory once here; each scan later sets the record size that fits its own
    // datasets.
    pool_.allocBuffer(POOL_BYTES);
    p_stdData_ = new StdDataset(static_cast<uint16_t>(255));
    p_daqStdTrk_ = new CCStdTrkDAQ(p_client, p_lock);
    p_sweepData_ = new SweepDataset(300);
    p_daqSweep_ = new CCSweepDAQ(p_client, DAQ_RECV_BUF_SIZE, p_lock);
    p_tdData_ = new TdDataset(300);
    p_daqTd_ = new CCTdDAQ(p_client, DAQ_RECV_BUF_SIZE, p_lock);
    connParams_ = MCT_Connection{};
    connParams_.attr1 = 26000;
    connParams_.attr2 = 1000;
}

PollScanner::~PollScanner()
{
    // The scan loops use these objects without a lock, so the scanning thread must have ended
    // before they are deleted.
    delete p_stdData_;
    delete p_daqStdTrk_;
    delete p_sweepData_;
    delete p_daqSweep_;
    delete p_tdData_;
    delete p_daqTd_;
    deleteArcFile();
}

// An exception from either step becomes false. The analyzer is started first, so it may be running
// after a false return; shutdown is what stops it.
bool PollScanner::init()
{
    try {
        p_analyzer_->start();
        p_daq_->setMethod(0);
        return true;
    } catch (...) {
        return false;
    }
}

void PollScanner::shutdown()
{
    // The link is closed by now: a scan still under way fails at its next request and ends with the analyzer's
    // last hand-off (scanComplete), so that every dataset the receiver handed over reaches the document before
    // the threads stop.
    if (busy_.load() != 0) {
        waitForScanEnd(SHUTDOWN_SCAN_WAIT_MS);
    }
    // The stop is requested before the event is set: a thread asleep in run then wakes, finds
    // isRunning false and leaves instead of beginning a scan.
    requestStop();
    startEvent_.set();
    requestStop();
    stopScan(2000);
    // The analyzer is stopped last because the end of a scan still calls stopAndWait on it to hand
    // over its datasets.
    p_analyzer_->requestStop();
    p_analyzer_->stop();
    p_analyzer_->Thread::stop();
}

// busy_ alone does not prove a scan: it may still be set on a thread that has been told to stop,
// and waiting for such a thread as for a scan would be wrong.
bool PollScanner::isScanning()
{
    return busy_.load() != 0 && isRunning();
}

// Hands the mode to the thread and returns without waiting for the first command. True means that
// the start was signalled, not that the receiver accepted it; a refusal is told later by run.
bool PollScanner::startScan(int scanMode)
{
    // A thread that has ended (shut down, or after a fatal failure) runs no more scans.
    if (!isAlive() || !isRunning()) {
        return false;
    }
    {
        std::lock_guard<ScanLock> guard(startLock_);
        // A scan still under way (one whose stop has not ended it yet) is never taken for the new one: the
        // caller waits for it to end (stopScan) or says that the start could not be made.
        if (isScanning()) {
            return false;
        }
        // Cleared before the start is signalled: the idle signal of the previous scan would
        // otherwise let the next stopScan return at once while the new scan runs.
        idleEvent_.reset();
        abort_.exchange(0);
        setScanMode(scanMode);
        setRunMode(RUN_NONE);
        // Set here and not left to run, so that isScanning already answers true when this method
        // returns, even if the thread has not woken yet.
        busy_.exchange(1);
        startEvent_.set();
    }
    Thread::yield();
    return true;
}

// Asks the scan to end and waits for it. The loop sees abort_ only between batches, so a request
// on the wire delays the end until it is answered. Call it from another thread than the scanner's
// own, which is the one that sends the idle signal. False means the time ran out with the scan
// still under way.
bool PollScanner::stopScan(int timeoutMs)
{
    if (!isScanning()) {
        return true;
    }
    interrupt();
    abort_.exchange(1);
    Thread::yield();
    return waitForScanEnd(timeoutMs);
}

// Waits in two parts, so that a scan that ends soon causes no notice. The first part is silent and
// lasts WAIT_TOLD_AFTER_MS at most; the second shows the waiting text and takes the rest of the
// time, or has no limit when timeoutMs is negative.
bool PollScanner::waitForScanEnd(int timeoutMs)
{
    const int first = timeoutMs < 0 ? WAIT_TOLD_AFTER_MS : std::min(timeoutMs, WAIT_TOLD_AFTER_MS);
    if (idleEvent_.wait(first) == Waitable::WAIT_SIGNALLED) {
        return true;
    }
    // The silent part has used up the whole time. A scan that ended just after the wait gave up
    // still counts as ended, which noteWaitRanOut reports with false.
    if (timeoutMs >= 0 && timeoutMs <= first) {
        return !noteWaitRanOut();
    }
    // The receiver has not answered the scan's last request yet: the window waits, and says why.
    QTXMngr* p_mngr = QTXMngr::getInstance();
    p_mngr->tellWait(WAITING_TEXT, true);
    const bool ended =
        idleEvent_.wait(timeoutMs < 0 ? timeoutMs : timeoutMs - first) == Waitable::WAIT_SIGNALLED ||
        !noteWaitRanOut();
    const char* ranOut = p_mngr->isClosing() ? CLOSING_TEXT : NOT_ANSWERED_TEXT;
    p_mngr->tellWait(ended ? std::string() : std::string(ranOut), false);
    return ended;
}

// Settles the race between a wait that times out and a scan that ends. scanComplete clears busy_
// and reads leaveOwed_ under this same lock, so either the scan is found ended here, or the mark
// is set in time for scanComplete to post UWM_SCAN_LEFT. Returns true when the scan is still under
// way.
bool PollScanner::noteWaitRanOut()
{
    std::lock_guard<ScanLock> guard(startLock_);
    if (busy_.load() == 0) {
        return false;
    }
    leaveOwed_ = true;
    return true;
}

// The thread's body; one pass of the loop is one scan. A scan that returns true ended normally or
// by a stop. A false return or an exception other than NAKExc ends the thread, while a NAKExc, the
// host's refusal, leaves it waiting for the next start.
void PollScanner::run()
{
    traceFormat("%s --> Started\n", getName());
    bool firstRefusal = true;
    while (isRunning()) {
        {
            // startScan sets busy_ and the event under this lock. A start that has already come
            // therefore keeps busy_ at 1, and the flag is cleared only when none is pending.
            std::lock_guard<ScanLock> guard(startLock_);
            if (startEvent_.wait(0) != Waitable::WAIT_SIGNALLED) {
                busy_.exchange(0);
            }
        }
        traceFormat("PollScanner::run() - sleeping...\n");
        startEvent_.wait(Waitable::INFINITE_WAIT);
        // shutdown signals the start event just to wake the thread, so a wake-up is not yet a
        // start.
        if (!isRunning()) {
            break;
        }
        startEvent_.reset();
        busy_.exchange(1);
        uint8_t errorCode = e_mcerrSuccess;
        bool success = false;
        bool fatal = false;
        const int mode = getScanMode();
        // Read once per scan: the same number goes to the analyzer and into the UWM_SCAN_ENDED and
        // UWM_SCAN_LEFT messages, which lets their handler tell one scan from the next.
        run_ = nextRun_.load();
        p_analyzer_->setRun(run_);
        forgetDrops();
        // Left set from the last scan, this flag would make checkConfigChanged return early and
        // miss a change during this one.
        endedByChange_ = false;
        try {
            resetLastArcId();
            QTXMngr::getInstance()->refreshAutoSave();
            switch (mode) {
            case e_smodeFree:
                traceFormat("PollScanner::run() - standard mode begin\n");
                success = scanFreeRun();
                traceFormat("PollScanner::run() - standard mode end (%d)\n", success ? 1 : 0);
                break;
            case e_smodeTrigger:
                success = scanTriggered();
                break;
            case e_smodeSweep:
                traceFormat("PollScanner::run() - sweep mode begin\n");
                success = scanSweep();
                traceFormat("PollScanner::run() - sweep mode end (%d)\n", success ? 1 : 0);
                break;
            case e_smodeTd:
                traceFormat("PollScanner::run() - time domain mode begin\n");
                success = scanTd();
                traceFormat("PollScanner::run() - time domain mode end (%d)\n", success ? 1 : 0);
                break;
            default:
                success = false;
                break;
            }
            // The scans return true for a user's stop as well, so false can only mean failure and
            // is handled like a lost connection.
            fatal = !success;
        } catch (const LocalNAKExc& e) {
            // The handlers go from the narrowest type to the widest. LocalNAKExc is a NAKExc, so
            // with the two swapped a closed link would be taken for a refusal and the thread would
            // go on.
            fatal = true;
            traceFormat("PollScanner--> LocalNAKExc caught! Msg: %s; error code=%d\n", e.getMessage(),
                        e.getErrorCode());
        } catch (const NAKExc& e) {
            errorCode = e.getErrorCode();
            fatal = false;
            success = false;
            traceFormat("PollScanner--> NAKExc caught! Msg: %s; error code=%d\n", e.getMessage(),
                        e.getErrorCode());
        } catch (const Exc& e) {
            fatal = true;
            traceFormat("PollScanner--> Exc caught! Msg: %s\n", e.getMessage());
        } catch (...) {
            fatal = true;
            traceFormat("PollScanner--> Unknown Exc caught!\n");
        }
        if (!success) {
            // Ended without the user's stop: the capture stops in its document first, so that the sheet or
            // the message that follows finds it idle.
            if (abort_.load() == 0)
                postScanEnded();
            if (fatal) {
                // Ends the loop after the scanComplete below; from then on startScan returns
                // false.
                setRunning(false);
                // A connection the user closed is no loss to tell.
                if (!isUserClose()) {
                    getNotifier().postWarning(IDS_CONNECTION_LOST);
                }
            } else if (errorCode == e_mcerrSuccess) {
                getNotifier().postWarning(IDS_CONNECTION_LOST);
            } else if (firstRefusal) {
                // The first refusal in the thread's life sends the options command of the mode
                // that ran, with free-running and triggered scans sharing one; later refusals post
                // the error code instead.
                const unsigned command = mode == e_smodeSweep ? ID_MODE_SP_OPTIONS
                                         : mode == e_smodeTd  ? ID_MODE_TD_OPTIONS
                                                              : ID_MODE_TRK_OPTIONS;
                getNotifier().postMessage(WM_COMMAND, command, 0);
                firstRefusal = false;
            } else {
                getNotifier().postCommError(errorCode);
            }
        }
        scanComplete();
    }
    // Needed for the way out at the start wait, which skips the call inside the loop. After a
    // failed scan this is a second call; it reports no drops again, because droppedTold_ is set or
    // there was nothing to tell.
    scanComplete();
    traceFormat("%s --> Stopped gracefully.\n", getName());
}

// Ends a scan in a fixed order: the analyzer finishes, the drops are reported, and only then is
// busy_ cleared and idle signalled. A stopScan returns on that signal and its caller may start the
// next scan at once, so nothing of this scan may come after it.
void PollScanner::scanComplete()
{
    if (abort_.load() != 0) {
        // A tracking capture's datasets read from the receiver are the capture's: the analyzer hands them over
        // before the document hears that the scan stopped, so that the stop's save writes them.
        const int mode = getScanMode();
        p_analyzer_->stopAndWait(2000, mode != e_smodeFree && mode != e_smodeTrigger);
        traceFormat("PollScanner::scanComplete() - abort\n");
    } else {
        // A scan that ended by itself waits for the analyzer without limit. The stopped one above
        // is bounded, as a stopScan may be waiting for the idle signal meanwhile.
        p_analyzer_->stopAndWait(Waitable::INFINITE_WAIT, false);
        traceFormat("PollScanner::scanComplete() - idle\n");
    }
    reportDropped();
    {
        std::lock_guard<ScanLock> guard(startLock_);
        busy_.exchange(0);
        // A stop whose wait ran out (the window went on saying what it waits for) learns that the scan has
        // ended, before a start that follows it can say anything.
        if (leaveOwed_) {
            leaveOwed_ = false;
            getNotifier().postMessage(UWM_SCAN_LEFT, static_cast<WPARAM>(run_), 0);
        }
        // Set while the lock is held: startScan resets the event under the same lock, so this
        // signal cannot arrive after a new start and pass for that scan's end.
        idleEvent_.set();
    }
    Thread::yield();
}

// Counts lost datasets from gaps in their sequence numbers: after 7, an 11 means 11 - 7 - 1 = 3
// were dropped. A 0 on either side gives nothing to compare, and a new trigger id or a number that
// goes back begins a new series without counting.
void PollScanner::checkSequence()
{
    const StdHeader* p_hdr = p_stdData_->getHeaderPtr();
    // The number is split over two words: low 2 and high 1 give 65538.
    const uint32_t seq =
        p_hdr->words[WORD_SEQ_LOW] | (static_cast<uint32_t>(p_hdr->words[WORD_SEQ_HIGH]) << 16);
    const int event = p_hdr->words[WORD_TRIGGER_ID];
    if (seq != 0 && lastSeq_ != 0 && event == lastSeqEvent_ && seq > lastSeq_ + 1) {
        dropped_.fetch_add(seq - lastSeq_ - 1);
        publishDrops();
    }
    lastSeq_ = seq;
    lastSeqEvent_ = event;
}

// Clearing the warning after reading it makes a later call report only a new overflow. If either
// step throws an Exc, the answer is no overflow and the scan goes on.
bool PollScanner::readOverflow()
{
    try {
        if ((p_supervisor_->readWarning() & WARNING_OVERFLOW) == 0) {
            return false;
        }
        p_supervisor_->clearWarning(static_cast<uint8_t>(WARNING_OVERFLOW));
        return true;
    } catch (const Exc& e) {
        traceFormat("%s --> Warning word not read: %s\n", getName(), e.getMessage());
        return false;
    }
}

// Asks the receiver's status directly, because the mark of a changed configuration otherwise
// arrives only with datasets, and none may be coming. Polls call it often and TAKEOVER_CHECK_MS
// limits the requests; now skips that interval. A failed read is traced and the check waits for
// the next turn.
void PollScanner::checkTakenOver(HRTimer& timer, int datasets, bool now)
{
    if ((!now && timer.elapsedMs() < TAKEOVER_CHECK_MS) || abort_.load() != 0) {
        return;
    }
    timer.start();
    uint32_t status = 0;
    try {
        status = p_supervisor_->getStatus();
    } catch (const Exc& e) {
        traceFormat("%s --> Status not read: %s\n", getName(), e.getMessage());
        return;
    }
    // A status without the mark shows that any mark from before the scan is gone, so the next one
    // seen is a new change.
    if ((status & STATUS_CFG_CHANGED) == 0) {
        oldMark_ = false;
    } else if (!markMayBeOld(datasets)) {
        checkConfigChanged(STATUS_CFG_CHANGED);
    }
}

// Assumes an old mark until the status denies it. If the read throws, oldMark_ stays true, so a
// mark left by an earlier change is not mistaken at once for a takeover of this scan.
void PollScanner::noteMarkAtStart()
{
    oldMark_ = true;
    try {
        oldMark_ = (p_supervisor_->getStatus() & STATUS_CFG_CHANGED) != 0;
    } catch (const Exc& e) {
        traceFormat("%s --> Status not read: %s\n", getName(), e.getMessage());
    }
}

void PollScanner::checkOverflow()
{
    // readOverflow stands first so that the receiver's warning is cleared on each check, even when
    // this capture's overflow is already known.
    if (readOverflow() && !overflowSeen_) {
        overflowSeen_ = true;
        publishDrops();
    }
}

void PollScanner::forgetDrops()
{
    dropped_.store(0);
    overflowSeen_ = false;
    droppedTold_ = false;
    // With 0 here checkSequence skips the first dataset, whose number would otherwise be compared
    // with the last one of the previous capture.
    lastSeq_ = 0;
    publishDrops();
}

void PollScanner::postScanEnded()
{
    getNotifier().postMessage(UWM_SCAN_ENDED, static_cast<WPARAM>(run_), 0);
}

void PollScanner::publishDrops()
{
    QTXMngr::getInstance()->setReceiverDrops(dropped_.load(), overflowSeen_);
}

// Speaks once per capture at most. An overflow warning says that datasets were lost but not how
// many, so with no gap counted the text gives no number, and with a count of 3 and an overflow it
// reads "at least 3 datasets".
void PollScanner::reportDropped()
{
    const uint64_t n = dropped_.load();
    if (droppedTold_ || (n == 0 && !overflowSeen_)) {
        return;
    }
    droppedTold_ = true;
    char text[160];
    if (n == 0) {
        std::snprintf(text, sizeof(text),
                      "The receiver dropped datasets of this capture before they were read.");
    } else {
        std::snprintf(text, sizeof(text),
                      "The receiver dropped %s%llu dataset%s of this capture before they were read.",
                      overflowSeen_ ? "at least " : "", static_cast<unsigned long long>(n),
                      n == 1 ? "" : "s");
    }
    traceFormat("%s --> %s\n", getName(), text);
    QTXMngr::getInstance()->postStatusText(text);
}

// Returns how many datasets of numRecords records fit into one reply. A buffer of 1000 bytes and 4
// records give (1000 - 11) / (58 + 104) = 6. A result of 0 means that not even one fits, and the
// scans then send no dataset request.
int PollScanner::datasetsPerRequest(int recvBufSize, int numRecords)
{
    if (numRecords <= 0) {
        return 0;
    }
    const int n = (recvBufSize - BATCH_REPLY_OVERHEAD) / (STD_PACKET_HEADER + STD_PACKET_RECORD * numRecords);
    return std::clamp(n, 0, MAX_PER_REQUEST);
}

void PollScanner::setReportPeriod(int pollPeriodMs)
{
    // Makes reports about one second apart: a 100 ms period gives 10 polls per report. A period
    // above 1000 ms, or none, gives 0, and then each reportStatus call reports.
    pollsPerReport_ = pollPeriodMs > 0 ? 1000 / pollPeriodMs : 0;
    pollsSinceReport_ = 0;
    lastReported_ = 0;
    pendingBits_ = 0;
}

// Collects status bits until a report is due, by count or by final, and posts only when the
// collected set differs from the last one reported, so a lasting alert is not repeated. The
// caller's bits are cleared only on a report; merging them again before that changes nothing,
// because they are OR-ed.
void PollScanner::reportStatus(int& statusBits, const MCT_Timestamp& stamp, bool final)
{
    pendingBits_ |= statusBits;
    if (!final) {
        ++pollsSinceReport_;
        if (pollsSinceReport_ >= pollsPerReport_) {
            final = true;
        }
    }
    if (final) {
        if (pendingBits_ != lastReported_) {
            lastReported_ = pendingBits_;
            setAlertStatus(pendingBits_, stamp);
            getNotifier().postMessage(UWM_UPDATE_ALERTS, 0, 0);
        }
        pendingBits_ = 0;
        pollsSinceReport_ = 0;
        statusBits = 0;
    }
}

// Ends the capture when the configuration-changed bit is set, and tells the user once even if more
// marked datasets follow. Since the scan then ends through abort_, run posts no scan-ended message
// for it, and this method has to.
void PollScanner::checkConfigChanged(uint32_t accumulated)
{
    if ((accumulated & STATUS_CFG_CHANGED) != 0) {
        if (endedByChange_) {
            return;
        }
        endedByChange_ = true;
        abort_.exchange(1);
        // The alerts list keeps the stop too (its configuration-changed alert), beside the alerts reported
        // so far.
        int bits = 0;
        MCT_Timestamp stamp{};
        getAlertStatus(bits, stamp);
        setAlertStatus(bits | static_cast<int>(STATUS_CFG_CHANGED), getTimestampNow());
        getNotifier().postMessage(UWM_UPDATE_ALERTS, 0, 0);
        postScanEnded();
        getNotifier().postStoppedWarning(IDS_CFG_CHANGED);
    }
}

// Fills in one dataset's times and takes its status into account; returns whether a transient is
// waiting. The accumulate call inside can end the capture, so the caller must test endedByChange_
// before it uses the dataset.
bool PollScanner::stampTrackingDataset(TimeVal& previous)
{
    const uint32_t status = p_stdData_->getStatus();
    accumulate(&status);
    const TimeVal t = p_stdData_->getTimeVal();
    // The first dataset has no predecessor and gets 0. The same happens after a triggered scan
    // sets datasetIndex_ back to 0 for a new file.
    const uint32_t interval = datasetIndex_ > 0 ? elapsedUs32(t, previous) : 0;
    p_stdData_->setTimestamp(timeValToTimestamp(t));
    // The interval word carries microseconds.
    p_stdData_->setElapsedMs(interval);
    previous = t;
    return (status & STATUS_TRANSIENT_WAITING) != 0;
}

// While datasetIndex_ is below STATUS_TEST_FROM, the newest status replaces the collected bits and
// nothing is tested, so a mark on the earliest datasets does not end the capture at once. After
// that the bits add up and a change mark ends it. Null stands for a poll that brought no dataset.
void PollScanner::accumulate(const uint32_t* p_status)
{
    if (p_status != nullptr) {
        accumulated_ |= *p_status;
    }
    if (datasetIndex_ < STATUS_TEST_FROM) {
        accumulated_ = p_status != nullptr ? *p_status : 0;
    } else {
        checkConfigChanged(accumulated_);
    }
}

bool PollScanner::reloadCfgFromHost()
{
    StdCfgObj& cfg = p_ccStdTrk_->getCfg();
    // The defaults come first, so a field that the read does not fill holds its default and not a
    // value from an earlier scan.
    cfg.setDefaults();
    p_ccStdTrk_->getObjCopy();
    p_analyzer_->setStdCfg(cfg);
    restoreAvgExCfg();
    restoreArcCfg();
    return true;
}

bool PollScanner::storeCfgOnHost()
{
    p_ccStdTrk_->setObjCopy();
    // Follows the first send, so that what the host keeps as defaults is the configuration it has
    // just been given.
    p_ccStdTrk_->saveAsDefaults();
    saveAvgExCfg();
    p_ccStdTrk_->setObjCopy();
    saveArcCfg();
    return true;
}

void PollScanner::syncStdCfg()
{
    if (isReadOnlyScan()) {
        const bool reloaded = reloadCfgFromHost();
        setStdCfgRefreshed(reloaded);
        if (reloaded) {
            if (AcqDocument* p_doc = p_analyzer_->getDoc()) {
                p_doc->postEvent(DN_SCANNER_NOTICE);
            }
        }
    }
    setStdCfgRefreshed(storeCfgOnHost());
}

void PollScanner::failIfLinkLost()
{
    // The tracking batch reads report a lost link only by their code: without this check a free run
    // would poll a dead link for ever.
    QTXCInt* p_link = p_client_ != nullptr ? p_client_->getCInt() : nullptr;
    CommRsc* p_rsc = p_link != nullptr ? p_link->getCommRsc() : nullptr;
    // A missing client, link or CommRsc counts as lost too. scanFreeRun turns this exception into
    // a false return and scanTriggered lets it through; run ends the thread either way.
    if (p_rsc == nullptr || !p_rsc->isListening()) {
        throw LocalNAKExc(0);
    }
}

void PollScanner::pollRates(int& pollMs, int& analyzerRate)
{
    FreeRunOpts opts;
    const int rate = opts.getDisplayDataRate();
    if (rate <= 0) {
        // No busy loop: a rate the options do not bound polls at the receiver's minimum.
        const int floor = std::max(QTXMngr::getInstance()->getReceiverLimits()->minDisplayDataRate, 1);
        pollMs = floor;
        analyzerRate = floor;
    } else {
        // However slow the display is set, the receiver is asked at least every MAX_POLL_MS so
        // that its queue is emptied; only the analyzer keeps the longer value.
        pollMs = std::min(rate, MAX_POLL_MS);
        analyzerRate = rate;
    }
}

bool PollScanner::scanFreeRun()
{
    try {
        syncStdCfg();
        p_daq_->setActiveDataInst(DAQ_TRACKING);
        disableFirstThreshold();
        StdCfgObj& cfg = p_ccStdTrk_->getCfg();
        // Read after syncStdCfg, which may load another record count from the host. The pool's
        // record size and the number of datasets per request both depend on it.
        const int n = cfg.getNumRecords();
        pool_.setRecordSize(StdDataset::calcSize(n));
        const int perRequest = datasetsPerRequest(p_daqStdTrk_->getRxBufSize(), n);
        p_supervisor_->start(RUN_TRACKING);
        setRunMode(RUN_TRACKING);
        noteMarkAtStart();
        accumulated_ = 0;
        datasetIndex_ = 0;
        HRTimer noData;
        noData.start();
        HRTimer takeoverTimer;
        takeoverTimer.start();
        bool waitingShown = false;
        int pollMs = 0;
        int analyzerRate = 0;
        pollRates(pollMs, analyzerRate);
        p_analyzer_->setRates(n, analyzerRate);
        TimeVal previous{};
        setReportPeriod(pollMs);
        traceFormat("%s --> Poll rate: %d\n", getName(), pollMs);
        while (abort_.load() == 0 && isRunning()) {
            pool_.clear();
            int count = 0;
            // With perRequest 0 nothing is sent and r becomes 0, which is not the success code, so
            // the poll goes to the last branch and its link check.
            const uint8_t r = perRequest > 0
                                  ? p_daqStdTrk_->getDatasets(&pool_, p_stdData_, &count, perRequest)
                                  : static_cast<uint8_t>(0);
            if (r == e_mcerrSuccess && count > 0) {
                // Restarts the clock of the waiting notice, which therefore appears only after
                // NO_DATA_MS without a single dataset.
                noData.start();
                getNotifier().postMessage(UWM_HIDE_WAITING_SIGNALS, 0, 0);
                waitingShown = false;
                bool transientSeen = false;
                // A batch the receiver handed over is the capture's, whole: a stop that came while it was on its
                // way, or the shutdown of a lost link, ends the capture after it.
                while (pool_.get(p_stdData_)) {
                    const bool transient = stampTrackingDataset(previous);
                    // The dataset that ended the capture and those behind it in the batch are not
                    // given to the analyzer.
                    if (endedByChange_) {
                        break;
                    }
                    transientSeen = transientSeen || transient;
                    checkSequence();
                    p_analyzer_->addStdDataset(*p_stdData_);
                    if (datasetIndex_ < STATUS_COUNT_LIMIT) {
                        ++datasetIndex_;
                    }
                }
                // Handled once per batch, after its datasets are with the analyzer, however many
                // of them carried the transient bit.
                if (transientSeen && abort_.load() == 0) {
                    transientDetected();
                }
                p_analyzer_->signalData();
            } else if (r == e_mcerrSuccess) {
                // waitingShown keeps the notice to one message per gap, though the loop passes
                // here on each empty poll.
                if (!waitingShown && noData.elapsedMs() > NO_DATA_MS) {
                    getNotifier().postMessage(UWM_SHOW_WAITING_SIGNALS, 0, 0);
                    waitingShown = true;
                }
                checkTakenOver(takeoverTimer, datasetIndex_);
            } else {
                failIfLinkLost();
                // The link still listens, so the failed poll does not end the scan; the next round
                // simply asks again.
                accumulate(nullptr);
            }
            Thread::yield();
            const bool full = r == e_mcerrSuccess && isFullBatch(count, perRequest);
            if (abort_.load() == 0 && !full) {
                sleepPollPeriod(pollMs);
            }
        }
        getNotifier().postMessage(UWM_HIDE_WAITING_SIGNALS, 0, 0);
        return true;
    } catch (const LocalNAKExc&) {
        // False is enough here, as run ends the thread for it just as for the exception. Only a
        // NAKExc has to travel on, because run needs its type and code.
        getNotifier().postMessage(UWM_HIDE_WAITING_SIGNALS, 0, 0);
        return false;
    } catch (const NAKExc&) {
        // A refused configuration: the run loop asks the user to edit it, as in the other scans.
        getNotifier().postMessage(UWM_HIDE_WAITING_SIGNALS, 0, 0);
        throw;
    } catch (...) {
        getNotifier().postMessage(UWM_HIDE_WAITING_SIGNALS, 0, 0);
        return false;
    }
}

// Reads tracking datasets as trigger events. trigState becomes 1 with an event's first batch and
// returns to 0 when ten empty polls have gathered and the threshold trigger reports state 0.
// Unlike scanFreeRun it catches nothing, so its failures reach run as exceptions.
bool PollScanner::scanTriggered()
{
    syncStdCfg();
    p_daq_->setActiveDataInst(DAQ_TRACKING);
    StdCfgObj& cfg = p_ccStdTrk_->getCfg();
    const int n = cfg.getNumRecords();
    pool_.setRecordSize(StdDataset::calcSize(n));
    const int perRequest = datasetsPerRequest(p_daqStdTrk_->getRxBufSize(), n);
    setupTriggers();
    if (!isReadOnlyScan()) {
        p_supervisor_->start(RUN_TRACKING);
    }
    setRunMode(RUN_TRACKING);
    noteMarkAtStart();
    // An overflow before this capture is not this capture's.
    readOverflow();
    HRTimer overflowTimer;
    overflowTimer.start();
    HRTimer takeoverTimer;
    takeoverTimer.start();
    int trigState = 0;
    const uint32_t aboveLimit = getAboveThreshMs();
    HRTimer trigTimer;
    CCThresholdTrigger* p_thresh = getCCThreshold(0);
    TriggerInfo& info = trigAttr().info;
    std::fill(info.p_description, info.p_description + info.size, '\0');
    HRTimer scanTimer;
    scanTimer.start();
    accumulated_ = 0;
    datasetIndex_ = 0;
    int idlePolls = 0;
    int lastId = 0;  // the trigger id of the last dataset read in this event; 0 before the first
    int lastStep = 0;
    bool stepChanged = false;
    int pollMs = 0;
    int analyzerRate = 0;
    pollRates(pollMs, analyzerRate);
    p_analyzer_->setRates(n, analyzerRate);
    SaveFileOpts files;
    // Loaded once per scan, so a change of the file options takes effect with the next start.
    files.load();
    const bool separate = files.isTriggersToSeparateFiles();
    TimeVal previous{};
    setReportPeriod(pollMs);
    traceFormat("%s --> Poll rate: %d.\n", getName(), pollMs);
    while (abort_.load() == 0 && isRunning()) {
        pool_.clear();
        int count = 0;
        const uint8_t r = perRequest > 0
                              ? p_daqStdTrk_->getTrigDatasets(&pool_, p_stdData_, &count, perRequest)
                              : static_cast<uint8_t>(0);
        if (r == e_mcerrSuccess && count > 0) {
            if (trigState == 0) {
                trigState = 1;
                // The whole buffer is cleared first, so that a shorter description leaves no tail
                // of the previous one.
                std::fill(info.p_description, info.p_description + info.size, '\0');
                p_thresh->getDescription(info.p_description, info.size);
                p_analyzer_->showTriggerWait(1, true);
                p_analyzer_->triggerBegin(info.p_description);
                // The above-threshold time is measured from the first batch read here, not from
                // the moment the receiver triggered.
                trigTimer.start();
            }
            bool transientSeen = false;
            // A batch the receiver handed over is the capture's, whole (see scanFreeRun).
            while (pool_.get(p_stdData_)) {
                const bool transient = stampTrackingDataset(previous);
                if (endedByChange_) {
                    break;
                }
                transientSeen = transientSeen || transient;
                checkSequence();
                const int id = p_stdData_->getHeaderPtr()->words[WORD_TRIGGER_ID];
                // Id 0 names no event. A change from 3 to 4 means that event 4 began before the
                // idle check below could see the end of 3; the first id after 0 is only
                // remembered.
                if (id != 0 && id != lastId) {
                    if (lastId != 0) {
                        // Another event began while one ran: it begins with its own description, and the
                        // above-threshold time is each event's own.
                        std::fill(info.p_description, info.p_description + info.size, '\0');
                        p_thresh->getDescription(info.p_description, info.size);
                        p_analyzer_->noteTriggerText(id, info.p_description);
                        trigTimer.start();
                    }
                    lastId = id;
                }
                const int step = p_stdData_->getStep();
                // Step 0 is no change in itself but is remembered, so the steps 2, 0, 2 count as a
                // change at both 2s.
                if (step != lastStep && step != 0) {
                    stepChanged = true;
                }
                lastStep = step;
                p_analyzer_->addStdDataset(*p_stdData_);
                if (datasetIndex_ < STATUS_COUNT_LIMIT) {
                    ++datasetIndex_;
                }
            }
            if (transientSeen && abort_.load() == 0) {
                transientDetected();
            }
            // After a step change the signal is held back until the new description has been added
            // below, so that the analyzer has the text when it is told of the datasets.
            if (!stepChanged) {
                p_analyzer_->signalData();
            }
            Thread::yield();
            idlePolls = 0;
        } else if (r != e_mcerrSuccess) {
            failIfLinkLost();
        } else {
            checkTakenOver(takeoverTimer, datasetIndex_);
            // An empty poll may be just a pause between batches, so the trigger's state is
            // requested only at the tenth; a batch in between starts the count again.
            if (abort_.load() == 0 && ++idlePolls >= 10) {
                const uint8_t s = p_thresh->getState();
                traceFormat("%u: Get state; old=%d, new=%d\n", static_cast<unsigned>(scanTimer.elapsedMs()),
                            trigState, s);
                if (s == 0) {
                    if (trigState != 0) {
                        if (p_analyzer_->triggerEnd(false, true)) {
                            if (separate) {
                                // With separate files the next dataset opens a new series: its
                                // interval becomes 0, and accumulate leaves the first ones
                                // untested again.
                                datasetIndex_ = 0;
                            }
                            saveArcCfg();
                        }
                    } else {
                        p_analyzer_->showTriggerWait(0, true);
                    }
                    trigState = 0;
                    // Without this the next event's id would look like an event that began while
                    // this one was still running.
                    lastId = 0;
                }
                accumulate(nullptr);
                idlePolls = 0;
            }
        }
        if (overflowTimer.elapsedMs() >= OVERFLOW_CHECK_MS) {
            checkOverflow();
            overflowTimer.start();
        }
        // Done after the batch, so that one description request serves however many step changes
        // the batch held.
        if (abort_.load() == 0 && stepChanged) {
            stepChanged = false;
            std::fill(info.p_description, info.p_description + info.size, '\0');
            p_thresh->getDescription(info.p_description, info.size);
            p_analyzer_->addTriggerInfo(info);
            p_analyzer_->signalData();
            traceFormat("%u: Get info\n", static_cast<unsigned>(scanTimer.elapsedMs()));
        }
        // The event has stayed above the threshold for longer than allowed. With automatic reset
        // it is closed, the clock restarts and reading goes on with trigState still 1; without it
        // the event is closed and the capture ends.
        if (abort_.load() == 0 && trigState != 0 && trigTimer.elapsedMs() > aboveLimit) {
            if (p_analyzer_->isAutoResetTrigger()) {
                trigTimer.start();
                if (p_analyzer_->triggerEnd(false, false)) {
                    if (separate) {
                        datasetIndex_ = 0;
                    }
                    saveArcCfg();
                }
            } else {
                if (p_analyzer_->triggerEnd(true, true)) {
                    if (separate) {
                        datasetIndex_ = 0;
                    }
                    saveArcCfg();
                }
                // Uses the same flag as a user's stop, so scanComplete takes its bounded path and
                // run reports no failure.
                abort_.exchange(1);
            }
        }
        if (abort_.load() == 0 && !(r == e_mcerrSuccess && isFullBatch(count, perRequest))) {
            sleepPollPeriod(pollMs);
        }
    }
    // An overflow since the last check, a busy stretch just before the stop, is this capture's too.
    if (isRunning()) {
        checkOverflow();
    }
    return true;
}

// The common loop of sweep and time domain scans; a capture is blocksPerCapture segments. Ds
// selects the classes at compile time while the sweep argument selects steps inside the loop, so
// the two must agree. Failures are not caught here and go to run.
template <class Ds, class Daq>
bool PollScanner::scanSegments(bool sweep)
{
    // The receiver is stopped before a new configuration goes out, and started again only when the
    // data instance and the pool's record size match it.
    p_supervisor_->stop();
    int blocksPerCapture = 0;
    Ds* p_data = nullptr;
    Daq* p_daqCls = nullptr;
    bool cont = false;
    if constexpr (std::is_same_v<Ds, SweepDataset>) {
        SweepCfgObj& cfg = p_ccSweep_->getCfg();
        p_ccSweep_->setObjCopy();
        saveArcCfg();
        p_daq_->setActiveDataInst(DAQ_SWEEP);
        blocksPerCapture = cfg.getNumSegments();
        pool_.setRecordSize(SweepDataset::calcSize(cfg.getSegmentSize()));
        p_analyzer_->resetSweepTimer();
        p_supervisor_->start(RUN_SWEEP);
        setRunMode(RUN_SWEEP);
        p_data = p_sweepData_;
        p_daqCls = p_daqSweep_;
        cont = cfg.isCont();
    } else {
        TdCfgObj& cfg = p_ccTd_->getCfg();
        p_ccTd_->setObjCopy();
        p_daq_->setActiveDataInst(DAQ_TD);
        blocksPerCapture = cfg.getNumSegments();
        pool_.setRecordSize(TdDataset::calcSize(cfg.getSegmentSize()));
        p_analyzer_->resetTdTimer();
        p_supervisor_->start(RUN_TD);
        setRunMode(RUN_TD);
        p_data = p_tdData_;
        p_daqCls = p_daqTd_;
        cont = cfg.isCont();
    }
    noteMarkAtStart();
    int seen = 0;  // the scan's datasets so far, counted up to the grace
    int accumulated = 0;
    MCT_Timestamp lastStamp{};
    setReportPeriod(SEGMENT_POLL_MS);
    int received = 0;
    HRTimer takeoverTimer;
    takeoverTimer.start();
    while (abort_.load() == 0 && isRunning()) {
        pool_.clear();
        bool complete = false;
        bool transientSeen = false;
        // Five segments are asked for as 2, 2 and 1. After that wanted is 0, no request is sent,
        // and a capture that does not repeat idles here until it is stopped.
        const int wanted = std::min(2, blocksPerCapture - received);
        if (wanted > 0) {
            p_daqCls->getDatasets(&pool_, p_data, wanted);
        }
        int taken = 0;
        // The segments the receiver handed over are the capture's, whole: a stop (the program's close) that
        // came while they were on their way ends the capture after them, so that a sweep they complete is
        // stored before the stop's save.
        while (pool_.get(p_data)) {
            ++taken;
            uint32_t status = p_data->getStatus();
            if ((status & STATUS_CFG_CHANGED) == 0) {
                oldMark_ = false;
            } else if (!markMayBeOld(seen)) {
                // Measured after another client's change: the capture ends before it.
                checkConfigChanged(STATUS_CFG_CHANGED);
                break;
            } else {
                // The mark of a change before this scan's start: no news, and no alert.
                status &= ~STATUS_CFG_CHANGED;
            }
            // Raised after the test above, so markMayBeOld gets the number of datasets before this
            // one; capped, as counts beyond the grace make no difference.
            seen = std::min(seen + 1, STATUS_GRACE_DATASETS);
            // Segments are stamped with the time they are taken here, while tracking datasets keep
            // the time they carry.
            const MCT_Timestamp t = getTimestampNow();
            p_data->setTimestamp(t);
            if constexpr (std::is_same_v<Ds, SweepDataset>) {
                complete = p_analyzer_->addSweepDataset(*p_data);
            } else {
                complete = p_analyzer_->addTdDataset(*p_data);
            }
            ++received;
            if (sweep && (status & STATUS_TRANSIENT_WAITING) != 0) {
                transientSeen = true;
            }
            accumulated |= static_cast<int>(status);
            lastStamp = t;
            if (!sweep && complete) {
                break;
            }
        }
        if (transientSeen) {
            // Only a sweep can set transientSeen. One with several segments that is not complete
            // yet has its own handler.
            if (!complete && blocksPerCapture > 1) {
                transientDetectedInSweep();
            } else {
                transientDetected();
            }
        }
        // Segments carry the status with them, so it is requested separately only when none came.
        if (taken == 0) {
            checkTakenOver(takeoverTimer, seen);
        }
        Thread::yield();
        if (abort_.load() == 0 && !isFullBatch(taken, wanted)) {
            sleepPollPeriod(SEGMENT_POLL_MS);
        }
        // An ending scan reports at once, since the bits still collected would have no later poll
        // to report them.
        reportStatus(accumulated, lastStamp, abort_.load() != 0);
        if (cont && complete && abort_.load() == 0 && isRunning()) {
            // The next capture's start would take the receiver back from a client that took it over.
            checkTakenOver(takeoverTimer, seen, true);
        }
        if (cont && complete && abort_.load() == 0 && isRunning()) {
            // Without this reset wanted would stay 0 and the restarted receiver would never be
            // asked for a segment.
            received = 0;
            if (sweep) {
                p_analyzer_->resetSweepTimer();
                p_supervisor_->start(RUN_SWEEP);
            } else {
                p_analyzer_->resetTdTimer();
                p_supervisor_->start(RUN_TD);
            }
            p_analyzer_->clearData();
        }
    }
    return true;
}

bool PollScanner::scanSweep()
{
    return scanSegments<SweepDataset, CCSweepDAQ>(true);
}

bool PollScanner::scanTd()
{
    // The false turns off the transient handling and selects the time domain restart in the shared
    // loop.
    return scanSegments<TdDataset, CCTdDAQ>(false);
}
