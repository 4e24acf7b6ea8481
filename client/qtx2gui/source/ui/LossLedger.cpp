/*
 * Keeps loss counts per kind and run, and turns them into notices. add() raises a total and posts
 * the whole notice text anew, composed from the runs told since the last newRun(); losses of
 * let-go runs are set aside instead, until takeBack() feeds them through add() or a start discards
 * them. Several kinds share one notice, and noticeOf() holds that mapping for posting, composing
 * and resetting alike. One mutex guards all the maps, and compose() expects its caller to hold it.
 */
#include "qtx2gui/source/ui/LossLedger.h"

#include <algorithm>
#include <iterator>

#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/datasets/StdDocContents.h"

namespace {

// Only 1 takes the singular: "1 sweep", but "0 sweeps" and "5 sweeps".
std::string counted(uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// What came after its capture's stop had been settled (its data saved, or left to a later save when auto-save
// is off or failed).
std::string arrivedLate(uint64_t count, const char* one, const char* many)
{
    return counted(count, one, many) +
           " arrived after the capture had ended (the QTX2 answered its last request late): " +
           (count == 1 ? "it was" : "they were") + " not kept.";
}

}  // namespace

std::string LossLedger::text(Kind kind, uint64_t count)
{
    const bool one = count == 1;
    // There is no default label, so a compiler that checks enum switches can point out a kind
    // added without a text. e_kinds is the number of kinds, not a loss, and gives an empty string.
    switch (kind) {
    case e_cleared:
        return counted(count, "dataset of the capture was", "datasets of the capture were") +
               " cleared unsaved: auto-save is off.";
    case e_clearedUnwritten:
        return counted(count, "dataset of the capture was", "datasets of the capture were") +
               " cleared unsaved: its auto-save had failed.";
    case e_sweepsCleared:
        return counted(count, "sweep of the capture was", "sweeps of the capture were") +
               " cleared unsaved: auto-save is off.";
    case e_recordsCleared:
        return counted(count, "record of the capture was", "records of the capture were") +
               " cleared unsaved: auto-save is off.";
    case e_late:
        return arrivedLate(count, "dataset", "datasets");
    case e_lateSweeps:
        return arrivedLate(count, "sweep", "sweeps");
    case e_lateRecords:
        return arrivedLate(count, "record", "records");
    case e_poolDropped:
        return counted(count, "dataset of the capture was", "datasets of the capture were") +
               " dropped before a save could write " + (one ? "it" : "them") + ": at most " +
               std::to_string(StdDocContents::POOL_CAPACITY) + " datasets wait for a save.";
    case e_partsDropped:
        return counted(count, "file of the capture was", "files of the capture were") +
               " not written: the pool had dropped all of their datasets.";
    case e_sweepsReplaced:
        return one ? "1 sweep of the capture was replaced by a later one before a save could write it."
                   : std::to_string(count) +
                         " sweeps of the capture were replaced by later ones before a save could write them.";
    case e_recordsReplaced:
        return one ? "1 record of the capture was replaced by a later one before a save could write it."
                   : std::to_string(count) +
                         " records of the capture were replaced by later ones before a save could write them.";
    case e_eventDatasets:
        return "The next trigger event's datasets could not all be kept while the last event was being saved: " +
               counted(count, "dataset", "datasets") + " lost since the start.";
    case e_kinds:
        break;
    }
    return std::string();
}

// A new kind needs its case here: one that falls out of the switch would be told under the event
// warning.
int LossLedger::noticeOf(Kind kind)
{
    switch (kind) {
    case e_cleared:
    case e_clearedUnwritten:
    case e_sweepsCleared:
    case e_recordsCleared:
        return QTXMngr::NOTICE_DATA_CLEARED;
    case e_late:
    case e_lateSweeps:
    case e_lateRecords:
        return QTXMngr::NOTICE_LATE_DATASETS;
    case e_poolDropped:
    case e_partsDropped:
        return QTXMngr::NOTICE_DATASETS_DROPPED;
    case e_sweepsReplaced:
    case e_recordsReplaced:
        return QTXMngr::NOTICE_CAPTURES_REPLACED;
    case e_eventDatasets:
    case e_kinds:
        break;
    }
    return QTXMngr::WARNING_EVENT_DATASETS_LOST;
}

// Adding 2 and then 3 late datasets for run 7 posts a notice with 2 and then one with 5: the text
// carries the total, not the increase.
void LossLedger::add(Kind kind, unsigned run, uint64_t count)
{
    if (count == 0)
        return;
    const int notice = noticeOf(kind);
    // Held until the return, through compose() and postNotice(). The mutex is not recursive, so
    // nothing called from here may enter the ledger again on this thread.
    std::lock_guard<std::mutex> guard(lock_);
    // Tested under the same lock that letGo() and takeBack() take, so a loss lands either in the
    // untold counts or in the totals, never in both.
    if (letGo_.count(run) > 0) {
        untold_[{kind, run}] += count;
        return;
    }
    totals_[{kind, run}] += count;
    std::vector<unsigned>& runs = told_[notice];
    // A run is listed once and keeps its first place, so later losses do not reorder the
    // paragraphs of the notice.
    if (std::find(runs.begin(), runs.end(), run) == runs.end())
        runs.push_back(run);
    // Posted under the lock: two adds of one kind reach the notice window in the order of their totals.
    QTXMngr::getInstance()->postNotice(notice, compose(notice), owner_);
}

void LossLedger::letGo(unsigned run)
{
    // 0 numbers no acquisition: nothing of it can come later.
    if (run == 0)
        return;
    std::lock_guard<std::mutex> guard(lock_);
    // Totals already told stay as they are; the mark only diverts later calls of add().
    letGo_.insert(run);
}

bool LossLedger::isLetGo(unsigned run) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return letGo_.count(run) > 0;
}

void LossLedger::takeBack(unsigned run)
{
    // Collected under the lock but added after it is released, because add() takes the same mutex.
    // A loss that another thread adds in between goes to the totals directly, and the sum comes
    // out the same.
    std::map<std::pair<int, unsigned>, uint64_t> meanwhile;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The mark has to go before the add() calls below, which would otherwise put the counts
        // back among the untold ones.
        letGo_.erase(run);
        for (auto it = untold_.begin(); it != untold_.end();) {
            if (it->first.second == run) {
                meanwhile.insert(*it);
                it = untold_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& [key, count] : meanwhile)
        add(static_cast<Kind>(key.first), run, count);
}

void LossLedger::runStarts(unsigned run)
{
    std::lock_guard<std::mutex> guard(lock_);
    letGo_.erase(run);
    // told_ may still list the number, which does no harm: compose() skips a run without totals,
    // and a new loss finds it already listed.
    for (auto* p_counts : {&totals_, &untold_}) {
        for (auto it = p_counts->begin(); it != p_counts->end();)
            it = it->first.second == run ? p_counts->erase(it) : std::next(it);
    }
}

void LossLedger::newRun()
{
    std::lock_guard<std::mutex> guard(lock_);
    // The let-go marks stay, so late data of a run let go before this start remain untold.
    told_.clear();
    untold_.clear();
    // What a start clears counts again from nothing; what comes after its capture's save still adds to its own
    // capture's count, whichever run started since.
    for (auto it = totals_.begin(); it != totals_.end();) {
        // If run 7 had 2 late datasets and 4 cleared ones, one more of each after this start is
        // told as 3 late and 1 cleared.
        if (noticeOf(static_cast<Kind>(it->first.first)) != QTXMngr::NOTICE_LATE_DATASETS)
            it = totals_.erase(it);
        else
            ++it;
    }
    QTXMngr* p_mngr = QTXMngr::getInstance();
    // Lists each value that noticeOf() can return; a notice added there belongs here too, or its
    // old text would stay shown. The lock is still held, so no add() can post between the clearing
    // and the withdrawal.
    for (const int notice :
         {QTXMngr::NOTICE_CAPTURES_REPLACED, QTXMngr::NOTICE_DATASETS_DROPPED, QTXMngr::NOTICE_DATA_CLEARED,
          QTXMngr::WARNING_EVENT_DATASETS_LOST, QTXMngr::NOTICE_LATE_DATASETS})
        p_mngr->withdrawShownNotice(notice, owner_);
}

// Each run gives one paragraph, with its kinds in enum order joined by a blank. A run with 2
// datasets and 1 sweep cleared reads as two sentences on one line, and the next run follows after
// an empty line.
std::string LossLedger::compose(int notice) const
{
    std::string out;
    const auto runs = told_.find(notice);
    if (runs == told_.end())
        return out;
    for (const unsigned run : runs->second) {
        std::string line;
        for (int kind = 0; kind < e_kinds; ++kind) {
            if (noticeOf(static_cast<Kind>(kind)) != notice)
                continue;
            const auto it = totals_.find({kind, run});
            if (it == totals_.end() || it->second == 0)
                continue;
            line += (line.empty() ? "" : " ") + text(static_cast<Kind>(kind), it->second);
        }
        if (!line.empty())
            out += (out.empty() ? "" : "\n\n") + line;
    }
    return out;
}
