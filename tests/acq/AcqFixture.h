// The acquisition road against the stand-in host: the host in-process on an ephemeral port with its
// receiver on a manual clock, a registry file of the test's own, the connection manager connected
// to the host, a recording notifier target and message sink, and a test document that records every
// call the acquisition threads make and every event it posts, in order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/ReachabilityCheck.h"
#include "marncomm/source/MCTypes.h"
#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdDataset.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/Scanner.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/ui/AcqDocument.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2host/lib/StandInHost.h"
#include "qtxcomm/regopts/RegOptsTestUtil.h"

namespace acqtest {

using Bytes = std::vector<uint8_t>;

// Waits until pred holds; false after the limit (a guard against a hang, not a timing check).
inline bool waitFor(const std::function<bool()>& pred, int limitMs = 20000,
                    const std::function<void()>& each = {})
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        if (each) {
            each();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// One posted message.
struct Posted {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool operator==(const Posted&) const = default;
};

// The main frame's stand-in: keeps every post in order.
class RecordingTarget : public NotifyTarget {
public:
    void postMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        std::lock_guard<std::mutex> guard(mutex_);
        posts_.push_back({message, wParam, lParam});
    }
    std::vector<Posted> posts() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return posts_;
    }
    int count(UINT message, LPARAM lParam) const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return static_cast<int>(std::count_if(posts_.begin(), posts_.end(), [&](const Posted& p) {
            return p.message == message && p.lParam == lParam;
        }));
    }
    int count(UINT message) const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return static_cast<int>(std::count_if(posts_.begin(), posts_.end(),
                                              [&](const Posted& p) { return p.message == message; }));
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        posts_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Posted> posts_;
};

// What the test document kept of one tracking dataset.
struct TrkRow {
    uint32_t seq = 0;  // the host's sequence number (receiver words 1 and 2)
    uint16_t triggerId = 0;
    uint32_t status = 0;
    MCT_Timestamp stamp{};
    uint32_t elapsed = 0;
    std::vector<uint32_t> keys;  // fundamental, harmonic, intermod, state of each record
    std::vector<float> volts;  // the voltage of each record
    int sample = 0;  // the analyzer's count of datasets handed over before this one
    int period = 0;  // the minimum display period handed with it (ms)
};

// A capture document as the acquisition threads see it: each call is kept as a line of the log
// ("TriggerBegin Threshold 1: ...", "event 152", ...), tracking datasets as rows and in the tracking
// contents, complete sweeps and records as their segment counts.
class TestDocument : public AcqDocument {
public:
    void addTrkDataset(unsigned, StdDataset& ds, int sample, int period) override
    {
        TrkRow row;
        row.sample = sample;
        row.period = period;
        const StdHeader* p_hdr = ds.getHeaderPtr();
        row.seq = p_hdr->words[1] | (static_cast<uint32_t>(p_hdr->words[2]) << 16);
        row.triggerId = p_hdr->words[0];
        row.status = p_hdr->status;
        row.stamp = p_hdr->timestamp;
        row.elapsed = p_hdr->elapsed;
        for (int i = 0; i < ds.getCount(); ++i) {
            const StdRecord* p_rec = ds.getRecord(i);
            row.keys.push_back(static_cast<uint32_t>(p_rec->fundamental) << 24 | p_rec->harmonic << 16 |
                               static_cast<uint8_t>(p_rec->intermod) << 8 | p_rec->state);
            row.volts.push_back(p_rec->voltage);
        }
        contents_.addDataset(ds);
        std::lock_guard<std::mutex> guard(mutex_);
        rows_.push_back(std::move(row));
        ++sinceLog_;
    }
    void setSweepProgress(int percent) override { log("sweep progress " + std::to_string(percent)); }
    void setTdProgress(int percent) override { log("td progress " + std::to_string(percent)); }
    void postSweepStarted() override { log("sweep started"); }
    void postTdStarted() override { log("td started"); }
    void storeSweep(QTXDataPool& pool) override { store(pool, true); }
    void storeTd(QTXDataPool& pool) override { store(pool, false); }
    void restartSweepTimer() override { log("restart sweep timer"); }
    void restartTdTimer() override { log("restart td timer"); }
    void TriggerBegin(const char* description) override
    {
        log(std::string("TriggerBegin ") + (description != nullptr ? description : "(null)"));
        postEvent(DN_TRIGGER_BEGIN);
    }
    void TriggerEnd(bool rearm) override
    {
        log(std::string("TriggerEnd ") + (rearm ? "rearm" : "stop"));
        postEvent(DN_TRIGGER_END);
        if (!rearm) {
            postEvent(DN_SCAN_STOPPED);
            postEvent(DN_STOP_SCAN);
        }
    }
    void setTriggerText(const char* text) override
    {
        if (text == nullptr || *text == '\0') {
            return;
        }
        log(std::string("trigger text ") + text);
        postEvent(DN_TRIGGER_TEXT);
    }
    void postScanStopped() override { postEvent(DN_SCAN_STOPPED); }
    void postTriggerInfo(unsigned run) override
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            infoRuns_.push_back(run);
        }
        postEvent(DN_TRIGGER_INFO);
    }
    // The run each trigger information named, in order.
    std::vector<unsigned> infoRuns() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return infoRuns_;
    }
    void postEvent(uint16_t code) override { log("event " + std::to_string(code)); }
    void postEventValue(uint16_t code, int value) override
    {
        log("event " + std::to_string(code) + " " + std::to_string(value));
    }

    std::vector<TrkRow> rows() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return rows_;
    }
    size_t rowCount() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return rows_.size();
    }
    std::vector<std::string> logLines() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return log_;
    }
    // The log without the progress lines.
    std::vector<std::string> events() const
    {
        std::vector<std::string> out;
        for (const std::string& l : logLines()) {
            if (l.rfind("event ", 0) == 0) {
                out.push_back(l);
            }
        }
        return out;
    }
    int countLine(const std::string& line) const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return static_cast<int>(std::count(log_.begin(), log_.end(), line));
    }
    // Segment counts of every complete sweep (record), in order.
    std::vector<int> captures() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return captures_;
    }

private:
    void log(const std::string& line)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (sinceLog_ > 0) {
            log_.push_back("datasets " + std::to_string(sinceLog_));
            sinceLog_ = 0;
        }
        log_.push_back(line);
    }
    void store(QTXDataPool& pool, bool sweep)
    {
        int n = 0;
        int expectIndex = 0;
        bool ordered = true;
        if (sweep) {
            SweepDataset ds(300);
            while (pool.get(&ds)) {
                ordered = ordered &&
                          ds.getHeaderPtr()->infoByteA == (expectIndex++ & 0xFF);  // the index byte wraps
                ++n;
            }
        } else {
            TdDataset ds(300);
            while (pool.get(&ds)) {
                ordered = ordered &&
                          ds.getHeaderPtr()->infoByteA == (expectIndex++ & 0xFF);  // the index byte wraps
                ++n;
            }
        }
        {
            std::lock_guard<std::mutex> guard(mutex_);
            captures_.push_back(ordered ? n : -n);
        }
        postEvent(sweep ? DN_SWEEP_COMPLETE : DN_TD_COMPLETE);
    }

public:
    StdDocContents& contents() { return contents_; }
    // What the document does when it starts a tracking acquisition.
    void startTracking(const StdCfgObj& cfg, bool continuous, uint32_t numSamples)
    {
        contents_.setStdCfg(cfg);
        contents_.setScanLimit(continuous, continuous ? FreeRunOpts::CONTINUOUS_SAMPLE_COUNT : numSamples);
    }

private:
    StdDocContents contents_;
    mutable std::mutex mutex_;
    std::vector<TrkRow> rows_;
    std::vector<std::string> log_;
    std::vector<unsigned> infoRuns_;
    std::vector<int> captures_;
    int sinceLog_ = 0;
};

// A document whose hand-off stops at its first dataset until the test lets it go on.
class WaitingDocument : public TestDocument {
public:
    void addTrkDataset(unsigned run, StdDataset& ds, int count, int period) override
    {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            entered_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
        }
        TestDocument::addTrkDataset(run, ds, count, period);
    }
    bool waitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return entered_; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
};

// 13.56 MHz with harmonics 1 to 5, fixed, a dataset every `rateMs`.
inline StdCfgObj freeRunConfig(int rateMs = 10)
{
    StdCfgAttr a{};
    StdCfgObj defaults;
    defaults.getAttr(a);
    a.NumFundamentals = 1;
    StdFundamental& f = a.Fundamentals[0];
    f.Freq = 13560000;
    f.HarmSel = 0x1F;
    f.IMF2 = 0;
    f.IMSel = 0;
    f.MeasMode = 0;
    f.TrackingMode = 0;
    std::fill(std::begin(f.StateFreq), std::end(f.StateFreq), 13560000u);
    a.NumStates = 1;
    a.DataUpdateRate = rateMs;
    StdCfgObj cfg;
    cfg.setAttr(a);
    return cfg;
}

class AcqTest : public ProfileTest {
protected:
    void SetUp() override
    {
        setReachabilityCheck([](const char*) { return 0; });
        StandInHostOptions opts;
        opts.port = 0;
        // Every packet a test sends is kept for it to count: a loaded machine lets the host push a few
        // hundred datasets before the document shows the hundred a test waits for, each acknowledged.
        opts.recordSize = 1 << 16;
        host_ = std::make_unique<StandInHost>(opts);
        host_->start();
        ASSERT_GT(host_->port(), 0);
        host_->useManualClock();
        getNotifier().setTarget(&frame_);
        mngr()->setMessageSink([this](const std::string& text) {
            std::lock_guard<std::mutex> guard(msgMutex_);
            messages_.push_back(text);
        });
    }

    void TearDown() override
    {
        mngr()->disconnect();
        mngr()->setMessageSink(nullptr);
        getNotifier().setTarget(nullptr);
        host_->stop();
        setReachabilityCheck(nullptr);
    }

    static QTXMngr* mngr() { return QTXMngr::getInstance(); }
    Scanner* scanner() { return mngr()->getScanner(); }

    void connect() { mngr()->connectSocket("127.0.0.1", host_->port()); }

    // Moves the receiver's clock on in steps of stepMs until pred holds.
    bool runUntil(const std::function<bool()>& pred, uint32_t stepMs = 20, int limitMs = 30000)
    {
        return waitFor(pred, limitMs, [&] { host_->advanceClock(stepMs); });
    }

    // The commands the host received since the last clearReceived: {service, class, instance, id}.
    std::vector<std::vector<int>> commands()
    {
        std::vector<std::vector<int>> out;
        for (const HostPacketRecord& r : host_->received()) {
            if (r.bytes.size() >= 10 && r.bytes[2] == e_mcpktCommand) {
                out.push_back({r.bytes[4], r.bytes[5], r.bytes[6], r.bytes[7]});
            }
        }
        return out;
    }

    // The waiting-status text of the capture: posted to the frame once, and taken from the manager.
    void takeWaitingStatusText(std::string& text)
    {
        int told = 0;
        for (const Posted& p : frame_.posts()) {
            told += p.message == UWM_SET_STATUS_TEXT && p.wParam == QTXMngr::STATUS_TEXT_WAITING ? 1 : 0;
        }
        EXPECT_EQ(1, told);
        ASSERT_TRUE(mngr()->takeStatusText(text));
    }

    std::vector<std::string> messages()
    {
        std::lock_guard<std::mutex> guard(msgMutex_);
        return messages_;
    }

    std::unique_ptr<StandInHost> host_;
    RecordingTarget frame_;
    TestDocument doc_;
    std::mutex msgMutex_;
    std::vector<std::string> messages_;
};

}  // namespace acqtest
