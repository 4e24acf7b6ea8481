/*
 * Derives the limits of the transient detection settings and words the warnings for values outside
 * them. A reference frequency index gives a frequency, the frequency the shortest period, and the
 * period the bounds of the window, so a window can be judged only against a known period. Each
 * range carries its own warning function, and the refusal functions build or pick the range and
 * ask it.
 */
#include "qtx2gui/source/regopts/ArcRules.h"

#include <algorithm>
#include <cstdio>

#include "qtx2gui/qtxcomm/StringUtil.h"

namespace arcpage {
namespace {
const uint32_t REF_FREQS[NUM_REF_FREQS] = {400000, 1000000, 2000000, 13560000, 27120000, 60000000, 160000000};
const char* const UNIT_NAMES[] = {"ns", "us", "ms"};
}  // namespace

uint32_t refFreqHz(int index)
{
    return index >= 0 && index < NUM_REF_FREQS ? REF_FREQS[index] : 300000;
}

int64_t minPeriodNs(uint32_t f)
{
    if (f < 300000 || f > 253000000)
        f = 300000;
    // The formula below also gives 1000 at 800000 Hz, so the two branches meet without a jump.
    if (f < 800000)
        return 1000;
    // At 13560000 Hz the quotient 58.99 is truncated to 58 ns; at 60000000 Hz 13 is raised to 25.
    return std::max<int64_t>(static_cast<int64_t>(0.8e9 / f), 25);
}

int64_t minWindowNs(int64_t periodNs)
{
    // The floor of 250 takes effect only for periods below 25 ns.
    return std::max<int64_t>(10 * periodNs, 250);
}

int64_t maxWindowNs(int64_t periodNs)
{
    // The cap takes effect only above 1000000 ns, beyond the longest period that periodRange
    // allows.
    return std::min<int64_t>(1000 * periodNs, MAX_WINDOW_NS);
}

void displayTime(int64_t ns, std::string& text, int& unit)
{
    // 999 stays in ns, 1500 becomes 1.5 us and 1000000 becomes 1 ms.
    if (ns < 1000) {
        unit = e_ns;
        text = std::to_string(ns);
    } else if (ns > 999999) {
        unit = e_ms;
        text = StringUtil::formatDouble(static_cast<double>(ns) / 1000000.0, 0, 3);
    } else {
        unit = e_us;
        text = StringUtil::formatDouble(static_cast<double>(ns) / 1000.0, 0, 3);
    }
}

const char* unitName(int unit)
{
    // The bounds check keeps the array access valid; any other unit reads as ns.
    return unit >= e_ns && unit <= e_ms ? UNIT_NAMES[unit] : UNIT_NAMES[e_ns];
}

std::string limitTimeText(int64_t ns)
{
    std::string text;
    int unit = e_ns;
    displayTime(ns, text, unit);
    return text + " " + UNIT_NAMES[unit] + " ";
}

namespace {
std::string periodWarning(const ValueRange& range, int64_t)
{
    return "The sample rate must be between " + limitTimeText(range.min) + " and " +
           limitTimeText(range.max) + ".";
}

std::string windowWarning(const ValueRange& range, int64_t)
{
    return "The arc length must be between " + limitTimeText(range.min) + " and " + limitTimeText(range.max) +
           ".";
}

std::string minAdcWarning(const RealRange& range, double)
{
    char text[300];
    std::snprintf(text, sizeof(text),
                  "The minimum ADC level defines the noise threshold for transient detection.\r\nIt must be "
                  "between %d%c and %d%c for transient detection to work properly.",
                  static_cast<int>(range.min), '%', static_cast<int>(range.max), '%');
    return text;
}

constexpr const char* PAGE = "Transient Detection";
}  // namespace

ValueRange periodRange(int refFreqIndex)
{
    return {PAGE, "sample period in ns", minPeriodNs(refFreqHz(refFreqIndex)), MAX_PERIOD_NS, periodWarning};
}

ValueRange windowRange(int64_t periodNs)
{
    return {PAGE, "arc length in ns", minWindowNs(periodNs), maxWindowNs(periodNs), windowWarning};
}

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const would otherwise be local to this file.
const RealRange MIN_ADC_LEVEL{PAGE, "minimum ADC level in percent", MIN_ADC_LEVEL_PERCENT,
                              MAX_ADC_LEVEL_PERCENT, minAdcWarning};

std::string periodRefusal(int refFreqIndex, int64_t periodNs)
{
    return periodRange(refFreqIndex).refusal(periodNs);
}

std::string windowRefusal(int64_t periodNs, int64_t windowNs)
{
    // For a period of 1000 ns the window may run from 10000 to 1000000 ns.
    return windowRange(periodNs).refusal(windowNs);
}

std::string minAdcRefusal(double percent)
{
    return MIN_ADC_LEVEL.refusal(percent);
}
}  // namespace arcpage
