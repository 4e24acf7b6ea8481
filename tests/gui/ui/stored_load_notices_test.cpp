#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/util/Properties.h"
#include "qtx/source/AvgExObj.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/platform/registry/RegKey.h"
#include "qtx2gui/platform/registry/RegValue.h"
#include "qtx2gui/qtxcomm/DeeSegment.h"
#include "qtx2gui/qtxcomm/DeeSegmentList.h"
#include "qtx2gui/qtxcomm/GUIArcCfgObj.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/regopts/AppInstanceOpts.h"
#include "qtx2gui/source/regopts/AppOpts.h"
#include "qtx2gui/source/regopts/ConfigRecord.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/GraphOpts.h"
#include "qtx2gui/source/regopts/GraphRules.h"
#include "qtx2gui/source/regopts/LineSecOpts.h"
#include "qtx2gui/source/regopts/RemoteDbgOpts.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/regopts/StoredValues.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/regopts/SweepGraphOpts.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtxcomm/regopts/RegOptsTestUtil.h"
#include "support/SectionLoads.h"

// What a record's load at start makes of a stored value outside its range or a word where a number is kept:
// the value is taken as the nearest bound (a word as the record's default) and noted, so that the program tells
// it once. The values come from what the program stores; the records from the catalogue's sections.

namespace loadnotices {
namespace {

using Findings = std::vector<OutOfRange>;

template <class Cfg>
void storeBag(Cfg& cfg, const char* section)
{
    Persistent bag;
    cfg.toProps(bag.getProperties());
    ASSERT_TRUE(bag.saveProperties(section));
}

// Every record as the program stores it, each list with one item, so that each value it keeps is stored once.
void storeEverything()
{
    ConnectionOpts conn;
    conn.load();
    ASSERT_TRUE(conn.save());
    AppOpts app;
    app.setIsTL(true);
    ASSERT_TRUE(app.saveIsTL());
    AppInstanceOpts instances;
    ASSERT_TRUE(instances.setAppInstancesCode(1));
    FreeRunOpts freeRun;
    ASSERT_TRUE(freeRun.save());
    TriggerOpts trigger;
    ASSERT_TRUE(parseStepList(trigger.getStepTrigger(), "1-3;7"));
    ASSERT_TRUE(trigger.save());
    SaveFileOpts files;
    files.load();
    files.setRootDir("/tmp/captures");
    const int columns[] = {0, 3};
    files.setCustomOutputOptions(columns, 2);
    ASSERT_TRUE(files.save());
    for (const char* section : {TIME_GRAPH_OPTS_SECTION, SMITH_CHART_OPTS_SECTION, TD_MEAS_GRAPH_OPTS_SECTION,
                                TD_TRIG_GRAPH_OPTS_SECTION}) {
        GraphOpts graph;
        graph.setSection(section);
        ASSERT_TRUE(graph.save());
    }
    // A series of each graph as its page makes it: the Smith chart's draws impedance, the time-domain plots'
    // one fundamental's voltage.
    for (const StoredSection& s : subsetListSections()) {
        PESubsetList subsets;
        subsets.setSection(s.name.c_str());
        if (s.name.find("SmithChart") != std::string::npos)
            subsets.addSubset("Signal 13.56: 1: 1", 1000, 7, 13560000, 0, 1);
        else if (s.name.find("TimeDomain") != std::string::npos)
            subsets.addSubset("13.56: Voltage", 1000, 4, 13560000, 0, 0);
        else
            subsets.addSubset("13.56: 1: 1: Voltage", 1000, 4, 13560000, 1, 1);
        ASSERT_TRUE(subsets.save());
    }
    LineSecOpts lineSec;
    ASSERT_TRUE(lineSec.save());
    RemoteDbgOpts debug;
    debug.load();
    debug.setLogFilename("/tmp/debug.log");
    ASSERT_TRUE(debug.save());
    PeakLocatorOpts peaks;
    ASSERT_TRUE(peaks.save());
    SmoothingOpts smoothing;
    ASSERT_TRUE(smoothing.save());
    SweepAvgOpts sweepAvg;
    ASSERT_TRUE(sweepAvg.save());
    SweepCfgOpts sweep;
    ASSERT_TRUE(sweep.save());
    SweepGraphOpts sweepGraph;
    ASSERT_TRUE(sweepGraph.save());
    TdCfgOpts td;
    ASSERT_TRUE(td.save());
    DeeSegmentList segments;
    DeeSegment cable;
    cable.setName("Cable");
    cable.getParams()->Len = 12.5f;
    cable.getParams()->Z0 = 50.0f;
    cable.getParams()->Vp = 0.66f;
    segments.add(cable);
    ASSERT_TRUE(segments.save());
    StdCfgObj tracking;
    StdFundamental fund;
    fund.Freq = 13560000;
    ASSERT_TRUE(tracking.addFundamental(fund));
    storeBag(tracking, STD_CFG_SECTION);
    AvgExObj avgEx;
    storeBag(avgEx, AVG_EX_SECTION);
    GUIArcCfgObj arc;
    storeBag(arc, ARC_CFG_SECTION);
}

// One number the profile holds: a value of a section, or a line "name=value" of its bag.
struct Stored {
    std::string instance;  // "0", or empty for a section below the program's key
    std::string section;
    std::string key;
    std::string bagLine;  // "P<n>" of a bag's line; empty for a value of the section
    const StoredValue* p_declared = nullptr;
};

std::vector<Stored> storedNumbers(const RegKey& app)
{
    std::vector<Stored> all;
    const auto walk = [&all](const std::string& instance, const RegKey& section) {
        const RegValue* p_count = section.findValue("NumProps");
        const uint32_t lines = p_count && p_count->asDword() ? *p_count->asDword() : 0;
        for (const auto& [name, value] : section.values()) {
            Stored s{instance, section.name(), name, {}, nullptr};
            const bool bagLine = lines > 0 && name.size() > 1 && name[0] == 'P' &&
                                 name.find_first_not_of("0123456789", 1) == std::string::npos;
            if (bagLine) {
                const std::string text = value.asString().value_or("");
                s.key = text.substr(0, text.find('='));
                s.bagLine = name;
            }
            s.p_declared = findStoredValue(s.section, !instance.empty(), s.key, bagLine);
            all.push_back(s);
        }
    };
    for (const auto& entry : app.subKeys()) {
        const RegKey& key = *entry.second;
        if (key.name().size() == 1 && key.name()[0] >= '0' && key.name()[0] <= '9') {
            for (const auto& record : key.subKeys())
                walk(key.name(), *record.second);
        } else {
            walk("", key);
        }
    }
    return all;
}

std::string nameOf(const Stored& s)
{
    return (s.instance.empty() ? "" : s.instance + "\\") + s.section + " " + s.key;
}

std::string numberText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// The sections whose loads take a number outside its range as they find it, and why.
const std::map<std::string, const char*> CHECKED_WHERE_USED = {
    {"AppInstanceOpts",
     "the running instances' bits, which the program rewrites from the slots held at start"},
};

bool rangeHeld(const std::string& section)
{
    return CHECKED_WHERE_USED.count(section) == 0;
}

// A word where the declared number is kept, and for a section that holds its numbers to their ranges, one
// past either end of the range as the profile can hold it (a number a value keeps, or a bag's text).
struct Planted {
    std::optional<RegValue> value;
    std::string text;
    bool word;
};

std::vector<Planted> plantedValues(const Stored& s, bool rangeHeld)
{
    std::vector<Planted> planted;
    const bool inBag = !s.bagLine.empty();
    const StoredValue& d = *s.p_declared;
    const auto word = [&](const std::string& text) {
        planted.push_back({RegValue::fromString(text), text, true});
    };
    switch (d.kind) {
    case e_storedWhole:
    case e_storedFlag: {
        word("abc");
        if (d.kind == e_storedFlag) {
            // A flag's number is on for any but 0; its bag text is "true" or "false".
            if (inBag)
                word("2");
            break;
        }
        if (!rangeHeld)
            break;
        const ValueRange r = storedWholeRange(d);
        // A profile integer holds 32 bits: read signed, or unsigned for a range past the signed ones.
        const int64_t lowest = inBag ? INT64_MIN : INT32_MIN;
        const int64_t highest = inBag ? INT64_MAX : r.max > INT32_MAX ? UINT32_MAX : INT32_MAX;
        for (const int64_t n : {r.min - 1, r.max + 1})
            if (n >= lowest && n <= highest && !r.holds(n) && n != INT64_MIN && n != INT64_MAX)
                planted.push_back({RegValue::fromDword(static_cast<uint32_t>(n)), std::to_string(n), false});
        break;
    }
    case e_storedReal: {
        word("abc");
        if (!rangeHeld)
            break;
        const RealRange& r = d.real;
        // Past a float's largest where the range runs to it.
        planted.push_back({std::nullopt, numberText(r.max >= REAL_NO_MAX ? 1e39 : r.max + 1), false});
        planted.push_back({std::nullopt, numberText(r.min <= -REAL_NO_MAX ? -1e39 : r.min - 1), false});
        break;
    }
    case e_storedText:
    case e_storedBinary:
        break;
    }
    return planted;
}

class StoredLoadNoticesTest : public ProfileTest {
protected:
    RegKey exported()
    {
        std::optional<RegKey> app = store_.readKey(profile_.appKey());
        return app ? *app : RegKey();
    }

    void restore(const RegKey& app)
    {
        store_.update([&](RegKey& root) {
            root.createKey(profile_.appKey()) = app;
            return true;
        });
    }

    // The value in the profile, as a number or text; a bag's line as "name=text".
    void plant(const Stored& s, const Planted& p)
    {
        const std::string section = s.instance.empty() ? s.section : s.instance + "\\" + s.section;
        const std::string key = profile_.sectionKey(section);
        if (!s.bagLine.empty())
            store_.setValue(key, s.bagLine, RegValue::fromString(s.key + "=" + p.text));
        else
            store_.setValue(key, s.key, p.value ? *p.value : RegValue::fromString(p.text));
    }
};

}  // namespace

// Each number the program stores, set alone to a word and to one past either end of its range, and loaded by
// its record as at start: the load notes it (the default or the nearest bound taken, or for a value of the
// sweep the default sweep), naming what is stored, so that the program tells it; a setup as the program stores
// it loads without a word.
// A section the program stores without a load here, or a value without a declaration, fails.
TEST_F(StoredLoadNoticesTest, EachWordWhereANumberIsKeptAndEachNumberOutsideItsRangeIsToldAtLoad)
{
    storeEverything();
    const RegKey app = exported();
    const auto& loads = sectionloads::sectionLoads();
    for (const StoredSection& s : storedCatalogue())
        EXPECT_EQ(1u, loads.count(s.name)) << "no load for the stored section " << s.name;
    for (const auto& [name, section] : loads)
        if (section.load)
            for (const OutOfRange& found : section.load())
                ADD_FAILURE() << "as stored by the program, yet told: " << outOfRangeNotice(found);

    int told = 0;
    std::set<std::pair<const StoredValue*, bool>> tried;
    for (const Stored& s : storedNumbers(app)) {
        if (s.p_declared == nullptr) {
            ADD_FAILURE() << "stored without a declaration: " << nameOf(s);
            continue;
        }
        // One value of each declaration (the lines of a list are alike), in a bag and out of it.
        if (!tried.insert({s.p_declared, s.bagLine.empty()}).second)
            continue;
        const auto load = loads.find(s.section);
        if (load == loads.end() || !load->second.load)
            continue;
        for (const Planted& p : plantedValues(s, rangeHeld(s.section))) {
            SCOPED_TRACE(nameOf(s) + " = " + p.text);
            restore(app);
            plant(s, p);
            const Findings findings = load->second.load();
            const OutOfRange* p_found = nullptr;
            for (const OutOfRange& found : findings)
                if (regNameEqual(found.key, s.key))
                    p_found = &found;
            if (p_found == nullptr) {
                // Refused by the record's own rule, naming what is stored.
                const std::string refusal = load->second.refusal ? load->second.refusal() : std::string();
                if (refusal.find("(" + p.text + ")") != std::string::npos)
                    ++told;
                else
                    ADD_FAILURE() << "loaded without a word" << (refusal.empty() ? "" : ": " + refusal);
                continue;
            }
            ++told;
            const std::string notice = outOfRangeNotice(*p_found);
            EXPECT_EQ(p.word, p_found->word.has_value()) << notice;
            if (p.word && p_found->word) {
                EXPECT_EQ(p.text, *p_found->word);
            }
            EXPECT_NE(std::string::npos, notice.find(" is used.")) << notice;
            EXPECT_EQ(std::string::npos, notice.find("its default")) << notice;
        }
    }
    EXPECT_GT(told, 150);
}

// The notices of the values a session found loaded without a word: the setting, its page, what is stored and
// what is used instead.
TEST_F(StoredLoadNoticesTest, TheNoticeNamesTheSettingWhatIsStoredAndWhatIsUsed)
{
    storeEverything();
    const std::string instance = section("");
    const auto putLine = [this](const char* sect, const std::string& key, const std::string& text) {
        Persistent bag;
        bag.loadProperties(sect);
        bag.getProperties()->setProperty(key.c_str(), text.c_str(), true);
        ASSERT_TRUE(bag.saveProperties(sect));
    };
    struct Case {
        std::function<void()> store;
        std::string section;  // whose load tells it
        const char* notice;
    };
    const Case cases[] = {
        {[&] { putText(section("FreeRunOpts"), "DisplayDataRate", "fast"); },
         FreeRunOpts::storedValues().name,
         "The stored setting \"display data rate in ms\" of the Free Run page (\"fast\") is not a number; 50 is "
         "used."},
        {[&] { putLine(STD_CFG_SECTION, "StdCfg.Fund1.vNoiseLevel", "6"); }, STD_CFG_SECTION,
         "The stored setting \"voltage noise level in V\" of the Std Tracking Mode page (6) is outside the range "
         "the page accepts (0 to 5); 5 is used."},
        {[&] { putLine(STD_CFG_SECTION, "StdCfg.Fund1.vNoiseLevel", "abc"); }, STD_CFG_SECTION,
         "The stored setting \"voltage noise level in V\" of the Std Tracking Mode page (\"abc\") is not a "
         "number; 2.5 is used."},
        {[&] { putInt(section("TimeGraphSS"), "SS0.Capacity", -1); }, "TimeGraphSS",
         "The stored setting \"number of points a series keeps\" of the Time Plot page (-1) is outside the range "
         "the page accepts (0 to 20000); 0 is used."},
        {[&] { putInt(section("SmithChartSS"), "SS0.Units", 99); }, "SmithChartSS",
         "The stored setting \"quantity of a series\" of the Smith Chart page (99) is outside the range the page "
         "accepts (only 7); 7 is used."},
        {[&] { putInt(section("TimeDomainMeasGraphSS"), "SS0.Units", 3); }, "TimeDomainMeasGraphSS",
         "The stored setting \"quantity of a series\" of the Time Domain Measurement page (3) is outside the "
         "range the page accepts (4 to 8); 4 is used."},
        {[&] { putInt(section("TimeGraphSS"), "NumSubsets", 65); }, "TimeGraphSS",
         "The stored setting \"number of series\" of the Time Plot page (65) is outside the range the page "
         "accepts (0 to 64); 64 is used."},
        {[&] { putInt(section(TIME_GRAPH_OPTS_SECTION), "NumCycles", 0); }, TIME_GRAPH_OPTS_SECTION,
         "The stored setting \"number of cycles\" of the Time Plot page (0) is outside the range the page accepts "
         "(1 to 20000); 1 is used."},
        {[&] { putInt(section(TD_MEAS_GRAPH_OPTS_SECTION), "timeScale", -5); }, TD_MEAS_GRAPH_OPTS_SECTION,
         "The stored setting \"time scale\" of the Time Domain Measurement page (-5) is outside the range the "
         "page accepts (at least 1); 1 is used."},
        {[&] { putText(section(SMITH_CHART_OPTS_SECTION), "yMax", "1e39"); }, SMITH_CHART_OPTS_SECTION,
         "The stored setting \"end of the y range\" of the Smith Chart page (1e+39) is outside the range the "
         "page accepts (any number a float holds); the greatest number a float holds is used."},
        {[&] { putText(section(TIME_GRAPH_OPTS_SECTION), "yMin", "low"); }, TIME_GRAPH_OPTS_SECTION,
         "The stored setting \"end of the y range\" of the Time Plot page (\"low\") is not a number; 0 is used."},
        {[&] { putInt(section("SweepGraphOpts"), "DispUnits", 0x63); }, SweepGraphOpts::storedValues().name,
         "The stored setting \"display units\" of the Sweep Graph page (99) is outside the range the page accepts "
         "(4 to 9); 4 is used."},
        {[&] { putLine(STD_CFG_SECTION, "StdCfg.Fund1.Freq", "300000000"); }, STD_CFG_SECTION,
         "The stored setting \"frequency in Hz\" of the Frequency Selection page (300000000) is outside the range "
         "the page accepts (0 to 253000000); 253000000 is used."},
        {[&] { putLine(SweepCfgOpts::storedValues().name.c_str(), "Sweep.Freq.Stop", "999000000"); },
         SweepCfgOpts::storedValues().name,
         "The stored setting \"frequency in Hz\" of the Sweep page (999000000) is outside the range the page "
         "accepts (0 to 253000000); the default sweep is used."},
        {[&] { putLine(TdCfgOpts::storedValues().name.c_str(), "Td.IsCont", "yes"); },
         TdCfgOpts::storedValues().name,
         "The stored setting \"continuous capture\" of the Time Domain Measurement page (\"yes\") is neither "
         "\"true\" nor \"false\"; false is used."},
    };
    const RegKey app = exported();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        restore(app);
        c.store();
        const auto& load = sectionloads::sectionLoads().at(c.section).load;
        const Findings findings = load();
        ASSERT_EQ(1u, findings.size());
        EXPECT_EQ(c.notice, outOfRangeNotice(findings[0]));
        // Told once in the program's run, however often the record loads again.
        EXPECT_TRUE(firstTelling(findings[0]));
        EXPECT_FALSE(firstTelling(load().at(0)));
    }
}

// A stored sweep with a frequency the receiver does not take, or a count outside the range the Sweep page
// stores (a linear sweep that is not fixed, whose count no rule of the page refuses), runs as the default sweep,
// whole: its start, stop, step and count, not the stored ones with one value moved to a bound.
TEST_F(StoredLoadNoticesTest, ASweepValueOutsideItsRangeLeavesTheDefaultSweep)
{
    struct Case {
        const char* key;
        const char* text;
        int64_t stored;
        bool fixed;
    };
    const Case cases[] = {
        {"Sweep.Freq.Stop", "4294967295", 4294967295, true},
        {"Sweep.NumPts", "70000", 70000, false},
        {"Sweep.NumPts", "1", 1, false},
        {"Sweep.NumPts", "-1", -1, false},
    };
    SweepCfgOpts defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text);
        SweepCfgOpts stored;
        stored.setNumPtsFixed(c.fixed);
        SweepCfgObj* p_sweep = &stored.getSweepCfg();
        p_sweep->setStartFreq(2000000);
        p_sweep->setStopFreq(3000000);
        p_sweep->setStepFreq(1000);
        p_sweep->setNumPts(1001);
        ASSERT_TRUE(stored.save());
        Persistent bag;
        bag.loadProperties(SweepCfgOpts::storedValues().name.c_str());
        bag.getProperties()->setProperty(c.key, c.text, true);
        ASSERT_TRUE(bag.saveProperties(SweepCfgOpts::storedValues().name.c_str()));

        SweepCfgOpts loaded;
        loaded.load();
        ASSERT_EQ(1u, loaded.getOutOfRange().size());
        EXPECT_EQ(c.stored, loaded.getOutOfRange()[0].stored);
        const std::string notice = outOfRangeNotice(loaded.getOutOfRange()[0]);
        EXPECT_NE(std::string::npos, notice.find("; the default sweep is used.")) << notice;
        EXPECT_TRUE(loaded.getLoadRefusal().empty()) << loaded.getLoadRefusal();
        SweepCfgObj& held = loaded.getSweepCfg();
        SweepCfgObj& expected = defaults.getSweepCfg();
        EXPECT_EQ(expected.getStartFreq(), held.getStartFreq());
        EXPECT_EQ(expected.getStopFreq(), held.getStopFreq());
        EXPECT_EQ(expected.getStepFreq(), held.getStepFreq());
        EXPECT_EQ(expected.getNumPts(), held.getNumPts());
    }
}

}  // namespace loadnotices
