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
        out = static_cast<float>(i != 0.0 ? v / i : 0.0);
        return true;
    case e_simUnitsPower:
    case e_simUnitsDelPower:
        out = static_cast<float>(power);
        return true;
    case e_simUnitsPowerDbm:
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

SimReceiver::SimReceiver(HostClock& clock)
    : clock_(clock),
      rng_(DEFAULT_SEED),
      stdDs_(static_cast<uint16_t>(255)),
      sweepDs_(DsDataset::MAX_POINTS),
      tdDs_(DsDataset::MAX_POINTS),
      arcRec_(ArcFile::MAX_SAMPLES)
{}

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
    pump();
    const int64_t now = clock_.nowUs();
    running_ = true;
    nextArcUs_ = now + arcPeriodUs_;
    runMode_ = setup.runMode;
    setup_ = setup;
    starter_ = starterLink;
    runStartUs_ = now;
    // The starter runs its own configuration; a change owed to any other client stays owed.
    cfgOwed_.erase(starterLink);
    readers_.clear();
    transientPending_ = false;
    segmentsDone_ = 0;
    switch (runMode_) {
    case RUN_TRACKING:
        runDatasets_ = 0;
        tones_ = simTones(setup_.tracking);
        periodUs_ = setup_.periodUs > 0
                        ? std::clamp<int64_t>(setup_.periodUs, MIN_PERIOD_US, MAX_PERIOD_MS * US_PER_MS)
                        : std::clamp<int64_t>(setup_.tracking.DataUpdateRate, 1, MAX_PERIOD_MS) * US_PER_MS;
        nextDueUs_ = now + periodUs_;
        clear(SimQueue::Tracking);
        clear(SimQueue::Triggered);
        inTrigger_ = false;
        preRing_.clear();
        break;
    case RUN_SWEEP:
        periodUs_ = std::max<int64_t>(setup_.sweep.blockUs, US_PER_MS);
        nextDueUs_ = now + periodUs_;
        clear(SimQueue::Sweep);
        break;
    case RUN_TD:
        periodUs_ = TD_TRANSFER_US;
        nextDueUs_ = now + std::max(setup_.td.cfg.timeScale, 1) + TD_TRANSFER_US;
        clear(SimQueue::Td);
        break;
    default:
        running_ = false;
        runMode_ = RUN_NONE;
        break;
    }
}

void SimReceiver::stop()
{
    pump();
    running_ = false;
    transientPending_ = false;
    inTrigger_ = false;
}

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
    // A client that stayed away long finds the queue's worth of records, not one for every period missed.
    const int64_t backlog = arcPeriodUs_ * capacity(SimQueue::Arc);
    if (now - nextArcUs_ > backlog) {
        nextArcUs_ = now - backlog;
    }
    while (nextArcUs_ <= now) {
        makeArc(arcCfg_(), arcTexts_[nextArcText_], nextArcUs_);
        nextArcText_ = (nextArcText_ + 1) % arcTexts_.size();
        nextArcUs_ += arcPeriodUs_;
    }
}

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
        queue.pop_front();
        warning_ |= WARNING_OVERFLOW;
        ++dropped_[index(q)];
    }
    queue.push_back(std::move(bytes));
    ++produced_[index(q)];
}

void SimReceiver::pumpTracking(int64_t now)
{
    if (tones_.empty() || nextDueUs_ > now) {
        return;
    }
    int64_t due = (now - nextDueUs_) / periodUs_ + 1;
    const int64_t cap = capacity(SimQueue::Tracking);
    if (due > cap) {
        // More than the queue holds fell due: the older ones would be dropped unread anyway. They were
        // measured all the same: they take their numbers, so that a client sees the gap.
        nextDueUs_ += (due - cap) * periodUs_;
        seq_ += static_cast<uint32_t>(due - cap);
        runDatasets_ += static_cast<int>(due - cap);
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
    SimStamp stamp = stampAt(t, static_cast<uint32_t>(periodUs_ / US_PER_MS));
    ++runDatasets_;
    for (auto it = marks_.begin(); it != marks_.end();) {
        if (it->first == runDatasets_) {
            stamp.status |= it->second;
            it = marks_.erase(it);
        } else {
            ++it;
        }
    }
    simTrackingDataset(stdDs_, tones_, setup_.attn, setup_.averaged, stamp, rng_);
    if (outputLevel_ != 1.0) {
        for (int r = 0; r < stdDs_.getCount(); ++r) {
            StdRecord* p_rec = const_cast<StdRecord*>(stdDs_.getRecord(r));
            p_rec->voltage = static_cast<float>(p_rec->voltage * outputLevel_);
            p_rec->current = static_cast<float>(p_rec->current * outputLevel_);
        }
    }
    ++seq_;
    StdHeader* p_hdr = stdDs_.getHeaderPtr();
    p_hdr->words[WORD_TRIGGER_ID] = 0;
    p_hdr->words[WORD_SEQ_LOW] = static_cast<uint16_t>(seq_ & 0xFFFFu);
    p_hdr->words[WORD_SEQ_HIGH] = static_cast<uint16_t>(seq_ >> 16);
    std::vector<uint8_t> bytes(static_cast<size_t>(stdDs_.size()));
    const int n = stdDs_.serialize(bytes.data(), static_cast<int>(bytes.size()));
    bytes.resize(static_cast<size_t>(std::max(n, 0)));
    evaluateTrigger(t, bytes);
    push(SimQueue::Tracking, std::move(bytes));
}

void SimReceiver::pumpSegments(int64_t now, SimQueue q, int total, int64_t stepUs)
{
    while (segmentsDone_ < total && nextDueUs_ <= now) {
        if (count(q) >= capacity(q)) {
            // The receiver holds the rest until the client has taken some.
            nextDueUs_ = now + stepUs;
            return;
        }
        SimStamp stamp = stampAt(nextDueUs_, static_cast<uint32_t>(stepUs / US_PER_MS));
        stamp.status |= segmentStatus_;
        int n = 0;
        std::vector<uint8_t> bytes;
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

int SimReceiver::frontSize(SimQueue q) const
{
    const auto& queue = queues_[index(q)];
    return queue.empty() ? -1 : static_cast<int>(queue.front().size());
}

int SimReceiver::backSize(SimQueue q) const
{
    const auto& queue = queues_[index(q)];
    return queue.empty() ? -1 : static_cast<int>(queue.back().size());
}

void SimReceiver::deliver(uint32_t link, std::vector<uint8_t>& bytes, const std::vector<size_t>& starts)
{
    if (link == NO_CLIENT || starts.empty()) {
        return;
    }
    if (running_) {
        readers_.insert(link);
    }
    if (cfgOwed_.erase(link) == 0) {
        return;
    }
    // The status word opens every dataset's packet form, big-endian.
    for (const size_t at : starts) {
        if (at + 4 <= bytes.size()) {
            bytes[at + 3] = static_cast<uint8_t>(bytes[at + 3] | STATUS_CFG_CHANGED);
        }
    }
}

bool SimReceiver::takeNext(SimQueue q, std::vector<uint8_t>& out, uint32_t link)
{
    auto& queue = queues_[index(q)];
    if (queue.empty()) {
        return false;
    }
    out = std::move(queue.front());
    queue.pop_front();
    deliver(link, out, {0});
    return true;
}

bool SimReceiver::peekLast(SimQueue q, std::vector<uint8_t>& out, uint32_t link)
{
    const auto& queue = queues_[index(q)];
    if (queue.empty()) {
        return false;
    }
    out = queue.back();
    deliver(link, out, {0});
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
    std::vector<size_t> starts;
    while (taken < maxCount && !queue.empty() && bytes + queue.front().size() <= limit) {
        bytes += queue.front().size();
        starts.push_back(out.size());
        out.insert(out.end(), queue.front().begin(), queue.front().end());
        queue.pop_front();
        ++taken;
    }
    deliver(link, out, starts);
    return taken;
}

void SimReceiver::clear(SimQueue q)
{
    queues_[index(q)].clear();
}

uint32_t SimReceiver::status(uint32_t link) const
{
    return (queues_[index(SimQueue::Arc)].empty() ? 0 : STATUS_ARC_WAITING) |
           (transientLatched_ ? STATUS_TRANSIENT : 0) | (owesConfigChanged(link) ? STATUS_CFG_CHANGED : 0);
}

void SimReceiver::clearStatus()
{
    transientLatched_ = false;
    warning_ = 0;
    error_ = 0;
}

uint32_t SimReceiver::daqStatus(uint32_t link) const
{
    return (running_ ? DAQ_RUNNING : 0) | (owesConfigChanged(link) ? DAQ_CFG_CHANGED : 0);
}

void SimReceiver::configChangedByOther(uint32_t changer)
{
    if (!running_) {
        return;
    }
    pump();
    std::set<uint32_t> stake = readers_;
    stake.insert(starter_);
    for (const uint32_t link : stake) {
        if (link != NO_CLIENT && link != changer) {
            cfgOwed_.insert(link);
        }
    }
}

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
    transientPending_ = running_;
    transientLatched_ = true;
    return id;
}

void SimReceiver::setTriggers(const SimTriggerSetup& setup)
{
    pump();
    trig_ = setup;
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
            const uint32_t setFreq = tones_[static_cast<size_t>(r)].setFreq;
            float value = 0.0f;
            if (rec == nullptr || !quantity(*rec, setFreq, cond.units, value) ||
                !thresholds_[c].isTriggered(&value, setFreq)) {
                continue;
            }
            if (cond.freq != 0) {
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

void SimReceiver::markTrackingDataset(int nth, uint32_t bits)
{
    marks_.emplace_back(nth, bits);
}

void SimReceiver::clearMarks()
{
    marks_.clear();
}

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
            if (++trigEventId_ == 0) {
                trigEventId_ = 1;
            }
            ++eventsBegun_;
            while (!preRing_.empty()) {
                push(SimQueue::Triggered, withTriggerId(std::move(preRing_.front()), trigEventId_));
                preRing_.pop_front();
            }
        }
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
    const size_t keep = static_cast<size_t>(std::clamp(trig_.numPreTrigDS, 0, capacity(SimQueue::Triggered)));
    preRing_.push_back(bytes);
    while (preRing_.size() > keep) {
        preRing_.pop_front();
    }
}
