// The simulated receiver: runs in the supervisor's run modes and produces datasets at the rate its
// configuration asks for, paced by the host's monotonic clock.
//
// Nothing runs by itself: every operation first generates what has fallen due since the last one
// (pump), so the datasets a client polls are those a receiver would have measured by then. A
// tracking run streams datasets every DataUpdateRate milliseconds into a bounded queue (the oldest
// are dropped when no client takes them, and the warning word says so); a sweep run measures one
// sweep block by block, and a time-domain run one capture segment by segment, each waiting while
// its queue is full; a new start begins the next sweep or capture. Arc records are queued when a
// transient is reported (injectArc).
//
// The status word of each dataset: 0x10 the running mode's configuration was changed by another
// client, 0x200000 an arc record waits, 0x400000 a transient was detected during this dataset.
//
// Towards several clients. A client's acquisition ends when another client starts a run, stops the
// receiver or changes the configuration of the running mode; the change is then owed to it, told on its
// own: the datasets measured after the change that it takes carry 0x10 (those of one batch, after which it
// was told), and its status words carry it once it has taken every dataset measured before. A client that
// starts a run of its own while the change is still owed to it finds the old mark for a while, as a
// receiver may keep it: its status word and the first OLD_MARK_DATASETS datasets measured for its runs carry
// 0x10, and after those the receiver has cleared it. What a run had measured and its starter had not read
// when another client starts a run stays for that starter alone. Each client's losses are its own: a dataset
// a full queue drops is counted for the clients that read that queue, and only their warning words tell of
// it.
//
// Not locked: the host's lock guards it with the rest of the instrument.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "qtx/source/ArcFile.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/StepTrigger.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdDataset.h"
#include "qtx/source/TriggerObj.h"
#include "qtx2host/lib/SimSignals.h"

class HostClock;

// The receiver's dataset queues.
enum class SimQueue : int {
    Tracking,  // every tracking dataset
    Triggered,  // the tracking datasets of trigger events, with their pre- and post-trigger datasets
    Sweep,
    Td,
    Arc,
    Count
};

// What a run measures, taken from the configurations when it starts.
struct SimRunSetup {
    uint8_t runMode = 0;
    StdCfgAttr tracking{};
    int averaged = 1;  // measurements averaged into one tracking dataset
    int64_t periodUs = 0;  // tracking: microseconds between datasets; 0: the configuration's DataUpdateRate
    SimSweepPlan sweep;
    SimTdPlan td;
    AttnCfgAttr attn{};
};

// The acquisition trigger: armed by the threshold trigger class's enabled attribute; fired by an
// enabled threshold condition met by a tracking record or by an enabled step trigger's step.
struct SimTriggerSetup {
    bool armed = false;
    int32_t numPreTrigDS = 0;
    int32_t postTrigTimeMs = 0;
    ThresholdCond conds[3]{};
    const StepTrigger* p_step = nullptr;  // read while setTriggers runs only
};

class SimReceiver {
public:
    static constexpr uint8_t RUN_NONE = 0;
    static constexpr uint8_t RUN_SWEEP = 2;
    static constexpr uint8_t RUN_TRACKING = 5;
    static constexpr uint8_t RUN_TD = 6;

    static constexpr uint32_t STATUS_CFG_CHANGED = 0x10;
    static constexpr uint32_t STATUS_ARC_WAITING = 0x200000;
    static constexpr uint32_t STATUS_TRANSIENT = 0x400000;
    static constexpr uint32_t WARNING_OVERFLOW = 0x1;  // datasets were dropped
    static constexpr uint32_t DAQ_RUNNING = 0x1;
    static constexpr uint32_t DAQ_CFG_CHANGED = 0x2;

    // The client of an operation that no client asked for (a test, the host itself). Every link id is a
    // client, the pseudo-terminal's 0 included.
    static constexpr uint32_t NO_CLIENT = 0xFFFFFFFFu;

    static constexpr uint32_t DEFAULT_SEED = 20240101;
    static constexpr int64_t STEP_US = 10000000;  // the process step advances every 10 s
    static constexpr int64_t TD_TRANSFER_US = 1000;  // per capture segment
    static constexpr int64_t MIN_PERIOD_US = 100;  // the shortest tracking period a run may be given
    // The datasets measured for a client's runs after its start that still carry a change owed to it before.
    static constexpr int OLD_MARK_DATASETS = 3;

    explicit SimReceiver(HostClock& clock);
    SimReceiver(const SimReceiver&) = delete;
    SimReceiver& operator=(const SimReceiver&) = delete;

    // Restarts the noise generator.
    void setSeed(uint32_t seed);

    // Starts a run of setup.runMode (2, 5 or 6): the queue of that mode is emptied (a tracking
    // run empties the triggered queue too) but for what another client's run left it to read, a change
    // still owed to the starter becomes its old mark (see above), and the first dataset falls due one period
    // from now. A run going on ends, and its other clients are owed the change. starterLink: the link
    // that started it; it reads the queue of the mode (a tracking run with the trigger armed: the
    // triggered queue).
    void start(const SimRunSetup& setup, uint32_t starterLink);
    // Generation ends; what is queued stays to be read. Stopped by a client (stopper): the run's other
    // clients are owed the change.
    void stop(uint32_t stopper = NO_CLIENT);
    bool isRunning() const { return running_; }
    uint8_t runMode() const { return runMode_; }
    uint32_t starterLink() const { return starter_; }
    const SimRunSetup& setup() const { return setup_; }

    // Generates every dataset due by the clock.
    void pump();

    // Datasets in the queue, those kept for a client included.
    int count(SimQueue q) const;
    // Datasets in the queue that this client may take.
    int countFor(SimQueue q, uint32_t link) const;
    // Bytes of the oldest dataset's packet form this client may take; -1 when none.
    int frontSize(SimQueue q, uint32_t link = NO_CLIENT) const;
    // Bytes of the newest dataset's packet form this client may take; -1 when none.
    int backSize(SimQueue q, uint32_t link = NO_CLIENT) const;
    static int capacity(SimQueue q);
    // Moves the oldest dataset's packet form to out; false when none. link: the client that takes it,
    // whose datasets carry STATUS_CFG_CHANGED while a change by another client is owed to it.
    bool takeNext(SimQueue q, std::vector<uint8_t>& out, uint32_t link = NO_CLIENT);
    // Copies the newest dataset's packet form to out, leaving it queued; false when none.
    bool peekLast(SimQueue q, std::vector<uint8_t>& out, uint32_t link = NO_CLIENT);
    // Appends up to maxCount of the oldest datasets (no more than the batch limit) back to back, as long
    // as they fit within maxBytes in all, and removes them; returns how many.
    int takeBatch(SimQueue q, int maxCount, int maxBytes, std::vector<uint8_t>& out,
                  uint32_t link = NO_CLIENT);
    // A receiver that answers a batch request with at most n datasets, whatever was asked and waits
    // (0: no limit of its own).
    void setBatchLimit(int n) { batchLimit_ = n > 0 ? n : 0; }
    // Empties the queue of what this client may take (NO_CLIENT: of everything).
    void clear(SimQueue q, uint32_t link = NO_CLIENT);

    // The supervisor's words: status flags (as in the datasets for this client; the transient stays until
    // cleared), warning and error. A client's warning tells of the overflows that dropped its own datasets;
    // NO_CLIENT's of every overflow.
    uint32_t status(uint32_t link = NO_CLIENT) const;
    uint32_t warning(uint32_t link = NO_CLIENT) const;
    // The warning word as a client reads it: an overflow it tells of counts as seen by that client.
    uint32_t readWarning(uint32_t link);
    uint32_t error() const { return error_; }
    // Clears the transient flag, the warning and the error.
    void clearStatus();
    // Clears these bits of a client's warning word only (a client that has read what they say).
    void clearWarning(uint32_t bits, uint32_t link = NO_CLIENT);
    // The DAQ class's status word: DAQ_RUNNING, DAQ_CFG_CHANGED.
    uint32_t daqStatus(uint32_t link = NO_CLIENT) const;

    // A client (changer; NO_CLIENT: none of them) changed the configuration of the running mode: every other
    // client with a stake in the run (the one that started it, those that took its datasets) is owed
    // STATUS_CFG_CHANGED until it has taken a batch of datasets, or starts a run itself. Nothing when no run
    // is going on.
    void configChangedByOther(uint32_t changer = NO_CLIENT);
    // Whether the change is owed to this client.
    bool owesConfigChanged(uint32_t link) const { return owed_.count(link) != 0; }
    // Whether this client's status still carries the old mark of a change owed to it when it started.
    bool keepsOldMark(uint32_t link) const { return oldMark_.count(link) != 0; }

    // A transient now: an arc record as this configuration captures it is queued (the oldest is
    // dropped when the queue is full), the next dataset carries STATUS_TRANSIENT and the status
    // keeps it until cleared. Returns the record's id (1, 2, ...).
    uint16_t injectArc(const ArcCfgAttr& cfg, const std::string& description);
    // Transient records on their own: while a run goes on, one every periodMs (0: none) with the arc
    // configuration that cfg gives, its description the next of descriptions in turn.
    void produceArcs(int periodMs, std::vector<std::string> descriptions, std::function<ArcCfgAttr()> cfg);
    // Hostile texts: trigger events are described by hostile::text at the longest length they can have.
    void setHostileTexts(bool on) { hostileTexts_ = on; }
    // The longest description an arc record carries, and the longest a trigger event's can be for the
    // client's 100-byte trigger replies (length, header and check word take 10 bytes, the NUL one).
    static constexpr std::size_t DESCRIPTION_CHARS = 99;
    static constexpr std::size_t TRIGGER_DESCRIPTION_CHARS = 89;

    // Output level: the voltage and current of every tracking record from now on are multiplied by
    // this factor (1 by default), so that a threshold trigger begins and ends on demand.
    void setOutputLevel(double factor);
    double outputLevel() const { return outputLevel_; }
    // The nth tracking dataset of the next run (1: its first) carries these status bits besides its
    // own. Marks are forgotten once used, and by clearMarks.
    void markTrackingDataset(int nth, uint32_t bits);
    void clearMarks();
    // Every sweep and time-domain dataset from now on carries these status bits besides its own (the
    // alert bits the receiver raises, for instance); 0 ends it.
    void setSegmentStatus(uint32_t bits) { segmentStatus_ = bits; }
    uint32_t segmentStatus() const { return segmentStatus_; }

    void setTriggers(const SimTriggerSetup& setup);
    // 1 while a trigger event lasts (fired, or within the post-trigger time), else 0.
    uint8_t triggerState() const { return inTrigger_ ? 1 : 0; }
    // What fired the last trigger event; empty before the first.
    const std::string& triggerDescription() const { return trigDescription_; }
    // Trigger events since the host started; the datasets of an event carry its number (from 1,
    // never 0) in the first of their nine receiver words.
    uint16_t triggerEventId() const { return trigEventId_; }

    // Receiver words of every tracking dataset: word 0 the trigger event (0 outside one), words 1
    // and 2 the low and high half of the dataset's sequence number (1, 2, ... since the host
    // started), so that a client sees a lost, doubled or reordered dataset.
    static constexpr int WORD_TRIGGER_ID = 0;
    static constexpr int WORD_SEQ_LOW = 1;
    static constexpr int WORD_SEQ_HIGH = 2;
    // Sweep and time-domain segments: info byte A the segment's index, info byte B the number of
    // segments, the end byte the segment flag (SEGMENT_FIRST, SEGMENT_LAST, both for one segment).
    static constexpr uint8_t SEGMENT_FIRST = 1;
    static constexpr uint8_t SEGMENT_LAST = 2;
    uint32_t trackingSequence() const { return seq_; }

    // Since the receiver was built: datasets (arc records) put into a queue, and those a full queue
    // dropped unread; trigger events begun.
    uint64_t produced(SimQueue q) const { return produced_[index(q)]; }
    uint64_t dropped(SimQueue q) const { return dropped_[index(q)]; }
    // Datasets dropped unread that were this client's: of the queues it reads, since the receiver was built,
    // as far as it could know of them: those dropped before it last read a queue or the warning word. What a
    // full queue drops after a client's last read (it stopped its capture, another client's run took over,
    // it left) was never its capture's loss.
    uint64_t droppedFor(uint32_t link) const;
    // A client left: nothing is charged to it any more.
    void clientLeft(uint32_t link);
    // Every client's count of datasets dropped unread, by link.
    const std::map<uint32_t, uint64_t>& droppedByClient() const { return droppedFor_; }
    uint64_t triggerEventsBegun() const { return eventsBegun_; }

private:
    SimStamp stampAt(int64_t monoUs, uint32_t elapsedMs);
    void push(SimQueue q, std::vector<uint8_t>&& bytes);
    void pumpTracking(int64_t now);
    void pumpSegments(int64_t now, SimQueue q, int total, int64_t stepUs);
    void makeTracking(int64_t t);
    void evaluateTrigger(int64_t t, const std::vector<uint8_t>& bytes);
    bool fires(std::string& why);
    uint16_t makeArc(const ArcCfgAttr& cfg, const std::string& description, int64_t now);
    void pumpArcs(int64_t now);

    // A dataset in a queue: its packet form, its place in the order of measurement, the run that measured it
    // and that run's starter, and whether it carries the starter's old mark.
    struct Queued {
        std::vector<uint8_t> bytes;
        uint64_t made = 0;
        uint32_t run = 0;
        uint32_t owner = NO_CLIENT;
        bool oldMark = false;
    };
    static constexpr unsigned bit(SimQueue q) { return 1u << static_cast<unsigned>(q); }
    bool reads(uint32_t link, SimQueue q) const;
    // Whether this client may take it: a dataset of the run going on, or one kept for it.
    bool mayTake(const Queued& e, uint32_t link) const
    {
        return e.run == run_ || e.run == ANY_RUN || e.owner == link;
    }
    static constexpr uint32_t ANY_RUN = 0;  // runs are numbered from 1
    // The clients whose acquisition a change by changer ends are owed it, from the next dataset measured.
    void owe(uint32_t changer);
    // n datasets of q like e that a full queue dropped are lost for the clients that read q and may take e,
    // unless they were measured after a change that ended that client's acquisition.
    void charge(SimQueue q, const Queued& e, uint64_t n);
    // A client took this dataset: when a change is owed to it and the dataset was measured after the change,
    // its status word carries 0x10 (true), as it does when it was measured while its starter kept an old
    // mark and that starter takes it (false: that tells nothing new).
    bool mark(uint32_t link, Queued& e) const;
    // The run measures n datasets: the old mark its starter keeps is carried by those among the first
    // OLD_MARK_DATASETS; true when the first of them carries it.
    bool measureOldMark(int64_t n);
    // A client took datasets, some of them marked: the change owed to it is told.
    void delivered(uint32_t link, SimQueue q, bool marked);
    // Whether this client has datasets to take that were measured before the change owed to it.
    bool holdsEarlier(uint32_t link) const;

    HostClock& clock_;
    SimRng rng_;
    bool running_ = false;
    uint8_t runMode_ = RUN_NONE;
    uint32_t starter_ = NO_CLIENT;
    int64_t runStartUs_ = 0;
    SimRunSetup setup_;
    std::vector<SimTone> tones_;
    int64_t periodUs_ = 0;
    int64_t nextDueUs_ = 0;
    int segmentsDone_ = 0;

    static constexpr size_t index(SimQueue q) { return static_cast<size_t>(q); }

    std::array<std::deque<Queued>, static_cast<size_t>(SimQueue::Count)> queues_;
    uint64_t made_ = 0;  // datasets measured so far: the next one's place
    uint32_t run_ = 0;  // runs started so far: the number of the run going on (or the last)
    std::array<uint64_t, static_cast<size_t>(SimQueue::Count)> produced_{};
    std::array<uint64_t, static_cast<size_t>(SimQueue::Count)> dropped_{};
    uint64_t eventsBegun_ = 0;

    std::map<uint32_t, uint64_t> owed_;  // clients owed STATUS_CFG_CHANGED: from the dataset measured then
    std::map<uint32_t, int> oldMark_;  // clients keeping an old mark: the datasets still to carry it
    bool oldMarkNow_ = false;  // the dataset being measured carries its starter's old mark
    std::map<uint32_t, unsigned> reads_;  // the queues each client asked for datasets since its last start
    std::map<uint32_t, uint64_t> droppedFor_;
    std::map<uint32_t, uint64_t> unseenFor_;  // dropped since the client's last read
    std::set<uint32_t> overflowFor_;  // clients whose warning word tells of an overflow
    bool transientPending_ = false;  // the next dataset marks the transient
    bool transientLatched_ = false;  // the status keeps it until cleared
    uint32_t warning_ = 0;
    uint32_t error_ = 0;
    uint16_t lastArcId_ = 0;
    int64_t arcPeriodUs_ = 0;
    int64_t nextArcUs_ = 0;
    size_t nextArcText_ = 0;
    std::vector<std::string> arcTexts_;
    std::function<ArcCfgAttr()> arcCfg_;
    bool hostileTexts_ = false;

    SimTriggerSetup trig_;
    ThresholdTrigger thresholds_[3];
    StepTrigger step_;
    bool inTrigger_ = false;
    int64_t lastFireUs_ = 0;
    std::deque<std::vector<uint8_t>> preRing_;
    std::string trigDescription_;

    double outputLevel_ = 1.0;
    std::vector<std::pair<int, uint32_t>> marks_;
    uint32_t segmentStatus_ = 0;
    int batchLimit_ = 0;
    int runDatasets_ = 0;
    uint32_t seq_ = 0;
    uint16_t trigEventId_ = 0;

    StdDataset stdDs_;
    SweepDataset sweepDs_;
    TdDataset tdDs_;
    ArcFile arcRec_;
};
