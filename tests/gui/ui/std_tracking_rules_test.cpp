// The rules of the standard tracking pages without a window: the component list's line format, the
// validation against the receiver's limits, adding and removing fundamentals, the states check, times
// read with their unit, the state frequency range, the minimum display rate, the tracking dialog's
// record check and the de-embedding conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/qtxcomm/ReceiverLimits.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdCfgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdTrackingConfigDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/DeembedConversions.h"
#include "qtx2gui/source/ui/pagesdialogs/StdFreqRules.h"
#include "qtx2gui/source/ui/pagesdialogs/StdTrackingStrings.h"

namespace {

// Builds small tracking configurations, runs the rule functions on them and compares codes, texts
// and changed records. Here a fundamental gets the same frequency in each state, and configOf()
// puts several into a StdCfgObj in the given order. componentLines() turns that object into the
// list's text lines, which validate() checks and removeLines() uses to find what to delete.
// Message texts come from the string table, so the fixture registers them before each test.
StdFundamental fundamental(uint32_t hz, uint16_t harmSel = 0, int measMode = 0, int filter = 1)
{
    StdFundamental f;
    f.Freq = hz;
    f.HarmSel = harmSel;
    f.MeasMode = measMode;
    f.DetFilter = filter;
    for (uint32_t& s : f.StateFreq)
        s = hz;
    return f;
}

// The order of the vector matters: it becomes the position that getFundamental takes from 0 and
// that IMF2 counts from 1.
StdCfgObj configOf(std::vector<StdFundamental> funds)
{
    StdCfgObj cfg;
    cfg.setFundamentals(funds.data(), static_cast<int>(funds.size()));
    return cfg;
}

class StdTrackingRules : public ::testing::Test {
protected:
    void SetUp() override { registerStdTrackingStrings(); }
    // Left at the defaults, which the messages below show as 300 kHz to 253 MHz, 12 components and
    // 6 intermods. Where a test gives its own limits, they come in that same order.
    stdfreq::FreqLimits limits;
};

TEST_F(StdTrackingRules, FrequencyColumnIsPaddedToSixCharacters)
{
    // Six characters is a minimum, not a cut: 13560000 Hz becomes "13.56" with one blank in front,
    // while 2123456 Hz needs all its decimals and runs to eight characters.
    const std::pair<uint32_t, const char*> cases[] = {
        {13560000, " 13.56"}, {2000000, "  2.00"}, {160000000, "160.00"}, {2123456, "2.123456"}};
    for (const auto& [hz, text] : cases)
        EXPECT_EQ(text, CStdCfgPage::formatFreqColumn(hz)) << hz;
}

TEST_F(StdTrackingRules, ComponentLineFormatsAndParsesBack)
{
    // The harmonic index counts from 0, so 2 is shown as 3 and the component is 3 x 13.56 = 40.68
    // MHz. Parsing takes the one off again and returns 2.
    const std::string line = CStdCfgPage::formatComponentLine(13560000, 2, 0, 0, "100 kHz", 0, 1, 0);
    EXPECT_EQ(" 13.56 \t3  \t0 \t 40.68\t100 kHz\t CW\tTracking A", line);
    const ComponentLine c = CStdCfgPage::parseComponentLine(line);
    EXPECT_EQ(13560000u, c.fundamental);
    EXPECT_EQ(2, c.harmIndex);
    EXPECT_EQ(0, c.imOrder);
    EXPECT_EQ(40680000u, c.component);

    // The last column follows the tracking flag first: with tracking 0 it reads "Fixed" whatever
    // the V/I choice is. Mode 7, which is none of the known modes, is shown as CW.
    const struct {
        int harm;
        int order;
        int mode;
        int tracking;
        int vi;
        int parsedHarm;
        const char* tail;
    } cases[] = {{0, 0, 1, 1, 1, 0, "PLS\tTracking V"},
                 {0, -2, 2, 1, 2, 0, "M-L\tTracking I"},
                 {4, 0, 7, 0, 1, 4, " CW\tFixed"}};
    for (const auto& k : cases) {
        const std::string l = CStdCfgPage::formatComponentLine(13560000, k.harm, 2000000, k.order, "  1 MHz",
                                                               k.mode, k.tracking, k.vi);
        EXPECT_NE(std::string::npos, l.find(k.tail)) << l;
        const ComponentLine p = CStdCfgPage::parseComponentLine(l);
        EXPECT_EQ(k.parsedHarm, p.harmIndex) << l;
        EXPECT_EQ(k.order, p.imOrder) << l;
    }
    // Order -2 subtracts twice the partner's frequency: 13.56 - 2 x 2.00 = 9.56 MHz.
    EXPECT_EQ(9560000u, CStdCfgPage::parseComponentLine(
                            CStdCfgPage::formatComponentLine(13560000, 0, 2000000, -2, "", 0, 0, 0))
                            .component);
}

TEST_F(StdTrackingRules, ValidationCodesCountsMessagesAndHighlightedLines)
{
    const struct {
        const char* name;
        std::vector<StdFundamental> funds;
        int numStates;
        stdfreq::FreqLimits limits;
        int code;
        int tones;
        const char* messageStart;
        std::vector<int> highlighted;
    } cases[] = {
        {"valid", {fundamental(13560000, 0x06)}, 1, {}, 0, 3, "", {}},
        {"15 components of 12",
         {fundamental(2000000, 0x1E), fundamental(13560000, 0x1E), fundamental(27120000, 0x1E)},
         1,
         {},
         3,
         15,
         "The number of frequency components exceeds the Maximum of (12)",
         {}},
        {"fundamental outside the page's range",
         {fundamental(2000000, 0x02), fundamental(60000000, 0x02)},
         1,
         {300000, 50000000, 12, 6, 48},
         2,
         0,
         "At least one frequency is out-of-range",
         {2, 3}},
        {"harmonic outside",
         {fundamental(60000000, 0x04)},
         1,
         {300000, 150000000, 12, 6, 48},
         4,
         0,
         "At least one frequency is out-of-range",
         {1}},
        {"states beyond 48 with components beyond 12: the states message",
         {fundamental(2000000, 0x1E, 2), fundamental(13560000, 0x1E, 2), fundamental(27120000, 0x1E, 2)},
         4,
         {},
         7,
         60,
         "Max total states (32) was exceeded.",
         {}},
    };
    for (const auto& k : cases) {
        StdCfgObj cfg = configOf(k.funds);
        cfg.setNumStates(k.numStates);
        const stdfreq::Validation v = stdfreq::validate(cfg, stdfreq::componentLines(cfg), k.limits);
        EXPECT_EQ(k.code, v.code) << k.name;
        // The tone count is compared for these two codes only; for the others the column is not
        // checked.
        if (k.code == 0 || k.code == 3) {
            EXPECT_EQ(k.tones, v.tones) << k.name;
        }
        // A result of 0 means that the message begins with the expected text; what follows is not
        // compared.
        EXPECT_EQ(0u, v.message.find(k.messageStart)) << k.name << ": " << v.message;
        EXPECT_EQ(k.highlighted, v.highlighted) << k.name;
    }
}

TEST_F(StdTrackingRules, TooManyIntermodulationProductsUseTheirString)
{
    // Both b and c name position 1, so a is their partner. IMSel n stands for n orders, each with
    // a sum and a difference: 3 gives six products and 1 gives two, so 8 exceed the limit of 6.
    // Together with the three fundamentals that is 11 components, still within 12, so the intermod
    // rule is the one that answers.
    StdFundamental a = fundamental(13560000);
    StdFundamental b = fundamental(60000000);
    b.IMF2 = 1;
    b.IMSel = 3;
    StdFundamental c = fundamental(100000000);
    c.IMF2 = 1;
    c.IMSel = 1;
    StdCfgObj cfg = configOf({a, b, c});
    const stdfreq::Validation v = stdfreq::validate(cfg, stdfreq::componentLines(cfg), limits);
    EXPECT_EQ(5, v.code);
    EXPECT_EQ(8, v.imProducts);
    EXPECT_EQ("Max intermods (6) was exceeded. Please remove some intermods.", v.message);
}

TEST_F(StdTrackingRules, AddRefusesAFourthFundamentalAndUpdatesAnExistingOne)
{
    StdCfgObj cfg = configOf({fundamental(2000000), fundamental(13560000), fundamental(27120000)});
    stdfreq::AddRequest fourth;
    fourth.freq = 60000000;
    fourth.detFilter = 1;
    EXPECT_EQ(stdfreq::e_addTooMany, stdfreq::addFundamental(cfg, fourth, limits));
    EXPECT_EQ(0u,
              stdfreq::addRefusalText(stdfreq::e_addTooMany, limits).find("Up to 3 fundamental frequencies"));
    EXPECT_EQ(3, cfg.getNumFundamentals());

    // An update keeps the noise levels set in the tracking dialog.
    StdFundamental f;
    cfg.getFundamental(f, 1);
    f.vNoiseLevel = 4.0f;
    f.iNoiseLevel = 0.05f;
    cfg.setFundamental(f, 1);
    stdfreq::AddRequest update;
    // This frequency is already at index 1, so the request changes that record and is accepted
    // although all three places are taken.
    update.freq = 13560000;
    // Entry 0 is the second harmonic and ends up as bit 1 of HarmSel, hence 0x02 below.
    update.harmonics[0] = true;
    // The request names the partner by frequency; the record stores its position, and 2 MHz is the
    // first, hence IMF2 of 1.
    update.partnerFreq = 2000000;
    update.imSel = 2;
    update.detFilter = 2;
    ASSERT_EQ(stdfreq::e_addDone, stdfreq::addFundamental(cfg, update, limits));
    cfg.getFundamental(f, 1);
    EXPECT_EQ(3, cfg.getNumFundamentals());
    EXPECT_EQ(0x02, f.HarmSel);
    EXPECT_EQ(1, f.IMF2);
    EXPECT_EQ(2, f.IMSel);
    EXPECT_EQ(2, f.DetFilter);
    EXPECT_FLOAT_EQ(4.0f, f.vNoiseLevel);
    EXPECT_FLOAT_EQ(0.05f, f.iNoiseLevel);
}

TEST_F(StdTrackingRules, AddOfANewFundamentalBuildsItsRecord)
{
    StdCfgObj cfg;
    stdfreq::AddRequest low;
    low.freq = 400000;
    low.detFilter = 0;
    // Filter 0 is the 1 MHz one, too wide for a fundamental at 400 kHz. The refusal leaves the
    // configuration empty, and the same request passes with the 100 kHz filter.
    EXPECT_EQ(stdfreq::e_addFilterTooWide, stdfreq::addFundamental(cfg, low, limits));
    EXPECT_EQ(0, cfg.getNumFundamentals());
    low.detFilter = 1;
    ASSERT_EQ(stdfreq::e_addDone, stdfreq::addFundamental(cfg, low, limits));
    StdFundamental f;
    cfg.getFundamental(f, 0);
    EXPECT_EQ(400000u, f.Freq);
    // What follows are the values a new record gets when the request does not set them: continuous
    // mode, tracking on, the first V/I choice and noise levels of 2.5 and 0.03.
    EXPECT_EQ(0, f.MeasMode);
    EXPECT_EQ(1, f.TrackingMode);
    EXPECT_EQ(0, f.viTrackSel);
    EXPECT_EQ(400000u, f.StateFreq[3]);
    EXPECT_FLOAT_EQ(2.5f, f.vNoiseLevel);
    EXPECT_FLOAT_EQ(0.03f, f.iNoiseLevel);
    EXPECT_NE(std::string::npos, stdfreq::componentLines(cfg)[0].find("100 kHz"));

    stdfreq::AddRequest outside;
    // 1 MHz above the upper limit of 253 MHz.
    outside.freq = 254000000;
    EXPECT_EQ(stdfreq::e_addOutOfRange, stdfreq::addFundamental(cfg, outside, limits));
    EXPECT_EQ("The entered fundamental or its selected harmonic frequency is out-of-range.\nFundamental and "
              "harmonic frequencies must be between 300 kHz and 253 MHz.",
              stdfreq::addRefusalText(stdfreq::e_addOutOfRange, limits));
}

TEST_F(StdTrackingRules, RemovingAFundamentalKeepsTheOthersPartners)
{
    StdFundamental c = fundamental(27120000);
    // Points at position 2, the 13.56 MHz entry, which itself points at the 2 MHz one. Removing 2
    // MHz must therefore clear one link and renumber the other.
    c.IMF2 = 2;
    c.IMSel = 1;
    StdFundamental a = fundamental(2000000);
    StdFundamental b = fundamental(13560000, 0x02);
    b.IMF2 = 1;
    b.IMSel = 1;
    StdCfgObj cfg = configOf({a, b, c});
    const std::vector<std::string> lines = stdfreq::componentLines(cfg);
    stdfreq::removeLines(cfg, {lines[0]});
    ASSERT_EQ(2, cfg.getNumFundamentals());
    StdFundamental f;
    cfg.getFundamental(f, 0);
    EXPECT_EQ(13560000u, f.Freq);
    EXPECT_EQ(0, f.IMF2);  // its partner went
    cfg.getFundamental(f, 1);
    EXPECT_EQ(27120000u, f.Freq);
    EXPECT_EQ(1, f.IMF2);  // 13.56 MHz, now at position 1
    EXPECT_EQ(1, f.IMSel);

    // A harmonic line clears its bit, an intermodulation line all products of that fundamental.
    const std::vector<std::string> now = stdfreq::componentLines(cfg);
    ASSERT_EQ(5u, now.size());
    stdfreq::removeLines(cfg, {now[1], now[3]});
    cfg.getFundamental(f, 0);
    EXPECT_EQ(0, f.HarmSel);
    cfg.getFundamental(f, 1);
    EXPECT_EQ(0, f.IMF2);
    // Only the two fundamentals remain: removing one product took the other with it.
    EXPECT_EQ(2u, stdfreq::componentLines(cfg).size());
}

TEST_F(StdTrackingRules, IntermodChoicesAndHarmonicsFollowTheLimits)
{
    // The highest usable order is where the difference is still a valid frequency: 13.56 - 3 x 2 =
    // 7.56 MHz passes, so all three orders are offered.
    EXPECT_EQ(3, stdfreq::intermodChoices(13560000, 2000000, limits));
    EXPECT_EQ(2, stdfreq::intermodChoices(13560000, 6000000, limits));  // 13.56 - 18 MHz is below zero
    EXPECT_EQ(0, stdfreq::intermodChoices(13560000, 0, {20000000, 253000000, 12, 6, 48}));
    // The multiples of 60 MHz are 120, 180, 240 and 300; only the last is above 253 MHz.
    const std::vector<bool> at60 = {
        stdfreq::harmonicAllowed(60000000, 2, 253000000), stdfreq::harmonicAllowed(60000000, 3, 253000000),
        stdfreq::harmonicAllowed(60000000, 4, 253000000), stdfreq::harmonicAllowed(60000000, 5, 253000000)};
    EXPECT_EQ((std::vector<bool>{true, true, true, false}), at60);
    EXPECT_TRUE(stdfreq::harmonicAllowed(100000000, 2, 253000000));
    EXPECT_FALSE(stdfreq::harmonicAllowed(100000000, 3, 253000000));
}

TEST_F(StdTrackingRules, TimesReadWithTheirUnitAreTruncatedAfterRounding)
{
    // In floating point, 2.01 x 1000 lands just below 2010, so truncating at once would give 2009.
    // Rounding away that error first gives 2010, while a real fraction such as 10.6 us is still
    // cut to 10.
    EXPECT_EQ(2010, stdfreq::timeToUs(2.01, 1));
    EXPECT_EQ(10, stdfreq::timeToUs(10.6, 0));
    EXPECT_EQ(1234, stdfreq::timeToUs(1.234, 1));
    EXPECT_EQ(1000000, stdfreq::timeToUs(1, 2));
    // Starts at a value that is no unit, so the checks show that timeText writes it: 0 is
    // microseconds, 1 milliseconds and 2 seconds.
    int unit = -1;
    EXPECT_EQ("1.234", stdfreq::timeText(1234, unit));
    EXPECT_EQ(1, unit);
    EXPECT_EQ("999", stdfreq::timeText(999, unit));
    EXPECT_EQ(0, unit);
    EXPECT_EQ("1.5", stdfreq::timeText(1500000, unit));
    EXPECT_EQ(2, unit);
    const std::vector<std::string> delays = {stdfreq::timeTextWithUnit(2), stdfreq::timeTextWithUnit(16),
                                             stdfreq::timeTextWithUnit(131), stdfreq::timeTextWithUnit(1048)};
    EXPECT_EQ((std::vector<std::string>{"2 us", "16 us", "131 us", "1.048 ms"}), delays);
}

// One row of the states check. It holds only what varies; the loop below fills in the inputs that
// are the same for all rows.
struct StatesCase {
    const char* name;
    int numStates;
    double delay2;  // us
    double period;
    int periodUnit;
    double duration1;  // us
    int filter;
    bool ok;
    const char* messageStart;
};

TEST_F(StdTrackingRules, StatesCheck)
{
    // The rows come in pairs around a limit. Messages print whole microseconds, so the refused
    // period of 19.99 us appears as 20. A period of 1000.01 ms is 1000010 us, just past the
    // maximum of 1000000. The 1 kHz filter needs 1048 us, so a state of 1000 us is too short for
    // it.
    const StatesCase cases[] = {
        {"state 2 delay 114 us", 2, 114, 10000, 0, 100, 1, false,
         "State 2: Delay (114 usecs) is below the minimum state delay(115 usecs)."},
        {"state 2 delay 115 us", 2, 115, 10000, 0, 100, 1, true, ""},
        {"pulse period 20 us", 1, 0, 20, 0, 10, 0, true, ""},
        {"pulse period 19.99 us", 1, 0, 19.99, 0, 10, 0, false,
         "Pulse period( 20 usecs) is below the minimum pulse period(20 usecs)."},
        {"pulse period 1000 ms", 1, 0, 1000, 1, 10, 0, true, ""},
        {"pulse period 1000.01 ms", 1, 0, 1000.01, 1, 10, 0, false,
         "Pulse period(1000010 usecs) is greater the maximum pulse period(1000000 usecs)."},
        {"1 kHz filter, 1000 us state", 1, 0, 10000, 0, 1000, 3, false,
         "State 1: Duration (1000 usecs) is shorter than the selected filter delay (1048 usecs)."},
        {"1 kHz filter, inactive state of 1000 us", 1, 0, 10000, 0, 2000, 3, true, ""},
        {"states longer than the period", 2, 115, 200, 0, 100, 1, false,
         "Sum (215 usecs) of all active states(delay+duration) must not be greater than the pulse period (200 "
         "usecs)."},
    };
    for (const StatesCase& k : cases) {
        // Mode 2 makes the fundamental multi-level; without one, checkStates accepts the input and
        // checks nothing.
        StdCfgObj cfg = configOf({fundamental(13560000, 0, 2, k.filter)});
        stdfreq::StateInputs in;
        in.numStates = k.numStates;
        in.delay[0] = 10;
        in.duration[0] = k.duration1;
        in.delay[1] = k.delay2;
        in.duration[1] = 100;
        in.frames[0] = 3;
        // The third state is beyond numStates in each row. Its 1000 us would break the 1 kHz
        // filter rule if inactive states were checked.
        in.delay[2] = 1;  // inactive
        in.duration[2] = 1000;
        in.period = k.period;
        in.periodUnit = k.periodUnit;
        std::string message;
        EXPECT_EQ(k.ok, stdfreq::checkStates(cfg, in, message)) << k.name;
        EXPECT_EQ(0u, message.find(k.messageStart)) << k.name << ": " << message;
        if (k.ok) {
            EXPECT_EQ(k.numStates, cfg.getNumStates()) << k.name;
            EXPECT_EQ(3, cfg.getTrkStateNumFrames(0)) << k.name;
            constexpr int FILTER_DELAY_US[] = {2, 16, 131, 1048};  // 1 MHz, 100 kHz, 10 kHz, 1 kHz
            // The stored detection delay is the state's own delay plus the filter's: 10 + 16 = 26
            // us at 100 kHz, 10 + 1048 = 1058 us at 1 kHz.
            EXPECT_EQ(10 + FILTER_DELAY_US[k.filter], cfg.getDetStateDelay(0)) << k.name;
        }
    }
}

TEST_F(StdTrackingRules, WithoutAMultiLevelFundamentalTheStatesAreNeitherCheckedNorStored)
{
    StdCfgObj cfg = configOf({fundamental(13560000)});
    stdfreq::StateInputs in;  // all zero: every check would fail
    in.numStates = 3;
    std::string message;
    EXPECT_TRUE(stdfreq::checkStates(cfg, in, message));
    // Three states were requested, but the configuration keeps its initial one state and 10000 us
    // period.
    EXPECT_EQ(1, cfg.getNumStates());
    EXPECT_EQ(10000, cfg.getPulsePeriod());
    EXPECT_EQ(2u, stdfreq::minDisplayRate(cfg));
}

TEST_F(StdTrackingRules, MinimumDisplayRateOfMultiLevelStates)
{
    // The period of 10000 us is 10 ms, so the expected 20 ms equals two periods, for two states
    // with 1 and 0 frames set.
    StdCfgObj cfg = configOf({fundamental(13560000, 0, 2)});
    cfg.setNumStates(2);
    cfg.setTrkStateNumFrames(0, 1);
    cfg.setTrkStateNumFrames(1, 0);
    cfg.setPulsePeriod(10000);
    EXPECT_EQ(20u, stdfreq::minDisplayRate(cfg));
    EXPECT_EQ(
        "The minimum Multi-Level 'Display Data Rate' is 20 milliseconds.\nThe 'Display Data Rate' will be "
        "set to 20 millisenconds.",
        stdfreq::minRateText(20));
}

TEST_F(StdTrackingRules, StateFrequencyRangeIsComputedIn64BitsAndHeldWithinTheLimits)
{
    // The range is 5 percent either way at 13.56 MHz, which is 678 kHz, and 10 percent at 2 MHz.
    // For 250 MHz the upper end would be 262.5 MHz and is held at 253; for 300 kHz the lower end
    // would be 270 kHz and is held at 300. A product such as 250000000 x 105 no longer fits 32
    // bits, hence the wider arithmetic.
    const struct {
        uint32_t hz;
        uint32_t low;
        uint32_t high;
    } cases[] = {{13560000, 12882000, 14238000},
                 {2000000, 1800000, 2200000},
                 {250000000, 237500000, 253000000},
                 {300000, 300000, 330000}};
    for (const auto& k : cases) {
        uint32_t low = 0;
        uint32_t high = 0;
        stdfreq::stateFreqRange(k.hz, limits, low, high);
        EXPECT_EQ(k.low, low) << k.hz;
        EXPECT_EQ(k.high, high) << k.hz;
    }
    EXPECT_EQ("5", stdfreq::toleranceText(13560000));
    EXPECT_EQ("10", stdfreq::toleranceText(2000000));
}

TEST_F(StdTrackingRules, ClassWideFundamentalsOutsideTheirThreeSlotsAreIgnored)
{
    // The frequencies belong to the class, not to a page, so this value stays set after the test
    // ends.
    CStdCfgPage::setFundamentalFreq(1, 27120000);
    // Valid slots are 0 to 2. Writes on either side are dropped, and reads there give 0.
    CStdCfgPage::setFundamentalFreq(-1, 1);
    CStdCfgPage::setFundamentalFreq(3, 1);
    EXPECT_EQ(27120000u, CStdCfgPage::getFundamentalFreq(1));
    EXPECT_EQ(0u, CStdCfgPage::getFundamentalFreq(-1));
    EXPECT_EQ(0u, CStdCfgPage::getFundamentalFreq(3));
}

TEST_F(StdTrackingRules, ReceiverLimitsAreHeldWithinThePagesBand)
{
    // A receiver that can do more than the page is cut back to the page's band and component
    // count.
    ReceiverLimits r;
    r.minFreq = 100000;
    r.maxFreq = 400000000;
    r.maxFreqComponents = 20;
    const stdfreq::FreqLimits l = stdfreq::limitsFrom(r);
    EXPECT_EQ(300000u, l.minHz);
    EXPECT_EQ(253000000u, l.maxHz);
    EXPECT_EQ(12, l.maxComponents);
    // A receiver that can do less sets the limits itself, at both ends and for the count.
    r.minFreq = 1000000;
    r.maxFreq = 100000000;
    r.maxFreqComponents = 8;
    const stdfreq::FreqLimits m = stdfreq::limitsFrom(r);
    EXPECT_EQ(1000000u, m.minHz);
    EXPECT_EQ(100000000u, m.maxHz);
    EXPECT_EQ(8, m.maxComponents);
}

TEST_F(StdTrackingRules, AutoSaveSpaceIsCountedIn64Bits)
{
    // The results match 100 bytes per record with one fundamental and 164 with three, divided by
    // 1048576 and rounded down, plus one megabyte for the remainder. So 10485760 records need 1000
    // + 1 MB. The last case is 328000000000 bytes, far beyond 32 bits, and comes to 312806 MB.
    EXPECT_EQ(1u, stdfreq::requiredSpaceMB(1000, 1));
    EXPECT_EQ(1001u, stdfreq::requiredSpaceMB(10485760, 1));
    EXPECT_EQ(2000000000ull * 164 / 1048576 + 1, stdfreq::requiredSpaceMB(2000000000, 3));
}

struct RecordCase {
    const char* name;
    StdTrackingInputs in;
    bool ok;
    const char* messageStart;
};

TEST(StdTrackingRecord, CheckRefusesWhatIsOutOfRange)
{
    auto inputs = [](double v, double i, double sync, int unit, int mode, std::string f1) {
        StdTrackingInputs in;
        in.vNoise = v;
        in.iNoise = i;
        in.syncDelay = sync;
        in.syncUnit = unit;
        in.measMode = mode;
        in.trackingMode = 1;
        in.viTrackSel = 2;
        in.stateFreqText[0] = f1;
        // 99 MHz is outside the range of the record below. Only the multi-level row refuses it;
        // the others pass or fail without looking at the second state.
        in.stateFreqText[1] = "99";
        return in;
    };
    // Messages round to two decimals, so the refused 5.001 volts reads as 5.00 and 14.239 MHz as
    // 14.24, the same as the limit beside it. The accepted rows sit exactly on the limits: 5.0 V,
    // 0.1 A, 500 ms, and both ends of the frequency range.
    const RecordCase cases[] = {
        {"limits accepted", inputs(5.0, 0.1, 500, 1, 0, "12.882"), true, ""},
        {"voltage noise 5.001", inputs(5.001, 0.1, 0, 0, 0, "13.56"), false,
         "Error: Voltage noise level(5.00 volts) must be less or equal to 5.00 volts."},
        {"current noise 0.101", inputs(1, 0.101, 0, 0, 0, "13.56"), false,
         "Error: Current noise level (0.10 amps) must be less or equal to 0.10 amps."},
        {"sync delay 500.01 ms", inputs(1, 0.01, 500.01, 1, 0, "13.56"), false,
         "Error: the Pulse sync delay must be less or equal to (500000) microSeconds."},
        {"highest state frequency", inputs(1, 0.01, 0, 0, 0, "14.238"), true, ""},
        {"fixed frequency above the range", inputs(1, 0.01, 0, 0, 0, "14.239"), false,
         "Error: Fixed 1 frequency (14.24 MHz) range must be (12.88 - 14.24 MHz)."},
        {"multi-level state 2 outside", inputs(1, 0.01, 0, 0, 2, "13.56"), false,
         "Error: State Fixed 2 frequency (99.00 MHz) range must be (12.88 - 14.24 MHz)."},
    };
    for (const RecordCase& k : cases) {
        // A new record for each row, since an accepted check writes its inputs into it. The range
        // is 5 percent around 13.56 MHz.
        StdTrackingRec rec;
        rec.freq = 13560000;
        rec.minFreq = 12882000;
        rec.maxFreq = 14238000;
        rec.numStates = 2;
        std::string message;
        EXPECT_EQ(k.ok, CStdTrackingConfigDlg::checkRecord(rec, k.in, message) != FALSE) << k.name;
        EXPECT_EQ(0u, message.find(k.messageStart)) << k.name << ": " << message;
        if (k.ok) {
            EXPECT_EQ(2, rec.viTrackSel) << k.name;
            // The delay is stored in microseconds whatever unit was entered: 500 in unit 1 becomes
            // 500000.
            EXPECT_EQ(stdfreq::timeToUs(k.in.syncDelay, k.in.syncUnit), rec.syncDelay) << k.name;
        }
    }
}

TEST(DeembedConversions, LineImpedanceVelocityAndLoss)
{
    // The expected figures fit a velocity of 3e10: 50 / 3e10 is 1.666667e-9 and 1 / (50 x 3e10) is
    // 0.666667e-12, so inductance comes out in nano and capacitance in pico units.
    const double u = deembed::velocityFromVp(1.0);
    EXPECT_NEAR(1.666667, deembed::lFromZ0(50, u), 1e-6);
    EXPECT_NEAR(0.666667, deembed::cFromZ0(50, u), 1e-6);
    EXPECT_NEAR(50.0, deembed::z0FromLC(deembed::lFromZ0(50, u), deembed::cFromZ0(50, u)), 1e-9);
    // 0.1 x 50 x 0.2302 = 1.151. The tolerance of 1e-12 ties the conversion to the factor 0.2302;
    // a more exact 0.230259 would fail here.
    EXPECT_NEAR(1.151, deembed::convertLoss(0.1, deembed::e_lossDb, deembed::e_lossOhms, 50), 1e-12);
    EXPECT_NEAR(0.1, deembed::convertLoss(1.151, deembed::e_lossOhms, deembed::e_lossDb, 50), 1e-12);
    // Ohms to nepers divides by twice the impedance: 1 / (2 x 50) = 0.01.
    EXPECT_NEAR(0.01, deembed::convertLoss(1, deembed::e_lossOhms, deembed::e_lossNepers, 50), 1e-12);
    EXPECT_NEAR(1.0, deembed::convertLoss(0.01, deembed::e_lossNepers, deembed::e_lossOhms, 50), 1e-12);
    EXPECT_NEAR(0.5, deembed::vpFromEr(4), 1e-12);
    EXPECT_NEAR(4.0, deembed::erFromVp(0.5), 1e-12);
}

TEST(DeembedConversions, ZeroAndNegativeDivisorsGiveZeroNeverInfinity)
{
    // Besides plain zeros, the list has negative inputs, whose square root would not be a number,
    // and 1e-200, which is not zero itself but whose square underflows to zero. A check of the
    // argument alone would miss that last one.
    const double values[] = {deembed::vpFromEr(0),
                             deembed::vpFromEr(-1),
                             deembed::erFromVp(0),
                             deembed::z0FromLC(1, 0),
                             deembed::z0FromLC(-1, 1),
                             deembed::lFromZ0(50, 0),
                             deembed::cFromZ0(0, 3e10),
                             deembed::cFromZ0(50, 0),
                             deembed::convertLoss(1, deembed::e_lossOhms, deembed::e_lossDb, 0),
                             deembed::convertLoss(1, deembed::e_lossOhms, deembed::e_lossNepers, 0),
                             deembed::erFromVp(1e-200)};
    for (double v : values) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_EQ(0.0, v);
    }
}

}  // namespace
