/*
 * Stores texts by number in one mutex-guarded table. Registration copies the strings in and lookup
 * copies them out, so callers hold no reference into the table.
 */
#include "qtx2gui/platform/window/StringTable.h"

#include <map>
#include <mutex>

namespace {

struct Table {
    std::mutex mutex;
    std::map<UINT, std::string> texts;
};

Table& table()
{
    static Table* t = new Table;  // lives to the end of the process; read by late destructors
    return *t;
}

}  // namespace

void RegisterStrings(std::initializer_list<std::pair<UINT, const char*>> entries)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // A null text is stored as "", so its id still counts as registered.
    for (const auto& [id, text] : entries)
        t.texts[id] = text != nullptr ? text : "";
}

BOOL LoadString(UINT id, std::string& text)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.texts.find(id);
    if (it == t.texts.end()) {
        text.clear();
        return FALSE;
    }
    text = it->second;
    return TRUE;
}

std::string LoadStringOr(UINT id, const std::string& fallback)
{
    std::string text;
    // The fallback is for missing ids only; a registered empty text is returned as it is.
    return LoadString(id, text) ? text : fallback;
}
