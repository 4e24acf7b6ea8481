/*
 * Keeps a graph's series in list order and stores them in a profile section. Adding first deletes
 * a series of the same title, so a replacement moves to the end and pointers to the old one become
 * invalid. load adds through addSubset as well, so the capacity limit and the title rule also hold
 * for stored lists. The minimum and maximum queries combine the state of the separate rings into
 * one number for the graph.
 */
#include "qtx2gui/source/graph/PESubsetList.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "qtx2gui/source/graph/QuantityNames.h"
#include "qtx2gui/source/regopts/GraphRules.h"

// Index 3 with the suffix .Title gives SS3.Title; load and save both build their keys here so that
// they match.
std::string PESubsetList::key(int index, const char* suffix)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%d%s", "SS", index, suffix);
    return buf;
}

int PESubsetList::quantityNamed(const std::string& title)
{
    // A title without a colon names nothing, even when the whole of it is a quantity's name.
    const std::size_t colon = title.rfind(':');
    if (colon == std::string::npos)
        return -1;
    const std::size_t first = title.find_first_not_of(' ', colon + 1);
    const std::size_t last = title.find_last_not_of(' ');
    if (first == std::string::npos)
        return -1;
    const std::string name = title.substr(first, last - first + 1);
    // "Frequency" titles both frequency codes; the pages offer the later one.
    for (int code = NUM_QUANTITY_CODES - 1; code >= 0; --code)
        if (name == QUANTITY_TITLES[code])
            return code;
    return -1;
}

PESubset* PESubsetList::addSubset(const std::string& title, int capacity, int units, int fund, int harm,
                                  int state)
{
    removeSubset(title);
    // The limit acts at creation: with a limit of 500, a request for 2000 gives a ring of 500, and
    // changing the limit later leaves that ring as it is.
    subsets_.push_back(
        std::make_unique<PESubset>(title, std::min(capacity, capacityLimit_), units, fund, harm, state));
    return subsets_.back().get();
}

PESubset* PESubsetList::addSubset(const std::string& title, int capacity, int units, int id)
{
    // At most one subset is removed: after a title match, another subset with this id stays in the
    // list.
    if (!removeSubset(title))
        removeById(id);
    subsets_.push_back(std::make_unique<PESubset>(title, std::min(capacity, capacityLimit_), units, id));
    return subsets_.back().get();
}

PESubset* PESubsetList::addSubset(const std::string& title, int capacity, int units, int fund, int state)
{
    removeSubset(title);
    subsets_.push_back(
        std::make_unique<PESubset>(title, std::min(capacity, capacityLimit_), units, fund, state));
    return subsets_.back().get();
}

bool PESubsetList::removeSubset(const std::string& title)
{
    auto it =
        std::find_if(subsets_.begin(), subsets_.end(), [&](const auto& s) { return s->getTitle() == title; });
    if (it == subsets_.end())
        return false;
    subsets_.erase(it);
    return true;
}

bool PESubsetList::removeById(int id)
{
    auto it = std::find_if(subsets_.begin(), subsets_.end(), [&](const auto& s) { return s->getId() == id; });
    if (it == subsets_.end())
        return false;
    subsets_.erase(it);
    return true;
}

bool PESubsetList::removeAt(int index)
{
    if (index < 0 || index >= getNumSubsets())
        return false;
    subsets_.erase(subsets_.begin() + index);
    return true;
}

PESubset* PESubsetList::getSubset(int index) const
{
    if (index < 0 || index >= getNumSubsets())
        return nullptr;
    // Subsets are held by pointer, so this address stays valid while the vector grows, until the
    // subset itself is removed.
    return subsets_[static_cast<std::size_t>(index)].get();
}

PESubset* PESubsetList::findByTitle(const std::string& title) const
{
    for (const auto& s : subsets_)
        if (s->getTitle() == title)
            return s.get();
    return nullptr;
}

PESubset* PESubsetList::findById(int id) const
{
    // Subsets built without an id carry 0, so a search for 0 would hit the first of those.
    if (id == 0)
        return nullptr;
    for (const auto& s : subsets_)
        if (s->getId() == id)
            return s.get();
    return nullptr;
}

int PESubsetList::getMaxCount() const
{
    int n = 0;
    for (const auto& s : subsets_)
        n = std::max(n, s->getPoints().getCount());
    return n;
}

int PESubsetList::getMinCapacity() const
{
    // Without this, the INT_MAX start value would be the answer for an empty list.
    if (subsets_.empty())
        return 0;
    int n = INT_MAX;
    for (const auto& s : subsets_)
        n = std::min(n, s->getPoints().getCapacity());
    return n;
}

int PESubsetList::getMinFree() const
{
    if (subsets_.empty())
        return 0;
    // The result is how many points can still go into every ring before one drops its oldest: free
    // room of 5 and 2 gives 2.
    int n = INT_MAX;
    for (const auto& s : subsets_)
        n = std::min(n, s->getPoints().getFree());
    return n;
}

int PESubsetList::getNumUnitRuns() const
{
    int runs = 0;
    // 15 lies past the codes 0 to 14, so the first subset differs from it and opens a run.
    int last = NUM_UNITS;
    for (const auto& s : subsets_) {
        if (s->getUnits() != last) {
            ++runs;
            last = s->getUnits();
        }
    }
    return runs;
}

void PESubsetList::load()
{
    ReadScope scope(*this);
    clearOutOfRange();
    clear();
    // The ranges of the graph the section belongs to, named with its page.
    const GraphRanges& r = graphRangesOf(getSection());
    const int n = getProfileIntInRange("NumSubsets", 0, r.subsetCount);
    int units = 0;
    for (int i = 0; i < n; ++i) {
        const std::string title = getProfileString(key(i, ".Title").c_str(), "");
        const int capacity = getProfileIntInRange(key(i, ".Capacity").c_str(), 0, r.subsetCapacity);
        // The quantity the series draws is the one its title names, which its label shows: units that are not
        // stored, or not as a number, or that are outside the table, are taken from the title (where it names
        // none: 0, and outside the table those of the series before), and are told so.
        const std::string unitsKey = key(i, ".Units");
        const int named = quantityNamed(title);
        const bool titled = named >= 0 && r.subsetUnits.holds(named);
        // A title naming 4 makes 4 both the default for missing units and the replacement for a
        // stored 99. A title naming none gives the range minimum as the default, and the
        // replacement is worked out from the units the previous pass left.
        if (const int storedUnits = getProfileInt(unitsKey.c_str(), titled ? named : r.subsetUnits.min);
            r.subsetUnits.holds(storedUnits)) {
            units = storedUnits;
        } else {
            units = static_cast<int>(takeOutside(unitsKey.c_str(), storedUnits, r.subsetUnits,
                                                 titled ? named : r.subsetUnits.nearest(units)));
        }
        const int fund = getProfileIntInRange(key(i, ".Fund").c_str(), 0, r.subsetFund);
        const int harm = getProfileIntInRange(key(i, ".Harm").c_str(), 0, r.subsetHarm);
        const int state = getProfileIntInRange(key(i, ".State").c_str(), 0, r.subsetState);
        // No id is stored, so loaded subsets have id 0. A repeated title replaces the earlier
        // entry, so the list can end up shorter than n.
        addSubset(title, capacity, units, fund, harm, state);
    }
}

bool PESubsetList::save()
{
    WriteScope scope(*this);
    // load reads entries below this count and no others, so it decides which stored keys belong to
    // the list.
    writeProfileInt("NumSubsets", getNumSubsets());
    for (int i = 0; i < getNumSubsets(); ++i) {
        const PESubset& s = *subsets_[static_cast<std::size_t>(i)];
        writeProfileString(key(i, ".Title").c_str(), s.getTitle());
        // This is the ring's size after any limit, which can be less than the capacity first asked
        // for.
        writeProfileInt(key(i, ".Capacity").c_str(), s.getPoints().getCapacity());
        writeProfileInt(key(i, ".Units").c_str(), s.getUnits());
        writeProfileInt(key(i, ".Fund").c_str(), s.getFund());
        writeProfileInt(key(i, ".Harm").c_str(), s.getHarm());
        writeProfileInt(key(i, ".State").c_str(), s.getState());
    }
    return scope.commit();
}
