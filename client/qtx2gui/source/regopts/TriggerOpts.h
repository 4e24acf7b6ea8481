#pragma once

#include <array>
#include <string>

#include "qtx/source/StepTrigger.h"
#include "qtx/source/TriggerObj.h"
#include "qtx2gui/source/regopts/ScanOpts.h"

struct StoredSection;

// The triggered acquisition (section "TriggerOpts"): three threshold conditions ("Thresh1." to "Thresh3."
// keys), the wafer (tool) trigger ("WC."), the step trigger ("SC.", its list as step-list text), the tool
// flag, the pre-trigger window and the above- and below-threshold times in seconds.
//
// A new record holds three disabled conditions, both wafer flags clear, a disabled step trigger without
// steps, a pre-trigger window of 0, 2.0 s below and 120.0 s above threshold, the tool flag and both scan
// flags clear; it does not read the profile.
class TriggerOpts : public ScanOpts {
public:
    static constexpr int MAX_THRESHOLD_CONDS = 3;
    static constexpr double DEFAULT_ABOVE_THRESH_SEC = 120.0;
    static constexpr double DEFAULT_BELOW_THRESH_SEC = 2.0;

    TriggerOpts();
    TriggerOpts(const TriggerOpts& other);

    // The values of the record's section, with the ranges they are taken in.
    static StoredSection storedValues();

    // The conditions, "IsToolEnabled", the wafer trigger (its WAC flag also becomes the step trigger's),
    // the step trigger, the pre-trigger window and the two times, then the scan flags. A negative time loads
    // as its default; a pre-trigger window or a time outside the page's range as the nearest bound.
    void load() override;
    // The same keys; the step trigger's own WAC flag has no key. False when the store refused.
    bool save() override;
    // Every setting, the scan flags included. Nothing for the record itself.
    virtual void copy(const TriggerOpts& other);
    // Condition cond (0 to 2) from its "Thresh<cond+1>." keys; a stored comparison outside 0 to 2 loads as 0.
    virtual void loadThreshold(int cond);
    virtual bool saveThreshold(int cond);

    // Condition cond, 0 to 2 (asserted; std::out_of_range beyond).
    ThresholdTrigger& getThreshCond(int cond);
    // Condition cond, 0 to 2 (asserted); null beyond.
    ThresholdTrigger* getThreshold(int cond);
    WaferTrigger& getWaferTrigger() { return waferTrigger_; }
    StepTrigger& getStepTrigger() { return stepTrigger_; }
    int getPreTrigWin() const { return PreTrigWin_; }
    void setPreTrigWin(int datasets) { PreTrigWin_ = datasets; }
    double getAboveThreshSec() const { return AboveThreshSec_; }
    void setAboveThreshSec(double seconds) { AboveThreshSec_ = seconds; }
    double getBelowThreshSec() const { return BelowThreshSec_; }
    void setBelowThreshSec(double seconds) { BelowThreshSec_ = seconds; }
    bool isToolEnabled() const { return IsToolEnabled_; }
    void setToolEnabled(bool enabled) { IsToolEnabled_ = enabled; }
    // The step list's text as the last load found it stored (one the list did not take too); empty before.
    const std::string& getStoredSteps() const { return storedSteps_; }

    // The display text of a comparison code: ">", "<", "=" (empty for another code).
    static const char* compText(int comp);

private:
    std::array<ThresholdTrigger, MAX_THRESHOLD_CONDS> conds_;
    WaferTrigger waferTrigger_;
    StepTrigger stepTrigger_;
    int PreTrigWin_ = 0;
    double BelowThreshSec_ = DEFAULT_BELOW_THRESH_SEC;
    double AboveThreshSec_ = DEFAULT_ABOVE_THRESH_SEC;
    bool IsToolEnabled_ = false;
    std::string storedSteps_;
};

// The text form of a step list: items separated by ";", an item a step number n or a range a-b (a to b).
// Numbers are read as atoi reads them; only values of 1 and above are steps. Limits: a text holds fewer
// than STEP_TEXT_SIZE characters, an item at most STEP_ITEM_MAX characters, and the items together name
// at most STEP_LIST_MAX values, repeats counted.
constexpr int STEP_TEXT_SIZE = 512;
constexpr int STEP_ITEM_MAX = 19;
constexpr int STEP_LIST_MAX = 1000;

// Replaces the step trigger's list by the steps the text names, without repeats and in ascending order
// (an empty text clears it). A null text or one beyond the limits is refused: false, and the list stays.
bool parseStepList(StepTrigger& trigger, const char* text);
// The list in text form: runs of successive values (two or more) as "first-last", single values alone,
// joined with ";". The empty list gives the empty text.
std::string formatStepList(StepTrigger& trigger);
// Whether a typed text is a step list that parseStepList takes: only digits, ";" and "-", never "--",
// and within the limits. (An item that starts with "-" starts at 0.)
bool isValidStepList(const char* text);
// The trigger tool page's step edit takes STEP_EDIT_CHARS characters, and shows the list as formatStepList
// writes it: a list whose written form is longer ("-2;4;..." becomes "1-2;4;...") would come back cut.
constexpr int STEP_EDIT_CHARS = 30;
// Whether the text is a step list whose written form fits the step edit.
bool stepListFitsEdit(const char* text);
