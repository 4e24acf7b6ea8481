/*
 * Checks the free run options: their defaults, the names they are stored under, what a copy takes
 * over, and the auto-save settings they read from another record's section. The record reads the
 * registry while it is constructed, so a test must put its values in place before it makes the
 * record. Values that the record does not offer itself are reached through OptsPeer.
 */
#include "qtx2gui/source/regopts/FreeRunOpts.h"

#include <string>

#include "qtxcomm/regopts/RegOptsTestUtil.h"
#include "support/OptsPeer.h"

namespace {
class FreeRunOptsTest : public ProfileTest {};
}  // namespace

TEST_F(FreeRunOptsTest, ANewRecordHoldsTheStoredOptionsOrTheDefaults)
{
    FreeRunOpts opts;
    EXPECT_TRUE(opts.isContinuousScan());
    EXPECT_FALSE(opts.isAutoResetTrigger());
    EXPECT_EQ(1000, opts.getNumSamples());
    EXPECT_EQ(10, opts.getAvgPowerTime());
    EXPECT_EQ(50, opts.getDisplayDataRate());
    EXPECT_EQ(0, OptsPeer::getNumDSPerPoll(opts));
    EXPECT_EQ(0, opts.getTrkDataViaRS232En());
    // While the scan is continuous the sample count is this constant and NumSamples (1000 here)
    // has no say. 3888000000 is above 2147483647, the largest signed 32-bit value, so the count
    // has to be unsigned.
    EXPECT_EQ(FreeRunOpts::CONTINUOUS_SAMPLE_COUNT, opts.getScanSampleCount());
    EXPECT_EQ(3888000000u, opts.getScanSampleCount());

    putInt(section("FreeRunOpts"), "IsContinuousScan", 0);
    putInt(section("FreeRunOpts"), "NumSamples", 250);
    // No load() call is needed: the constructor already picks up the two stored values. With
    // IsContinuousScan at 0 the scan count becomes NumSamples, 250.
    FreeRunOpts stored;
    EXPECT_FALSE(stored.isContinuousScan());
    EXPECT_EQ(250u, stored.getScanSampleCount());
}

TEST_F(FreeRunOptsTest, RoundTripUsesTheSectionAndNames)
{
    FreeRunOpts opts;
    opts.setContinuousScan(false);
    opts.setAutoResetTrigger(true);
    opts.setNumSamples(77);
    opts.setAvgPowerTime(5);
    opts.setDisplayDataRate(20);
    OptsPeer::setNumDSPerPoll(opts, 4);
    opts.setTrkDataViaRS232En(1);
    ASSERT_TRUE(opts.save());
    // The names are compared as a complete sorted list, so an extra or a renamed value fails as
    // well as a missing one. The lower-case start of trkDataViaRS232En is part of the stored name.
    const std::string s = section("FreeRunOpts");
    EXPECT_EQ(sorted({"AvgPowerTime", "DisplayDataRate", "IsAutoResetTrigger", "IsContinuousScan",
                      "NumDSPerPoll", "NumSamples", "trkDataViaRS232En"}),
              storedNames(s));
    EXPECT_EQ(0, storedInt(s, "IsContinuousScan"));
    EXPECT_EQ(1, storedInt(s, "IsAutoResetTrigger"));
    EXPECT_EQ(77, storedInt(s, "NumSamples"));
    EXPECT_EQ(5, storedInt(s, "AvgPowerTime"));
    EXPECT_EQ(20, storedInt(s, "DisplayDataRate"));
    EXPECT_EQ(4, storedInt(s, "NumDSPerPoll"));
    EXPECT_EQ(1, storedInt(s, "trkDataViaRS232En"));

    FreeRunOpts loaded;
    EXPECT_FALSE(loaded.isContinuousScan());
    EXPECT_TRUE(loaded.isAutoResetTrigger());
    EXPECT_EQ(77, loaded.getNumSamples());
    EXPECT_EQ(5, loaded.getAvgPowerTime());
    EXPECT_EQ(20, loaded.getDisplayDataRate());
    EXPECT_EQ(4, OptsPeer::getNumDSPerPoll(loaded));
    EXPECT_EQ(1, loaded.getTrkDataViaRS232En());
}

TEST_F(FreeRunOptsTest, ACopyKeepsItsOwnAutoResetFlag)
{
    FreeRunOpts source;
    source.setContinuousScan(false);
    source.setAutoResetTrigger(true);
    source.setNumSamples(9);
    FreeRunOpts target;
    target.setAutoResetTrigger(false);
    // copy() takes the scan mode and the 9 samples but leaves the target's auto reset flag false,
    // although the source has it true.
    target.copy(source);
    EXPECT_FALSE(target.isContinuousScan());
    EXPECT_FALSE(target.isAutoResetTrigger());
    EXPECT_EQ(9, target.getNumSamples());
    FreeRunOpts constructed(source);
    EXPECT_EQ(9, constructed.getNumSamples());
    EXPECT_EQ(section("FreeRunOpts"), constructed.getSection());
}

TEST_F(FreeRunOptsTest, TheAutoSaveSettingsComeFromTheFileSavingSection)
{
    // The folder and the flag belong to the SaveFileOpts section; this record only reads them.
    putInt(section("SaveFileOpts"), "IsAsEn", 1);
    putText(section("SaveFileOpts"), "RootDir", "/data/captures");
    FreeRunOpts opts;
    bool autoSave = false;
    EXPECT_EQ("/data/captures", opts.readAutoSave(autoSave));
    EXPECT_TRUE(autoSave);
    // Reading from the other section must leave the record on its own one, or a later save() would
    // write the free run values there.
    EXPECT_EQ(section("FreeRunOpts"), opts.getSection());
}
