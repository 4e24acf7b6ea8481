/*
 * Exercises the trigger options record and the step-list text functions that serve it. The profile
 * cases put values into the "TriggerOpts" section or have save() write them, then call load() and
 * compare the getters, so stored names, text forms and defaults are all pinned. A record picks up
 * stored values at load(), not at construction. The step-list cases need no profile: they run
 * parseStepList, formatStepList and isValidStepList on plain triggers, and a refused text must
 * leave the trigger's earlier steps as they were.
 */
#include "qtx2gui/source/regopts/TriggerOpts.h"

#include <cstdint>
#include <string>
#include <vector>

#include "qtxcomm/regopts/RegOptsTestUtil.h"

namespace {

// Adds nothing to ProfileTest; it gives the profile-backed cases their own suite name. The
// StepList cases further down use plain TEST because they touch no stored settings.
class TriggerOptsTest : public ProfileTest {};

// Copies the steps out in stored order, so one vector comparison checks count, order and values
// together. The non-const reference binds only to an lvalue, so passing opts.getStepTrigger()
// relies on that getter returning a reference.
std::vector<int32_t> stepsOf(StepTrigger& trigger)
{
    std::vector<int32_t> steps;
    for (int32_t i = 0; i < trigger.getNumSteps(); ++i) {
        steps.push_back(trigger.getStep(i));
    }
    return steps;
}

// A step trigger holding the steps 100 and 200, to show what a refused text leaves.
StepTrigger preset()
{
    StepTrigger trigger;
    trigger.setNumSteps(2);
    trigger.setStep(0, 100);
    trigger.setStep(1, 200);
    return trigger;
}

std::string repeated(const std::string& item, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += item;
    }
    return text;
}

}  // namespace

TEST_F(TriggerOptsTest, ANewRecordHoldsTheDefaultsWithoutReadingTheProfile)
{
    // The stored 9 differs from the expected 0 below, so a constructor that read the profile would
    // be caught.
    putInt(section("TriggerOpts"), "PreTrigWin", 9);
    TriggerOpts opts;
    for (int c = 0; c < TriggerOpts::MAX_THRESHOLD_CONDS; ++c) {
        EXPECT_FALSE(opts.getThreshCond(c).isEnabled());
        EXPECT_EQ(e_qtxCompAbove, opts.getThreshCond(c).getComp());
        EXPECT_EQ(0.0f, opts.getThreshCond(c).getLevel());
        EXPECT_EQ(0u, opts.getThreshCond(c).getFreq());
    }
    EXPECT_FALSE(opts.getWaferTrigger().isEnabled());
    EXPECT_FALSE(opts.getWaferTrigger().isWAC());
    EXPECT_FALSE(opts.getStepTrigger().isEnabled());
    EXPECT_EQ(0, opts.getStepTrigger().getNumSteps());
    EXPECT_FALSE(opts.getStepTrigger().isWAC());
    EXPECT_EQ(0, opts.getPreTrigWin());
    EXPECT_EQ(2.0, opts.getBelowThreshSec());
    EXPECT_EQ(120.0, opts.getAboveThreshSec());
    EXPECT_FALSE(opts.isToolEnabled());
    // A new record has continuous scan off, while load() on an empty section turns it on, as the
    // next test expects. The two sets of defaults are not interchangeable.
    EXPECT_FALSE(opts.isContinuousScan());
    EXPECT_FALSE(opts.isAutoResetTrigger());
}

TEST_F(TriggerOptsTest, LoadingAnEmptySectionGivesTheDefaults)
{
    TriggerOpts opts;
    // The record is moved off its defaults first, so the 0 steps and 120 seconds below can only
    // come from load() resetting them, not from values left by the constructor.
    opts.getStepTrigger().setNumSteps(3);
    opts.setAboveThreshSec(5.0);
    opts.load();
    EXPECT_EQ(0, opts.getStepTrigger().getNumSteps());
    EXPECT_EQ(120.0, opts.getAboveThreshSec());
    EXPECT_EQ(2.0, opts.getBelowThreshSec());
    EXPECT_TRUE(opts.isContinuousScan());
    EXPECT_FALSE(opts.isAutoResetTrigger());
}

TEST_F(TriggerOptsTest, RoundTripUsesTheSectionAndNames)
{
    TriggerOpts opts;
    // Each condition gets different values, so a mix-up between them shows. For c = 1 the units
    // are 5, the comparison 1, the level 2.5, the frequency 13560000, and it is the only one
    // disabled.
    for (int c = 0; c < TriggerOpts::MAX_THRESHOLD_CONDS; ++c) {
        ThresholdTrigger& t = opts.getThreshCond(c);
        t.setUnits(static_cast<uint8_t>(4 + c));
        t.setComp(static_cast<uint8_t>(c));
        t.setLevel(1.5f + static_cast<float>(c));
        t.setEnabled(c != 1);
        t.setFreq(c == 2 ? 253000000u : 13560000u * static_cast<uint32_t>(c));
    }
    opts.getWaferTrigger().setEnabled(true);
    opts.getWaferTrigger().setIsWAC(true);
    opts.getStepTrigger().setEnabled(true);
    parseStepList(opts.getStepTrigger(), "1-5;7");
    opts.setToolEnabled(true);
    opts.setPreTrigWin(12);
    opts.setAboveThreshSec(30.5);
    opts.setBelowThreshSec(0.25);
    opts.setContinuousScan(true);
    opts.setAutoResetTrigger(true);
    ASSERT_TRUE(opts.save());

    const std::string s = section("TriggerOpts");
    // The full set of stored names: these ten plus five for each of three conditions, 25 in all.
    // There is no SC.IsWAC among them. Names are part of the stored format, so renaming one here
    // means existing profiles no longer match.
    std::vector<std::string> names = {
        "AboveThreshSec", "BelowThreshSec", "IsAutoResetTrigger", "IsContinuousScan", "IsToolEnabled",
        "PreTrigWin",     "SC.IsEnabled",   "SC.Steps",           "WC.IsEnabled",     "WC.IsWAC"};
    for (const char* prefix : {"Thresh1.", "Thresh2.", "Thresh3."}) {
        for (const char* suffix : {"Units", "Comp", "Level", "IsEnabled", "freq"}) {
            names.push_back(std::string(prefix) + suffix);
        }
    }
    EXPECT_EQ(sorted(names), storedNames(s));
    // Stored prefixes count from 1 while getThreshCond counts from 0, so Thresh3 is condition 2
    // and its units are 4 + 2 = 6.
    EXPECT_EQ(6, storedInt(s, "Thresh3.Units"));
    EXPECT_EQ(1, storedInt(s, "Thresh2.Comp"));
    EXPECT_EQ("2.500000", storedText(s, "Thresh2.Level"));
    EXPECT_EQ(0, storedInt(s, "Thresh2.IsEnabled"));
    EXPECT_EQ(13560000, storedInt(s, "Thresh2.freq"));
    EXPECT_EQ("1-5;7", storedText(s, "SC.Steps"));
    // Times are stored as text with six decimals. 30.5 and 0.25 are exact in binary, which is why
    // the reloaded values can be compared with plain equality.
    EXPECT_EQ("30.500000", storedText(s, "AboveThreshSec"));
    EXPECT_EQ("0.250000", storedText(s, "BelowThreshSec"));
    EXPECT_EQ(12, storedInt(s, "PreTrigWin"));
    EXPECT_EQ(1, storedInt(s, "WC.IsWAC"));

    TriggerOpts loaded;
    loaded.load();
    for (int c = 0; c < TriggerOpts::MAX_THRESHOLD_CONDS; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(loaded.getThreshCond(c) == opts.getThreshCond(c));
    }
    EXPECT_EQ(253000000u, loaded.getThreshCond(2).getFreq());
    EXPECT_TRUE(loaded.getOutOfRange().empty());
    EXPECT_TRUE(loaded.getWaferTrigger().isEnabled());
    EXPECT_TRUE(loaded.getWaferTrigger().isWAC());
    EXPECT_TRUE(loaded.getStepTrigger().isEnabled());
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5, 7}), stepsOf(loaded.getStepTrigger()));
    EXPECT_TRUE(loaded.isToolEnabled());
    EXPECT_EQ(12, loaded.getPreTrigWin());
    EXPECT_EQ(30.5, loaded.getAboveThreshSec());
    EXPECT_EQ(0.25, loaded.getBelowThreshSec());
    EXPECT_TRUE(loaded.isContinuousScan());
    EXPECT_TRUE(loaded.isAutoResetTrigger());
}

TEST_F(TriggerOptsTest, AStrayComparisonLoadsAsAbove)
{
    // 7 is outside the known comparisons and falls back to above; the 2 in the next line is a
    // valid code and must survive as equal.
    putInt(section("TriggerOpts"), "Thresh2.Comp", 7);
    putInt(section("TriggerOpts"), "Thresh3.Comp", 2);
    TriggerOpts opts;
    opts.load();
    EXPECT_EQ(e_qtxCompAbove, opts.getThreshCond(1).getComp());
    EXPECT_EQ(e_qtxCompEqual, opts.getThreshCond(2).getComp());
    EXPECT_STREQ("<", TriggerOpts::compText(e_qtxCompBelow));
}

// The voltage and current conditions compare by the unit-name table's codes 4 and 5; records of earlier
// builds stored 0 and 1 there (the receiver's fundamental and harmonic).
TEST_F(TriggerOptsTest, EarlierVoltageAndCurrentUnitsLoadAsVoltsAndAmps)
{
    putInt(section("TriggerOpts"), "Thresh1.Units", 0);
    putInt(section("TriggerOpts"), "Thresh2.Units", 1);
    // Code 8 is neither 0 nor 1, so it shows that loading still yields the right unit where no
    // translation of old codes applies.
    putInt(section("TriggerOpts"), "Thresh3.Units", 8);
    TriggerOpts opts;
    opts.load();
    EXPECT_EQ(ThresholdTrigger::UNITS_VOLTAGE, opts.getThreshCond(0).getUnits());
    EXPECT_EQ(ThresholdTrigger::UNITS_CURRENT, opts.getThreshCond(1).getUnits());
    EXPECT_EQ(ThresholdTrigger::UNITS_DEL_POWER, opts.getThreshCond(2).getUnits());
}

TEST_F(TriggerOptsTest, NegativeCountsAndTimesOfAnOlderProfileLoadAsTheDefaults)
{
    putInt(section("TriggerOpts"), "PreTrigWin", -5);
    putText(section("TriggerOpts"), "AboveThreshSec", "-1.000000");
    putText(section("TriggerOpts"), "BelowThreshSec", "-3.5");
    TriggerOpts opts;
    // A non-default value beforehand shows that the negative entry is replaced by the default 0
    // instead of leaving the record's 7 in place.
    opts.setPreTrigWin(7);
    opts.load();
    EXPECT_EQ(0, opts.getPreTrigWin());
    EXPECT_EQ(TriggerOpts::DEFAULT_ABOVE_THRESH_SEC, opts.getAboveThreshSec());
    EXPECT_EQ(TriggerOpts::DEFAULT_BELOW_THRESH_SEC, opts.getBelowThreshSec());

    // Zero and positive values are taken as stored.
    putInt(section("TriggerOpts"), "PreTrigWin", 0);
    putText(section("TriggerOpts"), "AboveThreshSec", "0.000000");
    putText(section("TriggerOpts"), "BelowThreshSec", "30.000000");
    opts.load();
    EXPECT_EQ(0, opts.getPreTrigWin());
    EXPECT_EQ(0.0, opts.getAboveThreshSec());
    EXPECT_EQ(30.0, opts.getBelowThreshSec());
}

TEST_F(TriggerOptsTest, TheStepTriggerTakesTheWaferTriggersWACFlag)
{
    TriggerOpts opts;
    opts.getWaferTrigger().setIsWAC(false);
    // The step trigger's own flag is set against the wafer trigger's. Only WC.IsWAC is stored, so
    // after loading both must follow the wafer value, false here and true once the entry is
    // changed to 1.
    opts.getStepTrigger().setIsWAC(true);
    ASSERT_TRUE(opts.save());
    TriggerOpts loaded;
    loaded.getStepTrigger().setIsWAC(true);
    loaded.load();
    EXPECT_FALSE(loaded.getStepTrigger().isWAC());

    putInt(section("TriggerOpts"), "WC.IsWAC", 1);
    loaded.load();
    EXPECT_TRUE(loaded.getStepTrigger().isWAC());
    EXPECT_TRUE(loaded.getWaferTrigger().isWAC());
}

TEST_F(TriggerOptsTest, ACopyTakesEverySetting)
{
    TriggerOpts source;
    source.getThreshCond(1).setLevel(4.0f);
    source.getWaferTrigger().setEnabled(true);
    parseStepList(source.getStepTrigger(), "3;9");
    source.setAboveThreshSec(60.0);
    source.setAutoResetTrigger(true);
    source.setToolEnabled(true);
    TriggerOpts copy(source);
    EXPECT_EQ(4.0f, copy.getThreshCond(1).getLevel());
    EXPECT_TRUE(copy.getWaferTrigger().isEnabled());
    EXPECT_EQ((std::vector<int32_t>{3, 9}), stepsOf(copy.getStepTrigger()));
    EXPECT_EQ(60.0, copy.getAboveThreshSec());
    EXPECT_TRUE(copy.isAutoResetTrigger());
    EXPECT_TRUE(copy.isToolEnabled());
    // The pointer must lead to the copy's own third condition; a copy that kept the source's
    // addresses would fail here.
    EXPECT_EQ(&copy.getThreshCond(2), copy.getThreshold(2));
}

TEST(StepList, TextsLoadAndSaveAsListed)
{
    // One text, the steps it yields and the text written back, which is the normalised form and
    // may differ from the input.
    struct Case {
        const char* text;
        std::vector<int32_t> steps;
        const char* saved;
    };
    // Steps come out sorted and without duplicates, and neighbours join into ranges: "7;3;3;1-2"
    // gives 1, 2, 3, 7 and saves as "1-3;7". Step 0 is dropped, a missing start as in "-4" begins
    // at 1, a reversed range adds nothing, a second dash ends the item's reading, and leading
    // zeros stay decimal.
    const Case cases[] = {
        {"1-5;7", {1, 2, 3, 4, 5, 7}, "1-5;7"},
        {"7;3;3;1-2", {1, 2, 3, 7}, "1-3;7"},
        {"1;1;1;2", {1, 2}, "1-2"},
        {"0;0-2", {1, 2}, "1-2"},
        {"5-3", {}, ""},
        {"-4", {1, 2, 3, 4}, "1-4"},
        {"", {}, ""},
        {"8;9", {8, 9}, "8-9"},
        {";;12;;", {12}, "12"},
        {"2-4;3-6;10", {2, 3, 4, 5, 6, 10}, "2-6;10"},
        {"1-3-9", {1, 2, 3}, "1-3"},
        {"2147483647", {2147483647}, "2147483647"},
        {"0012;011-13", {11, 12, 13}, "11-13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from 100 and 200 shows that an accepted text replaces the old steps, even when
        // it yields none, as "" and "5-3" do.
        StepTrigger trigger = preset();
        EXPECT_TRUE(parseStepList(trigger, c.text));
        EXPECT_EQ(c.steps, stepsOf(trigger));
        EXPECT_EQ(c.saved, formatStepList(trigger));
    }
}

TEST(StepList, TextsBeyondTheWorkAreasAreRefusedAndTheListStays)
{
    const std::string longItem = "00000000000000000001";  // 20 characters
    // Three limits are crossed: text of 512 characters, an item of 20 characters, and more than
    // 1000 steps. Steps are counted before duplicates are removed, so "1-500;1-501" is refused for
    // 500 + 501 = 1001 although only 501 differ.
    const std::string cases[] = {
        std::string(512, '1'),
        repeated("1;", 256),
        longItem,
        "3;" + longItem + ";4",
        "1-1001",
        "1-1000;5",
        "1-500;1-501",
        "0-2147483647",
        "-2147483647",
    };
    for (const std::string& text : cases) {
        // Shortens the trace, since two of the texts are 512 characters long.
        SCOPED_TRACE(text.substr(0, 40));
        StepTrigger trigger = preset();
        EXPECT_FALSE(parseStepList(trigger, text.c_str()));
        EXPECT_EQ((std::vector<int32_t>{100, 200}), stepsOf(trigger));
        EXPECT_FALSE(isValidStepList(text.c_str()));
    }
    StepTrigger trigger = preset();
    EXPECT_FALSE(parseStepList(trigger, nullptr));
    EXPECT_EQ(2, trigger.getNumSteps());

    // At the limits the text is taken.
    EXPECT_TRUE(parseStepList(trigger, "1-1000"));
    EXPECT_EQ(1000, trigger.getNumSteps());
    EXPECT_EQ("1-1000", formatStepList(trigger));
    // One step plus 999 makes exactly 1000 before the repeated 1 is merged, leaving 999. The first
    // item is 19 characters, one below the refused length.
    EXPECT_TRUE(parseStepList(trigger, "0000000000000000001;1-999"));
    EXPECT_EQ(999, trigger.getNumSteps());
    // 255 pairs and a final digit make 511 characters, the longest accepted text.
    EXPECT_TRUE(parseStepList(trigger, (repeated("1;", 255) + "1").c_str()));
    EXPECT_EQ((std::vector<int32_t>{1}), stepsOf(trigger));
}

// Formatting does not sort. A run continues only while the next step is one higher, so 6 followed
// by 2 starts a new item. The largest int32_t comes last because adding one to it in that type
// would overflow.
TEST(StepList, ListsThatAreNotSortedFormatRunByRun)
{
    StepTrigger trigger;
    trigger.setNumSteps(5);
    const int32_t steps[] = {5, 6, 2, 3, 2147483647};
    for (int32_t i = 0; i < 5; ++i) {
        trigger.setStep(i, steps[i]);
    }
    EXPECT_EQ("5-6;2-3;2147483647", formatStepList(trigger));
}

TEST(StepList, TypedTextsAreChecked)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // Validity is about form, not about yielding steps: empty text, a lone ";" and an open-ended
    // "3-" pass. Spaces, commas, letters, signs such as "+" and two dashes in a row fail, and so
    // does a null pointer.
    const Case cases[] = {
        {"1-5;7", true}, {"", true},   {"-4", true},      {";", true},  {"1--5", false}, {"1 ;2", false},
        {"1,2", false},  {"a", false}, {"1-5;+7", false}, {"3-", true}, {"--", false},   {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "<null>");
        EXPECT_EQ(c.valid, isValidStepList(c.text));
    }
}
