#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "qtx2gui/source/regopts/CQTXGUISetupDoc.h"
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

// A record kept in a property bag, and the value under test as the record holds it after its load.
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
                EXPECT_EQ("The setup was not recalled: " + r.warning(r, stored), refusal);
            }
            // Each row stores one value at a time: the next starts from a value in range.
            storeInt(v.section, v.key, static_cast<int>(r.min));
        }
    }
}

// The same over the values a record keeps in a property bag, whole or with decimals: at each bound, one past
// each (1, or 0.01 with decimals), 0 and the largest value the type holds.
TEST_F(StoredRangesTest, EveryBagValueIsHeldToItsPagesRangeByTheLoadAndTheRecall)
{
    struct Stored {
        const char* section;
        const char* key;
        const ValueRange* whole;  // or
        const RealRange* real;
        std::function<LoadedReal()> load;
    };
    const Stored values[] = {
        {"TdCfgOpts", "Td.TimeScale", &TD_TIME_SCALE, nullptr,
         [] { return loadTd([](TdCfgObj& c) { return static_cast<double>(c.getTimeScale()); }); }},
        {"TdCfgOpts", "Td.Fund1.SettlingTime", &TD_TRIGGER_TIMES[e_tdSettlingTime], nullptr,
         [] { return loadTd([](TdCfgObj& c) { return tdFundTime(c, e_tdSettlingTime); }); }},
        {"TdCfgOpts", "Td.Fund1.ExpireTime", &TD_TRIGGER_TIMES[e_tdExpireTime], nullptr,
         [] { return loadTd([](TdCfgObj& c) { return tdFundTime(c, e_tdExpireTime); }); }},
        {"TdCfgOpts", "Td.Fund1.HoldoffTime", &TD_TRIGGER_TIMES[e_tdHoldoffTime], nullptr,
         [] { return loadTd([](TdCfgObj& c) { return tdFundTime(c, e_tdHoldoffTime); }); }},
        {"TdCfgOpts", "Td.TriggerDelay", nullptr, &TD_TRIGGER_DELAY,
         [] { return loadTd([](TdCfgObj& c) { return static_cast<double>(c.getTriggerDelay()); }); }},
    };
    const std::string path = dir_.file("setup.reg");
    for (const Stored& v : values) {
        const double min = v.whole ? static_cast<double>(v.whole->min) : v.real->min;
        const double max = v.whole ? static_cast<double>(v.whole->max) : v.real->max;
        const double past = v.whole ? 1.0 : 0.01;
        const double largest = v.whole ? INT_MAX : FLT_MAX;
        const auto text = [&v](double value) {
            char buf[64];
            std::snprintf(buf, sizeof buf, v.whole ? "%.0f" : "%f", value);
            return std::string(buf);
        };
        for (const double stored : {min, min - past, max, max + past, 0.0, largest}) {
            SCOPED_TRACE(std::string(v.section) + " " + v.key + " " + text(stored));
            storeBagLine(v.section, v.key, text(stored));
            const LoadedReal loaded = v.load();
            const bool inRange = stored >= min && stored <= max;
            const double taken = inRange ? stored : (stored < min ? min : max);
            EXPECT_NEAR(taken, loaded.value, std::max(1e-6, taken * 1e-6));
            const auto& found = loaded.record->getOutOfRange();
            ASSERT_EQ(inRange ? 0u : 1u, found.size());
            const std::string refusal = recall(path);
            if (inRange) {
                EXPECT_EQ("", refusal);
                continue;
            }
            EXPECT_EQ(v.key, found[0].key);
            EXPECT_EQ(v.whole ? v.whole->refusal(static_cast<int64_t>(stored))
                              : v.real->refusal(static_cast<double>(static_cast<float>(stored))),
                      pageRefusal(found[0]));
            EXPECT_EQ("The setup was not recalled: " + pageRefusal(found[0]), refusal);
            EXPECT_NE(std::string::npos,
                      outOfRangeNotice(found[0]).find(v.whole ? v.whole->what : v.real->what));
            storeBagLine(v.section, v.key, text(min));
        }
    }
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
