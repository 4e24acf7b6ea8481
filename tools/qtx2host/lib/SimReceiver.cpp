/*
 * Simulates a measuring receiver that has no thread of its own: pump() compares the clock with the
 * next due times and makes the datasets and arc records that fell due, and push() stores them in
 * bounded queues. Calls that change the run, its triggers or its level pump first, so that what
 * was due before the change is made under the old settings. The reading calls do not pump and hand
 * out only what is already queued. Entries are numbered from made_, and per-link maps compare
 * those numbers to place data before or after another client's change.
 */
#include "qtx2host/lib/SimReceiver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

#include "qtx2host/lib/HostClock.h"
#include "qtx2host/lib/HostileTexts.h"

namespace {

constexpr int64_t US_PER_MS = 1000;
constexpr int64_t MAX_PERIOD_MS = 3600000;

// Folds the angle into -180 to 180 degrees: 270 degrees comes out as -90.
double degrees(double radians)
{
    return std::remainder(radians * 180.0 / std::numbers::pi, 360.0);
}

// The quantity of a threshold condition's units in a tracking record; false for a quantity the
// receiver does not compare.
bool quantity(const StdRecord& rec, uint32_t setFreq, uint8_t units, float& out)
{
    const double v = rec.voltage;
    const double i = rec.current;
    const double power = v * i * std::cos(rec.phase);
    switch (units) {
    case e_simUnitsFund:
        out = rec.fundamental;
        return true;
    case e_simUnitsHarm:
        out = rec.harmonic;
        return true;
    case e_simUnitsFreqSet:
        out = static_cast<float>(setFreq);
        return true;
    case e_simUnitsFreq:
        out = static_cast<float>(rec.frequency);
        return true;
    case e_simUnitsVoltage:
        out = rec.voltage;
        return true;
    case e_simUnitsCurrent:
        out = rec.current;
        return true;
    case e_simUnitsPhase:
        out = static_cast<float>(degrees(rec.phase));
        return true;
    case e_simUnitsImpedance:
        // Without current there is no ratio to form; the impedance is then given as 0 instead of
        // dividing by zero.
        out = static_cast<float>(i != 0.0 ? v / i : 0.0);
        return true;
    case e_simUnitsPower:
    case e_simUnitsDelPower:
        out = static_cast<float>(power);
        return true;
    case e_simUnitsPowerDbm:
        // Watts to dBm: 1 W gives 30. The logarithm needs a positive power, so zero or negative
        // power reads as -60.
        out = static_cast<float>(power > 0.0 ? 10.0 * std::log10(power) + 30.0 : -60.0);
        return true;
    case e_simUnitsRelPhase:
        out = static_cast<float>(degrees(rec.relPhase));
        return true;
    default:
        return false;
    }
}

const char* unitsName(uint8_t units)
{
    // Indexed by the units code, so the order of the names must follow the codes; a code past the
    // end gives "?".
    static const char* const NAMES[] = {"Fund",      "Harm",  "F set", "F actual", "Vrms",
                                        "Irms",      "Phase", "Z",     "P",        "P dBm",
                                        "Rel phase", "dB",    "PDel",  "PFwd",     "PRfl"};
    return units < std::size(NAMES) ? NAMES[units] : "?";
}

const char* compSign(uint8_t comp)
{
    switch (comp) {
    case e_qtxCompAbove:
        return ">";
    case e_qtxCompBelow:
        return "<";
    default:
        return "=";
    }
}

}  // namespace

// The three datasets and the arc record are work objects, sized once here and refilled for each
// item made. What a client reads is their serialized bytes in the queues.
SimReceiver::SimReceiver(HostClock& clock)
    : clock_(clock),
      rng_(DEFAULT_SEED),
      stdDs_(static_cast<uint16_t>(255)),
      sweepDs_(DsDataset::MAX_POINTS),
      tdDs_(DsDataset::MAX_POINTS),
      arcRec_(ArcFile::MAX_SAMPLES)
{}

// All simulated datasets and arc records draw from this one generator, so what a seed reproduces
// also depends on the order in which they are made.
void SimReceiver::setSeed(uint32_t seed)
{
    rng_.seed(seed);
}

int SimReceiver::capacity(SimQueue q)
{
    switch (q) {
    case SimQueue::Tracking:
    case SimQueue::Triggered:
        return 4096;
    case SimQueue::Sweep:
        return 64;
    case SimQueue::Td:
        return 128;
    default:
        return 16;
    }
}

void SimReceiver::start(const SimRunSetup& setup, uint32_t starterLink)
{
    // Finishes the run before under its own setup, since everything below replaces the state
    // pump() works with.
    pump();
    const int64_t now = clock_.nowUs();
    if (running_) {
        // Must come before starter_ is replaced: owe() also counts the current starter_, whose run
        // ends here, among the clients to be told.
        owe(starterLink);
    }
    ++run_;
    running_ = true;
    nextArcUs_ = now + arcPeriodUs_;
    runMode_ = setup.runMode;
    setup_ = setup;
    starter_ = starterLink;
    runStartUs_ = now;
    // The starter runs its own configuration from now on. A change still owed to it stays in its status as an
    // old mark, carried by the first datasets measured for its runs; one owed to any other client stays owed.
    if (owed_.erase(starterLink) != 0) {
        oldMark_[starterLink] = OLD_MARK_DATASETS;
    }
    transientPending_ = false;
    segmentsDone_ = 0;
    // What the run before left unread stays for its starter when that is another client that reads it.
    const auto empty = [&](SimQueue q) {
        auto& queue = queues_[index(q)];
        std::erase_if(queue, [&](const Queued& e) {
            return e.owner == starterLink || e.owner == NO_CLIENT || !reads(e.owner, q);
        });
    };
    // From here on this local hides the member reads(). The lambda above still calls the member
    // because it was written before the local's declaration.
    SimQueue reads = SimQueue::Count;
    switch (runMode_) {
    case RUN_TRACKING:
        runDatasets_ = 0;
        tones_ = simTones(setup_.tracking);
        // An explicit period in microseconds wins over the update rate in milliseconds. Both are
        // held above zero, because pumpTracking() divides by the period, and at one hour at most:
        // an update rate of 0 becomes 1 ms, that is 1000 us.
        periodUs_ = setup_.periodUs > 0
                        ? std::clamp<int64_t>(setup_.periodUs, MIN_PERIOD_US, MAX_PERIOD_MS * US_PER_MS)
                        : std::clamp<int64_t>(setup_.tracking.DataUpdateRate, 1, MAX_PERIOD_MS) * US_PER_MS;
        nextDueUs_ = now + periodUs_;
        empty(SimQueue::Tracking);
        empty(SimQueue::Triggered);
        inTrigger_ = false;
        preRing_.clear();
        // The starter counts as a reader of the triggered queue only if the triggers are armed by
        // now. Otherwise it becomes one with its first read of that queue.
        reads = trig_.armed ? SimQueue::Triggered : SimQueue::Tracking;
        break;
    case RUN_SWEEP:
        periodUs_ = std::max<int64_t>(setup_.sweep.blockUs, US_PER_MS);
        nextDueUs_ = now + periodUs_;
        empty(SimQueue::Sweep);
        reads = SimQueue::Sweep;
        break;
    case RUN_TD:
        periodUs_ = TD_TRANSFER_US;
        // The first segment is due after the time scale plus one transfer time, the following ones
        // a transfer time apart.
        nextDueUs_ = now + std::max(setup_.td.cfg.timeScale, 1) + TD_TRANSFER_US;
        empty(SimQueue::Td);
        reads = SimQueue::Td;
        break;
    default:
        running_ = false;
        runMode_ = RUN_NONE;
        break;
    }
    if (starterLink != NO_CLIENT) {
        // Replaces the link's set of queues instead of adding to it, so drops in a queue it read
        // in an earlier run are not charged to it until it reads there again.
        reads_[starterLink] = reads == SimQueue::Count ? 0u : bit(reads);
        // Drops after its last read were no capture's loss of this client's: its new run begins clean.
        unseenFor_.erase(starterLink);
    }
}

// Queued data stay readable after the stop. Everyone with a stake except the stopper is owed the
// change; a stop by NO_CLIENT owes it to nobody.
void SimReceiver::stop(uint32_t stopper)
{
    pump();
    if (running_ && stopper != NO_CLIENT) {
        owe(stopper);
    }
    running_ = false;
    transientPending_ = false;
    inTrigger_ = false;
}

// The run's datasets are made before the arc records, so a transient raised by an arc in this call
// shows in the first dataset of a later one. Nothing is made while no run is on, arcs included.
void SimReceiver::pump()
{
    if (!running_) {
        return;
    }
    const int64_t now = clock_.nowUs();
    switch (runMode_) {
    case RUN_TRACKING:
        pumpTracking(now);
        break;
    case RUN_SWEEP:
        pumpSegments(now, SimQueue::Sweep, setup_.sweep.numSegments, periodUs_);
        break;
    case RUN_TD:
        pumpSegments(now, SimQueue::Td, setup_.td.numSegments, periodUs_);
        break;
    default:
        break;
    }
    pumpArcs(now);
}

void SimReceiver::produceArcs(int periodMs, std::vector<std::string> descriptions,
                              std::function<ArcCfgAttr()> cfg)
{
    pump();
    arcPeriodUs_ = std::max(periodMs, 0) * US_PER_MS;
    arcTexts_ = std::move(descriptions);
    // At least one text must exist, since pumpArcs() indexes the list and takes the next index
    // modulo its size.
    if (arcTexts_.empty()) {
        arcTexts_.emplace_back();
    }
    nextArcText_ = 0;
    arcCfg_ = std::move(cfg);
    nextArcUs_ = clock_.nowUs() + arcPeriodUs_;
}

void SimReceiver::pumpArcs(int64_t now)
{
    if (arcPeriodUs_ <= 0 || !arcCfg_) {
        return;
    }
    // A client that stayed away long finds the queue's worth of records, not one for every period missed: the
    // last `capacity` of those due (now among them) are made, so that none of them pushes another out.
    const int64_t backlog = arcPeriodUs_ * (capacity(SimQueue::Arc) - 1);
    // With 16 places and a period of 1 s the backlog is 15 s: after a minute away, records are
    // made for now - 15 s up to now, 16 in all, and the next falls due at now + 1 s. The skipped
    // ones are not counted as dropped.
    if (now - nextArcUs_ > backlog) {
        nextArcUs_ = now - backlog;
    }
    while (nextArcUs_ <= now) {
        makeArc(arcCfg_(), arcTexts_[nextArcText_], nextArcUs_);
        nextArcText_ = (nextArcText_ + 1) % arcTexts_.size();
        nextArcUs_ += arcPeriodUs_;
    }
}

// Building a stamp uses up transientPending_, so one arc marks one following dataset. Call it once
// per item made. The step counts from 1: a time less than STEP_US into the run is step 1.
SimStamp SimReceiver::stampAt(int64_t monoUs, uint32_t elapsedMs)
{
    SimStamp stamp;
    stamp.status = (queues_[index(SimQueue::Arc)].empty() ? 0 : STATUS_ARC_WAITING) |
                   (transientPending_ ? STATUS_TRANSIENT : 0);
    transientPending_ = false;
    stamp.wallUs = clock_.wallUs(monoUs);
    stamp.runUs = monoUs - runStartUs_;
    stamp.step = static_cast<uint16_t>(1 + stamp.runUs / STEP_US);
    stamp.elapsedMs = elapsedMs;
    return stamp;
}

void SimReceiver::push(SimQueue q, std::vector<uint8_t>&& bytes)
{
    auto& queue = queues_[index(q)];
    if (static_cast<int>(queue.size()) >= capacity(q)) {
        // The oldest entry makes room for the new one. It has to be charged to its readers while
        // it is still at the front, because charge() looks at its number and owner.
        charge(q, queue.front(), 1);
        queue.pop_front();
        warning_ |= WARNING_OVERFLOW;
        ++dropped_[index(q)];
    }
    // Arc records are the receiver's, whichever run they came in: every client may read them.
    const bool arc = q == SimQueue::Arc;
    // made_ runs through all queues together, so numbers compare across them. An arc record does
    // not carry the old mark.
    queue.push_back(Queued{std::move(bytes), made_++, arc ? ANY_RUN : run_, starter_, oldMarkNow_ && !arc});
    ++produced_[index(q)];
}

bool SimReceiver::reads(uint32_t link, SimQueue q) const
{
    const auto it = reads_.find(link);
    return it != reads_.end() && (it->second & bit(q)) != 0;
}

// Adds n lost entries like e to each link that reads this queue and could have taken e. They wait
// in unseenFor_ and move to droppedFor_ once the client can notice them, in delivered() or
// readWarning().
void SimReceiver::charge(SimQueue q, const Queued& e, uint64_t n)
{
    for (const auto& [link, queues] : reads_) {
        if ((queues & bit(q)) == 0 || !mayTake(e, link)) {
            continue;
        }
        // A client whose acquisition another client's change ended lost nothing measured after it.
        const auto owed = owed_.find(link);
        // owed_ holds the value of made_ at the change. With 100 there, losing entry 99 counts for
        // the client and losing entry 100 does not.
        if (owed != owed_.end() && e.made >= owed->second) {
            continue;
        }
        unseenFor_[link] += n;
        overflowFor_.insert(link);
    }
}

// droppedFor_ is kept, so droppedFor() still answers for a link that has left.
void SimReceiver::clientLeft(uint32_t link)
{
    reads_.erase(link);
    unseenFor_.erase(link);
    overflowFor_.erase(link);
    owed_.erase(link);
    oldMark_.erase(link);
}

uint64_t SimReceiver::droppedFor(uint32_t link) const
{
    const auto it = droppedFor_.find(link);
    return it != droppedFor_.end() ? it->second : 0;
}

void SimReceiver::pumpTracking(int64_t now)
{
    if (tones_.empty() || nextDueUs_ > now) {
        return;
    }
    // Counts the one due at nextDueUs_ itself: next due 1000, period 100 and now 1250 give 2 + 1 =
    // 3, for 1000, 1100 and 1200.
    int64_t due = (now - nextDueUs_) / periodUs_ + 1;
    const int64_t cap = capacity(SimQueue::Tracking);
    // With a 1 ms period and the next dataset due 5 s ago, 5001 are due: 905 are only counted and
    // the last 4096 are really made.
    if (due > cap) {
        // More than the queue holds fell due: the older ones would be dropped unread anyway. They were
        // measured all the same: they take their numbers, so that a client sees the gap.
        nextDueUs_ += (due - cap) * periodUs_;
        seq_ += static_cast<uint32_t>(due - cap);
        runDatasets_ += static_cast<int>(due - cap);
        // Skipped datasets use up the starter's old mark just as made ones do.
        measureOldMark(due - cap);
        // The entry without bytes gives charge() the number, run and owner to judge by. made_ must
        // still be the first skipped number here, so it moves on only after both charges.
        charge(SimQueue::Tracking, Queued{{}, made_, run_, starter_}, static_cast<uint64_t>(due - cap));
        if (inTrigger_) {
            // A trigger event going on would have taken them into the triggered queue too.
            charge(SimQueue::Triggered, Queued{{}, made_, run_, starter_}, static_cast<uint64_t>(due - cap));
            dropped_[index(SimQueue::Triggered)] += static_cast<uint64_t>(due - cap);
        }
        made_ += static_cast<uint64_t>(due - cap);
        warning_ |= WARNING_OVERFLOW;
        produced_[index(SimQueue::Tracking)] += static_cast<uint64_t>(due - cap);
        dropped_[index(SimQueue::Tracking)] += static_cast<uint64_t>(due - cap);
        due = cap;
    }
    for (int64_t k = 0; k < due; ++k) {
        makeTracking(nextDueUs_);
        nextDueUs_ += periodUs_;
    }
}

void SimReceiver::makeTracking(int64_t t)
{
    // Set before anything is pushed, because push() copies it into the tracking entry and into the
    // triggered entry of the same dataset.
    oldMarkNow_ = measureOldMark(1);
    SimStamp stamp = stampAt(t, static_cast<uint32_t>(periodUs_ / US_PER_MS));
    ++runDatasets_;
    // Marks name datasets by their place in the run, the first being 1, and are used up when they
    // match. One whose number was skipped by an overflow stays and can match in a later run, as
    // start() counts from 0 again.
    for (auto it = marks_.begin(); it != marks_.end();) {
        if (it->first == runDatasets_) {
            stamp.status |= it->second;
            it = marks_.erase(it);
        } else {
            ++it;
        }
    }
    simTrackingDataset(stdDs_, tones_, setup_.attn, setup_.averaged, stamp, rng_);
    // Scales voltage and current only, before the triggers are evaluated, so thresholds see the
    // scaled values. A factor of 0.5 quarters the power computed from them.
    if (outputLevel_ != 1.0) {
        for (int r = 0; r < stdDs_.getCount(); ++r) {
            StdRecord* p_rec = const_cast<StdRecord*>(stdDs_.getRecord(r));
            p_rec->voltage = static_cast<float>(p_rec->voltage * outputLevel_);
            p_rec->current = static_cast<float>(p_rec->current * outputLevel_);
        }
    }
    // The number goes on across runs, as start() does not reset it. It is split over two 16-bit
    // words: 65537 is stored as low 1, high 1.
    ++seq_;
    StdHeader* p_hdr = stdDs_.getHeaderPtr();
    p_hdr->words[WORD_TRIGGER_ID] = 0;
    p_hdr->words[WORD_SEQ_LOW] = static_cast<uint16_t>(seq_ & 0xFFFFu);
    p_hdr->words[WORD_SEQ_HIGH] = static_cast<uint16_t>(seq_ >> 16);
    std::vector<uint8_t> bytes(static_cast<size_t>(stdDs_.size()));
    const int n = stdDs_.serialize(bytes.data(), static_cast<int>(bytes.size()));
    bytes.resize(static_cast<size_t>(std::max(n, 0)));
    // Has to come before the push, which moves the bytes away. A dataset that belongs to a trigger
    // event thus lands in both queues.
    evaluateTrigger(t, bytes);
    push(SimQueue::Tracking, std::move(bytes));
}

// Unlike tracking, a full queue here drops nothing: the next segment is put off by one step and
// tried again. The run does not end itself after the last segment; running_ stays set.
void SimReceiver::pumpSegments(int64_t now, SimQueue q, int total, int64_t stepUs)
{
    while (segmentsDone_ < total && nextDueUs_ <= now) {
        if (count(q) >= capacity(q)) {
            // The receiver holds the rest until the client has taken some.
            nextDueUs_ = now + stepUs;
            return;
        }
        oldMarkNow_ = measureOldMark(1);
        SimStamp stamp = stampAt(nextDueUs_, static_cast<uint32_t>(stepUs / US_PER_MS));
        stamp.status |= segmentStatus_;
        int n = 0;
        std::vector<uint8_t> bytes;
        // The segment index counts from 0, and a run of a single segment carries both flags.
        const uint8_t flag = static_cast<uint8_t>((segmentsDone_ == 0 ? SEGMENT_FIRST : 0) |
                                                  (segmentsDone_ == total - 1 ? SEGMENT_LAST : 0));
        const auto markSegment = [&](DsDataset& ds) {
            ds.setInfoByteA(static_cast<uint8_t>(segmentsDone_));
            ds.setInfoByteB(static_cast<uint8_t>(total));
            ds.setEndByte(flag);
        };
        if (q == SimQueue::Sweep) {
            simSweepBlock(sweepDs_, setup_.sweep, segmentsDone_, stamp, rng_);
            markSegment(sweepDs_);
            bytes.resize(static_cast<size_t>(sweepDs_.size()));
            n = sweepDs_.serialize(bytes.data(), static_cast<int>(bytes.size()));
        } else {
            simTdSegment(tdDs_, setup_.td, segmentsDone_, stamp, rng_);
            markSegment(tdDs_);
            bytes.resize(static_cast<size_t>(tdDs_.size()));
            n = tdDs_.serialize(bytes.data(), static_cast<int>(bytes.size()));
        }
        if (n > 0) {
            bytes.resize(static_cast<size_t>(n));
            push(q, std::move(bytes));
        }
        ++segmentsDone_;
        nextDueUs_ += stepUs;
    }
}

int SimReceiver::count(SimQueue q) const
{
    return static_cast<int>(queues_[index(q)].size());
}

int SimReceiver::countFor(SimQueue q, uint32_t link) const
{
    const auto& queue = queues_[index(q)];
    return static_cast<int>(
        std::count_if(queue.begin(), queue.end(), [&](const Queued& e) { return mayTake(e, link); }));
}

// -1 means nothing for this link, which differs from 0, the size of an entry without bytes.
int SimReceiver::frontSize(SimQueue q, uint32_t link) const
{
    const auto& queue = queues_[index(q)];
    const auto it =
        std::find_if(queue.begin(), queue.end(), [&](const Queued& e) { return mayTake(e, link); });
    return it == queue.end() ? -1 : static_cast<int>(it->bytes.size());
}

int SimReceiver::backSize(SimQueue q, uint32_t link) const
{
    const auto& queue = queues_[index(q)];
    const auto it =
        std::find_if(queue.rbegin(), queue.rend(), [&](const Queued& e) { return mayTake(e, link); });
    return it == queue.rend() ? -1 : static_cast<int>(it->bytes.size());
}

// Sets the changed bit in the entry for this link and returns true only when that settles an owed
// change. An old mark sets the bit but returns false, so it leaves the debt standing. An entry too
// short for a status word is left as it is.
bool SimReceiver::mark(uint32_t link, Queued& e) const
{
    if (e.bytes.size() < 4) {
        return false;
    }
    const auto it = owed_.find(link);
    const bool owed = it != owed_.end() && e.made >= it->second;
    if (owed || (e.oldMark && e.owner == link)) {
        // The status word opens every dataset's packet form, big-endian.
        e.bytes[3] = static_cast<uint8_t>(e.bytes[3] | STATUS_CFG_CHANGED);
    }
    return owed;
}

// Spends n datasets of the starter's old mark and tells whether any was left before. With 2 left
// and n = 5, both are spent, the mark is removed and the answer is true.
bool SimReceiver::measureOldMark(int64_t n)
{
    const auto it = oldMark_.find(starter_);
    if (it == oldMark_.end() || n <= 0) {
        return false;
    }
    it->second -= static_cast<int>(std::min<int64_t>(n, it->second));
    if (it->second == 0) {
        oldMark_.erase(it);
    }
    return true;
}

// Follows every read, even one that found nothing: merely polling a queue makes the link one of
// its readers, to whom later drops are charged and changes owed.
void SimReceiver::delivered(uint32_t link, SimQueue q, bool marked)
{
    if (link == NO_CLIENT) {
        return;
    }
    reads_[link] |= bit(q);
    // What was dropped before this read shows to the client as a gap in what it reads now.
    if (const auto it = unseenFor_.find(link); it != unseenFor_.end()) {
        droppedFor_[link] += it->second;
        unseenFor_.erase(it);
    }
    if (marked) {
        owed_.erase(link);
    }
}

bool SimReceiver::takeNext(SimQueue q, std::vector<uint8_t>& out, uint32_t link)
{
    auto& queue = queues_[index(q)];
    const auto it =
        std::find_if(queue.begin(), queue.end(), [&](const Queued& e) { return mayTake(e, link); });
    if (it == queue.end()) {
        delivered(link, q, false);
        return false;
    }
    // The mark goes into the bytes, so it must be set before they are moved out.
    const bool marked = mark(link, *it);
    out = std::move(it->bytes);
    queue.erase(it);
    delivered(link, q, marked);
    return true;
}

bool SimReceiver::peekLast(SimQueue q, std::vector<uint8_t>& out, uint32_t link)
{
    const auto& queue = queues_[index(q)];
    const auto it =
        std::find_if(queue.rbegin(), queue.rend(), [&](const Queued& e) { return mayTake(e, link); });
    if (it == queue.rend()) {
        delivered(link, q, false);
        return false;
    }
    // Works on a copy, since the entry stays queued. The changed bit goes only into the copy, yet
    // it settles the debt, so a later read of the same entry can come without it.
    Queued copy = *it;
    const bool marked = mark(link, copy);
    out = std::move(copy.bytes);
    delivered(link, q, marked);
    return true;
}

int SimReceiver::takeBatch(SimQueue q, int maxCount, int maxBytes, std::vector<uint8_t>& out, uint32_t link)
{
    auto& queue = queues_[index(q)];
    int taken = 0;
    size_t bytes = 0;
    const auto limit = static_cast<size_t>(std::max(maxBytes, 0));
    if (batchLimit_ > 0) {
        maxCount = std::min(maxCount, batchLimit_);
    }
    bool marked = false;
    std::deque<Queued> kept;
    for (Queued& e : queue) {
        if (taken < maxCount && mayTake(e, link)) {
            if (bytes + e.bytes.size() > limit) {
                // Lowering maxCount to what was taken sends all later entries to kept, in order.
                // With a limit of 1000 and sizes 400, 700 and 100, only the first is taken,
                // although the third would fit. If the first is already too big, the result is 0
                // and it stays queued.
                maxCount = taken;  // the batch ends with the first that does not fit
                kept.push_back(std::move(e));
                continue;
            }
            bytes += e.bytes.size();
            // mark() stands first so that it runs for each entry; after "marked ||" it would be
            // skipped once one was marked, leaving the later entries without the bit.
            marked = mark(link, e) || marked;
            out.insert(out.end(), e.bytes.begin(), e.bytes.end());
            ++taken;
        } else {
            kept.push_back(std::move(e));
        }
    }
    queue.swap(kept);
    delivered(link, q, marked);
    return taken;
}

// What is removed here is not charged to anybody as dropped.
void SimReceiver::clear(SimQueue q, uint32_t link)
{
    std::erase_if(queues_[index(q)], [&](const Queued& e) { return link == NO_CLIENT || mayTake(e, link); });
}

// The latched transient lasts until clearStatus(), while transientPending_ serves only the next
// stamp. An owed change is held back as long as data made before it still wait for this link.
uint32_t SimReceiver::status(uint32_t link) const
{
    return (queues_[index(SimQueue::Arc)].empty() ? 0 : STATUS_ARC_WAITING) |
           (transientLatched_ ? STATUS_TRANSIENT : 0) |
           ((owesConfigChanged(link) && !holdsEarlier(link)) || keepsOldMark(link) ? STATUS_CFG_CHANGED : 0);
}

bool SimReceiver::holdsEarlier(uint32_t link) const
{
    const auto it = owed_.find(link);
    if (it == owed_.end()) {
        return false;
    }
    for (size_t q = 0; q < queues_.size(); ++q) {
        if (!reads(link, static_cast<SimQueue>(q))) {
            continue;
        }
        for (const Queued& e : queues_[q]) {
            if (e.made < it->second && mayTake(e, link)) {
                return true;
            }
        }
    }
    return false;
}

// The overflow bit is judged per link from overflowFor_; the other warning bits are shared by all.
uint32_t SimReceiver::warning(uint32_t link) const
{
    if (link == NO_CLIENT) {
        return warning_;
    }
    return (warning_ & ~WARNING_OVERFLOW) | (overflowFor_.count(link) != 0 ? WARNING_OVERFLOW : 0);
}

uint32_t SimReceiver::readWarning(uint32_t link)
{
    // Reading the warning tells the client of its losses, so they are counted now. Erasing them
    // from unseenFor_ keeps the next read from counting them twice.
    if (overflowFor_.count(link) != 0) {
        if (const auto it = unseenFor_.find(link); it != unseenFor_.end()) {
            droppedFor_[link] += it->second;
            unseenFor_.erase(it);
        }
    }
    return warning(link);
}

void SimReceiver::clearWarning(uint32_t bits, uint32_t link)
{
    // The shared bits go for everyone, but another link that lost data still sees its own overflow
    // through overflowFor_.
    warning_ &= ~bits;
    if ((bits & WARNING_OVERFLOW) != 0) {
        if (link == NO_CLIENT) {
            overflowFor_.clear();
        } else {
            overflowFor_.erase(link);
        }
    }
}

void SimReceiver::clearStatus()
{
    transientLatched_ = false;
    warning_ = 0;
    overflowFor_.clear();
    error_ = 0;
}

uint32_t SimReceiver::daqStatus(uint32_t link) const
{
    return (running_ ? DAQ_RUNNING : 0) |
           ((owesConfigChanged(link) && !holdsEarlier(link)) || keepsOldMark(link) ? DAQ_CFG_CHANGED : 0);
}

void SimReceiver::configChangedByOther(uint32_t changer)
{
    if (!running_) {
        return;
    }
    // Data due up to the change must get their numbers first, as owe() takes made_ for the border
    // between old and new.
    pump();
    owe(changer);
}

void SimReceiver::owe(uint32_t changer)
{
    std::set<uint32_t> stake;
    for (const auto& [link, queues] : reads_) {
        if (queues != 0) {
            stake.insert(link);
        }
    }
    stake.insert(starter_);
    for (const uint32_t link : stake) {
        if (link != NO_CLIENT && link != changer) {
            // try_emplace keeps the earliest change not yet told: changes at 100 and then at 150
            // leave 100.
            owed_.try_emplace(link, made_);
        }
    }
}

// Works without a run as well: pump() then does nothing, but the record is still made.
uint16_t SimReceiver::injectArc(const ArcCfgAttr& cfg, const std::string& description)
{
    pump();
    return makeArc(cfg, description, clock_.nowUs());
}

uint16_t SimReceiver::makeArc(const ArcCfgAttr& cfg, const std::string& description, int64_t now)
{
    if (++lastArcId_ == 0) {
        lastArcId_ = 1;  // 0 is no record
    }
    const uint16_t id = lastArcId_;
    SimStamp stamp = stampAt(now, 0);
    // Replaces what stampAt() filled in: the record carries the time since the start of the run,
    // 2500 for an arc after 2.5 s. Without a run both this and the step are 0.
    stamp.elapsedMs = running_ ? static_cast<uint32_t>((now - runStartUs_) / US_PER_MS) : 0;
    stamp.step = running_ ? stamp.step : 0;
    stamp.status |= STATUS_TRANSIENT;
    simArcRecord(arcRec_, cfg, id, description, stamp, rng_);
    std::vector<uint8_t> bytes(static_cast<size_t>(arcRec_.size()));
    const int n = arcRec_.serialize(bytes.data(), static_cast<int>(bytes.size()));
    if (n > 0) {
        bytes.resize(static_cast<size_t>(n));
        push(SimQueue::Arc, std::move(bytes));
    }
    // stampAt() above has just used up the flag, so it is set again here for the next dataset;
    // without a run none would follow to carry it.
    transientPending_ = running_;
    transientLatched_ = true;
    return id;
}

void SimReceiver::setTriggers(const SimTriggerSetup& setup)
{
    pump();
    trig_ = setup;
    // The step condition is copied into step_ below, so no pointer to the caller's object is kept.
    trig_.p_step = nullptr;
    for (int i = 0; i < 3; ++i) {
        thresholds_[i].setCond(setup.conds[i]);
    }
    if (setup.p_step != nullptr) {
        step_ = *setup.p_step;
    } else {
        step_.setDefaults();
    }
    if (!trig_.armed) {
        inTrigger_ = false;
        preRing_.clear();
    }
}

// Judges the dataset now in stdDs_. The first match wins and describes itself in why: thresholds
// in order, each over all records, then the step. Units that quantity() does not know cannot fire.
bool SimReceiver::fires(std::string& why)
{
    char text[160];
    for (int c = 0; c < 3; ++c) {
        const ThresholdCond& cond = trig_.conds[c];
        if (cond.enabled == 0) {
            continue;
        }
        for (int r = 0; r < stdDs_.getCount(); ++r) {
            const StdRecord* rec = stdDs_.getRecord(r);
            // Record r belongs to tone r, so the dataset must not hold more records than tones_
            // has entries.
            const uint32_t setFreq = tones_[static_cast<size_t>(r)].setFreq;
            float value = 0.0f;
            if (rec == nullptr || !quantity(*rec, setFreq, cond.units, value) ||
                !thresholds_[c].isTriggered(&value, setFreq)) {
                continue;
            }
            if (cond.freq != 0) {
                // Frequencies are in Hz. The first condition with units 4, the comparison above,
                // level 100 and freq 13560000 gives "Threshold 1: Vrms > 100 at 13.560000 MHz".
                std::snprintf(text, sizeof(text), "Threshold %d: %s %s %g at %.6f MHz", c + 1,
                              unitsName(cond.units), compSign(cond.comp), static_cast<double>(cond.level),
                              cond.freq / 1e6);
            } else {
                std::snprintf(text, sizeof(text), "Threshold %d: %s %s %g at ANY frequency", c + 1,
                              unitsName(cond.units), compSign(cond.comp), static_cast<double>(cond.level));
            }
            why = text;
            return true;
        }
    }
    const int32_t step = stdDs_.getStep();
    if (step_.isTriggered(&step, 0)) {
        std::snprintf(text, sizeof(text), "Step %d", static_cast<int>(step));
        why = text;
        return true;
    }
    return false;
}

namespace {

// The packet form of a tracking dataset with its trigger id (the first receiver word, big-endian at
// packet offset 30).
std::vector<uint8_t> withTriggerId(std::vector<uint8_t> bytes, uint16_t id)
{
    // The packet is passed by value, so the tracking queue's bytes keep trigger id 0 while the
    // triggered entry gets the event's id: 258 is written as 1, 2. A packet too short for the word
    // comes back unchanged.
    constexpr size_t WORDS_AT = 30;
    if (bytes.size() >= WORDS_AT + 2) {
        bytes[WORDS_AT] = static_cast<uint8_t>(id >> 8);
        bytes[WORDS_AT + 1] = static_cast<uint8_t>(id & 0xFF);
    }
    return bytes;
}

}  // namespace

void SimReceiver::setOutputLevel(double factor)
{
    pump();
    outputLevel_ = factor;
}

// Several marks may name the same dataset; their bits are combined.
void SimReceiver::markTrackingDataset(int nth, uint32_t bits)
{
    marks_.emplace_back(nth, bits);
}

void SimReceiver::clearMarks()
{
    marks_.clear();
}

// Sorts each dataset of an armed receiver: one that fires opens or prolongs an event, one soon
// after the last firing still belongs to it, and any other closes it and goes into the pre-trigger
// ring.
void SimReceiver::evaluateTrigger(int64_t t, const std::vector<uint8_t>& bytes)
{
    if (!trig_.armed) {
        return;
    }
    std::string why;
    if (fires(why)) {
        if (!inTrigger_) {
            inTrigger_ = true;
            trigDescription_ = hostileTexts_ ? hostile::text(TRIGGER_DESCRIPTION_CHARS, trigEventId_) : why;
            // The id changes before anything is pushed, so the earlier datasets from the ring
            // share it with the one that fired. 0 is passed over because it marks untriggered
            // data.
            if (++trigEventId_ == 0) {
                trigEventId_ = 1;
            }
            ++eventsBegun_;
            while (!preRing_.empty()) {
                push(SimQueue::Triggered, withTriggerId(std::move(preRing_.front()), trigEventId_));
                preRing_.pop_front();
            }
        }
        // Each firing restarts the time after the trigger. With 50 ms allowed, datasets every 20
        // ms and the last firing at 100 ms, those at 120 and 140 are kept, and the one at 160 ends
        // the event.
        lastFireUs_ = t;
        push(SimQueue::Triggered, withTriggerId(bytes, trigEventId_));
        return;
    }
    if (inTrigger_ &&
        t - lastFireUs_ <= static_cast<int64_t>(std::max(trig_.postTrigTimeMs, 0)) * US_PER_MS) {
        push(SimQueue::Triggered, withTriggerId(bytes, trigEventId_));
        return;
    }
    inTrigger_ = false;
    // With 0 to keep, the dataset just added is removed again at once. Otherwise the ring holds
    // the newest ones, oldest first, as the next event will push them.
    const size_t keep = static_cast<size_t>(std::clamp(trig_.numPreTrigDS, 0, capacity(SimQueue::Triggered)));
    preRing_.push_back(bytes);
    while (preRing_.size() > keep) {
        preRing_.pop_front();
    }
}
