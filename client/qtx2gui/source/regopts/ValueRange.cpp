#include "qtx2gui/source/regopts/ValueRange.h"

#include <mutex>
#include <set>
#include <tuple>

std::string outOfRangeNotice(const OutOfRange& found)
{
    const ValueRange& r = *found.range;
    return "The stored setting \"" + std::string(r.what) + "\" of the " + r.page + " page (" +
           std::to_string(found.stored) + ") is outside the range the page accepts (" +
           std::to_string(r.min) + " to " + std::to_string(r.max) + "); " + std::to_string(found.taken) +
           " is used.";
}

std::string betweenWarning(const ValueRange& range, int64_t value)
{
    return "The " + std::string(range.what) + " (" + std::to_string(value) + ") must be between " +
           std::to_string(range.min) + " and " + std::to_string(range.max) + ".";
}

bool firstTelling(const OutOfRange& found)
{
    static std::mutex lock;
    static std::set<std::tuple<std::string, std::string, int64_t>> told;
    std::lock_guard<std::mutex> guard(lock);
    return told.emplace(found.section, found.key, found.stored).second;
}
