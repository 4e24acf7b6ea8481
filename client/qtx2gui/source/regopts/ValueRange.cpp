#include "qtx2gui/source/regopts/ValueRange.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// An end of a range as its page gives it: in the fewest significant digits, six at least, that read back as
// the end (as the float it is, for an end a float keeps), so that 999.999999 is not written as 1000, nor a
// float's 1e-06 as 9.99999997e-07.
std::string endText(double value)
{
    const bool isFloat =
        std::fabs(value) <= FLT_MAX && static_cast<double>(static_cast<float>(value)) == value;
    const auto readsBack = [&](const std::string& text) {
        const double back = std::strtod(text.c_str(), nullptr);
        return back == value || (isFloat && static_cast<float>(back) == static_cast<float>(value));
    };
    std::string text = realValueText(value);
    char digitsText[64];
    for (int digits = 7; digits <= 17 && !readsBack(text); ++digits) {
        std::snprintf(digitsText, sizeof(digitsText), "%.*g", digits, value);
        text = digitsText;
    }
    return text;
}

// An end of a range that is the end of its type, not a bound of the page's.
bool noLowerBound(const ValueRange& range)
{
    return range.min <= INT32_MIN;
}
bool noUpperBound(const ValueRange& range)
{
    return range.max >= INT32_MAX;
}
bool noLowerBound(const RealRange& range)
{
    return range.min <= -REAL_NO_MAX;
}
bool noUpperBound(const RealRange& range)
{
    return range.max >= REAL_NO_MAX;
}

// "<min> to <max>" ("between <min> and <max>" for a warning), "at least <min>", "at most <max>", or the
// words for a range with no bound at all.
template <typename Range>
std::string rangeWords(const Range& range, const std::string& min, const std::string& max,
                       const char* unbounded, bool forWarning)
{
    const bool noMin = noLowerBound(range);
    const bool noMax = noUpperBound(range);
    if (noMin && noMax)
        return unbounded;
    if (noMax)
        return "at least " + min;
    if (noMin)
        return "at most " + max;
    if (min == max)
        return forWarning ? min : "only " + min;
    return forWarning ? "between " + min + " and " + max : min + " to " + max;
}

std::string wholeRangeWords(const ValueRange& range, bool forWarning)
{
    return rangeWords(range, std::to_string(range.min), std::to_string(range.max),
                      forWarning ? "a whole number" : "any whole number", forWarning);
}

std::string realRangeWords(const RealRange& range, bool forWarning)
{
    return rangeWords(range, endText(range.min), endText(range.max),
                      forWarning ? "a number a float holds" : "any number a float holds", forWarning);
}

std::string storedText(const OutOfRange& found)
{
    if (found.word)
        return "\"" + *found.word + "\"";
    return found.range ? std::to_string(found.stored) : realText(found.storedReal);
}

std::string foundRangeText(const OutOfRange& found)
{
    return found.range ? wholeRangeWords(*found.range, false) : realRangeWords(*found.realRange, false);
}

// A value taken in place of one stored: the number, or for the end of a float the words for it.
std::string takenText(const OutOfRange& found)
{
    if (found.range)
        return std::to_string(found.taken);
    if (found.takenReal >= REAL_NO_MAX)
        return "the greatest number a float holds";
    if (found.takenReal <= -REAL_NO_MAX)
        return "the lowest number a float holds";
    return realText(found.takenReal);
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
    return head + "outside the range the page accepts (" + foundRangeText(found) + ")";
}
}  // namespace

std::string outOfRangeNotice(const OutOfRange& found)
{
    std::string taken = takenText(found);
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

std::string rangeText(const ValueRange& range)
{
    return wholeRangeWords(range, false);
}

std::string rangeText(const RealRange& range)
{
    return realRangeWords(range, false);
}

std::string betweenWarning(const ValueRange& range, int64_t value)
{
    return "The " + std::string(range.what) + " (" + std::to_string(value) + ") must be " +
           wholeRangeWords(range, true) + ".";
}

std::string betweenWarning(const RealRange& range, double value)
{
    return "The " + std::string(range.what) + " (" + realText(value) + ") must be " +
           realRangeWords(range, true) + ".";
}

bool firstTelling(const OutOfRange& found)
{
    static std::mutex lock;
    static std::set<std::tuple<std::string, std::string, std::string>> told;
    std::lock_guard<std::mutex> guard(lock);
    return told.emplace(found.section, found.key, storedText(found)).second;
}
