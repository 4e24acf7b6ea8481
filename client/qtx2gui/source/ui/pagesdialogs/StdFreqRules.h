#pragma once

// The rules of the frequency selection page and of its tracking dialog, as functions over the tracking
// configuration and the values the controls hold, so that they run without a window.

#include <cstdint>
#include <string>
#include <vector>

#include "qtx/source/StdCfgAttr.h"

class StdCfgObj;
struct ReceiverLimits;

namespace stdfreq {

// The page's limits: the receiver's, held within the absolute band and the page's maxima.
struct FreqLimits {
    uint32_t minHz = 300000;
    uint32_t maxHz = 253000000;
    int maxComponents = 12;
    int maxIMProducts = 6;
    int maxStates = 48;
};
FreqLimits limitsFrom(const ReceiverLimits& limits);

// Fundamental groups of the group combo.
constexpr int NUM_GROUPS = 9;
const char* groupText(int group);
// The group's frequencies; an index outside 0 to 8 is group 0.
std::vector<uint32_t> groupFreqs(int group);

// Detection filters: combo text and the text in the component list (the filter delay: detFilterDelayUs); an
// index outside 1 to 3 is that of 0.
constexpr int NUM_FILTERS = 4;
const char* filterComboText(int filter);
const char* filterListText(int filter);

// Time units of the unit combos: 0 "us", 1 "ms", 2 "s".
const char* timeUnitText(int unit);
double timeUnitFactor(int unit);
// The number and unit in which a time in microseconds is shown (user's decimal symbol).
std::string timeText(uint32_t us, int& unit);
// "<number> <unit>", as the filter delay is shown.
std::string timeTextWithUnit(uint32_t us);
// A typed time in microseconds: value x unit factor, truncated after adding 1e-6 (so that a text such as
// "2.01" ms gives 2010 whatever the binary rounding).
int64_t timeToUs(double value, int unit);

// The tolerance of a fundamental in percent (the band scale / 100).
double tolerancePercent(uint32_t hz);
std::string toleranceText(uint32_t hz);

// The range of the state frequencies of a fundamental: f x (1 -/+ s/10000), s its band scale, computed in
// 64 bits, truncated and held within the limits.
void stateFreqRange(uint32_t hz, const FreqLimits& limits, uint32_t& low, uint32_t& high);

// Whether harmonic n (2 to 5) of f lies at or below the maximum.
bool harmonicAllowed(uint32_t hz, int n, uint32_t maxHz);

// The intermodulation orders offered for fundamental f1 and partner f2: k = 1, 2, 3 in turn while both
// f1 + k f2 and f1 - k f2 lie within the limits (unsigned 32-bit arithmetic). Returns the highest order.
int intermodChoices(uint32_t f1, uint32_t f2, const FreqLimits& limits);

// The lines of the Active Measurements list of a configuration.
std::vector<std::string> componentLines(StdCfgObj& cfg);
bool anyMultiLevel(StdCfgObj& cfg);

// Add or update of a fundamental from the editor's values.
struct AddRequest {
    uint32_t freq = 0;
    bool harmonics[4] = {};  // H2 to H5
    uint32_t partnerFreq = 0;  // the F2 combo's frequency, 0 when empty
    int imSel = 0;  // the Intermod selection
    int detFilter = 0;
};
enum AddResult { e_addDone = 0, e_addOutOfRange, e_addTooMany, e_addFilterTooWide };
// Works on a copy and assigns it back only when complete. A new record gets the default noise levels; an
// update keeps those of the record.
AddResult addFundamental(StdCfgObj& cfg, const AddRequest& request, const FreqLimits& limits);
// The message of a refused add.
std::string addRefusalText(AddResult result, const FreqLimits& limits);

// Removes what the selected lines name (their texts, in list order).
void removeLines(StdCfgObj& cfg, const std::vector<std::string>& selected);

// Validation of the configuration against the limits.
struct Validation {
    int code = 0;
    int tones = 0;
    int imProducts = 0;
    int records = 0;
    std::vector<int> highlighted;  // lines to select
    std::string message;  // empty when valid
};
Validation validate(StdCfgObj& cfg, const std::vector<std::string>& lines, const FreqLimits& limits);

// The states part of the page as the controls hold it.
struct StateInputs {
    int numStates = 1;
    double delay[4] = {};  // in the unit of its combo
    int delayUnit[4] = {};
    double duration[4] = {};
    int durationUnit[4] = {};
    int frames[4] = {};
    double period = 0;
    int periodUnit = 0;
};
// The states check of the apply: TRUE without a multi-level fundamental (nothing stored); else each state
// checked in turn and stored in cfg, then the display data rate they need (minDisplayRate) checked against
// the free run page's range. On a refusal `message` holds the warning.
bool checkStates(StdCfgObj& cfg, const StateInputs& in, std::string& message);

// The minimum display data rate in ms (2, or N x F x P rounded when a fundamental is multi-level).
uint32_t minDisplayRate(StdCfgObj& cfg);
std::string minRateText(uint32_t minimum);

// MB needed by an auto-saved capture of numSamples datasets with that many tones.
uint64_t requiredSpaceMB(int numSamples, int tones);
// With auto-save on, whether the free run's capture folder has the room that a capture of its samples with
// `tones` tones needs; when it has not, QTXMngr::checkCaptureFolder has told the user why. True with
// auto-save off.
bool autoSaveFolderHasRoom(int tones);

}  // namespace stdfreq
