#pragma once

#include <cstdint>
#include <climits>
#include <string>

#include "qtx2gui/source/regopts/ValueRange.h"

class ArcCfgObj;

// The rules of the transient detection page over the arc configuration, with the page's warnings. The page
// checks what the user typed and a setup about to be recalled checks what it stores, through the same
// functions. Times are whole nanoseconds in 64 bits.

// The section of the arc configuration's property bag.
constexpr const char* ARC_CFG_SECTION = "ArcCfg";

namespace arcpage {
constexpr int NUM_REF_FREQS = 7;
constexpr int64_t MAX_PERIOD_NS = 500000;
constexpr int64_t MAX_WINDOW_NS = 1000000000;
// With detection off the page stores its times as entered, each in an int field of the configuration: an
// entered time beyond is kept as the field's largest.
constexpr int64_t MAX_STORED_TIME_NS = INT32_MAX;
constexpr double MIN_ADC_LEVEL_PERCENT = 2.0;
constexpr double MAX_ADC_LEVEL_PERCENT = 12.0;
enum TimeUnit { e_ns = 0, e_us = 1, e_ms = 2 };

// The lowest frequency of a selection, 300000 Hz for an index outside the seven entries.
uint32_t refFreqHz(int index);
// The shortest sample period for the lowest frequency (a frequency outside 300 kHz .. 253 MHz counts as
// 300 kHz): 1000 ns below 800 kHz, else 0.8e9 / f, never below 25 ns.
int64_t minPeriodNs(uint32_t lowestFreqHz);
int64_t minWindowNs(int64_t periodNs);
int64_t maxWindowNs(int64_t periodNs);
// The time in its display unit: below 1000 ns in ns, above 999999 ns in ms, else us (0 to 3 decimals).
void displayTime(int64_t ns, std::string& text, int& unit);
const char* unitName(int unit);
// "%d ns ", "%s us ", "%s ms " as the limit texts write a time.
std::string limitTimeText(int64_t ns);

// The page's ranges, each with its warning: the sample period ("Arc.PeakSample", ns) for the lowest
// frequency of the selection, the arc length ("Arc.Window", ns) for the sample period, the minimum ADC level
// ("Arc.MinADCLevel", percent of full scale). The page checks them only with detection on.
ValueRange periodRange(int refFreqIndex);
ValueRange windowRange(int64_t periodNs);
extern const RealRange MIN_ADC_LEVEL;

// Each rule's warning, empty when the value is taken.
std::string periodRefusal(int refFreqIndex, int64_t periodNs);
std::string windowRefusal(int64_t periodNs, int64_t windowNs);
std::string minAdcRefusal(double percent);
}  // namespace arcpage
