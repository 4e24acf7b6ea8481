/*
 * Bounded first-in, first-out queue of document requests: push copies onto the back, pop copies
 * out and removes the front, and each operation runs under one lock.
 */
#include "qtx2gui/source/datasets/DocParamList.h"

#include <mutex>

DocParams::~DocParams() = default;

// A negative capacity becomes 0, which makes push refuse every entry and keeps the cast for
// reserve from producing a huge size.
DocParamList::DocParamList(int capacity) : capacity_(capacity > 0 ? capacity : 0)
{
    list_.reserve(static_cast<size_t>(capacity_));
}

DocParamList::~DocParamList()
{
    clear();
}

bool DocParamList::push(const DocParams& params)
{
    std::lock_guard<CriticalSection> guard(lock_);
    if (static_cast<int>(list_.size()) >= capacity_) {
        return false;
    }
    list_.push_back(std::make_unique<DocParams>(params));
    return true;
}

bool DocParamList::pop(DocParams& out)
{
    std::lock_guard<CriticalSection> guard(lock_);
    if (list_.empty()) {
        return false;
    }
    out = *list_.front();
    list_.erase(list_.begin());
    return true;
}

void DocParamList::clear()
{
    std::lock_guard<CriticalSection> guard(lock_);
    list_.clear();
}

int DocParamList::getCount() const
{
    std::lock_guard<CriticalSection> guard(lock_);
    return static_cast<int>(list_.size());
}
