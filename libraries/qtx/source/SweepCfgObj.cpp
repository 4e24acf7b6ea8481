/*
 * Holds the settings of a frequency sweep, moves them to and from a fixed-size packet and a
 * property bag, and works out how many points and segments the sweep has. Packets, bags and
 * setAttr clamp the frequencies on their way in, while the single setters store what they are
 * given. getNumSweepPts is the base of the segment methods, which pass its result to the free
 * functions that hold the arithmetic. Those functions touch no object state. The static stored
 * functions read a bag directly, with no object and no clamping.
 */
#include "qtx/source/SweepCfgObj.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "common/util/Properties.h"
#include "marncomm/source/MCWireCursor.h"
#include "qtx/source/QTXProperties.h"

// Packet form, 28 bytes, big-endian:
//
//   offset  size  field
//   0       4     start (Hz)
//   4       4     stop (Hz)
//   8       4     step (Hz)
//   12      4     resolution (Hz)
//   16      1     isCont
//   17      3     fmt[0], fmt[1], fmt[2]
//   20      2     stepMode
//   22      4     numPts
//   26      2     detFilter

namespace {

const char KEY_START[] = "Sweep.Freq.Start";
const char KEY_STOP[] = "Sweep.Freq.Stop";
const char KEY_STEP[] = "Sweep.Freq.Step";
const char KEY_RESOLUTION[] = "Sweep.Resolution";
const char KEY_FMT[] = "Sweep.Fmt";
const char KEY_ISCONT[] = "Sweep.IsCont";
const char KEY_STEPMODE[] = "Sweep.StepMode";
const char KEY_NUMPTS[] = "Sweep.NumPts";
const char KEY_DETFILTER[] = "Sweep.detFilter";

// The defaults are kept as text because they go into a property bag as they stand; setDefaults
// parses the same strings for the object, so one edit changes both.
const char DEF_START[] = "1000000";
const char DEF_STOP[] = "100000000";
const char DEF_STEP[] = "100000";
const char DEF_RESOLUTION[] = "100000";
const char* const DEF_FMT[3] = {"0", "1", "4"};
// A bag filled with the defaults repeats the sweep, a freshly built object does not.
const char* const DEF_ISCONT = QTXProperties::TRUE_TEXT;
const char DEF_STEPMODE[] = "0";
// Agrees with the default frequencies: (100000000 - 1000000) / 100000 + 1 = 991. Change it
// together with them.
const char DEF_NUMPTS[] = "991";
const char DEF_DETFILTER[] = "0";

// "Sweep.Fmt1" to "Sweep.Fmt3".
struct FmtKey {
    char text[24];
    // The text lives inside the object, so FmtKey(i).text is valid only until the end of the full
    // expression that creates the temporary; don't keep the pointer.
    explicit FmtKey(int i) { std::snprintf(text, sizeof text, "%s%d", KEY_FMT, i + 1); }
};

uint32_t textToU32(Properties* p_props, const char* key, const char* def)
{
    // A negative number wraps here, -1 becoming 4294967295; clampSigned casts it back, so it ends
    // at the lower bound.
    return static_cast<uint32_t>(QTXProperties::strToInt(p_props->getProperty(key, def)));
}

void putInt(Properties* p_props, const char* key, uint32_t value)
{
    // Values above 2147483647 are written as negative numbers, 4294967295 as -1, and the cast in
    // textToU32 restores them when the bag is read.
    p_props->setProperty(key, QTXProperties::intToStr(static_cast<int32_t>(value)).c_str(), true);
}

// Compares as signed numbers, so a value with the top bit set counts as negative: 3000000000 comes
// out as lo, not as hi. Both bounds must themselves fit in an int32_t.
uint32_t clampSigned(uint32_t value, int32_t lo, int32_t hi)
{
    int32_t v = static_cast<int32_t>(value);
    if (v < lo) {
        v = lo;
    }
    if (v > hi) {
        v = hi;
    }
    return static_cast<uint32_t>(v);
}

}  // namespace

uint32_t clampSweepFreq(uint32_t f)
{
    return clampSigned(f, static_cast<int32_t>(SWEEP_MIN_FREQ), static_cast<int32_t>(SWEEP_MAX_FREQ));
}

uint32_t clampSweepStep(uint32_t f)
{
    return clampSigned(f, static_cast<int32_t>(SWEEP_MIN_STEP), static_cast<int32_t>(SWEEP_MAX_STEP));
}

bool isValidFreq(uint32_t f)
{
    return f >= SWEEP_MIN_FREQ && f <= SWEEP_MAX_FREQ;
}

uint32_t calcNumPts(uint32_t start, uint32_t stop, uint32_t step)
{
    // Tested before the subtraction and division below: a zero step would divide by zero, and a
    // stop below start would wrap to a huge unsigned span.
    if (step == 0 || stop < start) {
        return 0;
    }
    // The start counts as a point, hence the + 1. From 1000000 to 1250000 in steps of 100000 there
    // are 250000 / 100000 + 1 = 3 points, the last at 1200000; stop is reached only when the span
    // is a multiple of the step.
    return (stop - start) / step + 1;
}

uint32_t calcStepFreq(uint32_t start, uint32_t stop, int n)
{
    if (n <= 1 || stop < start) {
        return 0;
    }
    // n points have n - 1 gaps: 991 points from 1000000 to 100000000 give 99000000 / 990 = 100000.
    // The division rounds down, so the last point can fall short of stop.
    return (stop - start) / static_cast<uint32_t>(n - 1);
}

// Counts full segments and adds one for a remainder of two or more points. A single leftover point
// gets no segment: SWEEP_SEGMENT_POINTS + 1 points make one segment, and a sweep of one point
// makes none.
int calcNumSegments(uint32_t n)
{
    // Signed 64-bit, because points - 1 must be -1 for an empty sweep; in unsigned arithmetic it
    // would wrap and yield one segment.
    const int64_t points = n;
    const int64_t q = points / SWEEP_SEGMENT_POINTS;
    return static_cast<int>(SWEEP_SEGMENT_POINTS * q < points - 1 ? q + 1 : q);
}

uint32_t calcMeasuredPts(uint32_t n)
{
    // Leaves out the lone point that calcNumSegments drops, so 2 x SWEEP_SEGMENT_POINTS + 1 points
    // give 2 x SWEEP_SEGMENT_POINTS. The minimum keeps a partly filled last segment from counting
    // as full.
    return static_cast<uint32_t>(
        std::min<int64_t>(n, static_cast<int64_t>(calcNumSegments(n)) * SWEEP_SEGMENT_POINTS));
}

uint32_t calcCenterFreq(uint32_t start, uint32_t step, int n)
{
    // n / 2 rounds down: 5 points give the third one, the true middle, and 4 points also give the
    // third, the upper of the two middle ones.
    return start + step * static_cast<uint32_t>(n / 2);
}

// Undoes calcCenterFreq for the same step and n: center 1000, step 100 and n 5 give 1000 - 2 x 100
// = 800. It works in double so that a start below zero shows up as negative instead of wrapping.
uint32_t calcStartFreq(uint32_t center, uint32_t step, int n)
{
    const double f =
        static_cast<double>(center) - static_cast<double>(n / 2) * static_cast<double>(step) + 0.5;
    if (!(f > 0.0)) {
        return 0;
    }
    // A negative n puts the start above the center, where it can exceed 32 bits; converting such a
    // double to uint32_t would be undefined, so it is capped first.
    if (f >= 4294967295.0) {
        return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(f);
}

uint32_t calcMidFreq(uint32_t a, uint32_t b)
{
    const uint32_t lo = a < b ? a : b;
    const uint32_t hi = a < b ? b : a;
    // Adding half the gap to the lower value avoids the overflow of a + b: 3000000000 and
    // 4000000000 give 3500000000, though their sum does not fit in 32 bits. An odd gap rounds
    // down.
    return lo + ((hi - lo) >> 1);
}

SweepCfgObj::SweepCfgObj()
{
    setDefaults();
}

SweepCfgObj::SweepCfgObj(const SweepCfgAttr& attr)
{
    // Going through setAttr means a new object starts with clamped frequencies, whatever the
    // caller passes.
    setAttr(attr);
}

SweepCfgObj::SweepCfgObj(const SweepCfgObj& other) : QTXConfigObj()
{
    *this = other;
}

SweepCfgObj::~SweepCfgObj() = default;

int SweepCfgObj::serialize(uint8_t* buf, int max)
{
    if (buf == nullptr || max < PACKET_SIZE) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    // The order of the writes is the packet layout, so a change here needs the same change in
    // deserialize. Values go out as stored, without clamping.
    MCWireWriter w(buf, max);
    w.u32(attr_.start);
    w.u32(attr_.stop);
    w.u32(attr_.step);
    w.u32(attr_.resolution);
    w.u8(attr_.isCont);
    w.bytes(attr_.fmt, 3);
    w.u16(attr_.stepMode);
    w.u32(attr_.numPts);
    w.u16(attr_.detFilter);
    return w.ok() ? w.written() : 0;
}

int SweepCfgObj::deserialize(const uint8_t* buf, int len)
{
    if (buf == nullptr || len < PACKET_SIZE) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    MCWireReader r(buf, len);
    // Read into a local first, so a failed read leaves the current settings untouched.
    SweepCfgAttr in;
    r.u32(in.start);
    r.u32(in.stop);
    r.u32(in.step);
    r.u32(in.resolution);
    r.u8(in.isCont);
    r.bytes(in.fmt, 3);
    r.u16(in.stepMode);
    r.u32(in.numPts);
    r.u16(in.detFilter);
    if (!r.ok()) {
        return 0;
    }
    // Only the four frequencies are adjusted. The other fields are stored as read, whereas setAttr
    // also cuts isCont and stepMode down to one bit.
    in.start = clampSweepFreq(in.start);
    in.stop = clampSweepFreq(in.stop);
    in.step = clampSweepStep(in.step);
    // The resolution takes the frequency bounds, not the step bounds: the receiver expects it so.
    in.resolution = clampSweepFreq(in.resolution);
    attr_ = in;
    return r.consumed();
}

int SweepCfgObj::size()
{
    return PACKET_SIZE;
}

void SweepCfgObj::setDefaults()
{
    CriticalSectionGuard guard(lock_);
    attr_ = SweepCfgAttr{};
    attr_.start = static_cast<uint32_t>(QTXProperties::strToInt(DEF_START));
    attr_.stop = static_cast<uint32_t>(QTXProperties::strToInt(DEF_STOP));
    attr_.step = static_cast<uint32_t>(QTXProperties::strToInt(DEF_STEP));
    attr_.resolution = static_cast<uint32_t>(QTXProperties::strToInt(DEF_RESOLUTION));
    for (int i = 0; i < 3; ++i) {
        attr_.fmt[i] = static_cast<uint8_t>(QTXProperties::strToInt(DEF_FMT[i]));
    }
    attr_.isCont = 0;
    attr_.stepMode = static_cast<uint16_t>(QTXProperties::strToInt(DEF_STEPMODE));
    attr_.numPts = static_cast<uint32_t>(QTXProperties::strToInt(DEF_NUMPTS));
    attr_.detFilter = static_cast<uint16_t>(QTXProperties::strToInt(DEF_DETFILTER));
}

bool SweepCfgObj::isValid()
{
    CriticalSectionGuard guard(lock_);
    return true;
}

void SweepCfgObj::copy(const MCObject& other)
{
    if (const auto* p_other = dynamic_cast<const SweepCfgObj*>(&other)) {
        *this = *p_other;
    }
}

bool SweepCfgObj::equals(const MCObject& other)
{
    if (&other == this) {
        return true;
    }
    const auto* p_other = dynamic_cast<const SweepCfgObj*>(&other);
    if (p_other == nullptr) {
        return false;
    }
    CriticalSectionGuard guard(lock_);
    const SweepCfgAttr& a = attr_;
    const SweepCfgAttr& b = p_other->attr_;
    return a.start == b.start && a.stop == b.stop && a.step == b.step && a.resolution == b.resolution &&
           a.isCont == b.isCont && a.stepMode == b.stepMode && a.numPts == b.numPts &&
           a.detFilter == b.detFilter && a.fmt[0] == b.fmt[0] && a.fmt[1] == b.fmt[1] && a.fmt[2] == b.fmt[2];
}

// Writes the default texts, not this object's settings, and leaves the object unchanged; toProps
// is the call that saves the current values.
void SweepCfgObj::setDefaultProps(Properties* p_props)
{
    assert(p_props != 0);
    CriticalSectionGuard guard(lock_);
    p_props->setProperty(KEY_START, DEF_START);
    p_props->setProperty(KEY_STOP, DEF_STOP);
    p_props->setProperty(KEY_STEP, DEF_STEP);
    p_props->setProperty(KEY_RESOLUTION, DEF_RESOLUTION);
    for (int i = 0; i < 3; ++i) {
        p_props->setProperty(FmtKey(i).text, DEF_FMT[i]);
    }
    p_props->setProperty(KEY_ISCONT, DEF_ISCONT);
    p_props->setProperty(KEY_STEPMODE, DEF_STEPMODE);
    p_props->setProperty(KEY_NUMPTS, DEF_NUMPTS);
    p_props->setProperty(KEY_DETFILTER, DEF_DETFILTER);
}

void SweepCfgObj::toProps(Properties* p_props)
{
    assert(p_props != 0);
    CriticalSectionGuard guard(lock_);
    putInt(p_props, KEY_START, attr_.start);
    putInt(p_props, KEY_STOP, attr_.stop);
    putInt(p_props, KEY_STEP, attr_.step);
    putInt(p_props, KEY_RESOLUTION, attr_.resolution);
    for (int i = 0; i < 3; ++i) {
        putInt(p_props, FmtKey(i).text, attr_.fmt[i]);
    }
    // Any non-zero isCont is written as true, so fromProps gives back 1 even where the flag held
    // another value.
    p_props->setProperty(KEY_ISCONT, QTXProperties::boolToStr(attr_.isCont != 0).c_str(), true);
    putInt(p_props, KEY_STEPMODE, attr_.stepMode);
    putInt(p_props, KEY_NUMPTS, attr_.numPts);
    putInt(p_props, KEY_DETFILTER, attr_.detFilter);
}

// Each key missing from the bag falls back to its default text, so a partly filled bag overwrites
// every setting and keeps none of the object's old ones.
void SweepCfgObj::fromProps(Properties* p_props)
{
    assert(p_props != 0);
    CriticalSectionGuard guard(lock_);
    attr_.start = clampSweepFreq(textToU32(p_props, KEY_START, DEF_START));
    attr_.stop = clampSweepFreq(textToU32(p_props, KEY_STOP, DEF_STOP));
    attr_.step = clampSweepStep(textToU32(p_props, KEY_STEP, DEF_STEP));
    // Frequency bounds for the resolution, as in the packet form.
    attr_.resolution = clampSweepFreq(textToU32(p_props, KEY_RESOLUTION, DEF_RESOLUTION));
    for (int i = 0; i < 3; ++i) {
        attr_.fmt[i] = static_cast<uint8_t>(textToU32(p_props, FmtKey(i).text, DEF_FMT[i]));
    }
    attr_.isCont = QTXProperties::strToBool(p_props->getProperty(KEY_ISCONT, DEF_ISCONT)) ? 1 : 0;
    attr_.stepMode = static_cast<uint16_t>(textToU32(p_props, KEY_STEPMODE, DEF_STEPMODE));
    attr_.numPts = static_cast<uint16_t>(textToU32(p_props, KEY_NUMPTS, DEF_NUMPTS));
    attr_.detFilter = static_cast<uint16_t>(textToU32(p_props, KEY_DETFILTER, DEF_DETFILTER));
}

uint32_t SweepCfgObj::storedNumPts(Properties* p_props)
{
    assert(p_props != 0);
    return textToU32(p_props, KEY_NUMPTS, DEF_NUMPTS);
}

uint32_t SweepCfgObj::storedLinearPts(Properties* p_props)
{
    assert(p_props != 0);
    // Uses the frequencies as they stand in the bag, without the clamping of fromProps. A bag with
    // none of the three keys gives 991 points from the defaults.
    return calcNumPts(textToU32(p_props, KEY_START, DEF_START), textToU32(p_props, KEY_STOP, DEF_STOP),
                      textToU32(p_props, KEY_STEP, DEF_STEP));
}

// Shows the bag's frequencies unclamped, so they can differ from what an object holds after
// fromProps on the same bag: a start below SWEEP_MIN_FREQ stays as written here but is raised
// there.
SweepCfgAttr SweepCfgObj::storedAttr(Properties* p_props)
{
    assert(p_props != 0);
    SweepCfgAttr attr{};
    attr.start = textToU32(p_props, KEY_START, DEF_START);
    attr.stop = textToU32(p_props, KEY_STOP, DEF_STOP);
    attr.step = textToU32(p_props, KEY_STEP, DEF_STEP);
    attr.resolution = textToU32(p_props, KEY_RESOLUTION, DEF_RESOLUTION);
    for (int i = 0; i < 3; ++i) {
        attr.fmt[i] = static_cast<uint8_t>(textToU32(p_props, FmtKey(i).text, DEF_FMT[i]));
    }
    attr.isCont = QTXProperties::strToBool(p_props->getProperty(KEY_ISCONT, DEF_ISCONT)) ? 1 : 0;
    attr.stepMode = static_cast<uint16_t>(textToU32(p_props, KEY_STEPMODE, DEF_STEPMODE));
    attr.numPts = textToU32(p_props, KEY_NUMPTS, DEF_NUMPTS);
    attr.detFilter = static_cast<uint16_t>(textToU32(p_props, KEY_DETFILTER, DEF_DETFILTER));
    return attr;
}

SweepCfgObj& SweepCfgObj::operator=(const SweepCfgObj& other)
{
    if (&other != this) {
        // setAttr clamps, so a copy of an object whose setters stored a frequency outside the
        // bounds holds the clamped value and does not equal the original.
        setAttr(other.attr_);
    }
    return *this;
}

void SweepCfgObj::getAttr(SweepCfgAttr& out)
{
    // One lock covers the whole copy. Reading start, stop and step through their separate getters
    // could mix two settings if another thread changes them in between.
    CriticalSectionGuard guard(lock_);
    out = attr_;
}

void SweepCfgObj::setAttr(const SweepCfgAttr& attr)
{
    CriticalSectionGuard guard(lock_);
    SweepCfgAttr in{};
    in.start = clampSweepFreq(attr.start);
    in.stop = clampSweepFreq(attr.stop);
    in.step = clampSweepStep(attr.step);
    in.resolution = clampSweepFreq(attr.resolution);
    in.fmt[0] = attr.fmt[0];
    in.fmt[1] = attr.fmt[1];
    in.fmt[2] = attr.fmt[2];
    // Only the lowest bit is kept, here and for stepMode: 3 becomes 1 and 2 becomes 0.
    in.isCont = attr.isCont & 0x01;
    in.stepMode = attr.stepMode & 0x01;
    in.numPts = attr.numPts;
    in.detFilter = attr.detFilter;
    attr_ = in;
}

uint32_t SweepCfgObj::getStartFreq()
{
    CriticalSectionGuard guard(lock_);
    return attr_.start;
}

uint32_t SweepCfgObj::getStopFreq()
{
    CriticalSectionGuard guard(lock_);
    return attr_.stop;
}

uint32_t SweepCfgObj::getStepFreq()
{
    CriticalSectionGuard guard(lock_);
    return attr_.step;
}

uint32_t SweepCfgObj::getResolution()
{
    CriticalSectionGuard guard(lock_);
    return attr_.resolution;
}

// Stored without clamping or a check against the stop. While the start lies above the stop, a
// linear sweep has 0 points, which matters when both are changed one after the other.
void SweepCfgObj::setStartFreq(uint32_t f)
{
    CriticalSectionGuard guard(lock_);
    attr_.start = f;
}

void SweepCfgObj::setStopFreq(uint32_t f)
{
    CriticalSectionGuard guard(lock_);
    attr_.stop = f;
}

// A step of 0 is accepted too; a linear sweep then reports 0 points and 0 segments until a real
// step is set.
void SweepCfgObj::setStepFreq(uint32_t f)
{
    CriticalSectionGuard guard(lock_);
    attr_.step = f;
}

void SweepCfgObj::setResolution(uint32_t f)
{
    CriticalSectionGuard guard(lock_);
    attr_.resolution = f;
}

uint16_t SweepCfgObj::getStepMode()
{
    CriticalSectionGuard guard(lock_);
    return attr_.stepMode;
}

// Any mode other than e_qtxStepModeLinear makes getNumSweepPts return the stored numPts instead of
// a count worked out from the frequencies.
void SweepCfgObj::setStepMode(uint16_t mode)
{
    CriticalSectionGuard guard(lock_);
    attr_.stepMode = mode;
}

uint32_t SweepCfgObj::getNumPts()
{
    CriticalSectionGuard guard(lock_);
    return attr_.numPts;
}

// Has no effect on getNumSweepPts while the mode is linear. The parameter is 16 bits wide although
// the field holds 32, so a count above 65535 has to come in through setAttr or a packet.
void SweepCfgObj::setNumPts(uint16_t n)
{
    CriticalSectionGuard guard(lock_);
    attr_.numPts = n;
}

uint16_t SweepCfgObj::getDetFilter()
{
    CriticalSectionGuard guard(lock_);
    return attr_.detFilter;
}

void SweepCfgObj::setDetFilter(uint8_t index)
{
    CriticalSectionGuard guard(lock_);
    attr_.detFilter = index;
}

void SweepCfgObj::setCont(uint8_t cont)
{
    CriticalSectionGuard guard(lock_);
    attr_.isCont = cont;
}

uint8_t SweepCfgObj::getFmt(int i)
{
    CriticalSectionGuard guard(lock_);
    // An index outside 0 to 2 gives 0, which a caller cannot tell from a stored code of 0.
    return i >= 0 && i < 3 ? attr_.fmt[i] : 0;
}

void SweepCfgObj::setFmt(int i, uint8_t code)
{
    CriticalSectionGuard guard(lock_);
    // A bad index or a code above SWEEP_MAX_FMT_CODE is dropped without notice and the old code
    // stays.
    if (i >= 0 && i < 3 && code <= SWEEP_MAX_FMT_CODE) {
        attr_.fmt[i] = code;
    }
}

uint32_t SweepCfgObj::getNumSweepPts()
{
    CriticalSectionGuard guard(lock_);
    if (attr_.stepMode != e_qtxStepModeLinear) {
        return attr_.numPts;
    }
    // Worked out anew on each call, so a changed start, stop or step counts at once and numPts may
    // disagree with it.
    return calcNumPts(attr_.start, attr_.stop, attr_.step);
}

int SweepCfgObj::getNumSegments()
{
    CriticalSectionGuard guard(lock_);
    // getNumSweepPts takes lock_ a second time, so the lock has to be re-entrant.
    return calcNumSegments(getNumSweepPts());
}

uint32_t SweepCfgObj::getNumMeasuredPts()
{
    CriticalSectionGuard guard(lock_);
    return calcMeasuredPts(getNumSweepPts());
}

int SweepCfgObj::getSegmentSize()
{
    // The full segment length even when the last segment is shorter; getSegmentAttr gives that
    // one's real end. A sweep of one point reports this size too, although getNumSegments is 0 for
    // it.
    return getNumSweepPts() == 0 ? 0 : SWEEP_SEGMENT_POINTS;
}

void SweepCfgObj::getSegmentAttr(int i, SweepCfgAttr& out)
{
    CriticalSectionGuard guard(lock_);
    const SweepCfgAttr& cfg = attr_;
    // The segment bounds below are start plus a multiple of step, which describes only a linear
    // sweep. Builds with NDEBUG skip this check, so the caller has to ensure the mode.
    assert(cfg.stepMode == e_qtxStepModeLinear);
    // Copied before the index check, so an index outside the segments returns the whole sweep.
    // numPts also stays that of the whole sweep; calcNumPts on the new start, stop and step gives
    // the segment's own count.
    out = cfg;
    if (i < 0 || i >= getNumSegments()) {
        return;
    }
    const int64_t n = getNumSweepPts();
    const int64_t first = static_cast<int64_t>(SWEEP_SEGMENT_POINTS) * i;
    // Full length for each segment but possibly the last, which takes what is left. A lone
    // leftover point lies beyond the last segment and is not added to it.
    const int64_t count = n - first < SWEEP_SEGMENT_POINTS ? n - first : SWEEP_SEGMENT_POINTS;
    out.start = cfg.start + static_cast<uint32_t>(first) * cfg.step;
    // stop is the segment's last point, not the start of the next segment: 3 points from 1000000
    // in steps of 100000 end at 1200000, and the next segment begins one step later.
    out.stop = count <= 0 ? out.start : out.start + static_cast<uint32_t>(count - 1) * cfg.step;
}
