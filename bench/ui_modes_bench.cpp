// Every acquisition mode of the program end to end, offscreen: the stand-in host (in this process, for its
// production counters and its output level), the program's application, main frame, document and data view,
// 48 records a dataset at the 2 ms data update rate with the default 50 ms display data rate, each trigger
// event auto-saved to a file of its own. Per mode, what reached the user against what the host produced:
//   free run            datasets the document holds against the host's sequence numbers from the first to
//                       the last of them (10 s);
//   trigger event       one trigger event of a minute (QTX_BENCH_EVENT_SECONDS shortens it; under the
//                       8 s the host's 4,096-dataset queue holds at 2 ms, and even at 20 s, a client that
//                       reads slower than the host makes only falls behind without losing anything yet):
//                       rows saved in its files against the event's datasets the host made;
//   continuous trigger  a re-arming trigger with the host's output raised for half of every second (10 s):
//                       rows saved against the host's event datasets; events saved (files) E against
//                       threshold crossings the host made C;
//   sweep               the points of one sweep of 0.3 to 60.299 MHz in 1 kHz steps (60,000 points, 200
//                       segments) that the document shows against the sweep's points;
//   time domain         the points of one 10 ms capture (20,000 points) the document shows against the
//                       capture's points;
//   transients          transient records saved as files against the records the host made, 50 a second
//                       during a free run (10 s);
//   sweep auto-saved    a continuous sweep of the default configuration (1 to 100 MHz, 991 points) with
//                       auto-save on (10 s): whole sweeps read back from its files S against the sweeps the
//                       document completed C;
//   records auto-saved  the same for a continuous time-domain capture of the default configuration: whole
//                       records in its files against the records the document completed;
//   free run (busy core) a free run of 3 records at 2 ms with every thread of the program on one core that a
//                       busy process shares (the host's threads stay free): datasets the document holds
//                       against those the host produced from the first of them on (10 s).
// The last line of the output sums them up:
//   modes: free run R, trigger event R, continuous trigger R (events E/C), sweep R, time domain R,
//   transients R, sweep auto-saved S/C, records auto-saved S/C, free run (busy core) R
#include <QApplication>

#include <benchmark/benchmark.h>

#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "support/MessageBoxHooks.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/datasets/TdDocContents.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/CMainFrame.h"
#include "qtx2gui/source/ui/CQTXGUIApp.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"
#include "qtx2host/lib/StandInHost.h"

#include "BenchProgram.h"
#include "FreeRunSetup.h"
#include "support/FileTree.h"
#include "support/NotifierPeer.h"
#include "support/TransientPlans.h"
#include "support/TriggerPlans.h"

namespace {

// The host's sequence number of a dataset (receiver words 1 and 2).
uint32_t sequenceOf(const StdDataset& ds)
{
    const StdHeader header = ds.getHeader();
    return static_cast<uint32_t>(header.words[1]) | (static_cast<uint32_t>(header.words[2]) << 16);
}

constexpr int DATA_RATE_MS = 2;
constexpr int RUN_SECONDS = 10;
constexpr int ARC_PERIOD_MS = 20;  // 50 transient records a second

int eventSeconds()
{
    const char* p_text = std::getenv("QTX_BENCH_EVENT_SECONDS");
    const int s = p_text != nullptr ? std::atoi(p_text) : 0;
    return s > 1 ? s : 60;
}

// What the modes measured, for the summary line.
struct Modes {
    double freeRun = 0;
    double triggerEvent = 0;
    double continuous = 0;
    uint64_t eventsSaved = 0;
    uint64_t crossings = 0;
    double sweep = 0;
    double td = 0;
    double transients = 0;
    uint64_t sweepsSaved = 0;
    uint64_t sweepsCompleted = 0;
    uint64_t recordsSaved = 0;
    uint64_t recordsCompleted = 0;
    double busyCore = 0;
    bool measured = false;
};

Modes& modes()
{
    static Modes m;
    return m;
}

size_t csvFiles(const std::string& dir)
{
    return testfiles::filesBelow(dir, ".csv").size();
}

// The data rows of the tracking files under dir: the lines after each file's column header.
uint64_t savedRows(const std::string& dir)
{
    uint64_t rows = 0;
    for (const std::string& path : testfiles::filesBelow(dir, ".csv")) {
        std::ifstream in(path);
        bool data = false;
        for (std::string line; std::getline(in, line);) {
            if (!data)
                data = line.rfind("Step,", 0) == 0;
            else if (!line.empty() && line != "\r")
                ++rows;
        }
    }
    return rows;
}

// The whole captures in the sweep or time-domain files under dir: the blocks after a column header that
// starts with header holding exactly points rows (a revision header or the next column header ends a block).
uint64_t wholeCaptures(const std::string& dir, const std::string& header, uint64_t points)
{
    uint64_t whole = 0;
    for (const std::string& path : testfiles::filesBelow(dir, ".csv")) {
        std::ifstream in(path);
        bool block = false;
        uint64_t rows = 0;
        auto close = [&] {
            if (block && rows == points)
                ++whole;
            block = false;
            rows = 0;
        };
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(header, 0) == 0) {
                close();
                block = true;
            } else if (line.rfind("Firmware Rev", 0) == 0) {
                close();
            } else if (block && !line.empty() && line != "\r") {
                ++rows;
            }
        }
        close();
    }
    return whole;
}

// The datasets the host produced from the first to the last the document holds, and how many it holds.
double freeRunRatio(StdDocContents& contents)
{
    const int n = contents.getNumDatasets();
    StdDataset first(255);
    StdDataset last(255);
    if (n < 2 || contents.getDataset(first, 0) != 1 || contents.getDataset(last, n - 1) != 1 ||
        sequenceOf(last) < sequenceOf(first))
        return 0;
    return static_cast<double>(n) / (static_cast<double>(sequenceOf(last)) - sequenceOf(first) + 1);
}

// The datasets the document holds against those the host produced from the first of them to the newest it
// has made (its sequence numbers count every tracking dataset it made since it started, as its production
// count does).
double deliveredRatio(StdDocContents& contents, uint64_t newestProduced)
{
    const int n = contents.getNumDatasets();
    StdDataset first(255);
    if (n < 1 || contents.getDataset(first, 0) != 1 || newestProduced < sequenceOf(first))
        return 0;
    return static_cast<double>(n) / static_cast<double>(newestProduced - sequenceOf(first) + 1);
}

// The notifier's posts handed on to the target it had, counting the time-domain records the document
// completed (their completion events) while set.
class RecordCounter : public NotifyTarget {
public:
    RecordCounter() : p_next_(NotifierPeer::getTarget(getNotifier())) { getNotifier().setTarget(this); }
    ~RecordCounter() override { getNotifier().setTarget(p_next_); }
    RecordCounter(const RecordCounter&) = delete;
    RecordCounter& operator=(const RecordCounter&) = delete;
    void postMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && HIWORD(wParam) == DN_TD_COMPLETE)
            records_.fetch_add(1);
        if (p_next_ != nullptr)
            p_next_->postMessage(message, wParam, lParam);
    }
    uint64_t records() const { return records_.load(); }

private:
    NotifyTarget* const p_next_;
    std::atomic<uint64_t> records_{0};
};

// Runs the program's event loop until done holds or limitMs has passed.
bool pumpUntil(const std::function<bool()>& done, int limitMs)
{
    qint64 gap = 0;
    for (int waited = 0; waited < limitMs; waited += 50) {
        if (done())
            return true;
        benchprogram::pump(50, gap);
    }
    return done();
}

void pumpFor(int ms)
{
    qint64 gap = 0;
    benchprogram::pump(ms, gap);
}

// Auto-save, each trigger event to its own file, under root.
void saveFilesTo(const std::string& root)
{
    ::mkdir(root.c_str(), 0700);
    SaveFileOpts files;
    files.load();
    files.setRootDir(root);
    files.setAutoSaveEnabled(true);
    files.setTriggersToSeparateFiles(true);
    files.save();
}

// Threshold 1: a voltage above 200 V at any frequency, which the host's line (at most 70 V) crosses only
// while its output is raised; no dataset before or after an event; re-arming after each event. The free run
// continuous at a display data rate of 50 ms.
void seedTrigger()
{
    TriggerOpts trig;
    (void)testplans::saveVoltageTrigger(
        {.rearm = true, .preTrigger = 0, .aboveSec = 100000.0, .belowSec = 0.0, .displayRateMs = 50}, trig);
    FreeRunOpts rate;
    rate.load();
    rate.setContinuousScan(true);
    rate.save();
}

void seedTd()
{
    TdCfgOpts opts;
    opts.load();
    opts.getTdCfgObj().setTimeScale(TD_MAX_TIMESCALE);
    opts.getTdCfgObj().setCont(0);
    opts.save();
}

void command(CMainFrame* p_frame, UINT id)
{
    p_frame->SendMessage(WM_COMMAND, id, 0);
    pumpFor(50);
}

void stopAndSettle(CMainFrame* p_frame, CQTXGUIDoc* p_doc)
{
    command(p_frame, shell_ids::ID_MODE_STOP);
    pumpUntil([&] { return !p_doc->isScanning() && !QTXMngr::getInstance()->isScanning(); }, 10000);
    pumpFor(300);
}

// Every thread of the program on one core, and a process of its own spinning on that core, for as long as
// it lives. The stand-in host's threads (named "qtx2host") keep every core: the receiver is another machine.
class BusyCore {
public:
    BusyCore()
    {
        sched_getaffinity(0, sizeof(all_), &all_);
        int core = 0;
        for (int c = CPU_SETSIZE - 1; c >= 0; --c) {
            if (CPU_ISSET(c, &all_)) {
                core = c;
                break;
            }
        }
        CPU_ZERO(&one_);
        CPU_SET(core, &one_);
        pinProgram(one_);
        // This thread is pinned already: the child spins on the same core.
        child_ = ::fork();
        if (child_ == 0) {
            volatile unsigned long spin = 0;
            for (;;) {
                spin = spin + 1;
            }
        }
    }
    ~BusyCore()
    {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        pinProgram(all_);
    }
    BusyCore(const BusyCore&) = delete;
    BusyCore& operator=(const BusyCore&) = delete;

private:
    static void pinProgram(const cpu_set_t& set)
    {
        namespace fs = std::filesystem;
        std::error_code error;
        for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task", error)) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            if (name.rfind("qtx2host", 0) == 0)
                continue;
            sched_setaffinity(static_cast<pid_t>(std::stol(task.path().filename().string())), sizeof(set),
                              &set);
        }
    }

    cpu_set_t all_{};
    cpu_set_t one_{};
    pid_t child_ = -1;
};

// 13.56 MHz with harmonics 1 to 3 (3 records) at the rate given, as the tracking sheet's configuration.
void seedThreeRecords(CQTXGUIDoc* p_doc, int dataRateMs)
{
    StdCfgObj cfg;
    cfg.setNumFundamentals(0);
    StdFundamental f;
    f.Freq = 13560000;
    for (uint32_t& stateFreq : f.StateFreq)
        stateFreq = f.Freq;
    f.HarmSel = 0x07;
    f.MeasMode = 0;
    cfg.addFundamental(f);
    cfg.setDataUpdateRate(dataRateMs);
    Persistent section;
    cfg.toProps(section.getProperties());
    section.saveProperties("StdCfg");
    p_doc->getScanSheet()->load();
}

void BM_Modes(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "ui_modes_bench";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* const p_qapp = new QApplication(argc, argv);
    (void)p_qapp;
    benchprogram::useScratchSetup("qtx-modes");
    // Starting a new mode over a document that holds data asks first: yes.
    setMessageBoxHook(
        [](const MessageBoxRequest& box) { return (box.type & 0xF) == MB_YESNO ? IDYES : IDOK; });
    const std::string scratch = std::string(std::getenv("QTX2_INSTANCE_DIR"));

    StandInHostOptions opts;
    opts.port = 0;
    StandInHost host(opts);
    try {
        host.start();
    } catch (...) {
        state.SkipWithError("the stand-in host did not start");
        return;
    }
    seedTrigger();
    seedTd();
    (void)testplans::saveArcFolder(scratch + "/arcs");
    saveFilesTo(scratch + "/freerun");
    benchprogram::Program program = benchprogram::startConnectedProgram(host.port(), true, DATA_RATE_MS);
    CMainFrame* const p_frame = program.p_frame;
    CQTXGUIDoc* const p_doc = program.p_doc;
    p_frame->ShowWindow(SW_SHOW);
    pumpFor(1000);
    Modes& m = modes();

    for (auto _ : state) {
        // Free run.
        command(p_frame, shell_ids::ID_MODE_START);
        pumpFor(RUN_SECONDS * 1000);
        m.freeRun = freeRunRatio(*p_doc->getStdContents());
        stopAndSettle(p_frame, p_doc);

        // One trigger event.
        const std::string eventDir = scratch + "/event";
        saveFilesTo(eventDir);
        command(p_frame, shell_ids::ID_MODE_START_TRIGGER);
        pumpFor(500);
        StandInHost::Production before = host.production();
        host.setOutputLevel(10.0);
        pumpFor(eventSeconds() * 1000);
        host.setOutputLevel(1.0);
        StandInHost::Production after = host.production();
        const uint64_t eventDatasets = after.triggered - before.triggered;
        pumpUntil([&] { return savedRows(eventDir) >= eventDatasets; }, 20000);
        m.triggerEvent = static_cast<double>(savedRows(eventDir)) / static_cast<double>(eventDatasets);
        stopAndSettle(p_frame, p_doc);

        // A continuous trigger, an event every second.
        const std::string contDir = scratch + "/continuous";
        saveFilesTo(contDir);
        command(p_frame, shell_ids::ID_MODE_START_TRIGGER);
        pumpFor(500);
        before = host.production();
        for (int s = 0; s < RUN_SECONDS; ++s) {
            host.setOutputLevel(10.0);
            pumpFor(500);
            host.setOutputLevel(1.0);
            pumpFor(500);
        }
        after = host.production();
        m.crossings = after.triggerEvents - before.triggerEvents;
        const uint64_t contDatasets = after.triggered - before.triggered;
        pumpUntil([&] { return csvFiles(contDir) >= m.crossings && savedRows(contDir) >= contDatasets; },
                  20000);
        m.eventsSaved = csvFiles(contDir);
        m.continuous = static_cast<double>(savedRows(contDir)) / static_cast<double>(contDatasets);
        stopAndSettle(p_frame, p_doc);

        // A continuous sweep of the default configuration, auto-saved.
        auto* p_sweepPage =
            static_cast<CSweepScanPage*>(p_doc->getSweepSheet()->getPage(CSweepPropertySheet::e_pageSweep));
        SweepCfgObj& sweep = p_sweepPage->getSweepCfgOpts()->getSweepCfg();
        const std::string sweepDir = scratch + "/sweeps";
        saveFilesTo(sweepDir);
        sweep.setDefaults();
        sweep.setCont(1);
        command(p_frame, shell_ids::ID_SWITCH_SP);
        command(p_frame, shell_ids::ID_MODE_START);
        pumpFor(RUN_SECONDS * 1000);
        stopAndSettle(p_frame, p_doc);
        m.sweepsCompleted = static_cast<uint64_t>(p_doc->getSweepCount());
        m.sweepsSaved = wholeCaptures(sweepDir, "AttnV, AttnI, Frequency (Hz)", sweep.getNumPts());

        // A continuous time-domain capture of the default configuration, auto-saved.
        const std::string recordDir = scratch + "/records";
        saveFilesTo(recordDir);
        {
            TdCfgOpts opts;
            opts.load();
            opts.getTdCfgObj().setDefaults();
            opts.getTdCfgObj().setCont(1);
            opts.save();
        }
        command(p_frame, shell_ids::ID_SWITCH_TD);
        {
            const RecordCounter counter;
            command(p_frame, shell_ids::ID_MODE_START);
            pumpFor(RUN_SECONDS * 1000);
            stopAndSettle(p_frame, p_doc);
            m.recordsCompleted = counter.records();
        }
        m.recordsSaved = wholeCaptures(
            recordDir, "Time (uSecs)",
            static_cast<uint64_t>(p_doc->getTdContents()->getTdCfgOpts()->getTdCfgObj().getNumPts()));
        seedTd();

        // One sweep.
        saveFilesTo(scratch + "/freerun");
        sweep.setStepMode(0);
        sweep.setStartFreq(300000);
        sweep.setStopFreq(60299000);
        sweep.setStepFreq(1000);
        sweep.setCont(0);
        const uint32_t sweepPoints = (60299000 - 300000) / 1000 + 1;
        sweep.setNumPts(sweepPoints);
        command(p_frame, shell_ids::ID_SWITCH_SP);
        command(p_frame, shell_ids::ID_MODE_START);
        pumpUntil([&] { return !p_doc->isScanning(); }, 120000);
        {
            SweepDocContents* p_contents = p_doc->getSweepContents();
            std::lock_guard<CriticalSection> guard(p_contents->getLock());
            m.sweep = static_cast<double>(p_contents->getDispDataPtr()->getNumPoints()) / sweepPoints;
        }
        stopAndSettle(p_frame, p_doc);

        // One time-domain capture.
        command(p_frame, shell_ids::ID_SWITCH_TD);
        command(p_frame, shell_ids::ID_MODE_START);
        pumpUntil([&] { return !p_doc->isScanning(); }, 60000);
        {
            TdDocContents* p_contents = p_doc->getTdContents();
            const int points = p_contents->getTdCfgOpts()->getTdCfgObj().getNumPts();
            std::lock_guard<CriticalSection> guard(p_contents->getLock());
            m.td =
                points > 0 ? static_cast<double>(p_contents->getDispDataPtr()->getNumPoints()) / points : 0;
        }
        stopAndSettle(p_frame, p_doc);

        // Transients during a free run.
        const std::string arcDir = scratch + "/arcs";
        saveFilesTo(scratch + "/transients");
        command(p_frame, shell_ids::ID_SWITCH_TRK);
        command(p_frame, shell_ids::ID_SCAN_FREE_RUN);
        pumpFor(500);
        before = host.production();
        host.setArcPeriod(ARC_PERIOD_MS);
        pumpFor(RUN_SECONDS * 1000);
        host.setArcPeriod(0);
        after = host.production();
        const uint64_t records = after.arc - before.arc;
        pumpUntil([&] { return csvFiles(arcDir) >= records; }, 10000);
        m.transients = static_cast<double>(csvFiles(arcDir)) / static_cast<double>(records);
        stopAndSettle(p_frame, p_doc);

        // A free run of 3 records on a busy core.
        seedThreeRecords(p_doc, DATA_RATE_MS);
        {
            BusyCore busy;
            command(p_frame, shell_ids::ID_MODE_START);
            pumpFor(RUN_SECONDS * 1000);
            after = host.production();
            m.busyCore = deliveredRatio(*p_doc->getStdContents(), after.tracking);
            stopAndSettle(p_frame, p_doc);
        }
        m.measured = true;
    }
    state.counters["free_run"] = m.freeRun;
    state.counters["trigger_event"] = m.triggerEvent;
    state.counters["continuous_trigger"] = m.continuous;
    state.counters["events_saved"] = static_cast<double>(m.eventsSaved);
    state.counters["crossings"] = static_cast<double>(m.crossings);
    state.counters["sweep"] = m.sweep;
    state.counters["time_domain"] = m.td;
    state.counters["transients"] = m.transients;
    state.counters["sweeps_saved"] = static_cast<double>(m.sweepsSaved);
    state.counters["sweeps_completed"] = static_cast<double>(m.sweepsCompleted);
    state.counters["records_saved"] = static_cast<double>(m.recordsSaved);
    state.counters["records_completed"] = static_cast<double>(m.recordsCompleted);
    state.counters["free_run_busy_core"] = m.busyCore;

    benchprogram::closeProgram(program);
    host.stop();
}

BENCHMARK(BM_Modes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Modes& m = modes();
    if (m.measured) {
        std::printf(
            "modes: free run %.3f, trigger event %.3f, continuous trigger %.3f (events %llu/%llu), sweep %.3f, "
            "time domain %.3f, transients %.3f, sweep auto-saved %llu/%llu, records auto-saved %llu/%llu, "
            "free run (busy core) %.3f\n",
            m.freeRun, m.triggerEvent, m.continuous, static_cast<unsigned long long>(m.eventsSaved),
            static_cast<unsigned long long>(m.crossings), m.sweep, m.td, m.transients,
            static_cast<unsigned long long>(m.sweepsSaved),
            static_cast<unsigned long long>(m.sweepsCompleted),
            static_cast<unsigned long long>(m.recordsSaved),
            static_cast<unsigned long long>(m.recordsCompleted), m.busyCore);
    }
    return 0;
}
