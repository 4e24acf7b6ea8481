#include "qtx2gui/source/regopts/ValueRange.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <tuple>

std::string realValueText(double value)
{
    char text[64];
    const bool whole =
        value == static_cast<double>(static_cast<int64_t>(value)) && value > -1e9 && value < 1e9;
    std::snprintf(text, sizeof(text), whole ? "%.0f" : "%g", value);
    return text;
}

namespace {
std::string realText(double value)
{
    return realValueText(value);
}

std::string storedText(const OutOfRange& found)
{
    if (found.word)
        return "\"" + *found.word + "\"";
    return found.range ? std::to_string(found.stored) : realText(found.storedReal);
}

// "2 to 20000", or "at least 2" / "at most 16" for a range bounded on one side.
std::string rangeText(const OutOfRange& found)
{
    const bool noMin = found.range ? found.range->min == INT64_MIN : found.realRange->min <= -REAL_NO_MAX;
    const bool noMax = found.range ? found.range->max == INT64_MAX : found.realRange->max >= REAL_NO_MAX;
    const std::string min = found.range ? std::to_string(found.range->min) : realText(found.realRange->min);
    const std::string max = found.range ? std::to_string(found.range->max) : realText(found.realRange->max);
    if (noMax && !noMin)
        return "at least " + min;
    if (noMin && !noMax)
        return "at most " + max;
    return min + " to " + max;
}

// "stored setting "<what>" of the <page> page (<value>) is outside the range the page accepts (<range>)";
// for a word "stored setting "<what>" of the <page> page ("<word>") is not a number" (with `butAWord`: "is not
// a number but a word", as a recall's refusal words it).
std::string outsideText(const OutOfRange& found, bool butAWord)
{
    const bool whole = found.range.has_value();
    const char* what = whole ? found.range->what : found.realRange->what;
    const char* page = whole ? found.range->page : found.realRange->page;
    const std::string head = "stored setting \"" + std::string(what) + "\" of the " + page + " page (" +
                             storedText(found) + ") is ";
    if (found.word && found.trueFalse)
        return head + "neither \"true\" nor \"false\"";
    if (found.word)
        return head + (butAWord && !found.word->empty() ? "not a number but a word" : "not a number");
    return head + "outside the range the page accepts (" + rangeText(found) + ")";
}
}  // namespace

std::string outOfRangeNotice(const OutOfRange& found)
{
    std::string taken = found.range ? std::to_string(found.taken) : realText(found.takenReal);
    if (found.word)
        taken = found.takenText.empty() ? "its default" : found.takenText;
    if (!found.usedInstead.empty())
        taken = found.usedInstead;
    return "The " + outsideText(found, false) + "; " + taken + " is used.";
}

std::string recallRefusal(const OutOfRange& found)
{
    const std::string warning = pageRefusal(found);
    return "its " + outsideText(found, true) + "." + (warning.empty() ? std::string() : "\n" + warning);
}

std::string pageRefusal(const OutOfRange& found)
{
    if (found.word)
        return {};
    return found.range ? found.range->refusal(found.stored) : found.realRange->refusal(found.storedReal);
}

std::string betweenWarning(const ValueRange& range, int64_t value)
{
    return "The " + std::string(range.what) + " (" + std::to_string(value) + ") must be between " +
           std::to_string(range.min) + " and " + std::to_string(range.max) + ".";
}

std::string betweenWarning(const RealRange& range, double value)
{
    return "The " + std::string(range.what) + " (" + realText(value) + ") must be between " +
           realText(range.min) + " and " + realText(range.max) + ".";
}

bool firstTelling(const OutOfRange& found)
{
    static std::mutex lock;
    static std::set<std::tuple<std::string, std::string, std::string>> told;
    std::lock_guard<std::mutex> guard(lock);
    return told.emplace(found.section, found.key, storedText(found)).second;
}
