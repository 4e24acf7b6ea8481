#pragma once

#include "qtx2gui/source/graph/PESubset.h"
#include "qtx2gui/source/regopts/Persistent.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

// The subsets of one graph, in order, owned by the list. The view-option pages keep a view's selection
// of series in the registry through it: "NumSubsets", then "SS<i>.Title", ".Capacity", ".Units", ".Fund",
// ".Harm" and ".State" for each subset i, in the section its owner sets.
class PESubsetList : public Persistent {
public:
    // The largest ring capacity a stored subset list may ask for (what the view-option pages allow).
    static constexpr int MAX_STORED_CAPACITY = 20000;
    // The most subsets a stored list is read with; a graph shows at most 15.
    static constexpr int MAX_STORED_SUBSETS = 64;
    // Units codes index tables of this many entries.
    static constexpr int NUM_UNITS = 15;

    PESubsetList() = default;
    ~PESubsetList() override = default;

    // The largest ring a subset added from now on gets: a larger capacity asked for is cut to it. A graph
    // that keeps a bounded number of points sets it, so that no count it is handed allocates beyond that.
    void setCapacityLimit(int limit) { capacityLimit_ = limit; }
    int getCapacityLimit() const { return capacityLimit_; }

    // Removes a subset of the same title, then appends the new one.
    PESubset* addSubset(const std::string& title, int capacity, int units, int fund, int harm, int state);
    // As addSubset; also removes the subset with that id when no title matched.
    PESubset* addSubset(const std::string& title, int capacity, int units, int id);
    PESubset* addSubset(const std::string& title, int capacity, int units, int fund, int state);

    // The first subset of that title, id or position is deleted and removed; false when none.
    bool removeSubset(const std::string& title);
    bool removeById(int id);
    bool removeAt(int index);
    void clear() { subsets_.clear(); }

    int getNumSubsets() const { return static_cast<int>(subsets_.size()); }
    // Null outside 0 to count - 1.
    PESubset* getSubset(int index) const;
    PESubset* findByTitle(const std::string& title) const;
    // Null for id 0.
    PESubset* findById(int id) const;

    // Over the subsets; 0 for an empty list.
    virtual int getMaxCount() const;
    virtual int getMinCapacity() const;
    virtual int getMinFree() const;
    // Runs of equal units in list order (units 4, 4, 5 give 2; 4, 5, 4 give 3).
    virtual int getNumUnitRuns() const;

    // Replaces the list with the stored one. Each number is held to its range (GraphRules.h: a count of at most
    // MAX_STORED_SUBSETS, a capacity of at most MAX_STORED_CAPACITY, ...), so a damaged value never allocates a
    // huge ring: one outside is taken as the nearest bound; each is noted (getOutOfRange) for the program to
    // tell. A series' label is its title, so units that cannot be read or lie outside 0 to 14 are those of
    // the quantity its title names (quantityNamed), so that it draws what its label says; for a title that
    // names none, units outside are those of the subset read before (0 for the first).
    virtual void load();
    // False when the store refused.
    virtual bool save();

    // The quantity code a series title names as its last part ("13.56: 2: 1: Voltage" names 4; "Frequency"
    // names 3, as the pages offer it); -1 for a title that names none.
    static int quantityNamed(const std::string& title);

private:
    static std::string key(int index, const char* suffix);

    std::vector<std::unique_ptr<PESubset>> subsets_;
    int capacityLimit_ = INT_MAX;
};
