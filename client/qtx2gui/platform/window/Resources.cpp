/*
 * Keeps menus, toolbars and frames in three maps by resource id, behind one mutex. The Register
 * calls move a definition in through put(), and the Find calls return a pointer through get().
 * Callers use that pointer after the lock is released, so replaced definitions are retired instead
 * of freed.
 */
#include "qtx2gui/platform/window/Resources.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

struct Store {
    std::mutex mutex;
    // Entries are never removed, so pointers handed out stay valid; a new registration replaces
    // the entry's value in place only for ids not registered before.
    std::map<UINT, std::shared_ptr<std::vector<MenuItemDef>>> menus;
    std::map<UINT, std::shared_ptr<ToolBarDef>> toolbars;
    std::map<UINT, std::shared_ptr<FrameDef>> frames;
    std::vector<std::shared_ptr<void>> retired;  // replaced entries, kept alive for old pointers
};

Store& store()
{
    // Never deleted, so pointers into it hold through static destruction too.
    static Store* s = new Store;
    return *s;
}

// The caller holds the store's mutex, which put() does not take itself.
template <typename T>
void put(std::map<UINT, std::shared_ptr<T>>& map, UINT id, T value)
{
    auto& slot = map[id];
    // The old value moves to retired before the slot is overwritten; otherwise its last reference
    // would go and earlier pointers would dangle.
    if (slot)
        store().retired.push_back(slot);
    slot = std::make_shared<T>(std::move(value));
}

// Null for an unknown id; find() is used so that a lookup adds no empty slot.
template <typename T>
const T* get(const std::map<UINT, std::shared_ptr<T>>& map, UINT id)
{
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second.get();
}

}  // namespace

void RegisterMenuResource(UINT id, std::vector<MenuItemDef> popups)
{
    std::lock_guard<std::mutex> lock(store().mutex);
    put(store().menus, id, std::move(popups));
}

const std::vector<MenuItemDef>* FindMenuResource(UINT id)
{
    std::lock_guard<std::mutex> lock(store().mutex);
    return get(store().menus, id);
}

void RegisterToolBarResource(UINT id, ToolBarDef def)
{
    std::lock_guard<std::mutex> lock(store().mutex);
    put(store().toolbars, id, std::move(def));
}

const ToolBarDef* FindToolBarResource(UINT id)
{
    std::lock_guard<std::mutex> lock(store().mutex);
    return get(store().toolbars, id);
}

void RegisterFrameResource(UINT id, FrameDef def)
{
    std::lock_guard<std::mutex> lock(store().mutex);
    put(store().frames, id, std::move(def));
}

const FrameDef* FindFrameResource(UINT id)
{
    std::lock_guard<std::mutex> lock(store().mutex);
    return get(store().frames, id);
}
