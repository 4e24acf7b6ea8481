// What the acquisition threads may call of a capture document: the document's worker-side
// operations. They run on the analyzer or the scanner thread while the caller holds the analyzer's
// hand-off lock (never the lock the scanner's adds take), touch only the document's thread-safe state
// (its contents, which lock themselves, and atomic counters) and post messages; they never wait for the
// user-interface thread.
#pragma once

#include <cstdint>

class QTXDataPool;
class StdDataset;

class AcqDocument {
public:
    virtual ~AcqDocument() = default;

    // The analyzer's hand-off of a tracking dataset read by the scan of acquisition `run` (the number the scan
    // was started with): appended to the contents while that acquisition runs, or while it is the one stopped
    // last and its stop's save has not run; the views are refreshed at most every max(minDisplayPeriodMs, 100)
    // ms. The sample count is not read.
    virtual void addTrkDataset(unsigned run, StdDataset& dataset, int sampleCount,
                               int minDisplayPeriodMs) = 0;
    // Percent of the current sweep or record received; posts the progress event.
    virtual void setSweepProgress(int percent) = 0;
    virtual void setTdProgress(int percent) = 0;
    virtual void postSweepStarted() = 0;
    virtual void postTdStarted() = 0;
    // Moves every pooled segment of a complete sweep (record) into the contents and posts the complete event,
    // while the acquisition runs, or while it is the one stopped last and its stop's save has not run; one that
    // comes later is counted and told, not shown.
    virtual void storeSweep(QTXDataPool& pool) = 0;
    virtual void storeTd(QTXDataPool& pool) = 0;
    virtual void restartSweepTimer() = 0;
    virtual void restartTdTimer() = 0;
    // A trigger event began, with the receiver's description of what fired it.
    virtual void TriggerBegin(const char* description) = 0;
    // The trigger event ended, every one of its datasets handed over before; without re-arm the document also
    // stops its scan. The datasets and text that follow belong to the next event: the document keeps them
    // apart until it has saved the ended one.
    virtual void TriggerEnd(bool rearm) = 0;
    // Nothing for a null or empty text; else the text becomes the trigger text.
    virtual void setTriggerText(const char* text) = 0;
    virtual void postScanStopped() = 0;
    // The analyzer re-armed, or data of a new trigger event arrived: the document clears its contents for
    // that event. run is the document's number of the acquisition whose scan read the data (the number the
    // scan was started with), so that information of a stopped acquisition, posted before or after its
    // stop, never passes for the next one's.
    virtual void postTriggerInfo(unsigned run) = 0;
    // WM_COMMAND with the document id and the event code to the main frame.
    virtual void postEvent(uint16_t eventCode) = 0;
    // The same with the value's low 16 bits as lParam.
    virtual void postEventValue(uint16_t eventCode, int value) = 0;
};
