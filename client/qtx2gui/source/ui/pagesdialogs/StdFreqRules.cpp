/*
 * Holds the rules behind the standard frequency settings: texts for groups, filters and times,
 * adding and removing frequencies, and checking the result. A configuration is shown as lines,
 * each fundamental followed by its harmonics and then its intermodulation products; removeLines
 * and validate parse such lines to find their way back to the records. Edits are made on a copy of
 * the StdCfgObj and assigned at the end. Frequencies are in Hz and stored times in microseconds.
 * References between fundamentals are positions counted from 1, with 0 for none, so they must be
 * renumbered when records go.
 */
#include "qtx2gui/source/ui/pagesdialogs/StdFreqRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "qtx/client/QTXCFreqBand.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdCfgTones.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/ReceiverLimits.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdCfgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/StdTrackingStrings.h"

namespace stdfreq {

namespace {

// Parallel to GROUP_TEXTS, so a change to one needs the same change in the other. A 0 fills up
// groups with fewer than three frequencies and is left out by groupFreqs.
constexpr uint32_t GROUP_FREQS[NUM_GROUPS][3] = {
    {400000, 13560000, 160000000}, {400000, 60000000, 0},         {1000000, 13560000, 0},
    {2000000, 13560000, 0},        {2000000, 27120000, 60000000}, {3200000, 40680000, 0},
    {3200000, 60000000, 0},        {12880000, 40680000, 0},       {13560000, 100000000, 0}};
constexpr const char* GROUP_TEXTS[NUM_GROUPS] = {
    "0.4,   13.56,  160 MHz", "0.4,   60.0 MHz",          "1.0,   13.56 MHz",
    "2.0,   13.56 MHz",       "2.0,   27.12,   60.0 MHz", "3.2,   40.68 MHz",
    "3.2,   60.0 MHz",        "12.88, 40.68 MHz",         "13.56, 100.0 MHz"};
constexpr const char* FILTER_COMBO[NUM_FILTERS] = {"1 MHz", "100 kHz", "10 kHz", "1 kHz"};
constexpr const char* FILTER_LIST[NUM_FILTERS] = {"  1 MHz", "100 kHz", " 10 kHz", "  1 kHz"};

// An unknown filter falls back to the first entry, while filterComboText clamps: 7 gives "  1 MHz"
// in the list but "1 kHz" in the combo text.
int filterIndex(int filter)
{
    return filter >= 1 && filter <= 3 ? filter : 0;
}

// The arguments go to snprintf as they are, so their types must match the format, also when it
// comes from the string table. Results longer than 1023 characters are cut.
std::string format(const char* fmt, auto... args)
{
    char buf[1024];
    std::snprintf(buf, sizeof(buf), fmt, args...);
    return buf;
}

}  // namespace

FreqLimits limitsFrom(const ReceiverLimits& limits)
{
    const TrackingLimits tracking =
        trackingLimits(limits.minFreq, limits.maxFreq, limits.maxFreqComponents, limits.minDisplayDataRate);
    // Only the three tracking limits are taken over; the other fields of FreqLimits keep their
    // initial values.
    FreqLimits out;
    out.minHz = tracking.minHz;
    out.maxHz = tracking.maxHz;
    out.maxComponents = tracking.maxComponents;
    return out;
}

const char* groupText(int group)
{
    return group >= 0 && group < NUM_GROUPS ? GROUP_TEXTS[group] : "";
}

std::vector<uint32_t> groupFreqs(int group)
{
    // An unknown group yields the frequencies of group 0, whereas groupText gives an empty text
    // for it.
    if (group < 0 || group >= NUM_GROUPS)
        group = 0;
    std::vector<uint32_t> out;
    for (uint32_t f : GROUP_FREQS[group])
        if (f != 0)
            out.push_back(f);
    return out;
}

const char* filterComboText(int filter)
{
    return FILTER_COMBO[std::clamp(filter, 0, NUM_FILTERS - 1)];
}

const char* filterListText(int filter)
{
    return FILTER_LIST[filterIndex(filter)];
}

const char* timeUnitText(int unit)
{
    return unit == 1 ? "ms" : unit == 2 ? "s" : "us";
}

double timeUnitFactor(int unit)
{
    return unit == 1 ? 1000.0 : unit == 2 ? 1000000.0 : 1.0;
}

// Picks the largest unit in which the number is at least 1 and reports it through unit: 0 for us,
// 1 for ms, 2 for s. So 999 stays 999 us, 1500 is formatted from 1.5 ms and 2000000 from 2 s. Zero
// is shown in us.
std::string timeText(uint32_t us, int& unit)
{
    if (us < 1000) {
        unit = 0;
        return std::to_string(us);
    }
    if (us < 1000000) {
        unit = 1;
        return StringUtil::formatDouble(us / 1000.0, 0, 3);
    }
    unit = 2;
    return StringUtil::formatDouble(us / 1000000.0, 0, 3);
}

std::string timeTextWithUnit(uint32_t us)
{
    int unit = 0;
    // This call has to come first, as it sets the unit that the next line reads.
    const std::string number = timeText(us, unit);
    return number + " " + timeUnitText(unit);
}

int64_t timeToUs(double value, int unit)
{
    return wholeMicroseconds(value * timeUnitFactor(unit));
}

double tolerancePercent(uint32_t hz)
{
    // The band scale counts hundredths of a percent, so a scale of 500 means 5 percent.
    // stateFreqRange divides by 10000 for the same reason.
    return getBandScale(hz) / 100.0;
}

std::string toleranceText(uint32_t hz)
{
    return StringUtil::formatDouble(tolerancePercent(hz), 0, 3);
}

// Gives the band around hz in which a state's frequency may lie, cut to the receiver's limits.
// With a scale of 500, 13560000 Hz gives 12882000 to 14238000. The products need 64 bits, since
// 13560000 * 10500 is far beyond a uint32_t. clamp requires minHz not to exceed maxHz.
void stateFreqRange(uint32_t hz, const FreqLimits& limits, uint32_t& low, uint32_t& high)
{
    const uint64_t s = getBandScale(hz);
    const uint64_t lo = static_cast<uint64_t>(hz) * (10000 - s) / 10000;
    const uint64_t hi = static_cast<uint64_t>(hz) * (10000 + s) / 10000;
    low = static_cast<uint32_t>(std::clamp<uint64_t>(lo, limits.minHz, limits.maxHz));
    high = static_cast<uint32_t>(std::clamp<uint64_t>(hi, limits.minHz, limits.maxHz));
}

bool harmonicAllowed(uint32_t hz, int n, uint32_t maxHz)
{
    // Multiplied in 64 bits, because a wrapped 32-bit product could look small enough to pass.
    return static_cast<uint64_t>(hz) * static_cast<uint64_t>(n) <= maxHz;
}

// Returns the highest order k for which f1 + k * f2 and f1 - k * f2 both lie in range, from 0 to
// 3. The loop ends at the first order that fails, so all the orders below the result are usable
// too.
int intermodChoices(uint32_t f1, uint32_t f2, const FreqLimits& limits)
{
    int highest = 0;
    for (uint32_t k = 1; k <= 3; ++k) {
        const uint32_t up = f1 + k * f2;
        const uint32_t down = f1 - k * f2;
        if (!isInRange(up, limits.minHz, limits.maxHz) || !isInRange(down, limits.minHz, limits.maxHz))
            break;
        highest = static_cast<int>(k);
    }
    return highest;
}

// The order of the lines matters: validate carries the verdict on a fundamental over to the lines
// that follow it, and treats neighbouring intermodulation lines as one block.
std::vector<std::string> componentLines(StdCfgObj& cfg)
{
    std::vector<std::string> lines;
    const int n = cfg.getNumFundamentals();
    for (int i = 0; i < n; ++i) {
        StdFundamental f;
        cfg.getFundamental(f, i);
        const std::string filter = filterListText(f.DetFilter);
        lines.push_back(CStdCfgPage::formatComponentLine(f.Freq, 0, 0, 0, filter, f.MeasMode, f.TrackingMode,
                                                         f.viTrackSel));
        for (int h = 1; h <= 4; ++h)
            if ((f.HarmSel & (1u << h)) != 0)
                lines.push_back(CStdCfgPage::formatComponentLine(f.Freq, h, 0, 0, filter, f.MeasMode,
                                                                 f.TrackingMode, f.viTrackSel));
        StdFundamental partner;
        // IMF2 is the partner's position counted from 1, hence the - 1. A reference past the last
        // record, or an order outside 1 to 3, adds no lines.
        if (f.IMF2 != 0 && f.IMF2 <= n && cfg.getFundamental(partner, f.IMF2 - 1) && f.IMSel >= 1 &&
            f.IMSel <= 3) {
            // An IMSel of 2 gives lines for the orders -2, -1, 1 and 2; order 0 would be the
            // fundamental itself.
            for (int k = -f.IMSel; k <= f.IMSel; ++k)
                if (k != 0)
                    lines.push_back(CStdCfgPage::formatComponentLine(
                        f.Freq, 0, partner.Freq, k, filter, f.MeasMode, f.TrackingMode, f.viTrackSel));
        }
    }
    return lines;
}

bool anyMultiLevel(StdCfgObj& cfg)
{
    // A negative delay means that no frequency uses multi-level, the same test with which
    // checkStates begins.
    return multiLevelFilterDelayUs(*cfg.attr()) >= 0;
}

// Adds a fundamental, or updates the one that already has this frequency. The request's harmonics,
// partner and filter replace the old choices, while the other fields of an existing record stay.
// Each refusal returns before cfg is assigned, so cfg then keeps its old content.
AddResult addFundamental(StdCfgObj& cfg, const AddRequest& request, const FreqLimits& limits)
{
    const uint32_t f = request.freq;
    if (f < limits.minHz || f > limits.maxHz)
        return e_addOutOfRange;
    StdCfgObj copy(cfg);
    const int before = copy.getNumFundamentals();
    StdFundamental record;
    int index = CStdCfgPage::findFundamental(record, copy, f);
    const bool isNew = index < 0;
    if (isNew) {
        record = StdFundamental{};
        record.Freq = f;
        record.HarmSel = 0;
        record.DetFilter = 0;
        record.vNoiseLevel = 2.5f;
        record.iNoiseLevel = 0.03f;
        record.viTrackSel = 0;
        record.MeasMode = 0;
        record.TrackingMode = 1;
        // Every state starts at the fundamental's own frequency.
        for (uint32_t& s : record.StateFreq)
            s = f;
        // Checked only for a new frequency, so existing ones can still be edited when the list is
        // full.
        if (before >= StdCfgAttr::MAX_FUNDAMENTALS)
            return e_addTooMany;
        index = before;
    }
    if (f < 1000000 && request.detFilter == 0)
        return e_addFilterTooWide;
    // Bit 0 is kept from the record because the request covers only bits 1 to 4: harmonics 1 and 3
    // give 2 + 8 = 10 plus the old bit 0.
    uint16_t harmSel = record.HarmSel & 1u;
    for (int n = 1; n <= 4; ++n)
        if (request.harmonics[n - 1])
            harmSel |= static_cast<uint16_t>(1u << n);
    record.HarmSel = harmSel;
    record.IMF2 = 0;
    record.IMSel = 0;
    // A partner must already be in the configuration. A partnerFreq of 0, or one that is not
    // found, leaves both fields at 0, meaning no intermodulation.
    for (int i = 0; i < before && request.partnerFreq != 0; ++i) {
        if (copy.getFundamentalFreq(i) == request.partnerFreq) {
            record.IMF2 = static_cast<uint8_t>(i + 1);
            record.IMSel = static_cast<uint8_t>(request.imSel >= 1 && request.imSel <= 3 ? request.imSel : 0);
            break;
        }
    }
    record.DetFilter = request.detFilter;
    if (isNew) {
        copy.addFundamental(record);
    } else {
        copy.setFundamental(record, index);
    }
    cfg = copy;
    return e_addDone;
}

std::string addRefusalText(AddResult result, const FreqLimits& limits)
{
    switch (result) {
    case e_addOutOfRange:
        // The lower limit is given in kHz and the upper one in MHz, both rounded down by integer
        // division, so the text must name its units accordingly.
        return format(LoadStringOr(IDS_FREQ_RANGE, FREQ_RANGE_TEXT).c_str(), limits.minHz / 1000,
                      limits.maxHz / 1000000);
    case e_addTooMany:
        return format(LoadStringOr(IDS_MAX_FUNDAMENTALS, MAX_FUNDAMENTALS_TEXT).c_str(), 3);
    case e_addFilterTooWide:
        return "Detection filter must be 100kHz or less for the frequencies lower than 1MHz.\r\n";
    default:
        return {};
    }
}

// Works in two passes: the selected lines first mark or trim the records, then the survivors are
// packed and their partner references renumbered. Positions thus stay fixed while lines are still
// being matched.
void removeLines(StdCfgObj& cfg, const std::vector<std::string>& selected)
{
    StdCfgObj copy(cfg);
    const int n = copy.getNumFundamentals();
    std::vector<StdFundamental> funds(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        copy.getFundamental(funds[static_cast<size_t>(i)], i);
    for (const std::string& line : selected) {
        const ComponentLine c = CStdCfgPage::parseComponentLine(line);
        int index = -1;
        // A removed record has Freq 0, so further selected lines of the same fundamental find
        // nothing and are skipped. Lines that parse to fundamental 0 are kept from matching such a
        // record.
        for (int i = 0; i < n && c.fundamental != 0; ++i)
            if (funds[static_cast<size_t>(i)].Freq == c.fundamental) {
                index = i;
                break;
            }
        if (index < 0)
            continue;
        StdFundamental& f = funds[static_cast<size_t>(index)];
        if (c.harmIndex == 0 && c.imOrder == 0) {
            // Products formed with the removed fundamental lose their partner, so they are cleared
            // in the records that refer to it.
            for (StdFundamental& other : funds)
                if (other.IMF2 == index + 1) {
                    other.IMF2 = 0;
                    other.IMSel = 0;
                }
            f.Freq = 0;
            f.HarmSel = 0;
        } else if (c.imOrder == 0) {
            f.HarmSel = static_cast<uint16_t>(f.HarmSel & ~(1u << c.harmIndex));
        } else {
            // Selecting a single product removes all of this fundamental's products, since the
            // record stores only a partner and a highest order.
            f.IMF2 = 0;
            f.IMSel = 0;
        }
    }
    // Maps each old index to the new position counted from 1, with 0 for removed records. If the
    // first of three goes, newPos is 0, 1, 2 and a reference to the third changes from 3 to 2.
    std::vector<int> newPos(static_cast<size_t>(n), 0);
    std::vector<StdFundamental> kept;
    for (int i = 0; i < n; ++i) {
        if (funds[static_cast<size_t>(i)].Freq != 0) {
            kept.push_back(funds[static_cast<size_t>(i)]);
            newPos[static_cast<size_t>(i)] = static_cast<int>(kept.size());
        }
    }
    for (StdFundamental& f : kept)
        if (f.IMF2 != 0)
            f.IMF2 = static_cast<uint8_t>(f.IMF2 <= n ? newPos[f.IMF2 - 1u] : 0);
    copy.setFundamentals(kept.data(), static_cast<int>(kept.size()));
    cfg = copy;
}

// The counts are filled in either way; highlights and message only when the check reports a code
// other than 0. The lines must be in the order componentLines produces.
Validation validate(StdCfgObj& cfg, const std::vector<std::string>& lines, const FreqLimits& limits)
{
    Validation v;
    const FundamentalsCheck check =
        checkFundamentals(*cfg.attr(), limits.minHz, limits.maxHz, limits.maxComponents, limits.maxIMProducts,
                          limits.maxStates);
    v.code = check.code;
    v.tones = check.tones;
    v.imProducts = check.imProducts;
    v.records = check.records;
    if (v.code == 0)
        return v;
    auto outside = [&](uint32_t hz) { return hz < limits.minHz || hz > limits.maxHz; };
    bool remembered = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const ComponentLine c = CStdCfgPage::parseComponentLine(lines[i]);
        if (c.harmIndex == 0 && c.imOrder == 0) {
            // Decided anew at each fundamental and valid up to the next one: if the fundamental is
            // out of range, its harmonics and products are highlighted with it.
            remembered = outside(c.fundamental);
            if (remembered)
                v.highlighted.push_back(static_cast<int>(i));
        } else if (remembered) {
            v.highlighted.push_back(static_cast<int>(i));
        } else if (c.imOrder == 0) {
            if (outside(static_cast<uint32_t>(c.harmIndex + 1) * c.fundamental))
                v.highlighted.push_back(static_cast<int>(i));
        } else {
            size_t end = i;
            bool any = false;
            // Finds the end of the run of product lines. One product out of range highlights the
            // whole run, because the lines can only be removed together.
            while (end < lines.size()) {
                const ComponentLine r = CStdCfgPage::parseComponentLine(lines[end]);
                if (r.imOrder == 0)
                    break;
                any = any || outside(r.component);
                ++end;
            }
            for (size_t j = i; j < end && any; ++j)
                v.highlighted.push_back(static_cast<int>(j));
            // The loop's own increment then moves on to the first line behind the run.
            i = end - 1;
        }
    }
    v.message = check.text;
    return v;
}

// Without multi-level there is nothing to check, and message is left as it was. Otherwise the
// inputs are brought to microseconds, checked, and stored only if stateTimesRefusal raises no
// objection.
bool checkStates(StdCfgObj& cfg, const StateInputs& in, std::string& message)
{
    const int filterDelay = multiLevelFilterDelayUs(*cfg.attr());
    if (filterDelay < 0)
        return true;
    StateTimes times;
    times.numStates = std::clamp(in.numStates, 1, StdCfgAttr::MAX_STATES);
    for (int s = 0; s < times.numStates; ++s) {
        times.delayUs[s] = in.delay[s] * timeUnitFactor(in.delayUnit[s]);
        times.durationUs[s] = in.duration[s] * timeUnitFactor(in.durationUnit[s]);
    }
    times.periodUs = in.period * timeUnitFactor(in.periodUnit);
    message = stateTimesRefusal(times, filterDelay);
    if (!message.empty())
        return false;
    cfg.setNumStates(times.numStates);
    for (int s = 0; s < times.numStates; ++s) {
        const int64_t delay = wholeMicroseconds(times.delayUs[s]);
        const int64_t duration = wholeMicroseconds(times.durationUs[s]);
        cfg.setTrkStateDelay(s, static_cast<int32_t>(delay));
        cfg.setTrkStateDur(s, static_cast<int32_t>(duration));
        cfg.setTrkStateNumFrames(s, in.frames[s]);
        // Detection waits for the filter to settle yet ends together with tracking. With a delay
        // of 100, a duration of 500 and a filter delay of 50, tracking runs from 100 to 600 and
        // detection from 150 for 450, also to 600.
        cfg.setDetStateDelay(s, static_cast<int32_t>(delay + filterDelay));
        cfg.setDetStateDur(s, static_cast<int32_t>(duration - filterDelay));
    }
    cfg.setPulsePeriod(static_cast<int32_t>(wholeMicroseconds(times.periodUs)));
    // The display data rate the states need becomes the free run's, which its page keeps within its range.
    message = multiLevelRateRefusal(*cfg.attr());
    return message.empty();
}

uint32_t minDisplayRate(StdCfgObj& cfg)
{
    return multiLevelDisplayRateMs(*cfg.attr());
}

std::string minRateText(uint32_t minimum)
{
    return format(
        "The minimum Multi-Level 'Display Data Rate' is %d milliseconds.\nThe 'Display Data Rate' will "
        "be set to %d millisenconds.",
        static_cast<int>(minimum), static_cast<int>(minimum));
}

// Each sample takes 68 bytes plus 32 per tone. A million samples with 3 tones make 164000000
// bytes, which is 156 whole MB of 1048576 bytes, and the added 1 covers the remainder, giving 157.
// The factors are widened first so that the product does not overflow an int.
uint64_t requiredSpaceMB(int numSamples, int tones)
{
    return static_cast<uint64_t>(static_cast<int64_t>(numSamples)) *
               static_cast<uint64_t>(68 + 32 * static_cast<int64_t>(tones)) / 1048576u +
           1u;
}

bool autoSaveFolderHasRoom(int tones)
{
    FreeRunOpts opts;
    bool autoSave = false;
    const std::string folder = opts.readAutoSave(autoSave);
    uint64_t needed = requiredSpaceMB(opts.getNumSamples(), tones);
    // Without auto-save no room is needed, so the answer is true and the folder is not looked at.
    return !autoSave || QTXMngr::getInstance()->checkCaptureFolder(folder, needed);
}

}  // namespace stdfreq
