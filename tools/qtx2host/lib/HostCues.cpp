/*
 * Holds a queue of cues and applies a cue to the bytes of a finished reply. push and take work
 * first in, first out under the queue's own mutex, so they can be called from different threads. A
 * Pass or Stall cue stands for count uses and is handed out one at a time; other kinds are used
 * once. applyCueToReply touches no queue and alters only a copy.
 */
#include "qtx2host/lib/HostCues.h"

#include <algorithm>
#include <utility>

#include "marncomm/source/MCTypes.h"
#include "marncomm/source/MCWire.h"

void HostCueQueue::push(HostCue cue)
{
    // Only for Pass and Stall is count a number of uses, so only there is a count below 1 dropped;
    // Truncate gives a negative count a meaning of its own.
    const bool counted = cue.kind == HostCue::Kind::Pass || cue.kind == HostCue::Kind::Stall;
    if (cue.kind == HostCue::Kind::None || (counted && cue.count < 1)) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    cues_.push_back(std::move(cue));
}

HostCue HostCueQueue::take()
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (cues_.empty()) {
        return HostCue{};
    }
    HostCue& front = cues_.front();
    // A Pass with count 3 is handed out as three cues of count 1: two copies from here, then the
    // entry itself below, which leaves the queue.
    if ((front.kind == HostCue::Kind::Pass || front.kind == HostCue::Kind::Stall) && front.count > 1) {
        --front.count;
        HostCue one = front;
        one.count = 1;
        return one;
    }
    HostCue cue = std::move(front);
    cues_.pop_front();
    return cue;
}

void HostCueQueue::clear()
{
    std::lock_guard<std::mutex> guard(mutex_);
    cues_.clear();
}

int HostCueQueue::pending() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    int n = 0;
    for (const HostCue& cue : cues_) {
        n += cue.kind == HostCue::Kind::Pass || cue.kind == HostCue::Kind::Stall ? cue.count : 1;
    }
    return n;
}

std::vector<uint8_t> applyCueToReply(const HostCue& cue, const uint8_t* reply, int replyLen)
{
    std::vector<uint8_t> out(reply, reply + replyLen);
    switch (cue.kind) {
    case HostCue::Kind::CloseMidReply:
    case HostCue::Kind::Truncate: {
        // A negative count keeps half the reply, 10 bytes of 20. Otherwise count bytes are kept,
        // but no more than there are.
        const int keep = cue.count < 0 ? replyLen / 2 : std::min(cue.count, replyLen);
        out.resize(static_cast<size_t>(keep));
        break;
    }
    case HostCue::Kind::WrongLength:
        // Overwrites only the announced length; the number of bytes stays the same.
        putBE16(out.data(), cue.value);
        break;
    case HostCue::Kind::BadCheckWord:
        putBE16(out.data() + replyLen - MC_CHECKWORD_SIZE, cue.value);
        break;
    case HostCue::Kind::Oversize: {
        // The reply's header and payload, cut or padded with zeros to the announced length.
        const int length = std::max<int>(cue.value, MC_MIN_LENGTH);
        out.assign(reply, reply + std::min(replyLen - MC_CHECKWORD_SIZE, length));
        out.resize(static_cast<size_t>(length + MC_CHECKWORD_SIZE), 0);
        putBE16(out.data(), static_cast<uint16_t>(length));
        break;
    }
    default:
        break;
    }
    return out;
}
