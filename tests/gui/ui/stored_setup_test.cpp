#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/util/Properties.h"
#include "qtx/source/AvgExObj.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/platform/registry/RegKey.h"
#include "qtx2gui/qtxcomm/DeeSegment.h"
#include "qtx2gui/qtxcomm/DeeSegmentList.h"
#include "qtx2gui/qtxcomm/GUIArcCfgObj.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/regopts/AppInstanceOpts.h"
#include "qtx2gui/source/regopts/AppOpts.h"
#include "qtx2gui/source/regopts/ArcRules.h"
#include "qtx2gui/source/regopts/CQTXGUISetupDoc.h"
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
#include "support/TestLocale.h"

namespace {

const char* const GRAPH_SECTIONS[] = {TIME_GRAPH_OPTS_SECTION, SMITH_CHART_OPTS_SECTION,
                                      TD_MEAS_GRAPH_OPTS_SECTION, TD_TRIG_GRAPH_OPTS_SECTION};
const char* const SUBSET_SECTIONS[] = {"TimeGraphSS", "SmithChartSS", "TimeDomainMeasGraphSS",
                                       "TimeDomainTrigGraphSS"};

// A configuration object kept as a bag, stored as its page stores it.
template <class Cfg>
void storeBag(Cfg& cfg, const char* section)
{
    Persistent bag;
    cfg.toProps(bag.getProperties());
    ASSERT_TRUE(bag.saveProperties(section));
}

// Every record the program keeps, as its pages and the program store them: the defaults, and each list with
// one item (a fundamental, a step, a segment, a series, a custom output column).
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
    for (int i = 0; i < SaveFileOpts::NUM_FOLDER_NAMES; ++i)
        files.setFolderName(i, "Name" + std::to_string(i));
    const int columns[] = {0, 3, 7};
    files.setCustomOutputOptions(columns, 3);
    ASSERT_TRUE(files.save());
    for (const char* section : GRAPH_SECTIONS) {
        GraphOpts graph;
        graph.setSection(section);
        ASSERT_TRUE(graph.save());
    }
    for (const char* section : SUBSET_SECTIONS) {
        PESubsetList subsets;
        subsets.setSection(section);
        subsets.addSubset("13.56: 1: 1: Voltage", 1000, 4, 13560000, 0, 1);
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

// One value of a setup: a profile value, or a line of a property bag (its name and text).
struct SetupValue {
    std::string instanceKey;  // "0", or empty for a section below the program's key
    std::string section;
    std::string key;
    bool inBag = false;
    RegValue value;  // a profile value
    std::string bagLine;  // the value name "P<n>" of a bag line
    std::string bagText;
};

std::vector<SetupValue> valuesOf(const RegKey& app)
{
    std::vector<SetupValue> all;
    const auto walkSection = [&all](const std::string& instance, const RegKey& section) {
        const RegValue* p_count = section.findValue("NumProps");
        const int lines = p_count && p_count->asDword() ? static_cast<int>(*p_count->asDword()) : 0;
        for (const auto& [name, value] : section.values()) {
            SetupValue v{instance, section.name(), name, false, value, {}, {}};
            const bool bagLine = lines > 0 && name.size() > 1 && (name[0] == 'P') &&
                                 std::isdigit(static_cast<unsigned char>(name[1])) != 0;
            if (bagLine) {
                const std::string text = value.asString().value_or("");
                const std::size_t eq = text.find('=');
                v.inBag = true;
                v.key = text.substr(0, eq);
                v.bagLine = name;
                v.bagText = eq == std::string::npos ? std::string() : text.substr(eq + 1);
            }
            all.push_back(v);
        }
    };
    for (const auto& entry : app.subKeys()) {
        const RegKey& key = *entry.second;
        if (key.name().size() == 1 && std::isdigit(static_cast<unsigned char>(key.name()[0])) != 0) {
            for (const auto& record : key.subKeys())
                walkSection(key.name(), *record.second);
        } else {
            walkSection("", key);
        }
    }
    return all;
}

std::string nameOf(const SetupValue& v)
{
    return (v.instanceKey.empty() ? "" : v.instanceKey + "\\") + v.section + " " + v.key;
}

class StoredSetupTest : public ProfileTest {
protected:
    // A setup file holding `app` as the program's key.
    std::string writeSetup(const RegKey& app, const std::string& name)
    {
        const std::string storePath = dir_.file(name + ".store");
        std::remove(storePath.c_str());
        RegistryStore store(storePath);
        store.update([&](RegKey& root) {
            RegKey& target = root.createKey(profile_.appKey());
            target = app;
            return true;
        });
        const std::string path = dir_.file(name + ".reg");
        AppProfile(store, profile_.appKey()).exportProfile(path);
        return path;
    }

    // The recall's error, empty when the setup was recalled.
    std::string recall(const std::string& path)
    {
        struct Prompt : SetupFilePrompt {
            std::string path;
            bool promptSaveFile(std::string& out) override { return (out = path, true); }
            bool promptRecallFile(std::string& out) override { return (out = path, true); }
        } prompt;
        prompt.path = path;
        CQTXGUISetupDoc doc(prompt);
        return doc.recallSetup() == e_setupDone ? std::string() : doc.getLastError();
    }

    void restore(const RegKey& app)
    {
        store_.update([&](RegKey& root) {
            root.createKey(profile_.appKey()) = app;
            return true;
        });
    }

    RegKey exported()
    {
        std::optional<RegKey> app = store_.readKey(profile_.appKey());
        return app ? *app : RegKey();
    }
};

// The value as its copy in `app` is changed to `text` (a bag line's value) or `value`.
void setValue(RegKey& app, const SetupValue& v, const RegValue& value, const std::string& text)
{
    RegKey& section =
        v.instanceKey.empty() ? *app.findKey(v.section) : *app.findKey(v.instanceKey + "\\" + v.section);
    if (v.inBag)
        section.setValue(v.bagLine, RegValue::fromString(v.key + "=" + text));
    else
        section.setValue(v.key, value);
}

// What the records take a bound for after loading the profile as it stands.
std::vector<OutOfRange> boundsTaken()
{
    std::vector<OutOfRange> all;
    const auto add = [&all](const Persistent& record) {
        all.insert(all.end(), record.getOutOfRange().begin(), record.getOutOfRange().end());
    };
    ConnectionOpts conn;
    conn.load();
    add(conn);
    FreeRunOpts freeRun;
    add(freeRun);
    TriggerOpts trigger;
    trigger.load();
    add(trigger);
    const std::pair<const char*, const ValueRange*> graphs[] = {
        {TIME_GRAPH_OPTS_SECTION, &TIME_PLOT_POINTS}, {SMITH_CHART_OPTS_SECTION, &SMITH_CHART_POINTS}};
    for (const auto& [section, p_points] : graphs) {
        GraphOpts graph;
        graph.setSection(section);
        graph.setPointRange(p_points);
        graph.load();
        add(graph);
    }
    PeakLocatorOpts peaks;
    peaks.load();
    add(peaks);
    SmoothingOpts smoothing;
    smoothing.load();
    add(smoothing);
    SweepAvgOpts sweepAvg;
    sweepAvg.load();
    add(sweepAvg);
    TdCfgOpts td;
    td.load();
    add(td);
    DeeSegmentList segments;
    segments.load();
    add(segments);
    ConfigRecord tracking;
    StdCfgObj trackingCfg;
    tracking.load(trackingCfg);
    add(tracking);
    ConfigRecord avgEx;
    AvgExObj avgExCfg;
    avgEx.load(avgExCfg);
    add(avgEx);
    ConfigRecord arc;
    GUIArcCfgObj arcCfg;
    arc.load(arcCfg);
    add(arc);
    return all;
}

std::string realText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

}  // namespace

// Every value a setup of the program holds is one the catalogue declares with its kind and range, and that
// setup is recalled as it stands: a value added without a declaration fails here.
TEST_F(StoredSetupTest, EveryValueTheProgramStoresHasItsRange)
{
    storeEverything();
    const RegKey app = exported();
    const std::vector<SetupValue> values = valuesOf(app);
    EXPECT_GT(values.size(), 150u);
    for (const SetupValue& v : values)
        EXPECT_NE(nullptr, findStoredValue(v.section, !v.instanceKey.empty(), v.key, v.inBag)) << nameOf(v);
    EXPECT_EQ("", recall(writeSetup(app, "whole")));
    {
        // The stored numbers with decimals ("%f" in the "C" locale) are numbers under a decimal comma too.
        TestLocale comma("de_DE.UTF-8");
        if (comma.ok()) {
            EXPECT_EQ("", recall(writeSetup(app, "whole under a decimal comma")));
        }
    }
    // A value the program does not know refuses the setup, whatever its section.
    RegKey unknown = app;
    unknown.findKey("0\\FreeRunOpts")->setValue("DisplayDataRateFast", RegValue::fromDword(50));
    EXPECT_EQ(
        "The setup was not recalled: its value \"DisplayDataRateFast\" of \"0\\FreeRunOpts\" is none the program "
        "stores.",
        recall(writeSetup(unknown, "unknown")));
}

// Each value of a setup the program stores, set to one past its range, 0, the largest value of its type and
// a word, and recalled alone: a value outside its range or of another kind refuses the setup whole, naming
// what is stored, with the profile unchanged; a value within its range is refused by a page's rule or taken,
// and then loads as stored (no record takes a bound for it).
TEST_F(StoredSetupTest, EachValueOutsideItsRangeIsRefusedWholeAndEachValueTakenLoadsAsStored)
{
    storeEverything();
    const RegKey app = exported();
    std::set<const StoredValue*> tried;
    int refused = 0;
    int taken = 0;
    for (const SetupValue& v : valuesOf(app)) {
        const StoredValue* p_declared = findStoredValue(v.section, !v.instanceKey.empty(), v.key, v.inBag);
        ASSERT_NE(nullptr, p_declared) << nameOf(v);
        // One value of each declaration: the other lines of a list are kept alike.
        if (!tried.insert(p_declared).second || p_declared->kind == e_storedBinary)
            continue;
        struct Variant {
            RegValue value;
            std::string text;  // a bag line's value; the profile text otherwise
            bool outside;
        };
        std::vector<Variant> variants;
        const auto number = [&](int64_t n, bool outside) {
            variants.push_back({RegValue::fromDword(static_cast<uint32_t>(n)), std::to_string(n), outside});
        };
        const auto text = [&](const std::string& t, bool outside) {
            variants.push_back({RegValue::fromString(t), t, outside});
        };
        switch (p_declared->kind) {
        case e_storedWhole: {
            const ValueRange& r = p_declared->whole;
            if (r.max < UINT32_MAX)
                number(r.max + 1, true);
            else
                number(r.min - 1, true);
            number(0, !r.holds(0));
            number(v.inBag ? INT64_C(4294967295) : UINT32_MAX,
                   v.inBag ? !r.holds(4294967295) : !r.holds(-1) && !r.holds(4294967295));
            text("abc", true);
            break;
        }
        case e_storedFlag:
            if (v.inBag) {
                text("yes", true);
            } else {
                number(2, true);
                number(UINT32_MAX, true);
                text("abc", true);
            }
            number(0, v.inBag);
            break;
        case e_storedReal: {
            const RealRange& r = p_declared->real;
            if (r.max < REAL_NO_MAX)
                text(realText(r.max + 1), true);
            else
                text(realText(r.min > -REAL_NO_MAX ? r.min - 1 : -3.5e38), true);
            text("0.000000", !r.holds(0));
            text(realText(3.5e38), true);
            text("abc", true);
            break;
        }
        case e_storedText:
            text("abc", false);
            break;
        case e_storedBinary:
            break;
        }
        for (const Variant& variant : variants) {
            SCOPED_TRACE(nameOf(v) + " = " + variant.text);
            RegKey changed = app;
            // A bag line's value is its text; a profile value the number or the text.
            setValue(changed, v, variant.value, variant.text);
            const std::string path = writeSetup(changed, "variant");
            const RegKey before = exported();
            const std::string refusal = recall(path);
            if (!refusal.empty()) {
                ++refused;
                EXPECT_TRUE(before == exported()) << "the profile changed";
                EXPECT_EQ(0u, refusal.find("The setup was not recalled: ")) << refusal;
                continue;
            }
            ++taken;
            EXPECT_FALSE(variant.outside) << "taken, though outside its range or of another kind";
            for (const OutOfRange& found : boundsTaken())
                ADD_FAILURE() << "taken, then loaded as a bound: " << outOfRangeNotice(found);
            // The next value starts from the setup as the program stored it.
            restore(app);
        }
    }
    EXPECT_GT(refused, 100);
    EXPECT_GT(taken, 10);
}

// The values a session found taken without a word, recalled one at a time: each is refused whole, naming the
// page, what is stored and the range.
TEST_F(StoredSetupTest, TheValuesFoundTakenWithoutAWordAreRefusedNamingWhatIsStored)
{
    storeEverything();
    const RegKey app = exported();
    struct Case {
        const char* section;
        const char* key;
        bool bag;
        RegValue value;
        const char* refusal;
    };
    const Case cases[] = {
        {"0\\SweepCfgOpts", "Sweep.detFilter", true, RegValue::fromString("7"),
         "its stored setting \"detection filter\" of the Sweep page (7) is outside the range the page accepts (0 to "
         "3).\nThe detection filter (7) must be between 0 and 3."},
        {"0\\ConnOpts", "TimeInterval", false, RegValue::fromDword(0),
         "its stored setting \"reconnect interval in seconds\" of the Connection page (0) is outside the range the "
         "page accepts (1 to 3600).\nThe reconnect interval in seconds (0) must be between 1 and 3600."},
        {"0\\SmithChartSS", "SS0.Capacity", false, RegValue::fromDword(0xFFFFFFFF),
         "its stored setting \"number of points a series keeps\" of the graph page (-1) is outside the range the "
         "page accepts (0 to 20000).\nThe number of points a series keeps (-1) must be between 0 and 20000."},
        {"0\\TimeGraphSS", "SS0.Units", false, RegValue::fromDword(0xFFFFFFFF),
         "its stored setting \"quantity of a series\" of the graph page (-1) is outside the range the page accepts "
         "(0 to 14).\nThe quantity of a series (-1) must be between 0 and 14."},
        {"0\\StdCfg", "StdCfg.PulseSyncDelay", true, RegValue::fromString("-1"),
         "its stored setting \"pulse sync delay in us\" of the Frequency Selection page (-1) is outside the range "
         "the page accepts (0 to 1000000).\nThe pulse sync delay in us (-1) must be between 0 and 1000000."},
        {"0\\StdCfg", "StdCfg.Fund1.vNoiseLevel", true, RegValue::fromString("abc"),
         "its stored setting \"noise level\" of the Tracking page (\"abc\") is not a number but a word."},
        {"0\\PeakLocatorOpts", "PeakThreshold", false, RegValue::fromString("-5.000000"),
         "its stored setting \"peak threshold\" of the Peak Locator page (-5) is outside the range the page "
         "accepts (at least 0).\nThe peak threshold (-5) must be between 0 and 3.40282e+38."},
        {"0\\SweepGraphOpts", "DispUnits", false, RegValue::fromDword(0x63),
         "its stored setting \"display units\" of the Sweep Graph page (99) is outside the range the page accepts "
         "(4 to 9).\nThe display units (99) must be between 4 and 9."},
        {"0\\FreeRunOpts", "DisplayDataRate", false, RegValue::fromString("fast"),
         "its stored setting \"display data rate in ms\" of the Free Run page (\"fast\") is not a number but a word."},
        {"0\\SweepCfgOpts", "Sweep.NumPts", true, RegValue::fromString("many"),
         "its stored setting \"number of points\" of the Sweep page (\"many\") is not a number but a word."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key);
        RegKey changed = app;
        RegKey* p_section = changed.findKey(c.section);
        ASSERT_NE(nullptr, p_section);
        if (c.bag) {
            bool found = false;
            for (const auto& [name, value] : p_section->values()) {
                const std::string line = value.asString().value_or("");
                if (line.rfind(std::string(c.key) + "=", 0) == 0) {
                    p_section->setValue(name,
                                        RegValue::fromString(std::string(c.key) + "=" + *c.value.asString()));
                    found = true;
                    break;
                }
            }
            ASSERT_TRUE(found);
        } else {
            p_section->setValue(c.key, c.value);
        }
        const RegKey before = exported();
        EXPECT_EQ(std::string("The setup was not recalled: ") + c.refusal,
                  recall(writeSetup(changed, "found")));
        EXPECT_TRUE(before == exported());
    }
}
