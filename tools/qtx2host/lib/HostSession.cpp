/*
 * Resets a link's log-in state and owns the per-class data attached to it, at most one object per
 * class id.
 */
#include "qtx2host/lib/HostSession.h"

#include <utility>

void HostSession::logOut()
{
    // The host's table still counts this instance as in use, so callers release it there before
    // logging out.
    connInst_ = 0;
    connParams_.setDefaults();
    hasConnParams_ = false;
    clientIdentity_.setDefaults();
    identified_ = false;
    data_.clear();
}

HostSessionData* HostSession::data(uint8_t classId) const
{
    const auto it = data_.find(classId);
    return it == data_.end() ? nullptr : it->second.get();
}

void HostSession::setData(uint8_t classId, std::unique_ptr<HostSessionData> data)
{
    if (data) {
        data_[classId] = std::move(data);
    } else {
        data_.erase(classId);
    }
}
