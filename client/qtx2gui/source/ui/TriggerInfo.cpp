/*
 * Keeps a queue of heap copies in a fixed pointer array, oldest at index 0 and unused slots null.
 * push deep-copies a record and pop copies it into the caller's buffer, then frees it, so no text
 * buffer is shared with callers.
 */
#include "qtx2gui/source/ui/TriggerInfo.h"

#include <cstring>

TriggerInfoList::TriggerInfoList(int capacity)
    : p_info_(new TriggerInfo*[capacity > 0 ? capacity : 1]()), capacity_(capacity > 0 ? capacity : 1)
{}

TriggerInfoList::~TriggerInfoList()
{
    clear();
    delete[] p_info_;
}

bool TriggerInfoList::push(const TriggerInfo& info)
{
    if (count_ >= capacity_) {
        return false;
    }
    auto* p_copy = new TriggerInfo;
    p_copy->state = info.state;
    if (info.p_description != nullptr && info.size > 0) {
        p_copy->size = info.size;
        // The zeroed buffer supplies the terminator, since strncpy writes at most size - 1
        // characters: size 4 with "abcdef" stores "abc".
        p_copy->p_description = new char[static_cast<size_t>(info.size)]();
        std::strncpy(p_copy->p_description, info.p_description, static_cast<size_t>(info.size - 1));
    }
    p_info_[count_++] = p_copy;
    return true;
}

bool TriggerInfoList::pop(TriggerInfo& out)
{
    if (count_ == 0) {
        return false;
    }
    TriggerInfo* p_oldest = p_info_[0];
    out.state = p_oldest->state;
    if (out.p_description == nullptr) {
        out.size = 0;
    } else if (out.size > 0) {
        std::memset(out.p_description, 0, static_cast<size_t>(out.size));
        if (p_oldest->p_description != nullptr) {
            std::strncpy(out.p_description, p_oldest->p_description, static_cast<size_t>(out.size - 1));
        }
    }
    delete[] p_oldest->p_description;
    delete p_oldest;
    // Moves the remaining pointers down so index 0 is again the oldest; the vacated last slot is
    // nulled below.
    for (int i = 1; i < count_; ++i) {
        p_info_[i - 1] = p_info_[i];
    }
    p_info_[--count_] = nullptr;
    return true;
}

void TriggerInfoList::clear()
{
    for (int i = 0; i < count_; ++i) {
        delete[] p_info_[i]->p_description;
        delete p_info_[i];
        p_info_[i] = nullptr;
    }
    count_ = 0;
}
