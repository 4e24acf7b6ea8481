// The property form of StdCfgObj.

#include <cassert>
#include <string>

#include "common/util/Properties.h"
#include "qtx/source/QTXProperties.h"
#include "qtx/source/StdCfgObj.h"

namespace {

// The three property methods share these key texts: setDefaultProps enters them, toProps writes
// them and fromProps looks them up. If one text changes, properties stored under the old key count
// as missing, and fromProps then takes its default without any error.
constexpr const char KEY_NUM_FUNDS[] = "StdCfg.Fund.NumberOf";
constexpr const char KEY_PULSE_SYNC_DELAY[] = "StdCfg.PulseSyncDelay";
constexpr const char KEY_DATA_UPDATE_RATE[] = "StdCfg.DataUpdateRate";
constexpr const char KEY_AVG_WINDOW[] = "StdCfg.AvgWindow";
constexpr const char KEY_AVG_CHANGE_PERC[] = "Threshold.AvgChangePerc";
constexpr const char KEY_DEEMBED_OPTS[] = "Deembed.Opts";
constexpr const char KEY_NUM_SEGS[] = "Deembed.Segment.NumberOf";
constexpr const char KEY_NUM_STATES[] = "StdCfg.States.NumberOf";
constexpr const char KEY_PULSE_PERIOD[] = "StdCfg.States.PulsePeriod";
constexpr const char KEY_RS232[] = "StdCfg.trkDataViaRS232En";
constexpr const char KEY_TONE_GROUP[] = "StdCfg.ToneGroupNum";

// An item number follows the prefix directly, with no dot between. Numbers in keys start at 1
// while the arrays start at 0, so the loops below run n or s from 1 and index with n - 1 or s - 1.
constexpr const char FUND_PREFIX[] = "StdCfg.Fund";
constexpr const char STATE_PREFIX[] = "StdCfg.States";
constexpr const char SEG_SECTION[] = "Deembed";
constexpr const char SEG_ITEM[] = "Segment";

// The default is kept as text because that is how properties hold it. fromProps spells out the
// same texts again as its own fallbacks, so a default changed here has to be changed there too, or
// a missing key would read differently from a defaulted one.
struct KeyDefault {
    const char* key;
    const char* text;
};

// The top-level keys in the order setDefaultProps enters them.
constexpr KeyDefault TOP_LEVEL_DEFAULTS[] = {
    {KEY_NUM_FUNDS, "0"},  {KEY_PULSE_SYNC_DELAY, "1000"}, {KEY_DATA_UPDATE_RATE, "2"},
    {KEY_AVG_WINDOW, "0"}, {KEY_AVG_CHANGE_PERC, "20"},    {KEY_DEEMBED_OPTS, "0"},
    {KEY_NUM_SEGS, "0"},   {KEY_NUM_STATES, "1"},          {KEY_PULSE_PERIOD, "10000"},
    {KEY_RS232, "0"},      {KEY_TONE_GROUP, "0"},
};

// "%s%d%s": "StdCfg.Fund" 2 ".Freq" gives "StdCfg.Fund2.Freq".
std::string itemKey(const char* prefix, int index, const char* suffix)
{
    // The pointer from c_str() belongs to a temporary String that lives until the end of the full
    // expression. The std::string has copied the characters by then, so the returned key owns its
    // text.
    return std::string(prefix) + QTXProperties::intToStr(index).c_str() + suffix;
}

// "%s%d.S%d%s": "StdCfg.Fund" 1, 3 ".StateFreq" gives "StdCfg.Fund1.S3.StateFreq".
std::string stateItemKey(const char* prefix, int index, int state, const char* suffix)
{
    return std::string(prefix) + QTXProperties::intToStr(index).c_str() + ".S" +
           QTXProperties::intToStr(state).c_str() + suffix;
}

// "%s.%s%d%s": "Deembed" "Segment" 4 ".Len" gives "Deembed.Segment4.Len".
std::string sectionItemKey(const char* section, const char* item, int index, const char* suffix)
{
    return std::string(section) + "." + item + QTXProperties::intToStr(index).c_str() + suffix;
}

// The delay texts of state s (from 1) when reading: 1000, 3000, 5000, 7000.
String stateDelayDefault(int s)
{
    // Tracking and detection delays share this one series, and both setDefaultProps and fromProps
    // take it from here, so the two cannot drift apart.
    return QTXProperties::intToStr(1000 + 2000 * (s - 1));
}

// Both ends are inclusive. Callers clamp the 32-bit value before narrowing it: a count of 256
// becomes the maximum, whereas narrowing to uint8_t first would turn it into 0.
int clampInt(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// Formats values for toProps. Each write ends in text(), so the key conversion and the third
// setProperty argument are settled in one place. The Properties pointer is borrowed and must
// outlive the writer.
class PropWriter {
public:
    explicit PropWriter(Properties* p_props) : p_props_(p_props) {}
    void text(const std::string& key, const String& value)
    {
        p_props_->setProperty(String(key.c_str()), value, true);
    }
    void integer(const std::string& key, int32_t value) { text(key, QTXProperties::intToStr(value)); }
    void floating(const std::string& key, double value) { text(key, QTXProperties::doubleToStr(value)); }

private:
    Properties* p_props_;
};

// Counterpart of PropWriter for fromProps. Defaults are passed as text and go through the same
// parsing as stored values, so a missing key and a key holding the default text give the same
// result.
class PropReader {
public:
    explicit PropReader(Properties* p_props) : p_props_(p_props) {}
    // The form with a default never throws for a missing key.
    String text(const std::string& key, const String& dflt)
    {
        String out;
        p_props_->getProperty(out, key.c_str(), dflt.c_str());
        return out;
    }
    int32_t integer(const std::string& key, const String& dflt)
    {
        return QTXProperties::strToInt(text(key, dflt));
    }
    float floating(const std::string& key, const String& dflt)
    {
        return static_cast<float>(QTXProperties::strToDouble(text(key, dflt)));
    }

private:
    Properties* p_props_;
};

}  // namespace

// Collects the set bits in ascending order, one digit per slot, and lets listToStr join them. Mask
// 0x13 has bits 0, 1 and 4, so the slots hold "0", "1" and "4" and count is 3. Bits 5 and above
// are dropped.
String StdCfgObj::harmSelToStr(uint16_t harmSel)
{
    constexpr int WIDTH = 3;
    // The zero fill terminates each one-digit string, since the loop stores only the first
    // character of a slot. The slots lie back to back, which is why the first address and WIDTH
    // are enough to describe the list.
    char slots[5][WIDTH] = {};
    int count = 0;
    for (int b = 0; b <= 4; ++b) {
        if ((harmSel & (1u << b)) != 0) {
            slots[count][0] = static_cast<char>('0' + b);
            ++count;
        }
    }
    return QTXProperties::listToStr(&slots[0][0], count, WIDTH);
}

// Reverses harmSelToStr, with the bits ORed together so that order and repeated indexes do not
// matter. An entry list of 1 and 7 gives bits 1 and 4, mask 0x12.
uint16_t StdCfgObj::strToHarmSel(const char* text)
{
    constexpr int WIDTH = 3;
    char slots[5][WIDTH] = {};
    const int count = QTXProperties::strToList(text, &slots[0][0], 5, WIDTH);
    uint16_t mask = 0;
    for (int i = 0; i < count; ++i) {
        // Masking to 8 bits keeps the shift count from being negative: -1 becomes 255 and is then
        // limited to 4, while 256 wraps to 0.
        int bit = QTXProperties::strToInt(slots[i]) & 0xFF;
        bit = bit > 4 ? 4 : bit;
        mask = static_cast<uint16_t>(mask | (1u << bit));
    }
    return mask;
}

// Uses none of the object's settings, so the entered texts are the same whatever it currently
// holds. No numbered fundamental or segment keys are entered, because both counts default to 0;
// fromProps has its own defaults for them should a count be raised.
void StdCfgObj::setDefaultProps(Properties* p_props)
{
    assert(p_props != 0);
    CriticalSectionGuard guard(lock_);
    for (const KeyDefault& kd : TOP_LEVEL_DEFAULTS) {
        p_props->setProperty(kd.key, kd.text);
    }
    // The numbered state keys with the texts fromProps falls back to.
    for (int s = 1; s <= MAX_STATES; ++s) {
        p_props->setProperty(itemKey(STATE_PREFIX, s, ".TrkStateDelay").c_str(),
                             stateDelayDefault(s).c_str());
        p_props->setProperty(itemKey(STATE_PREFIX, s, ".TrkStateDur").c_str(), "1000");
        p_props->setProperty(itemKey(STATE_PREFIX, s, ".TrkStateNumFrames").c_str(), "0");
        p_props->setProperty(itemKey(STATE_PREFIX, s, ".DetStateDelay").c_str(),
                             stateDelayDefault(s).c_str());
        p_props->setProperty(itemKey(STATE_PREFIX, s, ".DetStateDur").c_str(), "1000");
    }
}

// Writes the whole record under one hold of the lock, so the properties show a single consistent
// state. Numbered keys above the current count are neither written nor removed; ones left from an
// earlier, larger configuration are ignored by fromProps, which stops at the stored count.
void StdCfgObj::toProps(Properties* p_props)
{
    assert(p_props != 0);
    CriticalSectionGuard guard(lock_);
    PropWriter w(p_props);

    w.integer(KEY_NUM_FUNDS, attr_.NumFundamentals);
    // The second bound protects the array: attr() hands out the record in place, so the count may
    // have been set without the clamping of setNumFundamentals.
    for (int n = 1; n <= attr_.NumFundamentals && n <= MAX_FUNDAMENTALS; ++n) {
        const StdFundamental& f = attr_.Fundamentals[n - 1];
        // Frequencies travel as "%d" of their 32-bit pattern; reading takes the low 32 bits back.
        w.integer(itemKey(FUND_PREFIX, n, ".Freq"), static_cast<int32_t>(f.Freq));
        w.text(itemKey(FUND_PREFIX, n, ".HarmSel"), harmSelToStr(f.HarmSel));
        w.integer(itemKey(FUND_PREFIX, n, ".IMF2"), f.IMF2);
        w.integer(itemKey(FUND_PREFIX, n, ".IMSel"), f.IMSel);
        w.integer(itemKey(FUND_PREFIX, n, ".DetFilter"), f.DetFilter);
        w.floating(itemKey(FUND_PREFIX, n, ".vNoiseLevel"), f.vNoiseLevel);
        w.floating(itemKey(FUND_PREFIX, n, ".iNoiseLevel"), f.iNoiseLevel);
        w.integer(itemKey(FUND_PREFIX, n, ".viTrackSel"), f.viTrackSel);
        w.integer(itemKey(FUND_PREFIX, n, ".MeasMode"), f.MeasMode);
        w.integer(itemKey(FUND_PREFIX, n, ".TrackingMode"), f.TrackingMode);
        // All four state frequencies are written whatever NumStates says, so values of states not
        // in use survive a round trip.
        for (int s = 1; s <= MAX_STATES; ++s) {
            w.integer(stateItemKey(FUND_PREFIX, n, s, ".StateFreq"),
                      static_cast<int32_t>(f.StateFreq[s - 1]));
        }
    }

    w.integer(KEY_PULSE_SYNC_DELAY, attr_.PulseSyncDelay);
    w.integer(KEY_DATA_UPDATE_RATE, attr_.DataUpdateRate);
    w.integer(KEY_AVG_WINDOW, attr_.AvgWindow);
    w.integer(KEY_AVG_CHANGE_PERC, attr_.AvgChangePerc);
    // The option byte travels whole as a decimal number: enable (0x01) and direction (0x80) both
    // set give 129.
    w.integer(KEY_DEEMBED_OPTS, attr_.DeembedOpts);
    w.integer(KEY_NUM_SEGS, attr_.NumDeembedSegs);
    for (int n = 1; n <= attr_.NumDeembedSegs && n <= MAX_DEEMBED_SEGS; ++n) {
        const StdDeembedSeg& seg = attr_.DeembedSegs[n - 1];
        w.floating(sectionItemKey(SEG_SECTION, SEG_ITEM, n, ".Loss"), seg.Loss);
        w.floating(sectionItemKey(SEG_SECTION, SEG_ITEM, n, ".Resv"), seg.Resv);
        w.floating(sectionItemKey(SEG_SECTION, SEG_ITEM, n, ".Len"), seg.Len);
        w.floating(sectionItemKey(SEG_SECTION, SEG_ITEM, n, ".Z0"), seg.Z0);
        w.floating(sectionItemKey(SEG_SECTION, SEG_ITEM, n, ".Vp"), seg.Vp);
    }

    w.integer(KEY_NUM_STATES, attr_.NumStates);
    w.integer(KEY_PULSE_PERIOD, attr_.PulsePeriod);
    // NumStates does not limit this loop either; fromProps likewise reads all four states.
    for (int s = 1; s <= MAX_STATES; ++s) {
        w.integer(itemKey(STATE_PREFIX, s, ".TrkStateDelay"), attr_.TrkStateDelay[s - 1]);
        w.integer(itemKey(STATE_PREFIX, s, ".TrkStateDur"), attr_.TrkStateDur[s - 1]);
        w.integer(itemKey(STATE_PREFIX, s, ".TrkStateNumFrames"), attr_.TrkStateNumFrames[s - 1]);
        w.integer(itemKey(STATE_PREFIX, s, ".DetStateDelay"), attr_.DetStateDelay[s - 1]);
        w.integer(itemKey(STATE_PREFIX, s, ".DetStateDur"), attr_.DetStateDur[s - 1]);
    }

    w.integer(KEY_RS232, attr_.trkDataViaRS232En);
    w.integer(KEY_TONE_GROUP, attr_.ToneGroupNum);
}

// Overwrites the record in place without clearing it first. Fundamentals and segments above the
// new count keep their former contents: going from three fundamentals to one leaves the second and
// third records as they were, and raising the count later brings them back into view.
void StdCfgObj::fromProps(Properties* p_props)
{
    assert(p_props != 0);
    CriticalSectionGuard guard(lock_);
    PropReader r(p_props);

    // The count has to be read before the loop it bounds. Being clamped to 3 here, it needs no
    // second array check, unlike in toProps.
    attr_.NumFundamentals =
        static_cast<uint8_t>(clampInt(r.integer(KEY_NUM_FUNDS, "0"), 0, MAX_FUNDAMENTALS));
    for (int n = 1; n <= attr_.NumFundamentals; ++n) {
        StdFundamental& f = attr_.Fundamentals[n - 1];
        // The cast undoes the signed form used by toProps: 3000000000 Hz is stored as -1294967296
        // and becomes 3000000000 again.
        f.Freq = static_cast<uint32_t>(r.integer(itemKey(FUND_PREFIX, n, ".Freq"), "0"));
        // The fallback list holds the single index 0, which gives mask 0x01.
        f.HarmSel = strToHarmSel(r.text(itemKey(FUND_PREFIX, n, ".HarmSel"), "1{0}").c_str());
        f.IMF2 = static_cast<uint8_t>(r.integer(itemKey(FUND_PREFIX, n, ".IMF2"), "0"));
        f.IMSel =
            static_cast<uint8_t>(clampInt(r.integer(itemKey(FUND_PREFIX, n, ".IMSel"), "0"), 0, MAX_IM_SEL));
        f.DetFilter = r.integer(itemKey(FUND_PREFIX, n, ".DetFilter"), "1");
        f.vNoiseLevel = r.floating(itemKey(FUND_PREFIX, n, ".vNoiseLevel"), "2.5");
        f.iNoiseLevel = r.floating(itemKey(FUND_PREFIX, n, ".iNoiseLevel"), "0.030");
        f.viTrackSel = r.integer(itemKey(FUND_PREFIX, n, ".viTrackSel"), "1");
        // An out-of-range mode moves to the nearest limit and not to the default: a MeasMode of 7
        // becomes 2, a negative one 0.
        f.MeasMode = clampInt(r.integer(itemKey(FUND_PREFIX, n, ".MeasMode"), "0"), 0, 2);
        f.TrackingMode = clampInt(r.integer(itemKey(FUND_PREFIX, n, ".TrackingMode"), "1"), 0, 1);
        for (int s = 1; s <= MAX_STATES; ++s) {
            f.StateFreq[s - 1] =
                static_cast<uint32_t>(r.integer(stateItemKey(FUND_PREFIX, n, s, ".StateFreq"), "0"));
        }
    }

    attr_.PulseSyncDelay = r.integer(KEY_PULSE_SYNC_DELAY, "1000");
    attr_.DataUpdateRate = r.integer(KEY_DATA_UPDATE_RATE, "2");
    // This is a code and not a sample count; getAvgWindowSize turns the top code 7 into 128.
    attr_.AvgWindow = static_cast<uint8_t>(clampInt(r.integer(KEY_AVG_WINDOW, "0"), 0, MAX_AVG_WINDOW));
    attr_.AvgChangePerc = static_cast<uint16_t>(r.integer(KEY_AVG_CHANGE_PERC, "20"));
    attr_.DeembedOpts = static_cast<uint8_t>(r.integer(KEY_DEEMBED_OPTS, "0"));
    attr_.NumDeembedSegs = static_cast<uint8_t>(clampInt(r.integer(KEY_NUM_SEGS, "0"), 0, MAX_DEEMBED_SEGS));
    for (int n = 1; n <= attr_.NumDeembedSegs; ++n) {
        StdDeembedSeg& seg = attr_.DeembedSegs[n - 1];
        seg.Loss = r.floating(sectionItemKey(SEG_SECTION, SEG_ITEM, n, ".Loss"), "0");
        seg.Resv = r.floating(sectionItemKey(SEG_SECTION, SEG_ITEM, n, ".Resv"), "0");
        seg.Len = r.floating(sectionItemKey(SEG_SECTION, SEG_ITEM, n, ".Len"), "0");
        // Z0 and Vp fall back to nonzero values, unlike the other three. A segment that is counted
        // but has no keys of its own reads as Loss 0, Len 0, Z0 50 and Vp 1.
        seg.Z0 = r.floating(sectionItemKey(SEG_SECTION, SEG_ITEM, n, ".Z0"), "50");
        seg.Vp = r.floating(sectionItemKey(SEG_SECTION, SEG_ITEM, n, ".Vp"), "1");
    }

    // A stored 0 is accepted and kept; only a missing key gives 1.
    attr_.NumStates = static_cast<uint8_t>(clampInt(r.integer(KEY_NUM_STATES, "1"), 0, MAX_STATES));
    attr_.PulsePeriod = r.integer(KEY_PULSE_PERIOD, "10000");
    for (int s = 1; s <= MAX_STATES; ++s) {
        attr_.TrkStateDelay[s - 1] =
            r.integer(itemKey(STATE_PREFIX, s, ".TrkStateDelay"), stateDelayDefault(s));
        attr_.TrkStateDur[s - 1] = r.integer(itemKey(STATE_PREFIX, s, ".TrkStateDur"), "1000");
        attr_.TrkStateNumFrames[s - 1] = r.integer(itemKey(STATE_PREFIX, s, ".TrkStateNumFrames"), "0");
        attr_.DetStateDelay[s - 1] =
            r.integer(itemKey(STATE_PREFIX, s, ".DetStateDelay"), stateDelayDefault(s));
        attr_.DetStateDur[s - 1] = r.integer(itemKey(STATE_PREFIX, s, ".DetStateDur"), "1000");
    }

    attr_.trkDataViaRS232En = r.integer(KEY_RS232, "0");
    attr_.ToneGroupNum = r.integer(KEY_TONE_GROUP, "0");
}
