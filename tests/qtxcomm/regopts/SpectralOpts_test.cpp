/*
 * Tests that the peak, smoothing, averaging, sweep, graph and time-domain option records survive a
 * trip through the profile store. A test typically checks defaults, changes values through
 * setters, saves, and then loads a fresh record, so that what it reads can only have come from the
 * store. Between save and load it inspects the stored names and texts, which pins the storage
 * format as well as the values. The sweep and time-domain records keep their configuration object
 * as numbered "P" lines counted by "NumProps", while the plain records use one named value per
 * setting.
 */
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/regopts/SweepGraphOpts.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"

#include <string>

#include "qtxcomm/regopts/RegOptsTestUtil.h"
#include "support/OptsPeer.h"

namespace {

// Adds nothing to ProfileTest; it gives these tests a suite name of their own.
class SpectralOptsTest : public ProfileTest {};

}  // namespace

TEST_F(SpectralOptsTest, PlainRecordsLoadDefaultsAndRoundTrip)
{
    PeakLocatorOpts peaks;
    SmoothingOpts smoothing;
    SweepAvgOpts avg;
    peaks.load();
    smoothing.load();
    avg.load();
    EXPECT_EQ(10, peaks.getNumPeaks());
    EXPECT_EQ(3.0, peaks.getPeakThreshold());
    EXPECT_TRUE(smoothing.isEnabled());
    EXPECT_EQ(1, smoothing.getWinSize());
    EXPECT_EQ(1, smoothing.getNumPasses());
    EXPECT_FALSE(avg.isEnabled());
    EXPECT_EQ(0, avg.getWinSize());

    // The new values differ from the defaults checked above, so a load that silently fell back to
    // defaults would fail below.
    peaks.setNumPeaks(4);
    peaks.setPeakThreshold(6.5);
    smoothing.setEnabled(false);
    smoothing.setWinSize(3);
    smoothing.setNumPasses(2);
    avg.setEnabled(true);
    // The setter itself limits the window: 250 becomes 100 at once, before any save, and 100 is
    // what reaches the store.
    avg.setWinSize(250);
    EXPECT_EQ(100, avg.getWinSize());
    ASSERT_TRUE(peaks.save());
    ASSERT_TRUE(smoothing.save());
    ASSERT_TRUE(avg.save());
    EXPECT_EQ(sorted({"NumPeaks", "PeakThreshold"}), storedNames(section("PeakLocatorOpts")));
    // The threshold is stored as text with six decimals. 6.5 has an exact binary form, so the
    // exact comparison after the reload holds.
    EXPECT_EQ("6.500000", storedText(section("PeakLocatorOpts"), "PeakThreshold"));
    EXPECT_EQ(sorted({"IsEnabled", "NumPasses", "WinSize"}), storedNames(section("SmoothingOpts")));
    EXPECT_EQ(sorted({"IsEnabled", "WinSize"}), storedNames(section("SweepAvgOpts")));
    EXPECT_EQ(100, storedInt(section("SweepAvgOpts"), "WinSize"));

    PeakLocatorOpts peaksLoaded;
    SmoothingOpts smoothingLoaded;
    SweepAvgOpts avgLoaded;
    peaksLoaded.load();
    smoothingLoaded.load();
    avgLoaded.load();
    EXPECT_EQ(4, peaksLoaded.getNumPeaks());
    EXPECT_EQ(6.5, peaksLoaded.getPeakThreshold());
    EXPECT_FALSE(smoothingLoaded.isEnabled());
    EXPECT_EQ(3, smoothingLoaded.getWinSize());
    EXPECT_EQ(2, smoothingLoaded.getNumPasses());
    EXPECT_TRUE(avgLoaded.isEnabled());
    EXPECT_EQ(100, avgLoaded.getWinSize());

    PeakLocatorOpts peaksCopy(peaksLoaded);
    SmoothingOpts smoothingCopy(smoothingLoaded);
    SweepAvgOpts avgCopy(avgLoaded);
    EXPECT_EQ(4, peaksCopy.getNumPeaks());
    EXPECT_EQ(2, smoothingCopy.getNumPasses());
    EXPECT_EQ(100, avgCopy.getWinSize());
    // A copy also takes over the section, so it refers to the same place in the profile as its
    // source.
    EXPECT_EQ(section("SweepAvgOpts"), avgCopy.getSection());
}

TEST_F(SpectralOptsTest, SweepConfigurationDefaultsAndUnitChoices)
{
    SweepCfgOpts opts;
    EXPECT_EQ(1000000u, opts.getSweepCfg().getStartFreq());
    EXPECT_EQ(100000000u, opts.getSweepCfg().getStopFreq());
    // 2100 points from 1 to 100 MHz leave 2099 intervals: 99000000 / 2099 is 47165.3, kept as the
    // whole number 47165.
    EXPECT_EQ(47165u, opts.getSweepCfg().getStepFreq());
    EXPECT_TRUE(opts.getSweepCfg().isCont());
    EXPECT_TRUE(opts.isNumPtsFixed());
    EXPECT_TRUE(OptsPeer::isResEqualToStep(opts));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(0, opts.getUnits(i));
    }

    // Stored unit names count from 1 and the accessors from 0, so "Units3" is read back as index
    // 2.
    putInt(section("SweepCfgOpts"), "Units3", 2);
    opts.load();
    EXPECT_EQ(2, opts.getUnits(2));
    // A unit of 3 does not take: the entry still reads 2 afterwards.
    opts.setUnits(2, 3);
    EXPECT_EQ(2, opts.getUnits(2));
    // Only indexes 0 to 4 exist. Writing outside them must have no effect, and reading outside
    // them gives 0 rather than failing.
    opts.setUnits(5, 1);
    opts.setUnits(-1, 1);
    opts.setUnits(0, 1);
    EXPECT_EQ(1, opts.getUnits(0));
    EXPECT_EQ(0, opts.getUnits(7));
    EXPECT_EQ(0, opts.getUnits(-1));
}

// The first use (nothing stored) loads the record's default sweep, the one Default Settings shows: 1 to 100 MHz
// in 2100 points, not the configuration object's own 991 points of 100 kHz. A key missing from a stored bag
// reads as that default too, beside the keys the bag holds.
TEST_F(SpectralOptsTest, SweepConfigurationLoadsTheDefaultSweepForWhatIsNotStored)
{
    struct Case {
        const char* name;
        const char* line;  // the one bag line stored; empty: nothing stored
        uint32_t start, step, points;
    };
    // The sweep points are the whole steps that fit, plus one. From 2 MHz, 98000000 / 47165 is
    // 2077.8, giving 2078; with a 100 kHz step, 99000000 / 100000 is 990, giving 991. The rows
    // share one store, so the row with nothing stored must come first, and later rows overwrite
    // the same "P1".
    const Case cases[] = {
        {"nothing stored", "", 1000000, 47165, 2100},
        {"the start alone", "Sweep.Freq.Start=2000000", 2000000, 47165, 2078},
        {"the step alone", "Sweep.Freq.Step=100000", 1000000, 100000, 991},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string s = section("SweepCfgOpts");
        if (*c.line != '\0') {
            putInt(s, "NumProps", 1);
            putText(s, "P1", c.line);
        }
        SweepCfgOpts loaded;
        // A step that is neither the default nor stored shows that the load replaces what the
        // object held before, even when the store has no step.
        loaded.getSweepCfg().setStepFreq(60);
        loaded.load();
        EXPECT_EQ("", loaded.getLoadRefusal());
        SweepCfgObj& cfg = loaded.getSweepCfg();
        EXPECT_EQ(c.start, cfg.getStartFreq());
        EXPECT_EQ(100000000u, cfg.getStopFreq());
        EXPECT_EQ(c.step, cfg.getStepFreq());
        // The configured count stays at 2100 even where the sweep's own count on the next line
        // differs, as 2078 does for the later start.
        EXPECT_EQ(2100u, cfg.getNumPts());
        EXPECT_EQ(c.points, cfg.getNumSweepPts());
        EXPECT_EQ(0, cfg.getStepMode());
        EXPECT_TRUE(cfg.isCont());
        EXPECT_TRUE(loaded.isNumPtsFixed());
        EXPECT_EQ(c.start, loaded.getStoredSweep().start);
        EXPECT_EQ(c.step, loaded.getStoredSweep().step);
        EXPECT_EQ(2100, loaded.getStoredSweep().count);
    }
}

TEST_F(SpectralOptsTest, SweepConfigurationRoundTripsWithItsPropertyBag)
{
    SweepCfgOpts opts;
    opts.getSweepCfg().setStartFreq(2000000);
    opts.getSweepCfg().setStopFreq(3000000);
    opts.getSweepCfg().setStepFreq(1000);
    // Both flags are true by default, so false has to come from the store when it is read back.
    opts.setNumPtsFixed(false);
    OptsPeer::setResEqualToStep(opts, false);
    opts.setUnits(4, 2);
    ASSERT_TRUE(opts.save());

    const std::string s = section("SweepCfgOpts");
    const int numProps = storedInt(s, "NumProps");
    EXPECT_GT(numProps, 0);
    EXPECT_EQ(0, storedInt(s, "IsNumPtsFixed"));
    EXPECT_EQ(2, storedInt(s, "Units5"));
    EXPECT_EQ(0, storedInt(s, "Units1"));
    // The line is looked up by its key, so the test does not depend on which "P" number the
    // property gets.
    EXPECT_EQ("Sweep.Freq.Start=2000000", storedBagLine(s, "Sweep.Freq.Start"));

    SweepCfgOpts loaded;
    loaded.load();
    EXPECT_EQ(2000000u, loaded.getSweepCfg().getStartFreq());
    EXPECT_EQ(3000000u, loaded.getSweepCfg().getStopFreq());
    EXPECT_EQ(1000u, loaded.getSweepCfg().getStepFreq());
    EXPECT_FALSE(loaded.isNumPtsFixed());
    EXPECT_FALSE(OptsPeer::isResEqualToStep(loaded));
    EXPECT_EQ(2, loaded.getUnits(4));

    SweepCfgOpts copy;
    copy.copy(loaded);
    EXPECT_EQ(3000000u, copy.getSweepCfg().getStopFreq());
    EXPECT_EQ(2, copy.getUnits(4));
}

TEST_F(SpectralOptsTest, SweepGraphDisplayUnitsAreAlwaysFourInTheProfile)
{
    // The stored 8 is deliberately not the fixed value: the load must give 4 whatever the profile
    // says, yet still honour the annotation flag beside it.
    putInt(section("SweepGraphOpts"), "DispUnits", 8);
    putInt(section("SweepGraphOpts"), "IsAnnotatePeaksEn", 1);
    SweepGraphOpts opts;
    opts.load();
    EXPECT_EQ(4, opts.getDispUnits());
    EXPECT_TRUE(opts.isAnnotatePeaksEn());
    EXPECT_FALSE(opts.isAnnotateStdCfgEn());

    // The setter does not limit the units, so 9 lives in memory and passes to a copy. The copy has
    // to be taken before the save, because saving puts the record itself back to 4 as well as
    // storing 4.
    opts.setDispUnits(9);
    opts.setAnnotateStdCfgEn(true);
    SweepGraphOpts copy;
    copy.copy(opts);
    EXPECT_EQ(9, copy.getDispUnits());
    ASSERT_TRUE(opts.save());
    EXPECT_EQ(4, opts.getDispUnits());
    EXPECT_EQ(4, storedInt(section("SweepGraphOpts"), "DispUnits"));
    EXPECT_EQ(sorted({"DispUnits", "IsAnnotatePeaksEn", "IsAnnotateStdCfgEn"}),
              storedNames(section("SweepGraphOpts")));
    SweepGraphOpts loaded;
    loaded.load();
    EXPECT_TRUE(loaded.isAnnotateStdCfgEn());
}

TEST_F(SpectralOptsTest, TimeDomainConfigurationRoundTripsWithItsPropertyBag)
{
    TdCfgOpts opts;
    EXPECT_TRUE(opts.getTdCfgObj().isCont());
    EXPECT_EQ(10000, opts.getTdCfgObj().getTimeScale());
    EXPECT_EQ(50.0f, opts.getTdCfgObj().getTriggerDelay());

    opts.getTdCfgObj().setTimeScale(400);
    opts.getTdCfgObj().setTriggerDelay(12.5f);
    opts.getTdCfgObj().setCont(0);
    ASSERT_TRUE(opts.save());
    const std::string s = section("TdCfgOpts");
    const int numProps = storedInt(s, "NumProps");
    EXPECT_EQ("Td.TimeScale=400", storedBagLine(s, "Td.TimeScale"));
    // Builds the full list of expected names from the stored count: a count of 3 gives "NumProps",
    // "P1", "P2" and "P3". Comparing whole lists catches a stray value in the section as well as a
    // missing line.
    std::vector<std::string> names = {"NumProps"};
    for (int i = 1; i <= numProps; ++i) {
        names.push_back("P" + std::to_string(i));
    }
    EXPECT_EQ(sorted(names), storedNames(s));

    TdCfgOpts loaded;
    loaded.load();
    EXPECT_EQ(400, loaded.getTdCfgObj().getTimeScale());
    EXPECT_EQ(12.5f, loaded.getTdCfgObj().getTriggerDelay());
    EXPECT_FALSE(loaded.getTdCfgObj().isCont());
    // The copy is made from the loaded record, so 400 here has passed through save, load and copy;
    // the default would be 10000.
    TdCfgOpts copy;
    copy.copy(loaded);
    EXPECT_EQ(400, copy.getTdCfgObj().getTimeScale());
}
