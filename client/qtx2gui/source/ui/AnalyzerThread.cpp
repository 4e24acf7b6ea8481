#include "qtx2gui/source/ui/AnalyzerThread.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/sys/Trace.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdCfgTones.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/graph/QuantityNames.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/ui/AcqDocument.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/UserMessages.h"

namespace {

constexpr int WORK_RECORDS = 255;
constexpr int WAIT_SLICE_MS = 50;

// The three threshold conditions of the wait text are named by the units of voltage, current and
// power.
const char* thresholdConditionName(int cond)
{
    static constexpr int CODES[] = {4, 5, 8};
    return UNIT_NAMES[CODES[cond]];
}

using Guard = std::lock_guard<CriticalSection>;

// What the hand-off reads is changed with both locks: the hand-off lock first, then the analyzer's.
class BothLocks {
public:
    BothLocks(CriticalSection& handOff, CriticalSection& lock) : handOff_(handOff), lock_(lock) {}

private:
    Guard handOff_;
    Guard lock_;
};

}  // namespace

AnalyzerThread::AnalyzerThread(int poolFactor) : Thread("Analyzer"), sweepWork_(300), tdWork_(300)
{
    batch_.reserve(BATCH_DATASETS);
    for (int i = 0; i < BATCH_DATASETS; ++i) {
        batch_.push_back(std::make_unique<StdDataset>(static_cast<uint16_t>(WORK_RECORDS)));
    }
    baseBytes_ = (poolFactor > 0 ? poolFactor : 1) * StdDataset::calcSize(WORK_RECORDS);
    pool_.allocBuffer(baseBytes_);
    work_.p_description = workText_;
    work_.size = DESCRIPTION_SIZE;
}

AnalyzerThread::~AnalyzerThread() = default;

uint32_t AnalyzerThread::tickMs()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void AnalyzerThread::postDoc(uint16_t code)
{
    if (p_doc_ != nullptr) {
        p_doc_->postEvent(code);
    }
}

void AnalyzerThread::resetCounters()
{
    pool_.clear();
    sampleCount_ = 0;
    blockCount_ = 0;
    accepting_ = 1;
    abort_.exchange(0);
    done_.reset();
    transientReported_ = false;
    transientCount_ = 0;
    sweepBroken_ = false;
    lastTick_ = tickMs();
    SaveFileOpts files;
    files.load();
    separateFiles_ = files.isTriggersToSeparateFiles();
}

void AnalyzerThread::setupFreeRun(const FreeRunOpts& opts, AcqDocument* p_doc)
{
    BothLocks guard(handOffLock_, lock_);
    scanMode_ = e_smodeFree;
    freeRunOpts_.copy(opts);
    freeRunOpts_.setAutoResetTrigger(opts.isAutoResetTrigger());
    p_doc_ = p_doc;
}

void AnalyzerThread::setupFreeRunCfg(const FreeRunOpts& opts, StdCfgObj& cfg, AcqDocument* p_doc)
{
    BothLocks guard(handOffLock_, lock_);
    setupFreeRun(opts, p_doc);
    setStdCfg(cfg);
}

void AnalyzerThread::setupTrigger(const TriggerOpts& opts, AcqDocument* p_doc)
{
    BothLocks guard(handOffLock_, lock_);
    scanMode_ = e_smodeTrigger;
    triggerOpts_.copy(opts);
    // The values saved in the registry are the ones in force.
    triggerOpts_.load();
    p_doc_ = p_doc;
    mayEnd_ = true;
    lastStep_ = -1;
    waitTextShown_ = false;
    StepTrigger& step = triggerOpts_.getStepTrigger();
    if (!triggerOpts_.getWaferTrigger().isEnabled() && step.isEnabled() && step.getNumSteps() > 0) {
        lastStep_ = step.getStep(step.getNumSteps() - 1);
        mayEnd_ = false;
    }
    rearmed_ = false;
    lastTriggerId_ = 0;
    work_.state = 0;
    std::memset(workText_, 0, sizeof(workText_));
    infoList_.clear();
    idTexts_.clear();
    eventText_.clear();
}

void AnalyzerThread::setRun(unsigned run)
{
    BothLocks guard(handOffLock_, lock_);
    run_ = run;
    detachedInScan_ = false;
    reachedNoWindow_ = 0;
}

void AnalyzerThread::setupTriggerCfg(const TriggerOpts& opts, StdCfgObj& cfg, AcqDocument* p_doc)
{
    BothLocks guard(handOffLock_, lock_);
    setupTrigger(opts, p_doc);
    setStdCfg(cfg);
}

void AnalyzerThread::setStdCfg(StdCfgObj& cfg)
{
    BothLocks guard(handOffLock_, lock_);
    numFundamentals_ = cfg.getNumFundamentals();
    StdCfgAttr attr{};
    cfg.getAttr(attr);
    useTrackingBuffer();
    pool_.setRecordSize(StdDataset::calcSize(countTones(attr)));
    resetCounters();
}

void AnalyzerThread::setupSweep(SweepCfgObj& cfg, AcqDocument* p_doc)
{
    BothLocks guard(handOffLock_, lock_);
    scanMode_ = e_smodeSweep;
    sweepCfg_.assign(cfg);
    p_doc_ = p_doc;
    resetCounters();
    const uint32_t points = sweepCfg_.getNumSweepPts();
    if (points > SWEEP_MAX_POINTS) {
        traceFormat("Analyzer --> A sweep of %u points is longer than the longest sweep: not held.\n",
                    points);
        segmentsSinceFirst_ = -1;
        useTrackingBuffer();
        pool_.setCapacity(0);
        return;
    }
    sizeSegmentPool(SweepDataset::calcSize(sweepCfg_.getSegmentSize()), sweepCfg_.getNumSegments());
}

void AnalyzerThread::setupTd(TdCfgObj& cfg, AcqDocument* p_doc)
{
    BothLocks guard(handOffLock_, lock_);
    scanMode_ = e_smodeTd;
    tdCfg_.assign(cfg);
    p_doc_ = p_doc;
    resetCounters();
    sizeSegmentPool(TdDataset::calcSize(tdCfg_.getSegmentSize()), tdCfg_.getNumSegments());
}

void AnalyzerThread::useTrackingBuffer()
{
    if (pool_.getBufferSize() != baseBytes_) {
        pool_.freeBuffer();
        pool_.allocBuffer(baseBytes_);
    }
}

void AnalyzerThread::sizeSegmentPool(int recordSize, int segments)
{
    // Every segment of the sweep or record must fit: a full pool would drop the oldest, the start of the
    // sweep. A buffer larger than the tracking one is made for this sweep alone and never zeroed (a slot
    // is read only after an image was written into it), so the longest sweep (14,039 segments, about
    // 85 MB) costs only the pages its segments fill; it goes back when the sweep ends.
    segmentsSinceFirst_ = -1;
    const int64_t need = static_cast<int64_t>(recordSize) * segments;
    if (need <= baseBytes_) {
        useTrackingBuffer();
    } else if (pool_.getBufferSize() != need) {
        pool_.freeBuffer();
    }
    if (!pool_.allocateUntouched(segments, recordSize)) {
        // Without the memory the pool keeps the tracking buffer; a sweep that overflows it is not stored.
        useTrackingBuffer();
        pool_.setRecordSize(recordSize);
    }
    pool_.setCapacity(std::min(segments, pool_.getCapacity()));
}

void AnalyzerThread::setDoc(AcqDocument* p_doc)
{
    {
        BothLocks guard(handOffLock_, lock_);
        p_doc_ = p_doc;
    }
    wake_.set();
}

AcqDocument* AnalyzerThread::getDoc()
{
    Guard guard(lock_);
    return p_doc_;
}

void AnalyzerThread::detachDoc(AcqDocument* p_doc)
{
    BothLocks guard(handOffLock_, lock_);
    if (p_doc_ != p_doc) {
        return;
    }
    p_doc_ = nullptr;
    // Its scan has not ended (that end lets the document go): what it handed over and what it still hands over
    // is no window's. A sweep or record under way stays pooled: it is counted once it is whole, as the window
    // would have kept it.
    detachedInScan_ = true;
    if (scanMode_ == e_smodeFree || scanMode_ == e_smodeTrigger) {
        reachedNoWindow_ += static_cast<uint64_t>(pool_.getCount());
        pool_.clear();
    }
}

std::string AnalyzerThread::noWindowText(uint64_t count, int scanMode)
{
    const bool one = count == 1;
    const char* unit = scanMode == e_smodeSweep ? (one ? " sweep" : " sweeps")
                       : scanMode == e_smodeTd  ? (one ? " record" : " records")
                                                : (one ? " dataset" : " datasets");
    return std::to_string(count) + unit +
           " of the capture (the QTX2 answered its last request late) arrived after the window was closed: not "
           "kept.";
}

void AnalyzerThread::setRates(int recordsPerDataset, int displayDataRateMs)
{
    BothLocks guard(handOffLock_, lock_);
    blockSize_ = displayBlockSize(recordsPerDataset);
    minDisplayPeriod_ = displayDataRateMs;
}

int AnalyzerThread::displayBlockSize(int recordsPerDataset)
{
    const int block = recordsPerDataset >= 10 ? 500000 / recordsPerDataset : 100000;
    return block < 10000 ? 10000 : block;
}

void AnalyzerThread::recordStatus(uint32_t status)
{
    QTXMngr::getInstance()->setDatasetStatus(static_cast<int>(status));
    if ((status & STATUS_TRANSIENT_WAITING) == 0) {
        transientReported_ = false;
    }
}

void AnalyzerThread::addStdDataset(const StdDataset& ds)
{
    Guard guard(lock_);
    StdDataset& in = const_cast<StdDataset&>(ds);
    recordStatus(in.getStatus());
    if (p_doc_ == nullptr && detachedInScan_) {
        ++reachedNoWindow_;
        return;
    }
    if (lastStep_ >= 0 && static_cast<int>(in.getStep()) >= lastStep_) {
        mayEnd_ = true;
    }
    pool_.put(&in);
}

void AnalyzerThread::signalData()
{
    wake_.set();
}

void AnalyzerThread::addTriggerInfo(const TriggerInfo& info)
{
    Guard guard(lock_);
    infoList_.push(info);
}

bool AnalyzerThread::isAutoResetTrigger()
{
    Guard guard(lock_);
    return triggerOpts_.isAutoResetTrigger();
}

void AnalyzerThread::clearMissingFundamentals(StdDataset& ds)
{
    for (int f = 1; f <= numFundamentals_; ++f) {
        StdRecord* p_rec = const_cast<StdRecord*>(ds.findRecord(static_cast<uint8_t>(f), 1, 0, 1));
        // A fundamental the receiver did not find reads 0 Hz: its values are noise.
        if (p_rec != nullptr && p_rec->frequency == 0) {
            p_rec->voltage = 0.0f;
            p_rec->current = 0.0f;
            p_rec->phase = 0.0f;
            p_rec->relPhase = 0.0f;
        }
    }
}

bool AnalyzerThread::refreshDue() const
{
    return tickMs() - lastTick_ > REFRESH_MS;
}

int AnalyzerThread::takeBatch()
{
    Guard guard(lock_);
    int n = 0;
    while (n < BATCH_DATASETS) {
        StdDataset& ds = *batch_[static_cast<size_t>(n)];
        ds.clear();
        if (!pool_.get(&ds)) {
            break;
        }
        clearMissingFundamentals(ds);
        ++n;
    }
    return n;
}

void AnalyzerThread::postDisplayUpdate()
{
    if (p_doc_ == nullptr) {
        return;
    }
    if (blockCount_ >= blockSize_) {
        p_doc_->postEventValue(DN_TRK_DATA, 2);
        blockCount_ = 0;
        lastTick_ = tickMs();
    } else if (refreshDue()) {
        p_doc_->postEventValue(DN_TRK_DATA, 0);
        lastTick_ = tickMs();
    }
}

void AnalyzerThread::freeRunLoop()
{
    // A dataset the scanner pooled is the capture's: the thread's stop ends its waiting, never a hand-off.
    Guard handOff(handOffLock_);
    while (accepting_ != 0 && p_doc_ != nullptr && abort_.load() == 0) {
        const int n = takeBatch();
        if (n == 0) {
            break;
        }
        for (int k = 0; k < n && abort_.load() == 0; ++k) {
            p_doc_->addTrkDataset(run_, *batch_[static_cast<size_t>(k)], sampleCount_, minDisplayPeriod_);
            ++sampleCount_;
            ++blockCount_;
            const bool limited = !freeRunOpts_.isContinuousScan();
            const bool reached = limited && sampleCount_ >= freeRunOpts_.getNumSamples();
            if (reached && sampleCount_ == freeRunOpts_.getNumSamples()) {
                postDoc(DN_SCAN_STOPPED);
                postDoc(DN_STOP_SCAN);
            }
            postDisplayUpdate();
            if (reached) {
                // The rest is ignored, as later datasets are.
                accepting_ = 0;
                break;
            }
        }
    }
}

void AnalyzerThread::triggerLoop()
{
    Guard handOff(handOffLock_);
    if (accepting_ == 0) {
        return;
    }
    handOverPooled();
    Guard guard(lock_);
    if (rearmed_ && !waitTextShown_ && p_doc_ != nullptr) {
        rearmed_ = false;
        p_doc_->TriggerBegin(workText_);
    }
}

void AnalyzerThread::handOverPooled()
{
    Guard handOff(handOffLock_);
    const auto handing = [&] {
        return scanMode_ == e_smodeTrigger && abort_.load() == 0 && accepting_ != 0 && p_doc_ != nullptr;
    };
    while (handing()) {
        const int n = takeBatch();
        for (int k = 0; k < n && handing(); ++k) {
            addTriggeredDataset(*batch_[static_cast<size_t>(k)]);
            ++sampleCount_;
            ++blockCount_;
            postDisplayUpdate();
        }
        if (n == 0) {
            break;
        }
    }
}

void AnalyzerThread::noteTriggerText(int id, const char* text)
{
    Guard guard(lock_);
    if (id == 0 || text == nullptr || *text == '\0') {
        return;
    }
    idTexts_.emplace_back(id, text);
    while (idTexts_.size() > MAX_NOTED_TEXTS) {
        idTexts_.pop_front();
    }
}

void AnalyzerThread::takeEventText(int id)
{
    Guard guard(lock_);
    std::memset(workText_, 0, sizeof(workText_));
    infoList_.pop(work_);
    for (auto it = idTexts_.begin(); it != idTexts_.end(); ++it) {
        if (it->first == id) {
            if (workText_[0] == '\0') {
                std::strncpy(workText_, it->second.c_str(), sizeof(workText_) - 1);
            }
            idTexts_.erase(idTexts_.begin(), it + 1);
            break;
        }
    }
}

void AnalyzerThread::addTriggeredDataset(StdDataset& ds)
{
    // The trigger id of a dataset is the first of its header's receiver words.
    const int id = ds.getHeaderPtr()->words[0];
    if (id != 0 && id != lastTriggerId_) {
        takeEventText(id);
        const bool running = lastTriggerId_ != 0;
        if (running && p_doc_ != nullptr) {
            // The receiver began another event before this one was seen to end: the one running ends here,
            // whole, and the new one begins, so that each reaches the document (and its file) on its own.
            // A capture of one event ends with it; what follows is not handed over.
            if (!triggerOpts_.isContinuousScan()) {
                p_doc_->TriggerEnd(false);
                accepting_ = 0;
                return;
            }
            if (workText_[0] == '\0') {
                std::strncpy(workText_, eventText_.c_str(), sizeof(workText_) - 1);
            }
            p_doc_->TriggerEnd(true);
        }
        postTriggerInfo(workText_, running);
        if (running && p_doc_ != nullptr) {
            p_doc_->TriggerBegin(workText_);
        }
        if (workText_[0] != '\0') {
            eventText_ = workText_;
        }
        rearmed_ = false;
        lastTriggerId_ = id;
    }
    if (abort_.load() == 0 && p_doc_ != nullptr) {
        p_doc_->addTrkDataset(run_, ds, sampleCount_, minDisplayPeriod_);
    }
}

void AnalyzerThread::postTriggerInfo(const char* text, bool clear)
{
    if (clear) {
        postDoc(DN_SCAN_STOPPED);
        if (p_doc_ != nullptr) {
            p_doc_->postTriggerInfo(run_);
            p_doc_->setTriggerText(text);
        }
        Thread::yield();
    } else if (p_doc_ != nullptr) {
        p_doc_->setTriggerText(text);
    }
}

void AnalyzerThread::showTriggerWait(int triggerState, bool force)
{
    Guard guard(lock_);
    if (triggerState != 0 || waitTextShown_) {
        return;
    }
    waitTextShown_ = true;
    if (!triggerOpts_.isAutoResetTrigger() || force) {
        buildTriggerWaitText();
    }
}

void AnalyzerThread::buildTriggerWaitText()
{
    getNotifier().postStatusText(61265);
    std::string text = "Waiting for trigger event...\r\nThreshold settings: ";
    bool any = false;
    for (int c = 0; c < TriggerOpts::MAX_THRESHOLD_CONDS; ++c) {
        ThresholdTrigger& t = triggerOpts_.getThreshCond(c);
        if (!t.isEnabled()) {
            continue;
        }
        any = true;
        text += "\r\n";
        text += thresholdConditionName(c);
        text += " ";
        text += TriggerOpts::compText(t.getComp());
        text += " ";
        text += StringUtil::formatDouble(t.getLevel(), 0, 6);
        text += " for ";
        if (t.getFreq() != 0) {
            text += StringUtil::formatFreq(t.getFreq(), 0, 2, 6, true) + " MHz";
        } else {
            text += "ANY frequency";
        }
    }
    if (!any) {
        text += "(none)";
    }
    text += "\r\n";
    if (QTXMngr::getInstance()->isTL()) {
        text += "\r\nTool Settings: ";
        WaferTrigger& wafer = triggerOpts_.getWaferTrigger();
        StepTrigger& step = triggerOpts_.getStepTrigger();
        if (wafer.isEnabled()) {
            text += "\r\nWafer in chamber";
            if (wafer.isWAC()) {
                text += " (with WAC data)";
            }
        }
        if (step.isEnabled()) {
            text += "\r\nSteps: " + formatStepList(step);
            if (step.isWAC()) {
                text += " (with WAC data)";
            }
        }
        if (!wafer.isEnabled() && !step.isEnabled()) {
            text += "(none)";
        }
        text += "\r\n";
    }
    char line[160];
    text += "\r\n";
    std::snprintf(line, sizeof(line), "Collect %d datasets before the trigger event has been detected.\r\n",
                  triggerOpts_.getPreTrigWin());
    text += line;
    std::snprintf(line, sizeof(line), "Collect data for %d seconds once a trigger event is detected.\r\n",
                  static_cast<int>(triggerOpts_.getAboveThreshSec()));
    text += line;
    std::snprintf(line, sizeof(line),
                  "Collect data for an additional %d seconds after the trigger event is lost.\r\n",
                  static_cast<int>(triggerOpts_.getBelowThreshSec()));
    text += line;
    QTXMngr::getInstance()->setTriggerText(text);
    getNotifier().postMessage(UWM_SHOW_TRIGGER_STATUS, 0, 0);
    Thread::yield();
}

void AnalyzerThread::triggerBegin(const char* description)
{
    Guard handOff(handOffLock_);
    // What came before belongs to the document before the event begins.
    handOverPooled();
    Guard guard(lock_);
    if (description != nullptr && *description != '\0') {
        eventText_ = description;
    }
    if (p_doc_ != nullptr) {
        p_doc_->TriggerBegin(description);
    } else if (rearmed_ && description != nullptr) {
        // The buffer holds 256 bytes: at most 255 characters and the terminator.
        std::memset(workText_, 0, sizeof(workText_));
        std::strncpy(workText_, description, sizeof(workText_) - 1);
    }
    waitTextShown_ = false;
    getNotifier().postMessage(UWM_HIDE_TRIGGER_STATUS, 0, 0);
    if (separateFiles_) {
        sampleCount_ = 0;
        blockCount_ = 0;
    }
    lastTick_ = tickMs();
}

bool AnalyzerThread::triggerEnd(bool abort, bool force)
{
    Guard handOff(handOffLock_);
    {
        Guard guard(lock_);
        if (!mayEnd_) {
            return false;
        }
        if (lastStep_ >= 0) {
            mayEnd_ = false;
        }
    }
    // Every dataset of the ending event reaches the document before its end does.
    handOverPooled();
    Guard guard(lock_);
    const bool rearm = triggerOpts_.isContinuousScan() && !abort;
    // A capture of one event that already ended with its event (another one began) ends once.
    if (p_doc_ != nullptr && accepting_ != 0) {
        p_doc_->TriggerEnd(rearm);
        if (rearm) {
            waitTextShown_ = false;
            showTriggerWait(0, force);
            lastTriggerId_ = 0;
            rearmed_ = true;
            std::memset(workText_, 0, sizeof(workText_));
            postTriggerInfo(workText_, true);
        }
    }
    return true;
}

template <class Ds>
bool AnalyzerThread::addSegment(Ds& ds, bool sweep)
{
    Guard guard(lock_);
    DsHeader* p_hdr = ds.getHeaderPtr();
    const uint8_t flag = p_hdr->endByte;
    const int index = p_hdr->infoByteA;
    const int segments = p_hdr->infoByteB;
    if ((flag & SEGMENT_FIRST) != 0) {
        // A sweep still under way never got its last segment.
        if (segmentsSinceFirst_ > 0) {
            dropSweep(sweep);
        }
        pool_.clear();
        segmentsSinceFirst_ = 0;
        sweepBroken_ = false;
    }
    if (!sweepBroken_ && !takeSegment(ds, sweep ? sweepCfg_.getNumSegments() : tdCfg_.getNumSegments())) {
        dropSweep(sweep);
    }
    recordStatus(ds.getStatus());
    if (p_doc_ == nullptr) {
        // The window closed before its scan ended: a sweep (record) that ends whole since reaches no window, and
        // is told with the others once the scan ends.
        if (detachedInScan_ && (flag & SEGMENT_LAST) != 0 && !sweepBroken_) {
            segmentsSinceFirst_ = -1;
            ++reachedNoWindow_;
        }
        return false;
    }
    if (index == 0) {
        if (sweep) {
            p_doc_->setSweepProgress(0);
            p_doc_->postSweepStarted();
        } else {
            p_doc_->setTdProgress(0);
            p_doc_->postTdStarted();
        }
    }
    const int percent = segments != 0 ? (index + 1) * 100 / segments : 0;
    if (sweep) {
        p_doc_->setSweepProgress(percent);
    } else {
        p_doc_->setTdProgress(percent);
    }
    if ((flag & SEGMENT_LAST) == 0) {
        return false;
    }
    // The sweep has ended, whole or not: a continuous scan goes on with the next one.
    if (!sweepBroken_) {
        segmentsSinceFirst_ = -1;
        if (sweep) {
            p_doc_->storeSweep(pool_);
        } else {
            p_doc_->storeTd(pool_);
        }
    }
    return true;
}

template <class Ds>
bool AnalyzerThread::takeSegment(Ds& ds, int total)
{
    const DsHeader* p_hdr = ds.getHeaderPtr();
    const int position = segmentsSinceFirst_;  // -1: the sweep's start was not seen
    const bool last = (p_hdr->endByte & SEGMENT_LAST) != 0;
    if (position < 0 || position >= total || p_hdr->infoByteA != (position & 0xFF) ||
        p_hdr->infoByteB != (total & 0xFF) || last != (position == total - 1)) {
        return false;
    }
    if (!pool_.put(&ds)) {
        return false;
    }
    // A full pool drops the oldest segment: the start of the sweep.
    return ++segmentsSinceFirst_ == pool_.getCount();
}

void AnalyzerThread::dropSweep(bool sweep)
{
    traceFormat("Analyzer --> %s without all its segments dropped.\n",
                sweep ? "Sweep" : "Time-domain record");
    pool_.clear();
    segmentsSinceFirst_ = -1;
    sweepBroken_ = true;
    getNotifier().postStatusText(sweep ? IDS_SWEEP_DROPPED : IDS_TD_DROPPED);
}

bool AnalyzerThread::addSweepDataset(SweepDataset& ds)
{
    return addSegment(ds, true);
}

bool AnalyzerThread::addTdDataset(TdDataset& ds)
{
    return addSegment(ds, false);
}

void AnalyzerThread::clearData()
{
    Guard guard(lock_);
    pool_.clear();
    segmentsSinceFirst_ = -1;
    sweepBroken_ = false;
}

void AnalyzerThread::resetSweepTimer()
{
    Guard guard(lock_);
    if (p_doc_ != nullptr) {
        p_doc_->restartSweepTimer();
    }
}

void AnalyzerThread::resetTdTimer()
{
    Guard guard(lock_);
    if (p_doc_ != nullptr) {
        p_doc_->restartTdTimer();
    }
}

void AnalyzerThread::postTransient(uint16_t code)
{
    Guard guard(lock_);
    if (transientReported_) {
        return;
    }
    transientReported_ = true;
    ++transientCount_;
    postDoc(code);
}

void AnalyzerThread::postTransientDetected()
{
    postTransient(DN_TRANSIENT_DETECTED);
}

void AnalyzerThread::postTransientDetectedInSweep()
{
    postTransient(DN_TRANSIENT_DETECTED_SWEEP);
}

void AnalyzerThread::stop()
{
    wake_.set();
    interrupt();
}

bool AnalyzerThread::stopAndWait(int timeoutMs, bool abort)
{
    if (abort) {
        abort_.exchange(1);
        Thread::yield();
    }
    stop();
    bool result = true;
    if (isAlive() && (idle_.load() == 0 || wake_.wait(0) == Waitable::WAIT_SIGNALLED)) {
        // Woken (or busy): wait for the pass that takes the wake to end. A thread that has ended
        // makes no more passes: the wait gives up once it is gone.
        done_.reset();
        stop();
        result = false;
        const auto start = std::chrono::steady_clock::now();
        while (isAlive()) {
            if (done_.wait(WAIT_SLICE_MS) == Waitable::WAIT_SIGNALLED) {
                result = true;
                break;
            }
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            if (timeoutMs >= 0 && waited.count() >= timeoutMs) {
                break;
            }
        }
    }
    uint64_t noWindow = 0;
    int mode = e_smodeFree;
    {
        // A hand-off still under way (the wait ran out) ends before the document hears that the scan stopped,
        // and what the thread has not taken yet (it was stopped, or has not run since the scanner's last signal)
        // is handed over here: every dataset the scanner pooled reaches the document before its scan-stopped
        // event.
        BothLocks guard(handOffLock_, lock_);
        if (p_doc_ != nullptr && scanMode_ == e_smodeFree) {
            freeRunLoop();
        } else if (p_doc_ != nullptr && scanMode_ == e_smodeTrigger) {
            handOverPooled();
        }
        if (scanMode_ == e_smodeSweep || scanMode_ == e_smodeTd) {
            // The sweep's memory goes back; the next sweep sizes its own.
            useTrackingBuffer();
        }
        if (scanMode_ == e_smodeTrigger) {
            getNotifier().postMessage(UWM_HIDE_TRIGGER_STATUS, 0, 0);
        }
        if (p_doc_ != nullptr) {
            p_doc_->postEvent(DN_SCAN_STOPPED);
            p_doc_ = nullptr;
        }
        noWindow = reachedNoWindow_;
        reachedNoWindow_ = 0;
        mode = scanMode_;
    }
    // The window is gone: the main window tells what its capture still handed over.
    if (noWindow > 0) {
        QTXMngr::getInstance()->postNotice(QTXMngr::NOTICE_LATE_DATASETS, noWindowText(noWindow, mode));
    }
    return result;
}

void AnalyzerThread::run()
{
    traceFormat("%s --> Started\n", getName());
    while (isRunning()) {
        idle_.exchange(1);
        wake_.wait(Waitable::INFINITE_WAIT);
        if (!isRunning()) {
            break;
        }
        wake_.reset();
        idle_.exchange(0);
        {
            Guard handOff(handOffLock_);
            if (p_doc_ != nullptr) {
                if (scanMode_ == e_smodeFree) {
                    freeRunLoop();
                } else if (scanMode_ == e_smodeTrigger) {
                    triggerLoop();
                }
            }
        }
        idle_.exchange(1);
        done_.set();
    }
    getNotifier().postMessage(UWM_HIDE_TRIGGER_STATUS, 0, 0);
    done_.set();
    traceFormat("%s --> Stopped gracefully.\n", getName());
}
