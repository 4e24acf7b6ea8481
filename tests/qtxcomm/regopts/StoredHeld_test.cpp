#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/util/Properties.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/source/regopts/ConfigRecord.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/StoredValues.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtxcomm/regopts/RegOptsTestUtil.h"

// A value a record's load held (a bound, a default for a word, a selection with an item left out) is stored as
// held once the program told it: the next load finds nothing to tell, and uses what the first one used. A
// value the record replaced together with others (the default sweep) stays as stored.

namespace {

class StoredHeldTest : public ProfileTest {
protected:
    void storeBagLine(const char* sect, const char* key, const std::string& text)
    {
        Persistent bag;
        bag.loadProperties(sect);
        bag.getProperties()->setProperty(key, text.c_str(), true);
        ASSERT_TRUE(bag.saveProperties(sect));
    }
};

// A record loaded as its owner loads it; `used` is what it then uses of the value under test, as text.
struct Load {
    std::unique_ptr<Persistent> record;
    std::string used;
};

Load loadTracking(const char* key)
{
    auto p_record = std::make_unique<ConfigRecord>();
    StdCfgObj cfg;
    p_record->load(cfg);
    Properties bag;
    cfg.toProps(&bag);
    return {std::move(p_record), bag.getProperty(key, "").c_str()};
}

}  // namespace

TEST_F(StoredHeldTest, AToldValueIsStoredAsHeldInTheFormItsSectionKeepsIt)
{
    StdCfgObj tracking;
    StdFundamental fund;
    fund.Freq = 13560000;
    fund.HarmSel = 0x7;
    ASSERT_TRUE(tracking.addFundamental(fund));
    Persistent bag;
    tracking.toProps(bag.getProperties());
    ASSERT_TRUE(bag.saveProperties(STD_CFG_SECTION));

    struct Case {
        const char* name;
        std::function<void()> plant;
        std::function<Load()> load;
        std::string used;  // what the load uses, the first time and the next
        std::string stored;  // the stored value afterwards ("P<n>" lines as "key=text")
        std::function<std::string()> storedNow;
    };
    const auto freeRun = [] {
        auto p_opts = std::make_unique<FreeRunOpts>();
        p_opts->load();
        const std::string used = std::to_string(p_opts->getDisplayDataRate());
        return Load{std::move(p_opts), used};
    };
    const auto connection = [] {
        auto p_opts = std::make_unique<ConnectionOpts>();
        p_opts->load();
        const std::string used = std::to_string(p_opts->getTimeInterval());
        return Load{std::move(p_opts), used};
    };
    const auto trigger = [] {
        auto p_opts = std::make_unique<TriggerOpts>();
        p_opts->load();
        const std::string used = std::to_string(static_cast<int64_t>(p_opts->getBelowThreshSec()));
        return Load{std::move(p_opts), used};
    };
    const Case cases[] = {
        {"a profile integer held to its bound",
         [this] { putInt(section("FreeRunOpts"), "DisplayDataRate", 1); }, freeRun, "2", "2",
         [this] { return std::to_string(storedInt(section("FreeRunOpts"), "DisplayDataRate")); }},
        {"a word where a profile integer is kept",
         [this] { putText(section("ConnOpts"), "TimeInterval", "soon"); }, connection, "10", "10",
         [this] { return std::to_string(storedInt(section("ConnOpts"), "TimeInterval")); }},
        {"a number with decimals held to its bound",
         [this] { putText(section("TriggerOpts"), "BelowThreshSec", "3000000.000000"); }, trigger, "2147483",
         "2147483", [this] { return storedText(section("TriggerOpts"), "BelowThreshSec"); }},
        {"a bag's number held to its bound",
         [this] { storeBagLine(STD_CFG_SECTION, "StdCfg.AvgWindow", "9"); },
         [] { return loadTracking("StdCfg.AvgWindow"); }, "7", "StdCfg.AvgWindow=7",
         [this] { return storedBagLine(section(STD_CFG_SECTION), "StdCfg.AvgWindow"); }},
        {"a bag's word", [this] { storeBagLine(STD_CFG_SECTION, "StdCfg.Fund1.vNoiseLevel", "loud"); },
         [] { return loadTracking("StdCfg.Fund1.vNoiseLevel"); }, "2.500000", "StdCfg.Fund1.vNoiseLevel=2.5",
         [this] { return storedBagLine(section(STD_CFG_SECTION), "StdCfg.Fund1.vNoiseLevel"); }},
        {"a harmonic selection with an index the page does not offer",
         [this] { storeBagLine(STD_CFG_SECTION, "StdCfg.Fund1.HarmSel", "4{0,1,7,2}"); },
         [] { return loadTracking("StdCfg.Fund1.HarmSel"); }, "3{0,1,2}", "StdCfg.Fund1.HarmSel=3{0,1,2}",
         [this] { return storedBagLine(section(STD_CFG_SECTION), "StdCfg.Fund1.HarmSel"); }},
        {"a partner that is none of the fundamentals",
         [this] { storeBagLine(STD_CFG_SECTION, "StdCfg.Fund1.IMF2", "3"); },
         [] { return loadTracking("StdCfg.Fund1.IMF2"); }, "0", "StdCfg.Fund1.IMF2=0",
         [this] { return storedBagLine(section(STD_CFG_SECTION), "StdCfg.Fund1.IMF2"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        const Load first = c.load();
        EXPECT_EQ(c.used, first.used);
        ASSERT_EQ(1u, first.record->getOutOfRange().size());
        const OutOfRange& found = first.record->getOutOfRange().front();
        EXPECT_TRUE(first.record->storeHeld(found)) << outOfRangeNotice(found);
        EXPECT_EQ(c.stored, c.storedNow());
        const Load next = c.load();
        EXPECT_EQ(c.used, next.used);
        EXPECT_TRUE(next.record->getOutOfRange().empty())
            << outOfRangeNotice(next.record->getOutOfRange().front());
    }
}

// A stored sweep with one value outside runs as the default sweep, which one value cannot store: the value stays
// as stored (and is told again), rather than the bound being stored and the stored sweep running next time.
TEST_F(StoredHeldTest, AValueReplacedWithOthersStaysAsStored)
{
    SweepCfgOpts stored;
    stored.getSweepCfg().setStartFreq(2000000);
    stored.getSweepCfg().setStopFreq(3000000);
    stored.getSweepCfg().setStepFreq(1000);
    stored.getSweepCfg().setNumPts(1001);
    ASSERT_TRUE(stored.save());
    storeBagLine(SweepCfgOpts::storedValues().name.c_str(), "Sweep.Freq.Stop", "999000000");
    SweepCfgOpts loaded;
    loaded.load();
    ASSERT_EQ(1u, loaded.getOutOfRange().size());
    EXPECT_FALSE(loaded.storeHeld(loaded.getOutOfRange().front()));
    EXPECT_EQ("Sweep.Freq.Stop=999000000",
              storedBagLine(section(SweepCfgOpts::storedValues().name.c_str()), "Sweep.Freq.Stop"));
}
