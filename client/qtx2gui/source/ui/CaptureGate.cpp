#include "qtx2gui/source/ui/CaptureGate.h"

#include <algorithm>

#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/source/ui/CaptureSaver.h"
#include "qtx2gui/source/ui/LossLedger.h"
#include "qtx2gui/source/ui/SaveSnapshot.h"

namespace {

// The contents indexes (SaveSnapshot::indexOf).
constexpr int TRACKING = 0;
constexpr int SWEEP = 1;
constexpr int TD = 2;

bool holds(const std::vector<int>& indexes, int index)
{
    return std::find(indexes.begin(), indexes.end(), index) != indexes.end();
}

}  // namespace

CaptureGate::CaptureGate(Window& window, CaptureSaver& saver, LossLedger& ledger)
    : win_(window), saver_(saver), ledger_(ledger)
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

bool CaptureGate::autoSaves() const
{
    SaveFileOpts own;
    return optionsOf(own).isAutoSaveEnabled();
}

void CaptureGate::roadStops()
{
    if (road_.open && road_.answer == Answer::no && road_.declinesRun)
        letGo({}, true);
}

void CaptureGate::decline(unsigned which, Stop stop)
{
    const std::vector<int> asked = unsavedIn(which, stopSaves(stop));
    road_.answer = Answer::no;
    road_.declinesRun = holds(asked, SaveSnapshot::indexOf(win_.gateMode()));
}

void CaptureGate::declineNow(unsigned which, Stop stop)
{
    decline(which, stop);
    if (!road_.declinesRun || ledger_.isLetGo(win_.gateRun()))
        return;
    letGo({}, true);
    road_.letGoAtAnswer = win_.gateRun();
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
    return stop != Stop::none && win_.stopOwesSave();
}

std::vector<int> CaptureGate::unsavedIn(unsigned which, bool stopComing)
{
    const int shown = SaveSnapshot::indexOf(win_.gateMode());
    const int order[3] = {shown, shown == TRACKING ? SWEEP : TRACKING, shown == TD ? SWEEP : TD};
    std::vector<int> unsaved;
    for (const int index : order) {
        // A restart with new options lets the sweep or record on screen give way to the next, as a capture
        // that runs on does.
        if ((which & (1u << index)) == 0 || (win_.gateRestarting() && index == shown && index != TRACKING))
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
        AfxMessageBox("Save changes to " + win_.gateTitle() + "?", MB_YESNOCANCEL | MB_ICONEXCLAMATION);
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
        if (!win_.gateChooseFile(name, SaveSnapshot::modeOf(index, win_.gateMode())))
            return false;
        files[index] = name;
    }
    return true;
}

void CaptureGate::stopAtGate(unsigned which, Stop stop, Answer answer)
{
    // Whether the run goes is decided once, at the No: a road of one window decides it here, before its stop.
    if (answer == Answer::no && road_.answer != Answer::no)
        decline(which, stop);
    if (stop != Stop::now)
        return;
    if (win_.gateRunning())
        win_.gateStop();
    roadStops();
    // Stopped: the No's word stands, whatever another window's road does now.
    road_.letGoAtAnswer = 0;
    // The stop's save runs under the options the data were judged with.
    win_.gateSettleStop(opts_);
}

bool CaptureGate::settle(unsigned which, Stop stop, Answer answer, const ChosenFiles& files)
{
    if (answer == Answer::cancel)
        return false;
    const bool stopLater = stop == Stop::later && stopSaves(stop);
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
    if (answer == Answer::no) {
        // Everything the road lets go goes with the No: what came while other questions and dialogs were open
        // too. A road that stops later lets the run go with what its stop leaves, when it comes.
        letGo(unsaved, stop == Stop::now && holds(unsaved, TRACKING));
        unsaved.clear();
    }
    for (const int index : unsaved) {
        const int mode = SaveSnapshot::modeOf(index, win_.gateMode());
        const auto chosen = files.find(index);
        std::string name = chosen != files.end() ? chosen->second : std::string();
        if (name.empty()) {
            // Written meanwhile (an auto-save while the question was open): nothing of it is left to save.
            if (!saver_.hasDataToSave(index))
                continue;
            // Data that the stop's save was to write and did not: their file is chosen now, after the stop.
            if (!win_.gateChooseFile(name, mode))
                return false;
        }
        // Everything pooled once the stop has saved: what came while the dialog was open too, the events that
        // re-arms ended meanwhile included. A failed save said why; the data stay, the events held for the Yes
        // with them: the road goes no further, and only a re-arm after it clears them.
        if (!win_.gateWriteChosen(name, mode, UINT64_MAX, false)) {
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
    // Enter, ask, choose (Cancel leaves everything as it was), stop, settle.
    enterRoad();
    const Answer answer = ask(which, stop);
    ChosenFiles files;
    if (!chooseFiles(which, stop, answer, files)) {
        endRoad();
        return false;
    }
    stopAtGate(which, stop, answer);
    if (!settle(which, stop, answer, files)) {
        endRoad();
        return false;
    }
    return true;
}

bool CaptureGate::pass(const std::vector<CaptureGate*>& gates)
{
    // Either road stops every window's capture at the gate: the close ends it, and a recalled setup replaces
    // its options. What the windows' roads still do (the close's hand-off and leave, the recall) follows the
    // gate, which returns whether they go on.
    const Stop stop = Stop::now;
    const auto giveUp = [&gates] {
        for (CaptureGate* p_gate : gates)
            p_gate->giveUp();
        return false;
    };
    // Enter: every window's road, its file options read once.
    for (CaptureGate* p_gate : gates)
        p_gate->enterRoad();
    // Ask: every window once, before anything is chosen or stopped. A No decides at its answer that the run goes:
    // what the window loses while other windows' questions and file dialogs are open is the No's.
    std::vector<Answer> answers;
    for (CaptureGate* p_gate : gates) {
        answers.push_back(p_gate->ask(ALL_DATA, stop));
        if (answers.back() == Answer::cancel)
            return giveUp();
        if (answers.back() == Answer::no)
            p_gate->declineNow(ALL_DATA, stop);
    }
    // Choose: every file a Yes asks for, before anything stops.
    std::vector<ChosenFiles> files(gates.size());
    for (size_t i = 0; i < gates.size(); ++i) {
        if (!gates[i]->chooseFiles(ALL_DATA, stop, answers[i], files[i]))
            return giveUp();
    }
    // Stop and settle, window by window: its capture stops, its stop's save runs, and what that save left goes
    // where the answer chose.
    for (size_t i = 0; i < gates.size(); ++i) {
        gates[i]->stopAtGate(ALL_DATA, stop, answers[i]);
        if (!gates[i]->settle(ALL_DATA, stop, answers[i], files[i]))
            return giveUp();
    }
    return true;
}

bool CaptureGate::applyStops(int index)
{
    const bool ran = win_.gateRunning();
    if (ran)
        win_.gateStop();
    // A No to the data of the capture on screen lets its run go before the stop's save.
    roadStops();
    SaveFileOpts own;
    win_.gateSettleStop(optionsOf(own));
    const std::string name = road_.files[index];
    road_.files[index].clear();
    if (name.empty() && road_.answer == Answer::no) {
        // The No let go everything of the capture its apply stopped, its stop's last hand-off included.
        letGo({index}, index == TRACKING || index == SaveSnapshot::indexOf(win_.gateMode()));
    } else if (!name.empty() && saver_.hasDataToSave(index)) {
        win_.gateWriteChosen(name, SaveSnapshot::modeOf(index, win_.gateMode()), UINT64_MAX,
                             index == TRACKING);
    } else if (name.empty() && saver_.hasDataToSave(index) && !autoSaves()) {
        // The apply clears the display that showed them (a sweep or record its stop's wait completed too), and
        // no save will write them: told. With auto-save on, what a failed save left waits for the next save,
        // as its notice says.
        if (index == TRACKING) {
            dropPooled(UINT64_MAX, LossLedger::e_cleared);
        } else {
            saver_.dropUnsaved(index);
            ledger_.add(index == SWEEP ? LossLedger::e_sweepsCleared : LossLedger::e_recordsCleared,
                        win_.gateRun(), 1);
        }
    }
    // The apply's stop ended the road: nothing of it is held any more.
    road_.heldRearmEnd = 0;
    endRoad();
    return ran;
}

// ---------------------------------------------------------------------------------------------------
// What leaves

void CaptureGate::letGo(const std::vector<int>& indexes, bool run)
{
    for (const int index : indexes) {
        if (saver_.hasDataToSave(index))
            saver_.dropUnsaved(index);
    }
    if (!run)
        return;
    // What the full pool dropped before is a loss of its own, not the word's: told before the run is let go.
    saver_.letRunGo(win_.gateRun());
}

void CaptureGate::dropPooled(uint64_t end, LossLedger::Kind cause)
{
    ledger_.add(cause, win_.gateRun(), saver_.clearPooled(end));
}

void CaptureGate::rearm()
{
    // What the full pool dropped is told where datasets enter it (the release of the next event's) and before
    // a clear; the event cleared now is not one.
    if (autoSaves())
        return;
    // The ended events go without a save, as auto-save is off, told with their count; while a question of
    // a road holds them, they stay until its answer.
    if (road_.holding)
        road_.heldRearmEnd = win_.gatePoolEnd();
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
        win_.gateWriteChosen(chosen, SaveSnapshot::modeOf(TRACKING, win_.gateMode()), end - 1, true);
        return;
    }
    // Held only with auto-save off.
    dropPooled(end, LossLedger::e_cleared);
}

void CaptureGate::letPooledGo()
{
    if (road_.answer == Answer::no) {
        letGo({TRACKING}, false);
        return;
    }
    if (!saver_.hasDataToSave(TRACKING))
        return;
    SaveFileOpts own;
    const SaveFileOpts& opts = optionsOf(own);
    win_.gateAutoSave(opts);
    dropPooled(UINT64_MAX, opts.isAutoSaveEnabled() ? LossLedger::e_clearedUnwritten : LossLedger::e_cleared);
}

bool CaptureGate::confirmClear(int requestedMode, bool stopComing)
{
    // A start clears every mode's data: besides the start's own question, a hidden mode's data that no save
    // wrote are at stake, and so are the data on screen that auto-save was to write and could not (a failed
    // save): a restart that went on without a word would drop what the user was told would be saved.
    // After the start's stop, what its save left is asked about only when the start's question was not asked:
    // a Yes to clearing all data of the document covers it, and the same question is not put twice.
    if (requestedMode < 0 && road_.answer == Answer::yes)
        return true;
    bool ask = requestedMode >= 0 && win_.clearAsks(requestedMode);
    const int shown = SaveSnapshot::indexOf(win_.gateMode());
    for (const int index : unsavedIn(ALL_DATA, stopComing))
        ask = ask || index != shown || autoSaves();
    if (!ask)
        return true;
    if (AfxMessageBox(
            "Starting a new acquisition mode will clear all data from this document.\r\nDo you wish to "
            "continue?",
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // The Yes lets the data go once the start has stopped and settled, and only when it goes on.
    road_.answer = Answer::yes;
    return true;
}

void CaptureGate::startClears()
{
    // Let go at the user's word, with what came while the question was open and what the stop's save left:
    // nothing of it is written later under the new run's name. What that save wrote is not let go.
    if (road_.answer != Answer::yes)
        return;
    const std::vector<int> stake = unsavedIn(ALL_DATA, false);
    letGo(stake, holds(stake, TRACKING));
}
