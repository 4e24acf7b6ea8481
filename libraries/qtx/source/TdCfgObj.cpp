/*
 * Holds the time-domain capture settings as one record behind a lock and moves that record between
 * a 46-byte packet, a property bag and a plain attribute struct. Whole records are limited as they
 * enter through deserialize, fromProps or setAttr, while most single-field setters store what they
 * get. The point count is derived from the time scale by setTimeScale, serialize and deserialize,
 * but taken as given, within its limits, by setNumPts, setAttr and fromProps. There is storage for
 * a single fundamental, and a count tells whether it is in use. The lock must be re-entrant,
 * because getAttr and setAttr call methods that take it again.
 */
#include "qtx/source/TdCfgObj.h"

#include <cassert>
#include <cmath>
#include <cstdio>

#include "common/util/Properties.h"
#include "marncomm/source/MCWireCursor.h"
#include "qtx/source/QTXProperties.h"

// Packet form, 46 bytes, big-endian, floats as their IEEE 754 single-precision bits:
//
//   offset  size  field
//   0       4     timeScale (us)
//   4       4     triggerDelay (float)
//   8       2     triggerType
//   10      1     isCont
//   11      1     isAvg
//   12      4     avgFactor (float)
//   16      3     fmt[0], fmt[1], fmt[2]
//   19      1     numFunds (low byte)
//   20      4     fund.freq
//   24      2     fund.polarity
//   26      4     fund.upperThreshold (float)
//   30      4     fund.lowerThreshold (float)
//   34      4     fund.settlingTime
//   38      4     fund.expireTime
//   42      4     fund.holdoffTime
//
// The fundamental block always holds one record, whatever the count; numPts does not travel.

namespace {

const char TD_KEY_TIMESCALE[] = "Td.TimeScale";
const char TD_KEY_TRIGGERDELAY[] = "Td.TriggerDelay";
// A prefix, not a whole key: Key appends 1 to 3, so fmt[0] is kept under "Td.Fmt1".
const char TD_KEY_FMT[] = "Td.Fmt";
const char TD_KEY_TRIGGERTYPE[] = "Td.TriggerType";
const char TD_KEY_ISCONT[] = "Td.IsCont";
const char TD_KEY_ISAVG[] = "Td.IsAvg";
const char TD_KEY_AVGFACTOR[] = "Td.AvgFactor";
const char TD_KEY_NUMPTS[] = "Td.NumPts";
const char TD_KEY_NUMFUNDS[] = "Td.Fund.NumberOf";
const char TD_KEY_FUND[] = "Td.Fund";

// Defaults are held as text because they pass through the same parsing as stored values.
const char TD_DEF_TIMESCALE[] = "10000";
const char TD_DEF_TRIGGERDELAY[] = "50";
const char* const TD_DEF_FMT[3] = {"0", "1", "4"};
const char TD_DEF_TRIGGERTYPE[] = "2";
const char* const TD_DEF_ISCONT = QTXProperties::FALSE_TEXT;
const char* const TD_DEF_ISAVG = QTXProperties::FALSE_TEXT;
// A bag filled with the defaults averages with 50 percent, a freshly built object with 70.
const char TD_DEF_AVGFACTOR[] = "50";
const char TD_DEF_NUMPTS[] = "20000";
const char TD_DEF_NUMFUNDS[] = "1";

// Keys of fundamental i (from 1): "Td.Fund" i suffix, and the texts fromProps falls back on.
const char SUF_FREQ[] = ".Freq";
const char SUF_POLARITY[] = ".Polarity";
const char SUF_UPPER[] = ".UpperThreshold";
const char SUF_LOWER[] = ".LowerThreshold";
const char SUF_SETTLING[] = ".SettlingTime";
const char SUF_EXPIRE[] = ".ExpireTime";
const char SUF_HOLDOFF[] = ".HoldoffTime";

const char TD_DEF_FUND_FREQ[] = "13560000";
const char TD_DEF_FUND_POLARITY[] = "0";
const char TD_DEF_FUND_UPPER[] = "100";
const char TD_DEF_FUND_LOWER[] = "50";
const char TD_DEF_FUND_SETTLING[] = "0";
const char TD_DEF_FUND_EXPIRE[] = "1000000";
const char TD_DEF_FUND_HOLDOFF[] = "0";

// Builds a numbered key in its own buffer. The text lives as long as the Key object, so a
// temporary serves for the call it is passed to, but its pointer must not be kept. The longest
// keys, such as "Td.Fund1.UpperThreshold" with 23 characters, fit well within the 48 bytes, and
// snprintf would cut a longer one short.
struct Key {
    char text[48];
    Key(const char* prefix, int i) { std::snprintf(text, sizeof text, "%s%d", prefix, i); }
    Key(const char* prefix, int i, const char* suffix)
    {
        std::snprintf(text, sizeof text, "%s%d%s", prefix, i, suffix);
    }
};

// The fallback text is converted just like a stored one, so a default has to be written in a form
// that strToInt reads.
int32_t getInt(Properties* p_props, const char* key, const char* def)
{
    return QTXProperties::strToInt(p_props->getProperty(key, def));
}

float getFloat(Properties* p_props, const char* key, const char* def)
{
    return static_cast<float>(QTXProperties::strToDouble(p_props->getProperty(key, def)));
}

bool getBool(Properties* p_props, const char* key, const char* def)
{
    return QTXProperties::strToBool(p_props->getProperty(key, def));
}

void putInt(Properties* p_props, const char* key, int32_t value)
{
    p_props->setProperty(key, QTXProperties::intToStr(value).c_str(), true);
}

void putFloat(Properties* p_props, const char* key, float value)
{
    p_props->setProperty(key, QTXProperties::doubleToStr(value).c_str(), true);
}

void putBool(Properties* p_props, const char* key, bool value)
{
    p_props->setProperty(key, QTXProperties::boolToStr(value).c_str(), true);
}

// Every field zero, the fundamental record included.
TdCfgAttr zeroAttr()
{
    TdCfgAttr a;
    // The zeros are written out so that no member default of TdFundamental applies.
    // resetFundamental does the opposite and takes the type's own defaults.
    a.fund = TdFundamental{0, 0, 0.0f, 0.0f, 0, 0, 0};
    return a;
}

// Brings a count from a packet, a bag or a caller into 0 to TD_MAX_FUNDAMENTALS, so that -3
// becomes 0. The loops over fundamentals rely on that range.
int32_t countInRange(int32_t count)
{
    if (count < 0) {
        return 0;
    }
    return count < TD_MAX_FUNDAMENTALS ? count : TD_MAX_FUNDAMENTALS;
}

// Compares field by field, which leaves any padding out of it. Thresholds must match exactly, and
// a NaN threshold makes two records differ even when their bits are the same.
bool fundamentalsEqual(const TdFundamental& a, const TdFundamental& b)
{
    return a.freq == b.freq && a.polarity == b.polarity && a.upperThreshold == b.upperThreshold &&
           a.lowerThreshold == b.lowerThreshold && a.settlingTime == b.settlingTime &&
           a.expireTime == b.expireTime && a.holdoffTime == b.holdoffTime;
}

}  // namespace

int32_t clampTdTimeScale(int32_t t)
{
    if (t < TD_MIN_TIMESCALE) {
        t = TD_MIN_TIMESCALE;
    }
    if (t > TD_MAX_TIMESCALE) {
        t = TD_MAX_TIMESCALE;
    }
    return t;
}

// The points needed to cover t microseconds at one sample per period nanoseconds: the intervals
// rounded to the nearest whole number, plus one for the closing point. With t = 10 and period =
// 300, x is 33.33, which rounds to 33 and gives 34 before the limits. A period of 0 returns 0
// without applying the lower limit.
int32_t calcTdNumPts(uint32_t t, uint32_t period)
{
    if (period == 0) {
        return 0;
    }
    // Done in double because t * 1000 would overflow 32 bits once t exceeds 4294967.
    const double x = static_cast<double>(t) * 1000.0 / static_cast<double>(period);
    const double p = std::floor(x + 0.5) + 1.0;
    // The limits are compared before the cast, since converting a double beyond the int32_t range
    // is undefined.
    if (p > TD_MAX_POINTS) {
        return TD_MAX_POINTS;
    }
    if (p < TD_MIN_POINTS) {
        return TD_MIN_POINTS;
    }
    return static_cast<int32_t>(p);
}

int32_t clampTdNumPts(int32_t n)
{
    if (n < TD_MIN_POINTS) {
        return TD_MIN_POINTS;
    }
    return n > TD_MAX_POINTS ? TD_MAX_POINTS : n;
}

TdCfgObj::TdCfgObj()
{
    setDefaults();
}

TdCfgObj::TdCfgObj(const TdCfgAttr& attr)
{
    setAttr(attr);
}

// The base is built fresh instead of being copied, and the new object gets its own lock. The
// record then arrives through the assignment and so through setAttr with its limits.
TdCfgObj::TdCfgObj(const TdCfgObj& other) : QTXConfigObj()
{
    *this = other;
}

TdCfgObj::~TdCfgObj() = default;

int TdCfgObj::serialize(uint8_t* buf, int max)
{
    if (buf == nullptr || max < PACKET_SIZE) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    // The order of the writes is the packet layout, and deserialize reads in the same order; a
    // field moved in one has to move in the other.
    MCWireWriter w(buf, max);
    w.i32(attr_.timeScale);
    w.f32(attr_.triggerDelay);
    w.u16(attr_.triggerType);
    w.u8(attr_.isCont);
    w.u8(attr_.isAvg);
    w.f32(attr_.avgFactor);
    w.bytes(attr_.fmt, 3);
    // Only the count travels as a byte. The fundamental below is sent even when the count is 0,
    // which keeps the packet at its fixed size.
    w.u8(static_cast<uint8_t>(attr_.numFunds));
    w.u32(attr_.fund.freq);
    w.u16(attr_.fund.polarity);
    w.f32(attr_.fund.upperThreshold);
    w.f32(attr_.fund.lowerThreshold);
    w.u32(attr_.fund.settlingTime);
    w.u32(attr_.fund.expireTime);
    w.u32(attr_.fund.holdoffTime);
    if (!w.ok()) {
        return 0;
    }
    // The count is not in the packet, so it is brought into line with the time scale that was
    // sent. A different count set through setNumPts is therefore gone after a successful call.
    attr_.numPts = calcTdNumPts(static_cast<uint32_t>(attr_.timeScale), TD_SAMPLE_PERIOD_NS);
    return w.written();
}

int TdCfgObj::deserialize(const uint8_t* buf, int len)
{
    if (buf == nullptr || len < PACKET_SIZE) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    MCWireReader r(buf, len);
    // Reading goes into a copy, which replaces the record only after the reader reports success. A
    // failed read thus changes nothing.
    TdCfgAttr in = attr_;
    uint8_t count = 0;
    r.i32(in.timeScale);
    r.f32(in.triggerDelay);
    r.u16(in.triggerType);
    r.u8(in.isCont);
    r.u8(in.isAvg);
    r.f32(in.avgFactor);
    r.bytes(in.fmt, 3);
    r.u8(count);
    r.u32(in.fund.freq);
    r.u16(in.fund.polarity);
    r.f32(in.fund.upperThreshold);
    r.f32(in.fund.lowerThreshold);
    r.u32(in.fund.settlingTime);
    r.u32(in.fund.expireTime);
    r.u32(in.fund.holdoffTime);
    if (!r.ok()) {
        return 0;
    }
    // The limit comes first because the point count is worked out from the limited time scale.
    in.timeScale = clampTdTimeScale(in.timeScale);
    in.numFunds = countInRange(count);
    in.numPts = calcTdNumPts(static_cast<uint32_t>(in.timeScale), TD_SAMPLE_PERIOD_NS);
    attr_ = in;
    return r.consumed();
}

int TdCfgObj::size()
{
    return PACKET_SIZE;
}

// Also clears the modified flag, so an object put back to its defaults counts as unchanged.
void TdCfgObj::setDefaults()
{
    CriticalSectionGuard guard(lock_);
    attr_ = zeroAttr();
    attr_.timeScale = TD_MAX_TIMESCALE;
    attr_.triggerDelay = 50.0f;
    attr_.fmt[0] = 0;
    attr_.fmt[1] = 1;
    attr_.fmt[2] = 4;
    attr_.triggerType = 2;
    attr_.isCont = 0;
    attr_.isAvg = 0;
    attr_.avgFactor = 70.0f;
    attr_.numPts = TD_MAX_POINTS;
    // Must come after zeroAttr, which sets the fundamental to zeros; this puts the defaults of its
    // type in their place.
    resetFundamental();
    attr_.numFunds = 1;
    modified_ = 0;
}

bool TdCfgObj::isValid()
{
    CriticalSectionGuard guard(lock_);
    return true;
}

void TdCfgObj::copy(const MCObject& other)
{
    if (const auto* p_other = dynamic_cast<const TdCfgObj*>(&other)) {
        *this = *p_other;
    }
}

// Another class is unequal, and the object always equals itself. Only this object's lock is held,
// so other must not be changed by another thread during the call.
bool TdCfgObj::equals(const MCObject& other)
{
    if (&other == this) {
        return true;
    }
    const auto* p_other = dynamic_cast<const TdCfgObj*>(&other);
    if (p_other == nullptr) {
        return false;
    }
    CriticalSectionGuard guard(lock_);
    const TdCfgAttr& a = attr_;
    const TdCfgAttr& b = p_other->attr_;
    if (a.timeScale != b.timeScale || a.triggerDelay != b.triggerDelay || a.triggerType != b.triggerType ||
        a.isCont != b.isCont || a.isAvg != b.isAvg || a.avgFactor != b.avgFactor ||
        a.numFunds != b.numFunds || a.numPts != b.numPts || a.fmt[0] != b.fmt[0] || a.fmt[1] != b.fmt[1] ||
        a.fmt[2] != b.fmt[2]) {
        return false;
    }
    // The counts are known to be equal here, so testing one is enough. With no fundamental in use,
    // whatever the records still hold is ignored.
    return a.numFunds < 1 || fundamentalsEqual(a.fund, b.fund);
}

void TdCfgObj::setDefaultProps(Properties* p_props)
{
    // An assert is compiled out when NDEBUG is defined, so passing a valid bag is the caller's
    // duty.
    assert(p_props != 0);
    CriticalSectionGuard guard(lock_);
    p_props->setProperty(TD_KEY_TIMESCALE, TD_DEF_TIMESCALE);
    p_props->setProperty(TD_KEY_TRIGGERDELAY, TD_DEF_TRIGGERDELAY);
    for (int i = 0; i < 3; ++i) {
        p_props->setProperty(Key(TD_KEY_FMT, i + 1).text, TD_DEF_FMT[i]);
    }
    p_props->setProperty(TD_KEY_TRIGGERTYPE, TD_DEF_TRIGGERTYPE);
    p_props->setProperty(TD_KEY_ISCONT, TD_DEF_ISCONT);
    p_props->setProperty(TD_KEY_ISAVG, TD_DEF_ISAVG);
    p_props->setProperty(TD_KEY_AVGFACTOR, TD_DEF_AVGFACTOR);
    p_props->setProperty(TD_KEY_NUMPTS, TD_DEF_NUMPTS);
    // Only the number of fundamentals is stored, not their fields. When fromProps finds no such
    // key it falls back on the TD_DEF_FUND texts.
    p_props->setProperty(TD_KEY_NUMFUNDS, TD_DEF_NUMFUNDS);
}

void TdCfgObj::toProps(Properties* p_props)
{
    assert(p_props != 0);
    CriticalSectionGuard guard(lock_);
    putInt(p_props, TD_KEY_TIMESCALE, attr_.timeScale);
    putFloat(p_props, TD_KEY_TRIGGERDELAY, attr_.triggerDelay);
    for (int i = 0; i < 3; ++i) {
        putInt(p_props, Key(TD_KEY_FMT, i + 1).text, attr_.fmt[i]);
    }
    putInt(p_props, TD_KEY_TRIGGERTYPE, attr_.triggerType);
    putBool(p_props, TD_KEY_ISCONT, attr_.isCont != 0);
    putBool(p_props, TD_KEY_ISAVG, attr_.isAvg != 0);
    putFloat(p_props, TD_KEY_AVGFACTOR, attr_.avgFactor);
    putInt(p_props, TD_KEY_NUMPTS, attr_.numPts);
    putInt(p_props, TD_KEY_NUMFUNDS, attr_.numFunds);
    // Keys are written just for the fundamentals in use. With a count of 0 none are written, and
    // those already in the bag stay as they are.
    for (int i = 0; i < attr_.numFunds && i < TD_MAX_FUNDAMENTALS; ++i) {
        const TdFundamental& f = attr_.fund;
        // The bag stores signed integers, so a frequency of 4000000000 goes out as -294967296. The
        // cast back to uint32_t in fromProps restores it.
        putInt(p_props, Key(TD_KEY_FUND, i + 1, SUF_FREQ).text, static_cast<int32_t>(f.freq));
        putInt(p_props, Key(TD_KEY_FUND, i + 1, SUF_POLARITY).text, f.polarity);
        putFloat(p_props, Key(TD_KEY_FUND, i + 1, SUF_UPPER).text, f.upperThreshold);
        putFloat(p_props, Key(TD_KEY_FUND, i + 1, SUF_LOWER).text, f.lowerThreshold);
        putInt(p_props, Key(TD_KEY_FUND, i + 1, SUF_SETTLING).text, static_cast<int32_t>(f.settlingTime));
        putInt(p_props, Key(TD_KEY_FUND, i + 1, SUF_EXPIRE).text, static_cast<int32_t>(f.expireTime));
        putInt(p_props, Key(TD_KEY_FUND, i + 1, SUF_HOLDOFF).text, static_cast<int32_t>(f.holdoffTime));
    }
}

void TdCfgObj::fromProps(Properties* p_props)
{
    assert(p_props != 0);
    CriticalSectionGuard guard(lock_);
    attr_.timeScale = clampTdTimeScale(getInt(p_props, TD_KEY_TIMESCALE, TD_DEF_TIMESCALE));
    attr_.triggerDelay = getFloat(p_props, TD_KEY_TRIGGERDELAY, TD_DEF_TRIGGERDELAY);
    for (int i = 0; i < 3; ++i) {
        attr_.fmt[i] = static_cast<uint8_t>(getInt(p_props, Key(TD_KEY_FMT, i + 1).text, TD_DEF_FMT[i]));
    }
    attr_.triggerType = static_cast<uint8_t>(getInt(p_props, TD_KEY_TRIGGERTYPE, TD_DEF_TRIGGERTYPE));
    attr_.isCont = getBool(p_props, TD_KEY_ISCONT, TD_DEF_ISCONT) ? 1 : 0;
    attr_.isAvg = getBool(p_props, TD_KEY_ISAVG, TD_DEF_ISAVG) ? 1 : 0;
    attr_.avgFactor = getFloat(p_props, TD_KEY_AVGFACTOR, TD_DEF_AVGFACTOR);
    // Taken from the bag within its limits, not derived from the time scale, so the two may
    // disagree until setTimeScale or serialize derives the count again.
    attr_.numPts = clampTdNumPts(getInt(p_props, TD_KEY_NUMPTS, TD_DEF_NUMPTS));
    // Set before the loop, which runs up to it. A count of 0 reads no fundamental keys and leaves
    // the present fundamental untouched.
    attr_.numFunds = countInRange(getInt(p_props, TD_KEY_NUMFUNDS, TD_DEF_NUMFUNDS));
    for (int i = 0; i < attr_.numFunds; ++i) {
        TdFundamental& f = attr_.fund;
        f.freq =
            static_cast<uint32_t>(getInt(p_props, Key(TD_KEY_FUND, i + 1, SUF_FREQ).text, TD_DEF_FUND_FREQ));
        f.polarity = static_cast<uint16_t>(
            getInt(p_props, Key(TD_KEY_FUND, i + 1, SUF_POLARITY).text, TD_DEF_FUND_POLARITY));
        f.upperThreshold = getFloat(p_props, Key(TD_KEY_FUND, i + 1, SUF_UPPER).text, TD_DEF_FUND_UPPER);
        f.lowerThreshold = getFloat(p_props, Key(TD_KEY_FUND, i + 1, SUF_LOWER).text, TD_DEF_FUND_LOWER);
        f.settlingTime = static_cast<uint32_t>(
            getInt(p_props, Key(TD_KEY_FUND, i + 1, SUF_SETTLING).text, TD_DEF_FUND_SETTLING));
        f.expireTime = static_cast<uint32_t>(
            getInt(p_props, Key(TD_KEY_FUND, i + 1, SUF_EXPIRE).text, TD_DEF_FUND_EXPIRE));
        f.holdoffTime = static_cast<uint32_t>(
            getInt(p_props, Key(TD_KEY_FUND, i + 1, SUF_HOLDOFF).text, TD_DEF_FUND_HOLDOFF));
    }
}

// Goes through setAttr, so the copy has its time scale and point count limited and its flags
// reduced to one bit. The modified flag is not carried over. Just this object's lock is taken, so
// other must stay unchanged meanwhile.
TdCfgObj& TdCfgObj::operator=(const TdCfgObj& other)
{
    if (&other != this) {
        setAttr(other.attr_);
    }
    return *this;
}

void TdCfgObj::getAttr(TdCfgAttr& out)
{
    CriticalSectionGuard guard(lock_);
    // Starts from zeros so that out holds no leftovers: with no fundamental in use,
    // getFundamentals writes nothing and out.fund stays zero.
    out = zeroAttr();
    // Limited on the way out as well, because setTimeScale stores its value unchecked. The caller
    // may therefore see another value here than from getTimeScale.
    out.timeScale = clampTdTimeScale(attr_.timeScale);
    out.triggerDelay = attr_.triggerDelay;
    out.triggerType = attr_.triggerType;
    out.isCont = attr_.isCont & 0x01;
    out.isAvg = attr_.isAvg & 0x01;
    out.avgFactor = attr_.avgFactor;
    out.fmt[0] = attr_.fmt[0];
    out.fmt[1] = attr_.fmt[1];
    out.fmt[2] = attr_.fmt[2];
    out.numPts = attr_.numPts;
    out.numFunds = getFundamentals(&out.fund, TD_MAX_FUNDAMENTALS);
}

void TdCfgObj::setAttr(const TdCfgAttr& attr)
{
    CriticalSectionGuard guard(lock_);
    const TdCfgAttr in = attr;  // attr may be this object's own record
    attr_ = zeroAttr();
    attr_.timeScale = clampTdTimeScale(in.timeScale);
    attr_.triggerDelay = in.triggerDelay;
    attr_.fmt[0] = in.fmt[0];
    attr_.fmt[1] = in.fmt[1];
    attr_.fmt[2] = in.fmt[2];
    attr_.triggerType = in.triggerType;
    attr_.avgFactor = in.avgFactor;
    // The caller's count is kept within the limits instead of being derived, so a record read with
    // getAttr keeps its count when it is set again.
    attr_.numPts = clampTdNumPts(in.numPts);
    attr_.isCont = in.isCont & 0x01;
    attr_.isAvg = in.isAvg & 0x01;
    // &in.fund is passed as a list, which holds only as long as a single record is asked for.
    // Raising TD_MAX_FUNDAMENTALS would need real arrays here and in getAttr, or the loops would
    // run past the record.
    setFundamentals(&in.fund, in.numFunds);
}

int32_t TdCfgObj::getTimeScale()
{
    CriticalSectionGuard guard(lock_);
    return attr_.timeScale;
}

// Stores t without limiting it and derives the point count anew, which overwrites an earlier
// setNumPts. To choose a count of one's own, call setNumPts after this.
void TdCfgObj::setTimeScale(int32_t t)
{
    CriticalSectionGuard guard(lock_);
    attr_.timeScale = t;
    attr_.numPts = calcTdNumPts(static_cast<uint32_t>(t), TD_SAMPLE_PERIOD_NS);
}

int32_t TdCfgObj::getNumPts()
{
    CriticalSectionGuard guard(lock_);
    return attr_.numPts;
}

// Leaves the time scale alone. The count lasts until setTimeScale, serialize or a new record
// replaces it.
void TdCfgObj::setNumPts(uint16_t n)
{
    CriticalSectionGuard guard(lock_);
    attr_.numPts = clampTdNumPts(n);
}

float TdCfgObj::getTriggerDelay()
{
    CriticalSectionGuard guard(lock_);
    return attr_.triggerDelay;
}

void TdCfgObj::setTriggerDelay(float delay)
{
    CriticalSectionGuard guard(lock_);
    attr_.triggerDelay = delay;
}

uint16_t TdCfgObj::getTriggerType()
{
    CriticalSectionGuard guard(lock_);
    return attr_.triggerType;
}

void TdCfgObj::setTriggerType(uint16_t type)
{
    CriticalSectionGuard guard(lock_);
    attr_.triggerType = type;
}

bool TdCfgObj::isCont()
{
    CriticalSectionGuard guard(lock_);
    return attr_.isCont != 0;
}

void TdCfgObj::setCont(uint8_t cont)
{
    CriticalSectionGuard guard(lock_);
    attr_.isCont = cont;
}

bool TdCfgObj::isAvg()
{
    CriticalSectionGuard guard(lock_);
    return attr_.isAvg != 0;
}

void TdCfgObj::setAvg(uint8_t avg)
{
    CriticalSectionGuard guard(lock_);
    attr_.isAvg = avg;
}

float TdCfgObj::getAvgFactor()
{
    CriticalSectionGuard guard(lock_);
    return attr_.avgFactor;
}

void TdCfgObj::setAvgFactor(float factor)
{
    CriticalSectionGuard guard(lock_);
    attr_.avgFactor = factor;
}

uint8_t TdCfgObj::getFmt(int i)
{
    CriticalSectionGuard guard(lock_);
    return i >= 0 && i < 3 ? attr_.fmt[i] : 0;
}

void TdCfgObj::setFmt(int i, uint8_t code)
{
    CriticalSectionGuard guard(lock_);
    // A wrong index or a code above TD_MAX_FMT_CODE is dropped without notice and the old code
    // stays.
    if (i >= 0 && i < 3 && code <= TD_MAX_FMT_CODE) {
        attr_.fmt[i] = code;
    }
}

bool TdCfgObj::isModified()
{
    CriticalSectionGuard guard(lock_);
    return modified_ != 0;
}

// The field setters, setAttr, deserialize and fromProps do not touch this flag, so whoever changes
// the settings has to raise it.
void TdCfgObj::setModified(bool modified)
{
    CriticalSectionGuard guard(lock_);
    modified_ = modified ? 1 : 0;
}

// On false, out is left as it was. Each accepted index reads the same stored record.
bool TdCfgObj::getFundamental(TdFundamental& out, int i)
{
    CriticalSectionGuard guard(lock_);
    if (i < 0 || i >= attr_.numFunds || i >= TD_MAX_FUNDAMENTALS) {
        return false;
    }
    out = attr_.fund;
    return true;
}

// Replaces a fundamental already in use and never raises the count. With a count of 0 it refuses
// index 0; addFundamental or setFundamentals has to come first.
bool TdCfgObj::setFundamental(const TdFundamental& fund, int i)
{
    CriticalSectionGuard guard(lock_);
    if (i < 0 || i >= attr_.numFunds || i >= TD_MAX_FUNDAMENTALS) {
        return false;
    }
    attr_.fund = fund;
    return true;
}

int TdCfgObj::getFundamentals(TdFundamental* p_out, int count)
{
    if (p_out == nullptr) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    // The smallest of the caller's room, the number in use and the storage limit; a negative count
    // gives 0 and p_out is not written.
    const int n = countInRange(count < attr_.numFunds ? count : attr_.numFunds);
    for (int i = 0; i < n; ++i) {
        p_out[i] = attr_.fund;
    }
    return n;
}

int TdCfgObj::setFundamentals(const TdFundamental* p_list, int count)
{
    if (p_list == nullptr) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    // The count has to be set before the loop, because setFundamental refuses an index that is not
    // below it. It is then corrected to the number stored. A count of 0 empties the list but
    // leaves the fields of the record as they are.
    attr_.numFunds = countInRange(count);
    int stored = 0;
    for (int i = 0; i < attr_.numFunds; ++i) {
        if (setFundamental(p_list[i], i)) {
            ++stored;
        }
    }
    attr_.numFunds = stored;
    return stored;
}

bool TdCfgObj::addFundamental(const TdFundamental& fund)
{
    CriticalSectionGuard guard(lock_);
    if (attr_.numFunds >= TD_MAX_FUNDAMENTALS) {
        return false;
    }
    attr_.fund = fund;
    // Set to 1 instead of counted up, in keeping with the one record there is to fill.
    attr_.numFunds = 1;
    return true;
}

void TdCfgObj::clearFundamentals()
{
    CriticalSectionGuard guard(lock_);
    attr_.numFunds = 0;
    // Resetting the record matters even with a count of 0, since serialize still sends it and the
    // threshold getters still read it.
    resetFundamental();
}

// Gives 0 for an index not in use, so 0 can mean either that or a stored frequency of 0.
uint32_t TdCfgObj::getFundamentalFreq(int i)
{
    CriticalSectionGuard guard(lock_);
    return i >= 0 && i < attr_.numFunds && i < TD_MAX_FUNDAMENTALS ? attr_.fund.freq : 0;
}

// Unlike getFundamentalFreq, this does not look at the count, so the threshold can be read while
// no fundamental is in use.
float TdCfgObj::getFundUpperThreshold(int i)
{
    CriticalSectionGuard guard(lock_);
    return i >= 0 && i < TD_MAX_FUNDAMENTALS ? attr_.fund.upperThreshold : 0.0f;
}

// Works without a fundamental in use, but a later addFundamental or setFundamentals that stores
// one replaces the whole record, this threshold included. Set thresholds after adding.
void TdCfgObj::setFundUpperThreshold(int i, float value)
{
    CriticalSectionGuard guard(lock_);
    if (i >= 0 && i < TD_MAX_FUNDAMENTALS) {
        attr_.fund.upperThreshold = value;
    }
}

float TdCfgObj::getFundLowerThreshold(int i)
{
    CriticalSectionGuard guard(lock_);
    return i >= 0 && i < TD_MAX_FUNDAMENTALS ? attr_.fund.lowerThreshold : 0.0f;
}

void TdCfgObj::setFundLowerThreshold(int i, float value)
{
    CriticalSectionGuard guard(lock_);
    if (i >= 0 && i < TD_MAX_FUNDAMENTALS) {
        attr_.fund.lowerThreshold = value;
    }
}

int TdCfgObj::getNumSegments()
{
    CriticalSectionGuard guard(lock_);
    const int32_t n = attr_.numPts;
    const int32_t q = n / TD_SEGMENT_POINTS;
    // Rounds up, so a partly filled last segment counts: 2 * TD_SEGMENT_POINTS + 1 points give q =
    // 2 and a result of 3. The segments of a sweep differ, as a last point left alone makes none
    // there.
    return TD_SEGMENT_POINTS * q < n ? q + 1 : q;
}

// Gives the full segment length even when the last segment holds fewer points. The lock is held
// only inside getNumPts.
int TdCfgObj::getSegmentSize()
{
    return getNumPts() == 0 ? 0 : TD_SEGMENT_POINTS;
}

// Every segment shares the full record, so the index plays no part. The record goes out exactly as
// stored, without the limits and flag masks that getAttr applies.
void TdCfgObj::getSegmentAttr(int /*i*/, TdCfgAttr& out)
{
    CriticalSectionGuard guard(lock_);
    out = attr_;
}

// Takes no lock itself; setDefaults and clearFundamentals call it with the lock already held, and
// a new caller must do the same.
void TdCfgObj::resetFundamental()
{
    attr_.fund = TdFundamental{};
}
