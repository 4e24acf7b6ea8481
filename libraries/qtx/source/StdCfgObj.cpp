/*
 * Holds one tracking configuration record and moves it between callers, other objects and a fixed
 * 460-byte big-endian packet. Setters and packet reads bring the counts into range as they store
 * them, so loops over fundamentals and segments can run on the stored counts. Copying goes through
 * setAttr, which rebuilds the record from zero, while serialize and deserialize carry each array
 * at full capacity. The shared state is attr_, guarded by lock_; getAttr, setAttr, serialize and
 * deserialize hold the lock while calling methods that take it again, so lock_ must let the same
 * thread enter twice.
 */
#include "qtx/source/StdCfgObj.h"

#include <cstring>

#include "marncomm/source/MCWire.h"

// Packet form (big-endian; floats as their 32-bit pattern; offsets from the start of the payload):
//
//   offset  size  field                              on reading
//   0       1     number of fundamentals             limited to 3
//   1       144   fundamentals 1 to 3, 48 bytes each (below)
//   145     4     PulseSyncDelay
//   149     4     DataUpdateRate
//   153     1     AvgWindow                          limited to 7
//   154     2     AvgChangePerc
//   156     1     de-embedding options
//   157     1     number of de-embedding segments    limited to 10
//   158     200   segments 1 to 10: Loss, Resv, Len, Z0, Vp (4 bytes each)
//   358     1     number of states                   limited to 4
//   359     4     PulsePeriod
//   363     80    states 1 to 4: TrkStateDelay, TrkStateDur, TrkStateNumFrames, DetStateDelay, DetStateDur
//   443     4     trkDataViaRS232En
//   447     4     ToneGroupNum
//   451     9     reserved: written as 0, not read
//
// One fundamental (48 bytes):
//
//   0   4   Freq               24  1   MeasMode (low byte; widened on reading)
//   4   2   HarmSel            25  3   reserved (0)
//   6   1   IMF2 (limit 3)     28  1   TrackingMode (low byte; widened)
//   7   1   IMSel (limit 3)    29  3   reserved (0)
//   8   1   DetFilter (low)    32  16  StateFreq of states 1 to 4
//   9   3   reserved (0)
//   12  4   vNoiseLevel
//   16  4   iNoiseLevel
//   20  1   viTrackSel (low)
//   21  3   reserved (0)

namespace {

constexpr int OFF_NUM_FUNDS = 0;
constexpr int OFF_FUNDS = 1;
constexpr int OFF_PULSE_SYNC_DELAY = 145;
constexpr int OFF_DATA_UPDATE_RATE = 149;
constexpr int OFF_AVG_WINDOW = 153;
constexpr int OFF_AVG_CHANGE_PERC = 154;
constexpr int OFF_DEEMBED_OPTS = 156;
constexpr int OFF_NUM_SEGS = 157;
constexpr int OFF_SEGS = 158;
constexpr int OFF_NUM_STATES = 358;
constexpr int OFF_PULSE_PERIOD = 359;
constexpr int OFF_STATES = 363;
constexpr int OFF_RS232 = 443;
constexpr int OFF_TONE_GROUP = 447;

// Ties the offsets to the block sizes: the segments start right after their count, 157 + 1 = 158,
// and end where the number of states begins, 158 + 200 = 358.
static_assert(OFF_SEGS == OFF_NUM_SEGS + 1 && OFF_NUM_STATES == OFF_SEGS + StdCfgObj::DEEMBED_BLOCK_SIZE);
// Four states of 20 bytes each, starting at 363, end at 443.
static_assert(OFF_RS232 == OFF_STATES + StdCfgObj::MAX_STATES * StdCfgObj::STATE_SIZE);
// The last field read ends at 447 + 4 = 451, which is the value deserialize returns; the nine
// reserved bytes are not part of it.
static_assert(OFF_TONE_GROUP + 4 == StdCfgObj::PACKET_CONSUMED);

// Cuts from above only, which is enough for the unsigned bytes it is used on. Callers name uint8_t
// explicitly so that the value and the limit convert to one type.
template <typename T>
T limited(T value, T max)
{
    return value > max ? max : value;
}

// A count or code brought into 0..max (signed comparison, so a negative value reads as 0).
uint8_t clampCount(int value, int max)
{
    // The clamping comes before the narrowing: 257 with a maximum of 3 gives 3, where a plain cast
    // to uint8_t would give 1.
    return static_cast<uint8_t>(value < 0 ? 0 : (value > max ? max : value));
}

// Checks against the array capacity, not against NumStates, so a state beyond the current count
// can be filled before the count is raised.
bool validState(int state)
{
    return state >= 0 && state < StdCfgAttr::MAX_STATES;
}

void writeFundamental(uint8_t* p, const StdFundamental& f)
{
    // Zeroes the reserved gaps as well; writeFundamentals can be handed a buffer that still has
    // old contents.
    std::memset(p, 0, StdCfgObj::FUNDAMENTAL_SIZE);
    putBE32(p + 0, f.Freq);
    putBE16(p + 4, f.HarmSel);
    p[6] = f.IMF2;
    p[7] = f.IMSel;
    // Only the low byte travels: 257 goes out as 1, and -1 comes back from readFundamental as 255.
    // The same holds for viTrackSel, MeasMode and TrackingMode.
    p[8] = static_cast<uint8_t>(f.DetFilter);
    putBEFloat(p + 12, f.vNoiseLevel);
    putBEFloat(p + 16, f.iNoiseLevel);
    p[20] = static_cast<uint8_t>(f.viTrackSel);
    p[24] = static_cast<uint8_t>(f.MeasMode);
    p[28] = static_cast<uint8_t>(f.TrackingMode);
    // State s lies at 32 + 4 * s, so the last one (s = 3) takes bytes 44 to 47 and closes the
    // 48-byte record.
    for (int s = 0; s < StdCfgAttr::MAX_STATES; ++s) {
        putBE32(p + 32 + 4 * s, f.StateFreq[s]);
    }
}

void readFundamental(const uint8_t* p, StdFundamental& f)
{
    f.Freq = getBE32(p + 0);
    f.HarmSel = getBE16(p + 4);
    // A packet can hold any byte value here, so both codes are cut on reading: 9 becomes 3. The
    // one-byte codes below are taken as they come.
    f.IMF2 = limited<uint8_t>(p[6], StdCfgObj::MAX_IMF2);
    f.IMSel = limited<uint8_t>(p[7], StdCfgObj::MAX_IM_SEL);
    f.DetFilter = p[8];
    f.vNoiseLevel = getBEFloat(p + 12);
    f.iNoiseLevel = getBEFloat(p + 16);
    f.viTrackSel = p[20];
    f.MeasMode = p[24];
    f.TrackingMode = p[28];
    for (int s = 0; s < StdCfgAttr::MAX_STATES; ++s) {
        f.StateFreq[s] = getBE32(p + 32 + 4 * s);
    }
}

// Five floats without gaps fill the 20 bytes, so nothing has to be cleared first. readSegment must
// keep the same order.
void writeSegment(uint8_t* p, const StdDeembedSeg& s)
{
    putBEFloat(p + 0, s.Loss);
    putBEFloat(p + 4, s.Resv);
    putBEFloat(p + 8, s.Len);
    putBEFloat(p + 12, s.Z0);
    putBEFloat(p + 16, s.Vp);
}

void readSegment(const uint8_t* p, StdDeembedSeg& s)
{
    s.Loss = getBEFloat(p + 0);
    s.Resv = getBEFloat(p + 4);
    s.Len = getBEFloat(p + 8);
    s.Z0 = getBEFloat(p + 12);
    s.Vp = getBEFloat(p + 16);
}

bool equalFundamentals(const StdFundamental& a, const StdFundamental& b)
{
    // Floats compare by value, not by bit pattern: 0.0 equals -0.0, and a NaN in either record
    // makes the two unequal.
    if (a.Freq != b.Freq || a.HarmSel != b.HarmSel || a.IMF2 != b.IMF2 || a.IMSel != b.IMSel ||
        a.DetFilter != b.DetFilter || a.vNoiseLevel != b.vNoiseLevel || a.iNoiseLevel != b.iNoiseLevel ||
        a.viTrackSel != b.viTrackSel || a.MeasMode != b.MeasMode || a.TrackingMode != b.TrackingMode) {
        return false;
    }
    for (int s = 0; s < StdCfgAttr::MAX_STATES; ++s) {
        if (a.StateFreq[s] != b.StateFreq[s]) {
            return false;
        }
    }
    return true;
}

bool equalSegments(const StdDeembedSeg& a, const StdDeembedSeg& b)
{
    return a.Loss == b.Loss && a.Resv == b.Resv && a.Len == b.Len && a.Z0 == b.Z0 && a.Vp == b.Vp;
}

}  // namespace

// Differs from assigning StdCfgAttr{}: that gives the defaults (Z0 50, HarmSel 1), this gives 0
// everywhere. A member whose cleared state is not all zero bits, such as a string, must not be
// added to the record while this fills it bytewise.
void clearStdCfgAttr(StdCfgAttr& attr)
{
    // Every member is an arithmetic value whose zero is all bits zero.
    std::memset(static_cast<void*>(&attr), 0, sizeof attr);
}

StdCfgObj::StdCfgObj()
{
    setDefaults();
}

// The base part is built afresh instead of being copied; only the configuration record is taken
// over, through operator= and setAttr.
StdCfgObj::StdCfgObj(const StdCfgObj& other) : QTXConfigObj()
{
    *this = other;
}

// The given record passes through setAttr, so oversized counts are already cut when construction
// ends.
StdCfgObj::StdCfgObj(const StdCfgAttr& attr)
{
    setAttr(attr);
}

StdCfgObj::~StdCfgObj() = default;

int StdCfgObj::size()
{
    return PACKET_SIZE;
}

// The defaults have no fundamental (NumFundamentals 0) but one state, so isValid is false until a
// fundamental is added or the count is set.
void StdCfgObj::setDefaults()
{
    CriticalSectionGuard guard(lock_);
    attr_ = StdCfgAttr{};
}

bool StdCfgObj::isValid()
{
    CriticalSectionGuard guard(lock_);
    // One fundamental is enough; its frequency and the other settings are not examined.
    return attr_.NumFundamentals > 0;
}

// An object of another class is ignored without notice: the cast gives null and this object keeps
// its configuration.
void StdCfgObj::copy(const MCObject& other)
{
    if (const auto* p_other = dynamic_cast<const StdCfgObj*>(&other)) {
        *this = *p_other;
    }
}

StdCfgObj& StdCfgObj::operator=(const StdCfgObj& other)
{
    if (&other != this) {
        // setAttr copies only the records within the counts. The target's places beyond them
        // become zero, which equals does not notice because it stops at the counts too.
        setAttr(other.attr_);
    }
    return *this;
}

// Compares what is in use: fundamentals and segments up to their counts, but all four states
// whatever NumStates says. Leftover records beyond a count therefore never make two configurations
// differ, while a changed delay in an unused state does.
bool StdCfgObj::equals(const MCObject& other)
{
    const auto* p_other = dynamic_cast<const StdCfgObj*>(&other);
    if (p_other == nullptr) {
        return false;
    }
    // Settles the comparison with itself before any field is read, so an object equals itself even
    // when one of its floats is NaN.
    if (p_other == this) {
        return true;
    }
    CriticalSectionGuard guard(lock_);
    const StdCfgAttr& a = attr_;
    const StdCfgAttr& b = p_other->attr_;
    if (a.AvgWindow != b.AvgWindow || a.AvgChangePerc != b.AvgChangePerc ||
        a.PulseSyncDelay != b.PulseSyncDelay || a.NumFundamentals != b.NumFundamentals ||
        a.DataUpdateRate != b.DataUpdateRate || a.DeembedOpts != b.DeembedOpts ||
        a.NumDeembedSegs != b.NumDeembedSegs || a.trkDataViaRS232En != b.trkDataViaRS232En ||
        a.ToneGroupNum != b.ToneGroupNum) {
        return false;
    }
    // Both counts were found equal above, so a's count serves for both arrays; the second
    // condition keeps the index inside them.
    for (int i = 0; i < a.NumFundamentals && i < MAX_FUNDAMENTALS; ++i) {
        if (!equalFundamentals(a.Fundamentals[i], b.Fundamentals[i])) {
            return false;
        }
    }
    for (int i = 0; i < a.NumDeembedSegs && i < MAX_DEEMBED_SEGS; ++i) {
        if (!equalSegments(a.DeembedSegs[i], b.DeembedSegs[i])) {
            return false;
        }
    }
    if (a.NumStates != b.NumStates || a.PulsePeriod != b.PulsePeriod) {
        return false;
    }
    for (int s = 0; s < MAX_STATES; ++s) {
        if (a.TrkStateDelay[s] != b.TrkStateDelay[s] || a.TrkStateDur[s] != b.TrkStateDur[s] ||
            a.TrkStateNumFrames[s] != b.TrkStateNumFrames[s] || a.DetStateDelay[s] != b.DetStateDelay[s] ||
            a.DetStateDur[s] != b.DetStateDur[s]) {
            return false;
        }
    }
    return true;
}

// Fills out from zero, so records beyond the two counts read as 0 and not as defaults or leftovers
// of the stored record. The counts written are the numbers actually copied by getFundamentals and
// getDeembedSegs.
void StdCfgObj::getAttr(StdCfgAttr& out)
{
    CriticalSectionGuard guard(lock_);
    clearStdCfgAttr(out);
    out.NumFundamentals = static_cast<uint8_t>(getFundamentals(out.Fundamentals, MAX_FUNDAMENTALS));
    out.PulseSyncDelay = attr_.PulseSyncDelay;
    out.DataUpdateRate = attr_.DataUpdateRate;
    out.AvgWindow = limited<uint8_t>(attr_.AvgWindow, MAX_AVG_WINDOW);
    out.AvgChangePerc = attr_.AvgChangePerc;
    out.DeembedOpts = attr_.DeembedOpts;
    out.NumDeembedSegs = static_cast<uint8_t>(getDeembedSegs(out.DeembedSegs, MAX_DEEMBED_SEGS));
    out.NumStates = attr_.NumStates;
    out.PulsePeriod = attr_.PulsePeriod;
    for (int s = 0; s < MAX_STATES; ++s) {
        out.TrkStateDelay[s] = attr_.TrkStateDelay[s];
        out.TrkStateDur[s] = attr_.TrkStateDur[s];
        out.TrkStateNumFrames[s] = attr_.TrkStateNumFrames[s];
        out.DetStateDelay[s] = attr_.DetStateDelay[s];
        out.DetStateDur[s] = attr_.DetStateDur[s];
    }
    out.trkDataViaRS232En = attr_.trkDataViaRS232En;
    out.ToneGroupNum = attr_.ToneGroupNum;
}

void StdCfgObj::setAttr(const StdCfgAttr& in)
{
    CriticalSectionGuard guard(lock_);
    // in may be this object's own record (a caller passing attr()): work from a copy.
    const StdCfgAttr src = in;
    // Clearing has to follow the copy, since in may refer to attr_. With the record zeroed first,
    // places beyond the new counts hold 0 afterwards, not older entries: a segment left out has Z0
    // 0, not 50.
    clearStdCfgAttr(attr_);
    // Sets the count and the records together and clamps the count, so a NumFundamentals of 200
    // copies three records and stores 3.
    setFundamentals(src.Fundamentals, src.NumFundamentals);
    attr_.PulseSyncDelay = src.PulseSyncDelay;
    attr_.DataUpdateRate = src.DataUpdateRate;
    attr_.AvgWindow = limited<uint8_t>(src.AvgWindow, MAX_AVG_WINDOW);
    attr_.AvgChangePerc = src.AvgChangePerc;
    attr_.DeembedOpts = src.DeembedOpts;
    setDeembedSegs(src.DeembedSegs, src.NumDeembedSegs);
    attr_.NumStates = limited<uint8_t>(src.NumStates, MAX_STATES);
    attr_.PulsePeriod = src.PulsePeriod;
    for (int s = 0; s < MAX_STATES; ++s) {
        attr_.TrkStateDelay[s] = src.TrkStateDelay[s];
        attr_.TrkStateDur[s] = src.TrkStateDur[s];
        attr_.TrkStateNumFrames[s] = src.TrkStateNumFrames[s];
        attr_.DetStateDelay[s] = src.DetStateDelay[s];
        attr_.DetStateDur[s] = src.DetStateDur[s];
    }
    attr_.trkDataViaRS232En = src.trkDataViaRS232En;
    attr_.ToneGroupNum = src.ToneGroupNum;
}

// Changes the count only. Lowering it keeps the records in place, and raising it again brings back
// whatever those places hold.
void StdCfgObj::setNumFundamentals(int n)
{
    CriticalSectionGuard guard(lock_);
    attr_.NumFundamentals = clampCount(n, MAX_FUNDAMENTALS);
}

bool StdCfgObj::getFundamental(StdFundamental& out, int index)
{
    CriticalSectionGuard guard(lock_);
    // Only records within the current count can be read; out stays untouched on refusal. The check
    // against MAX_FUNDAMENTALS keeps the index inside the array independently of the count.
    if (index < 0 || index >= attr_.NumFundamentals || index >= MAX_FUNDAMENTALS) {
        return false;
    }
    out = attr_.Fundamentals[index];
    return true;
}

// Replaces a record that is already counted. It cannot extend the list; that takes addFundamental
// or a higher count first. The record is stored as given, without limiting its codes.
bool StdCfgObj::setFundamental(const StdFundamental& fund, int index)
{
    CriticalSectionGuard guard(lock_);
    if (index < 0 || index >= attr_.NumFundamentals || index >= MAX_FUNDAMENTALS) {
        return false;
    }
    attr_.Fundamentals[index] = fund;
    return true;
}

// Copies the smallest of the stored count, maxCount and the capacity, and returns that number.
// Entries of p_out beyond it are not written.
int StdCfgObj::getFundamentals(StdFundamental* p_out, int maxCount)
{
    if (p_out == nullptr) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    int n = attr_.NumFundamentals < maxCount ? attr_.NumFundamentals : maxCount;
    n = n > MAX_FUNDAMENTALS ? MAX_FUNDAMENTALS : n;
    for (int i = 0; i < n; ++i) {
        p_out[i] = attr_.Fundamentals[i];
    }
    // A negative maxCount makes n negative: the loop copies nothing and the result is reported as
    // 0.
    return n < 0 ? 0 : n;
}

// A null list leaves the configuration as it was and returns 0. Otherwise the clamped count is
// stored and returned, so a result below n tells the caller that entries were dropped: n = 5
// stores 3.
int StdCfgObj::setFundamentals(const StdFundamental* p_funds, int n)
{
    if (p_funds == nullptr) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    const uint8_t count = clampCount(n, MAX_FUNDAMENTALS);
    // Records beyond the new count are not reset here; setAttr clears them beforehand.
    attr_.NumFundamentals = count;
    for (int i = 0; i < count; ++i) {
        attr_.Fundamentals[i] = p_funds[i];
    }
    return count;
}

bool StdCfgObj::addFundamental(const StdFundamental& fund)
{
    CriticalSectionGuard guard(lock_);
    if (attr_.NumFundamentals >= MAX_FUNDAMENTALS) {
        return false;
    }
    // The count is also the first free index: with two fundamentals the new one goes to index 2
    // and the count becomes 3, after which further calls are refused.
    attr_.Fundamentals[attr_.NumFundamentals] = fund;
    ++attr_.NumFundamentals;
    return true;
}

void StdCfgObj::clearFundamentals()
{
    CriticalSectionGuard guard(lock_);
    attr_.NumFundamentals = 0;
    // The records are reset as well, so a later setNumFundamentals exposes default entries and not
    // the old ones.
    for (StdFundamental& f : attr_.Fundamentals) {
        f = StdFundamental{};
    }
}

// Hands out a pointer into the object's own record, so writes through it change the configuration
// directly and it must not outlive the object. It is null for an index outside the current count.
StdFundamental* StdCfgObj::getFundamentalPtr(int index)
{
    if (index < 0 || index >= attr_.NumFundamentals || index >= MAX_FUNDAMENTALS) {
        return nullptr;
    }
    return &attr_.Fundamentals[index];
}

// Returns 0 both for an index outside the count and for a counted record whose frequency is 0.
uint32_t StdCfgObj::getFundamentalFreq(int index)
{
    CriticalSectionGuard guard(lock_);
    if (index < 0 || index >= attr_.NumFundamentals || index >= MAX_FUNDAMENTALS) {
        return 0;
    }
    return attr_.Fundamentals[index].Freq;
}

int StdCfgObj::findFundamental(uint32_t freq)
{
    // Zero is turned away before the search, so a counted record without a frequency is never
    // reported as a match.
    if (freq == 0) {
        return -1;
    }
    CriticalSectionGuard guard(lock_);
    // Returns the lowest index when two fundamentals share a frequency.
    for (int i = 0; i < attr_.NumFundamentals && i < MAX_FUNDAMENTALS; ++i) {
        if (attr_.Fundamentals[i].Freq == freq) {
            return i;
        }
    }
    return -1;
}

// Changes the count only; the segments stay where they are.
void StdCfgObj::setNumDeembedSegs(int n)
{
    CriticalSectionGuard guard(lock_);
    attr_.NumDeembedSegs = clampCount(n, MAX_DEEMBED_SEGS);
}

// The index is checked against the capacity of 10, not against NumDeembedSegs, unlike
// getFundamental. A segment beyond the count can therefore be read.
bool StdCfgObj::getDeembedSeg(StdDeembedSeg& out, int index)
{
    CriticalSectionGuard guard(lock_);
    if (index < 0 || index >= MAX_DEEMBED_SEGS) {
        return false;
    }
    out = attr_.DeembedSegs[index];
    return true;
}

// Also accepts places beyond the count and leaves the count alone, so such a segment takes part
// only once setNumDeembedSegs covers it.
bool StdCfgObj::setDeembedSeg(const StdDeembedSeg& seg, int index)
{
    CriticalSectionGuard guard(lock_);
    if (index < 0 || index >= MAX_DEEMBED_SEGS) {
        return false;
    }
    attr_.DeembedSegs[index] = seg;
    return true;
}

int StdCfgObj::getDeembedSegs(StdDeembedSeg* p_out, int maxCount)
{
    if (p_out == nullptr) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    // As in getFundamentals, the smallest of count, maxCount and capacity decides, and a negative
    // maxCount ends as 0.
    int n = attr_.NumDeembedSegs < maxCount ? attr_.NumDeembedSegs : maxCount;
    n = n > MAX_DEEMBED_SEGS ? MAX_DEEMBED_SEGS : n;
    for (int i = 0; i < n; ++i) {
        p_out[i] = attr_.DeembedSegs[i];
    }
    return n < 0 ? 0 : n;
}

int StdCfgObj::setDeembedSegs(const StdDeembedSeg* p_segs, int n)
{
    const uint8_t count = clampCount(n, MAX_DEEMBED_SEGS);
    if (p_segs == nullptr) {
        return count;
    }
    CriticalSectionGuard guard(lock_);
    attr_.NumDeembedSegs = count;
    for (int i = 0; i < count; ++i) {
        attr_.DeembedSegs[i] = p_segs[i];
    }
    return count;
}

void StdCfgObj::setDeembedOpts(uint8_t opts)
{
    CriticalSectionGuard guard(lock_);
    attr_.DeembedOpts = opts;
}

void StdCfgObj::setDeembedEnabled(bool enabled)
{
    CriticalSectionGuard guard(lock_);
    // Touches bit 0 alone, so the direction in bit 7 survives: 0x81 becomes 0x80 when disabled.
    attr_.DeembedOpts =
        static_cast<uint8_t>(enabled ? (attr_.DeembedOpts | 0x01) : (attr_.DeembedOpts & ~0x01));
}

void StdCfgObj::setDeembedDirection(bool direction)
{
    CriticalSectionGuard guard(lock_);
    // Touches bit 7 alone: 0x01 becomes 0x81 with direction true and returns to 0x01 with false.
    attr_.DeembedOpts =
        static_cast<uint8_t>(direction ? (attr_.DeembedOpts | 0x80) : (attr_.DeembedOpts & ~0x80));
}

// Segments go back to their defaults (Z0 50, Vp 1), not to zero as in clearStdCfgAttr, and both
// option bits are cleared with the rest of DeembedOpts.
void StdCfgObj::resetDeembed()
{
    CriticalSectionGuard guard(lock_);
    attr_.DeembedOpts = 0;
    attr_.NumDeembedSegs = 0;
    for (StdDeembedSeg& s : attr_.DeembedSegs) {
        s = StdDeembedSeg{};
    }
}

void StdCfgObj::setAvgWindow(int code)
{
    CriticalSectionGuard guard(lock_);
    attr_.AvgWindow = clampCount(code, MAX_AVG_WINDOW);
}

int StdCfgObj::getAvgWindowSize() const
{
    const int code = attr_.AvgWindow > MAX_AVG_WINDOW ? MAX_AVG_WINDOW : attr_.AvgWindow;
    // The code is an exponent: 3 gives 8 and 7 gives 128. Code 0 is treated apart, because the
    // shift would give 1 and not 0.
    return code == 0 ? 0 : 1 << code;
}

void StdCfgObj::setAvgChangePerc(uint16_t perc)
{
    CriticalSectionGuard guard(lock_);
    attr_.AvgChangePerc = perc;
}

// The value is stored as given, without a range check.
void StdCfgObj::setDataUpdateRate(int32_t ms)
{
    CriticalSectionGuard guard(lock_);
    attr_.DataUpdateRate = ms;
}

int32_t StdCfgObj::getPulseSyncDelay()
{
    CriticalSectionGuard guard(lock_);
    return attr_.PulseSyncDelay;
}

void StdCfgObj::setPulseSyncDelay(int32_t delay)
{
    CriticalSectionGuard guard(lock_);
    attr_.PulseSyncDelay = delay;
}

// Changes the count only; the timing values of states beyond it are kept, still compared by equals
// and still written by serialize.
void StdCfgObj::setNumStates(int n)
{
    CriticalSectionGuard guard(lock_);
    attr_.NumStates = clampCount(n, MAX_STATES);
}

void StdCfgObj::setPulsePeriod(int32_t period)
{
    CriticalSectionGuard guard(lock_);
    attr_.PulsePeriod = period;
}

// The state index is 0-based. An index outside 0 to 3 gives 0, which cannot be told from a stored
// 0; the other state getters answer in the same way.
int32_t StdCfgObj::getTrkStateDelay(int state) const
{
    return validState(state) ? attr_.TrkStateDelay[state] : 0;
}

int32_t StdCfgObj::getTrkStateDur(int state) const
{
    return validState(state) ? attr_.TrkStateDur[state] : 0;
}

int32_t StdCfgObj::getTrkStateNumFrames(int state) const
{
    return validState(state) ? attr_.TrkStateNumFrames[state] : 0;
}

int32_t StdCfgObj::getDetStateDelay(int state) const
{
    return validState(state) ? attr_.DetStateDelay[state] : 0;
}

int32_t StdCfgObj::getDetStateDur(int state) const
{
    return validState(state) ? attr_.DetStateDur[state] : 0;
}

// Refuses an index outside 0 to 3 before taking the lock, leaving everything unchanged. The value
// itself is not checked, and the other state setters follow the same pattern.
bool StdCfgObj::setTrkStateDelay(int state, int32_t value)
{
    if (!validState(state)) {
        return false;
    }
    CriticalSectionGuard guard(lock_);
    attr_.TrkStateDelay[state] = value;
    return true;
}

bool StdCfgObj::setTrkStateDur(int state, int32_t value)
{
    if (!validState(state)) {
        return false;
    }
    CriticalSectionGuard guard(lock_);
    attr_.TrkStateDur[state] = value;
    return true;
}

bool StdCfgObj::setTrkStateNumFrames(int state, int32_t value)
{
    if (!validState(state)) {
        return false;
    }
    CriticalSectionGuard guard(lock_);
    attr_.TrkStateNumFrames[state] = value;
    return true;
}

bool StdCfgObj::setDetStateDelay(int state, int32_t value)
{
    if (!validState(state)) {
        return false;
    }
    CriticalSectionGuard guard(lock_);
    attr_.DetStateDelay[state] = value;
    return true;
}

bool StdCfgObj::setDetStateDur(int state, int32_t value)
{
    if (!validState(state)) {
        return false;
    }
    CriticalSectionGuard guard(lock_);
    attr_.DetStateDur[state] = value;
    return true;
}

void StdCfgObj::setTrkDataViaRS232En(int32_t enabled)
{
    CriticalSectionGuard guard(lock_);
    // Kept as the full integer, not reduced to 0 or 1, and sent that way by serialize.
    attr_.trkDataViaRS232En = enabled;
}

int32_t StdCfgObj::getToneGroupNum()
{
    CriticalSectionGuard guard(lock_);
    return attr_.ToneGroupNum;
}

void StdCfgObj::setToneGroupNum(int32_t group)
{
    CriticalSectionGuard guard(lock_);
    attr_.ToneGroupNum = group;
}

// Writes all three records whatever the count, so the block has a fixed 3 * 48 = 144 bytes. The
// count is not in the block; serialize sends it separately.
int StdCfgObj::writeFundamentals(uint8_t* buf, int max)
{
    if (buf == nullptr || max < FUNDAMENTALS_BLOCK_SIZE) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    for (int i = 0; i < MAX_FUNDAMENTALS; ++i) {
        writeFundamental(buf + i * FUNDAMENTAL_SIZE, attr_.Fundamentals[i]);
    }
    return FUNDAMENTALS_BLOCK_SIZE;
}

// Overwrites all three records but not NumFundamentals, which a caller has to set itself, as
// deserialize does.
int StdCfgObj::readFundamentals(const uint8_t* buf, int len)
{
    if (buf == nullptr || len < FUNDAMENTALS_BLOCK_SIZE) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    for (int i = 0; i < MAX_FUNDAMENTALS; ++i) {
        readFundamental(buf + i * FUNDAMENTAL_SIZE, attr_.Fundamentals[i]);
    }
    return FUNDAMENTALS_BLOCK_SIZE;
}

// Like the fundamentals block, it carries every place regardless of the count: 10 * 20 = 200
// bytes.
int StdCfgObj::writeDeembedSegs(uint8_t* buf, int max)
{
    if (buf == nullptr || max < DEEMBED_BLOCK_SIZE) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    for (int i = 0; i < MAX_DEEMBED_SEGS; ++i) {
        writeSegment(buf + i * DEEMBED_SEG_SIZE, attr_.DeembedSegs[i]);
    }
    return DEEMBED_BLOCK_SIZE;
}

// Refuses a short buffer before any segment is touched, and leaves NumDeembedSegs to the caller.
int StdCfgObj::readDeembedSegs(const uint8_t* buf, int len)
{
    if (buf == nullptr || len < DEEMBED_BLOCK_SIZE) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    for (int i = 0; i < MAX_DEEMBED_SEGS; ++i) {
        readSegment(buf + i * DEEMBED_SEG_SIZE, attr_.DeembedSegs[i]);
    }
    return DEEMBED_BLOCK_SIZE;
}

// Needs room for the whole packet and writes nothing when there is less. The lock is held from the
// first byte to the last, so the packet shows one state of the configuration.
int StdCfgObj::serialize(uint8_t* buf, int max)
{
    if (buf == nullptr || max < PACKET_SIZE) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    // Reserved and padding bytes go out as 0, never as whatever the buffer held.
    std::memset(buf, 0, PACKET_SIZE);
    buf[OFF_NUM_FUNDS] = attr_.NumFundamentals;
    // Returns no error to handle: the buffer is known to be non-null and the size passed is
    // exactly the one required.
    writeFundamentals(buf + OFF_FUNDS, FUNDAMENTALS_BLOCK_SIZE);
    // The cast keeps the bit pattern, so a negative value survives the trip: -1000 is sent as FF
    // FF FC 18 and deserialize turns it back into -1000.
    putBE32(buf + OFF_PULSE_SYNC_DELAY, static_cast<uint32_t>(attr_.PulseSyncDelay));
    putBE32(buf + OFF_DATA_UPDATE_RATE, static_cast<uint32_t>(attr_.DataUpdateRate));
    buf[OFF_AVG_WINDOW] = attr_.AvgWindow;
    putBE16(buf + OFF_AVG_CHANGE_PERC, attr_.AvgChangePerc);
    buf[OFF_DEEMBED_OPTS] = attr_.DeembedOpts;
    buf[OFF_NUM_SEGS] = attr_.NumDeembedSegs;
    writeDeembedSegs(buf + OFF_SEGS, DEEMBED_BLOCK_SIZE);
    buf[OFF_NUM_STATES] = attr_.NumStates;
    putBE32(buf + OFF_PULSE_PERIOD, static_cast<uint32_t>(attr_.PulsePeriod));
    for (int s = 0; s < MAX_STATES; ++s) {
        // Each state takes five 4-byte values, so state index 1 starts at 363 + 20 = 383.
        // deserialize relies on the same order.
        uint8_t* p = buf + OFF_STATES + s * STATE_SIZE;
        putBE32(p + 0, static_cast<uint32_t>(attr_.TrkStateDelay[s]));
        putBE32(p + 4, static_cast<uint32_t>(attr_.TrkStateDur[s]));
        putBE32(p + 8, static_cast<uint32_t>(attr_.TrkStateNumFrames[s]));
        putBE32(p + 12, static_cast<uint32_t>(attr_.DetStateDelay[s]));
        putBE32(p + 16, static_cast<uint32_t>(attr_.DetStateDur[s]));
    }
    putBE32(buf + OFF_RS232, static_cast<uint32_t>(attr_.trkDataViaRS232En));
    putBE32(buf + OFF_TONE_GROUP, static_cast<uint32_t>(attr_.ToneGroupNum));
    return PACKET_SIZE;
}

// Demands the full 460 bytes although only 451 are read. The check comes before the first store,
// so a refused packet leaves the configuration as it was; past it nothing can be refused any more.
int StdCfgObj::deserialize(const uint8_t* buf, int len)
{
    if (buf == nullptr || len < PACKET_SIZE) {
        return 0;
    }
    CriticalSectionGuard guard(lock_);
    // The count is limited as it is stored, because other methods use it as a loop bound and
    // index: a byte of 200 becomes 3.
    attr_.NumFundamentals = limited<uint8_t>(buf[OFF_NUM_FUNDS], MAX_FUNDAMENTALS);
    readFundamentals(buf + OFF_FUNDS, FUNDAMENTALS_BLOCK_SIZE);
    attr_.PulseSyncDelay = static_cast<int32_t>(getBE32(buf + OFF_PULSE_SYNC_DELAY));
    attr_.DataUpdateRate = static_cast<int32_t>(getBE32(buf + OFF_DATA_UPDATE_RATE));
    attr_.AvgWindow = limited<uint8_t>(buf[OFF_AVG_WINDOW], MAX_AVG_WINDOW);
    attr_.AvgChangePerc = getBE16(buf + OFF_AVG_CHANGE_PERC);
    attr_.DeembedOpts = buf[OFF_DEEMBED_OPTS];
    attr_.NumDeembedSegs = limited<uint8_t>(buf[OFF_NUM_SEGS], MAX_DEEMBED_SEGS);
    readDeembedSegs(buf + OFF_SEGS, DEEMBED_BLOCK_SIZE);
    attr_.NumStates = limited<uint8_t>(buf[OFF_NUM_STATES], MAX_STATES);
    attr_.PulsePeriod = static_cast<int32_t>(getBE32(buf + OFF_PULSE_PERIOD));
    for (int s = 0; s < MAX_STATES; ++s) {
        const uint8_t* p = buf + OFF_STATES + s * STATE_SIZE;
        attr_.TrkStateDelay[s] = static_cast<int32_t>(getBE32(p + 0));
        attr_.TrkStateDur[s] = static_cast<int32_t>(getBE32(p + 4));
        attr_.TrkStateNumFrames[s] = static_cast<int32_t>(getBE32(p + 8));
        attr_.DetStateDelay[s] = static_cast<int32_t>(getBE32(p + 12));
        attr_.DetStateDur[s] = static_cast<int32_t>(getBE32(p + 16));
    }
    attr_.trkDataViaRS232En = static_cast<int32_t>(getBE32(buf + OFF_RS232));
    attr_.ToneGroupNum = static_cast<int32_t>(getBE32(buf + OFF_TONE_GROUP));
    // Returns the bytes read, 451, not the packet size of 460 that serialize returns. A caller
    // stepping through a buffer has to account for the reserved tail itself.
    return PACKET_CONSUMED;
}
