// The one gate where a capture window's data that no save wrote may leave it. Every road that lets data go asks
// here: a start and a restart (the clear), a trigger capture's re-arm, the sheets' OK and Apply, File Options,
// File > Close and the window's close, the main window's close and Recall Setup over every window. Each road is
// one sequence: it enters with the file options read once, judges the stake, asks, chooses the files, stops (or
// settles the save a stopped capture still owes), settles its data and leaves. The connection's roads (New, Open,
// Close, a lost link) do not pass the gate: they stop every capture and run its stop's save, and let nothing go
// (what that save leaves stays in the window for a later save or road). The gate holds the rules that every road
// shares, each once:
// - what is at stake: the data that no save wrote, the user has not let go and the road's stop does not save,
//   judged under the file options read once at the road's entry;
// - the question ("Save changes to ...?"), asked once, and every file a Yes asks for chosen before anything
//   stops, so that Cancel, in the question or in a file dialog, leaves everything as it was;
// - while the question or a file dialog is open, and until the road's stop, a re-arm of the window's trigger
//   capture keeps the ended events pooled: Yes writes them with everything that comes until the stop (into the
//   file it chose also when the road goes no further), No lets them go, Cancel lets the re-arms clear them as
//   they would have;
// - what an answer lets go (letGo): No lets go everything the window's road lets go, the stop's last hand-off
//   included, and tells nothing; a road with no question lets go only what no save can write, and that is
//   told as a loss (LossLedger) with its true cause.
// The document offers the gate what it needs of the window (CaptureGate::Window) and asks the gate; it lives on
// the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/ui/LossLedger.h"

class CaptureSaver;

class CaptureGate {
public:
    // The contents of each mode, as bits of a set (bit i: the contents at index i).
    static constexpr unsigned TRACKING_DATA = 1u << 0;
    static constexpr unsigned SWEEP_DATA = 1u << 1;
    static constexpr unsigned TD_DATA = 1u << 2;
    static constexpr unsigned ALL_DATA = TRACKING_DATA | SWEEP_DATA | TD_DATA;
    // How a road stops the running capture: not at all (nothing runs, nothing owes a save), by itself after
    // the gate (the sheets' apply), or at the gate once the questions are answered and the files chosen (the
    // close, Recall Setup, File Options: the last two may store options that the stop's save would read).
    enum class Stop { none, later, now };
    enum class Answer { none, yes, no, cancel };

    // What the gate sees and does of its window's document, and nothing more.
    class Window {
    public:
        // The window's title, which the question names.
        virtual std::string gateTitle() const = 0;
        // The scan mode on screen, the number of the capture started last (0: none), whether it runs.
        virtual int gateMode() const = 0;
        virtual unsigned gateRun() const = 0;
        virtual bool gateRunning() const = 0;
        // A stop saves: a capture runs, or one stopped still owes its scan-stopped save.
        virtual bool stopOwesSave() const = 0;
        // A restart with new options is under way: the sweep or record on screen gives way to the next.
        virtual bool gateRestarting() const = 0;
        // The start's question for a start in `requestedMode` is due whatever is saved (the mode changes, or a
        // single sweep starts again over one).
        virtual bool clearAsks(int requestedMode) = 0;
        // Stops the running capture; runs the save a stopped one owes (waiting for the scanner, bounded).
        virtual void gateStop() = 0;
        virtual void gateSettleStop(const SaveFileOpts& opts) = 0;
        // The Save As dialog for the data of `mode`; false on Cancel.
        virtual bool gateChooseFile(std::string& name, int mode) = 0;
        // The data of `mode` (tracking datasets up to lastSeq) into the file chosen; false when the save failed.
        virtual bool gateWriteChosen(const std::string& name, int mode, uint64_t lastSeq, bool continues) = 0;
        virtual void gateAutoSave(const SaveFileOpts& opts) = 0;
        // The end of the tracking pool's numbering.
        virtual uint64_t gatePoolEnd() const = 0;

    protected:
        ~Window() = default;
    };

    CaptureGate(Window& window, CaptureSaver& saver, LossLedger& ledger);
    CaptureGate(const CaptureGate&) = delete;
    CaptureGate& operator=(const CaptureGate&) = delete;

    // --- the roads ---
    // A road of this window alone (the sheets' apply check, File Options): asks, chooses, settles. False when
    // the road is not to go on (Cancel, or a Yes whose save wrote nothing).
    bool offer(unsigned which, Stop stop);
    // The roads over several windows (the close of one, the main window's close, Recall Setup): every window
    // is asked first, then every Yes chooses its files, then each window stops its capture and settles. The
    // windows' roads end with their close or their recall (endRoad).
    static bool pass(const std::vector<CaptureGate*>& gates);
    // A start's road begins: its options are read once, for its stop's save, its question and its clear.
    void enterStart();
    // A start's question ("Starting a new acquisition mode will clear all data ..."): whether the start may
    // clear the data. Nothing is let go yet: the start may still be refused. `stopComing`: the start stops
    // this window's capture, whose stop's save writes what it can first. requestedMode -1: only what a failed
    // save left is asked about (after the start's stop).
    bool confirmClear(int requestedMode, bool stopComing);
    // The start goes on, stopped and settled: what a Yes to its question let go goes now, untold.
    void startClears();
    // A sheet's apply (File Options' once stored) comes, before it replaces the configuration: the road its
    // question opened stops here. A running capture stops as every stop stops it, or a stopped one's owed save
    // runs, under the options read at the road's entry and the configuration the data were measured with; what
    // that save left of the contents at `index` goes into the file chosen at the question, or goes as the answer
    // let it; the road ends. Whether a capture ran.
    bool applyStops(int index);
    // File > Save As (`save` opens its dialog and writes): while its dialog is open, a re-arm keeps the ended
    // events, and the save writes them with the rest; a dialog cancelled (or a save that wrote nothing) lets
    // the re-arms clear them as they would have. Whether the save wrote.
    bool saveAs(const std::function<bool()>& save);
    // The road's own stop has stopped its capture, and the stop's save comes now: a No to the data of the
    // capture on screen lets its run go first, so that what the stop's last hand-off brings after the save is
    // let go with it, untold. Another road's stop (a takeover, say) lets nothing go.
    void roadStops();
    // The road is over (its close, its recall, a sheet closed, a new road or a start): the answers and files
    // are forgotten, and re-arms held for it clear as they would have.
    void endRoad();
    // The file options the road under way read at its entry (null: no road is under way).
    const SaveFileOpts* roadOptions() const { return road_.open ? &opts_ : nullptr; }
    // The road's options, or with no road under way `own`, read now.
    const SaveFileOpts& optionsOf(SaveFileOpts& own) const;
    // Whether auto-save is on, under the road's options (read now with no road under way).
    bool autoSaves() const;

    // --- what leaves without a question ---
    // A trigger capture re-armed for its next event: the ended events' datasets, with auto-save off, are
    // cleared and told, unless a road's question holds them.
    void rearm();
    // Tracking datasets that leave the window now (a start's clear, the close): what auto-save can write it
    // writes; what a No let go goes silently; the rest is told as cleared.
    void letPooledGo();

    // The data in `which` that no save wrote, the user has not let go and a coming stop's save does not
    // write, the mode on screen first.
    std::vector<int> unsavedIn(unsigned which, bool stopComing);

private:
    using ChosenFiles = std::map<int, std::string>;
    // The road under way: its answer and its files, per contents index.
    struct Road {
        bool open = false;
        Answer answer = Answer::none;
        std::string files[3];
        // While the road holds its trigger capture's re-arms: the end of the pooled datasets at the last re-arm
        // held (0: none held).
        bool holding = false;
        uint64_t heldRearmEnd = 0;
        // The answer was No to the data of the capture on screen: its stop lets the run go.
        bool declinesRun = false;
        // The run a No let go at its answer, until the road's stop (0: none).
        unsigned letGoAtAnswer = 0;
    };

    void enterRoad();
    // The road's stop will save: a capture runs, or a stopped one still owes its save.
    bool stopSaves(Stop stop) const;
    Answer ask(unsigned which, Stop stop);
    Answer askSaveChanges();
    bool chooseFiles(unsigned which, Stop stop, Answer answer, ChosenFiles& files);
    // The road's stop, the answer taken (not Cancel): a No not yet taken is taken; a road that stops at the gate
    // stops the running capture, lets a declined run go, and runs the stop's save.
    void stopAtGate(unsigned which, Stop stop, Answer answer);
    // What the stop's save left goes where the answer chose (asked now when the road asked nothing before);
    // false when the road is not to go on.
    bool settle(unsigned which, Stop stop, Answer answer, const ChosenFiles& files);
    // The answer is No: whether it declines the run on screen.
    void decline(unsigned which, Stop stop);
    // The same, and the run is let go at once (a gate of several windows), until the road gives up.
    void declineNow(unsigned which, Stop stop);
    // The road ends without going on (Cancel): a No's word is taken back.
    void giveUp();
    // The one rule of what the user's word lets go: the data at `indexes` that no save wrote, and with `run` the
    // capture's run, whose losses are no more told from now on (what the full pool dropped before is told first).
    void letGo(const std::vector<int>& indexes, bool run);
    // The re-arms held while the question was open clear now, as they would have without it.
    void releaseHeldRearms();
    // The pooled tracking datasets before `end` leave the window, told as cleared for `cause`.
    void dropPooled(uint64_t end, LossLedger::Kind cause);

    Window& win_;
    CaptureSaver& saver_;
    LossLedger& ledger_;
    Road road_;
    // The file options the road under way read at its entry.
    SaveFileOpts opts_;
};
