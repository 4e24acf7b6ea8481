#pragma once

#include <memory>
#include <vector>

#include "qtx2gui/qtxcomm/DeeSegment.h"
#include "qtx2gui/source/regopts/Persistent.h"

// All known de-embedding segments, probe segments and cable segments in two lists, with the de-embedding
// direction flag, stored in the section "DeeSegList": "Direction", "NumSegments" and per segment n (from 1)
// "Seg<n>.Name", ".IsProbe", ".Loss", ".Resv", ".Len", ".Z0", ".Vp".
//
// Index space: 0 to probe count - 1 are the probe segments in their order, the cable segments follow. A
// save therefore numbers the probe segments first; a load puts each segment into the list its IsProbe flag
// names, in the order of the numbers.
struct StoredSection;

class DeeSegmentList : public Persistent {
public:
    DeeSegmentList();

    // The values of the list's section, with the ranges they are taken in.
    static StoredSection storedValues();
    ~DeeSegmentList() override;

    // Appends a copy to the probe list or the cable list, by the segment's probe flag.
    void add(const DeeSegment& segment);
    void clear();
    void clearProbeSegments();
    int getCount() const;
    int getProbeCount() const { return static_cast<int>(probeSegs_.size()); }
    // The segment at the index; null outside 0 to count - 1.
    DeeSegment* get(int index);
    // The first segment of that name (case counts), probe segments first; null when none or for null.
    DeeSegment* find(const char* name);
    // Deletes the first segment of that name, probe segments first; true when one was removed.
    bool remove(const char* name);
    // Deletes the segment at the index (the index space above); false outside 0 to count - 1.
    bool removeAt(int index);

    bool getDirection() const { return Direction_; }
    void setDirection(bool direction) { Direction_ = direction; }

    // Discards every segment held and reads the stored ones. Segments numbered above the highest number
    // that has a key in the section are not made up, whatever "NumSegments" says. The user's segments are
    // held to the de-embedding page's ranges (getOutOfRange tells what was not): those beyond the tenth are
    // left out, and a length, impedance or velocity factor below the page's least is taken as that.
    void load();
    // False when the store refused.
    bool save();

private:
    std::vector<std::unique_ptr<DeeSegment>> probeSegs_;
    std::vector<std::unique_ptr<DeeSegment>> cableSegs_;
    bool Direction_ = false;
};
