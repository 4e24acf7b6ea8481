// What a capture window lost, counted in one place. Every loss of the window's data (cleared unsaved, dropped
// by the full pool, replaced before a save, arrived after its capture's save, not kept while an event was
// saved) is added here with the acquisition it belongs to, from any thread, and its notice is posted at once
// with the run's total of that kind: the notice window of a kind shows, for each run, its total once, so that
// the counts the user reads add up to what was lost whatever order they come in. Data the user let go (a No,
// Yes to a start that clears them) are no loss: from the user's word on, nothing more of that acquisition is
// told.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class LossLedger {
public:
    enum Kind {
        e_cleared,  // tracking datasets cleared unsaved, auto-save being off
        e_clearedUnwritten,  // tracking datasets cleared after their auto-save failed
        e_sweepsCleared,  // sweeps cleared unsaved, auto-save being off
        e_recordsCleared,  // time-domain records the same
        e_late,  // tracking datasets that came after their capture's save
        e_lateSweeps,  // sweeps completed after their capture's save
        e_lateRecords,  // time-domain records the same
        e_poolDropped,  // tracking datasets the full pool dropped before a save wrote them
        e_partsDropped,  // files not written: the pool had dropped every dataset of them
        e_sweepsReplaced,  // sweeps a later one replaced before a save wrote them
        e_recordsReplaced,  // time-domain records the same
        e_eventDatasets,  // datasets of the next trigger event that could not be kept aside
        e_kinds
    };

    // `owner`: the window's document id, which its notices carry.
    explicit LossLedger(unsigned owner) : owner_(owner) {}
    LossLedger(const LossLedger&) = delete;
    LossLedger& operator=(const LossLedger&) = delete;

    // `count` more of `kind` lost by acquisition `run`: its notice tells the run's new total. Nothing when the
    // user has let the run's data go. Any thread.
    void add(Kind kind, unsigned run, uint64_t count);
    // The user let acquisition `run`'s data go: what it loses from now on is not told (0, no acquisition:
    // nothing).
    void letGo(unsigned run);
    bool isLetGo(unsigned run) const;
    // The user's word is taken back before anything was let go (another window's Cancel at a gate of several
    // windows): what the run lost meanwhile is told now, and what it loses from now on is told again.
    void takeBack(unsigned run);
    // A start took number `run` (numbers come round again over the program's life): what the ledger kept of an
    // earlier run of that number, its let-go mark included, is over, and the new run's losses are its own.
    void runStarts(unsigned run);
    // A new run starts in the window: what the notices said of earlier runs is over (a notice still waiting to
    // be shown is still shown: it is news), and they tell only what comes from now on. Every kind but what came
    // late counts again from nothing; that still adds to its own capture's total.
    void newRun();

    // The text of `count` of the kind, its plural right.
    static std::string text(Kind kind, uint64_t count);
    // The notice kind (QTXMngr) that tells a loss kind.
    static int noticeOf(Kind kind);

private:
    // The notice of the loss kind's notice kind: every run told since the last new run, each with its totals.
    std::string compose(int notice) const;

    unsigned owner_;
    mutable std::mutex lock_;
    std::map<std::pair<int, unsigned>, uint64_t> totals_;  // (kind, run) -> total
    std::set<unsigned> letGo_;
    // What let-go runs lost, untold unless the user's word is taken back: (kind, run) -> count.
    std::map<std::pair<int, unsigned>, uint64_t> untold_;
    // Per notice kind, the runs it tells, in the order they first lost something since the last new run.
    std::map<int, std::vector<unsigned>> told_;
};
