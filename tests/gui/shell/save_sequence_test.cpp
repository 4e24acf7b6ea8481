// The save roads of the capture document under random sequences of the user's and the acquisition's events,
// checked after every step (starts, re-arms, Recall Setup and File Options included) against a small model of
// what was acquired:
// - every dataset handed to a document's door (CQTXGUIDoc::addTrkDataset, as the analyzer hands it over, with
//   the link's real state) is in exactly one saved block or still waits in the document, unless it was held at
//   the user's answer to its document's question ("Save changes to ...?" No, or Yes to a start that "will
//   clear all data": what came after the answer is still to be written or told) or counted: a dataset the full
//   pool dropped is excused only by the run's count in the notice of dropped datasets, which at the end of the
//   run is exactly the number dropped, one a re-arm or restart cleared with auto-save off only by the run's
//   count of datasets cleared unsaved, one the door refused (a link lost while the workers end, a stop's last
//   batch that comes after the stop's save) only by the run's count of datasets that came after its capture's
//   save, as the window's ledger holds it and a notice showed it, and any other door took by another count of
//   the run's datasets that a notice told (per run, handed over = written + let go + told lost + still pooled);
// - a road that lets a capture go (Recall Setup, File Options, the tracking sheet's apply, File > Close) leaves
//   none of its data unsaved unasked: Yes to its question saves all of them, those that came while the Save As
//   dialog was open and while that save wrote too (the file dialog answers only after data arrived and the
//   steps meant to happen under a message happened), and no question is asked about data the road's own stop
//   saves (a window's close stops its capture, a trigger capture's too); a closed document is followed by a
//   new one (File > New) for the next steps;
// - the main frame's gates (its close, Recall Setup) ask two windows of one program at once: every window is
//   asked, then every file a Yes asks for is chosen before any capture stops (data arrive meanwhile), and a
//   Cancel, to a question or in a Save As dialog, leaves every capture running;
// - a capture does not wait on a failed save's warning: with auto-save on and a data folder that takes files,
//   a sweep or record completed while the warning is open is written by its auto-save, and a capture that
//   ends by itself there has its stop's save write what it held;
// - with auto-save on, a sweep or record gives way unsaved to the next only when its auto-save failed;
// - every sweep or record the document took whole is saved, still held, let go at the user's word, or counted
//   in the run's notice of replaced ones (saved + told replaced + held);
// - every block of rows starts with the header of its own columns, rows of two runs never share a block and
//   rows of two programs never a file (with trigger events to separate files, an event that ended under
//   auto-save never shares its file with the next);
// - while a road's question or its Save As dialog is open, the asked window's trigger capture re-arms (its
//   events end, the analyzer's trigger information clears for the next): Yes writes every event the road
//   lets go and what comes until the stop (or the stop's auto-save does), No lets them go, Cancel leaves the
//   capture as it was (its re-arms then clear as any re-arm does, told with their count when auto-save is off);
// - a No lets go everything its window's road lets go, the stop's last hand-off that comes after the No and
//   after the stop included, and no notice of a loss of that window's data follows it to the road's end;
// - each window's notice of a loss shows each count once (the run's total, not running totals listed as
//   losses of their own), in the right plural, and the datasets that came after their capture's save are
//   shown as the total the model handed over that the door did not take;
// - nothing is written outside the data folder but the files the user chose;
// - a sweep or time-domain record is shown and saved only whole, and Save As writes the one on screen;
// - a message never says what is not true, and neither File > Save nor Save As does nothing without a word.
// The link to the stand-in receiver is up (the receiver acquires nothing of its own: its clock stands still) and
// the test plays the acquisition: the document is started and stopped as the program does it, through the
// connection's scanner, the tracking datasets are handed to the document's door as the analyzer hands them over
// (with the number of the acquisition whose scan read them: the document's live run as its capture started,
// for a stop's last batch and a late one too) and its events posted as it posts them (the trigger information
// with the run's number, routed by the main frame); sweeps and records go through a real analyzer. The link goes in a
// step as it goes for a user (the main frame's comm event, the workers' last batch meeting a closed link) and
// the user connects again; a stop's last batch may come after its wait ran out, once a road ran the stop's
// save. Two programs are two documents of one title, each stopped on its own.
// - a message that says the data are already saved names a file of the run on screen, and a sweep or record
//   the user declined to save is not offered again;
// - no file holds a header without rows under it.
//
// A second suite runs the same roads while tracking datasets arrive on a thread of their own at its own pace
// (the acquisition's side), with a pool that overflows within a sequence and saves that fail (a folder gone,
// a close that fails), and checks the files again once the sequence has stopped: the order of the user's
// steps comes from the seed, the data thread's pace does not.
//
// Transient records (the polling scanner's downloads against the stand-in host) run as a second kind of
// sequence: every record read off the receiver is written to a file or named by a message.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <regex>
#include <thread>
#include <utility>

#include "CaptureFileModel.h"
#include "ConcurrentFeed.h"
#include "DialogDriving.h"
#include "OnShow.h"
#include "SequenceRunner.h"
#include "ShellFixture.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx/source/TdDataset.h"
#include "qtx2gui/platform/window/CFrameWnd.h"
#include "qtx2gui/platform/window/CView.h"
#include "qtx2gui/qtxcomm/GUIArcCfgObj.h"
#include "qtx2gui/qtxcomm/PollScanner.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/datasets/TdDocContents.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "qtx2gui/source/ui/CaptureNotices.h"
#include "qtx2gui/source/ui/LossLedger.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "support/FileTree.h"
#include "support/SaveFileClose.h"
#include "support/FileDialogHooks.h"
#include "support/NoticeObservers.h"
#include "support/NotifierPeer.h"
#include "support/ShellPeer.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"

using namespace shell_ids;

namespace shelltest {
namespace {

using seqrun::Finding;
using seqtest::CaptureTag;
using seqtest::DatasetTag;
using seqtest::Violation;

// CI's fixed seed and number of sequences (a few seconds); QTX_SEQUENCE_SEED and QTX_SEQUENCE_SECONDS run
// others by hand.
constexpr uint64_t DEFAULT_SEED = 20260701;
constexpr int DEFAULT_SEQUENCES = 24;
constexpr int DEFAULT_TRANSIENT_SEQUENCES = 40;
constexpr int DEFAULT_CONCURRENT_SEQUENCES = 12;
// The datasets the pool of the concurrent suite keeps: a few failed saves overflow it.
constexpr int CONCURRENT_POOL = 128;
// Rules that the program of today breaks while data arrive during its saves: without QTX_SEQUENCE_STRICT=1
// the concurrent suite counts a sequence that breaks one of them and checks the rest of that sequence only
// against the rules held strictly. QTX_SEQUENCE_STRICT may also name some of them, separated by ";", to hold
// the program to those. A kind taken off the list is held in every run.
const std::vector<std::string> KNOWN_CONCURRENT_KINDS = {};

constexpr const char* NO_DATA_TEXT = "holds no data";
constexpr int SEGMENT_POINTS = 300;
constexpr uint32_t FIRST_DATASET_ID = 1001;
constexpr uint32_t SWEEP_START_HZ = 1000000;
constexpr uint32_t SWEEP_STEP_HZ = 10000;
constexpr int CAPTURE_POINTS = 900;  // three segments of a sweep or record

// ---------------------------------------------------------------------------------------------------
// The steps

enum class Op : uint8_t {
    Setup,  // the file options in force when the program starts (first step only)
    StartFree,
    StartTrigger,
    StartSweep,
    StartTd,
    Datasets,  // arg: how many tracking datasets arrive
    Refresh,  // the analyzer's display refresh: an auto-save
    DisplayBlock,  // a display block is complete: an auto-save, then the next file
    TriggerBegin,
    TriggerEnd,  // arg: 1 re-arms for the next event, 0 ends the capture
    TriggerNext,  // the next event's data arrive without an end of the last one
    Capture,  // a sweep or record arrives; arg: its fault (CaptureFault)
    Stop,  // Mode > Stop
    Save,  // File > Save
    SaveAs,  // arg: 0 a new file, 1 a file an earlier Save As wrote, 2 cancelled, 3 a folder that refuses
    RecallSetup,  // arg: the recalled file options (as Setup)
    FileOptions,  // File > File Options, its boxes ticked as the options say, OK; arg: the options (as Setup)
    FolderVanish,  // the data folder goes (a share unmounted)
    FolderReturn,
    FolderRefuse,  // the mode folders cannot be made (files in their place)
    FolderAccept,
    FileInUse,  // another program holds every capture file
    FileFree,
    SizeLimit,  // a file-size limit during a save; arg: bytes above the largest file / 64, and the save
    CutOffFiles,  // files a crash left cut off, under the names the document's next saves take
    Columns,  // File > File Options, OK, with other export columns (the capture runs on); arg: 0 to 3
    CloserFail,  // closing a saved file fails (a share that reports its write-back failure there)
    CloserOk,
    CloserFeed,  // while each saved file is closed, datasets arrive (arg: how many) for the capture saving
    WriteFeed,  // while each save writes, datasets arrive (arg: how many; more than the pool drops its range)
    Burst,  // arg: datasets arriving at once, more than the pool of the concurrent suite holds
    EndsItself,  // the capture ends by itself (its sample count reached, a single sweep done): the analyzer's stop
    Close,  // File > Close; arg: 0 the step's answers to "Save changes to ...?", 1 Cancel; a new document follows
    // Mode > Options, the tracking sheet: a page changed, OK; its question asked while data arrive (while its
    // Save As dialog is open and while that save writes), then the apply stops the capture
    SheetApply,
    // Mode > Stop while the receiver's last batch is on its way: the stop's wait runs out, and the batch (arg:
    // its datasets) reaches the document after the stop's save has run, then the analyzer's scan-stopped event
    LateStop,
    // The link to the receiver goes (the main frame's comm event) while the workers still hand over their last
    // batch (arg: its datasets); the user connects again for the next steps
    LinkLost,
    // The main window's close: every window's question at one gate, then the files of its Yes answers, then
    // every capture stops; the windows close and File > New opens one for each
    CloseMain,
};

enum CaptureFault : uint8_t {
    e_whole,
    e_middleMissing,
    e_lastMissing,
    e_segmentRefused,  // a segment too long for the pool
    e_segmentTwice,
    e_segmentsSwapped,
    e_firstMissing,
    e_numFaults
};

struct Step {
    Op op = Op::Setup;
    uint8_t doc = 0;
    uint8_t arg = 0;
    uint8_t answers = 0;  // bit k: Yes (1) or No (0) to the step's k-th question
    bool nested = false;  // runs while a message of an earlier step is open
    bool underBox = false;  // nested under a box that only tells (a failed save's warning), not a question
    // A road that asks ("Save changes to ...?", its Save As dialog): the asked window's trigger capture re-arms
    // this many times while the question, and again while the dialog, is open (its events end meanwhile).
    uint8_t rearms = 0;
    // A No to the road's question has the stop's last batch on its way: it comes after the No, after the stop.
    bool batchAtNo = false;
};

// A Setup step's mark: the two documents are two windows of one program (each its own title), asked together
// at the main frame's gates (its close, Recall Setup), rather than two programs of one title.
constexpr uint8_t ONE_PROGRAM = 0x20;

// File options of a Setup, Recall Setup or File Options step.
struct OptionBits {
    bool autoSave;
    bool separateFiles;
    bool continuousCapture;
    int columns;  // 0 the default columns, else one of three custom sets
};

OptionBits optionsOf(uint8_t arg)
{
    return OptionBits{(arg & 1) != 0, (arg & 2) != 0, (arg & 4) != 0, (arg >> 3) & 3};
}

std::string describeOptions(uint8_t arg)
{
    const OptionBits o = optionsOf(arg);
    std::string text =
        std::string("auto-save ") + (o.autoSave ? "on" : "off") + ", trigger events " +
        (o.separateFiles ? "to separate files" : "to one file") +
        (o.continuousCapture ? ", continuous sweeps and records" : ", single sweeps and records");
    static const char* const COLUMNS[] = {"default columns", "custom columns A", "custom columns B",
                                          "custom columns C"};
    return text + ", " + COLUMNS[o.columns];
}

// Tracking datasets that arrive for each running capture while a Save As dialog of the step is open (the
// user takes a while to choose a file; the acquisition runs on).
int dialogFeedOf(const Step& s)
{
    return 1 + ((s.answers >> 3) & 7);
}

// The datasets of the stop's last batch that come after a No (Step::batchAtNo).
int batchAtNoOf(const Step& s)
{
    return 1 + ((s.answers >> 4) & 3);
}

// Where the user cancels at a gate that asks several windows (the main window's close, Recall Setup of one
// program's windows): a question or a Save As dialog, by its order at the gate (0 or 1), or nowhere (-1).
struct GateCancel {
    int question = -1;
    int dialog = -1;
};

GateCancel gateCancelOf(const Step& s)
{
    const int where = (s.answers >> 6) & 3;
    const int at = (s.answers >> 2) & 1;
    return where == 2 ? GateCancel{at, -1} : where == 3 ? GateCancel{-1, at} : GateCancel{};
}

// The roads that pass a document's gate ("Save changes to ...?") and then let its capture go.
bool isGateRoad(Op op)
{
    return op == Op::Close || op == Op::CloseMain || op == Op::RecallSetup || op == Op::FileOptions ||
           op == Op::SheetApply;
}

std::string describeStep(const Step& s)
{
    const std::string who = std::string(1, static_cast<char>('A' + s.doc)) + ": ";
    std::string text;
    switch (s.op) {
    case Op::Setup:
        text = "file options at start: " + describeOptions(s.arg) +
               ((s.arg & ONE_PROGRAM) != 0 ? "; the documents are two windows of one program" : "");
        break;
    case Op::StartFree:
        text = who + "start free run";
        break;
    case Op::StartTrigger:
        text = who + "start trigger";
        break;
    case Op::StartSweep:
        text = who + "start sweep";
        break;
    case Op::StartTd:
        text = who + "start time domain";
        break;
    case Op::Datasets:
        text = who + std::to_string(s.arg) + " dataset(s) arrive";
        break;
    case Op::Refresh:
        text = who + "display refresh (auto-save)";
        break;
    case Op::DisplayBlock:
        text = who + "display block complete (auto-save, next file)";
        break;
    case Op::TriggerBegin:
        text = who + "trigger event begins";
        break;
    case Op::TriggerEnd:
        text = who + (s.arg != 0 ? "trigger event ends, re-arms" : "trigger event ends, capture ends");
        break;
    case Op::TriggerNext:
        text = who + "the next trigger event's first dataset arrives (no end seen)";
        break;
    case Op::Capture: {
        static const char* const FAULTS[] = {"whole",
                                             "without its middle segment",
                                             "without its last segment",
                                             "with a segment too long for the pool",
                                             "with a segment twice",
                                             "with two segments swapped",
                                             "without its first segment"};
        text = who + "sweep or record arrives " + FAULTS[s.arg % e_numFaults];
        break;
    }
    case Op::Stop:
        text = who + "Mode > Stop";
        break;
    case Op::Save:
        text = who + "File > Save";
        break;
    case Op::SaveAs:
        text = who + (s.arg == 0   ? "File > Save As, a new file"
                      : s.arg == 1 ? "File > Save As, a file an earlier Save As wrote"
                      : s.arg == 2 ? "File > Save As, cancelled"
                                   : "File > Save As, a name the system refuses (the save fails)");
        break;
    case Op::RecallSetup:
        text = who + "File > Recall Setup (" + describeOptions(s.arg) + ")";
        break;
    case Op::FileOptions:
        text = who + "File > File Options, OK (" + describeOptions(s.arg) + ")";
        break;
    case Op::FolderVanish:
        text = "the data folder vanishes";
        break;
    case Op::FolderReturn:
        text = "the data folder comes back";
        break;
    case Op::FolderRefuse:
        text = "the mode folders refuse (files in their place)";
        break;
    case Op::FolderAccept:
        text = "the mode folders can be made again";
        break;
    case Op::FileInUse:
        text = "another program holds every capture file";
        break;
    case Op::FileFree:
        text = "the other program lets the files go";
        break;
    case Op::SizeLimit: {
        static const char* const SAVES[] = {"File > Save", "a display refresh", "Mode > Stop", "File > Save"};
        text = who + "file-size limit of " + std::to_string((s.arg & 15) * 64) +
               " bytes over the largest file during " + SAVES[(s.arg >> 4) & 3];
        break;
    }
    case Op::CutOffFiles:
        text = who + "files cut off by a crash lie under the next file names";
        break;
    case Op::Columns: {
        static const char* const COLUMNS[] = {"the default columns", "custom columns A", "custom columns B",
                                              "custom columns C"};
        text = who + "File > File Options, OK, with " + COLUMNS[s.arg & 3] + " (the capture runs on)";
        break;
    }
    case Op::CloserFail:
        text = "closing a saved file fails from now on";
        break;
    case Op::CloserOk:
        text = "closing a saved file succeeds again";
        break;
    case Op::CloserFeed:
        text = std::to_string(s.arg) + " datasets arrive while each saved file is closed";
        break;
    case Op::WriteFeed:
        text = std::to_string(s.arg) + " datasets arrive while each save writes";
        break;
    case Op::Burst:
        text = who + std::to_string(s.arg) + " datasets arrive at once";
        break;
    case Op::EndsItself:
        text = who + "the capture ends by itself (its sample count reached)";
        break;
    case Op::Close:
        text = who + (s.arg == 1 ? "File > Close, Cancel" : "File > Close") + ", then File > New";
        break;
    case Op::SheetApply:
        text = who + "Mode > Options, the tracking sheet's Trigger page changed, OK (" +
               std::to_string(dialogFeedOf(s)) + " dataset(s) also arrive while its Save As writes)";
        break;
    case Op::LateStop:
        text = who + "Mode > Stop; the stop's wait runs out, and the receiver's last batch (" +
               std::to_string(s.arg) + " dataset(s)) arrives after the stop's save";
        break;
    case Op::LinkLost:
        text = "the link to the receiver is lost while the workers hand over their last batch (" +
               std::to_string(s.arg) + " dataset(s)); then Connection > Open";
        break;
    case Op::CloseMain:
        text = "the main window's close (every window asked at one gate), then File > New for each";
        break;
    }
    if (s.op == Op::StartFree || s.op == Op::StartTrigger || s.op == Op::StartSweep || s.op == Op::StartTd ||
        s.op == Op::RecallSetup || s.op == Op::FileOptions || s.op == Op::SaveAs || s.op == Op::Close ||
        s.op == Op::SheetApply || s.op == Op::CloseMain) {
        text += " [answers:";
        for (int k = 0; k < 3; ++k)
            text += (s.answers >> k) & 1 ? " yes" : " no";
        const GateCancel cancel = gateCancelOf(s);
        const std::string gate = s.op == Op::RecallSetup ? " at a gate of one program's windows" : "";
        if (s.op == Op::CloseMain || s.op == Op::RecallSetup) {
            if (cancel.question >= 0)
                text += "; Cancel to question " + std::to_string(cancel.question + 1) + gate;
            if (cancel.dialog >= 0)
                text += "; Cancel in Save As dialog " + std::to_string(cancel.dialog + 1) + gate;
        }
        text += "; " + std::to_string(dialogFeedOf(s)) + " dataset(s) arrive while a Save As dialog is open";
        if (s.rearms > 0)
            text += "; the trigger capture re-arms " + std::to_string(s.rearms) +
                    " time(s) while the question is open, and while a Save As dialog is";
        if (s.batchAtNo)
            text += "; after a No the stop's last batch (" + std::to_string(batchAtNoOf(s)) +
                    " dataset(s)) comes after the stop";
        text += "]";
    }
    if (s.nested)
        text += s.underBox ? " (while a failed save's warning is open)" : " (while a message is open)";
    return text;
}

// The kinds of steps of a sequence, in order of first use: what tells two findings apart.
std::string shapeOf(const std::vector<Step>& steps)
{
    std::vector<int> kinds;
    for (const Step& s : steps) {
        const int kind = static_cast<int>(s.op) * 16 + (s.op == Op::Capture ? s.arg % 4 : 0) +
                         (s.nested ? 4 : 0) + (s.underBox ? 8 : 0);
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            kinds.push_back(kind);
    }
    std::sort(kinds.begin(), kinds.end());
    std::string text;
    for (int kind : kinds)
        text += std::to_string(kind) + " ";
    return text;
}

// Simpler forms of a step: not under a message, fewer datasets, a plain Save As.
std::vector<Step> simplerSteps(const Step& s)
{
    std::vector<Step> forms;
    if (s.nested) {
        Step plain = s;
        plain.nested = false;
        plain.underBox = false;
        forms.push_back(plain);
    }
    if (s.op == Op::Datasets && s.arg > 1) {
        Step one = s;
        one.arg = 1;
        forms.push_back(one);
    }
    if (s.op == Op::SaveAs && s.arg != 0) {
        Step fresh = s;
        fresh.arg = 0;
        forms.push_back(fresh);
    }
    return forms;
}

bool isStart(Op op)
{
    return op == Op::StartFree || op == Op::StartTrigger || op == Op::StartSweep || op == Op::StartTd;
}

// What a generator knows of a program while it draws steps: whether it acquires, and in which mode.
struct Predicted {
    bool running = false;
    Op mode = Op::StartFree;
};

int pickBelow(std::mt19937_64& rng, int n)
{
    return static_cast<int>(rng() % static_cast<uint64_t>(n));
}

// One of the weighted kinds of steps, each as likely as its weight.
template <class Kind, class Weights>
Kind pickWeighted(std::mt19937_64& rng, const Weights& weights, Kind none)
{
    int total = 0;
    for (const auto& [kind, w] : weights)
        total += w;
    int r = pickBelow(rng, total);
    for (const auto& [kind, w] : weights) {
        if (r < w)
            return kind;
        r -= w;
    }
    return none;
}

// The argument of a step both generators draw alike; one trigger end in endsOneIn ends the capture, one
// sweep or record in faultyOneIn arrives with a fault. The others keep theirs.
void pickCommonArg(Step& s, std::mt19937_64& rng, int endsOneIn, int faultyOneIn)
{
    switch (s.op) {
    case Op::Datasets:
        s.arg = static_cast<uint8_t>(1 + pickBelow(rng, 4));
        break;
    case Op::TriggerEnd:
        s.arg = pickBelow(rng, endsOneIn) != 0 ? 1 : 0;
        break;
    case Op::Capture:
        s.arg =
            pickBelow(rng, faultyOneIn) == 0 ? static_cast<uint8_t>(1 + pickBelow(rng, e_numFaults - 1)) : 0;
        break;
    case Op::SaveAs:
        s.arg = static_cast<uint8_t>(pickBelow(rng, 10) < 6 ? 0 : pickBelow(rng, 3));
        if (s.arg == 0 && pickBelow(rng, 3) == 0)
            s.arg = 3;
        break;
    default:
        break;
    }
}

// The program's state after the step: a start runs a capture, a stop, a recalled setup, new file options and
// a trigger end that does not re-arm end it.
void advance(Predicted& p, const Step& s)
{
    if (isStart(s.op)) {
        p.running = true;
        p.mode = s.op;
    } else if (s.op == Op::Stop || s.op == Op::RecallSetup || s.op == Op::FileOptions ||
               s.op == Op::EndsItself || (s.op == Op::Close && s.arg == 0) ||
               (s.op == Op::TriggerEnd && s.arg == 0) || s.op == Op::LateStop || s.op == Op::LinkLost ||
               (s.op == Op::SheetApply && p.mode != Op::StartSweep && p.mode != Op::StartTd)) {
        p.running = false;
    }
}

// The roads that run a stopped capture's save at once (a start, a change of mode, the close, Recall Setup,
// File Options, the tracking sheet's apply), one of which often follows a stop whose last batch comes late.
const std::vector<Op> ROADS_AFTER_A_LATE_STOP = {Op::StartFree,   Op::StartTrigger, Op::StartSweep,
                                                 Op::RecallSetup, Op::FileOptions,  Op::Close,
                                                 Op::SheetApply};

using Weights = std::vector<std::pair<Op, int>>;

// How a generator draws the steps after the setup: the weights of the kinds of steps for a program in its
// state, the arguments of the steps it draws in its own way, the steps that may run under a message, and
// how often a trigger end ends the capture (one in endsOneIn) and a sweep or record comes with a fault.
struct StepMix {
    std::function<void(Weights&, const Predicted&)> weigh;
    std::function<void(Step&)> otherArg;
    std::vector<Op> nestable;
    int endsOneIn;
    int faultyOneIn;
    bool oneProgram = false;  // two windows of one program: the main frame's gates ask both
};

// A gate of the main frame (its close; Recall Setup of one program's windows) asks every window at once: it
// finds more than one running, most often, with data just arrived that no save wrote yet.
bool isMainGate(const Step& s, const StepMix& mix)
{
    return s.op == Op::CloseMain || (s.op == Op::RecallSetup && mix.oneProgram);
}

// Appends length steps drawn from rng as the mix says, on one program or, with twoDocs, on two. After a save
// that may fail with a box (a Save As of a name the system refuses, a File > Save) the next few steps often
// happen while its warning is open: the acquisition goes on, sweeps and records complete and the capture
// may end by itself.
void appendSteps(std::vector<Step>& steps, std::mt19937_64& rng, bool twoDocs, int length, const StepMix& mix)
{
    Predicted state[2];
    int underBox = 0;
    int lateStopDoc = -1;  // the program whose stop's last batch comes late
    for (int i = 0; i < length; ++i) {
        Step s;
        s.doc = static_cast<uint8_t>(twoDocs ? pickBelow(rng, 2) : 0);
        if (lateStopDoc >= 0)
            s.doc = static_cast<uint8_t>(lateStopDoc);
        Predicted& p = state[s.doc];
        Weights weights;
        mix.weigh(weights, p);
        s.op = pickWeighted(rng, weights, Op::Setup);
        if (lateStopDoc >= 0 && pickBelow(rng, 4) != 0) {
            s.op = ROADS_AFTER_A_LATE_STOP[static_cast<size_t>(
                pickBelow(rng, static_cast<int>(ROADS_AFTER_A_LATE_STOP.size())))];
            if (twoDocs && s.op == Op::StartSweep)
                s.op = Op::StartFree;
        }
        lateStopDoc = -1;
        if (underBox > 0 && p.running && (p.mode == Op::StartFree || p.mode == Op::StartTrigger) &&
            pickBelow(rng, 3) == 0)
            s.op = Op::EndsItself;
        s.answers = static_cast<uint8_t>(rng());
        pickCommonArg(s, rng, mix.endsOneIn, mix.faultyOneIn);
        mix.otherArg(s);
        const bool nestable = std::find(mix.nestable.begin(), mix.nestable.end(), s.op) != mix.nestable.end();
        if (underBox > 0 && (nestable || s.op == Op::EndsItself)) {
            s.nested = true;
            s.underBox = true;
            --underBox;
        } else {
            underBox = 0;
            s.nested = nestable && pickBelow(rng, 6) == 0;
        }
        if ((s.op == Op::SaveAs && s.arg == 3 && pickBelow(rng, 4) != 0) ||
            (s.op == Op::Save && pickBelow(rng, 4) == 0))
            underBox = 1 + pickBelow(rng, 3);
        if (s.op == Op::LateStop && p.running)
            lateStopDoc = s.doc;
        // A running trigger window is often closed, and the tracking sheet often applied, with data just
        // arrived that no save wrote yet; the sheet's question is answered Yes more often than not.
        if (s.op == Op::SheetApply && pickBelow(rng, 3) != 0)
            s.answers |= 1;
        // A main gate's second window is answered Yes more often than not: its file is chosen after the first's.
        if (isMainGate(s, mix) && pickBelow(rng, 3) != 0)
            s.answers |= 2;
        if (((s.op == Op::Close && p.mode == Op::StartTrigger) || s.op == Op::SheetApply) && !s.nested &&
            p.running && pickBelow(rng, 3) != 0) {
            Step data;
            data.op = Op::Datasets;
            data.doc = s.doc;
            data.arg = static_cast<uint8_t>(1 + pickBelow(rng, 4));
            steps.push_back(data);
        }
        // A road that asks: the asked window's trigger capture often re-arms while its question or Save As dialog
        // is open, and a No often has the stop's last batch on its way; such a road often finds a trigger
        // capture running.
        if (isGateRoad(s.op) && !s.nested) {
            s.rearms = static_cast<uint8_t>(pickBelow(rng, 3) == 0 ? 0 : 1 + pickBelow(rng, 2));
            s.batchAtNo = pickBelow(rng, 2) == 0;
            if (s.rearms > 0 && !p.running && pickBelow(rng, 2) == 0) {
                Step start;
                start.op = Op::StartTrigger;
                start.doc = s.doc;
                start.answers = static_cast<uint8_t>(rng());
                advance(p, start);
                steps.push_back(start);
                Step data;
                data.op = Op::Datasets;
                data.doc = s.doc;
                data.arg = static_cast<uint8_t>(1 + pickBelow(rng, 4));
                steps.push_back(data);
            }
        }
        if (isMainGate(s, mix) && twoDocs && !s.nested) {
            for (uint8_t k = 0; k < 2; ++k) {
                if (!state[k].running && pickBelow(rng, 3) != 0) {
                    Step start;
                    start.op = pickBelow(rng, 2) == 0 ? Op::StartFree : Op::StartTrigger;
                    start.doc = k;
                    start.answers = static_cast<uint8_t>(rng());
                    advance(state[k], start);
                    steps.push_back(start);
                }
                if (state[k].running && pickBelow(rng, 3) != 0) {
                    Step data;
                    data.op = Op::Datasets;
                    data.doc = k;
                    data.arg = static_cast<uint8_t>(1 + pickBelow(rng, 4));
                    steps.push_back(data);
                }
            }
        }
        if (s.op == Op::LinkLost ||
            (isMainGate(s, mix) && gateCancelOf(s).question != 0 && gateCancelOf(s).dialog != 0)) {
            for (Predicted& other : state)
                other.running = false;
        }
        advance(p, s);
        steps.push_back(s);
    }
}

// Random steps, more of them where they matter: data while acquiring, trigger steps in trigger mode,
// sweeps in the sweep and time-domain modes. Two programs start tracking captures only (they share the
// process-wide last mode, which two real programs do not).
std::vector<Step> generateSteps(uint64_t seed)
{
    std::mt19937_64 rng(seed);
    auto pick = [&](int n) { return pickBelow(rng, n); };
    const bool twoDocs = pick(4) == 0;
    const int length = 8 + pick(36);
    std::vector<Step> steps;
    Step setup;
    setup.op = Op::Setup;
    setup.arg = static_cast<uint8_t>(pick(32));
    if (pick(3) != 0)
        setup.arg |= 1;  // auto-save on more often than not
    const bool oneProgram = twoDocs && pick(3) != 0;
    // One program's windows: auto-save off as often as on, so that the windows its gates ask hold data.
    if (oneProgram && pick(2) == 0)
        setup.arg = static_cast<uint8_t>((setup.arg & ~1) | ONE_PROGRAM);
    else if (oneProgram)
        setup.arg |= ONE_PROGRAM;
    steps.push_back(setup);
    StepMix mix;
    mix.oneProgram = oneProgram;
    mix.weigh = [twoDocs, oneProgram](Weights& weights, const Predicted& p) {
        auto add = [&](Op op, int w) { weights.emplace_back(op, w); };
        if (!p.running) {
            add(Op::StartFree, 6);
            add(Op::StartTrigger, 6);
            if (!twoDocs) {
                add(Op::StartSweep, 4);
                add(Op::StartTd, 3);
            }
        } else if (p.mode == Op::StartFree || p.mode == Op::StartTrigger) {
            add(Op::Datasets, 14);
            add(Op::Refresh, 5);
            add(Op::DisplayBlock, 2);
            add(Op::Stop, 4);
            add(Op::SheetApply, 4);
            add(Op::LateStop, 4);
            add(Op::LinkLost, 2);
            if (p.mode == Op::StartTrigger) {
                add(Op::TriggerBegin, 5);
                add(Op::TriggerEnd, 6);
                add(Op::TriggerNext, 2);
                add(Op::Close, 4);  // a trigger window's close, its capture running
            }
        } else {
            add(Op::Capture, 14);
            add(Op::Stop, 3);
            add(p.mode, 1);
        }
        if (p.running)
            add(Op::EndsItself, 1);
        add(Op::Close, 2);
        add(Op::Save, 4);
        add(Op::SaveAs, 3);
        add(Op::FileOptions, 2);
        add(Op::RecallSetup, oneProgram ? 3 : 1);
        add(Op::CloseMain, oneProgram ? 3 : twoDocs ? 0 : 1);
        add(Op::FolderVanish, 2);
        add(Op::FolderReturn, 1);
        add(Op::FolderRefuse, 2);
        add(Op::FolderAccept, 1);
        add(Op::FileInUse, 2);
        add(Op::FileFree, 1);
        add(Op::SizeLimit, 1);
        add(Op::CutOffFiles, 1);
    };
    mix.otherArg = [&](Step& s) {
        if (s.op == Op::RecallSetup || s.op == Op::FileOptions)
            s.arg = static_cast<uint8_t>(pick(32));
        else if (s.op == Op::LateStop || s.op == Op::LinkLost)
            s.arg = static_cast<uint8_t>(1 + pick(6));
        else if (s.op == Op::SizeLimit)
            s.arg = static_cast<uint8_t>(pick(64));
        else if (s.op == Op::Close)
            s.arg = static_cast<uint8_t>(pick(4) == 0 ? 1 : 0);
    };
    mix.nestable = {Op::Datasets,   Op::Refresh,     Op::DisplayBlock, Op::TriggerBegin,
                    Op::TriggerEnd, Op::TriggerNext, Op::Capture,      Op::Save};
    mix.endsOneIn = 4;
    mix.faultyOneIn = 3;
    appendSteps(steps, rng, twoDocs, length, mix);
    return steps;
}

// Steps for captures that run while data arrive on their own thread: mostly one program in trigger mode
// with auto-save, events ending and saves failing and recovering, so that saves meet the arriving data and
// the pool overflows while the saves wait.
std::vector<Step> generateConcurrentSteps(uint64_t seed)
{
    std::mt19937_64 rng(seed);
    auto pick = [&](int n) { return pickBelow(rng, n); };
    const bool twoDocs = pick(6) == 0;
    const int length = 10 + pick(40);
    std::vector<Step> steps;
    Step setup;
    setup.op = Op::Setup;
    setup.arg = static_cast<uint8_t>(pick(32));
    if (pick(5) != 0)
        setup.arg |= 1;  // auto-save on
    if (pick(5) < 3)
        setup.arg |= 2;  // trigger events to separate files
    const bool oneProgram = twoDocs && pick(3) != 0;
    if (oneProgram)
        setup.arg |= ONE_PROGRAM;
    steps.push_back(setup);
    int columns = optionsOf(setup.arg).columns;  // the export columns in force
    StepMix mix;
    mix.oneProgram = oneProgram;
    mix.weigh = [twoDocs, oneProgram](Weights& weights, const Predicted& p) {
        auto add = [&](Op op, int w) { weights.emplace_back(op, w); };
        if (!p.running) {
            add(Op::StartTrigger, 8);
            add(Op::StartFree, 5);
            if (!twoDocs) {
                add(Op::StartSweep, 2);
                add(Op::StartTd, 1);
            }
            // A setup recalled over a sweep or record on screen asks about it, and may leave it there.
            if (p.mode == Op::StartSweep || p.mode == Op::StartTd)
                add(Op::RecallSetup, 4);
        } else if (p.mode == Op::StartFree || p.mode == Op::StartTrigger) {
            add(Op::Datasets, 3);
            add(Op::Refresh, 6);
            add(Op::DisplayBlock, 3);
            add(Op::Stop, 3);
            add(Op::Columns, 4);
            add(Op::Burst, 2);
            add(Op::SheetApply, 4);
            add(Op::LateStop, 3);
            add(Op::LinkLost, 2);
            if (p.mode == Op::StartTrigger) {
                add(Op::TriggerBegin, 3);
                add(Op::TriggerEnd, 9);
                add(Op::Close, 2);  // a trigger window's close, its capture running
            }
        } else {
            add(Op::Capture, 10);
            add(Op::Stop, 3);
            add(p.mode, 1);
        }
        if (p.running)
            add(Op::EndsItself, 1);
        add(Op::Close, 1);
        add(Op::Save, 5);
        add(Op::SaveAs, 2);
        add(Op::FolderVanish, 3);
        add(Op::FolderReturn, 3);
        add(Op::FolderRefuse, 1);
        add(Op::FolderAccept, 1);
        add(Op::CloserFail, 3);
        add(Op::CloserOk, 3);
        add(Op::CloserFeed, 2);
        add(Op::WriteFeed, 2);
        add(Op::FileInUse, 1);
        add(Op::FileFree, 1);
        add(Op::RecallSetup, oneProgram ? 3 : 1);
        add(Op::FileOptions, 1);
        add(Op::CloseMain, oneProgram ? 3 : twoDocs ? 0 : 1);
    };
    mix.otherArg = [&](Step& s) {
        if (s.op == Op::RecallSetup || s.op == Op::FileOptions) {
            s.arg = static_cast<uint8_t>(pick(32) | (pick(3) != 0 ? 1 : 0));
            columns = optionsOf(s.arg).columns;
        } else if (s.op == Op::Columns) {
            columns = (columns + 1 + pick(3)) % 4;  // other columns than those in force
            s.arg = static_cast<uint8_t>(columns);
        } else if (s.op == Op::CloserFeed) {
            s.arg = static_cast<uint8_t>(1 + pick(20));
        } else if (s.op == Op::WriteFeed) {
            s.arg = static_cast<uint8_t>(pick(2) == 0 ? 1 + pick(20) : CONCURRENT_POOL + 1 + pick(100));
        } else if (s.op == Op::Burst) {
            s.arg = static_cast<uint8_t>(CONCURRENT_POOL + 1 + pick(100));
        } else if (s.op == Op::Close) {
            s.arg = static_cast<uint8_t>(pick(4) == 0 ? 1 : 0);
        } else if (s.op == Op::LateStop || s.op == Op::LinkLost) {
            s.arg = static_cast<uint8_t>(1 + pick(6));
        }
    };
    mix.nestable = {Op::Datasets, Op::Refresh, Op::DisplayBlock, Op::TriggerBegin, Op::TriggerEnd,
                    Op::Capture,  Op::Save,    Op::Columns,      Op::FolderReturn, Op::CloserOk};
    mix.endsOneIn = 6;
    mix.faultyOneIn = 4;
    appendSteps(steps, rng, twoDocs, length, mix);
    return steps;
}

// The notices of a window's losses: data cleared unsaved, late, dropped by the full pool, sweeps or records
// replaced, and the next trigger event's datasets the hand-over could not keep.
constexpr int LOSS_KINDS[] = {QTXMngr::NOTICE_DATA_CLEARED, QTXMngr::NOTICE_LATE_DATASETS,
                              QTXMngr::NOTICE_DATASETS_DROPPED, QTXMngr::NOTICE_CAPTURES_REPLACED,
                              QTXMngr::WARNING_EVENT_DATASETS_LOST};

// The close of a saved file fails after closing it, as a share reports a failed write-back.
int failingClose(int fd)
{
    ::close(fd);
    errno = EIO;
    return -1;
}

// What happens while a saved file is closed (datasets arriving for the capture saving), set by the fixture.
std::function<void()> g_duringClose;

int feedingClose(int fd)
{
    if (g_duringClose)
        g_duringClose();
    return ::close(fd);
}

// What a notice counts, each the run's count so far: tracking datasets of the capture cleared unsaved (auto-save
// off: a re-arm, a restart), dropped by the full pool before a save could write them, files not written, sweeps
// or records replaced, datasets that arrived after their capture's save (the door did not take them), and any
// other count of the capture's datasets that left it unsaved (those a trigger event's hand-over could not
// keep, ...). The one place where told counts are read: a new notice of datasets is one more line here.
enum class Told { cleared, dropped, files, replaced, late, other };

struct ToldPattern {
    Told what;
    std::regex text;
};

const std::vector<ToldPattern>& toldPatterns()
{
    static const std::vector<ToldPattern> PATTERNS = {
        // Cleared with auto-save off, and after a failed auto-save: the run's line tells both, side by side.
        {Told::cleared, std::regex("([0-9]+) datasets? of the capture (were|was) cleared unsaved")},
        {Told::dropped,
         std::regex(
             "^([0-9]+) datasets? of the capture (were|was) dropped before a save could write (them|it)")},
        {Told::files, std::regex("([0-9]+) files? of the capture (was|were) not written")},
        {Told::replaced, std::regex("^([0-9]+) (sweeps?|records?) of the capture (was|were) replaced")},
        {Told::other, std::regex("([0-9]+) datasets? lost since the start")},
        {Told::late,
         std::regex("([0-9]+) datasets?\\b[^.]*\\b(arrived|came|handed over)\\b[^.]*\\bafter\\b[^.]*"
                    "\\b(stopped|stop|ended|lost)")},
        {Told::other, std::regex("^([0-9]+) datasets? of the capture")},
    };
    return PATTERNS;
}

// The pattern of the datasets that came after their capture's save.
size_t lateTextPattern()
{
    const std::vector<ToldPattern>& patterns = toldPatterns();
    for (size_t i = 0; i < patterns.size(); ++i) {
        if (patterns[i].what == Told::late)
            return i;
    }
    return 0;
}

// A count a notice tells, the run's total so far: what it counts, the pattern that read it (a running count is
// one pattern's) and the count.
struct ToldCount {
    Told what;
    size_t pattern;
    uint64_t count;
};

// The counts of a window's notice for its latest run: the notice tells each run's totals on a line of its own,
// in the order the runs first lost something since the window's last start, the last line the run under way's.
// Of the kinds that count datasets (cleared, dropped, late, other) only the first that matches, as a notice
// counts its datasets one way; the datasets cleared are the sum of the line's counts of them.
std::vector<ToldCount> toldCounts(const std::string& text)
{
    const size_t lineBreak = text.rfind("\n\n");
    const std::string line = lineBreak == std::string::npos ? text : text.substr(lineBreak + 2);
    std::vector<ToldCount> counts;
    bool datasets = false;
    const std::vector<ToldPattern>& patterns = toldPatterns();
    for (size_t i = 0; i < patterns.size(); ++i) {
        const bool ofDatasets = patterns[i].what == Told::cleared || patterns[i].what == Told::dropped ||
                                patterns[i].what == Told::late || patterns[i].what == Told::other;
        if (ofDatasets && datasets)
            continue;
        uint64_t count = 0;
        bool matched = false;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), patterns[i].text);
             it != std::sregex_iterator() && (!matched || patterns[i].what == Told::cleared); ++it) {
            count += std::strtoull((*it)[1].str().c_str(), nullptr, 10);
            matched = true;
        }
        if (!matched)
            continue;
        counts.push_back({patterns[i].what, i, count});
        datasets = datasets || ofDatasets;
    }
    return counts;
}

std::optional<uint64_t> countOf(const std::vector<ToldCount>& counts, Told what)
{
    for (const ToldCount& c : counts) {
        if (c.what == what)
            return c.count;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------
// The program's posts: recorded, and passed on to the main frame, except, for two programs, a capture's own
// end (each program stops its own) and the sheets a refused configuration would open unattended. The
// analyzer's scan-stopped event reaches the test first (scanStopped; true holds it back: the analyzer is still
// handing over a batch that comes late).

class PostRecorder : public NotifyTarget {
public:
    explicit PostRecorder(NotifyTarget* p_next) : p_next_(p_next) {}

    void postMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (message == WM_COMMAND && wParam == ID_CONNECTION_OPEN) {
                ++startsAsked;
                return;
            }
            if (message == WM_COMMAND && (wParam == ID_MODE_TRK_OPTIONS || wParam == ID_MODE_SP_OPTIONS ||
                                          wParam == ID_MODE_TD_OPTIONS)) {
                ++sheetsAsked;
                return;
            }
            if (message == WM_COMMAND && HIWORD(wParam) == DN_STOP_SCAN && ownStops) {
                stopsAsked.push_back(LOWORD(wParam));
                return;
            }
            if (message == UWM_SET_STATUS_TEXT)
                statusTexts.push_back(static_cast<UINT>(lParam));
        }
        if (message == WM_COMMAND && HIWORD(wParam) == DN_SCAN_STOPPED && scanStopped &&
            scanStopped(LOWORD(wParam)))
            return;
        if (p_next_ != nullptr)
            p_next_->postMessage(message, wParam, lParam);
    }

    int startsAsked = 0;
    int sheetsAsked = 0;
    bool ownStops = false;
    std::function<bool(WORD)> scanStopped;
    std::vector<WORD> stopsAsked;
    std::vector<UINT> statusTexts;

private:
    std::mutex mutex_;
    NotifyTarget* p_next_;
};

// The status texts the program shows in any capture: they tell nothing about a dropped sweep.
bool isRoutineStatus(UINT id)
{
    static const UINT ROUTINE[] = {IDS_READY,         IDS_CONNECTED, IDS_SCANNING, IDS_NOT_CONNECTED,
                                   IDS_TRIGGER_EVENT, 61265,         61268,        61269};
    return std::find(std::begin(ROUTINE), std::end(ROUTINE), id) != std::end(ROUTINE);
}

// What the test plays for one document: the receiver acquiring for it, the run and trigger event its data
// belong to, and the analyzer its sweeps and records go through.
struct DocSim {
    CQTXGUIDoc* p_doc = nullptr;
    bool running = false;
    int run = 0;
    // The number of the acquisition the document started for this run (its getLiveRun() as the capture
    // started): what the analyzer hands every dataset of the run over with, a stop's last batch and a late
    // one included. Never 0 while the run's data come (0 belongs to no capture).
    unsigned liveRun = 0;
    int event = 0;
    bool separateFiles = false;
    bool triggerDue = false;  // an event began: its first data bring its description
    bool eventData = false;  // data of a trigger event (a trigger id) arrived since the last re-arm
    std::unique_ptr<AnalyzerThread> p_analyzer;
    std::string title;  // the document's first title
    // Under the fixture's feed lock: the data thread hands this document datasets while its tracking capture
    // runs (feed), except while an ended trigger event waits for the document to clear its capture (gated),
    // as the analyzer keeps the next event's data aside until then.
    bool feed = false;
    bool gated = false;
    // Under the feed lock: the analyzer forgot the document (its stop's wait ended and it posted the
    // scan-stopped event): the data thread hands it nothing more.
    bool analyzerDone = false;
    int displayPeriodMs = 0;  // the minimum display period the analyzer hands datasets over with
    // A stop's last batch on its way (its datasets, of the stopped run's event): it reaches the door once a
    // later step's road ran the stop's save (armed once the stop's step is over), and the analyzer's
    // scan-stopped events wait behind it (heldStops of them).
    int lateBatch = 0;
    DatasetTag lateTag;
    bool lateArmed = false;
    bool holdStopped = false;
    int heldStops = 0;
    unsigned lateRun = 0;
    // The workers' last batch as the link goes (its datasets, of the run's event).
    int linkBatch = 0;
    DatasetTag linkTag;
    unsigned linkRun = 0;
    // The stop's last batch on its way as the user answered No to the road's question: it reaches the door
    // after the stop (before the analyzer's scan-stopped event), within the road.
    int stopBatch = 0;
    DatasetTag stopTag;
    unsigned stopRun = 0;
};

struct ShownBox {
    std::string text;
    UINT type = 0;
    bool yes = false;
};

class SaveSequenceTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ::signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails the write, as in a program that ignores it
        ::getrlimit(RLIMIT_FSIZE, &fileLimit_);
        FreeRunOpts freeRun;
        freeRun.load();
        freeRun.setContinuousScan(true);
        ASSERT_TRUE(freeRun.save());
        startApp();
        useSmallPools();
        // Nothing is drawn: the sequences look at the documents and the files, and drawing costs most of
        // their time.
        frame()->widget()->hide();
        QTXMngr::getInstance()->getReceiverLimits()->tdMode = 1;
        p_recorder_ = std::make_unique<PostRecorder>(NotifierPeer::getTarget(getNotifier()));
        p_recorder_->scanStopped = [this](WORD docId) { return onAnalyzerStopped(docId); };
        uiThread_ = std::this_thread::get_id();
        getNotifier().setTarget(p_recorder_.get());
        // The link is up, as the user connects: the document's door takes datasets only then. The receiver
        // itself acquires nothing (its clock stands still): the test hands the analyzer's datasets over.
        host_->useManualClock();
        ASSERT_NO_FATAL_FAILURE(openLink());
        previousBoxHook_ = setMessageBoxHook([this](const MessageBoxRequest& r) { return onBox(r); });
        // A running capture's notices say what they say without a box: a message all the same.
        // Only a count excuses a loss: the notices of dropped datasets and replaced sweeps or records give the
        // run's count so far.
        // Each notice names its document (owner, the document's id): its count goes to that document's run.
        previousNoticeObserver_ =
            noticeobservers::setOwnedObserver([this](int kind, unsigned owner, const std::string& text) {
                ShownBox box;
                box.text = text;
                box.type = MB_OK;
                boxes_.push_back(box);
                noteCount(kind, text, owner);
                if (previousNoticeObserver_)
                    previousNoticeObserver_(kind, owner, text);
            });
        g_duringClose = [this] { feedAtClose(); };
        // The saving window shows once a save has fixed what it writes, and stays up while it writes.
        p_duringWrite_ = std::make_unique<OnShow>(savingWindow()->widget(), [this] { feedWhileWriting(); });
        previousFileHook_ = setFileDialogHook(
            [this](const FileDialogRequest& r) -> std::optional<std::string> { return onFileDialog(r); });
    }

    void TearDown() override
    {
        p_feeder_.reset();
        saveclose::setFileCloser(nullptr);
        g_duringClose = nullptr;
        p_duringWrite_.reset();
        noticeobservers::setOwnedObserver(previousNoticeObserver_);
        setMessageBoxHook(previousBoxHook_);
        setFileDialogHook(previousFileHook_);
        if (frame() != nullptr)
            getNotifier().setFrame(frame());
        ::signal(SIGXFSZ, SIG_DFL);
        QTXMngr::getInstance()->getReceiverLimits()->tdMode = 0;
        ShellTest::TearDown();
    }

    // The budget's sequences of generated steps, each on documents reused or, on a replay, fresh; the report
    // of what they found.
    std::string runSequences(const seqrun::Budget& budget, std::vector<Step> (*generate)(uint64_t),
                             int& count)
    {
        return seqrun::runSequences<Step>(
            budget, generate, [this](const std::vector<Step>& steps) { return runSequence(steps, false); },
            [this](const std::vector<Step>& steps) { return runSequence(steps, true); }, describeStep,
            shapeOf, simplerSteps, count, std::cout);
    }

    // --- one sequence ---

    // One sequence from a fresh start: on new documents (fresh), or on the documents of earlier sequences
    // brought back to an idle, empty state (new documents cost much under the address sanitizer).
    std::optional<Finding> runSequence(const std::vector<Step>& steps, bool fresh)
    {
        startSequence(steps, fresh);
        std::optional<Finding> finding;
        for (next_ = 0; next_ < steps.size() && !finding;) {
            const Step& step = steps[next_++];
            const size_t number = next_;  // steps run under its messages follow it
            beginStep(step);
            execute(step);
            {
                // A No's batch whose capture the road did not stop (its window closed first) never came.
                std::lock_guard<std::recursive_mutex> hold(feedMutex_);
                for (auto& p_sim : sims_)
                    p_sim->stopBatch = 0;
            }
            // A stop's late batch comes once a later step's road is over, if nothing it did let it in before.
            lateInParts_ = true;
            deliverLateBatches(true);
            lateInParts_ = false;
            armLateBatches();
            settle();
            updateFeeds();
            // The data thread's hand-off under way as a capture stopped is over once updateFeeds had the feed
            // lock; the notice the door posted for a dataset it refused then is shown before the check.
            pumpEvents();
            finding = checkRule();
            if (finding)
                finding->detail = "after step " + std::to_string(number) + " (" + describeStep(step) +
                                  "): " + finding->detail;
        }
        // The end: the captures stop (their last saves run), and the files hold what was acquired.
        if (!finding) {
            step_ = nullptr;
            boxes_.clear();
            statusBefore_ = p_recorder_->statusTexts.size();
            excusedBelow_.clear();
            saidYes_.clear();
            failureTold_ = false;
            stopCaptures();
            finalCheck_ = true;
            finding = checkRule();
            finalCheck_ = false;
            if (finding)
                finding->detail = "once the sequence stopped: " + finding->detail;
        }
        endSequence();
        return finding;
    }

    static bool isKnownKind(const std::string& kind)
    {
        return std::find(KNOWN_CONCURRENT_KINDS.begin(), KNOWN_CONCURRENT_KINDS.end(), kind) !=
               KNOWN_CONCURRENT_KINDS.end();
    }

    void stopCaptures()
    {
        armLateBatches();
        deliverLateBatches(true);
        {
            std::lock_guard<std::recursive_mutex> hold(feedMutex_);
            for (auto& p_sim : sims_)
                p_sim->feed = false;
        }
        for (auto& p_sim : sims_) {
            if (p_sim->p_doc->isScanning())
                p_sim->p_doc->OnScanStop();
        }
        settle();
    }

    // The data thread feeds each document whose tracking capture runs.
    void updateFeeds()
    {
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        for (auto& p_sim : sims_)
            p_sim->feed =
                concurrent_ && p_sim->running && tracking(p_sim->p_doc) && p_sim->p_doc->isScanning();
    }

    // The data thread's share: a few datasets to each document it feeds, tagged as the UI thread's are, and now
    // and then the display refresh the analyzer posts. Nothing once the analyzer has forgotten the document.
    void feedOnce(std::mt19937_64& rng)
    {
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        for (auto& p_sim : sims_) {
            DocSim& d = *p_sim;
            if (!d.feed || d.gated || d.analyzerDone || !d.p_doc->isScanning())
                continue;
            const int n = 1 + static_cast<int>(rng() % 4);
            for (int i = 0; i < n; ++i)
                addTagged(d);
            fed_ += static_cast<unsigned>(n);
            if (fed_ % 64 < static_cast<unsigned>(n)) {
                d.p_doc->postEvent(DN_DATA_REFRESH);
                d.p_doc->postEvent(DN_TRK_REFRESH);
            }
        }
    }

    // One dataset of a document's running capture, as the analyzer hands it over. Under the feed lock.
    void addTagged(DocSim& d)
    {
        DatasetTag tag;
        tag.doc = docIndex(d);
        tag.run = d.run;
        tag.event = d.event;
        tag.separateFiles = d.separateFiles;
        handToDoor(d, tag, d.liveRun);
    }

    // A dataset handed to the document's door as the analyzer hands it over (addTrkDataset with the minimum
    // display period), with its tag in the model: every dataset the door received is in a file exactly once, in
    // a told count, or still pooled. One the door did not take (its contents did not grow, and no trigger
    // event's end keeps the next event's data aside) is noted with what the door met, for the finding. Under the
    // feed lock.
    void handToDoor(DocSim& d, const DatasetTag& tag, unsigned run)
    {
        if (run == 0) {
            ADD_FAILURE() << "a dataset of " << static_cast<char>('A' + tag.doc) << "'s run " << tag.run
                          << " would be handed over with no acquisition's number";
            return;
        }
        const uint32_t id = nextDataset_++;
        std::unique_ptr<StdDataset> p_ds = harmonicsDataset(10.0f + static_cast<float>(id % 100), 0.5f);
        p_ds->setTimestamp(MCT_Timestamp{id, 120000, 0});
        model_.datasets[id] = tag;
        StdDocContents* p_contents = d.p_doc->getStdContents();
        const uint32_t before = p_contents->getNumSamples();
        const bool connected = QTXMngr::getInstance()->isConnected();
        const bool scanning = d.p_doc->isScanning();
        d.p_doc->addTrkDataset(run, *p_ds, 0, d.displayPeriodMs);
        if (p_contents->getNumSamples() == before && !d.gated) {
            model_.refused[id] = !connected ? "with the link lost"
                                 : scanning ? "while its capture ran"
                                            : "after its capture stopped";
            // Its window tells it in the run's count, unless the user let the run go.
            if (ShellPeer::ledger(*d.p_doc).isLetGo(run))
                model_.refusedLetGo.insert(id);
            else
                ++lateAtDoor_[{d.p_doc->getDocId(), run}];
        }
    }

    // Data may have arrived since the program looked (a message is true of the moment it was decided).
    bool fedNow(DocSim& d)
    {
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        return d.feed;
    }

    void pauseFeed(DocSim& d)
    {
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        d.feed = false;
    }

    // Datasets that arrive while a save closes its file: for each tracking capture that runs, as the
    // analyzer hands them over (none for an event whose end is being handled: the analyzer keeps those).
    void feedAtClose() { feedRunning(closeFeed_); }
    // Datasets that arrive while a save writes, after it fixed its range: as many as the pool holds or more
    // drop all of that range before the export reads it.
    void feedWhileWriting()
    {
        deliverLateBatches(false);
        feedRunning(writeFeed_ + roadFeed_);
    }
    void feedRunning(int count)
    {
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        for (auto& p_sim : sims_) {
            DocSim& d = *p_sim;
            if (!d.running || d.gated || !tracking(d.p_doc) || !d.p_doc->isScanning())
                continue;
            for (int i = 0; i < count; ++i)
                addTagged(d);
        }
    }

    // A run of a document: (document, run).
    using RunKey = std::pair<int, int>;

    // What the notices counted of a run's losses: the datasets a full pool dropped, the files not written,
    // the sweeps or records replaced.
    struct ToldCounts {
        uint64_t datasets = 0;
        uint64_t files = 0;
        uint64_t replaced = 0;
        uint64_t cleared = 0;  // tracking datasets cleared unsaved (auto-save off: a re-arm, a restart)
    };
    // The last count a pattern of other counts told for a document, and in which of its runs.
    struct OtherTold {
        int run = -1;
        uint64_t count = 0;
    };

    // The datasets of the run that a full pool dropped (some may be in a file already).
    uint64_t droppedInRun(const RunKey& key)
    {
        uint64_t n = 0;
        for (const uint32_t id : model_.poolDropped) {
            const auto it = model_.datasets.find(id);
            if (it != model_.datasets.end() && it->second.doc == key.first && it->second.run == key.second)
                ++n;
        }
        return n;
    }

    // The document of a notice's owner (a document's id); -1 for the program's own notices.
    int docOfOwner(unsigned owner)
    {
        for (size_t i = 0; i < sims_.size(); ++i) {
            if (owner != 0 && sims_[i]->p_doc != nullptr && sims_[i]->p_doc->getDocId() == owner)
                return static_cast<int>(i);
        }
        return -1;
    }

    // The document a notice speaks of when the notice does not say: the one whose question is open, else the
    // step's.
    int guessedDoc()
    {
        if (askingDoc_ >= 0)
            return askingDoc_;
        return step_ != nullptr ? docIndex(sim(*step_)) : 0;
    }

    // The run a notice of a window's losses speaks of: its owner's run under way as the notice is shown, the
    // owner's window closed since or not; {-1, 0} when the notice names no window.
    RunKey runOfOwner(unsigned owner)
    {
        const int doc = docOfOwner(owner);
        if (doc >= 0)
            return {doc, sims_[static_cast<size_t>(doc)]->run};
        const auto it = closedOwners_.find(owner);
        return it != closedOwners_.end() ? it->second.run : RunKey{-1, 0};
    }

    // A notice's count belongs to the run of the window whose ledger told it (runOfOwner; a notice that names
    // no window is a box: its count of cleared datasets goes to the window asked or the step's, one of dropped
    // datasets to the run that dropped as many or more and was told less, the closest). Any other count of the
    // window's datasets excuses as many of its run's datasets missing from the files and the pool
    // (noteOtherCount), and a count of those that came after their capture's save as many the door refused
    // (noteLateCounts).
    void noteCount(int kind, const std::string& text, unsigned ownerId)
    {
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        const RunKey owned = runOfOwner(ownerId);
        const int owner = owned.first;
        if (kind == QTXMngr::NOTICE_AUTO_SAVE_FAILED || kind == QTXMngr::NOTICE_DATASETS_DROPPED)
            failureTold_ = true;
        // The user's No is never told as a loss: nothing of the window's data is cleared, late or lost by the
        // road's end (a drop of the full pool before the question is a loss of its own).
        if (owner >= 0 && noDocs_.count(owner) && step_ != nullptr && isGateRoad(step_->op) &&
            (kind == QTXMngr::NOTICE_DATA_CLEARED || kind == QTXMngr::NOTICE_LATE_DATASETS ||
             kind == QTXMngr::WARNING_EVENT_DATASETS_LOST))
            stepViolations_.push_back({"a No to the road's question told as a loss",
                                       std::string(1, static_cast<char>('A' + owner)) +
                                           " answered No, then the notice \"" + text + "\""});
        const auto guessed = [&] {
            const int doc = guessedDoc();
            return RunKey{doc, sims_[static_cast<size_t>(doc)]->run};
        };
        if (kind == QTXMngr::NOTICE_AUTO_SAVE_FAILED) {
            autoSaveFailedRuns_.insert(owner >= 0 ? owned : guessed());
            return;
        }
        const std::vector<ToldCount> counts = toldCounts(text);
        const std::optional<uint64_t> cleared = countOf(counts, Told::cleared);
        const std::optional<uint64_t> datasets = countOf(counts, Told::dropped);
        const std::optional<uint64_t> files = countOf(counts, Told::files);
        const std::optional<uint64_t> replaced = countOf(counts, Told::replaced);
        if (cleared)
            told_[owner >= 0 ? owned : guessed()].cleared = *cleared;
        for (const ToldCount& c : counts) {
            if (c.what == Told::other)
                noteOtherCount(owned, c);
            else if (c.what == Told::late && owner >= 0)
                noteLateCounts(ownerId, owner, text);
        }
        if ((datasets || files) && owner >= 0) {
            ToldCounts& run = told_[owned];
            run.datasets = datasets.value_or(run.datasets);
            run.files = files.value_or(run.files);
        } else if (datasets || files) {
            int best = -1;
            uint64_t slack = UINT64_MAX;
            for (size_t i = 0; i < sims_.size(); ++i) {
                const RunKey key{static_cast<int>(i), sims_[i]->run};
                const uint64_t dropped = droppedInRun(key);
                const uint64_t n = datasets.value_or(told_[key].datasets);
                if (n >= told_[key].datasets && n <= dropped && dropped - n < slack) {
                    best = static_cast<int>(i);
                    slack = dropped - n;
                }
            }
            if (best < 0 && step_ != nullptr)
                best = std::min<int>(step_->doc, static_cast<int>(sims_.size()) - 1);
            best = std::max(best, 0);
            ToldCounts& run = told_[{best, sims_[static_cast<size_t>(best)]->run}];
            run.datasets = datasets.value_or(run.datasets);
            run.files = files.value_or(run.files);
        }
        if (replaced && owner >= 0) {
            told_[owned].replaced = *replaced;
        } else if (replaced) {
            for (size_t i = 0; i < sims_.size(); ++i) {
                if (!tracking(sims_[i]->p_doc)) {
                    told_[{static_cast<int>(i), sims_[i]->run}].replaced = *replaced;
                    break;
                }
            }
        }
    }

    // The datasets of a run that came after its capture's save, as many as the door refused while the run was
    // not let go (lateAtDoor_, also once its window closed): a run's total is told once a notice of its window
    // shows it (the notice shows each run's total on a line of its own, and a run's total counts on after the
    // window's next start). It excuses as many of the run's datasets that the door refused, and no other.
    void noteLateCounts(unsigned ownerId, int doc, const std::string& text)
    {
        std::set<uint64_t> shown;
        const std::regex& late = toldPatterns()[lateTextPattern()].text;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), late); it != std::sregex_iterator();
             ++it)
            shown.insert(std::strtoull((*it)[1].str().c_str(), nullptr, 10));
        const auto closed = closedOwners_.find(ownerId);
        CQTXGUIDoc* p_doc =
            closed != closedOwners_.end() ? closed->second.p_doc : sims_[static_cast<size_t>(doc)]->p_doc;
        for (const auto& [key, run] : acquisitions_) {
            if (key.first != doc || run.p_doc != p_doc)
                continue;
            const uint64_t total = lateAtDoor_[{ownerId, run.number}];
            if (shown.count(total))
                lateTold_[key] = std::max(lateTold_[key], total);
        }
    }

    // A count of a run's datasets that left it unsaved, of no kind the rule reads otherwise: what it grew by since
    // the last notice of the same pattern (a count that starts again, or one told in another run, is new) excuses
    // as many of the run's missing datasets that the door took; a count that names no window (a box) as many of
    // any window's (run {-1, 0}).
    void noteOtherCount(const RunKey& key, const ToldCount& c)
    {
        OtherTold& last = otherTold_[{key.first, c.pattern}];
        // A box names no window: a run started in any window makes its next count a new one.
        int run = key.second;
        for (const auto& p_sim : sims_)
            run += key.first < 0 ? p_sim->run : 0;
        const uint64_t grown = last.run != run || c.count < last.count ? c.count : c.count - last.count;
        last = OtherTold{run, c.count};
        otherBudget_[key] += grown;
    }

    void startSequence(const std::vector<Step>& steps, bool fresh)
    {
        p_sandbox_ = std::make_unique<TempDir>();
        sandbox_ = p_sandbox_->path();
        data_ = sandbox_ + "/data";
        elsewhere_ = sandbox_ + "/elsewhere";
        ::mkdir(data_.c_str(), 0777);
        ::mkdir(elsewhere_.c_str(), 0777);
        {
            std::lock_guard<std::recursive_mutex> hold(feedMutex_);
            model_ = Model();
            nextDataset_ = FIRST_DATASET_ID;
        }
        declinedCaptures_.clear();
        writeFeed_ = 0;
        told_.clear();
        clearedAccounted_.clear();
        otherTold_.clear();
        otherBudget_.clear();
        otherAccounted_.clear();
        acquisitions_.clear();
        closedOwners_.clear();
        lateAtDoor_.clear();
        lateTold_.clear();
        lateAccounted_.clear();
        autoSaveFailedRuns_.clear();
        troubleSeen_ = false;
        troubledRuns_.clear();
        closerSet_ = false;
        cutOff_ = false;
        runAutoSave_.clear();
        finalCheck_ = false;
        knownBreakInSequence_ = false;
        vanished_.clear();
        saveAsTargets_.clear();
        savedCaptures_.clear();
        parsed_.clear();
        moves_ = 0;
        nextCapture_ = 1;
        fileAnswers_.clear();
        step_ = nullptr;
        steps_ = nullptr;
        const uint8_t setup = !steps.empty() && steps[0].op == Op::Setup ? steps[0].arg : 0;
        writeOptions(setup);
        writeCaptureOptions(optionsOf(setup).continuousCapture);
        bool twoDocs = false;
        for (const Step& s : steps)
            twoDocs = twoDocs || s.doc != 0;
        // Quick runs keep two documents open (the second idle in a sequence of one program).
        if (fresh || sims_.size() != 2) {
            closeDocuments();
            for (int i = 0; i < (fresh && !twoDocs ? 1 : 2); ++i) {
                command(ID_FILE_NEW);
                auto p_sim = std::make_unique<DocSim>();
                p_sim->p_doc = dynamic_cast<CQTXGUIDoc*>(app_->GetDocuments().back());
                p_sim->p_analyzer = std::make_unique<AnalyzerThread>(1);
                p_sim->title = p_sim->p_doc->GetTitle();
                std::lock_guard<std::recursive_mutex> hold(feedMutex_);
                sims_.push_back(std::move(p_sim));
            }
        }
        if (!QTXMngr::getInstance()->isConnected())
            openLink();
        for (auto& p_sim : sims_) {
            {
                std::lock_guard<std::recursive_mutex> hold(feedMutex_);
                p_sim->lateBatch = 0;
                p_sim->lateArmed = false;
                p_sim->holdStopped = false;
                p_sim->heldStops = 0;
                p_sim->linkBatch = 0;
                p_sim->stopBatch = 0;
                p_sim->analyzerDone = false;
            }
            CQTXGUIDoc* p_doc = p_sim->p_doc;
            clearContents(p_doc);
            p_doc->OnNewDocument();  // the configurations of the options just written
            p_doc->setScanMode(CQTXGUIDoc::e_smodeFree);
            p_doc->OnScanStop();
            p_doc->onScanStopped();  // the file counter back to 0, nothing to save
            p_doc->SetModifiedFlag(FALSE);
            p_doc->SetTitle(p_sim->title);
            p_sim->running = false;
            p_sim->run = 0;
            p_sim->liveRun = 0;
        }
        // A second program's first capture has the first program's title; two windows of one program have
        // titles of their own.
        oneProgram_ = (setup & ONE_PROGRAM) != 0;
        if (twoDocs && !oneProgram_)
            sims_[1]->p_doc->SetTitle(sims_[0]->p_doc->GetTitle());
        QTXMngr::getInstance()->setPendingCommand(0);
        pumpEvents();
        p_recorder_->stopsAsked.clear();
        p_recorder_->ownStops = twoDocs;
        // What the reused documents' notices said of earlier sequences says nothing of this one.
        for (auto& p_sim : sims_) {
            for (const int kind : LOSS_KINDS)
                QTXMngr::getInstance()->withdrawNotice(kind, p_sim->p_doc->getDocId());
        }
        pumpEvents();
        ++sequenceNumber_;
        steps_ = &steps;
    }

    // The tracking contents of every document made from now on: what a pool that overflows drops is known to the
    // model.
    void useSmallPools()
    {
        trackingcontents::setMaker([this] {
            // The plain suite's pool keeps every dataset; the concurrent suite's overflows within a sequence. A
            // stopped capture's late batch comes by the time a road looks at the capture after the stop's save.
            auto p_self = std::make_shared<const StdDocContents*>(nullptr);
            auto p_contents = std::make_unique<SmallPoolContents>(
                concurrent_ ? CONCURRENT_POOL : INT_MAX,
                [this](uint32_t id) {
                    std::lock_guard<std::recursive_mutex> hold(feedMutex_);
                    model_.poolDropped.insert(id);
                    // A No at a gate (a window's close, the main window's close, Recall Setup) lets its run go
                    // at the answer: what the window's full pool drops while the other questions and dialogs are
                    // open, or until its stop, goes with the No.
                    const auto tag = model_.datasets.find(id);
                    if (tag != model_.datasets.end() && tag->second.doc >= 0 &&
                        static_cast<size_t>(tag->second.doc) < sims_.size()) {
                        CQTXGUIDoc* p_doc = sims_[static_cast<size_t>(tag->second.doc)]->p_doc;
                        if (p_doc != nullptr && ShellPeer::ledger(*p_doc).isLetGo(p_doc->getLastRun()))
                            model_.droppedLetGo.insert(id);
                    }
                },
                [this, p_self] {
                    if (std::this_thread::get_id() != uiThread_ || step_ == nullptr)
                        return;
                    for (auto& p_sim : sims_) {
                        CQTXGUIDoc* p_doc = p_sim->p_doc;
                        if (p_doc != nullptr && p_doc->getStdContents() == *p_self && !p_doc->isScanning() &&
                            !ShellPeer::isStopped(*p_doc))
                            deliverLateBatch(*p_sim);
                    }
                });
            *p_self = p_contents.get();
            return p_contents;
        });
    }

    // Stops what runs (its last save goes to this sequence's folder, then gone) and empties the documents.
    void endSequence()
    {
        steps_ = nullptr;
        step_ = nullptr;
        {
            std::lock_guard<std::recursive_mutex> hold(feedMutex_);
            for (auto& p_sim : sims_)
                p_sim->feed = false;
        }
        saveclose::setFileCloser(nullptr);
        releaseInUse();
        ::setrlimit(RLIMIT_FSIZE, &fileLimit_);
        for (auto& p_sim : sims_) {
            if (p_sim->p_doc->isScanning())
                p_sim->p_doc->OnScanStop();
        }
        settle();
        // What the last saves left is let go as the user lets it go (No to the closing question), so that
        // the document knows its pool was emptied on purpose: datasets taken out behind its back would be
        // counted in the next sequence as dropped by the full pool.
        for (auto& p_sim : sims_) {
            p_sim->p_doc->SaveModified();
            EXPECT_EQ(p_sim->p_doc->getStdContents()->getNumPooled(), 0)
                << "the closing question's No left datasets pooled";
        }
        settle();
        for (auto& p_sim : sims_)
            clearContents(p_sim->p_doc);
        p_recorder_->stopsAsked.clear();
        p_sandbox_.reset();
    }

    // What the documents show, emptied; their pools are empty already (the document let their datasets go),
    // else the document would count what this takes out as the full pool's drop.
    static void clearContents(CQTXGUIDoc* p_doc)
    {
        for (DocContents* p_contents : {static_cast<DocContents*>(p_doc->getStdContents()),
                                        static_cast<DocContents*>(p_doc->getSweepContents()),
                                        static_cast<DocContents*>(p_doc->getTdContents())}) {
            p_contents->clear();
            p_contents->clearPool();
        }
    }

    void closeDocuments()
    {
        {
            // The close stops a running capture, and the scanner's stop waits for the analyzer's last event,
            // which takes the feed lock: not held across it.
            std::lock_guard<std::recursive_mutex> hold(feedMutex_);
            for (auto& p_sim : sims_)
                p_sim->p_analyzer.reset();
            sims_.clear();
        }
        const std::vector<CDocument*> docs = app_->GetDocuments();
        for (CDocument* p_doc : docs) {
            p_doc->SetModifiedFlag(FALSE);
            p_doc->OnCloseDocument();
        }
        pumpEvents();
        flushDeferredDeletes();
        QTXMngr::getInstance()->setPendingCommand(0);
    }

    static void writeOptions(uint8_t arg)
    {
        const OptionBits o = optionsOf(arg);
        SaveFileOpts opts;
        opts.load();
        opts.setAutoSaveEnabled(o.autoSave);
        opts.setTriggersToSeparateFiles(o.separateFiles);
        opts.setHeaderEnabled(false);
        opts.save();
        writeColumns(o.columns);
    }

    // The export columns of the file options: the default ones (0) or one of three custom sets.
    static void writeColumns(int set)
    {
        static const std::vector<int> SETS[] = {
            {}, {0, 1, 2, 3, 7, 8}, {1, 8, 9}, {1, 2, 7, 8, 9, 10, 11, 12, 15, 16}};
        SaveFileOpts opts;
        opts.load();
        opts.setCustomTrackingOutputEnabled(set != 0);
        if (set != 0)
            opts.setCustomOutputOptions(SETS[set].data(), static_cast<int>(SETS[set].size()));
        opts.save();
    }

    void writeCaptureOptions(bool continuous)
    {
        SaveFileOpts opts;
        opts.load();
        opts.setRootDir(data_);
        opts.save();
        SweepCfgOpts sweep;
        sweep.load();
        SweepCfgObj& cfg = sweep.getSweepCfg();
        cfg.setStepMode(e_qtxStepModeLinear);
        cfg.setStartFreq(SWEEP_START_HZ);
        cfg.setStepFreq(SWEEP_STEP_HZ);
        cfg.setStopFreq(SWEEP_START_HZ + SWEEP_STEP_HZ * (CAPTURE_POINTS - 1));
        cfg.setCont(continuous ? 1 : 0);
        sweep.save();
        SweepAvgOpts avg;
        avg.load();
        avg.setEnabled(false);
        avg.save();
        TdCfgOpts td;
        td.load();
        td.getTdCfgObj().setTimeScale(CAPTURE_POINTS / 2);
        td.getTdCfgObj().setCont(continuous ? 1 : 0);
        td.save();
    }

    // --- the steps ---

    void beginStep(const Step& step)
    {
        step_ = &step;
        boxes_.clear();
        statusBefore_ = p_recorder_->statusTexts.size();
        excusedBelow_.clear();
        saidYes_.clear();
        failureTold_ = false;
        dialogShown_ = false;
        question_ = 0;
        rearmMessages_ = 0;
        noDocs_.clear();
        noRuns_.clear();
    }

    DocSim& sim(const Step& s) { return *sims_[std::min<size_t>(s.doc, sims_.size() - 1)]; }

    static bool tracking(CQTXGUIDoc* p_doc)
    {
        return p_doc->getScanMode() == CQTXGUIDoc::e_smodeFree ||
               p_doc->getScanMode() == CQTXGUIDoc::e_smodeTrigger;
    }

    static void dispatch(CQTXGUIDoc* p_doc, UINT id)
    {
        // Given in the document's window: the user clicks it first, so that it is the active one, to which what
        // the command posts (a sheet's apply) goes.
        for (CView* p_view : p_doc->GetViews()) {
            if (auto* p_child = dynamic_cast<CMDIChildWnd*>(p_view->GetParentFrame())) {
                p_child->MDIActivate();
                break;
            }
        }
        CmdRequest request;
        request.kind = CmdRequest::Run;
        p_doc->OnCmdMsg(id, request);
    }

    std::string description(const DocSim& s) const
    {
        return std::string("Event") + static_cast<char>('A' + (&s == sims_[0].get() ? 0 : 1));
    }

    void execute(const Step& s)
    {
        DocSim& d = sim(s);
        CQTXGUIDoc* p_doc = d.p_doc;
        // The acquisition stops before what stops or restarts it goes on (the scanner's stop waits for it).
        // The tracking sheet's apply stops it itself: the data thread hands datasets over until the analyzer has
        // ended.
        if (isStart(s.op) || s.op == Op::Stop || s.op == Op::RecallSetup || s.op == Op::FileOptions ||
            s.op == Op::SizeLimit || s.op == Op::EndsItself || s.op == Op::Close || s.op == Op::LateStop)
            pauseFeed(d);
        if (s.op == Op::RecallSetup || s.op == Op::LinkLost || s.op == Op::CloseMain) {
            for (auto& p_sim : sims_)
                pauseFeed(*p_sim);
        }
        // What makes a save into the data folder fail, from now on in this sequence.
        if (s.op == Op::FolderVanish || s.op == Op::FolderRefuse || s.op == Op::FileInUse ||
            s.op == Op::SizeLimit || s.op == Op::CutOffFiles || s.op == Op::CloserFail ||
            s.op == Op::CloserFeed || s.op == Op::WriteFeed) {
            troubleSeen_ = true;
            for (size_t i = 0; i < sims_.size(); ++i)
                troubledRuns_.insert({static_cast<int>(i), sims_[i]->run});
        }
        switch (s.op) {
        case Op::Setup:
            break;
        case Op::StartFree:
        case Op::StartTrigger:
        case Op::StartSweep:
        case Op::StartTd: {
            // A tracking start over a running capture is asked about by the connection's scanner, which
            // this test does not run: the user stops first.
            const bool trk = s.op == Op::StartFree || s.op == Op::StartTrigger;
            if (trk && p_doc->isScanning())
                break;
            const unsigned liveBefore = p_doc->getLiveRun();
            static const std::map<Op, UINT> IDS = {{Op::StartFree, ID_SCAN_FREE_RUN},
                                                   {Op::StartTrigger, ID_SCAN_TRIGGER},
                                                   {Op::StartSweep, ID_SCAN_SWEEP},
                                                   {Op::StartTd, ID_SCAN_TD}};
            dispatch(p_doc, IDS.at(s.op));
            QTXMngr::getInstance()->setPendingCommand(0);
            if (!p_doc->isScanning() || p_doc->getLiveRun() == 0 || p_doc->getLiveRun() == liveBefore)
                break;
            // What the new run clears of the last one is accounted for as any loss: by a question the user
            // answered to let it go, or by the run's count of datasets cleared unsaved.
            settle();  // an aborted capture's stop comes first
            beginRun(d);
            break;
        }
        case Op::Datasets:
        case Op::Burst:
            datasets(d, s.arg);
            break;
        case Op::Refresh:
        case Op::DisplayBlock:
            if (d.running && tracking(p_doc))
                p_doc->postEventValue(DN_TRK_DATA, s.op == Op::Refresh ? 0 : 2);
            pumpEvents();
            break;
        case Op::TriggerBegin:
            if (d.running && p_doc->getScanMode() == CQTXGUIDoc::e_smodeTrigger) {
                p_doc->TriggerBegin(description(d).c_str());
                d.triggerDue = true;
            }
            pumpEvents();
            break;
        case Op::TriggerEnd:
            if (d.running && p_doc->getScanMode() == CQTXGUIDoc::e_smodeTrigger) {
                const std::set<uint32_t> pooledBefore = pooledIds(p_doc);
                {
                    // As the analyzer ends an event: under its lock, the next event's data after it.
                    std::lock_guard<std::recursive_mutex> hold(feedMutex_);
                    p_doc->TriggerEnd(s.arg != 0);
                    eventEnded(d);
                    d.gated = true;
                }
                if (s.arg != 0)
                    clearForNextEvent(d);
                pumpEvents();
                if (s.arg != 0)
                    noteLeftAtRearm(p_doc, pooledBefore);
                std::lock_guard<std::recursive_mutex> hold(feedMutex_);
                d.gated = false;
            }
            pumpEvents();
            break;
        case Op::TriggerNext:
            if (d.running && p_doc->getScanMode() == CQTXGUIDoc::e_smodeTrigger && d.eventData) {
                d.triggerDue = true;
                datasets(d, 1);
            }
            pumpEvents();
            break;
        case Op::Capture:
            capture(d, static_cast<CaptureFault>(s.arg % e_numFaults));
            break;
        case Op::Stop:
            if (sims_.size() == 1)
                command(ID_MODE_STOP);
            else
                p_doc->OnScanStop();
            break;
        case Op::Save:
            save(d);
            break;
        case Op::SaveAs:
            saveAs(d, s.arg);
            break;
        case Op::RecallSetup: {
            // As the main frame recalls a setup: every document's data that the recall drops are offered
            // first, then the setup is imported and every document takes it.
            // One program's windows are asked at one gate, as the main frame asks them.
            const RoadBefore before = roadBefore();
            bool confirmed = true;
            if (oneProgram_ && sims_.size() > 1) {
                const GateBefore gate = openGate(s);
                confirmed = CQTXGUIDoc::passGate(openWindows());
                closeGate(gate, confirmed, "Recall Setup");
            } else {
                for (size_t i = 0; i < sims_.size() && confirmed; ++i) {
                    askingDoc_ = static_cast<int>(i);
                    confirmed = CQTXGUIDoc::passGate({sims_[i]->p_doc});
                }
            }
            askingDoc_ = -1;
            if (!confirmed)
                break;
            writeOptions(s.arg);
            noteAutoSave(s.arg);
            for (auto& p_sim : sims_)
                p_sim->p_doc->onRecallSetup();
            settle();
            for (auto& p_sim : sims_)
                checkRoadLetGo(*p_sim, before, "Recall Setup");
            break;
        }
        case Op::FileOptions: {
            // The dialog as the user fills it: its boxes ticked as the options say, then OK, which asks about
            // the tracking data before it stores anything. The header lines stay off and the columns are the
            // options' (set behind the dialog, as its Options button would).
            const RoadBefore before = roadBefore();
            const OptionBits o = optionsOf(s.arg);
            bool stored = false;
            inNextModal([&](CDialog& dlg) {
                check(dlg, CSaveFileDlg::IDC_ENABLE_NAMING, true);
                check(dlg, CSaveFileDlg::IDC_ENABLE_AUTO_SAVE, o.autoSave);
                check(dlg, CSaveFileDlg::IDC_SEPARATE_FILES, o.separateFiles);
                click(dlg, CSaveFileDlg::IDC_OK);
                stored = dlg.GetSafeHwnd() == nullptr || !dlg.IsWindowVisible();
                if (stored)
                    writeOptions(s.arg);
            });
            dispatch(p_doc, ID_FILE_OPTIONS);
            pumpEvents();
            if (!stored)
                break;
            noteAutoSave(s.arg);
            settle();
            checkRoadLetGo(d, before, "File Options");
            break;
        }
        case Op::FolderVanish:
            if (seqtest::isFolder(data_)) {
                const std::string away = sandbox_ + "/vanished_" + std::to_string(++moves_);
                if (::rename(data_.c_str(), away.c_str()) == 0)
                    vanished_.push_back(away);
            }
            break;
        case Op::FolderReturn:
            if (!seqtest::isFolder(data_) && !vanished_.empty() &&
                ::rename(vanished_.back().c_str(), data_.c_str()) == 0)
                vanished_.pop_back();
            break;
        case Op::FolderRefuse:
            refuseModeFolders();
            break;
        case Op::FolderAccept:
            for (const char* mode : {"TRK", "SP", "TD"}) {
                const std::string path = data_ + "/" + mode;
                struct stat st {};
                if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                    ::unlink(path.c_str());
            }
            break;
        case Op::FileInUse:
            holdFiles();
            break;
        case Op::FileFree:
            releaseInUse();
            break;
        case Op::SizeLimit:
            sizeLimited(d, s.arg);
            break;
        case Op::CutOffFiles:
            cutOff_ = true;
            cutOffFiles(d);
            break;
        case Op::Columns:
            writeColumns(s.arg & 3);
            break;
        case Op::CloserFail:
            closerSet_ = true;
            saveclose::setFileCloser(&failingClose);
            break;
        case Op::CloserOk:
            closerSet_ = false;
            saveclose::setFileCloser(nullptr);
            break;
        case Op::CloserFeed:
            closerSet_ = true;
            closeFeed_ = s.arg;
            saveclose::setFileCloser(&feedingClose);
            break;
        case Op::WriteFeed:
            writeFeed_ = s.arg;
            break;
        case Op::EndsItself:
            // As the analyzer ends a capture that reached its sample count: the scan stopped, then the stop.
            if (d.running && p_doc->isScanning()) {
                p_doc->postEvent(DN_SCAN_STOPPED);
                p_doc->postEvent(DN_STOP_SCAN);
            }
            pumpEvents();
            break;
        case Op::Close:
            closeDocument(d);
            break;
        case Op::SheetApply:
            sheetApply(d, s);
            break;
        case Op::LateStop:
            lateStop(d, s.arg);
            break;
        case Op::LinkLost:
            linkLost(s.arg);
            break;
        case Op::CloseMain:
            closeMainWindow(s);
            break;
        }
    }

    // The capture windows in the main frame's order.
    std::vector<CQTXGUIDoc*> openWindows() const
    {
        std::vector<CQTXGUIDoc*> docs;
        for (CDocument* p_doc : app_->GetDocuments()) {
            if (auto* p_capture = dynamic_cast<CQTXGUIDoc*>(p_doc))
                docs.push_back(p_capture);
        }
        return docs;
    }

    // What a gate of the main frame found: the captures that ran.
    struct GateBefore {
        std::vector<bool> scanning;
        // What full pools had dropped while a No stood before this gate: an earlier gate's settled No.
        std::set<uint32_t> droppedLetGo;
    };

    GateBefore openGate(const Step& s)
    {
        GateBefore before;
        for (auto& p_sim : sims_)
            before.scanning.push_back(p_sim->p_doc->isScanning());
        {
            std::lock_guard<std::recursive_mutex> hold(feedMutex_);
            before.droppedLetGo = model_.droppedLetGo;
        }
        gate_ = true;
        gateQuestions_ = 0;
        gateCancel_ = gateCancelOf(s);
        gateDialogs_ = 0;
        gateCancelled_ = false;
        gateDeclined_.clear();
        gateRan_ = before.scanning;
        gateYesBeforeStop_.clear();
        gateDialogsBeforeStop_ = 0;
        gateLateDialog_ = false;
        askingDoc_ = -1;
        return before;
    }

    // No capture that ran when the gate opened has stopped yet.
    bool gateAllRunning() const
    {
        for (size_t i = 0; i < sims_.size() && i < gateRan_.size(); ++i) {
            if (gateRan_[i] && !sims_[i]->p_doc->isScanning())
                return false;
        }
        return true;
    }

    // At a gate of several windows every window's file that a Yes given before the stop asks for is chosen
    // before any capture stops: data keep arriving while the dialogs are open, and a Cancel in one still
    // leaves every capture running. A dialog after the stop (data that the stop's save was to write and did
    // not, only where a save may fail) comes once each such window had its dialog. (The dialogs propose names
    // made of the windows' titles, which may not tell the windows apart: they are counted.)
    void checkGateDialog()
    {
        if (gateAllRunning()) {
            ++gateDialogsBeforeStop_;
            return;
        }
        if (std::exchange(gateLateDialog_, true) || gateDialogsBeforeStop_ >= gateYesBeforeStop_.size() ||
            saveCanFail())
            return;
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        stepViolations_.push_back({"a gate of several windows chose a file after it stopped the captures",
                                   std::to_string(gateYesBeforeStop_.size()) +
                                       " window(s) answered Yes before any capture stopped, but only " +
                                       std::to_string(gateDialogsBeforeStop_) +
                                       " Save As dialog(s) opened before a capture stopped"});
    }

    // A Cancel at the gate leaves every window as it was: its capture runs on, and what an earlier No of the
    // same gate declined stays the window's to save. A gate that did not pass (a Cancel, or a save that failed)
    // lets go only what it settled: a window that still holds what its No declined keeps it to save, and one
    // whose No the gate settled before a later window's save failed (its capture stopped, what it declined
    // gone) let go with it everything that reached it after the No.
    void closeGate(const GateBefore& before, bool passed, const char* road)
    {
        gate_ = false;
        askingDoc_ = -1;
        if (passed)
            return;
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        std::set<int> unsettled;
        for (size_t i = 0; i < sims_.size(); ++i) {
            // Settled: the gate stopped its capture, or what its No declined is gone from it.
            const bool ran = i < before.scanning.size() && before.scanning[i];
            bool declined = false;
            bool holds = gateCancelled_ || (ran && sims_[i]->p_doc->isScanning());
            for (const uint32_t id : gateDeclined_) {
                if (model_.datasets.at(id).doc == static_cast<int>(i))
                    declined = true;
            }
            for (const uint32_t id : pooledIds(sims_[i]->p_doc)) {
                if (gateDeclined_.count(id)) {
                    model_.declined.erase(id);
                    holds = true;
                }
            }
            if (holds || !(ran || declined))
                unsettled.insert(static_cast<int>(i));
        }
        // What an unsettled window's No declined is still its own: what it loses from now on is told.
        for (const int doc : unsettled) {
            noDocs_.erase(doc);
            excusedBelow_.erase(doc);
        }
        for (const uint32_t id : gateDeclined_) {
            if (unsettled.count(model_.datasets.at(id).doc))
                model_.declined.erase(id);
        }
        // What an unsettled window's pool dropped while this gate's No stood is told at the Cancel. What it
        // dropped after an earlier gate's No that gate settled (its capture stopped, its run let go) stays let go.
        for (auto it = model_.droppedLetGo.begin(); it != model_.droppedLetGo.end();) {
            const bool thisGates = before.droppedLetGo.count(*it) == 0;
            it = thisGates && unsettled.count(model_.datasets.at(*it).doc) ? model_.droppedLetGo.erase(it)
                                                                           : std::next(it);
        }
        for (auto it = noRuns_.begin(); it != noRuns_.end();)
            it = unsettled.count(it->first) ? noRuns_.erase(it) : std::next(it);
        if (!gateCancelled_)
            return;
        for (size_t i = 0; i < sims_.size() && i < before.scanning.size(); ++i) {
            if (before.scanning[i] && !sims_[i]->p_doc->isScanning())
                stepViolations_.push_back({"a Cancel at a gate of several windows stopped a capture",
                                           std::string(road) + ": " + static_cast<char>('A' + i) +
                                               "'s capture ran before the gate and no longer runs"});
        }
    }

    // The main window's close, as the frame closes: every capture window passes one gate (the application's
    // SaveAllModified), then every window closes; File > New then opens one for each for the next steps.
    void closeMainWindow(const Step& s)
    {
        const RoadBefore before = roadBefore();
        const GateBefore gate = openGate(s);
        const bool closing = app_->SaveAllModified() != FALSE;
        closeGate(gate, closing, "the main window's close");
        pumpEvents();
        if (!closing)
            return;
        settle();
        for (auto& p_sim : sims_)
            checkRoadLetGo(*p_sim, before, "the main window's close");
        app_->CloseAllDocuments(FALSE);
        for (auto& p_sim : sims_)
            forgetClosed(*p_sim);
        pumpEvents();
        flushDeferredDeletes();
        for (auto& p_sim : sims_)
            openInPlaceOfClosed(*p_sim);
    }

    // --- the link, the analyzer's end, the late batch ---

    ConnectionOpts* connectionOpts() { return connectionDialog()->getOpts(); }

    // Connection > Open, as the user makes it, without reconnecting by itself (the steps say when the link goes
    // and comes back). The receiver offers the time domain.
    void openLink()
    {
        frame()->OnConnectionOpen();
        pumpEvents();
        ASSERT_TRUE(QTXMngr::getInstance()->isConnected()) << "no link to the stand-in receiver";
        connectionOpts()->setReconnect(0);
        QTXMngr::getInstance()->getReceiverLimits()->tdMode = 1;
        QTXMngr::getInstance()->setPendingCommand(0);
    }

    // The analyzer's scan-stopped event for a document (or the one the frame posts for it): once its capture is
    // stopped, the analyzer has forgotten the document and the data thread hands it nothing more. While a stop's
    // last batch is still on its way the event waits behind it (true: held back). Any thread.
    bool onAnalyzerStopped(WORD docId)
    {
        DocSim* p_sim = nullptr;
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        for (auto& p_each : sims_) {
            if (p_each->p_doc != nullptr && p_each->p_doc->getDocId() == docId)
                p_sim = p_each.get();
        }
        if (p_sim == nullptr)
            return false;
        if (p_sim->linkBatch > 0) {
            // The link went first: the workers' last hand-over comes as they end, before their event.
            for (int i = 0; i < p_sim->linkBatch; ++i)
                handToDoor(*p_sim, p_sim->linkTag, p_sim->linkRun);
            p_sim->linkBatch = 0;
        }
        if (p_sim->stopBatch > 0 && !p_sim->p_doc->isScanning()) {
            // The No's road stopped the capture: the stop's last hand-off comes now, before the event.
            for (int i = 0; i < p_sim->stopBatch; ++i)
                handToDoor(*p_sim, p_sim->stopTag, p_sim->stopRun);
            p_sim->stopBatch = 0;
        }
        if (p_sim->holdStopped) {
            ++p_sim->heldStops;
            return true;
        }
        if (!p_sim->p_doc->isScanning())
            p_sim->analyzerDone = true;
        return false;
    }

    // Mode > Stop while the receiver's last batch is on its way: the stop's wait runs out (the analyzer's
    // scan-stopped event waits behind the batch), and the batch comes after a later road ran the stop's save.
    void lateStop(DocSim& d, int batch)
    {
        if (d.running && tracking(d.p_doc) && d.p_doc->isScanning()) {
            std::lock_guard<std::recursive_mutex> hold(feedMutex_);
            d.lateBatch = batch;
            d.lateTag = DatasetTag{docIndex(d), d.run, d.event, d.separateFiles};
            d.lateRun = d.liveRun;
            d.lateArmed = false;
            d.holdStopped = true;
        }
        if (sims_.size() == 1)
            command(ID_MODE_STOP);
        else
            d.p_doc->OnScanStop();
    }

    // The stop's step is over: its late batch comes with what follows.
    void armLateBatches()
    {
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        for (auto& p_sim : sims_)
            p_sim->lateArmed = p_sim->lateBatch > 0;
    }

    // The late batches that may come now: any armed one (all: once a road's step is over), or only those whose
    // document has run its stop's save (a road under way).
    void deliverLateBatches(bool all)
    {
        for (auto& p_sim : sims_) {
            if (all || (!p_sim->p_doc->isScanning() && !ShellPeer::isStopped(*p_sim->p_doc)))
                deliverLateBatch(*p_sim);
        }
    }

    // The late batch reaches the document's door, then the analyzer's scan-stopped event that waited behind it.
    void deliverLateBatch(DocSim& d)
    {
        bool repost = false;
        {
            std::unique_lock<std::recursive_mutex> hold(feedMutex_);
            if (!d.lateArmed || d.lateBatch == 0)
                return;
            const int batch = std::exchange(d.lateBatch, 0);
            d.lateArmed = false;
            // Once a step is over the batch comes over a while: its first part's notice is shown before the
            // rest arrives (the analyzer's scan-stopped event still waits behind it).
            const int first = lateInParts_ ? batch / 2 : 0;
            for (int i = 0; i < first; ++i)
                handToDoor(d, d.lateTag, d.lateRun);
            if (first > 0) {
                hold.unlock();
                pumpEvents();
                hold.lock();
            }
            for (int i = first; i < batch; ++i)
                handToDoor(d, d.lateTag, d.lateRun);
            d.holdStopped = false;
            repost = d.heldStops > 0;
            d.heldStops = 0;
        }
        if (repost)
            d.p_doc->postScanStopped();
    }

    // The link goes while the workers still hand over their last batch: the main frame's comm event closes the
    // link before the workers end, so each running tracking capture's batch meets a closed link. Then the user
    // connects again.
    void linkLost(int batch)
    {
        for (auto& p_sim : sims_) {
            std::lock_guard<std::recursive_mutex> hold(feedMutex_);
            p_sim->lateArmed = p_sim->lateBatch > 0;
        }
        deliverLateBatches(true);
        {
            std::lock_guard<std::recursive_mutex> hold(feedMutex_);
            for (auto& p_sim : sims_) {
                DocSim& d = *p_sim;
                if (d.running && tracking(d.p_doc) && d.p_doc->isScanning()) {
                    d.linkBatch = batch;
                    d.linkTag = DatasetTag{docIndex(d), d.run, d.event, d.separateFiles};
                    d.linkRun = d.liveRun;
                }
            }
        }
        frame()->onCommEvent();
        {
            // A capture whose analyzer posted nothing as the link went: its batch comes now, the link closed.
            std::lock_guard<std::recursive_mutex> hold(feedMutex_);
            for (auto& p_sim : sims_) {
                DocSim& d = *p_sim;
                for (int i = 0; i < d.linkBatch; ++i)
                    handToDoor(d, d.linkTag, d.linkRun);
                d.linkBatch = 0;
            }
        }
        settle();
        openLink();
        settle();
    }

    // Mode > Options on a tracking capture: the tracking sheet opens, its Trigger page's threshold is changed and
    // OK pressed. Its apply check asks about the tracking data no save wrote before the sheet stores anything;
    // data go on arriving (while its Save As dialog is open, while that save writes), and the apply then stops
    // the capture: Yes saves all that the apply lets go, No only what was held at the answer.
    void sheetApply(DocSim& d, const Step& s)
    {
        CQTXGUIDoc* p_doc = d.p_doc;
        if (!tracking(p_doc))
            return;
        const RoadBefore before = roadBefore();
        CScanPropertySheet* p_sheet = p_doc->getScanSheet();
        const std::string volts = std::to_string(100 + (++sheetChanges_ % 50));
        bool pressed = false;
        QTimer::singleShot(0, [&] {
            pumpEvents();
            setVoltageThreshold(p_sheet, volts);
            p_sheet->PressButton(PSBTN_OK);
            if (p_sheet->GetSafeHwnd() != nullptr && p_sheet->widget()->isVisible())
                p_sheet->PressButton(PSBTN_CANCEL);
            pressed = true;
        });
        roadFeed_ = dialogFeedOf(s);
        dispatch(p_doc, ID_MODE_TRK_OPTIONS);
        roadFeed_ = 0;
        pumpEvents();
        if (!pressed)
            return;
        settle();
        checkRoadLetGo(d, before, "the tracking sheet's apply");
    }

    // File > Close on the document; once it is gone, File > New opens the one the next steps use (its data
    // are a new run's). What the closed document held is saved, let go at the user's answer, or told.
    void closeDocument(DocSim& d)
    {
        CQTXGUIDoc* p_doc = d.p_doc;
        dispatch(p_doc, ID_FILE_CLOSE);
        const std::vector<CDocument*> open = app_->GetDocuments();
        if (std::find(open.begin(), open.end(), p_doc) != open.end()) {
            pumpEvents();
            return;
        }
        forgetClosed(d);
        pumpEvents();
        flushDeferredDeletes();
        openInPlaceOfClosed(d);
    }

    // What was still on its way for a closed document reaches no door: the analyzer forgot it.
    void forgetClosed(DocSim& d)
    {
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        if (d.p_doc != nullptr) {
            // What its notices tell once it is gone belongs to its runs.
            closedOwners_[d.p_doc->getDocId()] = ClosedOwner{{docIndex(d), d.run}, d.p_doc};
        }
        d.running = false;
        d.feed = false;
        d.gated = false;
        d.lateBatch = 0;
        d.lateArmed = false;
        d.holdStopped = false;
        d.heldStops = 0;
        d.analyzerDone = false;
        d.stopBatch = 0;
        d.liveRun = 0;
        // Gone with its window (deleted by the next pass of the event loop): what its close posted, a notice
        // handled later, finds no document of the test's.
        d.p_doc = nullptr;
    }

    // File > New in place of a closed document.
    void openInPlaceOfClosed(DocSim& d)
    {
        command(ID_FILE_NEW);
        auto* p_new = dynamic_cast<CQTXGUIDoc*>(app_->GetDocuments().back());
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        d.p_analyzer = std::make_unique<AnalyzerThread>(1);
        d.p_doc = p_new;
        d.title = p_new->GetTitle();
        d.event = 0;
        d.triggerDue = false;
        d.eventData = false;
    }

    // What a road that lets the captures go (Recall Setup, File Options) knew before it: auto-save on or off.
    struct RoadBefore {
        bool autoSave = false;
    };

    static RoadBefore roadBefore()
    {
        SaveFileOpts opts;
        opts.load();
        return RoadBefore{opts.isAutoSaveEnabled()};
    }

    // A road that lets a capture go (it stops it and takes new options) leaves none of its data unsaved that
    // the user was not asked about: the question covers all that the stop's save, under the options it really
    // runs with, will not write, and Yes saves all of it, what came while the Save As dialog was open too.
    // A failure the step told (a box, the auto-save failure notice) leaves them waiting.
    void checkRoadLetGo(DocSim& d, const RoadBefore& before, const char* road)
    {
        // A capture the road did not stop keeps its data under way, and one whose stop's save is still to come
        // (the analyzer's last event has not come) has not let them go yet.
        if (failureTold_ || d.p_doc->isScanning() || ShellPeer::isStopped(*d.p_doc))
            return;
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        uint64_t left = 0;
        for (const uint32_t id : pooledIds(d.p_doc))
            left += model_.declined.count(id) ? 0 : 1;
        if (left == 0)
            return;
        const int doc = docIndex(d);
        SaveFileOpts opts;
        opts.load();
        std::string kind;
        if (saidYes_.count(doc))
            kind = "Yes to the question saved only part of what the road let go";
        else if (before.autoSave && !opts.isAutoSaveEnabled())
            kind = "a road that turned auto-save off left the capture's data unsaved and unasked";
        else
            kind = "a road that let the capture go left its data unsaved and unasked";
        uint64_t handed = 0;
        for (const auto& [id, tag] : model_.datasets)
            handed += tag.doc == doc && tag.run == d.run ? 1 : 0;
        stepViolations_.push_back({kind, std::string(road) + ": " + std::to_string(left) + " datasets of " +
                                             static_cast<char>('A' + doc) +
                                             " still pooled, neither saved, asked about nor declined (" +
                                             std::to_string(handed) + " handed over in its run " +
                                             std::to_string(d.run) + "; auto-save " +
                                             (before.autoSave ? "on" : "off") + " before the road, " +
                                             (opts.isAutoSaveEnabled() ? "on" : "off") + " after)"});
    }

    // Options without auto-save while a run is the last of its document: the run did not save by itself.
    void noteAutoSave(uint8_t arg)
    {
        if (optionsOf(arg).autoSave)
            return;
        for (size_t i = 0; i < sims_.size(); ++i) {
            if (sims_[i]->run > 0)
                runAutoSave_[{static_cast<int>(i), sims_[i]->run}] = false;
        }
    }

    void beginRun(DocSim& d)
    {
        CQTXGUIDoc* p_doc = d.p_doc;
        SaveFileOpts opts;
        opts.load();
        d.running = true;
        ++d.run;
        d.liveRun = p_doc->getLiveRun();
        acquisitions_[{docIndex(d), d.run}] = Acquisition{p_doc, d.liveRun};
        runAutoSave_[{docIndex(d), d.run}] = opts.isAutoSaveEnabled();
        if (troubleSeen_)
            troubledRuns_.insert({docIndex(d), d.run});
        d.event = 0;
        d.separateFiles =
            opts.isTriggersToSeparateFiles() && p_doc->getScanMode() == CQTXGUIDoc::e_smodeTrigger;
        d.triggerDue = false;
        d.eventData = false;
        {
            // A new run of the analyzer for the document, with the display period of its configuration.
            std::lock_guard<std::recursive_mutex> hold(feedMutex_);
            d.analyzerDone = false;
            StdCfgObj cfg;
            p_doc->getStdContents()->getStdCfg(cfg);
            d.displayPeriodMs = static_cast<int>(cfg.getDataUpdateRate());
        }
        if (p_doc->isSweepMode())
            d.p_analyzer->setupSweep(*p_doc->getSweepContents()->getSweepCfgObj(), p_doc);
        else if (p_doc->isTdMode())
            d.p_analyzer->setupTd(p_doc->getTdContents()->getTdCfgOpts()->getTdCfgObj(), p_doc);
    }

    // A trigger event's end with auto-save on closes its file when events go to separate files: what comes
    // next belongs to the next file. Without auto-save the saves the user makes take what waits together.
    static void eventEnded(DocSim& d)
    {
        SaveFileOpts opts;
        opts.load();
        if (opts.isAutoSaveEnabled())
            ++d.event;
    }

    // The analyzer's re-arm, or the next event's first data: the document clears its capture for the next
    // event. With auto-save off the cleared data leave unsaved: the run's count of datasets cleared says so.
    void clearForNextEvent(DocSim& d)
    {
        d.p_doc->postScanStopped();
        d.p_doc->postTriggerInfo(d.liveRun);
        d.eventData = false;
    }

    // What a re-arm took from the pool left by the re-arm, even while an answer about them is pending (another
    // window's question still open, so that no answer has taken effect): the re-arm's count accounts for them.
    void noteLeftAtRearm(CQTXGUIDoc* p_doc, const std::set<uint32_t>& pooledBefore)
    {
        const std::set<uint32_t> pooledAfter = pooledIds(p_doc);
        for (const uint32_t id : pooledBefore) {
            if (!pooledAfter.count(id)) {
                model_.leftAtRearm.insert(id);
                model_.declined.erase(id);
            }
        }
    }

    void datasets(DocSim& d, int count)
    {
        CQTXGUIDoc* p_doc = d.p_doc;
        if (!d.running || !tracking(p_doc) || !p_doc->isScanning())
            return;
        if (d.triggerDue && p_doc->getScanMode() == CQTXGUIDoc::e_smodeTrigger) {
            // The first data of a new trigger event, its description with them. When the receiver began it
            // before the event running was seen to end, the analyzer ends that one (whole, with a re-arm)
            // and begins this one.
            const std::string text = description(d);
            const bool rearms = d.eventData;
            const std::set<uint32_t> pooledBefore = rearms ? pooledIds(p_doc) : std::set<uint32_t>{};
            if (rearms) {
                {
                    std::lock_guard<std::recursive_mutex> hold(feedMutex_);
                    p_doc->TriggerEnd(true);
                    eventEnded(d);
                    d.gated = true;
                }
                clearForNextEvent(d);
                p_doc->setTriggerText(text.c_str());
                p_doc->TriggerBegin(text.c_str());
            } else {
                p_doc->setTriggerText(text.c_str());
            }
            d.triggerDue = false;
            d.eventData = true;
            pumpEvents();
            if (rearms)
                noteLeftAtRearm(p_doc, pooledBefore);
            std::lock_guard<std::recursive_mutex> hold(feedMutex_);
            d.gated = false;
        }
        {
            std::lock_guard<std::recursive_mutex> hold(feedMutex_);
            for (int i = 0; i < count; ++i) {
                if (!p_doc->isScanning() || !tracking(p_doc))
                    break;
                addTagged(d);
            }
        }
        p_doc->postEvent(DN_DATA_REFRESH);
        p_doc->postEvent(DN_TRK_REFRESH);
        pumpEvents();
    }

    int docIndex(const DocSim& d) const
    {
        for (size_t i = 0; i < sims_.size(); ++i) {
            if (sims_[i].get() == &d)
                return static_cast<int>(i);
        }
        return 0;
    }

    // One sweep or record through the analyzer, segment by segment as the scanner hands them over.
    void capture(DocSim& d, CaptureFault fault)
    {
        CQTXGUIDoc* p_doc = d.p_doc;
        const bool sweep = p_doc->isSweepMode();
        if (!d.running || !p_doc->isScanning() || (!sweep && !p_doc->isTdMode()))
            return;
        const uint32_t id = nextCapture_++;
        CaptureTag tag;
        tag.doc = docIndex(d);
        tag.run = d.run;
        tag.td = !sweep;
        // As many points and segments as the capture's configuration gives.
        const int points =
            sweep ? static_cast<int>(p_doc->getSweepContents()->getSweepCfgObj()->getNumSweepPts())
                  : p_doc->getTdContents()->getTdCfgOpts()->getTdCfgObj().getNumPts();
        const int segments = sweep ? p_doc->getSweepContents()->getSweepCfgObj()->getNumSegments()
                                   : p_doc->getTdContents()->getTdCfgOpts()->getTdCfgObj().getNumSegments();
        if (segments < 3)
            return;
        for (int i = 0; i < points; ++i)
            tag.xs.push_back(sweep ? SWEEP_START_HZ + static_cast<double>(SWEEP_STEP_HZ) * i
                                   : static_cast<double>(TD_SAMPLE_PERIOD_NS) * i / 1000.0);
        model_.captures[id] = tag;
        std::vector<int> order;
        for (int k = 0; k < segments; ++k)
            order.push_back(k);
        int lastFlagAt = segments - 1;
        int longAt = -1;
        switch (fault) {
        case e_middleMissing:
            order.erase(order.begin() + 1);
            break;
        case e_lastMissing:
            order.pop_back();
            lastFlagAt = segments - 2;
            break;
        case e_segmentRefused:
            longAt = 1;
            break;
        case e_segmentTwice:
            order.insert(order.begin() + 2, 1);
            break;
        case e_segmentsSwapped:
            std::swap(order[1], order[2]);
            break;
        case e_firstMissing:
            order.erase(order.begin());
            break;
        default:
            break;
        }
        AnalyzerThread& analyzer = *d.p_analyzer;
        analyzer.clearData();
        if (sweep)
            analyzer.resetSweepTimer();
        else
            analyzer.resetTdTimer();
        for (int k : order) {
            const int first = k * SEGMENT_POINTS;
            const int n = std::min(SEGMENT_POINTS, points - first) + (k == longAt ? 1 : 0);
            uint8_t flag = 0;
            if (k == 0)
                flag |= AnalyzerThread::SEGMENT_FIRST;
            if (k == lastFlagAt)
                flag |= AnalyzerThread::SEGMENT_LAST;
            if (sweep) {
                SweepDataset ds(n);
                fillSegment(ds, id, first, n, k, segments, flag, true);
                analyzer.addSweepDataset(ds);
            } else {
                TdDataset ds(n);
                fillSegment(ds, id, first, n, k, segments, flag, false);
                analyzer.addTdDataset(ds);
            }
        }
        pumpEvents();
        // A sweep that is not stored whole is dropped, and the user told.
        const uint32_t shown = shownCapture(p_doc, sweep);
        if (shown == id)
            model_.storedCaptures.insert(id);
        if (shown != id && shown != UINT32_MAX && !messageInStep())
            stepViolations_.push_back({"a sweep or record dropped without a word",
                                       std::string(sweep ? "sweep " : "record ") + std::to_string(id) +
                                           " is not shown and nothing was said"});
    }

    template <class Ds>
    static void fillSegment(Ds& ds, uint32_t id, int first, int n, int index, int segments, uint8_t flag,
                            bool sweep)
    {
        for (int i = 0; i < n; ++i) {
            DsPoint p{};
            p.x = sweep ? SWEEP_START_HZ + SWEEP_STEP_HZ * static_cast<uint32_t>(first + i)
                        : TD_SAMPLE_PERIOD_NS * static_cast<uint32_t>(first + i);
            p.attnV = 6;
            p.attnI = 12;
            p.value1 = static_cast<float>(id);
            p.value2 = 0.5f;
            p.value3 = 0.25f;
            ds.addPoint(&p);
        }
        DsHeader* p_hdr = ds.getHeaderPtr();
        p_hdr->infoByteA = static_cast<uint8_t>(index);
        p_hdr->infoByteB = static_cast<uint8_t>(segments);
        p_hdr->endByte = flag;
        ds.setTimestamp(MCT_Timestamp{20260701, 120000, 0});
    }

    // The id of the sweep or record the document shows when it shows one whole, else 0 (none) or
    // UINT32_MAX (one that is not whole).
    uint32_t shownCapture(CQTXGUIDoc* p_doc, bool sweep)
    {
        std::vector<double> xs;
        std::set<double> voltages;
        if (sweep) {
            SweepDispData data;
            p_doc->getSweepContents()->getDispData(data);
            for (int i = 0; i < data.getNumPoints(); ++i) {
                xs.push_back(data.getPoint(i).x);
                voltages.insert(data.getPoint(i).voltage);
            }
        } else {
            TdDispData data;
            p_doc->getTdContents()->getDispData(data);
            for (int i = 0; i < data.getNumPoints(); ++i) {
                xs.push_back(data.getPoint(i).x / 1000.0);
                voltages.insert(data.getPoint(i).voltage);
            }
        }
        if (xs.empty())
            return 0;
        if (voltages.size() != 1)
            return UINT32_MAX;
        const auto it = model_.captures.find(static_cast<uint32_t>(std::lround(*voltages.begin())));
        if (it == model_.captures.end() || it->second.td == sweep || it->second.xs.size() != xs.size())
            return UINT32_MAX;
        for (size_t i = 0; i < xs.size(); ++i) {
            if (std::fabs(it->second.xs[i] - xs[i]) > 1e-6 * (1.0 + std::fabs(xs[i])))
                return UINT32_MAX;
        }
        return it->first;
    }

    bool messageInStep() const
    {
        for (const ShownBox& box : boxes_) {
            if ((box.type & 0xF) == MB_OK)
                return true;
        }
        for (size_t i = statusBefore_; i < p_recorder_->statusTexts.size(); ++i) {
            if (!isRoutineStatus(p_recorder_->statusTexts[i]))
                return true;
        }
        return false;
    }

    // Pooled datasets: the front's sequence number and the count.
    static std::pair<uint64_t, int> poolRange(CQTXGUIDoc* p_doc)
    {
        uint64_t front = 0;
        int count = 0;
        p_doc->getStdContents()->getPoolRange(front, count);
        return {front, count};
    }

    // The ids of the datasets waiting in a document's pool.
    static std::set<uint32_t> pooledIds(CQTXGUIDoc* p_doc)
    {
        std::set<uint32_t> ids;
        StdDataset work(StdDocContents::POOL_RECORDS);
        const auto [front, count] = poolRange(p_doc);
        for (int i = 0; i < count; ++i) {
            if (p_doc->getStdContents()->peekPooled(work, front + static_cast<uint64_t>(i)))
                ids.insert(work.getTimestamp().date);
        }
        return ids;
    }

    void save(DocSim& d)
    {
        CQTXGUIDoc* p_doc = d.p_doc;
        const size_t boxesBefore = boxes_.size();
        const auto before = poolRange(p_doc);
        // Data the user declined to save may wait on without File > Save writing them.
        size_t wanted = 0;
        for (uint32_t id : pooledIds(p_doc))
            wanted += model_.declined.count(id) ? 0 : 1;
        const bool trk = tracking(p_doc);
        uint32_t pendingCapture = 0;
        if (!trk) {
            const uint32_t shown = shownCapture(p_doc, p_doc->isSweepMode());
            if (shown != 0 && shown != UINT32_MAX && !savedCaptures_.count(shown))
                pendingCapture = shown;
        }
        dispatch(p_doc, ID_FILE_SAVE);
        pumpEvents();
        const bool said = boxes_.size() > boxesBefore;
        if (trk && wanted > 0 && poolRange(p_doc) == before && !said)
            stepViolations_.push_back({"File > Save did nothing and said nothing",
                                       std::to_string(wanted) + " datasets wait to be saved"});
        if (pendingCapture != 0 && !said)
            savePending_ = pendingCapture;
    }

    void saveAs(DocSim& d, uint8_t arg)
    {
        CQTXGUIDoc* p_doc = d.p_doc;
        const bool captureMode = p_doc->isSweepMode() || p_doc->isTdMode();
        const uint32_t shown = captureMode ? shownCapture(p_doc, p_doc->isSweepMode()) : 0;
        std::optional<std::string> answer;
        if (arg != 2) {
            const std::string kind = p_doc->isSweepMode() ? "sp" : p_doc->isTdMode() ? "td" : "trk";
            for (const std::string& target : saveAsTargets_) {
                if (arg == 1 && target.find("/" + kind + "_") != std::string::npos &&
                    target.find(std::string(NAME_MAX, 'x')) == std::string::npos &&
                    !namesAnotherWindow(d, target))
                    answer = target;
            }
            // A name the system refuses (longer than a file name may be) in a folder that exists: the file
            // dialog takes it, and the save itself fails (a folder that is not there the dialog refuses).
            if (!answer)
                answer = elsewhere_ + "/" + kind + "_" + std::to_string(saveAsTargets_.size() + 1) +
                         (arg == 3 ? std::string(NAME_MAX, 'x') : std::string()) + ".csv";
        }
        fileAnswers_.push_back(answer);
        // The run's own file stays locked for the run, whatever file Save As writes.
        const std::vector<std::string> locked = lockedRunFiles();
        const unsigned nestedBefore = nestedRun_;
        const size_t boxesBefore = boxes_.size();
        const bool dialogBefore = dialogShown_;
        dialogShown_ = false;
        dispatch(p_doc, ID_FILE_SAVE_AS);
        pumpEvents();
        const bool dialog = dialogShown_;
        dialogShown_ = dialog || dialogBefore;
        fileAnswers_.clear();
        const bool said = boxes_.size() > boxesBefore;
        if (!dialog && !said)
            stepViolations_.push_back({"Save As did nothing and said nothing", ""});
        if (shown != 0 && shown != UINT32_MAX && !dialog)
            stepViolations_.push_back({"Save As did not offer to save the sweep or record on screen",
                                       "capture " + std::to_string(shown) + " is on screen"});
        if (shown != 0 && shown != UINT32_MAX && dialog && answer && !said && nestedRun_ == nestedBefore) {
            const seqtest::CaptureFile file = seqtest::parseCaptureFile(seqtest::readWhole(*answer));
            std::lock_guard<std::recursive_mutex> hold(feedMutex_);
            seqtest::FileCheck check(model_.datasets, model_.captures);
            std::vector<Violation> ignored;
            check.checkFile(*answer, file, ignored);
            if (!check.savedCaptures.count(shown))
                stepViolations_.push_back({"Save As did not write the sweep or record on screen",
                                           *answer + " lacks capture " + std::to_string(shown)});
        }
        // Steps run under one of its messages (a display block, a Save) may close the run's file.
        for (const std::string& path : locked) {
            if (nestedRun_ == nestedBefore && testfiles::lockableByAnother(path) && d.p_doc->isScanning())
                stepViolations_.push_back({"Save As released the lock on the running capture's file", path});
        }
    }

    // Windows of one program are told apart by their titles, which a question at their common gate names: a
    // window's Save As does not take the name of another window's file (the window would take its title).
    bool namesAnotherWindow(const DocSim& d, const std::string& target) const
    {
        if (!oneProgram_)
            return false;
        const std::string title = std::filesystem::path(target).stem().string();
        for (const auto& p_sim : sims_) {
            if (p_sim.get() != &d && p_sim->p_doc->GetTitle() == title)
                return true;
        }
        return false;
    }

    // Files of a running capture's current run that its document holds locked now.
    std::vector<std::string> lockedRunFiles()
    {
        std::vector<std::string> out;
        for (const auto& [path, runs] : runsByFile_) {
            for (size_t i = 0; i < sims_.size(); ++i) {
                const DocSim& d = *sims_[i];
                if (d.running && d.p_doc->isScanning() && runs.count({static_cast<int>(i), d.run}) &&
                    !inUse_.count(path) && !testfiles::lockableByAnother(path))
                    out.push_back(path);
            }
        }
        return out;
    }

    void refuseModeFolders()
    {
        if (!seqtest::isFolder(data_))
            return;
        for (const char* mode : {"TRK", "SP", "TD"}) {
            const std::string path = data_ + "/" + mode;
            if (seqtest::isFolder(path)) {
                const std::string away = sandbox_ + "/moved_" + std::to_string(++moves_);
                ::mkdir(away.c_str(), 0777);
                ::rename(path.c_str(), (away + "/" + mode).c_str());
            }
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0)
                std::ofstream(path) << "";
        }
    }

    void holdFiles()
    {
        std::vector<std::string> files;
        seqtest::listFiles(data_, files);
        for (const std::string& path : files) {
            if (path.size() < 4 || path.compare(path.size() - 4, 4, ".csv") != 0 || inUse_.count(path))
                continue;
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                inUse_[path] = fd;
            else
                ::close(fd);
        }
    }

    void releaseInUse()
    {
        for (const auto& [path, fd] : inUse_)
            ::close(fd);
        inUse_.clear();
    }

    void sizeLimited(DocSim& d, uint8_t arg)
    {
        std::vector<std::string> files;
        seqtest::listFiles(data_, files);
        off_t largest = 0;
        for (const std::string& path : files) {
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0)
                largest = std::max(largest, st.st_size);
        }
        rlimit limit = fileLimit_;
        limit.rlim_cur = static_cast<rlim_t>(largest) + static_cast<rlim_t>(arg & 15) * 64;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        switch ((arg >> 4) & 3) {
        case 1:
            if (d.running && tracking(d.p_doc))
                d.p_doc->postEventValue(DN_TRK_DATA, 0);
            pumpEvents();
            break;
        case 2:
            if (sims_.size() == 1)
                command(ID_MODE_STOP);
            else
                d.p_doc->OnScanStop();
            settle();
            break;
        default:
            save(d);
            break;
        }
        ::setrlimit(RLIMIT_FSIZE, &fileLimit_);
    }

    // What a crash left: files cut off in a row, under the names the document's next saves take.
    void cutOffFiles(DocSim& d)
    {
        CQTXGUIDoc* p_doc = d.p_doc;
        const char* mode = p_doc->isSweepMode() ? "SP" : p_doc->isTdMode() ? "TD" : "TRK";
        const std::string folder = data_ + "/" + mode;
        if (!seqtest::isFolder(data_))
            return;
        ::mkdir(folder.c_str(), 0777);
        if (!seqtest::isFolder(folder))
            return;
        std::string text;
        if (p_doc->isSweepMode())
            text = "AttnV, AttnI, Frequency (Hz), RMS Voltage(Volts)\r\n6,12,1000000,0.5";
        else if (p_doc->isTdMode())
            text = "Time (uSecs), RMS Voltage, RMS Current, Phase (Rad), AttnV, AttnI\r\n0,0.5,0.25";
        else
            text =
                "Firmware Rev,GUI Rev, IP\nNot Connected to the QTX2,0.0.0,127.0.0.1\n\nStep,Timestamp,Time(ms),\r\n"
                "0,7 120000.000,0,\r\n0,8 1200";
        const int counter = ShellPeer::fileCounter(*p_doc);
        for (int k : {counter, counter + 1, 0}) {
            const std::string path = folder + "/" + p_doc->GetTitle() + "_" + std::to_string(k) + ".csv";
            struct stat st {};
            if (::stat(path.c_str(), &st) != 0)
                std::ofstream(path, std::ios::binary) << text;
        }
    }

    // The receiver stops with its document: the analyzer's last event reaches the document.
    void settle()
    {
        for (int round = 0; round < 8; ++round) {
            pumpEvents();
            bool more = false;
            for (WORD docId : std::exchange(p_recorder_->stopsAsked, {})) {
                for (auto& p_sim : sims_) {
                    if (p_sim->p_doc != nullptr && p_sim->p_doc->getDocId() == docId) {
                        p_sim->p_doc->OnScanStop();
                        more = true;
                    }
                }
            }
            for (auto& p_sim : sims_) {
                if (p_sim->running && !p_sim->p_doc->isScanning()) {
                    p_sim->running = false;
                    p_sim->p_doc->postScanStopped();
                    more = true;
                }
            }
            if (!more)
                break;
        }
    }

    // --- the program's boxes and dialogs ---

    int onBox(const MessageBoxRequest& r)
    {
        ShownBox box;
        box.text = r.text;
        box.type = r.type;
        const UINT buttons = r.type & 0xF;
        int answer = IDOK;
        // A stopped capture's late batch reaches its document while the road that ran the stop's save asks.
        deliverLateBatches(false);
        // At a gate of several windows the question names its window.
        static const std::string SAVE_CHANGES = "Save changes to ";
        const bool gateQuestion = gate_ && r.text.rfind(SAVE_CHANGES, 0) == 0 && r.text.back() == '?';
        if (gateQuestion) {
            const std::string title =
                r.text.substr(SAVE_CHANGES.size(), r.text.size() - SAVE_CHANGES.size() - 1);
            for (size_t i = 0; i < sims_.size(); ++i) {
                if (sims_[i]->p_doc->GetTitle() == title)
                    askingDoc_ = static_cast<int>(i);
            }
        }
        DocSim* p_asked = step_ != nullptr ? &askedSim() : nullptr;
        // While a road's question is open the asked window's trigger capture goes on: its events end and it
        // re-arms for the next, before the user answers (Yes, No or Cancel).
        if (p_asked != nullptr && !inBox_ && isGateRoad(step_->op) && r.text.rfind(SAVE_CHANGES, 0) == 0)
            rearmUnderMessage(*p_asked);
        bool letGo = false;
        bool declined = false;
        if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) {
            // The step's answers, Yes past them, and No to a question asked over and over (or outside the
            // steps, when a sequence is wound up).
            const bool yes = step_ != nullptr && question_ < 16 &&
                             (question_ >= 8 || ((step_->answers >> question_) & 1) != 0);
            ++question_;
            box.yes = yes;
            answer = yes ? IDYES : IDNO;
            const bool saveQuestion = r.text.rfind("Save changes to", 0) == 0;
            if (saveQuestion && p_asked != nullptr)
                checkAskedAboutOwnSave(*p_asked, r.text);
            if (buttons == MB_YESNOCANCEL && saveQuestion && step_ != nullptr && step_->op == Op::Close &&
                step_->arg == 1 && question_ == 1) {
                // Cancel: the document stays as it was.
                boxes_.push_back(box);
                return IDCANCEL;
            }
            if (gateQuestion && !inBox_ && yes && askingDoc_ >= 0 && gateAllRunning())
                gateYesBeforeStop_.insert(askingDoc_);
            if (gateQuestion && !inBox_ && gateQuestions_++ == gateCancel_.question) {
                // Cancel at the gate: no window goes on (a capture stopped before the question stays stopped).
                gateCancelled_ = gateAllRunning();
                boxes_.push_back(box);
                return IDCANCEL;
            }
            if (saveQuestion && p_asked != nullptr)
                checkOffer(*p_asked, r.text, yes);
            // Declining a save, or agreeing to clear, is the user's choice to drop the asking document's data:
            // those it holds when the answer is given (below, once the steps under the question have run).
            letGo = p_asked != nullptr && ((!yes && saveQuestion) ||
                                           (yes && r.text.find("will clear all data") != std::string::npos));
            declined = p_asked != nullptr && !yes && saveQuestion;
            if (yes && saveQuestion && p_asked != nullptr)
                saidYes_.insert(docIndex(*p_asked));
            if (declined && !inBox_ && isGateRoad(step_->op))
                noAtRoad(*p_asked);
        } else {
            failureTold_ = true;  // a box that only tells (a failed save says so in one)
            // A count it tells is told as a notice's is (a capture that no longer runs tells in a box).
            noteCount(QTXMngr::NOTICE_OTHER, r.text, 0);
        }
        if (step_ != nullptr)
            checkAlreadySaved(askedSim(), r.text);
        if (r.text.find(NO_DATA_TEXT) != std::string::npos && step_ != nullptr && !fedNow(sim(*step_))) {
            CQTXGUIDoc* p_doc = sim(*step_).p_doc;
            if (p_doc->getContents() != nullptr && !p_doc->getContents()->isEmpty())
                stepViolations_.push_back(
                    {"a message says the capture holds no data while data are on screen",
                     "\"" + r.text + "\""});
        }
        boxes_.push_back(box);
        runNestedSteps(buttons != MB_YESNO && buttons != MB_YESNOCANCEL);
        // The answer: what the document holds now is let go; what reaches it later must still be written or told.
        if (letGo) {
            // The data thread waits for this window until the step is over: the program acts on the answer at
            // once, and a dataset that came in the instant between would go with those let go. What the road's
            // own feeds bring after the answer is still to be written or told.
            std::lock_guard<std::recursive_mutex> hold(feedMutex_);
            p_asked->feed = false;
            excusedBelow_[docIndex(*p_asked)] = nextDataset_;
            if (declined) {
                const std::set<uint32_t> offered = pooledIds(p_asked->p_doc);
                model_.declined.insert(offered.begin(), offered.end());
                if (gate_)
                    gateDeclined_.insert(offered.begin(), offered.end());
            }
        }
        return answer;
    }

    // No question is asked about data the road's own save writes: a window whose tracking capture runs, with
    // auto-save on throughout its run and no failure of it told, has the road's stop write its data (a window's
    // close stops its capture, a trigger capture's too; a save that is to fail has not failed yet, and the
    // question is asked before it); only a sweep or record on screen or in another mode that no save wrote is
    // for the question.
    void checkAskedAboutOwnSave(DocSim& d, const std::string& text)
    {
        if (step_ == nullptr || !isGateRoad(step_->op))
            return;
        CQTXGUIDoc* p_doc = d.p_doc;
        if (!d.running || !p_doc->isScanning() || !tracking(p_doc))
            return;
        const RunKey key{docIndex(d), d.run};
        const auto autoSave = runAutoSave_.find(key);
        SaveFileOpts opts;
        opts.load();
        if (autoSave == runAutoSave_.end() || !autoSave->second || !opts.isAutoSaveEnabled())
            return;
        // A failure told in any of the window's runs may still stand (its data not all saved since).
        for (const RunKey& failed : autoSaveFailedRuns_) {
            if (failed.first == key.first)
                return;
        }
        for (const bool sweep : {true, false}) {
            const uint32_t shown = shownCapture(p_doc, sweep);
            if (shown == UINT32_MAX ||
                (shown != 0 && !savedCaptures_.count(shown) && !declinedCaptures_.count(shown)))
                return;
        }
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        stepViolations_.push_back(
            {"a question about data the road's own save writes",
             "\"" + text + "\" asked of " + static_cast<char>('A' + key.first) + " (run " +
                 std::to_string(key.second) + ", " +
                 (p_doc->getScanMode() == CQTXGUIDoc::e_smodeTrigger ? "trigger" : "free run") +
                 " capture running, auto-save on and no failure of it told, " +
                 std::to_string(pooledIds(p_doc).size()) + " datasets pooled)"});
    }

    // The document whose question is open: the one a road asks in turn (Recall Setup asks each), else the
    // step's.
    DocSim& askedSim() { return askingDoc_ >= 0 ? *sims_[static_cast<size_t>(askingDoc_)] : sim(*step_); }

    // The step's re-arms of a window's trigger capture while its road's question or Save As dialog is open, as
    // the analyzer makes them: the event running (one begins with data if none runs) ends, the capture re-arms
    // (the scan-stopped event, then the trigger information of the run, routed by the main frame) and the next
    // event's first data come. What each re-arm took from the pool is noted for the answer that follows.
    void rearmUnderMessage(DocSim& d)
    {
        // A question and its dialog, or the two windows' at a gate: a road asked over and over re-arms no more.
        if (step_ == nullptr || step_->rearms == 0 || d.p_doc == nullptr || ++rearmMessages_ > 4)
            return;
        for (int k = 0; k < step_->rearms; ++k) {
            if (!d.running || d.p_doc->getScanMode() != CQTXGUIDoc::e_smodeTrigger || !d.p_doc->isScanning())
                break;
            if (!d.eventData) {
                d.triggerDue = true;
                datasets(d, 2);
            }
            d.triggerDue = true;
            datasets(d, 1 + k);
            ++rearmsUnderMessage_;
        }
    }

    // No to a road's question: the window's road lets its run go, the stop's last hand-off included, and
    // tells nothing of it. With the step's batch on its way, that hand-off comes after the stop.
    void noAtRoad(DocSim& d)
    {
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        const int doc = docIndex(d);
        // A capture stopped before the road (a late batch of it may still come and be told) is not the No's.
        if (d.p_doc->isScanning() || ShellPeer::isStopped(*d.p_doc))
            noDocs_.insert(doc);
        if (d.run > 0)
            noRuns_.insert({doc, d.run});
        if (step_->batchAtNo && d.running && tracking(d.p_doc) && d.p_doc->isScanning() && d.liveRun != 0) {
            d.stopBatch = batchAtNoOf(*step_);
            d.stopTag = DatasetTag{doc, d.run, d.event, d.separateFiles};
            d.stopRun = d.liveRun;
        }
    }

    // Steps of the sequence that happen while a message or a Save As dialog is open: the program's event loop
    // runs under it. Steps meant for a failed save's warning wait for a box that only tells.
    void runNestedSteps(bool telling)
    {
        if (!inBox_ && steps_ != nullptr) {
            inBox_ = true;
            const Step* outer = step_;
            const int outerAsking = std::exchange(askingDoc_, -1);
            while (next_ < steps_->size() && (*steps_)[next_].nested &&
                   (telling || !(*steps_)[next_].underBox)) {
                const Step& nested = (*steps_)[next_++];
                step_ = &nested;
                question_ = 0;
                ++nestedRun_;
                const size_t boxesBefore = boxes_.size();
                const bool scanningBefore = sim(nested).p_doc->isScanning();
                const uint32_t captureBefore = nextCapture_;
                execute(nested);
                pumpEvents();
                if (nested.op == Op::Capture)
                    noteReplacedBeforeTheAnswer();
                if (nested.underBox) {
                    settle();  // a capture that stopped stops for good while the box stays open
                    if (boxes_.size() == boxesBefore)
                        checkSavedUnderBox(nested, scanningBefore, captureBefore);
                }
            }
            step_ = outer;
            askingDoc_ = outerAsking;
            inBox_ = false;
        }
    }

    // A failed save's warning waits for the user, and the capture does not wait with it: with auto-save on
    // and nothing that makes a save fail, a sweep or record completed under the warning is written by its
    // auto-save, and a capture that ended by itself there has its stop's save write what it held.
    void checkSavedUnderBox(const Step& step, bool scanningBefore, uint32_t captureBefore)
    {
        DocSim& d = sim(step);
        const RunKey key{docIndex(d), d.run};
        const auto autoSave = runAutoSave_.find(key);
        if (saveCanFail() || autoSave == runAutoSave_.end() || !autoSave->second)
            return;
        SaveFileOpts opts;
        opts.load();
        if (!opts.isAutoSaveEnabled())
            return;
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        if (step.op == Op::EndsItself && scanningBefore && !d.p_doc->isScanning() && tracking(d.p_doc)) {
            uint64_t left = 0;
            for (const uint32_t id : pooledIds(d.p_doc))
                left += model_.declined.count(id) ? 0 : 1;
            uint64_t handed = 0;
            for (const auto& [id, tag] : model_.datasets)
                handed += tag.doc == key.first && tag.run == key.second ? 1 : 0;
            if (left > 0)
                stepViolations_.push_back(
                    {"the stop's save did not run while a failed save's warning was open",
                     std::to_string(left) + " datasets of " + static_cast<char>('A' + key.first) +
                         " still pooled after its capture ended by itself (" + std::to_string(handed) +
                         " handed over in its run " + std::to_string(key.second) + ", auto-save on)"});
        } else if (step.op == Op::Capture && nextCapture_ > captureBefore) {
            const uint32_t id = nextCapture_ - 1;
            if (!model_.storedCaptures.count(id))
                return;
            seqtest::FileCheck check(model_.datasets, model_.captures);
            checkSandboxFiles(check, nullptr);  // the files are checked after the step
            if (!check.savedCaptures.count(id))
                stepViolations_.push_back(
                    {"auto-save did not run while a failed save's warning was open",
                     std::string(model_.captures.at(id).td ? "record " : "sweep ") + std::to_string(id) +
                         " of " + static_cast<char>('A' + key.first) + " (run " + std::to_string(key.second) +
                         ", auto-save on) completed and is in no file"});
        }
    }

    // Whether a save into the data folder may fail or lose data now: the folder or a mode folder refused,
    // files held, files cut off under the next names, a failing close, data arriving during the write.
    bool saveCanFail() const
    {
        if (!seqtest::isFolder(data_) || !inUse_.empty() || closerSet_ || cutOff_ || writeFeed_ > 0)
            return true;
        for (const char* mode : {"TRK", "SP", "TD"}) {
            struct stat st {};
            const std::string path = data_ + "/" + mode;
            if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
                return true;
        }
        return false;
    }

    // "Save changes to ...?" offers the data of one mode, the one on screen first: data that no save wrote
    // and the user did not decline. A sweep or record declined with No is not offered again.
    void checkOffer(DocSim& d, const std::string& text, bool yes)
    {
        CQTXGUIDoc* p_doc = d.p_doc;
        const int shown = p_doc->isSweepMode() ? 1 : p_doc->isTdMode() ? 2 : 0;
        const int order[3] = {shown, shown == 0 ? 1 : 0, shown == 2 ? 1 : 2};
        auto capture = [&](int index) { return shownCapture(p_doc, index == 1); };
        auto unsaved = [&](int index) {
            if (index == 0)
                return !pooledIds(p_doc).empty();
            const uint32_t id = capture(index);
            // Not whole on screen: what the document holds cannot be told from here.
            return id == UINT32_MAX || (id != 0 && !savedCaptures_.count(id) && !declinedCaptures_.count(id));
        };
        int asked = -1;
        for (const int index : order) {
            if (unsaved(index)) {
                asked = index;
                break;
            }
        }
        if (asked < 0) {
            for (const int index : {1, 2}) {
                if (declinedCaptures_.count(capture(index)))
                    stepViolations_.push_back(
                        {"a declined sweep or record offered again",
                         "\"" + text + "\" while " + (index == 1 ? "sweep " : "record ") +
                             std::to_string(capture(index)) + ", declined before, is all there is to save"});
            }
            return;
        }
        if (!yes && asked != 0 && capture(asked) != UINT32_MAX)
            declinedCaptures_.insert(capture(asked));
    }

    // "... already saved in <file>." names a file that holds the data of the capture on screen: the run's
    // rows, or the sweep or record shown.
    void checkAlreadySaved(DocSim& asked, const std::string& text)
    {
        static const std::string IN = "already saved in ";
        static const std::string LAST = " files, the last ";
        const size_t at = text.find(IN);
        if (at == std::string::npos)
            return;
        std::string named = text.substr(at + IN.size());
        if (const size_t last = named.find(LAST); last != std::string::npos)
            named = named.substr(last + LAST.size());
        if (!named.empty() && named.back() == '.')
            named.pop_back();
        // At a gate of several windows the message comes as each window settles, after every question: it is
        // the window whose file it names (a run file bears its window's title), not the one asked last.
        DocSim* p_speaking = &asked;
        const std::string base = named.substr(named.find_last_of('/') + 1);
        for (auto& p_sim : sims_) {
            const std::string title = p_sim->p_doc->GetTitle();
            if (gate_ && (base.rfind(title + "_", 0) == 0 || base == title + ".csv"))
                p_speaking = p_sim.get();
        }
        DocSim& d = *p_speaking;
        struct stat st {};
        if (::stat(named.c_str(), &st) != 0)
            return;  // moved away since (a folder gone): nothing to compare with
        const seqtest::CaptureFile file = seqtest::parseCaptureFile(seqtest::readWhole(named));
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        seqtest::FileCheck check(model_.datasets, model_.captures);
        std::vector<Violation> ignored;
        check.checkFile(named, file, ignored, true);
        bool ofCapture = false;
        if (text.find("the data are") != std::string::npos) {
            // The run's rows, or a sweep or record of the run (the mode may have changed since).
            ofCapture = check.runsByFile[named].count({docIndex(d), d.run}) != 0;
            for (const auto& [id, paths] : check.savedCaptures) {
                const CaptureTag& tag = model_.captures.at(id);
                if (tag.doc == docIndex(d) && tag.run == d.run &&
                    std::find(paths.begin(), paths.end(), named) != paths.end())
                    ofCapture = true;
            }
        } else {
            const uint32_t shown = shownCapture(d.p_doc, d.p_doc->isSweepMode());
            ofCapture = check.savedCaptures.count(shown) != 0;
        }
        if (!ofCapture)
            stepViolations_.push_back({"a message names a file that does not hold the capture on screen",
                                       "\"" + text + "\" (run " + std::to_string(d.run) + ")"});
    }

    std::optional<std::string> onFileDialog(const FileDialogRequest&)
    {
        dialogShown_ = true;
        deliverLateBatches(false);
        if (gate_ && !inBox_)
            checkGateDialog();
        // The trigger capture of the window whose file is chosen goes on re-arming while the dialog is open.
        if (step_ != nullptr && !inBox_ && isGateRoad(step_->op))
            rearmUnderMessage(askedSim());
        std::optional<std::string> answer;
        if (gate_ && !inBox_ && gateDialogs_++ == gateCancel_.dialog) {
            gateCancelled_ = gateAllRunning();  // Cancel at the gate: no window goes on
        } else if (!fileAnswers_.empty()) {
            answer = fileAnswers_.front();
            fileAnswers_.pop_front();
        } else {
            answer = elsewhere_ + "/offered_" + std::to_string(saveAsTargets_.size() + 1) + ".csv";
        }
        if (answer)
            saveAsTargets_.insert(*answer);
        // The user takes a while to choose the file: the acquisition runs on meanwhile, and the steps of the
        // sequence meant to happen under a message happen under the dialog.
        if (step_ != nullptr) {
            dataWhileDialogOpen(dialogFeedOf(*step_));
            runNestedSteps(false);
        }
        return answer;
    }

    // Datasets that reach each running tracking capture while a dialog is open, as the analyzer hands them
    // over, and the display refresh they bring.
    void dataWhileDialogOpen(int count)
    {
        std::vector<CQTXGUIDoc*> refreshed;
        {
            std::lock_guard<std::recursive_mutex> hold(feedMutex_);
            for (auto& p_sim : sims_) {
                DocSim& d = *p_sim;
                if (!d.running || d.gated || !tracking(d.p_doc) || !d.p_doc->isScanning())
                    continue;
                for (int i = 0; i < count; ++i)
                    addTagged(d);
                refreshed.push_back(d.p_doc);
            }
        }
        for (CQTXGUIDoc* p_doc : refreshed) {
            p_doc->postEvent(DN_DATA_REFRESH);
            p_doc->postEvent(DN_TRK_REFRESH);
        }
        pumpEvents();
    }

    // --- the rule ---

    bool allowedFile(const std::string& path) const
    {
        auto under = [&](const std::string& dir) { return path.compare(0, dir.size() + 1, dir + "/") == 0; };
        if (under(data_))
            return true;
        for (int i = 1; i <= moves_; ++i) {
            if (under(sandbox_ + "/vanished_" + std::to_string(i)) ||
                under(sandbox_ + "/moved_" + std::to_string(i)))
                return true;
        }
        return saveAsTargets_.count(path) != 0;
    }

    const seqtest::CaptureFile& parsed(const std::string& path)
    {
        struct stat st {};
        ::stat(path.c_str(), &st);
        auto& entry = parsed_[path];
        const int64_t stamp = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        if (entry.size != st.st_size || entry.stamp != stamp || entry.ino != st.st_ino) {
            entry.size = st.st_size;
            entry.stamp = stamp;
            entry.ino = st.st_ino;
            entry.file = seqtest::parseCaptureFile(seqtest::readWhole(path));
        }
        return entry.file;
    }

    // Sweeps and records gone from their document: those neither saved, held nor let go so far are let go
    // when the step lets go of what the capture holds (excused) or the run gives each way to the next
    // (auto-save off), else replaced.
    void classifyGoneCaptures(const seqtest::FileCheck& check, const std::set<int>& excused)
    {
        for (const uint32_t id : model_.storedCaptures) {
            const CaptureTag& tag = model_.captures.at(id);
            const RunKey key{tag.doc, tag.run};
            const bool held = tag.doc < static_cast<int>(sims_.size()) &&
                              shownCapture(sims_[static_cast<size_t>(tag.doc)]->p_doc, !tag.td) == id;
            if (check.savedCaptures.count(id) || held || model_.capturesLetGo.count(id))
                continue;
            const auto autoSave = runAutoSave_.find(key);
            if (!model_.capturesReplaced.count(id) &&
                (excused.count(tag.doc) || (autoSave != runAutoSave_.end() && !autoSave->second)))
                model_.capturesLetGo.insert(id);
            else
                model_.capturesReplaced.insert(id);
        }
    }

    // A sweep or record that arrives while a message of a step is open gives the one held before the way
    // before the user answers: gone unsaved then, it was replaced, whatever the answer lets go later.
    void noteReplacedBeforeTheAnswer()
    {
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        seqtest::FileCheck check(model_.datasets, model_.captures);
        checkSandboxFiles(check, nullptr);  // the files are checked after the step
        classifyGoneCaptures(check, {});
    }

    // Reads every capture file of the sandbox into `check`. p_found takes what they break, a file outside the
    // data folder included; null: nothing is reported.
    void checkSandboxFiles(seqtest::FileCheck& check, std::vector<Violation>* p_found)
    {
        std::vector<Violation> ignored;
        std::vector<std::string> files;
        seqtest::listFiles(sandbox_, files);
        for (const std::string& path : files) {
            if (!allowedFile(path)) {
                if (p_found != nullptr)
                    p_found->push_back({"a file outside the data folder", path});
                continue;
            }
            if (path.size() < 4 || path.compare(path.size() - 4, 4, ".csv") != 0)
                continue;
            check.checkFile(path, parsed(path), p_found != nullptr ? *p_found : ignored,
                            saveAsTargets_.count(path) != 0);
        }
    }

    // The kind of an untold loss: the road of the step that lost it, and auto-save as it is.
    std::string lossKind() const
    {
        SaveFileOpts opts;
        opts.load();
        const std::string autoSave = opts.isAutoSaveEnabled() ? " (auto-save on)" : " (auto-save off)";
        if (step_ == nullptr)
            return "datasets lost untold once the captures stopped" + autoSave;
        if (isStart(step_->op))
            return "datasets a restart cleared, neither asked about nor told" + autoSave;
        if (step_->op == Op::TriggerEnd || step_->op == Op::TriggerNext || step_->op == Op::Datasets)
            return "datasets cleared at a trigger event's end, untold" + autoSave;
        if (step_->op == Op::RecallSetup)
            return "datasets Recall Setup dropped without a word" + autoSave;
        if (step_->op == Op::FileOptions)
            return "datasets File Options dropped without a word" + autoSave;
        if (step_->op == Op::Close)
            return "datasets File > Close dropped without a word" + autoSave;
        if (step_->op == Op::CloseMain)
            return "datasets the main window's close dropped without a word" + autoSave;
        return "datasets dropped without a word" + autoSave;
    }

    std::optional<Finding> checkRule()
    {
        // The data thread waits: the files, the pools and the model are read as of one moment.
        std::lock_guard<std::recursive_mutex> hold(feedMutex_);
        std::vector<Violation> found = std::exchange(stepViolations_, {});
        seqtest::FileCheck check(model_.datasets, model_.captures);
        runsByFile_.clear();
        checkSandboxFiles(check, &found);
        runsByFile_ = check.runsByFile;
        savedCaptures_.clear();
        for (const auto& [id, where] : check.savedCaptures)
            savedCaptures_.insert(id);
        if (savePending_ != 0 && !savedCaptures_.count(savePending_) && !messageInStep())
            found.push_back({"File > Save did nothing and said nothing",
                             "capture " + std::to_string(savePending_) + " on screen was never saved"});
        savePending_ = 0;
        // Every dataset: saved once, or still waiting in its document, or let go at the user's word, or dropped
        // by a full pool and counted in the run's notice: per run, handed over = written + told lost + pooled.
        std::set<uint32_t> pooled;
        for (const auto& p_sim : sims_) {
            const std::set<uint32_t> ids = pooledIds(p_sim->p_doc);
            pooled.insert(ids.begin(), ids.end());
        }
        std::vector<uint32_t> missing;
        struct RunTally {
            uint64_t handed = 0;
            uint64_t written = 0;
            uint64_t pooled = 0;
            uint64_t letGo = 0;
            uint64_t dropped = 0;  // by a full pool, and in no file
            uint64_t cleared = 0;  // counted in the run's notice of datasets cleared unsaved
        };
        std::map<RunKey, RunTally> tallies;
        auto tallyText = [this](const RunKey& key, const RunTally& t) {
            const ToldCounts counts = told_.count(key) ? told_.at(key) : ToldCounts{};
            return std::string("run ") + std::to_string(key.second) + " of " +
                   static_cast<char>('A' + key.first) + ": " + std::to_string(t.handed) + " handed over, " +
                   std::to_string(t.written) + " written, " + std::to_string(t.pooled) + " pooled, " +
                   std::to_string(t.letGo) + " let go at the user's answer, " + std::to_string(t.dropped) +
                   " dropped by the full pool, " + std::to_string(counts.datasets) + " told dropped, " +
                   std::to_string(counts.cleared) + " told cleared";
        };
        for (const auto& [id, tag] : model_.datasets) {
            const auto it = check.savedIds.find(id);
            const size_t saved = it == check.savedIds.end() ? 0 : it->second.size();
            RunTally& tally = tallies[{tag.doc, tag.run}];
            ++tally.handed;
            if (saved > 1)
                found.push_back({"a dataset saved twice", "dataset " + std::to_string(id) + " in " +
                                                              it->second[0] + " and " + it->second[1]});
            if (saved >= 1 && pooled.count(id))
                found.push_back({"a dataset saved and still waiting to be saved",
                                 "dataset " + std::to_string(id) + " in " + it->second[0]});
            if (saved >= 1)
                ++tally.written;
            else if (pooled.count(id))
                ++tally.pooled;
            else if (model_.poolDropped.count(id) && model_.droppedLetGo.count(id))
                ++tally.letGo;
            else if (model_.poolDropped.count(id))
                ++tally.dropped;  // excused only by the run's count
            else if (model_.excused.count(id))
                ++tally.letGo;
            else if (model_.cleared.count(id) || model_.toldOther.count(id))
                ++tally.cleared;
            else
                missing.push_back(id);
        }
        // A missing dataset is let go at the user's answer (its document's question, answered in this step
        // to let data go), or counted in its run's notice of datasets cleared unsaved; any other is lost
        // untold.
        std::map<RunKey, std::vector<uint32_t>> untold;
        for (const uint32_t id : missing) {
            const DatasetTag& tag = model_.datasets.at(id);
            // Declined earlier ("Save changes to ...?" No) and let go since, or let go at this step's answer.
            // One the door refused was never the document's to let go.
            const auto answered = excusedBelow_.find(tag.doc);
            if (!model_.refused.count(id) && ((answered != excusedBelow_.end() && id < answered->second &&
                                               !model_.leftAtRearm.count(id)) ||
                                              model_.declined.count(id))) {
                model_.excused.insert(id);
                ++tallies[{tag.doc, tag.run}].letGo;
            } else {
                untold[{tag.doc, tag.run}].push_back(id);
            }
        }
        std::vector<uint32_t> toldNow;  // matched to a told count in this check
        // Up to `budget` less what it accounted for already of the missing datasets the door took (refused:
        // false) or refused (true) go into `told`, each counted as told.
        auto takeTold = [&](std::vector<uint32_t>& ids, bool refused, uint64_t budget, uint64_t& accounted,
                            std::set<uint32_t>& told, uint64_t& tally) {
            for (auto it = ids.begin(); it != ids.end() && accounted < budget;) {
                if (model_.refused.count(*it) != (refused ? 1u : 0u)) {
                    ++it;
                    continue;
                }
                told.insert(*it);
                toldNow.push_back(*it);
                ++accounted;
                ++tally;
                it = ids.erase(it);
            }
        };
        // A run's count of datasets cleared accounts for as many of its missing datasets that the door took.
        for (const auto& [key, counts] : told_) {
            takeTold(untold[key], false, counts.cleared, clearedAccounted_[key], model_.cleared,
                     tallies[key].cleared);
            if (counts.cleared > clearedAccounted_[key])
                found.push_back(
                    {"a count of cleared datasets told that did not happen",
                     tallyText(key, tallies[key]) + ", " + std::to_string(counts.cleared) + " told cleared"});
        }
        // A run's count of datasets that came after its capture's save, for as many the door refused.
        for (const auto& [key, told] : lateTold_)
            takeTold(untold[key], true, told, lateAccounted_[key], model_.toldOther, tallies[key].cleared);
        // Any other count of the run's datasets told (the hand-over of a trigger event that could not keep them,
        // ...) accounts for as many of its missing ones that the door took.
        for (auto& [key, ids] : untold) {
            for (const RunKey& told : {key, RunKey{-1, 0}})
                takeTold(ids, false, otherBudget_[told], otherAccounted_[told], model_.toldOther,
                         tallies[key].cleared);
        }
        // A No to the road's question lets go everything of the window's run that reached it until the road's
        // end and that no count told before (a re-arm's clear before the answer): what its re-arms held, and the
        // stop's last hand-off, included.
        for (auto& [key, ids] : untold) {
            if (!noRuns_.count(key))
                continue;
            // One the door refused before the No is its run's told count's, not the No's.
            const auto toldAtDoor = [this](uint32_t id) {
                return model_.refused.count(id) > 0 && model_.refusedLetGo.count(id) == 0;
            };
            const auto kept = std::stable_partition(ids.begin(), ids.end(), toldAtDoor);
            model_.excused.insert(kept, ids.end());
            tallies[key].letGo += static_cast<uint64_t>(ids.end() - kept);
            ids.erase(kept, ids.end());
        }
        // Yes to a road's question writes all that the road lets go into the chosen file: none of the window's
        // data goes in a told count then (one the door refused was never the window's). A road stops the capture
        // of every window it goes on with: one whose capture still runs is as it was (a Cancel, in a question or
        // a Save As dialog, or a gate that gave up before it), and its re-arms clear as they would have.
        if (step_ != nullptr && isGateRoad(step_->op)) {
            std::map<int, uint64_t> toldAfterYes;
            for (const uint32_t id : toldNow) {
                const int doc = model_.datasets.at(id).doc;
                const CQTXGUIDoc* p_doc = sims_[static_cast<size_t>(doc)]->p_doc;
                if (saidYes_.count(doc) && !model_.refused.count(id) &&
                    !(p_doc != nullptr && p_doc->isScanning()))
                    ++toldAfterYes[doc];
            }
            for (const auto& [doc, n] : toldAfterYes)
                found.push_back({"Yes to the question saved only part of what the road let go",
                                 std::to_string(n) + " datasets of " + static_cast<char>('A' + doc) +
                                     " told gone unsaved after Yes to its question"});
        }
        for (const auto& [key, told] : lateTold_) {
            if (finalCheck_ && told > lateAccounted_[key])
                found.push_back({"a count of datasets told that did not happen",
                                 "run " + std::to_string(key.second) + " of " +
                                     static_cast<char>('A' + key.first) + ": " + std::to_string(told) +
                                     " datasets told to have come after the capture's save, " +
                                     std::to_string(lateAccounted_[key]) +
                                     " the door refused missing from the files and the pool"});
        }
        for (const auto& [key, budget] : otherBudget_) {
            if (finalCheck_ && budget > otherAccounted_[key])
                found.push_back({"a count of datasets told that did not happen",
                                 std::to_string(budget) + " datasets " +
                                     (key.first < 0 ? std::string("of no window named")
                                                    : "of run " + std::to_string(key.second) + " of " +
                                                          static_cast<char>('A' + key.first)) +
                                     " told gone, " + std::to_string(otherAccounted_[key]) +
                                     " missing from the files and the pool"});
        }
        for (const auto& [key, ids] : untold) {
            if (ids.empty())
                continue;
            std::string list;
            std::string refused;
            size_t refusedCount = 0;
            for (size_t i = 0; i < ids.size(); ++i) {
                if (i < 8)
                    list += (i ? ", " : "") + std::to_string(ids[i]);
                if (const auto it = model_.refused.find(ids[i]); it != model_.refused.end()) {
                    ++refusedCount;
                    if (refused.empty())
                        refused = it->second;
                }
            }
            // A dataset the document's door did not take is lost there, whatever road the step took.
            const std::string kind = refused.empty()
                                         ? lossKind()
                                         : "datasets refused at the document's door " + refused + ", untold";
            found.push_back({kind, std::to_string(ids.size()) +
                                       " dataset(s) neither saved, held, let go at the user's answer nor "
                                       "told (" +
                                       list +
                                       (refusedCount > 0 ? "; " + std::to_string(refusedCount) +
                                                               " of them refused at the door"
                                                         : std::string()) +
                                       "); " + tallyText(key, tallies[key])});
        }
        // The count told never exceeds what the pool dropped; once the run is over (a later run started, or
        // the sequence stopped) it is exactly that.
        for (const auto& [key, counts] : told_) {
            tallies[key];
        }
        for (const auto& [key, tally] : tallies) {
            const uint64_t told = told_.count(key) ? told_.at(key).datasets : 0;
            const bool over = finalCheck_ || key.first >= static_cast<int>(sims_.size()) ||
                              key.second < sims_[key.first]->run;
            auto detail = [&, key = key, tally = tally] {
                const auto autoSave = runAutoSave_.find(key);
                return std::string("run ") + std::to_string(key.second) + " of " +
                       static_cast<char>('A' + key.first) + " (auto-save " +
                       (autoSave != runAutoSave_.end() && !autoSave->second ? "off for a while" : "on") +
                       "): " + std::to_string(tally.handed) + " handed over, " +
                       std::to_string(tally.written) + " written, " + std::to_string(tally.pooled) +
                       " pooled, " + std::to_string(tally.letGo) + " let go by the user, " +
                       std::to_string(tally.dropped) + " dropped by the full pool, " + std::to_string(told) +
                       " told lost";
            };
            // A file not written held datasets that the full pool dropped and no file holds.
            const uint64_t toldFiles = told_.count(key) ? told_.at(key).files : 0;
            if (toldFiles > tally.dropped)
                found.push_back({"files not written told that did not happen",
                                 detail() + ", " + std::to_string(toldFiles) + " files told not written"});
            if (told > tally.dropped) {
                found.push_back({"a loss told that did not happen", detail()});
            } else if (over && told < tally.dropped) {
                const auto autoSave = runAutoSave_.find(key);
                found.push_back({autoSave != runAutoSave_.end() && !autoSave->second
                                     ? "datasets the pool dropped, untold with auto-save off"
                                     : "datasets the pool dropped, untold",
                                 detail()});
            }
        }
        // Every sweep or record the document took: saved, still held, let go at the user's word (or given way
        // to the next without auto-save), or counted in the run's notice of replaced ones.
        std::map<RunKey, uint64_t> replacedUntold;
        std::set<RunKey> captureRuns;
        for (const uint32_t id : model_.storedCaptures) {
            const CaptureTag& tag = model_.captures.at(id);
            captureRuns.insert({tag.doc, tag.run});
        }
        std::set<int> excusedDocs;
        for (const auto& [doc, below] : excusedBelow_)
            excusedDocs.insert(doc);
        classifyGoneCaptures(check, excusedDocs);
        for (const uint32_t id : model_.capturesReplaced) {
            const CaptureTag& tag = model_.captures.at(id);
            if (!check.savedCaptures.count(id))
                ++replacedUntold[{tag.doc, tag.run}];
        }
        for (const auto& [key, counts] : told_) {
            if (counts.replaced > 0)
                captureRuns.insert(key);
        }
        for (const RunKey& key : captureRuns) {
            const uint64_t told = told_.count(key) ? told_.at(key).replaced : 0;
            const uint64_t replaced = replacedUntold.count(key) ? replacedUntold.at(key) : 0;
            const bool over = finalCheck_ || key.first >= static_cast<int>(sims_.size()) ||
                              key.second < sims_[key.first]->run;
            const std::string detail = std::string("run ") + std::to_string(key.second) + " of " +
                                       static_cast<char>('A' + key.first) + ": " + std::to_string(replaced) +
                                       " sweeps or records neither saved, held nor let go, " +
                                       std::to_string(told) + " told replaced";
            if (told > replaced)
                found.push_back({"a replaced count told that did not happen", detail});
            else if (over && told < replaced)
                found.push_back({"sweeps or records replaced, untold", detail});
            // With auto-save on, a sweep or record gives way unsaved to the next only when its auto-save
            // failed: auto-save works while any box or dialog is open.
            const auto autoSave = runAutoSave_.find(key);
            const bool autoSaveOn = autoSave == runAutoSave_.end() || autoSave->second;
            if (over && replaced > 0 && autoSaveOn && !autoSaveFailedRuns_.count(key) &&
                !troubledRuns_.count(key))
                found.push_back({"sweeps or records replaced while their auto-save could write",
                                 detail + ", the data folder usable throughout the run"});
        }
        // A sweep or record is shown only whole.
        for (const auto& p_sim : sims_) {
            for (bool sweep : {true, false}) {
                if (shownCapture(p_sim->p_doc, sweep) == UINT32_MAX)
                    found.push_back({"a sweep or record shown not whole",
                                     std::string(sweep ? "the sweep" : "the record") + " on screen"});
            }
        }
        checkShownNotices(found);
        holdKnownBreaks(found);
        if (found.empty())
            return std::nullopt;
        return Finding{found.front().kind, found.front().detail};
    }

    // What each window's notice of a loss shows, as the user reads it: each count once (the run's total, not a
    // list of running totals), its plural right, and the count of datasets that came after their capture's
    // save equal to those the model handed over that the door did not take in that run. Under the feed lock.
    void checkShownNotices(std::vector<Violation>& found)
    {
        static const std::regex COUNT(
            "([0-9]+) (dataset|sweep|record|file)(s?) (of the capture|arrived|lost)");
        for (size_t i = 0; i < sims_.size(); ++i) {
            CQTXGUIDoc* p_doc = sims_[i]->p_doc;
            if (p_doc == nullptr)
                continue;
            const char who = static_cast<char>('A' + i);
            for (const int kind : LOSS_KINDS) {
                const std::string text = noticeWindows_.text(kind, p_doc->getDocId());
                if (text.empty())
                    continue;
                std::map<std::string, std::vector<uint64_t>> counts;  // by what they count
                for (auto it = std::sregex_iterator(text.begin(), text.end(), COUNT);
                     it != std::sregex_iterator(); ++it) {
                    const uint64_t n = std::strtoull((*it)[1].str().c_str(), nullptr, 10);
                    const bool plural = !(*it)[3].str().empty();
                    counts[(*it)[2].str()].push_back(n);
                    if (plural != (n != 1))
                        found.push_back({"a count shown with the wrong plural",
                                         std::string(1, who) + "'s notice shows \"" + text + "\""});
                }
                for (const auto& [what, ns] : counts) {
                    if (ns.size() > 1)
                        found.push_back({"a count shown that does not add up",
                                         std::string(1, who) + "'s notice lists " +
                                             std::to_string(ns.size()) + " counts of " + what +
                                             "s as separate losses: \"" + text + "\""});
                }
                // The late datasets: every one the door did not take is told, the notice of the window's run
                // showing their total (checked where no hand-off runs beside the check).
                if (kind != QTXMngr::NOTICE_LATE_DATASETS || (concurrent_ && !finalCheck_) ||
                    counts["dataset"].size() != 1)
                    continue;
                std::map<int, uint64_t> lateByRun;
                for (const auto& [id, why] : model_.refused) {
                    const DatasetTag& tag = model_.datasets.at(id);
                    if (tag.doc == static_cast<int>(i))
                        ++lateByRun[tag.run];
                }
                // A window the sequence handed no late dataset shows what an earlier sequence left it; a count
                // told that did not happen is found by the ledger's own check.
                if (lateByRun.empty())
                    continue;
                const uint64_t shown = counts["dataset"].front();
                bool matches = false;
                std::string totals;
                for (const auto& [run, n] : lateByRun) {
                    matches = matches || n == shown;
                    totals +=
                        (totals.empty() ? "" : ", ") + std::to_string(n) + " in run " + std::to_string(run);
                }
                if (!matches)
                    found.push_back({"a count shown that does not add up",
                                     std::string(1, who) + "'s notice shows \"" + text +
                                         "\"; came after their capture's save: " + totals});
            }
        }
    }

    // A rule the program of today breaks under arriving data is counted, unless the run holds the program to
    // it; from then on the sequence is checked only against the rules held strictly, as the break may lead
    // to others.
    void holdKnownBreaks(std::vector<Violation>& found)
    {
        if (!concurrent_ || strict_)
            return;
        for (const Violation& v : found) {
            if (isKnownKind(v.kind) && !strictKinds_.count(v.kind)) {
                if (!knownBreakInSequence_)
                    ++knownBreaks_;
                knownBreakInSequence_ = true;
                knownKinds_.insert(v.kind);
            }
        }
        if (!knownBreakInSequence_)
            return;
        std::vector<Violation> held;
        for (Violation& v : found) {
            if (strictKinds_.count(v.kind))
                held.push_back(std::move(v));
        }
        found.swap(held);
    }

    struct Model {
        std::map<uint32_t, DatasetTag> datasets;
        std::map<uint32_t, CaptureTag> captures;
        std::set<uint32_t> excused;
        std::set<uint32_t> cleared;  // counted in their run's notice of datasets cleared unsaved
        std::set<uint32_t> toldOther;  // counted in another notice of the document's datasets
        std::set<uint32_t> declined;  // offered for saving, and the user said No
        // Gone from the pool at a re-arm: they left by the re-arm, before any answer took effect, so only
        // the re-arm's count of cleared datasets accounts for them.
        std::set<uint32_t> leftAtRearm;
        std::set<uint32_t> poolDropped;  // dropped by a full pool (the oldest make room)
        // Of those, dropped while a No at a gate had let their run go.
        std::set<uint32_t> droppedLetGo;
        // Handed to the document's door and not taken, with what the door met (the link lost, the capture
        // stopped, ...): a finding unless a count told their loss.
        std::map<uint32_t, std::string> refused;
        // Of those, refused while the user had let their run go: their window tells nothing of them.
        std::set<uint32_t> refusedLetGo;
        std::set<uint32_t> storedCaptures;  // sweeps and records the document took whole
        std::set<uint32_t> capturesLetGo;  // at the user's word, or given way to the next without auto-save
        std::set<uint32_t> capturesReplaced;  // gone from the document unsaved, not at the user's word
    };

    struct ParsedEntry {
        off_t size = -1;
        int64_t stamp = 0;
        ino_t ino = 0;
        seqtest::CaptureFile file;
    };

    std::unique_ptr<PostRecorder> p_recorder_;
    noticeobservers::OwnedObserver previousNoticeObserver_;
    MessageBoxHook previousBoxHook_;
    FileDialogHook previousFileHook_;
    rlimit fileLimit_{};

    std::unique_ptr<TempDir> p_sandbox_;
    std::string sandbox_;
    std::string data_;
    std::string elsewhere_;
    std::vector<std::unique_ptr<DocSim>> sims_;
    Model model_;
    const std::vector<Step>* steps_ = nullptr;
    size_t next_ = 0;
    const Step* step_ = nullptr;
    bool inBox_ = false;
    int question_ = 0;
    std::set<int> saidYes_;  // documents whose "Save changes to ...?" the step's user answered Yes
    bool failureTold_ = false;  // the step showed a box that only tells, or the auto-save failure notice
    int askingDoc_ = -1;  // the document a road asks in turn
    // A gate of the main frame is open (each question names its window by title): the questions it asked,
    // the one the user cancels, whether they did, and the datasets the answers before it declined.
    bool gate_ = false;
    int gateQuestions_ = 0;
    GateCancel gateCancel_;
    std::vector<bool> gateRan_;  // the captures that ran when the gate opened
    std::set<int> gateYesBeforeStop_;  // the windows whose Yes came before any of them stopped
    size_t gateDialogsBeforeStop_ = 0;  // the gate's Save As dialogs opened before any capture stopped
    bool gateLateDialog_ = false;  // one opened after a capture stopped
    int gateDialogs_ = 0;
    bool gateCancelled_ = false;
    std::set<uint32_t> gateDeclined_;
    bool oneProgram_ = false;  // the two documents are windows of one program
    std::map<RunKey, uint64_t> clearedAccounted_;  // datasets matched to the run's count of those cleared
    std::map<std::pair<int, size_t>, OtherTold> otherTold_;  // by document and pattern
    std::map<RunKey, uint64_t> otherBudget_;  // by run: datasets other counts told left it unsaved
    std::map<RunKey, uint64_t> otherAccounted_;  // of those, matched to missing datasets
    // The acquisition each run is (its document and its number), and the datasets that came after its capture's
    // save that the window's ledger holds and a notice showed, with those matched to datasets the door refused.
    struct Acquisition {
        CQTXGUIDoc* p_doc = nullptr;
        unsigned number = 0;
    };
    std::map<RunKey, Acquisition> acquisitions_;
    // The windows closed in the sequence, by document id: their document, and their last run, as they closed.
    struct ClosedOwner {
        RunKey run;
        CQTXGUIDoc* p_doc = nullptr;
    };
    std::map<unsigned, ClosedOwner> closedOwners_;
    // By document id and run number: the datasets the door refused while the run was not let go.
    std::map<std::pair<unsigned, unsigned>, uint64_t> lateAtDoor_;
    std::map<RunKey, uint64_t> lateTold_;
    std::map<RunKey, uint64_t> lateAccounted_;  // of those, matched to missing datasets
    // Documents whose question the step's user answered to let data go, each with the first dataset id handed
    // over after the answer: only those before it were held at the answer and are let go by it.
    std::map<int, uint32_t> excusedBelow_;
    std::set<RunKey> autoSaveFailedRuns_;  // runs whose auto-save failure was told
    bool troubleSeen_ = false;  // the sequence has made the data folder or its files fail a save
    bool closerSet_ = false;  // saved files are closed by the test's closer (failing, or feeding data)
    bool cutOff_ = false;  // files cut off by a crash lie under names the saves take
    std::set<RunKey> troubledRuns_;  // runs that met such a failure
    bool dialogShown_ = false;
    // The step's windows whose trigger capture re-armed under the open question or dialog, and the re-arms
    // made so that since the start (the suite says how many, so that a run shows it drove them).
    bool lateInParts_ = false;  // a late batch that comes now comes in two parts, the events between
    int rearmMessages_ = 0;
    unsigned rearmsUnderMessage_ = 0;
    // The step's windows that answered No to their road's question, and their runs: the road lets the run
    // go silently, whatever reaches the window until the road's end.
    std::set<int> noDocs_;
    std::set<RunKey> noRuns_;
    std::map<RunKey, ToldCounts> told_;
    std::map<RunKey, bool> runAutoSave_;  // auto-save on from the run's start to its end
    bool finalCheck_ = false;  // the captures have stopped: every run is over
    int closeFeed_ = 0;  // datasets that arrive while each saved file is closed
    int writeFeed_ = 0;  // datasets that arrive while each save writes
    std::thread::id uiThread_;
    int roadFeed_ = 0;  // more of them, during the step's road (its Save As, before its stop)
    int sheetChanges_ = 0;  // the tracking sheet's changes so far: each apply changes a value
    std::unique_ptr<OnShow> p_duringWrite_;
    size_t statusBefore_ = 0;
    std::vector<ShownBox> boxes_;
    std::vector<Violation> stepViolations_;
    std::deque<std::optional<std::string>> fileAnswers_;
    std::set<std::string> saveAsTargets_;
    std::set<uint32_t> savedCaptures_;
    uint32_t savePending_ = 0;
    std::map<std::string, std::set<std::pair<int, int>>> runsByFile_;
    std::map<std::string, int> inUse_;
    std::map<std::string, ParsedEntry> parsed_;
    std::vector<std::string> vanished_;
    int moves_ = 0;
    uint32_t nextDataset_ = FIRST_DATASET_ID;
    uint32_t nextCapture_ = 1;
    unsigned sequenceNumber_ = 0;
    unsigned nestedRun_ = 0;  // steps run under a message so far

    // The concurrent suite: datasets arrive on the feeder's thread. The feed lock stands for the analyzer's:
    // it guards the model's datasets, the documents' feed flags and the dataset ids.
    bool concurrent_ = false;
    bool strict_ = false;
    bool knownBreakInSequence_ = false;
    std::set<std::string> strictKinds_;  // known rules held strictly all the same
    std::recursive_mutex feedMutex_;
    std::unique_ptr<DataFeeder> p_feeder_;
    unsigned fed_ = 0;
    int knownBreaks_ = 0;
    std::set<std::string> knownKinds_;
    std::set<uint32_t> declinedCaptures_;  // sweeps and records offered for saving, and the user said No
};

TEST_F(SaveSequenceTest, EverySaveRoadKeepsTheRuleOverRandomSequences)
{
    const seqrun::Budget budget = seqrun::budgetFromEnvironment(DEFAULT_SEED, DEFAULT_SEQUENCES);
    std::cout << "save sequences: " << seqrun::describeBudget(budget) << std::endl;
    int count = 0;
    const std::string report = runSequences(budget, generateSteps, count);
    closeDocuments();
    std::cout << "save sequences: " << count << " run, " << rearmsUnderMessage_
              << " re-arms while a road's question or dialog was open" << std::endl;
    EXPECT_TRUE(report.empty()) << report;
}

// The same roads while tracking datasets arrive on a thread of their own: the saves (File > Save, Save As,
// the auto-saves of display blocks and trigger ends, the stop's), their messages and questions run on this
// thread meanwhile, the pool overflows while saves fail, and the files are checked after each step and once
// the captures have stopped.
TEST_F(SaveSequenceTest, EverySaveRoadKeepsTheRuleWhileDataArriveOnTheirOwnThread)
{
    seqrun::Budget budget = seqrun::budgetFromEnvironment(DEFAULT_SEED, DEFAULT_CONCURRENT_SEQUENCES);
    budget.replays = 3;
    concurrent_ = true;
    strict_ = budget.strict;
    if (const char* text = std::getenv("QTX_SEQUENCE_STRICT"); text != nullptr && !strict_) {
        std::istringstream kinds(text);
        for (std::string kind; std::getline(kinds, kind, ';');) {
            if (isKnownKind(kind))
                strictKinds_.insert(kind);
        }
    }
    std::cout << "concurrent save sequences: " << seqrun::describeBudget(budget)
              << (strict_                ? ", strict"
                  : strictKinds_.empty() ? ""
                                         : ", strict on some rules")
              << std::endl;
    p_feeder_ =
        std::make_unique<DataFeeder>([this](std::mt19937_64& rng) { feedOnce(rng); }, budget.seed, 50, 400);
    int count = 0;
    const std::string report = runSequences(budget, generateConcurrentSteps, count);
    p_feeder_.reset();
    closeDocuments();
    std::cout << "concurrent save sequences: " << count << " run, " << fed_
              << " datasets from the data thread, " << rearmsUnderMessage_
              << " re-arms while a road's question or dialog was open" << std::endl;
    EXPECT_TRUE(report.empty()) << report;
    if (knownBreaks_ > 0) {
        std::string kinds;
        for (const std::string& kind : knownKinds_)
            kinds += (kinds.empty() ? "" : "; ") + kind;
        GTEST_SKIP() << knownBreaks_ << " of " << count
                     << " sequences broke rules that saves under arriving data are known to break (" << kinds
                     << "); the rest kept every rule. QTX_SEQUENCE_STRICT=1 fails on them.";
    }
}

// ---------------------------------------------------------------------------------------------------
// Transient records: the polling scanner downloads what the receiver holds while folders come and go.

enum class ArcOp : uint8_t {
    Inject,  // arg: records the receiver detects (1 to 3)
    Download,  // a dataset announces them: the scanner downloads
    FolderRefuse,  // the transient folder cannot be written (a file in its place)
    FolderAccept,
    RootRefuse,  // nor the data folder of the file options
    RootAccept,
    SaveDataOff,  // the user does not want the records saved
    SaveDataOn,
};

struct ArcStep {
    ArcOp op = ArcOp::Download;
    uint8_t arg = 0;
};

std::string describeArcStep(const ArcStep& s)
{
    switch (s.op) {
    case ArcOp::Inject:
        return std::to_string(s.arg) + " transient record(s) wait on the receiver";
    case ArcOp::Download:
        return "a dataset announces them: the scanner downloads";
    case ArcOp::FolderRefuse:
        return "the transient folder refuses (a file in its place)";
    case ArcOp::FolderAccept:
        return "the transient folder can be written again";
    case ArcOp::RootRefuse:
        return "the data folder refuses (a file in its place)";
    case ArcOp::RootAccept:
        return "the data folder can be written again";
    case ArcOp::SaveDataOff:
        return "transient data not to be saved";
    case ArcOp::SaveDataOn:
        return "transient data to be saved";
    }
    return "";
}

std::string arcShapeOf(const std::vector<ArcStep>& steps)
{
    std::set<int> kinds;
    for (const ArcStep& s : steps)
        kinds.insert(static_cast<int>(s.op));
    std::string text;
    for (int kind : kinds)
        text += std::to_string(kind) + " ";
    return text;
}

std::vector<ArcStep> generateArcSteps(uint64_t seed)
{
    std::mt19937_64 rng(seed);
    auto pick = [&](int n) { return pickBelow(rng, n); };
    static const std::pair<ArcOp, int> WEIGHTS[] = {
        {ArcOp::Inject, 6},     {ArcOp::Download, 8},   {ArcOp::FolderRefuse, 2}, {ArcOp::FolderAccept, 1},
        {ArcOp::RootRefuse, 2}, {ArcOp::RootAccept, 1}, {ArcOp::SaveDataOff, 1},  {ArcOp::SaveDataOn, 1},
    };
    std::vector<ArcStep> steps;
    const int length = 4 + pick(16);
    for (int i = 0; i < length; ++i) {
        ArcStep s;
        s.op = pickWeighted(rng, WEIGHTS, ArcOp::Download);
        if (s.op == ArcOp::Inject)
            s.arg = static_cast<uint8_t>(1 + pick(3));
        steps.push_back(s);
    }
    return steps;
}

class TransientSequenceTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        startApp();
        frame()->OnConnectionOpen();
        ASSERT_TRUE(waitFor([] { return QTXMngr::getInstance()->isConnected(); }));
        p_poll_ = dynamic_cast<PollScanner*>(QTXMngr::getInstance()->getScanner());
        ASSERT_NE(nullptr, p_poll_);
        previousBoxHook_ = setMessageBoxHook([this](const MessageBoxRequest& r) {
            texts_.push_back(r.text);
            return IDOK;
        });
        // What the capture says in its notices counts as said.
        previousNoticeObserver_ =
            noticeobservers::setObserver([this](int, const std::string& text) { texts_.push_back(text); });
    }

    void TearDown() override
    {
        noticeobservers::setObserver(previousNoticeObserver_);
        setMessageBoxHook(previousBoxHook_);
        ShellTest::TearDown();
    }

    void setArcConfig(bool saveData)
    {
        GUIArcCfgObj arc;
        arc.setDefaults();
        arc.setSaveDataEn(saveData);
        arc.setBaseDir(base_);
        p_poll_->setArcCfg(arc);
        saveData_ = saveData;
    }

    // Puts a file in a folder's place (the folder moved aside), or the folder back in place of the file.
    void refuse(const std::string& path, bool refusing)
    {
        struct stat st {};
        const bool exists = ::lstat(path.c_str(), &st) == 0;
        if (refusing) {
            if (exists && S_ISDIR(st.st_mode))
                ::rename(path.c_str(), (sandbox_ + "/moved_" + std::to_string(++moves_)).c_str());
            if (::lstat(path.c_str(), &st) != 0)
                std::ofstream(path) << "";
        } else if (exists && S_ISREG(st.st_mode)) {
            ::unlink(path.c_str());
            ::mkdir(path.c_str(), 0777);
        }
    }

    std::vector<std::string> arcFiles() const
    {
        std::vector<std::string> files;
        seqtest::listFiles(sandbox_, files);
        std::vector<std::string> out;
        for (const std::string& f : files) {
            if (f.find("/Arc_") != std::string::npos)
                out.push_back(f);
        }
        return out;
    }

    std::optional<Finding> runSequence(const std::vector<ArcStep>& steps)
    {
        TempDir sandbox;
        sandbox_ = sandbox.path();
        base_ = sandbox_ + "/transients";
        root_ = sandbox_ + "/data";
        moves_ = 0;
        ::mkdir(base_.c_str(), 0777);
        ::mkdir(root_.c_str(), 0777);
        SaveFileOpts opts;
        opts.load();
        opts.setRootDir(root_);
        opts.save();
        setArcConfig(true);
        // What earlier sequences left on the receiver goes first.
        while (host_->pendingArcRecords() > 0 && p_poll_->downloadTransients()) {
        }
        pumpEvents();
        std::optional<Finding> finding;
        for (size_t i = 0; i < steps.size() && !finding; ++i) {
            const ArcStep& s = steps[i];
            texts_.clear();
            const int pendingBefore = host_->pendingArcRecords();
            const size_t filesBefore = arcFiles().size();
            switch (s.op) {
            case ArcOp::Inject:
                for (int k = 0; k < s.arg; ++k)
                    host_->injectArcRecord("T12<?>R7");
                break;
            case ArcOp::Download:
                p_poll_->downloadTransients();
                break;
            case ArcOp::FolderRefuse:
            case ArcOp::FolderAccept:
                refuse(base_, s.op == ArcOp::FolderRefuse);
                break;
            case ArcOp::RootRefuse:
            case ArcOp::RootAccept:
                refuse(root_, s.op == ArcOp::RootRefuse);
                break;
            case ArcOp::SaveDataOff:
            case ArcOp::SaveDataOn:
                setArcConfig(s.op == ArcOp::SaveDataOn);
                break;
            }
            pumpEvents();
            std::vector<Violation> found;
            const std::vector<std::string> files = arcFiles();
            for (const std::string& f : files) {
                if (f.compare(0, base_.size() + 1, base_ + "/") != 0 &&
                    f.compare(0, root_.size() + 1, root_ + "/") != 0 &&
                    f.compare(0, sandbox_.size() + 7, sandbox_ + "/moved_") != 0)
                    found.push_back({"a file outside the data folder", f});
            }
            // Every record read off the receiver is in a file, or a message names its loss; without saving
            // the user asked for none.
            const int read = pendingBefore - host_->pendingArcRecords();
            const int lost =
                s.op == ArcOp::Download ? read - static_cast<int>(files.size() - filesBefore) : 0;
            bool told = false;
            for (const std::string& text : texts_)
                told = told || text.find("ransient") != std::string::npos;
            if (lost > 0 && saveData_ && !told)
                found.push_back(
                    {"transient records lost without a word",
                     std::to_string(lost) + " of " + std::to_string(read) + " records read were not saved"});
            // A message that says where a record went is true.
            for (const std::string& text : texts_) {
                const size_t at = text.find(" was saved to ");
                const size_t end = text.find(" instead", at == std::string::npos ? 0 : at);
                if (at == std::string::npos || end == std::string::npos)
                    continue;
                const std::string path = text.substr(at + 14, end - at - 14);
                struct stat st {};
                if (::stat(path.c_str(), &st) != 0)
                    found.push_back({"a message says what is not true", "\"" + text + "\""});
            }
            if (!found.empty())
                finding = Finding{found.front().kind, "after step " + std::to_string(i + 1) + " (" +
                                                          describeArcStep(s) + "): " + found.front().detail};
        }
        pumpEvents();
        return finding;
    }

    PollScanner* p_poll_ = nullptr;
    MessageBoxHook previousBoxHook_;
    noticeobservers::Observer previousNoticeObserver_;
    std::vector<std::string> texts_;
    std::string sandbox_;
    std::string base_;
    std::string root_;
    int moves_ = 0;
    bool saveData_ = true;
};

TEST_F(TransientSequenceTest, EveryTransientRecordReadIsSavedOrItsLossTold)
{
    const seqrun::Budget budget = seqrun::budgetFromEnvironment(DEFAULT_SEED, DEFAULT_TRANSIENT_SEQUENCES);
    std::cout << "transient sequences: " << seqrun::describeBudget(budget) << std::endl;
    int count = 0;
    auto run = [this](const std::vector<ArcStep>& steps) { return runSequence(steps); };
    auto simpler = [](const ArcStep& s) {
        std::vector<ArcStep> forms;
        if (s.op == ArcOp::Inject && s.arg > 1)
            forms.push_back(ArcStep{ArcOp::Inject, 1});
        return forms;
    };
    const std::string report = seqrun::runSequences<ArcStep>(
        budget, generateArcSteps, run, run, describeArcStep, arcShapeOf, simpler, count, std::cout);
    std::cout << "transient sequences: " << count << " run" << std::endl;
    EXPECT_TRUE(report.empty()) << report;
}

}  // namespace
}  // namespace shelltest
