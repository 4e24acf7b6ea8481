/*
 * Keeps the de-embedding segments in a probe list and a cable list, presents them as one index
 * space, and moves them to and from the stored section. Lookups and removals by name or index try
 * the probe list first and then the cable list. load rebuilds both lists through add and holds the
 * user's segments to the page's ranges, while save writes them back numbered by index. Both build
 * their value names with segKey, and storedValues declares the same names.
 */
#include "qtx2gui/qtxcomm/DeeSegmentList.h"

#include <algorithm>
#include <string>

#include "qtx2gui/source/regopts/StoredValues.h"
#include "qtx2gui/source/regopts/TrackingRules.h"

namespace {

// The suffix brings its own dot: segKey(3, ".Len") gives "Seg3.Len".
std::string segKey(int n, const char* suffix)
{
    return "Seg" + std::to_string(n) + suffix;
}

// The segment number n of a value name "Seg<n>.<suffix>" (value names compare without regard to case);
// 0 for any other name.
long segmentNumber(const std::string& name)
{
    // The shortest name that can match, such as "Seg1.", has five characters; the size test also
    // guards the three index reads that follow.
    if (name.size() < 5 || (name[0] != 'S' && name[0] != 's') || (name[1] != 'E' && name[1] != 'e') ||
        (name[2] != 'G' && name[2] != 'g')) {
        return 0;
    }
    long n = 0;
    std::size_t i = 3;
    // At most ten digits are taken. An eleventh leaves i on a digit instead of the dot, so the
    // name counts as no segment.
    for (; i < name.size() && i < 13 && name[i] >= '0' && name[i] <= '9'; ++i) {
        n = n * 10 + (name[i] - '0');
    }
    // "Seg12.Len" stops with n = 12 and i on the dot, giving 12; "Seg.Len" has no digit, so i is
    // still 3 and the result is 0.
    return i > 3 && i < name.size() && name[i] == '.' ? n : 0;
}

DeeSegment* findIn(std::vector<std::unique_ptr<DeeSegment>>& list, const char* name)
{
    for (auto& p_seg : list) {
        if (p_seg->getName() == name) {
            return p_seg.get();
        }
    }
    return nullptr;
}

bool removeFrom(std::vector<std::unique_ptr<DeeSegment>>& list, const char* name)
{
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& p_seg) { return p_seg->getName() == name; });
    if (it == list.end()) {
        return false;
    }
    // Erasing the entry deletes the segment, so a pointer to it from get or find is no longer
    // valid. Pointers to the others stay good because each segment has its own allocation, but the
    // indexes after it move down by one.
    list.erase(it);
    return true;
}

}  // namespace

DeeSegmentList::DeeSegmentList() : Persistent(DEEMBED_LIST_SECTION) {}

DeeSegmentList::~DeeSegmentList() = default;

void DeeSegmentList::add(const DeeSegment& segment)
{
    (segment.isProbe() ? probeSegs_ : cableSegs_).push_back(std::make_unique<DeeSegment>(segment));
}

// The direction flag is left as it is.
void DeeSegmentList::clear()
{
    probeSegs_.clear();
    cableSegs_.clear();
}

void DeeSegmentList::clearProbeSegments()
{
    probeSegs_.clear();
}

int DeeSegmentList::getCount() const
{
    return static_cast<int>(probeSegs_.size() + cableSegs_.size());
}

DeeSegment* DeeSegmentList::get(int index)
{
    if (index < 0 || index >= getCount()) {
        return nullptr;
    }
    const auto i = static_cast<std::size_t>(index);
    // With 2 probe and 3 cable segments, index 1 is the second probe segment and index 3 is
    // cableSegs_[1].
    return i < probeSegs_.size() ? probeSegs_[i].get() : cableSegs_[i - probeSegs_.size()].get();
}

DeeSegment* DeeSegmentList::find(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    DeeSegment* p_seg = findIn(probeSegs_, name);
    return p_seg != nullptr ? p_seg : findIn(cableSegs_, name);
}

bool DeeSegmentList::remove(const char* name)
{
    if (name == nullptr) {
        return false;
    }
    // The cable list is searched only when the probe list had no match, so one call removes at
    // most one segment even if both lists hold the name.
    return removeFrom(probeSegs_, name) || removeFrom(cableSegs_, name);
}

bool DeeSegmentList::removeAt(int index)
{
    const int probes = getProbeCount();
    if (index < 0 || index >= getCount()) {
        return false;
    }
    if (index < probes) {
        probeSegs_.erase(probeSegs_.begin() + index);
    } else {
        cableSegs_.erase(cableSegs_.begin() + (index - probes));
    }
    return true;
}

void DeeSegmentList::load()
{
    ReadScope scope(*this);
    // Comes before the holdInRange calls below, so that what getOutOfRange tells belongs to this
    // load.
    clearOutOfRange();
    Direction_ = getProfileInt("Direction", 0) != 0;
    clear();
    const int count = getDeclaredInt("NumSegments", 0);
    // A damaged count must not make up millions of empty segments: stop after the last stored one.
    long last = 0;
    for (const std::string& name : getProfileValueNames()) {
        last = std::max(last, segmentNumber(name));
    }
    // With "NumSegments" at 1000000 and Seg3 the highest key, 3 segments are read; with
    // "NumSegments" at 2, only 2. A count of 0 or less reads none.
    last = std::min<long>(last, count);
    int users = 0;
    // A number missing in between still makes a segment: with keys for 1 and 3 and a count of 3,
    // number 2 becomes a user segment with Z0 50 and Vp 1.
    for (int n = 1; n <= static_cast<int>(last); ++n) {
        DeeSegment seg;
        seg.setName(getProfileString(segKey(n, ".Name").c_str()));
        // Read before the values, because both the limit on user segments and the range check
        // depend on the flag.
        seg.setIsProbe(getProfileInt(segKey(n, ".IsProbe").c_str(), 0) != 0);
        // The user's segments beyond what the page takes are left out, told by their count below.
        if (!seg.isProbe() && ++users > DEEMBED_USER_SEGMENTS.max)
            continue;
        DeeSegParams* p = seg.getParams();
        p->Loss = static_cast<float>(getDeclaredDouble(segKey(n, ".Loss").c_str(), 0.0));
        p->Resv = static_cast<float>(getDeclaredDouble(segKey(n, ".Resv").c_str(), 0.0));
        const struct {
            float* value;
            const char* suffix;
            double defaultValue;
            const RealRange& range;
        } values[] = {{&p->Len, ".Len", 0.0, DEEMBED_LENGTH},
                      {&p->Z0, ".Z0", 50.0, DEEMBED_Z0},
                      {&p->Vp, ".Vp", 1.0, DEEMBED_VP}};
        for (const auto& v : values) {
            const std::string key = segKey(n, v.suffix);
            const double stored = getProfileDouble(key.c_str(), v.defaultValue);
            // The probe's segments are the receiver's; the page holds the user's to its fields.
            *v.value = static_cast<float>(seg.isProbe() ? stored : holdInRange(key.c_str(), stored, v.range));
        }
        add(seg);
    }
    // Called only for the note it leaves, as its result is not used. users also counts the
    // segments left out, so 12 stored user segments are checked as 12 although 10 were kept.
    holdInRange("NumSegments", users, DEEMBED_USER_SEGMENTS);
}

bool DeeSegmentList::save()
{
    WriteScope scope(*this);
    writeProfileBool("Direction", Direction_);
    const int count = getCount();
    // The count also bounds the next load: after the list shrinks from 5 to 3, keys of Seg4 and
    // Seg5 that might remain are not read.
    writeProfileInt("NumSegments", count);
    for (int i = 0; i < count; ++i) {
        const DeeSegment* p_seg = get(i);
        // Indexes start at 0 and stored numbers at 1, so index 0 is written as Seg1.
        const int n = i + 1;
        const DeeSegParams* p = p_seg->getParams();
        writeProfileString(segKey(n, ".Name").c_str(), p_seg->getName());
        writeProfileBool(segKey(n, ".IsProbe").c_str(), p_seg->isProbe());
        writeProfileDouble(segKey(n, ".Loss").c_str(), p->Loss);
        writeProfileDouble(segKey(n, ".Resv").c_str(), p->Resv);
        writeProfileDouble(segKey(n, ".Len").c_str(), p->Len);
        writeProfileDouble(segKey(n, ".Z0").c_str(), p->Z0);
        writeProfileDouble(segKey(n, ".Vp").c_str(), p->Vp);
    }
    return scope.commit();
}

StoredSection DeeSegmentList::storedValues()
{
    // The list holds the user's segments and the probe's: a count that sizes the list.
    static const ValueRange COUNT{"De-embedding", "number of segments", 0, 64, betweenWarning};
    // Loss and Resv share this entry, whose bounds leave them practically unlimited, negative
    // values included.
    static const RealRange LOSS{"De-embedding", "segment loss", -REAL_NO_MAX, REAL_NO_MAX, betweenWarning};
    return {DEEMBED_LIST_SECTION,
            true,
            {flagValue("Direction", "De-embedding", "direction"), wholeValue("NumSegments", COUNT),
             textValue("Seg#.Name"), flagValue("Seg#.IsProbe", "De-embedding", "probe segment"),
             realValue("Seg#.Loss", LOSS), realValue("Seg#.Resv", LOSS),
             realValue("Seg#.Len", DEEMBED_LENGTH), realValue("Seg#.Z0", DEEMBED_Z0),
             realValue("Seg#.Vp", DEEMBED_VP)},
            {}};
}
