/*
 * Holds point lists in ten slots and snapshots them as serialized bytes. Calls go through list(),
 * which turns instance n into slot n - 1 and gives null for an invalid or empty one. save() stores
 * packets instead of pointers, so later edits to a live list leave the snapshot alone, and
 * restore() builds new objects from them. A pointer from list() or put() therefore dies when its
 * slot is replaced, destroyed or restored.
 */
#include "qtx2host/lib/HostPointLists.h"

namespace {

std::vector<uint8_t> packetOf(IOPointListObj& list)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(list.size()));
    // serialize() reports how many bytes it wrote, and the buffer is cut to that length so that
    // restore() hands deserialize() no padding.
    bytes.resize(static_cast<size_t>(list.serialize(bytes.data(), static_cast<int>(bytes.size()))));
    return bytes;
}

}  // namespace

HostPointLists::HostPointLists() = default;
HostPointLists::~HostPointLists() = default;

IOPointListObj* HostPointLists::list(uint8_t inst)
{
    return valid(inst) ? lists_[inst - 1].get() : nullptr;
}

uint8_t HostPointLists::create()
{
    for (uint8_t inst = 1; inst <= MAX_LISTS; ++inst) {
        if (!lists_[inst - 1]) {
            put(inst);
            return inst;
        }
    }
    return 0;
}

IOPointListObj* HostPointLists::put(uint8_t inst)
{
    if (!valid(inst)) {
        return nullptr;
    }
    // The active instance is not touched, so replacing the active list leaves the new empty one
    // active.
    lists_[inst - 1] = std::make_unique<IOPointListObj>();
    return lists_[inst - 1].get();
}

bool HostPointLists::destroy(uint8_t inst)
{
    if (list(inst) == nullptr) {
        return false;
    }
    lists_[inst - 1].reset();
    if (active_ == inst) {
        active_ = 0;
    }
    return true;
}

std::vector<uint8_t> HostPointLists::instances() const
{
    std::vector<uint8_t> out;
    for (uint8_t inst = 1; inst <= MAX_LISTS; ++inst) {
        if (lists_[inst - 1]) {
            out.push_back(inst);
        }
    }
    return out;
}

bool HostPointLists::setActive(uint8_t inst)
{
    if (inst != 0 && list(inst) == nullptr) {
        return false;
    }
    active_ = inst;
    return true;
}

void HostPointLists::save()
{
    for (int i = 0; i < MAX_LISTS; ++i) {
        // Clearing first keeps a packet of an earlier save from surviving in a slot that is empty
        // now.
        saved_[i].reset();
        if (lists_[i]) {
            saved_[i] = packetOf(*lists_[i]);
        }
    }
    savedActive_ = active_;
}

void HostPointLists::restore()
{
    for (int i = 0; i < MAX_LISTS; ++i) {
        // Lists made since the save are dropped too; with nothing saved, this empties all slots
        // and the active instance becomes 0.
        lists_[i].reset();
        if (saved_[i]) {
            lists_[i] = std::make_unique<IOPointListObj>();
            lists_[i]->deserialize(saved_[i]->data(), static_cast<int>(saved_[i]->size()));
        }
    }
    active_ = savedActive_;
}
