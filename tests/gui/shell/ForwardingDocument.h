// Stands between the analyzer and a capture document and hands everything on as it comes: a test derives from it
// to hold one kind of hand-off at a HandOffGate, so that the hand-off reaches the window in the order the test
// forces against the window's roads, whatever the load.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdDataset.h"
#include "qtx2gui/source/ui/AcqDocument.h"

namespace shelltest {

class ForwardingDocument : public AcqDocument {
public:
    explicit ForwardingDocument(AcqDocument& doc) : doc_(doc) {}

    void addTrkDataset(unsigned run, StdDataset& ds, int count, int period) override
    {
        doc_.addTrkDataset(run, ds, count, period);
    }
    void setSweepProgress(int percent) override { doc_.setSweepProgress(percent); }
    void setTdProgress(int percent) override { doc_.setTdProgress(percent); }
    void postSweepStarted() override { doc_.postSweepStarted(); }
    void postTdStarted() override { doc_.postTdStarted(); }
    void storeSweep(QTXDataPool& pool) override { doc_.storeSweep(pool); }
    void storeTd(QTXDataPool& pool) override { doc_.storeTd(pool); }
    void restartSweepTimer() override { doc_.restartSweepTimer(); }
    void restartTdTimer() override { doc_.restartTdTimer(); }
    void TriggerBegin(const char* description) override { doc_.TriggerBegin(description); }
    void TriggerEnd(bool rearm) override { doc_.TriggerEnd(rearm); }
    void setTriggerText(const char* text) override { doc_.setTriggerText(text); }
    void postScanStopped() override { doc_.postScanStopped(); }
    void postTriggerInfo(unsigned run) override { doc_.postTriggerInfo(run); }
    void postEvent(uint16_t code) override { doc_.postEvent(code); }
    void postEventValue(uint16_t code, int value) override { doc_.postEventValue(code, value); }

protected:
    AcqDocument& doc_;
};

// Where a worker's hand-off waits: once closed, the first hand-off that passes holds its thread until the gate is
// opened, and so does every later one; opened, every hand-off passes.
class HandOffGate {
public:
    void close()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = false;
    }
    // Called by the hand-off: waits while the gate is closed.
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (open_)
            return;
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }
    // A hand-off waits at the gate, or has waited there.
    bool holds()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    bool held_ = false;
};

// Hands everything on; once closed, the analyzer's next tracking dataset waits at the gate, and the scanner, which
// leaves a stopped scan only after the analyzer's last hand-off, stays in it until the gate opens.
class HeldDatasets : public ForwardingDocument {
public:
    using ForwardingDocument::ForwardingDocument;

    void addTrkDataset(unsigned run, StdDataset& ds, int count, int period) override
    {
        gate.pass();
        doc_.addTrkDataset(run, ds, count, period);
    }

    HandOffGate gate;
};

}  // namespace shelltest
