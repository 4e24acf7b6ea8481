// The description of a trigger event as the scanner reads it from the receiver, and the queue in
// which the analyzer thread keeps the descriptions until the datasets of their event arrive.
#pragma once

#include <cstdint>

// A plain record: the text buffer belongs to whoever made the record.
struct TriggerInfo {
    uint8_t state = 0;  // identifier: the receiver's trigger state
    char* p_description = nullptr;  // NUL-terminated, or null
    int size = 0;  // bytes of the buffer
};

// At most `capacity` descriptions (10 by default), oldest first. Not locked: its owner's lock
// guards it.
class TriggerInfoList {
public:
    static constexpr int DEFAULT_CAPACITY = 10;

    explicit TriggerInfoList(int capacity = DEFAULT_CAPACITY);
    virtual ~TriggerInfoList();
    TriggerInfoList(const TriggerInfoList&) = delete;
    TriggerInfoList& operator=(const TriggerInfoList&) = delete;

    // Stores a copy (a buffer of the record's size holding its text, terminated within it; no
    // buffer for a null text). False when the list is full.
    bool push(const TriggerInfo& info);
    // Moves the oldest record into out: its identifier, its text copied with at most out.size - 1
    // characters and terminated (out's buffer zeroed when the stored text is null). A caller
    // without a buffer gets size 0. False when the list is empty.
    bool pop(TriggerInfo& out);
    void clear();
    int getCount() const { return count_; }

private:
    TriggerInfo** p_info_;
    int capacity_;
    int count_ = 0;
};
