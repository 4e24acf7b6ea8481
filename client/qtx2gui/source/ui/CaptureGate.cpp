#include "qtx2gui/source/ui/CaptureGate.h"

#include <algorithm>

#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/source/datasets/DocContents.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/CaptureSaver.h"
#include "qtx2gui/source/ui/LossLedger.h"
#include "qtx2gui/source/ui/SaveSnapshot.h"

namespace {

constexpr int TRACKING = CQTXGUIDoc::e_docStd;

}  // namespace

CaptureGate::CaptureGate(CQTXGUIDoc& doc, CaptureSaver& saver, LossLedger& ledger)
    : doc_(doc), saver_(saver), ledger_(ledger)
{}

// ---------------------------------------------------------------------------------------------------
// The road

void CaptureGate::enterRoad()
{
    // A new road ends the one before (a sheet whose pages refused after its question, say).
    endRoad();
    road_.open = true;
    road_.holding = true;
    opts_.load();
}

void CaptureGate::enterStart()
{
    enterRoad();
    // Its question is whether to clear: a re-arm meanwhile clears as it always does.
    road_.holding = false;
}

bool CaptureGate::saveAs(const std::function<bool()>& save)
{
    enterRoad();
    const bool wrote = save();
    // Written with the rest: nothing held is left to clear.
    if (wrote)
        road_.heldRearmEnd = 0;
    endRoad();
    return wrote;
}

const SaveFileOpts& CaptureGate::optionsOf(SaveFileOpts& own) const
{
    if (road_.open)
        return opts_;
    own.load();
    return own;
}

void CaptureGate::roadStops()
{
    if (!road_.open || road_.answer != Answer::no || !road_.declinesRun)
        return;
    // What the full pool dropped before is a loss of its own, not the No's: told before the run is let go.
    saver_.tellPoolLoss();
    ledger_.letGo(doc_.lastRun_);
}

void CaptureGate::decline(unsigned which, Stop stop)
{
    const std::vector<int> asked = unsavedIn(which, stopSaves(stop));
    road_.answer = Answer::no;
    road_.declinesRun =
        std::find(asked.begin(), asked.end(), SaveSnapshot::indexOf(doc_.scanMode_)) != asked.end();
}

void CaptureGate::declineNow(unsigned which, Stop stop)
{
    decline(which, stop);
    if (!road_.declinesRun || ledger_.isLetGo(doc_.lastRun_))
        return;
    // What the full pool dropped before the answer is a loss of its own, told before the run is let go.
    saver_.tellPoolLoss();
    ledger_.letGo(doc_.lastRun_);
    road_.letGoAtAnswer = doc_.lastRun_;
}

void CaptureGate::giveUp()
{
    // Nothing was let go: the capture runs on, and what it loses is told again.
    if (road_.letGoAtAnswer != 0)
        ledger_.takeBack(road_.letGoAtAnswer);
    endRoad();
}

void CaptureGate::endRoad()
{
    releaseHeldRearms();
    road_ = Road{};
}

bool CaptureGate::stopSaves(Stop stop) const
{
    return stop != Stop::none && doc_.stopOwesSave();
}

std::vector<int> CaptureGate::unsavedIn(unsigned which, bool stopComing)
{
    const int shown = SaveSnapshot::indexOf(doc_.scanMode_);
    const int order[3] = {shown, shown == TRACKING ? CQTXGUIDoc::e_docSweep : TRACKING,
                          shown == CQTXGUIDoc::e_docTd ? CQTXGUIDoc::e_docSweep : CQTXGUIDoc::e_docTd};
    std::vector<int> unsaved;
    for (const int index : order) {
        // A restart with new options lets the sweep or record on screen give way to the next, as a capture
        // that runs on does.
        if ((which & (1u << index)) == 0 || (doc_.restarting_ && index == shown && index != TRACKING))
            continue;
        if (saver_.hasDataToSave(index) && !saver_.savedByStop(index, stopComing, opts_))
            unsaved.push_back(index);
    }
    return unsaved;
}

CaptureGate::Answer CaptureGate::askSaveChanges()
{
    // One question, whatever comes in while it is open.
    const int answer =
        AfxMessageBox("Save changes to " + doc_.GetTitle() + "?", MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    return answer == IDCANCEL ? Answer::cancel : answer == IDYES ? Answer::yes : Answer::no;
}

CaptureGate::Answer CaptureGate::ask(unsigned which, Stop stop)
{
    return unsavedIn(which, stopSaves(stop)).empty() ? Answer::none : askSaveChanges();
}

bool CaptureGate::chooseFiles(unsigned which, Stop stop, Answer answer, ChosenFiles& files)
{
    if (answer == Answer::cancel)
        return false;
    if (answer != Answer::yes)
        return true;
    // Before anything stops: Cancel in a dialog leaves the capture running and its data as they were.
    for (const int index : unsavedIn(which, stopSaves(stop))) {
        std::string name;
        if (!doc_.chooseSaveFile(name, true, SaveSnapshot::modeOf(index, doc_.scanMode_)))
            return false;
        files[index] = name;
    }
    return true;
}

bool CaptureGate::settle(unsigned which, Stop stop, Answer answer, const ChosenFiles& files)
{
    if (answer == Answer::cancel)
        return false;
    const bool stopLater = stop == Stop::later && stopSaves(stop);
    if (answer == Answer::no && road_.answer != Answer::no)
        decline(which, stop);
    if (stop == Stop::now) {
        if (doc_.scanning_.load())
            doc_.OnScanStop();
        roadStops();
        // Stopped: the No's word stands, whatever another window's road does now.
        road_.letGoAtAnswer = 0;
        // The stop's save runs under the options the data were judged with.
        doc_.saveStoppedScan(&opts_);
    }
    std::vector<int> unsaved = unsavedIn(which, stopLater);
    if (unsaved.empty() && files.empty()) {
        road_.answer = answer;
        return true;
    }
    if (answer == Answer::none)
        answer = askSaveChanges();
    road_.answer = answer;
    if (answer == Answer::cancel)
        return false;
    // A file chosen for data that a save wrote meanwhile (the stop's, which had failed before, or an
    // auto-save while the dialog was open) is still told why it holds nothing.
    for (const auto& [index, name] : files) {
        if (std::find(unsaved.begin(), unsaved.end(), index) == unsaved.end())
            unsaved.push_back(index);
    }
    for (const int index : unsaved) {
        if (answer == Answer::no) {
            // Everything the road lets go goes with the No: what came while other questions and dialogs were
            // open too. A road that stops later lets go what its stop leaves when it comes.
            saver_.dropUnsaved(index);
            if (index == TRACKING && stop == Stop::now)
                ledger_.letGo(doc_.lastRun_);
            continue;
        }
        const int mode = SaveSnapshot::modeOf(index, doc_.scanMode_);
        const auto chosen = files.find(index);
        std::string name = chosen != files.end() ? chosen->second : std::string();
        if (name.empty()) {
            // Written meanwhile (an auto-save while the question was open): nothing of it is left to save.
            if (!saver_.hasDataToSave(index))
                continue;
            // Data that the stop's save was to write and did not: their file is chosen now, after the stop.
            if (!doc_.chooseSaveFile(name, true, mode))
                return false;
        }
        // Everything pooled once the stop has saved: what came while the dialog was open too, the events that
        // re-arms ended meanwhile included. A failed save said why; the data stay, the events held for the Yes
        // with them: the road goes no further, and only a re-arm after it clears them.
        if (!doc_.saveToChosen(name, true, mode, UINT64_MAX, false)) {
            road_.holding = false;
            road_.heldRearmEnd = 0;
            return false;
        }
        // The road stops the capture later (a sheet's apply): what comes until then goes into the same file.
        if (stop == Stop::later)
            road_.files[index] = name;
    }
    if (stop == Stop::now || !stopLater) {
        // Stopped and settled: nothing more of the road's data is held.
        road_.holding = false;
        road_.heldRearmEnd = 0;
    }
    return true;
}

bool CaptureGate::offer(unsigned which, Stop stop)
{
    enterRoad();
    const Answer answer = ask(which, stop);
    ChosenFiles files;
    if (!chooseFiles(which, stop, answer, files) || !settle(which, stop, answer, files)) {
        endRoad();
        return false;
    }
    return true;
}

bool CaptureGate::pass(const std::vector<CQTXGUIDoc*>& docs)
{
    // Either road stops every window's capture at the gate: the close ends it, and a recalled setup replaces
    // its options.
    const Stop stop = Stop::now;
    const auto giveUp = [&docs] {
        for (CQTXGUIDoc* p_doc : docs)
            p_doc->p_gate_->giveUp();
        return false;
    };
    for (CQTXGUIDoc* p_doc : docs)
        p_doc->p_gate_->enterRoad();
    std::vector<Answer> answers;
    for (CQTXGUIDoc* p_doc : docs) {
        answers.push_back(p_doc->p_gate_->ask(ALL_DATA, stop));
        if (answers.back() == Answer::cancel)
            return giveUp();
        // A No lets its run go at the answer: what the window loses while other windows' questions and file
        // dialogs are open is the No's.
        if (answers.back() == Answer::no)
            p_doc->p_gate_->declineNow(ALL_DATA, stop);
    }
    std::vector<ChosenFiles> files(docs.size());
    for (size_t i = 0; i < docs.size(); ++i) {
        if (!docs[i]->p_gate_->chooseFiles(ALL_DATA, stop, answers[i], files[i]))
            return giveUp();
    }
    for (size_t i = 0; i < docs.size(); ++i) {
        if (!docs[i]->p_gate_->settle(ALL_DATA, stop, answers[i], files[i]))
            return giveUp();
    }
    return true;
}

void CaptureGate::applyStopped(int index)
{
    const std::string name = road_.files[index];
    road_.files[index].clear();
    if (!name.empty()) {
        if (saver_.hasDataToSave(index))
            doc_.saveToChosen(name, true, SaveSnapshot::modeOf(index, doc_.scanMode_), UINT64_MAX,
                              index == TRACKING);
    } else if (index == TRACKING && road_.answer == Answer::no) {
        // The No let go everything of the capture its apply stopped, its stop's last hand-off included.
        if (saver_.hasDataToSave(TRACKING))
            saver_.dropUnsaved(TRACKING);
        ledger_.letGo(doc_.lastRun_);
    } else if (SaveFileOpts own;
               index == TRACKING && saver_.hasDataToSave(TRACKING) && !optionsOf(own).isAutoSaveEnabled()) {
        // The apply clears the display that showed them, and no save will write them. With auto-save on, what
        // a failed save left waits for the next save, as its notice says.
        dropPooled(UINT64_MAX, LossLedger::e_cleared);
    }
    // The apply's stop ended the road: nothing of it is held any more.
    road_.heldRearmEnd = 0;
    endRoad();
}

// ---------------------------------------------------------------------------------------------------
// What leaves without a question

uint64_t CaptureGate::pooledEnd() const
{
    uint64_t front = 0;
    int pooled = 0;
    doc_.getStdContents()->getPoolRange(front, pooled);
    return front + static_cast<uint64_t>(pooled);
}

void CaptureGate::dropPooled(uint64_t end, LossLedger::Kind cause)
{
    ledger_.add(cause, doc_.lastRun_, saver_.clearPooled(end));
}

void CaptureGate::rearm()
{
    // What the full pool dropped is told where datasets enter it (the release of the next event's) and before
    // a clear; the event cleared now is not one.
    SaveFileOpts own;
    if (optionsOf(own).isAutoSaveEnabled())
        return;
    // The ended events go without a save, as auto-save is off, told with their count; while a question of
    // a road holds them, they stay until its answer.
    if (road_.holding)
        road_.heldRearmEnd = pooledEnd();
    else
        dropPooled(UINT64_MAX, LossLedger::e_cleared);
}

void CaptureGate::releaseHeldRearms()
{
    const uint64_t end = road_.heldRearmEnd;
    road_.holding = false;
    road_.heldRearmEnd = 0;
    if (end == 0)
        return;
    // Held for a Yes whose road went no further (its apply failed after the answer): they go where the Yes
    // chose, as the Yes asked. A save that fails says why, and they stay pooled.
    const std::string& chosen = road_.files[TRACKING];
    if (road_.answer == Answer::yes && !chosen.empty()) {
        doc_.saveToChosen(chosen, true, SaveSnapshot::modeOf(TRACKING, doc_.scanMode_), end - 1, true);
        return;
    }
    // Held only with auto-save off.
    dropPooled(end, LossLedger::e_cleared);
}

void CaptureGate::letPooledGo()
{
    if (!saver_.hasDataToSave(TRACKING))
        return;
    if (road_.answer == Answer::no) {
        saver_.dropUnsaved(TRACKING);
        return;
    }
    SaveFileOpts own;
    const SaveFileOpts& opts = optionsOf(own);
    doc_.AutoSave(&opts);
    dropPooled(UINT64_MAX, opts.isAutoSaveEnabled() ? LossLedger::e_clearedUnwritten : LossLedger::e_cleared);
}

bool CaptureGate::confirmClear(int requestedMode, bool stopComing)
{
    DocContents* p_contents = doc_.getContents();
    const bool singleSweepAgain =
        doc_.isSweepMode() && requestedMode == CQTXGUIDoc::e_smodeSweep && !doc_.isContinuous();
    bool ask = requestedMode >= 0 && p_contents != nullptr && !p_contents->isEmpty() &&
               (requestedMode != doc_.scanMode_ || singleSweepAgain);
    if (!ask) {
        // A start clears every mode's data: a hidden mode's data that no save wrote are at stake, and so are
        // the data on screen that auto-save was to write and could not (a failed save): a restart that went
        // on without a word would drop what the user was told would be saved.
        const bool autoSave = opts_.isAutoSaveEnabled();
        const int shown = SaveSnapshot::indexOf(doc_.scanMode_);
        for (const int index : unsavedIn(ALL_DATA, stopComing))
            ask = ask || index != shown || autoSave;
    }
    if (!ask)
        return true;
    if (AfxMessageBox(
            "Starting a new acquisition mode will clear all data from this document.\r\nDo you wish to "
            "continue?",
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // Let go at the user's word, now: nothing of it is written later under the new run's name. What the
    // coming stop's save writes is not let go.
    for (const int index : unsavedIn(ALL_DATA, stopComing)) {
        saver_.dropUnsaved(index);
        if (index == TRACKING)
            ledger_.letGo(doc_.lastRun_);
    }
    return true;
}
