#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qtx/source/ArcCfgObj.h"
#include "qtx/source/AvgExObj.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/qtxcomm/DeeSegmentList.h"
#include "qtx2gui/source/regopts/ArcRules.h"
#include "qtx2gui/source/regopts/CQTXGUISetupDoc.h"
#include "qtx2gui/source/regopts/ConfigRecord.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/GraphOpts.h"
#include "qtx2gui/source/regopts/GraphRules.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/regopts/TdRules.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "common/util/Properties.h"
#include "qtxcomm/regopts/RegOptsTestUtil.h"
#include "support/SetupFiles.h"

namespace {

class StoredRangesTest : public ProfileTest {
protected:
    void storeInt(const char* section, const char* key, int value)
    {
        store_.setValue(profile_.sectionKey(Persistent::instanceSection(section)), key,
                        RegValue::fromDword(static_cast<uint32_t>(value)));
    }
};

// Stores one line of a record's property bag, the others as they were.
void storeBagLine(const char* section, const char* key, const std::string& text)
{
    Persistent bag;
    bag.loadProperties(section);
    bag.getProperties()->setProperty(key, text.c_str(), true);
    ASSERT_TRUE(bag.saveProperties(section));
}

// Transient detection on at 1 MHz with a 1 us period and a 50 us length (both in their ranges), and the
// minimum ADC level's text.
void storeArcDetection(const char* minAdcLevel)
{
    for (const auto& [key, text] : {std::pair{"Arc.IsEnabled", "1"},
                                    {"Arc.RefFreqIndex", "1"},
                                    {"Arc.PeakSample", "1000"},
                                    {"Arc.Window", "50000"},
                                    {"Arc.MinADCLevel", minAdcLevel}})
        storeBagLine(ARC_CFG_SECTION, key, text);
}

// A record as its owner loads it, and the value under test as the record then holds it.
struct Loaded {
    std::unique_ptr<Persistent> record;
    int value;
};

Loaded loadGraph(const char* section, const ValueRange* p_range)
{
    auto p_opts = std::make_unique<GraphOpts>();
    p_opts->setSection(section);
    p_opts->setPointRange(p_range);
    p_opts->load();
    const int n = p_opts->getNumPts();
    return {std::move(p_opts), n};
}

template <class Record>
Loaded loadCount(int (Record::*get)() const)
{
    auto p_opts = std::make_unique<Record>();
    p_opts->load();
    const int n = ((*p_opts).*get)();
    return {std::move(p_opts), n};
}

// A record kept in a property bag or with values that have decimals, and the value under test as the record
// holds it after its load.
struct LoadedReal {
    std::unique_ptr<Persistent> record;
    double value;
};

LoadedReal loadTd(double (*get)(TdCfgObj& cfg))
{
    auto p_opts = std::make_unique<TdCfgOpts>();
    p_opts->load();
    const double value = get(p_opts->getTdCfgObj());
    return {std::move(p_opts), value};
}

double tdFundTime(TdCfgObj& cfg, TdTriggerTime which)
{
    TdFundamental fund;
    cfg.getFundamental(fund, 0);
    const uint32_t times[] = {fund.settlingTime, fund.expireTime, fund.holdoffTime};
    return times[which];
}

// A configuration object read from its bag as its page reads it.
template <class Cfg>
LoadedReal loadConfig(double (*get)(Cfg& cfg))
{
    auto p_record = std::make_unique<ConfigRecord>();
    Cfg cfg;
    p_record->load(cfg);
    return {std::move(p_record), get(cfg)};
}

double deembedSeg1(StdCfgObj& cfg, float StdDeembedSeg::*value)
{
    StdDeembedSeg seg;
    cfg.getDeembedSeg(seg, 0);
    return seg.*value;
}

LoadedReal loadDeembedList(float StdDeembedSeg::*value)
{
    auto p_list = std::make_unique<DeeSegmentList>();
    p_list->load();
    const double v = p_list->getCount() > 0 ? p_list->get(0)->getParams()->*value : -1.0;
    return {std::move(p_list), v};
}

// The level of threshold condition `cond` as the trigger options load it.
LoadedReal loadLevel(int cond)
{
    auto p_opts = std::make_unique<TriggerOpts>();
    p_opts->load();
    const double level = p_opts->getThreshCond(cond).getLevel();
    return {std::move(p_opts), level};
}

// Stores one value of a section as the text a record writes a double in.
void storeProfileText(const char* section, const char* key, const std::string& text)
{
    Persistent record(section);
    ASSERT_TRUE(record.writeProfileString(key, text));
}

// Recalls the setup file at path; the recall's error, empty when it was recalled.
std::string recall(const std::string& path)
{
    class Prompt : public SetupFilePrompt {
    public:
        explicit Prompt(std::string path) : path_(std::move(path)) {}
        bool promptSaveFile(std::string& out) override { return answer(out); }
        bool promptRecallFile(std::string& out) override { return answer(out); }

    private:
        bool answer(std::string& out)
        {
            out = path_;
            return true;
        }
        std::string path_;
    } prompt(path);
    CQTXGUISetupDoc doc(prompt);
    if (doc.saveSetup() != e_setupDone)
        return "not saved: " + doc.getLastError();
    return doc.recallSetup() == e_setupDone ? std::string() : doc.getLastError();
}

}  // namespace

// Every stored value an option page edits, at each of its bounds, one past each, 0 and the largest value its
// type holds: the load takes the value or the nearest bound with a notice, and a setup holding it is recalled
// or refused whole with the page's warning for that value.
TEST_F(StoredRangesTest, EveryStoredValueIsHeldToItsPagesRangeByTheLoadAndTheRecall)
{
    struct Stored {
        const char* section;
        const char* key;
        const ValueRange& range;
        std::function<Loaded()> load;
    };
    const Stored values[] = {
        {TIME_GRAPH_OPTS_SECTION, "NumPts", TIME_PLOT_POINTS,
         [] { return loadGraph(TIME_GRAPH_OPTS_SECTION, &TIME_PLOT_POINTS); }},
        {SMITH_CHART_OPTS_SECTION, "NumPts", SMITH_CHART_POINTS,
         [] { return loadGraph(SMITH_CHART_OPTS_SECTION, &SMITH_CHART_POINTS); }},
        {"PeakLocatorOpts", "NumPeaks", PEAK_COUNT, [] { return loadCount(&PeakLocatorOpts::getNumPeaks); }},
        {"SmoothingOpts", "WinSize", SMOOTHING_WINDOW, [] { return loadCount(&SmoothingOpts::getWinSize); }},
        {"SmoothingOpts", "NumPasses", SMOOTHING_PASSES,
         [] { return loadCount(&SmoothingOpts::getNumPasses); }},
        {"SweepAvgOpts", "WinSize", SWEEPS_TO_AVERAGE, [] { return loadCount(&SweepAvgOpts::getWinSize); }},
        {"FreeRunOpts", "NumSamples", FREE_RUN_DATASETS,
         [] { return loadCount(&FreeRunOpts::getNumSamples); }},
        {"FreeRunOpts", "AvgPowerTime", FREE_RUN_AVG_POWER_TIME,
         [] { return loadCount(&FreeRunOpts::getAvgPowerTime); }},
        {"FreeRunOpts", "DisplayDataRate", FREE_RUN_DISPLAY_RATE,
         [] { return loadCount(&FreeRunOpts::getDisplayDataRate); }},
        {"TriggerOpts", "PreTrigWin", PRE_TRIGGER_DATASETS,
         [] { return loadCount(&TriggerOpts::getPreTrigWin); }},
    };
    const std::string path = dir_.file("setup.reg");
    for (const Stored& v : values) {
        const ValueRange& r = v.range;
        const int64_t edges[] = {r.min, r.min - 1, r.max, r.max + 1, 0, INT_MAX};
        for (const int64_t stored : edges) {
            SCOPED_TRACE(std::string(v.section) + " " + v.key + " " + std::to_string(stored));
            storeInt(v.section, v.key, static_cast<int>(stored));
            const Loaded loaded = v.load();
            const bool inRange = stored >= r.min && stored <= r.max;
            EXPECT_EQ(inRange ? stored : (stored < r.min ? r.min : r.max), loaded.value);
            const auto& found = loaded.record->getOutOfRange();
            ASSERT_EQ(inRange ? 0u : 1u, found.size());
            const std::string refusal = recall(path);
            if (inRange) {
                EXPECT_EQ("", refusal);
            } else {
                EXPECT_EQ(stored, found[0].stored);
                EXPECT_EQ("The setup was not recalled: its stored setting \"" + std::string(r.what) +
                              "\" of the " + r.page + " page (" + std::to_string(stored) +
                              ") is outside the range the page accepts (" + std::to_string(r.min) + " to " +
                              std::to_string(r.max) + ").\n" + r.warning(r, stored),
                          refusal);
            }
            // Each row stores one value at a time: the next starts from a value in range.
            storeInt(v.section, v.key, static_cast<int>(r.min));
        }
    }
}

// The same over the values a record keeps in a property bag or as text with decimals, whole or with decimals:
// at each bound, one past each (1, or 0.01 with decimals), 0, the largest value the type holds (the end a
// page leaves open has no bound to test) and, for a whole number, one beyond 32 bits. Each row first stores what makes its page check the value
// (detection on, a fixed average, an auto-reset trigger, a segment to hold).
TEST_F(StoredRangesTest, EveryBagValueIsHeldToItsPagesRangeByTheLoadAndTheRecall)
{
    using arcpage::periodRange;
    using arcpage::windowRange;
    const auto bag = [](const char* section, const char* key) {
        return [section, key](const std::string& text) { storeBagLine(section, key, text); };
    };
    const auto profileText = [](const char* section, const char* key) {
        return [section, key](const std::string& text) { storeProfileText(section, key, text); };
    };
    const auto arcOn = [] { storeArcDetection("5"); };
    // Eleven segments of the tracking configuration, the first `count` of them in use.
    const auto trackingSegments = [](int count) {
        return [count] {
            storeBagLine(STD_CFG_SECTION, "Deembed.Segment.NumberOf", std::to_string(count));
            for (int n = 1; n <= 11; ++n)
                for (const auto& [suffix, text] : {std::pair{".Len", "12.5"}, {".Z0", "50"}, {".Vp", "0.66"}})
                    storeBagLine(STD_CFG_SECTION, ("Deembed.Segment" + std::to_string(n) + suffix).c_str(),
                                 text);
        };
    };
    const auto oneListSegment = [this] {
        putInt(section(DEEMBED_LIST_SECTION), "NumSegments", 1);
        putText(section(DEEMBED_LIST_SECTION), "Seg1.Name", "Cable");
        for (const auto& [suffix, text] :
             {std::pair{"Seg1.Len", "12.5"}, {"Seg1.Z0", "50"}, {"Seg1.Vp", "0.66"}})
            putText(section(DEEMBED_LIST_SECTION), suffix, text);
    };
    struct Stored {
        const char* section;
        const char* key;
        std::optional<ValueRange> whole;  // or
        const RealRange* real;
        const char* rangeWords;  // the range as the notice words it
        std::function<void()> prepare;
        std::function<void(const std::string& text)> store;
        std::function<LoadedReal()> load;
        bool keptAsFloat = true;  // a value with decimals the record keeps as a float (else a double)
    };
    const Stored values[] = {
        {"TdCfgOpts", "Td.TimeScale", TD_TIME_SCALE, nullptr, "(10 to 10000)", [] {},
         bag("TdCfgOpts", "Td.TimeScale"),
         [] { return loadTd([](TdCfgObj& c) { return static_cast<double>(c.getTimeScale()); }); }},
        {"TdCfgOpts", "Td.Fund1.SettlingTime", TD_TRIGGER_TIMES[e_tdSettlingTime], nullptr, "(0 to 1000000)",
         [] {}, bag("TdCfgOpts", "Td.Fund1.SettlingTime"),
         [] { return loadTd([](TdCfgObj& c) { return tdFundTime(c, e_tdSettlingTime); }); }},
        {"TdCfgOpts", "Td.Fund1.ExpireTime", TD_TRIGGER_TIMES[e_tdExpireTime], nullptr, "(0 to 1000000)",
         [] {}, bag("TdCfgOpts", "Td.Fund1.ExpireTime"),
         [] { return loadTd([](TdCfgObj& c) { return tdFundTime(c, e_tdExpireTime); }); }},
        {"TdCfgOpts", "Td.Fund1.HoldoffTime", TD_TRIGGER_TIMES[e_tdHoldoffTime], nullptr, "(0 to 1000000)",
         [] {}, bag("TdCfgOpts", "Td.Fund1.HoldoffTime"),
         [] { return loadTd([](TdCfgObj& c) { return tdFundTime(c, e_tdHoldoffTime); }); }},
        {"TdCfgOpts", "Td.TriggerDelay", std::nullopt, &TD_TRIGGER_DELAY, "(5 to 95)", [] {},
         bag("TdCfgOpts", "Td.TriggerDelay"),
         [] { return loadTd([](TdCfgObj& c) { return static_cast<double>(c.getTriggerDelay()); }); }},
        {AVG_EX_SECTION, "AvgEx.WinSize", AVG_FIXED_WINDOW, nullptr, "(at most 16)",
         [] { storeBagLine(AVG_EX_SECTION, "AvgEx.Mode", "1"); }, bag(AVG_EX_SECTION, "AvgEx.WinSize"),
         [] {
             return loadConfig<AvgExObj>([](AvgExObj& c) { return static_cast<double>(c.getWinSize()); });
         }},
        // The arc length follows the period, so that it stays within the range of the period taken.
        {ARC_CFG_SECTION, "Arc.PeakSample", periodRange(1), nullptr, "(800 to 500000)", arcOn,
         [](const std::string& text) {
             storeBagLine(ARC_CFG_SECTION, "Arc.PeakSample", text);
             const int64_t taken = periodRange(1).nearest(std::strtoll(text.c_str(), nullptr, 10));
             storeBagLine(ARC_CFG_SECTION, "Arc.Window", std::to_string(10 * taken));
         },
         [] {
             return loadConfig<ArcCfgObj>(
                 [](ArcCfgObj& c) { return static_cast<double>(c.getPeakSample()); });
         }},
        {ARC_CFG_SECTION, "Arc.Window", windowRange(1000), nullptr, "(10000 to 1000000)", arcOn,
         bag(ARC_CFG_SECTION, "Arc.Window"),
         [] {
             return loadConfig<ArcCfgObj>([](ArcCfgObj& c) { return static_cast<double>(c.getWindow()); });
         }},
        {ARC_CFG_SECTION, "Arc.MinADCLevel", std::nullopt, &arcpage::MIN_ADC_LEVEL, "(2 to 12)", arcOn,
         bag(ARC_CFG_SECTION, "Arc.MinADCLevel"),
         [] {
             return loadConfig<ArcCfgObj>(
                 [](ArcCfgObj& c) { return static_cast<double>(c.getMinADCLevel()); });
         }},
        {STD_CFG_SECTION, "Deembed.Segment.NumberOf", DEEMBED_USER_SEGMENTS, nullptr, "(0 to 10)",
         trackingSegments(1), bag(STD_CFG_SECTION, "Deembed.Segment.NumberOf"),
         [] {
             return loadConfig<StdCfgObj>(
                 [](StdCfgObj& c) { return static_cast<double>(c.getNumDeembedSegs()); });
         }},
        {STD_CFG_SECTION, "Deembed.Segment1.Len", std::nullopt, &DEEMBED_LENGTH, "(at least 1e-06)",
         trackingSegments(1), bag(STD_CFG_SECTION, "Deembed.Segment1.Len"),
         [] {
             return loadConfig<StdCfgObj>([](StdCfgObj& c) { return deembedSeg1(c, &StdDeembedSeg::Len); });
         }},
        {STD_CFG_SECTION, "Deembed.Segment1.Z0", std::nullopt, &DEEMBED_Z0, "(at least 1e-06)",
         trackingSegments(1), bag(STD_CFG_SECTION, "Deembed.Segment1.Z0"),
         [] {
             return loadConfig<StdCfgObj>([](StdCfgObj& c) { return deembedSeg1(c, &StdDeembedSeg::Z0); });
         }},
        {STD_CFG_SECTION, "Deembed.Segment1.Vp", std::nullopt, &DEEMBED_VP, "(at least 1e-06)",
         trackingSegments(1), bag(STD_CFG_SECTION, "Deembed.Segment1.Vp"),
         [] {
             return loadConfig<StdCfgObj>([](StdCfgObj& c) { return deembedSeg1(c, &StdDeembedSeg::Vp); });
         }},
        {DEEMBED_LIST_SECTION, "Seg1.Len", std::nullopt, &DEEMBED_LENGTH, "(at least 1e-06)", oneListSegment,
         profileText(DEEMBED_LIST_SECTION, "Seg1.Len"), [] { return loadDeembedList(&StdDeembedSeg::Len); }},
        {DEEMBED_LIST_SECTION, "Seg1.Z0", std::nullopt, &DEEMBED_Z0, "(at least 1e-06)", oneListSegment,
         profileText(DEEMBED_LIST_SECTION, "Seg1.Z0"), [] { return loadDeembedList(&StdDeembedSeg::Z0); }},
        {DEEMBED_LIST_SECTION, "Seg1.Vp", std::nullopt, &DEEMBED_VP, "(at least 1e-06)", oneListSegment,
         profileText(DEEMBED_LIST_SECTION, "Seg1.Vp"), [] { return loadDeembedList(&StdDeembedSeg::Vp); }},
        {STD_CFG_SECTION, "StdCfg.AvgWindow", AVG_MOVING_WINDOW, nullptr, "(0 to 7)", [] {},
         bag(STD_CFG_SECTION, "StdCfg.AvgWindow"),
         [] {
             return loadConfig<StdCfgObj>([](StdCfgObj& c) { return static_cast<double>(c.getAvgWindow()); });
         }},
        {"TriggerOpts", "Thresh1.Level", std::nullopt, &TRIGGER_LEVELS[0], "(0 to 100000)", [] {},
         profileText("TriggerOpts", "Thresh1.Level"), [] { return loadLevel(0); }},
        {"TriggerOpts", "Thresh2.Level", std::nullopt, &TRIGGER_LEVELS[1], "(0 to 100000)", [] {},
         profileText("TriggerOpts", "Thresh2.Level"), [] { return loadLevel(1); }},
        {"TriggerOpts", "Thresh3.Level", std::nullopt, &TRIGGER_LEVELS[2], "(0 to 1000000)", [] {},
         profileText("TriggerOpts", "Thresh3.Level"), [] { return loadLevel(2); }},
        {"TriggerOpts", "AboveThreshSec", std::nullopt, &AUTO_RESET_TIME, "(2 to 2147483)",
         [this] {
             putInt(section("TriggerOpts"), "IsContinuousScan", 1);
             putInt(section("TriggerOpts"), "IsAutoResetTrigger", 1);
         },
         profileText("TriggerOpts", "AboveThreshSec"),
         [] {
             auto p_opts = std::make_unique<TriggerOpts>();
             p_opts->load();
             const double value = p_opts->getAboveThreshSec();
             return LoadedReal{std::move(p_opts), value};
         },
         false},

    };
    const std::string path = dir_.file("setup.reg");
    for (const Stored& v : values) {
        v.prepare();
        const bool whole = v.whole.has_value();
        const double min = whole ? static_cast<double>(v.whole->min) : v.real->min;
        const double max = whole ? static_cast<double>(v.whole->max) : v.real->max;
        const bool hasMin = whole ? v.whole->min != INT64_MIN : true;
        const bool hasMax = whole ? v.whole->max != INT64_MAX : v.real->max < REAL_NO_MAX;
        const double past = whole ? 1.0 : 0.01;
        const double largest = whole ? static_cast<double>(INT_MAX) : static_cast<double>(FLT_MAX);
        const auto text = [whole](double value) {
            char buf[64];
            std::snprintf(buf, sizeof buf, whole ? "%.0f" : "%f", value);
            return std::string(buf);
        };
        std::vector<double> edges;
        if (hasMin)
            edges.insert(edges.end(), {min, min - past});
        if (hasMax)
            edges.insert(edges.end(), {max, max + past});
        edges.insert(edges.end(), {0.0, largest});
        // A bag holds text: a whole number beyond 32 bits too, whose low 32 bits read as 1.
        if (whole)
            edges.push_back(4294967297.0);
        for (const double stored : edges) {
            SCOPED_TRACE(std::string(v.section) + " " + v.key + " " + text(stored));
            v.store(text(stored));
            const LoadedReal loaded = v.load();
            // A value with decimals is kept as a float: the float is held to the range.
            const double kept =
                whole || !v.keptAsFloat ? stored : static_cast<double>(static_cast<float>(stored));
            const bool inRange = kept >= min && kept <= max;
            const double taken = inRange ? kept : (kept < min ? min : max);
            EXPECT_NEAR(taken, loaded.value, std::max(1e-6, taken * 1e-6));
            const auto& found = loaded.record->getOutOfRange();
            ASSERT_EQ(inRange ? 0u : 1u, found.size());
            const std::string refusal = recall(path);
            if (inRange) {
                EXPECT_EQ("", refusal);
                continue;
            }
            EXPECT_EQ(v.key, found[0].key);
            EXPECT_EQ(whole ? v.whole->refusal(static_cast<int64_t>(stored)) : v.real->refusal(kept),
                      pageRefusal(found[0]));
            // The refusal names the value, its page and the range, then gives the page's warning.
            EXPECT_EQ("The setup was not recalled: " + recallRefusal(found[0]), refusal);
            EXPECT_EQ(0u, refusal.find("The setup was not recalled: its stored setting \"" +
                                       std::string(whole ? v.whole->what : v.real->what) + "\" of the "))
                << refusal;
            EXPECT_NE(std::string::npos,
                      refusal.find(std::string(v.rangeWords) + ".\n" + pageRefusal(found[0])))
                << refusal;
            EXPECT_EQ(std::string::npos, refusal.find("default value")) << refusal;
            const std::string notice = outOfRangeNotice(found[0]);
            EXPECT_NE(std::string::npos, notice.find(whole ? v.whole->what : v.real->what)) << notice;
            EXPECT_NE(std::string::npos, notice.find(v.rangeWords)) << notice;
            v.store(text(hasMin ? min : max));
        }
    }
}

// The time-domain fundamental is held to the frequency range its page shows (without a receiver, 300 kHz to
// 253 MHz), so that no capture runs at a frequency the page does not offer; 0 is no fundamental and stays so.
TEST_F(StoredRangesTest, ATimeDomainFundamentalOutsideItsPagesRangeLoadsAsTheNearestBound)
{
    struct Case {
        const char* stored;
        uint32_t taken;
        const char* notice;  // empty: in range
    };
    const Case cases[] = {
        {"999000000", 253000000,
         "The stored setting \"fundamental frequency in Hz\" of the Time Domain Measurement page (999000000) is "
         "outside the range the page accepts (300000 to 253000000); 253000000 is used."},
        {"299999", 300000,
         "The stored setting \"fundamental frequency in Hz\" of the Time Domain Measurement page (299999) is "
         "outside the range the page accepts (300000 to 253000000); 300000 is used."},
        {"253000000", 253000000, ""},
        {"300000", 300000, ""},
        {"0", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        storeBagLine("TdCfgOpts", "Td.Fund1.Freq", c.stored);
        TdCfgOpts td;
        td.load();
        EXPECT_EQ(c.taken, td.getTdCfgObj().getFundamentalFreq(0));
        if (*c.notice == '\0') {
            EXPECT_TRUE(td.getOutOfRange().empty());
            continue;
        }
        ASSERT_EQ(1u, td.getOutOfRange().size());
        EXPECT_EQ(c.notice, outOfRangeNotice(td.getOutOfRange()[0]));
    }
}

// A value with decimals stored as a text that is no number ("nan") is outside every range: it is taken as the
// page's least value, never kept as not-a-number.
TEST_F(StoredRangesTest, AStoredValueThatIsNoNumberIsTakenAsItsPagesLeast)
{
    storeArcDetection("nan");
    putInt(section(DEEMBED_LIST_SECTION), "NumSegments", 1);
    putText(section(DEEMBED_LIST_SECTION), "Seg1.Name", "Cable");
    putText(section(DEEMBED_LIST_SECTION), "Seg1.Len", "nan");
    ConfigRecord arcRecord;
    ArcCfgObj arc;
    arcRecord.load(arc);
    EXPECT_EQ(2.0f, arc.getMinADCLevel());
    DeeSegmentList list;
    list.load();
    ASSERT_EQ(1, list.getCount());
    EXPECT_EQ(1e-6f, list.get(0)->getParams()->Len);
    for (const Persistent* p_record : std::initializer_list<const Persistent*>{&arcRecord, &list}) {
        ASSERT_EQ(1u, p_record->getOutOfRange().size());
        EXPECT_NE(std::string::npos, outOfRangeNotice(p_record->getOutOfRange()[0]).find("(nan)"));
    }
}

// The de-embedding page takes ten segments of the user's: a stored list of more is taken as its first ten
// (the probe's segments kept), told once, and a setup holding it is refused with the page's warning.
TEST_F(StoredRangesTest, AStoredDeembeddingListOfMoreThanTenUserSegmentsKeepsTheFirstTen)
{
    const std::string list = section(DEEMBED_LIST_SECTION);
    putInt(list, "NumSegments", 13);
    for (int n = 1; n <= 13; ++n) {
        const std::string seg = "Seg" + std::to_string(n);
        putText(list, seg + ".Name", n == 2 ? "Probe Seg 1" : "Cable " + std::to_string(n));
        putInt(list, seg + ".IsProbe", n == 2 ? 1 : 0);
        putText(list, seg + ".Len", std::to_string(n) + ".000000");
    }
    DeeSegmentList loaded;
    loaded.load();
    ASSERT_EQ(11, loaded.getCount());
    EXPECT_EQ(1, loaded.getProbeCount());
    EXPECT_EQ("Cable 11", loaded.get(10)->getName());
    EXPECT_FLOAT_EQ(11.0f, loaded.get(10)->getParams()->Len);
    ASSERT_EQ(1u, loaded.getOutOfRange().size());
    EXPECT_EQ(
        "The stored setting \"number of user-defined segments\" of the De-embedding page (12) is outside "
        "the range the page accepts (0 to 10); 10 is used.",
        outOfRangeNotice(loaded.getOutOfRange()[0]));
    EXPECT_EQ(
        "The setup was not recalled: its stored setting \"number of user-defined segments\" of the "
        "De-embedding page (12) is outside the range the page accepts (0 to 10).\nSegment list full. You can "
        "add up to 10 user-defined segments.",
        recall(dir_.file("setup.reg")));
}

// A value the store holds outside the range of its page is loaded as the page's nearest bound, and the record
// says which value it was, its page and the bound taken; a value at a bound is taken without a word.
TEST_F(StoredRangesTest, AStoredValueOutsideItsPagesRangeLoadsAsTheNearestBound)
{
    struct Case {
        const char* section;
        const char* key;
        int stored;
        std::function<Loaded()> load;
        int taken;
        const char* notice;  // empty: in range
    };
    const auto timePlot = [] { return loadGraph(TIME_GRAPH_OPTS_SECTION, &TIME_PLOT_POINTS); };
    const auto smith = [] { return loadGraph(SMITH_CHART_OPTS_SECTION, &SMITH_CHART_POINTS); };
    const auto peaks = [] { return loadCount(&PeakLocatorOpts::getNumPeaks); };
    const auto window = [] { return loadCount(&SmoothingOpts::getWinSize); };
    const auto passes = [] { return loadCount(&SmoothingOpts::getNumPasses); };
    const auto sweeps = [] { return loadCount(&SweepAvgOpts::getWinSize); };
    const Case cases[] = {
        {TIME_GRAPH_OPTS_SECTION, "NumPts", INT_MAX, timePlot, 20000,
         "The stored setting \"number of points\" of the Time Plot page (2147483647) is outside the range the "
         "page accepts (2 to 20000); 20000 is used."},
        {TIME_GRAPH_OPTS_SECTION, "NumPts", 1, timePlot, 2,
         "The stored setting \"number of points\" of the Time Plot page (1) is outside the range the page "
         "accepts (2 to 20000); 2 is used."},
        {TIME_GRAPH_OPTS_SECTION, "NumPts", 20000, timePlot, 20000, ""},
        {SMITH_CHART_OPTS_SECTION, "NumPts", INT_MAX, smith, 20000,
         "The stored setting \"number of points\" of the Smith Chart page (2147483647) is outside the range the "
         "page accepts (1 to 20000); 20000 is used."},
        {SMITH_CHART_OPTS_SECTION, "NumPts", -5, smith, 1,
         "The stored setting \"number of points\" of the Smith Chart page (-5) is outside the range the page "
         "accepts (1 to 20000); 1 is used."},
        {SMITH_CHART_OPTS_SECTION, "NumPts", 1, smith, 1, ""},
        {"PeakLocatorOpts", "NumPeaks", INT_MAX, peaks, 99999,
         "The stored setting \"number of peaks\" of the Peak Locator page (2147483647) is outside the range the "
         "page accepts (0 to 99999); 99999 is used."},
        {"PeakLocatorOpts", "NumPeaks", 0, peaks, 0, ""},
        {"SmoothingOpts", "WinSize", 9, window, 8,
         "The stored setting \"smoothing window size\" of the Smoothing page (9) is outside the range the page "
         "accepts (1 to 8); 8 is used."},
        {"SmoothingOpts", "WinSize", 1, window, 1, ""},
        {"SmoothingOpts", "NumPasses", INT_MAX, passes, 5,
         "The stored setting \"number of smoothing passes\" of the Smoothing page (2147483647) is outside the "
         "range the page accepts (1 to 5); 5 is used."},
        {"SweepAvgOpts", "WinSize", INT_MAX, sweeps, 100,
         "The stored setting \"number of sweeps to average\" of the Averaging page (2147483647) is outside the "
         "range the page accepts (0 to 100); 100 is used."},
        {"SweepAvgOpts", "WinSize", -1, sweeps, 0,
         "The stored setting \"number of sweeps to average\" of the Averaging page (-1) is outside the range "
         "the page accepts (0 to 100); 0 is used."},
        {"SweepAvgOpts", "WinSize", 100, sweeps, 100, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key + " " + std::to_string(c.stored));
        storeInt(c.section, c.key, c.stored);
        const Loaded loaded = c.load();
        EXPECT_EQ(c.taken, loaded.value);
        // Rows of one record follow each other: only this row's key is out of range.
        const auto& found = loaded.record->getOutOfRange();
        if (*c.notice == '\0') {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(1u, found.size());
        EXPECT_EQ(c.stored, found[0].stored);
        EXPECT_EQ(c.taken, found[0].taken);
        EXPECT_EQ(c.key, found[0].key);
        EXPECT_EQ(c.notice, outOfRangeNotice(found[0]));
        // The store keeps what it held: a later save by the page writes what the user applies.
        EXPECT_EQ(c.stored, storedInt(section(c.section), c.key));
    }
}

// The records load again and again (each sheet that opens, each capture): a value is told the first time a load
// offers it, and a value the store holds next is news again.
TEST_F(StoredRangesTest, AValueOutOfRangeIsToldOnce)
{
    const auto offer = [this](int stored) {
        storeInt(TIME_GRAPH_OPTS_SECTION, "NumPts", stored);
        const Loaded loaded = loadGraph(TIME_GRAPH_OPTS_SECTION, &TIME_PLOT_POINTS);
        int told = 0;
        for (const OutOfRange& found : loaded.record->getOutOfRange())
            told += firstTelling(found) ? 1 : 0;
        return told;
    };
    EXPECT_EQ(1, offer(987654));
    EXPECT_EQ(0, offer(987654));
    EXPECT_EQ(1, offer(987655));
    EXPECT_EQ(0, offer(200));
}

// The trigger page's two times go to the receiver in milliseconds: a stored time past what its field holds
// loads as the page's bound, told once, and a setup holding it is refused whole.
TEST_F(StoredRangesTest, ATriggerTimePastTheReceiversFieldLoadsAsTheBoundAndRefusesTheSetup)
{
    struct Case {
        const char* key;
        const char* stored;
        double taken;
        const char* refusal;  // empty: taken
    };
    const Case cases[] = {
        {"BelowThreshSec", "3000000.000000", 2147483,
         "The setup was not recalled: its stored setting \"time to stop collecting below threshold after in "
         "seconds\" of the Trigger page (3000000) is outside the range the page accepts (0 to 2147483).\nThe time "
         "to stop collecting below threshold after in seconds must be at most 2147483 (24 days)."},
        {"BelowThreshSec", "4294967295.000000", 2147483,
         "The setup was not recalled: its stored setting \"time to stop collecting below threshold after in "
         "seconds\" of the Trigger page (4.29497e+09) is outside the range the page accepts (0 to 2147483).\nThe "
         "time to stop collecting below threshold after in seconds must be at most 2147483 (24 days)."},
        {"BelowThreshSec", "2147483.000000", 2147483, ""},
        {"AboveThreshSec", "4294967295.000000", 2147483,
         "The setup was not recalled: its stored setting \"maximum time to collect in seconds\" of the Trigger "
         "page (4.29497e+09) is outside the range the page accepts (0 to 2147483).\nThe maximum time to collect in "
         "seconds must be at most 2147483 (24 days)."},
        {"AboveThreshSec", "2147483.000000", 2147483, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.stored);
        storeProfileText("TriggerOpts", c.key, c.stored);
        TriggerOpts opts;
        opts.load();
        EXPECT_EQ(c.taken, std::string(c.key) == "BelowThreshSec" ? opts.getBelowThreshSec()
                                                                  : opts.getAboveThreshSec());
        EXPECT_EQ(*c.refusal == '\0' ? 0u : 1u, opts.getOutOfRange().size());
        EXPECT_EQ(c.refusal, recall(dir_.file("setup.reg")));
        storeProfileText("TriggerOpts", c.key, "2.000000");
    }
}

// The values found taken without a word, as a record loads them at start: each loads as its page's nearest
// bound, and the record tells which value, its page and the bound.
TEST_F(StoredRangesTest, TheValuesOnceTakenWithoutAWordLoadAsTheirNearestBound)
{
    struct Case {
        std::function<void()> store;
        std::function<std::pair<double, std::vector<OutOfRange>>()> load;
        double taken;
        const char* notice;
    };
    const Case cases[] = {
        {[this] { storeInt("ConnOpts", "TimeInterval", 0); },
         [] {
             ConnectionOpts opts;
             opts.load();
             return std::pair{static_cast<double>(opts.getTimeInterval()), opts.getOutOfRange()};
         },
         1,
         "The stored setting \"reconnect interval in seconds\" of the Connection page (0) is outside the range the "
         "page accepts (1 to 3600); 1 is used."},
        {[] { storeBagLine("SweepCfgOpts", "Sweep.detFilter", "7"); },
         [] {
             SweepCfgOpts opts;
             opts.load();
             return std::pair{static_cast<double>(opts.getSweepCfg().getDetFilter()), opts.getOutOfRange()};
         },
         3,
         "The stored setting \"detection filter\" of the Sweep page (7) is outside the range the page accepts (0 "
         "to 3); 3 is used."},
        {[] { storeBagLine(STD_CFG_SECTION, "StdCfg.PulseSyncDelay", "-1"); },
         [] {
             ConfigRecord record;
             StdCfgObj cfg;
             record.load(cfg);
             return std::pair{static_cast<double>(cfg.getPulseSyncDelay()), record.getOutOfRange()};
         },
         0,
         "The stored setting \"pulse sync delay in us\" of the Std Tracking Mode page (-1) is outside the range "
         "the page accepts (0 to 500000); 0 is used."},
        {[] { storeProfileText("PeakLocatorOpts", "PeakThreshold", "-1000.000000"); },
         [] {
             PeakLocatorOpts opts;
             opts.load();
             return std::pair{opts.getPeakThreshold(), opts.getOutOfRange()};
         },
         -999.999,
         "The stored setting \"peak threshold\" of the Peak Locator page (-1000) is outside the range the page "
         "accepts (-999.999 to 999.999); -999.999 is used."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        c.store();
        const auto [taken, found] = c.load();
        EXPECT_EQ(c.taken, taken);
        ASSERT_EQ(1u, found.size());
        EXPECT_EQ(c.notice, outOfRangeNotice(found[0]));
    }
}

namespace {

// The program's key as the profile holds it.
RegKey appKeyOf(RegistryStore& store)
{
    std::optional<RegKey> app = store.readKey(AppProfile::APP_KEY);
    return app ? *app : RegKey();
}

// A setup file holding `app` as the program's key, and after it the registry file's lines `more`.
void writeSetupFile(const std::string& path, const RegKey& app, const std::string& more)
{
    {
        RegistryStore store(path + ".store");
        store.update([&](RegKey& root) {
            root.createKey(AppProfile::APP_KEY) = app;
            return true;
        });
        AppProfile(store).exportProfile(path);
    }
    std::remove((path + ".store").c_str());
    std::ofstream(path, std::ios::binary | std::ios::app) << more;
}

// Recalls the setup file at path as it is; the recall's error, empty when it was recalled.
std::string recallFile(const std::string& path)
{
    return recallSetupFile(path);
}

// A bag line appended to the stored bag of `section` (below the instance key), "NumProps" counting it.
void appendBagLine(RegKey& app, const std::string& section, const std::string& line)
{
    RegKey& key = *app.findKey("0\\" + section);
    const uint32_t count = key.findValue("NumProps")->asDword().value_or(0) + 1;
    key.setValue("NumProps", RegValue::fromDword(count));
    key.setValue("P" + std::to_string(count), RegValue::fromString(line));
}

}  // namespace

// A setup kept by another version or installation holds values and sections this program does not read:
// they are recalled as the file holds them and read by nothing, while every value the program reads is
// checked as ever, whatever lies before it (a known value of another kind or outside its range refuses the
// setup whole), and a key outside the program's own key refuses it whole.
TEST_F(StoredRangesTest, ValuesTheProgramDoesNotReadAreRecalledAndReadByNothing)
{
    // The records the program reads, each with a value of its own.
    storeInt("FreeRunOpts", "DisplayDataRate", 250);
    storeBagLine("SweepCfgOpts", "Sweep.NumPts", "321");
    storeInt("TriggerOpts", "PreTrigWin", 17);
    const RegKey base = appKeyOf(store_);
    ASSERT_NE(nullptr, base.findKey("0\\SweepCfgOpts"));

    using Change = std::function<void(RegKey&)>;
    const auto value = [](const std::string& key, const std::string& name, RegValue v) -> Change {
        return [=](RegKey& app) { app.createKey(key).setValue(name, v); };
    };
    // Each is what nothing reads; the names are those the program reads elsewhere, with values it would refuse.
    const std::vector<std::pair<const char*, Change>> unread = {
        {"a value of the program's key", value("", "DisplayDataRate", RegValue::fromString("fast"))},
        {"a value of an instance's key", value("0", "NumPts", RegValue::fromString("many"))},
        {"a section of an instance that no record keeps",
         value("0\\AFutureOpts", "DisplayDataRate", RegValue::fromString("fast"))},
        {"a section below the program's key that no record keeps, and a key below it",
         value("AFuture\\Below", "NumProps", RegValue::fromString("many"))},
        {"an instance past the last", value("8\\FreeRunOpts", "DisplayDataRate", RegValue::fromDword(0))},
        {"a key below a record's section",
         value("0\\FreeRunOpts\\AFuture", "DisplayDataRate", RegValue::fromString("fast"))},
        {"a value a record does not keep",
         value("0\\FreeRunOpts", "ADisplayDataRateFast", RegValue::fromString("fast"))},
        {"a property line a bag does not keep",
         [](RegKey& app) { appendBagLine(app, "SweepCfgOpts", "Sweep.AFuture=many"); }},
    };
    const std::string path = dir_.file("setup.reg");
    const auto recalledAsStored = [&](const RegKey& expected) {
        EXPECT_TRUE(expected == appKeyOf(store_)) << "the profile is not the setup recalled";
        FreeRunOpts freeRun;
        freeRun.load();
        EXPECT_EQ(250, freeRun.getDisplayDataRate());
        SweepCfgOpts sweep;
        sweep.load();
        EXPECT_EQ(321u, sweep.getSweepCfg().getNumPts());
        TriggerOpts trigger;
        trigger.load();
        EXPECT_EQ(17, trigger.getPreTrigWin());
        for (const Persistent* p_record :
             std::initializer_list<const Persistent*>{&freeRun, &sweep, &trigger})
            EXPECT_TRUE(p_record->getOutOfRange().empty());
        EXPECT_EQ("", sweep.getLoadRefusal());
    };
    RegKey all = base;
    for (const auto& [what, change] : unread) {
        SCOPED_TRACE(what);
        RegKey changed = base;
        change(changed);
        change(all);
        writeSetupFile(path, changed, "");
        store_.update([&](RegKey& root) {
            root.createKey(AppProfile::APP_KEY) = base;
            return true;
        });
        EXPECT_EQ("", recallFile(path));
        recalledAsStored(changed);
    }

    // With all of them, a value the program reads is still checked: its kind, its range, and the key it lies in.
    struct Refused {
        const char* what;
        Change change;
        std::string more;  // registry file lines after the program's key
        std::string refusal;
    };
    const Refused refused[] = {
        {"a record's value of another kind",
         value("0\\FreeRunOpts", "DisplayDataRate", RegValue::fromString("fast")), "",
         "its stored setting \"display data rate in ms\" of the Free Run page (\"fast\") is not a number but a "
         "word."},
        {"a bag's line of another kind",
         [](RegKey& app) { appendBagLine(app, "SweepCfgOpts", "Sweep.NumPts=many"); }, "",
         "its stored setting \"number of points\" of the Sweep page (\"many\") is not a number but a word."},
        {"a record's value outside its range",
         value("0\\TriggerOpts", "PreTrigWin", RegValue::fromDword(501)), "",
         "its stored setting \"number of pre-trigger datasets\" of the Trigger page (501) is outside the range the "
         "page accepts (0 to 500).\nThe number of Pre-trigger datasets( 501 )cannot be greater than ( 500 ). "},
        {"a key beside the program's own", [](RegKey&) {},
         "\r\n[HKEY_CURRENT_USER\\Software\\Marn\\QTX2_GUI2]\r\n\"A\"=dword:00000001\r\n", ""},
    };
    store_.update([&](RegKey& root) {
        root.createKey(AppProfile::APP_KEY) = base;
        return true;
    });
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        RegKey changed = all;
        r.change(changed);
        writeSetupFile(path, changed, r.more);
        const std::string refusal = recallFile(path);
        if (r.refusal.empty()) {
            EXPECT_NE(std::string::npos, refusal.find("lies outside")) << refusal;
        } else {
            EXPECT_EQ("The setup was not recalled: " + r.refusal, refusal);
        }
        EXPECT_TRUE(base == appKeyOf(store_)) << "the profile changed";
    }
    // And all of them together are recalled.
    writeSetupFile(path, all, "");
    EXPECT_EQ("", recallFile(path));
    recalledAsStored(all);
}
