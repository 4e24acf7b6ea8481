/*
 * Hands out message numbers from a mutex-guarded map that only grows, so a number is never given
 * to two names.
 */
#include "qtx2gui/platform/window/RegisteredMessage.h"

#include <map>
#include <mutex>
#include <string>

UINT RegisterWindowMessage(const char* name)
{
    if (name == nullptr || *name == '\0')
        return 0;
    // Function-local statics: safe whatever the order of static initialisation.
    static std::mutex mutex;
    static std::map<std::string, UINT> ids;
    std::lock_guard<std::mutex> lock(mutex);
    // The first name gets 0xC000, the second 0xC001; for a known name emplace inserts nothing and
    // the stored number is returned.
    const auto [it, added] = ids.emplace(name, static_cast<UINT>(0xC000 + ids.size()));
    return it->second;
}
