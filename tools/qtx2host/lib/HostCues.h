// Misbehaviour on cue: a queue of cues that test threads fill and the links take, one per
// command (see StandInHost for what each does on the wire).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

struct HostCue {
    enum class Kind {
        None,
        Pass,  // handled as usual (lets a later cue reach a later command)
        Stall,  // no reply
        CloseMidReply,  // count bytes of the reply, then the link is closed
        Nak,  // a NAK of code instead of handling
        WrongLength,  // value in the length field
        BadCheckWord,  // value as check word
        Truncate,  // count bytes of the reply, then silence
        Oversize,  // a reply of length field value
        ExtraPacket,  // bytes sent before the reply
        Late,  // the reply sent count milliseconds after the command came
        Held  // the reply sent once released
    };

    Kind kind = Kind::None;
    int count = 0;  // Pass, Stall: commands still to take; CloseMidReply, Truncate: bytes (-1 half);
        // Late: the delay in milliseconds
    uint16_t value = 0;  // Nak: code; WrongLength, BadCheckWord, Oversize: the field
    std::vector<uint8_t> bytes;
};

class HostCueQueue {
public:
    void push(HostCue cue);
    // The cue for the next command (Kind::None when none is queued); a pass or stall of n is taken
    // once per command.
    HostCue take();
    void clear();
    // Queued cues; a pass or stall of n counts n.
    int pending() const;

private:
    mutable std::mutex mutex_;
    std::deque<HostCue> cues_;
};

// The reply bytes as a cue changes them. Returns what to send before closing or going silent:
// the whole (changed) reply for the cues that only change bytes.
std::vector<uint8_t> applyCueToReply(const HostCue& cue, const uint8_t* reply, int replyLen);
