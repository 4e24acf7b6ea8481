#include "qtx2gui/source/regopts/ArcRules.h"

#include <algorithm>
#include <cstdio>

#include "qtx/source/ArcCfgObj.h"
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
    if (f < 800000)
        return 1000;
    return std::max<int64_t>(static_cast<int64_t>(0.8e9 / f), 25);
}

int64_t minWindowNs(int64_t periodNs)
{
    return std::max<int64_t>(10 * periodNs, 250);
}

int64_t maxWindowNs(int64_t periodNs)
{
    return std::min<int64_t>(1000 * periodNs, MAX_WINDOW_NS);
}

void displayTime(int64_t ns, std::string& text, int& unit)
{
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
    return unit >= e_ns && unit <= e_ms ? UNIT_NAMES[unit] : UNIT_NAMES[e_ns];
}

std::string limitTimeText(int64_t ns)
{
    std::string text;
    int unit = e_ns;
    displayTime(ns, text, unit);
    return text + " " + UNIT_NAMES[unit] + " ";
}

std::string periodRefusal(int refFreqIndex, int64_t periodNs)
{
    const int64_t minP = minPeriodNs(refFreqHz(refFreqIndex));
    if (periodNs >= minP && periodNs <= MAX_PERIOD_NS)
        return {};
    return "The sample rate must be between " + limitTimeText(minP) + " and " + limitTimeText(MAX_PERIOD_NS) +
           ".";
}

std::string windowRefusal(int64_t periodNs, int64_t windowNs)
{
    const int64_t minW = minWindowNs(periodNs);
    const int64_t maxW = maxWindowNs(periodNs);
    if (windowNs >= minW && windowNs <= maxW)
        return {};
    return "The arc length must be between " + limitTimeText(minW) + " and " + limitTimeText(maxW) + ".";
}

std::string minAdcRefusal(double percent)
{
    if (percent >= MIN_ADC_LEVEL && percent <= MAX_ADC_LEVEL)
        return {};
    char text[300];
    std::snprintf(text, sizeof(text),
                  "The minimum ADC level defines the noise threshold for transient detection.\r\nIt must be "
                  "between %d%c and %d%c for transient detection to work properly.",
                  static_cast<int>(MIN_ADC_LEVEL), '%', static_cast<int>(MAX_ADC_LEVEL), '%');
    return text;
}
}  // namespace arcpage

std::string arcRefusal(ArcCfgObj& cfg)
{
    using namespace arcpage;
    ArcCfgAttr attr;
    cfg.getAttr(attr);
    if ((attr.flags & ARC_FLAG_ENABLED) == 0)
        return {};
    if (std::string text = periodRefusal(attr.refFreqIndex, attr.peakSample); !text.empty())
        return text;
    if (std::string text = windowRefusal(attr.peakSample, attr.window); !text.empty())
        return text;
    return minAdcRefusal(attr.minADCLevel);
}
