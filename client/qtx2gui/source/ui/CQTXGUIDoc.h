#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/sys/TimeUtil.h"
#include "qtx2gui/platform/window/CDocument.h"
#include "qtx2gui/source/ui/AcqDocument.h"
#include "qtx2gui/source/ui/CaptureGate.h"
#include "qtx2gui/source/ui/SaveSnapshot.h"

class CArchive;
class CaptureSaver;
class CQTXGUIView;
class CScanPropertySheet;
class CSweepPropertySheet;
class DocContents;
class FreeRunOpts;
class LossLedger;
class QTXDataPool;
class SaveFileOpts;
class StdDataset;
class StdDocContents;
class SweepDataset;
class SweepDocContents;
class TdDataset;
class TdDocContents;

// The capture document: one acquisition of its scan mode (free run, trigger, sweep, time domain), started
// and stopped through the connection manager's scanner, filled by the analyzer thread through the worker
// operations of AcqDocument, shown by its data views through update hints and saved as the CSV export of
// its mode. Everything except the worker operations runs on the user-interface thread. Its gate sees and does of
// it only what CaptureGate::Window offers.
class CQTXGUIDoc : public CDocument, public AcqDocument, private CaptureGate::Window {
    // Tests read the state through a peer of their own.
    friend struct ShellPeer;

public:
    // The datasets of the next trigger event kept aside, at most, while the last one is saved.
    static constexpr size_t MAX_HELD_DATASETS = 20000;
    enum ScanMode { e_smodeFree = 0, e_smodeTrigger = 1, e_smodeSweep = 2, e_smodeTd = 3 };
    enum ContentsIndex { e_docStd = 0, e_docSweep = 1, e_docTd = 2 };
    // Bytes of one pooled tracking dataset and of the header in the space estimate of a save.
    static constexpr uint64_t BYTES_PER_DATASET = 165;
    static constexpr uint64_t HEADER_BYTES = 281;
    static constexpr uint64_t BYTES_PER_MB = 1048576;
    static constexpr int MIN_REFRESH_MS = 100;
    // What File > Save and Save As say when the capture holds nothing to write.
    static constexpr const char* NOTHING_TO_SAVE_TEXT = "Nothing was saved: the capture holds no data yet.";
    // How long a start waits for the scanner to leave a scan that was asked to end.
    static constexpr int START_WAIT_MS = 5000;
    // Why a start could not be made while the scanner is still in an earlier scan.
    static constexpr const char* SCANNER_BUSY_TEXT =
        "The acquisition stopped before has not ended yet: the QTX2 has not answered its last request within "
        "5 seconds. Try again once it answers.";

    CQTXGUIDoc();
    ~CQTXGUIDoc() override;

    // --- framework steps ---
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const std::string& path) override;
    void OnCloseDocument() override;
    void DeleteContents() override;
    // Closing stops the window's capture, whatever its mode, with its stop's save, and asks about every mode's
    // data that save leaves unwritten and the user has not let go: Yes saves them, No lets them go, Cancel
    // (in the question or in the file dialog, or a save that wrote nothing) keeps the document open and its
    // capture running.
    BOOL SaveModified() override;

    // --- worker operations (analyzer and scanner threads) ---
    // The door of the tracking datasets: those of the capture running, and those of the capture stopped last
    // until its stop's save has run, whatever the link's state, are taken; any other (one of a stopped capture
    // that came after its save, the receiver having answered late) is counted and told once its scan has
    // ended.
    void addTrkDataset(unsigned run, StdDataset& dataset, int sampleCount, int minDisplayPeriodMs) override;
    void setSweepProgress(int percent) override;
    void setTdProgress(int percent) override;
    void postSweepStarted() override;
    void postTdStarted() override;
    // The door of the complete sweeps and records: as that of the tracking datasets, one of the capture running,
    // or of the capture stopped last until its stop's save has run, is taken; any other is counted and told.
    void storeSweep(QTXDataPool& pool) override;
    void storeTd(QTXDataPool& pool) override;
    void restartSweepTimer() override;
    void restartTdTimer() override;
    void TriggerBegin(const char* description) override;
    void TriggerEnd(bool rearm) override;
    void setTriggerText(const char* text) override;
    void postScanStopped() override;
    void postTriggerInfo(unsigned run) override;
    void postEvent(uint16_t eventCode) override;
    void postEventValue(uint16_t eventCode, int value) override;

    // --- acquisition control ---
    void OnScanStop();
    // A stop whose scan-stopped save has not run yet (its event has not come): the save runs now, on a road
    // that goes on at once, under the road's file options (null: read now). A scanner still in the stopped
    // scan (the receiver has not answered its last request, and the stop's wait ran out) is waited for first,
    // bounded as a start waits, so that what it still hands over (datasets, a sweep or record completed) is in
    // the save. When that wait runs out the save writes what came, and the window goes on taking the stopped
    // run's late answer, which its scan's end writes into the run's files (a start, which replaces the run,
    // ends that; a close tells it in the main window). A save of a late answer that has come runs here too.
    void saveStoppedScan(const SaveFileOpts* p_opts = nullptr);
    void restartScan();
    void StartScan(UINT commandId);
    void startFreeRun();
    void startTrigger();
    void startSweep();
    void startTd();
    void setScanMode(int mode);
    bool isContinuous();

    // --- document events routed back by the main frame ---
    void onTriggerEnd();
    void onTriggerBegin();
    void onTriggerText();
    void onTriggerInfo();
    // DN_TRIGGER_INFO as posted: acts only when it belongs to the acquisition still running (its number).
    void onTriggerInfoPosted(unsigned run);
    void onScanStopped(const SaveFileOpts* p_opts = nullptr);
    void onSweepComplete();
    void onTdComplete();
    void onSweepData();
    void onTdData();
    void onTrkData(int kind);
    // The same with the road's file options, read once for all it does.
    void onTrkData(int kind, const SaveFileOpts& opts);
    void onDataRefresh();
    // The tracking display's refresh as datasets come in: also tells what the full pool dropped meanwhile.
    void onTrkRefresh();
    void onScannerNotice();
    // The roads over every window (Recall Setup, the main window's close, a window's close) pass the gate:
    // every window is asked first, then every Yes chooses its files, so that a Cancel in any question or file
    // dialog leaves all as they were; then each window stops its capture and settles its data. False when the
    // road is not to go on (Cancel, or a Yes whose save wrote nothing).
    static bool passGate(const std::vector<CQTXGUIDoc*>& docs);
    // After the setup was imported: stops the acquisition and reloads every mode's configuration.
    void onRecallSetup();

    // --- saving ---
    // File > Save: the data not yet saved go to the document's files, and the next save starts a new
    // file; with nothing to write it says why.
    void OnFileSave();
    // File > Save As; false when nothing was written. A tracking save writes the pooled datasets up to
    // lastSeq: those that come in while its file dialog is open or while it writes stay pooled.
    bool onFileSaveAs(uint64_t lastSeq = UINT64_MAX);
    // The auto-save of the document's files (the file counter and the new-file mark say which file and
    // whether it starts now): the parts that closed before a save wrote them each to a file of their own,
    // then the rest. True when a file was written.
    bool AutoSave(const SaveFileOpts* p_opts = nullptr);
    // The open format of a file by its first line: 1 document contents, 2 sweep, 3 time domain, 4 refused
    // (p_why, when given, then says why: the system's error text, an empty file, no known first line).
    static int checkFirstLine(const std::string& path, std::string* p_why = nullptr);
    // Why a File > Save or Save As writes nothing: the data let go, already saved (and where), or none.
    std::string nothingSavedText();
    // The MB a save needs: (n x 165 + 281) / 1048576 + 1 for n pooled tracking datasets.
    static uint64_t requiredMB(uint64_t pooledDatasets);
    void setRunTitle();
    void setTriggerTitle(const std::string& text);
    // "<name>_<stamp>" of a trigger description; with the tool link a "<?>" splits it into the folder prefix
    // and suffix.
    std::string buildTriggerTitle(const std::string& text, bool toolLink);

    // --- configuration ---
    void runTrkSheet();
    void runSweepSheet();
    void runTdOptions();
    void applyTrkConfig();
    // The sweep sheet's posted apply (32805): a changed acquisition reconfigures the sweep and clears its
    // data; a change of the display only redraws the graph and keeps the data.
    void onSweepSheetApplied();
    void applySweepConfig();
    void applySweepDisplay();
    void reapplyOnConnect();
    // The apply's stop, through the gate (CaptureGate::applyStops) for the contents at `index`: whether a
    // capture ran or the mode on screen held data.
    bool stopForApply(int index);
    void loadTrkCfg();
    // A stored sweep that the Sweep page's record refuses leaves the sweep in force; the user is told why,
    // once sweep mode uses the sweep, unless tellRefusal is false (a second load of the same registry).
    void loadSweepCfg(bool tellRefusal = true);

    // --- accessors ---
    WORD getDocId() const { return docId_; }
    bool isScanning() const { return scanning_.load(); }
    // The one answer to "does a stop save": a capture runs, or one stopped still owes its scan-stopped save.
    bool stopOwesSave() const override
    {
        return scanning_.load() || (stopped_ && stopSaveDue_) || lateSaveDue_;
    }
    // The number of the acquisition running, which its trigger information names; 0 from its stop on.
    unsigned getLiveRun() const { return liveRun_.load(); }
    int getScanMode() const { return scanMode_; }
    bool isSweepMode() const { return scanMode_ == e_smodeSweep; }
    bool isTdMode() const { return scanMode_ == e_smodeTd; }
    // The contents of the mode on screen, and those at `index` (SaveSnapshot::indexOf of a mode).
    DocContents* getContents() const;
    DocContents* getContents(int index) const { return p_contents_[index].get(); }
    StdDocContents* getStdContents() const;
    SweepDocContents* getSweepContents() const;
    TdDocContents* getTdContents() const;
    int getSweepProgress() const;
    int getTdProgress() const;
    int getSweepCount() const { return sweepCount_.load(); }
    int getTriggerState() const { return triggerState_.load(); }
    // The number of the acquisition started last in this window, kept after its stop: the run its losses
    // belong to (0 before the first start).
    unsigned getLastRun() const { return lastRun_; }
    FreeRunOpts getFreeRunOpts() const;
    int getAvgWindow();
    CQTXGUIView* getActiveView() const;
    CScanPropertySheet* getScanSheet() const { return p_scanSheet_.get(); }
    CSweepPropertySheet* getSweepSheet() const { return p_sweepSheet_.get(); }
    bool isTdAvailable() const;

private:
    // --- what the gate sees and does of the window ---
    std::string gateTitle() const override { return GetTitle(); }
    int gateMode() const override { return scanMode_; }
    unsigned gateRun() const override { return lastRun_; }
    bool gateRunning() const override { return scanning_.load(); }
    bool gateRestarting() const override { return restarting_; }
    bool clearAsks(int requestedMode) override;
    void gateStop() override { OnScanStop(); }
    void gateSettleStop(const SaveFileOpts& opts) override { saveStoppedScan(&opts); }
    bool gateChooseFile(std::string& name, int mode) override { return chooseSaveFile(name, true, mode); }
    bool gateWriteChosen(const std::string& name, int mode, uint64_t lastSeq, bool continues) override
    {
        return saveToChosen(name, true, mode, lastSeq, continues);
    }
    void gateAutoSave(const SaveFileOpts& opts) override { AutoSave(&opts); }
    uint64_t gatePoolEnd() const override;

    void registerCommands();
    void registerUpdates();
    // "Abort the currently running data acquisition?": true on Yes. Nothing is stopped yet.
    bool confirmAbort();
    // Stops the running acquisition for a new start; the stopped run's rest is saved first.
    void abortAcquisition();
    // Whether the scanner is free for a start (see the definition); false after telling the user why not.
    bool scannerLeftItsScan();
    // A start's first check: a scan stopped before (by this window or another) that the scanner has not left is
    // waited for, bounded; false, after telling the user why, when it is still there. A running scan is left to
    // the start's question and stop.
    bool scannerLeftStoppedScan();
    // The check of a road that stores options (a sheet's apply, File Options), before it asks about data or
    // stops a capture: false, after telling why, when the store takes no write.
    bool optionsCanBeStored();
    // A start's check of its configuration, before it asks or lets anything go: a tracking start that sends a
    // configuration without a fundamental opens the tracking sheet instead (false).
    bool configurationCanStart(int mode);
    // Whether the scanner is still in this window's stopped scan (its last request not answered yet).
    bool inStoppedScan() const;
    // The stopped run's late answer has come (its scan has ended) after its stop's save ran: it goes into the
    // run's files as the stop's save would have written it, under the road's file options (null: read now), and
    // the run's files are let go.
    void saveLateAnswer(const SaveFileOpts* p_opts);
    // What a stopped run's save writes: the views, the datasets still to save, the count of those replaced; with
    // `runEnds` the run's files are let go.
    void writeStoppedRun(const SaveFileOpts& opts, bool runEnds);
    // Tells the refusal of the stored sweep that the last load left untold.
    void tellSweepRefusal();
    static std::string startFailedText();
    // Whether a capture runs in any window of the program, or on the receiver without a window.
    bool acquisitionRuns() const;
    // Stops the running capture for a start in this document: another window's through its own document.
    void abortRunning();
    // Every mode's data go for a new run, the tracking datasets still pooled as the gate lets them go.
    void clearAllContents();
    // Whether the door takes a tracking dataset of acquisition `run`: the capture running, or the one stopped
    // last until its stop's save has run. Runs are numbered from 1; 0 is no capture's.
    bool takesDatasetOf(unsigned run) const;
    // Whether the door takes a complete sweep or record for the contents at `index`: one of the capture running,
    // or of the capture stopped last until its stop's save has run.
    bool takesCaptureOf(int index) const;
    // Before a stop's save that runs at once: the scanner still in this capture's stopped scan is waited for,
    // at most START_WAIT_MS, unless the road waited for it already (QTXMngr::WaitRoad).
    void awaitStoppedScan();
    // Save As of the mode's data, with the file dialog; tracking datasets up to lastSeq.
    bool doSave(bool replace, int mode, uint64_t lastSeq = UINT64_MAX);
    // The Save As dialog for the mode's data, the document's file (or its title) proposed; false on Cancel.
    bool chooseSaveFile(std::string& name, bool replace, int mode);
    // The mode's data (tracking datasets up to lastSeq) written into the file chosen in Save As; `continues`:
    // the rows go on from the block this document's last Save As left at the file's end. False when the save
    // failed (it said why); with nothing left to write it says why and counts as done.
    bool saveToChosen(const std::string& name, bool replace, int mode, uint64_t lastSeq, bool continues);
    // The save dialog titled by titleId, `name` proposed and then chosen; false on Cancel.
    bool promptFileName(std::string& name, UINT titleId, DWORD flags, int mode);
    // Appends the mode's data (tracking datasets up to lastSeq) to the file as a block of its own with its
    // header (none when `continues` finds the file ending with this document's last Save As block), then
    // says what failed; false when nothing was written (`nothingWritten` says why when nothing failed).
    bool saveCapture(const std::string& path, int mode, uint64_t lastSeq, std::string& nothingWritten,
                     bool continues = false);
    // The document's files (auto-save, or File > Save): the file counter and the new-file mark follow what
    // the save wrote. False when nothing was written; a user's save's failure is left in `failure`.
    bool saveToFolder(bool autoSave, std::string& failure, const SaveFileOpts* p_opts = nullptr);
    // The current file ends: its waiting data are kept as a part of their own, and the next save starts the
    // next file.
    void closeRunFile(const SaveFileOpts& opts);
    // A sweep or record of a capture that runs on has completed: saved with auto-save, the replaced counted.
    // Under the road's options when a road is under way.
    void saveCompletedCapture();
    void setUpScanDefaults();
    // A start's road, one sequence for every mode: enter (the file options read once), check (the configuration
    // can start, the scanner has left a stopped scan: a refused start changes nothing), ask (abort the running
    // acquisition, unless a restart stops its own; clear the data), stop, settle (the save a stopped capture
    // owes), act (what the answers let go goes, the clear) and leave. False, with the road ended, when the start
    // does not go on.
    bool startRoad(int mode);
    // File > Close, one sequence: enter (one wait for a stopped scan on the whole road), then at the gate
    // (SaveModified) ask, choose the files, stop and settle, deciding there whether the run goes; then act (the
    // window lets its capture go) and leave (OnCloseDocument). Cancel leaves everything as it was.
    void closeRoad();
    // The millisecond clock of the display timers: the steady clock. Defined in a file of its own
    // (CQTXGUIDocClock.cpp), as is lastDocId (CQTXGUIDocIds.cpp): a program that links a definition of its own
    // has its documents go by that one.
    static int64_t nowMs();
    // The id the last document made took (0 before the first); the next takes its successor, 1 after 65535.
    static WORD& lastDocId();
    // The mode of the acquisition chosen or started last in any document (free run before the first), which a
    // new document takes. Defined in a file of its own (CQTXGUIDocLastMode.cpp): a program that links a
    // definition of its own starts its documents by that.
    static int& lastScanMode();
    // Worker side: the text of the event running, or held while an event's end is being handled.
    void setEventText(const char* text);
    // UI thread: the oldest held event's datasets and text into the cleared contents.
    void releaseHeldEvent();
    // Forgets what is held (a new scan).
    void dropHeldEvent();
    // UI thread, on the stop's save: everything held into the contents, in order.
    void releaseHeldForStop(const SaveFileOpts& opts);

    static inline int s_lastTrkScanMode = 0;
    static inline WORD s_lastScanDocId = 0;

    WORD docId_ = 0;
    int scanMode_ = 0;
    std::atomic<bool> scanning_{false};
    bool stopped_ = false;
    // A scan ran since the last scan-stopped save: a stop still owes it.
    bool stopSaveDue_ = false;
    // The stop's save ran while the scanner was still in the stopped scan (a road's wait ran out): the run's late
    // answer is still taken, and its scan's end saves it into the run's files, which stay the run's until then.
    bool lateSaveDue_ = false;
    // A capture stopped and its scan-stopped save has not run: what the receiver had handed over by the stop (the
    // tracking datasets, a sweep or record its segments complete) still comes in, and that save writes it.
    std::atomic<bool> takingStopped_{false};
    // The number of the capture stopped last (its scan may still hand over what it read), 0 before any stop.
    std::atomic<unsigned> stoppedRun_{0};
    // The number of the acquisition started last in this window (getLastRun).
    unsigned lastRun_ = 0;
    unsigned scanStarts_ = 0;  // scans started on this document: tells a handler that a view restarted one
    // The acquisition the workers' trigger information belongs to: a number of its own (1 to 65535) for each
    // scan started, 0 from the stop on, whether or not the scanner has stopped by then. Information posted
    // for another number, or for none, changes nothing.
    std::atomic<unsigned> liveRun_{0};
    // UI thread: the number of the scan started last, by any document, so that no two running scans of the
    // process share one.
    static inline unsigned s_runCounter = 0;
    // From a trigger event's end on the worker side (TriggerEnd) until the document has saved that event and
    // cleared its contents for the next (DN_TRIGGER_INFO), the next event's datasets and text wait here, one
    // entry per ended event, so that they neither land in the ended event's file nor are cleared with it.
    // Without a re-arm they join the contents once the end is handled; a stop hands over what is left.
    struct HeldEvent {
        std::vector<std::unique_ptr<StdDataset>> datasets;
        std::string text;
        bool hasText = false;
        bool rearm = true;  // the ended event's capture re-arms: trigger information hands these over
        bool endSaved = false;  // the ended event's end has been handled (its save, its file's boundary)
    };
    std::mutex eventGate_;
    std::deque<HeldEvent> heldEvents_;
    size_t heldDatasets_ = 0;
    std::unique_ptr<DocContents> p_contents_[3];
    std::unique_ptr<CScanPropertySheet> p_scanSheet_;
    std::unique_ptr<CSweepPropertySheet> p_sweepSheet_;
    std::atomic<int> newTrkData_{0};
    std::atomic<int> sweepProgress_{0};
    std::atomic<int> tdProgress_{0};
    std::atomic<int> sweepCount_{0};
    std::atomic<int64_t> trkTimerStart_{0};
    std::atomic<bool> oversizeReported_{false};  // datasets beyond a pool slot refused in this capture
    std::atomic<int64_t> sweepTimerStart_{0};
    std::atomic<int64_t> tdTimerStart_{0};
    std::atomic<int> triggerState_{0};
    std::unique_ptr<StdDataset> p_workStd_;
    std::unique_ptr<SweepDataset> p_workSweep_;
    std::unique_ptr<TdDataset> p_workTd_;
    bool separateFiles_ = true;
    // The elapsed-time origin of the capture's rows: handed to each save's export and taken back from it.
    TimeVal saveStart_{};
    std::string folderPrefix_;
    std::string folderSuffix_;
    // What the window lost, per kind and run; everything the saves keep between saves, and their one road;
    // the gate every road that lets data go passes.
    std::unique_ptr<LossLedger> p_ledger_;
    std::unique_ptr<CaptureSaver> p_saver_;
    std::unique_ptr<CaptureGate> p_gate_;
    // Why the stored sweep was refused, until sweep mode uses the sweep and the user is told.
    std::string sweepRefusal_;
    // A restart of the capture with new options is under way (restartScan).
    bool restarting_ = false;
};
