/*
 * Owns the class clients a scan is configured through, together with the analyzer thread. A
 * capture's config call hands options and document to the analyzer, clears stdCfgRefreshed_ and,
 * where it brings settings, copies them into the clients' local objects. setupTriggers and the
 * save methods later call setObjCopy on those clients, so the settings must be in place first. The
 * restore methods load defaults and then call getObjCopy. Copying out, saving and restoring the
 * AvgEx settings depend on an earlier successful readAvgExCfg. Alert bits and their time stamp are
 * kept together under lock_.
 */
#include "qtx2gui/qtxcomm/Scanner.h"

#include <cassert>
#include <mutex>

#include "qtx/source/AvgExObj.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StepTrigger.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx/source/TriggerObj.h"
#include "qtx2gui/qtxcomm/CCConfig.h"
#include "qtx2gui/qtxcomm/CCDAQ.h"
#include "qtx2gui/qtxcomm/CCSupervisor.h"
#include "qtx2gui/qtxcomm/CCTrigger.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"

Scanner::Scanner(QTXClient* p_client, CriticalSection* p_lock, int daqRecvBufSize)
    : Thread("Scanner"), p_client_(p_client)
{
    // The class clients all get the same connection and the same lock from the caller; neither is
    // deleted by the destructor.
    p_supervisor_ = new CCSupervisor(p_client, p_lock);
    p_daq_ = new CCDAQ(p_client, daqRecvBufSize, p_lock);
    p_ccStdTrk_ = new CCStdTrkConfig(p_client, p_lock);
    p_ccSweep_ = new CCSweepConfig(p_client, p_lock);
    p_ccArc_ = new CCArcConfig(p_client, p_lock);
    p_ccTd_ = new CCTdConfig(p_client, p_lock);
    p_ccAvgEx_ = new CCAvgExConfig(p_client, p_lock);
    p_analyzer_ = new AnalyzerThread(ANALYZER_POOL_FACTOR);
    for (int i = 0; i < NUM_THRESHOLDS; ++i) {
        // Threshold clients are numbered from 1 while the array counts from 0, so index 0 holds
        // trigger 1.
        p_ccThresholds_[i] = new CCThresholdTrigger(p_client, p_lock, static_cast<uint8_t>(i + 1));
    }
    p_ccWafer_ = new CCWaferTrigger(p_client, p_lock);
    p_ccStep_ = new CCStepTrigger(p_client, p_lock);
    // The attribute record points into this object's own buffer, so the pointer must not be used
    // after the scanner is gone.
    trigAttr_.info.p_description = description_;
    trigAttr_.info.size = DESCRIPTION_SIZE;
}

Scanner::~Scanner()
{
    delete p_supervisor_;
    delete p_daq_;
    delete p_ccStdTrk_;
    delete p_ccSweep_;
    delete p_ccArc_;
    delete p_ccTd_;
    delete p_analyzer_;
    for (CCThresholdTrigger*& p : p_ccThresholds_) {
        delete p;
        p = nullptr;
    }
    delete p_ccWafer_;
    delete p_ccStep_;
    delete p_ccAvgEx_;
}

// A bad index stops a build with assertions; with NDEBUG defined it yields null, so callers must
// be ready for that.
CCThresholdTrigger* Scanner::getCCThreshold(int i) const
{
    assert(i >= 0 && i < NUM_THRESHOLDS);
    return i >= 0 && i < NUM_THRESHOLDS ? p_ccThresholds_[i] : nullptr;
}

void Scanner::copyStdCfgIn(const StdCfgObj& cfg)
{
    StdCfgObj& own = p_ccStdTrk_->getCfg();
    own.assign(cfg);
    // Only the scanner's own copy is changed: a window of 9 or 12 becomes 7, while 8 stays. The
    // caller's object keeps its value.
    if (own.getAvgWindow() >= 9) {
        own.setAvgWindow(7);
    }
}

void Scanner::configStdTracking(const FreeRunOpts& opts, const StdCfgObj& cfg, AcqDocument* p_doc)
{
    // The analyzer is handed the caller's object, not the copy whose averaging window copyStdCfgIn
    // may have reduced.
    p_analyzer_->setupFreeRunCfg(opts, const_cast<StdCfgObj&>(cfg), p_doc);
    readOnlyScan_.store(false);
    stdCfgRefreshed_.store(false);
    copyStdCfgIn(cfg);
}

// Takes no tracking configuration: the one held by p_ccStdTrk_ stays as it is, and the scan is
// marked read-only.
void Scanner::configFreeRun(const FreeRunOpts& opts, AcqDocument* p_doc)
{
    p_analyzer_->setupFreeRun(opts, p_doc);
    readOnlyScan_.store(true);
    stdCfgRefreshed_.store(false);
}

void Scanner::configTriggeredStd(const TriggerOpts& opts, const StdCfgObj& cfg, AcqDocument* p_doc)
{
    p_analyzer_->setupTriggerCfg(opts, const_cast<StdCfgObj&>(cfg), p_doc);
    readOnlyScan_.store(false);
    stdCfgRefreshed_.store(false);
    copyStdCfgIn(cfg);
    configTriggerClients(opts);
}

void Scanner::configTriggers(const TriggerOpts& opts, AcqDocument* p_doc)
{
    p_analyzer_->setupTrigger(opts, p_doc);
    readOnlyScan_.store(true);
    stdCfgRefreshed_.store(false);
    configTriggerClients(opts);
}

// Fills only local state: the two times, the trigger attributes and the clients' trigger objects.
// setupTriggers uses these values, so it must run after this.
void Scanner::configTriggerClients(const TriggerOpts& opts)
{
    TriggerOpts& o = const_cast<TriggerOpts&>(opts);
    // Whole seconds: the fraction is dropped before the multiplication, as the wait text shows. Both times are
    // held to the trigger page's range, which the millisecond fields hold (the page and the load keep them there).
    aboveThreshMs_ = static_cast<uint32_t>(
        static_cast<int64_t>(TRIGGER_COLLECT_TIME.nearest(o.getAboveThreshSec())) * 1000);
    trigAttr_.info.state = 0;
    trigAttr_.numPreTrigDS = o.getPreTrigWin();
    // Here the fraction of a second survives, unlike in the time above: 2.5 s within the range
    // gives 2500 ms, where the other conversion gives 2000.
    trigAttr_.postTrigTimeMs = static_cast<int>(TRIGGER_STOP_TIME.nearest(o.getBelowThreshSec()) * 1000.0);
    for (int i = 0; i < NUM_THRESHOLDS; ++i) {
        // A threshold the options do not have leaves its client with the trigger it held before.
        if (ThresholdTrigger* p_thresh = o.getThreshold(i)) {
            p_ccThresholds_[i]->getTrigger() = *p_thresh;
        }
    }
    // With the tool disabled, the wafer client likewise keeps its previous trigger.
    if (p_ccWafer_ != nullptr && o.isToolEnabled()) {
        p_ccWafer_->getTrigger() = o.getWaferTrigger();
    }
    if (p_ccStep_ != nullptr) {
        p_ccStep_->getTrigger() = o.getStepTrigger();
    }
}

void Scanner::configSweep(const SweepCfgObj& cfg, AcqDocument* p_doc)
{
    p_analyzer_->setupSweep(const_cast<SweepCfgObj&>(cfg), p_doc);
    stdCfgRefreshed_.store(false);
    p_ccSweep_->getCfg().assign(cfg);
}

// Returns the client's own object, not the argument, so changes made through the pointer alter
// what saveArcCfg later passes on. Null when there is no client.
GUIArcCfgObj* Scanner::setArcCfg(const GUIArcCfgObj& cfg)
{
    if (p_ccArc_ == nullptr) {
        return nullptr;
    }
    p_ccArc_->getCfg() = cfg;
    return &p_ccArc_->getCfg();
}

void Scanner::configTd(const TdCfgObj& cfg, AcqDocument* p_doc)
{
    p_analyzer_->setupTd(const_cast<TdCfgObj&>(cfg), p_doc);
    stdCfgRefreshed_.store(false);
    p_ccTd_->getCfg().assign(cfg);
}

void Scanner::attachDocument(AcqDocument* p_doc)
{
    p_analyzer_->setDoc(p_doc);
}

void Scanner::detachDocument(AcqDocument* p_doc)
{
    p_analyzer_->detachDoc(p_doc);
}

bool Scanner::readAvgExCfg()
{
    // Cleared before the attempt, so a failed read after an earlier success does not leave the
    // settings marked as supported.
    avgExSupported_ = false;
    if (p_ccAvgEx_ == nullptr) {
        return false;
    }
    try {
        p_ccAvgEx_->getObjCopy();
        avgExSupported_ = true;
    } catch (...) {
    }
    return avgExSupported_;
}

// Does not look at avgExSupported_: the settings are stored even when saveAvgExCfg would skip
// them.
AvgExObj* Scanner::setAvgExCfg(const AvgExObj& cfg)
{
    if (p_ccAvgEx_ == nullptr) {
        return nullptr;
    }
    p_ccAvgEx_->getCfg().assign(cfg);
    return &p_ccAvgEx_->getCfg();
}

bool Scanner::copyStdTrkCfg(StdCfgObj& out)
{
    out.assign(p_ccStdTrk_->getCfg());
    return true;
}

bool Scanner::copyArcCfg(ArcCfgObj& out)
{
    if (p_ccArc_ == nullptr) {
        return false;
    }
    out.copy(p_ccArc_->getCfg());
    return true;
}

// Leaves out untouched when the settings are not supported, so the caller should fill it
// beforehand.
void Scanner::copyAvgExCfg(AvgExObj& out)
{
    if (avgExSupported_ && p_ccAvgEx_ != nullptr) {
        out.assign(p_ccAvgEx_->getCfg());
    }
}

void Scanner::saveArcCfg()
{
    try {
        // If setObjCopy throws, saveAsDefaults is skipped. The exception ends here and the caller
        // gets no sign of it.
        p_ccArc_->setObjCopy();
        p_ccArc_->saveAsDefaults();
    } catch (...) {
    }
}

// The pre-trigger count and post-trigger time are set on the first threshold client alone. Nothing
// is caught here, so an exception from one client reaches the caller and the clients after it are
// not set.
void Scanner::setupTriggers()
{
    CCThresholdTrigger* p_first = p_ccThresholds_[0];
    p_first->setEnabled(true);
    p_first->setNumPreTrigDS(trigAttr_.numPreTrigDS);
    p_first->setPostTrigTime(trigAttr_.postTrigTimeMs);
    p_first->setObjCopy();
    p_ccThresholds_[1]->setObjCopy();
    p_ccThresholds_[2]->setObjCopy();
    if (QTXMngr::getInstance()->isTL()) {
        p_ccWafer_->setObjCopy();
        p_ccStep_->setObjCopy();
    }
}

void Scanner::disableFirstThreshold()
{
    // Changes the flag on the client without calling setObjCopy, unlike setupTriggers.
    p_ccThresholds_[0]->setEnabled(false);
}

void Scanner::saveAvgExCfg()
{
    if (!avgExSupported_ || p_ccAvgEx_ == nullptr) {
        return;
    }
    try {
        p_ccAvgEx_->setObjCopy();
        p_ccAvgEx_->saveAsDefaults();
    } catch (...) {
    }
}

void Scanner::restoreArcCfg()
{
    // Defaults go in first, so that a read that throws before storing anything leaves defaults and
    // not the old settings.
    p_ccArc_->getCfg().setDefaults();
    try {
        p_ccArc_->getObjCopy();
    } catch (...) {
    }
}

void Scanner::restoreAvgExCfg()
{
    // Without support even the local defaults are not loaded; the settings stay as they were.
    if (!avgExSupported_ || p_ccAvgEx_ == nullptr) {
        return;
    }
    p_ccAvgEx_->getCfg().setDefaults();
    try {
        p_ccAvgEx_->getObjCopy();
    } catch (...) {
    }
}

void Scanner::getAlertStatus(int& bits, MCT_Timestamp& stamp)
{
    // Bits and stamp are read under the lock that setAlertStatus writes them under, so they come
    // from the same update.
    std::lock_guard<CriticalSection> guard(lock_);
    bits = alertBits_;
    stamp = alertStamp_;
}

void Scanner::setAlertStatus(int bits, const MCT_Timestamp& stamp)
{
    std::lock_guard<CriticalSection> guard(lock_);
    alertBits_ = bits;
    alertStamp_ = stamp;
}
