// The receiver's I/O point lists as the host keeps them: up to 10 lists at instances 1 to 10, the
// active one, and the copy of both that "save" keeps and "restore" brings back (empty until saved).
// Touched under the host's lock only; tests preload lists under that lock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "libpnp/source/IOPointListObj.h"

class HostPointLists {
public:
    static constexpr int MAX_LISTS = 10;

    HostPointLists();
    ~HostPointLists();
    HostPointLists(const HostPointLists&) = delete;
    HostPointLists& operator=(const HostPointLists&) = delete;

    // The list at inst; null when none is held there.
    IOPointListObj* list(uint8_t inst);
    // A new empty list at the lowest free instance; 0 when 10 are held.
    uint8_t create();
    // A new empty list at inst (1 to 10) in place of any held there; null for another instance.
    IOPointListObj* put(uint8_t inst);
    // Removes the list; it is no longer the active one. False when none is held there.
    bool destroy(uint8_t inst);
    // The held instances, ascending.
    std::vector<uint8_t> instances() const;

    uint8_t active() const { return active_; }
    // 0 or a held instance; false (nothing changed) otherwise.
    bool setActive(uint8_t inst);

    void save();
    void restore();

private:
    static bool valid(uint8_t inst) { return inst >= 1 && inst <= MAX_LISTS; }

    std::unique_ptr<IOPointListObj> lists_[MAX_LISTS];
    uint8_t active_ = 0;
    std::optional<std::vector<uint8_t>> saved_[MAX_LISTS];
    uint8_t savedActive_ = 0;
};
