#include "qtx2gui/source/regopts/ConfigRecord.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/util/Properties.h"
#include "qtx/source/ArcCfgObj.h"
#include "qtx/source/AvgExObj.h"
#include "qtx/source/QTXProperties.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/source/regopts/ArcRules.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/StoredValues.h"
#include "qtx2gui/source/regopts/TrackingRules.h"

namespace {
// The tracking configuration: what the frequency selection page, the per-fundamental dialog, the
// averaging and de-embedding pages offer, and for a value none of them edits what the receiver takes.
const ValueRange FUNDS{"Frequency Selection", "number of fundamentals", 0, StdCfgAttr::MAX_FUNDAMENTALS,
                       betweenWarning};
const ValueRange FREQ{"Frequency Selection", "frequency in Hz", 0, 253000000, betweenWarning};
// The intermodulation partner: the number of another fundamental (1 to 3), 0 for none.
const ValueRange IM_PARTNER{"Frequency Selection", "intermodulation partner fundamental", 0,
                            StdCfgObj::MAX_IMF2, betweenWarning};
const ValueRange IM_SEL{"Frequency Selection", "intermodulation selection", 0, StdCfgObj::MAX_IM_SEL,
                        betweenWarning};
const ValueRange DET_FILTER{"Tracking", "detection filter", 0, 3, betweenWarning};
const RealRange V_NOISE{"Std Tracking Mode", "voltage noise level in V", 0, TRACKING_MAX_V_NOISE,
                        betweenWarning};
const RealRange I_NOISE{"Std Tracking Mode", "current noise level in A", 0, TRACKING_MAX_I_NOISE,
                        betweenWarning};
const ValueRange TRACK_SEL{"Tracking", "tracking source", 0, 2, betweenWarning};
const ValueRange MEAS_MODE{"Tracking", "measurement mode", 0, 2, betweenWarning};
const ValueRange TRACKING_MODE{"Tracking", "tracking mode", 0, 1, betweenWarning};
const ValueRange SYNC_DELAY{"Std Tracking Mode", "pulse sync delay in us", 0, TRACKING_MAX_SYNC_DELAY_US,
                            betweenWarning};
const ValueRange DEEMBED_OPTS{"De-embedding", "de-embedding options", 0, 255, betweenWarning};
const RealRange LOSS{"De-embedding", "segment loss", -REAL_NO_MAX, REAL_NO_MAX, betweenWarning};
const ValueRange STATES{"Frequency Selection", "number of states", 1, StdCfgAttr::MAX_STATES, betweenWarning};
const ValueRange TIME{"Frequency Selection", "state time in us", 0, PULSE_MAX_PERIOD_US, betweenWarning};
const ValueRange FRAMES{"Frequency Selection", "number of frames of a state", 0, STATE_MAX_FRAMES,
                        betweenWarning};
const ValueRange FLAG{"Tracking", "tracking data via RS232", 0, 1, betweenWarning};
const ValueRange TONE_GROUP{"Frequency Selection", "fundamental group", 0, STD_NUM_TONE_GROUPS - 1,
                            betweenWarning};

// The items of a "HarmSel" list that the configuration reads (at most the count before the brace, at most
// five), each as stored: the configuration keeps two characters of each and takes an index above 4 as 4.
std::vector<std::string> harmonicItems(const std::string& text)
{
    constexpr int MAX_ITEMS = 5;
    constexpr int WIDTH = 32;
    char slots[MAX_ITEMS][WIDTH] = {};
    const int count = QTXProperties::strToList(text.c_str(), &slots[0][0], MAX_ITEMS, WIDTH);
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i)
        items.emplace_back(slots[i]);
    return items;
}

// The harmonics a selection measures as the page lists them: the fundamental (H1) always, then each one
// selected ("H1, H2, H5").
std::string harmonicNames(uint16_t harmSel)
{
    std::string names = "H1";
    for (int h = 1; h <= STD_MAX_HARMONIC_INDEX; ++h)
        if ((harmSel & (1u << h)) != 0)
            names += ", H" + std::to_string(h + 1);
    return names;
}
}  // namespace

Properties* ConfigRecord::readBag(const char* section)
{
    clearOutOfRange();
    getProperties()->clear();
    loadProperties(section);
    // Every number to the widest range its page or the receiver takes; the loads below hold the values whose
    // ranges are narrower or depend on one another.
    holdBagRanges(*getProperties());
    return getProperties();
}

template <class Cfg>
void ConfigRecord::noteTaken(Cfg& cfg)
{
    Properties after;
    cfg.toProps(&after);
    noteTakenFrom(after);
}

int64_t ConfigRecord::storedInt(const char* key, int64_t value)
{
    const std::string text = getProperties()->getProperty(key, "").c_str();
    return text.empty() ? value : std::strtoll(text.c_str(), nullptr, 10);
}

void ConfigRecord::load(AvgExObj& cfg)
{
    cfg.fromProps(readBag(AVG_EX_SECTION));
    if (cfg.getMode() == AVG_MODE_FIXED)
        cfg.setWinSize(static_cast<int32_t>(
            holdInRange("AvgEx.WinSize", storedInt("AvgEx.WinSize", cfg.getWinSize()), AVG_FIXED_WINDOW)));
    noteTaken(cfg);
}

void ConfigRecord::load(ArcCfgObj& cfg)
{
    using namespace arcpage;
    cfg.fromProps(readBag(ARC_CFG_SECTION));
    if (!cfg.isEnabled()) {
        noteTaken(cfg);
        return;
    }
    const int64_t period = holdInRange("Arc.PeakSample", storedInt("Arc.PeakSample", cfg.getPeakSample()),
                                       periodRange(cfg.getRefFreqIndex()));
    cfg.setPeakSample(static_cast<int32_t>(period));
    cfg.setWindow(static_cast<int32_t>(
        holdInRange("Arc.Window", storedInt("Arc.Window", cfg.getWindow()), windowRange(period))));
    cfg.setMinADCLevel(static_cast<float>(
        holdInRange("Arc.MinADCLevel", static_cast<double>(cfg.getMinADCLevel()), MIN_ADC_LEVEL)));
    noteTaken(cfg);
}

void ConfigRecord::load(StdCfgObj& cfg)
{
    // The segment count is held as stored (the configuration would take a count beyond its 10 silently, and
    // one beyond the int range as it wraps), and the configuration reads the count held.
    Properties* p_bag = readBag(STD_CFG_SECTION);
    constexpr const char* COUNT_KEY = "Deembed.Segment.NumberOf";
    const int64_t count = holdInRange(COUNT_KEY, storedInt(COUNT_KEY, 0), DEEMBED_USER_SEGMENTS);
    if (!getOutOfRange().empty())
        p_bag->setProperty(COUNT_KEY, std::to_string(count).c_str(), true);
    holdFundamentals(*p_bag);
    cfg.fromProps(p_bag);
    // The receiver measures at the free-run options' display data rate (held to their page's range): the rate
    // the scanner polls at and the Free Run page shows, which the tracking sheet's apply copies here. A copy
    // stored apart from it (a setup edited by hand) never runs.
    cfg.setDataUpdateRate(FreeRunOpts().getDisplayDataRate());
    // The configuration would take a code beyond 7 as 7 silently.
    constexpr const char* WINDOW_KEY = "StdCfg.AvgWindow";
    cfg.setAvgWindow(static_cast<int>(
        holdInRange(WINDOW_KEY, storedInt(WINDOW_KEY, cfg.getAvgWindow()), AVG_MOVING_WINDOW)));
    // What the receiver is sent: a pulse sync delay within a pulse period, a detection filter its list offers.
    cfg.setPulseSyncDelay(static_cast<int32_t>(holdInRange(
        "StdCfg.PulseSyncDelay", storedInt("StdCfg.PulseSyncDelay", cfg.getPulseSyncDelay()), SYNC_DELAY)));
    for (int i = 0; i < cfg.getNumFundamentals(); ++i) {
        StdFundamental fund;
        cfg.getFundamental(fund, i);
        const std::string key = "StdCfg.Fund" + std::to_string(i + 1) + ".DetFilter";
        fund.DetFilter = static_cast<decltype(fund.DetFilter)>(
            holdInRange(key.c_str(), storedInt(key.c_str(), fund.DetFilter), DET_FILTER));
        cfg.setFundamental(fund, i);
    }
    for (int i = 0; i < cfg.getNumDeembedSegs(); ++i) {
        StdDeembedSeg seg;
        cfg.getDeembedSeg(seg, i);
        const std::string key = "Deembed.Segment" + std::to_string(i + 1);
        const struct {
            float* value;
            const char* suffix;
            const RealRange& range;
        } values[] = {
            {&seg.Len, ".Len", DEEMBED_LENGTH}, {&seg.Z0, ".Z0", DEEMBED_Z0}, {&seg.Vp, ".Vp", DEEMBED_VP}};
        for (const auto& v : values)
            *v.value = static_cast<float>(
                holdInRange((key + v.suffix).c_str(), static_cast<double>(*v.value), v.range));
        cfg.setDeembedSeg(seg, i);
    }
    noteTaken(cfg);
}

void ConfigRecord::holdFundamentals(Properties& bag)
{
    const int funds = static_cast<int>(
        FUNDS.nearest(storedInt("StdCfg.Fund.NumberOf", 0)));  // held to its range by readBag
    // A partner names one of the fundamentals; one beyond them is no partner, rather than another one.
    const ValueRange partner{IM_PARTNER.page, IM_PARTNER.what, 0, funds, betweenWarning};
    for (int n = 1; n <= funds; ++n) {
        const std::string prefix = "StdCfg.Fund" + std::to_string(n);
        const std::string imKey = prefix + ".IMF2";
        const OutOfRange* p_noted = findOutOfRange(imKey.c_str());
        const int64_t imf2 =
            p_noted != nullptr && !p_noted->word ? p_noted->stored : storedInt(imKey.c_str(), 0);
        if (!partner.holds(imf2)) {
            takeOutside(imKey.c_str(), imf2, partner, 0);
            bag.setProperty(imKey.c_str(), "0", true);
        }
        // A harmonic the page does not offer is left out: the others are measured, and no other one is.
        const std::string harmKey = prefix + ".HarmSel";
        const std::string text = bag.getProperty(harmKey.c_str(), "").c_str();
        if (text.empty())
            continue;
        const ValueRange& range = HARMONIC_INDEX[n - 1];
        uint16_t harmSel = 0;
        // The first item the page does not offer (an index outside, or no number) is what the notice names.
        std::optional<std::string> word;
        std::optional<int64_t> outside;
        for (const std::string& item : harmonicItems(text)) {
            const std::optional<int64_t> index = storedWholeOf(item);
            if (index && range.holds(*index))
                harmSel = static_cast<uint16_t>(harmSel | (1u << *index));
            else if (!word && !outside && index)
                outside = index;
            else if (!word && !outside)
                word = item;
        }
        if (outside)
            takeOutside(harmKey.c_str(), *outside, range, range.nearest(*outside));
        else if (word)
            noteWordOutOfRange(harmKey.c_str(), range, *word, {});
        else
            continue;
        const std::string held = StdCfgObj::harmSelToStr(harmSel).c_str();
        OutOfRange* p_found = findOutOfRange(harmKey.c_str());
        p_found->takenText = held;
        p_found->usedInstead = "the selection " + harmonicNames(harmSel);
        storeHeldAs(harmKey.c_str(), held);
        bag.setProperty(harmKey.c_str(), held.c_str(), true);
    }
}

StoredSection ConfigRecord::storedValues(const char* section)
{
    const std::string name = section;
    if (name == AVG_EX_SECTION) {
        // The window of either mode; the fixed one's page range is checked by the load.
        static const ValueRange MODE{"Averaging", "averaging mode", 0, 1, betweenWarning};
        static const ValueRange WINDOW{"Averaging", "window size", 0, 65535, betweenWarning};
        return {AVG_EX_SECTION,
                true,
                {},
                {flagValue("AvgEx.IsEnabled", "Averaging", "extended averaging"),
                 wholeValue("AvgEx.Mode", MODE), wholeValue("AvgEx.WinSize", WINDOW)}};
    }
    if (name == ARC_CFG_SECTION) {
        // With detection on, the load checks the period, the length and the level against the page's rules,
        // which depend on one another; these are the widest the page allows.
        using namespace arcpage;
        static const ValueRange FLAGS{"Transient Detection", "transient detection flags", 0, 255,
                                      betweenWarning};
        static const ValueRange REF{"Transient Detection", "lowest frequency", 0, NUM_REF_FREQS - 1,
                                    betweenWarning};
        // With detection off the page stores both times as entered (up to 9999.99 ms), held to its int fields.
        static const ValueRange PERIOD{"Transient Detection", "sample period in ns", 0, MAX_STORED_TIME_NS,
                                       betweenWarning};
        static const ValueRange WINDOW{"Transient Detection", "arc length in ns", 0, MAX_STORED_TIME_NS,
                                       betweenWarning};
        static const RealRange DELAY{"Transient Detection", "trigger delay", 0, REAL_NO_MAX, betweenWarning};
        static const RealRange LEVEL{"Transient Detection", "minimum ADC level in percent", 0, 100,
                                     betweenWarning};
        // The page's four choices (1, 2, 3 and 6 dB), as the receiver takes them.
        static const ValueRange POWER{"Transient Detection", "power threshold", 0,
                                      ArcCfgObj::MAX_PWR_THRESHOLD, betweenWarning};
        static const ValueRange FLAG{"Transient Detection", "switch", 0, 1, betweenWarning};
        return {ARC_CFG_SECTION,
                true,
                {},
                {wholeValue("Arc.IsEnabled", FLAGS), wholeValue("Arc.RefFreqIndex", REF),
                 wholeValue("Arc.PeakSample", PERIOD), wholeValue("Arc.Window", WINDOW),
                 realValue("Arc.TrigDelay", DELAY), realValue("Arc.MinADCLevel", LEVEL),
                 wholeValue("Arc.PwrThreshold", POWER), wholeValue("Arc.AttenArcIgnore", FLAG),
                 wholeValue("Arc.ArcMsgViaRS232Enabled", FLAG), textValue("Arc.BaseDir"),
                 textValue("Arc.BaseDirPath"), wholeValue("Arc.SaveDataEn", FLAG),
                 wholeValue("Arc.PopUpWindowEn", FLAG)}};
    }
    return {STD_CFG_SECTION,
            true,
            {},
            {wholeValue("StdCfg.Fund.NumberOf", FUNDS), wholeValue("StdCfg.Fund#.Freq", FREQ),
             // A list of harmonic indexes, each checked by the load (HARMONIC_INDEX).
             textValue("StdCfg.Fund#.HarmSel"), wholeValue("StdCfg.Fund#.IMF2", IM_PARTNER),
             wholeValue("StdCfg.Fund#.IMSel", IM_SEL), wholeValue("StdCfg.Fund#.DetFilter", DET_FILTER),
             realValue("StdCfg.Fund#.vNoiseLevel", V_NOISE), realValue("StdCfg.Fund#.iNoiseLevel", I_NOISE),
             wholeValue("StdCfg.Fund#.viTrackSel", TRACK_SEL), wholeValue("StdCfg.Fund#.MeasMode", MEAS_MODE),
             wholeValue("StdCfg.Fund#.TrackingMode", TRACKING_MODE),
             wholeValue("StdCfg.Fund#.S#.StateFreq", FREQ), wholeValue("StdCfg.PulseSyncDelay", SYNC_DELAY),
             wholeValue("StdCfg.DataUpdateRate", FREE_RUN_DISPLAY_RATE),
             wholeValue("StdCfg.AvgWindow", AVG_MOVING_WINDOW),
             wholeValue("Threshold.AvgChangePerc", AVG_CHANGE_THRESHOLD),
             wholeValue("Deembed.Opts", DEEMBED_OPTS),
             wholeValue("Deembed.Segment.NumberOf", DEEMBED_USER_SEGMENTS),
             realValue("Deembed.Segment#.Loss", LOSS), realValue("Deembed.Segment#.Resv", LOSS),
             realValue("Deembed.Segment#.Len", DEEMBED_LENGTH), realValue("Deembed.Segment#.Z0", DEEMBED_Z0),
             realValue("Deembed.Segment#.Vp", DEEMBED_VP), wholeValue("StdCfg.States.NumberOf", STATES),
             wholeValue("StdCfg.States.PulsePeriod", TIME), wholeValue("StdCfg.States#.TrkStateDelay", TIME),
             wholeValue("StdCfg.States#.TrkStateDur", TIME),
             wholeValue("StdCfg.States#.TrkStateNumFrames", FRAMES),
             wholeValue("StdCfg.States#.DetStateDelay", TIME), wholeValue("StdCfg.States#.DetStateDur", TIME),
             wholeValue("StdCfg.trkDataViaRS232En", FLAG), wholeValue("StdCfg.ToneGroupNum", TONE_GROUP)}};
}
