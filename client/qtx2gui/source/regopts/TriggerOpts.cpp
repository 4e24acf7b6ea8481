/*
 * Moves the settings of a triggered acquisition between the profile store and memory, and converts
 * step lists between text and numbers. On load, the stored step text is expanded, sorted and freed
 * of repeats before it reaches the step trigger; on save, the trigger's list is written back as
 * compact text. The threshold conditions go through their own load and save methods, which can
 * also be called for a single condition. The scan flags belong to the base class, and load has to
 * read them before it can limit the above-threshold time. The checks for typed step text use the
 * same expansion as the load, so both keep the same limits.
 */
#include "qtx2gui/source/regopts/TriggerOpts.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "qtx/source/QTXProperties.h"
#include "qtx2gui/source/regopts/StoredValues.h"
#include "qtx2gui/source/regopts/TrackingRules.h"

namespace {

// Used by the constructors and by storedValues, so the section that is read and the section that
// is described stay the same.
const char* const TRIGGER_SECTION = "TriggerOpts";
// Raising MAX_THRESHOLD_CONDS without adding a prefix would leave a null entry here, from which
// condKey would build a string.
const char* const PREFIXES[TriggerOpts::MAX_THRESHOLD_CONDS] = {"Thresh1.", "Thresh2.", "Thresh3."};
// A condition's comparison: 0 above, 1 below, 2 equal.
const ValueRange THRESHOLD_COMPARISON{"Trigger", "comparison of a threshold condition", e_qtxCompAbove,
                                      e_qtxCompEqual, betweenWarning};

std::string condKey(int cond, const char* suffix)
{
    // Gives "Thresh2.Level" for condition 1 and "Level". The index is not checked here, so callers
    // must have limited cond to 0 to 2.
    return std::string(PREFIXES[cond]) + suffix;
}

int32_t atoiOf(std::string_view text)
{
    // The view is a slice of a longer text with no terminator of its own, so it is copied into a
    // string before the conversion.
    return QTXProperties::strToInt(std::string(text).c_str());
}

// The values a step-list text names, repeats and values below 1 left out, in text order with repeats.
// False for a null text and a text beyond the limits.
bool expandStepList(const char* text, std::vector<int32_t>& values)
{
    if (text == nullptr) {
        return false;
    }
    // Looks at 512 characters at most, so an overlong text is refused without being read to its
    // end; 511 is the longest length taken.
    const std::size_t length = ::strnlen(text, STEP_TEXT_SIZE);
    if (length >= static_cast<std::size_t>(STEP_TEXT_SIZE)) {
        return false;
    }
    values.clear();
    const std::string_view all(text, length);
    std::size_t pos = 0;
    // The "<=" lets an empty text pass through once as an empty item and succeed with no values.
    // For "3;5" pos goes 0, 2, 4 and the loop ends, as 4 is past the size of 3.
    while (pos <= all.size()) {
        const std::size_t end = std::min(all.find(';', pos), all.size());
        const std::string_view item = all.substr(pos, end - pos);
        // Advanced before the item is looked at, because the "continue" branches below would
        // otherwise meet the same item again without end.
        pos = end + 1;
        if (item.size() > static_cast<std::size_t>(STEP_ITEM_MAX)) {
            return false;
        }
        if (item.empty()) {
            continue;
        }
        const std::size_t dash = item.find('-');
        const int32_t first = atoiOf(item.substr(0, dash));
        // Only the first dash splits the item, so "5-7-9" is read as 5 to 7. Without a dash the
        // item is a range of one value.
        const int32_t last = dash == std::string_view::npos ? first : atoiOf(item.substr(dash + 1));
        const int64_t low = std::max<int64_t>(first, 1);
        // An item that names nothing is skipped, not refused: "0" gives low 1 above last 0, and
        // "7-5" runs downwards.
        if (last < low) {
            continue;
        }
        // Checked before the values are added, so "1-2000000000" is refused without filling
        // memory. Repeats count: "1-600;1-600" is refused although it names only 600 different
        // steps.
        if (static_cast<int64_t>(values.size()) + (last - low + 1) > STEP_LIST_MAX) {
            return false;
        }
        // The counter is 64 bits wide because last may be 2147483647, where a 32-bit counter would
        // overflow on its final increment.
        for (int64_t v = low; v <= last; ++v) {
            values.push_back(static_cast<int32_t>(v));
        }
    }
    return true;
}

}  // namespace

TriggerOpts::TriggerOpts() : ScanOpts(TRIGGER_SECTION) {}

TriggerOpts::TriggerOpts(const TriggerOpts& other) : ScanOpts(TRIGGER_SECTION)
{
    // A virtual call inside a constructor runs this class's own copy, even while a derived object
    // is being built.
    copy(other);
}

const char* TriggerOpts::compText(int comp)
{
    switch (comp) {
    case e_qtxCompAbove:
        return ">";
    case e_qtxCompBelow:
        return "<";
    case e_qtxCompEqual:
        return "=";
    default:
        return "";
    }
}

ThresholdTrigger& TriggerOpts::getThreshCond(int cond)
{
    assert(cond >= 0 && cond < MAX_THRESHOLD_CONDS && "cond < MAX_THRESHOLD_CONDS");
    // A negative cond turns into a huge unsigned index, so at() throws for it as well when
    // assertions are compiled out.
    return conds_.at(static_cast<std::size_t>(cond));
}

ThresholdTrigger* TriggerOpts::getThreshold(int cond)
{
    assert(cond >= 0 && cond < MAX_THRESHOLD_CONDS && "cond < MAX_THRESHOLD_CONDS");
    // Repeats the asserted condition because a build with NDEBUG drops the assertion.
    if (cond < 0 || cond >= MAX_THRESHOLD_CONDS) {
        return nullptr;
    }
    return &conds_[static_cast<std::size_t>(cond)];
}

void TriggerOpts::loadThreshold(int cond)
{
    assert(cond >= 0 && cond < MAX_THRESHOLD_CONDS && "cond < MAX_THRESHOLD_CONDS");
    if (cond < 0 || cond >= MAX_THRESHOLD_CONDS) {
        return;
    }
    ThresholdTrigger& t = conds_[static_cast<std::size_t>(cond)];
    int units = getDeclaredInt(condKey(cond, "Units").c_str(), 0);
    // Records written by earlier builds carry 0 and 1 (fundamental and harmonic to the receiver) for the
    // voltage and current conditions.
    if (cond == 0 && units == 0)
        units = ThresholdTrigger::UNITS_VOLTAGE;
    else if (cond == 1 && units == 1)
        units = ThresholdTrigger::UNITS_CURRENT;
    t.setUnits(static_cast<uint8_t>(units));
    // A stray comparison is taken as "above".
    const int comp = getProfileInt(condKey(cond, "Comp").c_str(), 0);
    // A valid code is passed as its own replacement and so stays unchanged. The test is made on
    // the int before the cast: 257 cut to a byte would be 1 and pass as "below".
    t.setComp(static_cast<uint8_t>(takeOutside(condKey(cond, "Comp").c_str(), comp, THRESHOLD_COMPARISON,
                                               THRESHOLD_COMPARISON.holds(comp) ? comp : e_qtxCompAbove)));
    const std::string level = condKey(cond, "Level");
    // Held as the float the condition keeps, which the page shows and the receiver is sent.
    const auto stored = static_cast<float>(getProfileDouble(level.c_str(), 0.0));
    t.setLevel(
        static_cast<float>(holdInRange(level.c_str(), static_cast<double>(stored), TRIGGER_LEVELS[cond])));
    t.setEnabled(getProfileInt(condKey(cond, "IsEnabled").c_str(), 0) != 0);
    t.setFreq(static_cast<uint32_t>(getDeclaredInt(condKey(cond, "freq").c_str(), 0)));
}

bool TriggerOpts::saveThreshold(int cond)
{
    assert(cond >= 0 && cond < MAX_THRESHOLD_CONDS && "cond < MAX_THRESHOLD_CONDS");
    if (cond < 0 || cond >= MAX_THRESHOLD_CONDS) {
        return false;
    }
    ThresholdTrigger& t = conds_[static_cast<std::size_t>(cond)];
    // A scope of its own lets a single condition be saved without going through save, which opens
    // another around all of them.
    WriteScope scope(*this);
    writeProfileInt(condKey(cond, "Units").c_str(), t.getUnits());
    writeProfileInt(condKey(cond, "Comp").c_str(), t.getComp());
    writeProfileDouble(condKey(cond, "Level").c_str(), static_cast<double>(t.getLevel()));
    writeProfileBool(condKey(cond, "IsEnabled").c_str(), t.isEnabled());
    writeProfileInt(condKey(cond, "freq").c_str(), static_cast<int>(t.getFreq()));
    return scope.commit();
}

void TriggerOpts::load()
{
    ReadScope scope(*this);
    clearOutOfRange();
    for (int cond = 0; cond < MAX_THRESHOLD_CONDS; ++cond) {
        loadThreshold(cond);
    }
    IsToolEnabled_ = getProfileBool("IsToolEnabled", false);
    waferTrigger_.setEnabled(getProfileBool("WC.IsEnabled", false));
    const bool wac = getProfileBool("WC.IsWAC", false);
    waferTrigger_.setIsWAC(wac);
    // One key feeds both triggers, so a WAC flag set on the step trigger alone is replaced by the
    // wafer trigger's at the next load.
    stepTrigger_.setIsWAC(wac);
    stepTrigger_.setEnabled(getProfileBool("SC.IsEnabled", false));
    // Kept before parsing, so that getStoredSteps can give even a text that parseStepList refuses.
    // After such a refusal the step trigger still holds the list it had before.
    storedSteps_ = getProfileString("SC.Steps");
    parseStepList(stepTrigger_, storedSteps_.c_str());
    PreTrigWin_ = getProfileIntInRange("PreTrigWin", 0, PRE_TRIGGER_DATASETS);
    // A negative time (of an older profile) is taken as the default.
    AboveThreshSec_ = getProfileDouble("AboveThreshSec", DEFAULT_ABOVE_THRESH_SEC);
    // The negated form also catches a value that is not a number. It comes before the range is
    // applied, so a stored -1 becomes 120 and not the nearest bound.
    if (!(AboveThreshSec_ >= 0.0)) {
        AboveThreshSec_ =
            takeOutside("AboveThreshSec", AboveThreshSec_, TRIGGER_COLLECT_TIME, DEFAULT_ABOVE_THRESH_SEC);
    }
    BelowThreshSec_ = getProfileDouble("BelowThreshSec", DEFAULT_BELOW_THRESH_SEC);
    if (!(BelowThreshSec_ >= 0.0)) {
        BelowThreshSec_ =
            takeOutside("BelowThreshSec", BelowThreshSec_, TRIGGER_STOP_TIME, DEFAULT_BELOW_THRESH_SEC);
    }
    // Past what the receiver's fields hold, the capture could not start.
    BelowThreshSec_ = holdInRange("BelowThreshSec", BelowThreshSec_, TRIGGER_STOP_TIME);
    // Must come before the next statement, because the auto-reset flag chooses which range limits
    // the above-threshold time.
    ScanOpts::load();
    AboveThreshSec_ = holdInRange("AboveThreshSec", AboveThreshSec_,
                                  isAutoResetTrigger() ? AUTO_RESET_TIME : TRIGGER_COLLECT_TIME);
}

bool TriggerOpts::save()
{
    WriteScope scope(*this);
    for (int cond = 0; cond < MAX_THRESHOLD_CONDS; ++cond) {
        saveThreshold(cond);
    }
    writeProfileBool("IsToolEnabled", IsToolEnabled_);
    writeProfileBool("WC.IsEnabled", waferTrigger_.isEnabled());
    writeProfileBool("WC.IsWAC", waferTrigger_.isWAC());
    writeProfileBool("SC.IsEnabled", stepTrigger_.isEnabled());
    // The list is written in its normal form, not as it was read: a stored "5;3;4" is saved as
    // "3-5". The text held for getStoredSteps does not change here.
    writeProfileString("SC.Steps", formatStepList(stepTrigger_));
    writeProfileInt("PreTrigWin", PreTrigWin_);
    writeProfileDouble("AboveThreshSec", AboveThreshSec_);
    writeProfileDouble("BelowThreshSec", BelowThreshSec_);
    ScanOpts::save();
    return scope.commit();
}

// The copy constructor relies on this list of assignments, so a new setting must be added here
// too. The stored step text is left out, as it records what this object's own last load found.
void TriggerOpts::copy(const TriggerOpts& other)
{
    if (&other == this) {
        return;
    }
    IsContinuousScan_ = other.IsContinuousScan_;
    IsAutoResetTrigger_ = other.IsAutoResetTrigger_;
    conds_ = other.conds_;
    waferTrigger_ = other.waferTrigger_;
    stepTrigger_ = other.stepTrigger_;
    PreTrigWin_ = other.PreTrigWin_;
    AboveThreshSec_ = other.AboveThreshSec_;
    BelowThreshSec_ = other.BelowThreshSec_;
    IsToolEnabled_ = other.IsToolEnabled_;
}

bool parseStepList(StepTrigger& trigger, const char* text)
{
    std::vector<int32_t> values;
    // Expanding into a local list keeps the trigger untouched when the text is refused partway.
    if (!expandStepList(text, values)) {
        return false;
    }
    // Sorting comes first because std::unique drops only neighbouring repeats: "4;2;2-3" expands
    // to 4, 2, 2, 3 and ends as 2, 3, 4.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    const auto count = static_cast<int32_t>(values.size());
    // The count is set before any step is stored, and a refused count ends the call with no step
    // written.
    if (!trigger.setNumSteps(count)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        trigger.setStep(i, values[static_cast<std::size_t>(i)]);
    }
    return true;
}

std::string formatStepList(StepTrigger& trigger)
{
    std::string text;
    const int32_t count = trigger.getNumSteps();
    int32_t i = 0;
    while (i < count) {
        const int32_t first = trigger.getStep(i);
        int32_t last = first;
        int32_t j = i;
        // Extends the run while the next step is exactly one higher, so 1, 2, 4 gives "1-2;4". The
        // sum is made in 64 bits because last + 1 would overflow at the greatest 32-bit value.
        while (j + 1 < count &&
               static_cast<int64_t>(trigger.getStep(j + 1)) == static_cast<int64_t>(last) + 1) {
            ++j;
            last = trigger.getStep(j);
        }
        if (!text.empty()) {
            text += ';';
        }
        text += std::to_string(first);
        if (j > i) {
            text += '-';
            text += std::to_string(last);
        }
        // j is the last index of the run just written, so the next run starts right after it.
        i = j + 1;
    }
    return text;
}

bool isValidStepList(const char* text)
{
    if (text == nullptr) {
        return false;
    }
    const std::size_t length = ::strnlen(text, STEP_TEXT_SIZE);
    if (length >= static_cast<std::size_t>(STEP_TEXT_SIZE)) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        // Stricter than the parser, whose atoi-style reading would let spaces, a plus sign or
        // letters through.
        if ((c < '0' || c > '9') && c != ';' && c != '-') {
            return false;
        }
        // Reading one past the last character is within the text, since the length check proved a
        // terminator there. Without this test "3--5" would be read as 3 to -5 and silently name no
        // step.
        if (c == '-' && text[i + 1] == '-') {
            return false;
        }
    }
    std::vector<int32_t> values;
    return expandStepList(text, values);
}

bool stepListFitsEdit(const char* text)
{
    StepTrigger list;
    // The written form is measured, not the typed one: the numbers 1 to 16 typed singly take 38
    // characters but are written as "1-16", which fits.
    return isValidStepList(text) && parseStepList(list, text) &&
           formatStepList(list).size() <= static_cast<std::size_t>(STEP_EDIT_CHARS);
}

StoredSection TriggerOpts::storedValues()
{
    // The units code of each condition (an index of the unit-name table), its comparison (0 above, 1 below, 2
    // equal) and its frequency (0 any, else a fundamental's).
    static const ValueRange UNITS{"Trigger", "units code of a threshold condition", 0, 14, betweenWarning};
    static const ValueRange FREQ{"Trigger", "frequency of a threshold condition in Hz", 0, 253000000,
                                 betweenWarning};
    StoredSection section{TRIGGER_SECTION, true, {}, {}};
    // Levels are listed per condition because each has its own range; the other condition values
    // share one range and are given once under "Thresh#.".
    for (int cond = 0; cond < MAX_THRESHOLD_CONDS; ++cond)
        section.values.push_back(realValue(condKey(cond, "Level"), TRIGGER_LEVELS[cond]));
    section.values.insert(
        section.values.end(),
        {wholeValue("Thresh#.Units", UNITS), wholeValue("Thresh#.Comp", THRESHOLD_COMPARISON),
         flagValue("Thresh#.IsEnabled", "Trigger", "threshold condition enabled"),
         wholeValue("Thresh#.freq", FREQ), flagValue("IsToolEnabled", "Trigger Tool", "tool trigger"),
         flagValue("WC.IsEnabled", "Trigger Tool", "wafer trigger"),
         flagValue("WC.IsWAC", "Trigger Tool", "WAC"),
         flagValue("SC.IsEnabled", "Trigger Tool", "step trigger"), textValue("SC.Steps"),
         wholeValue("PreTrigWin", PRE_TRIGGER_DATASETS), realValue("AboveThreshSec", TRIGGER_COLLECT_TIME),
         realValue("BelowThreshSec", TRIGGER_STOP_TIME)});
    ScanOpts::addStoredValues(section, "Trigger");
    return section;
}
