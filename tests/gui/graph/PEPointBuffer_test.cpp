/*
 * Checks the ring of points behind a plotted series, the ordered list of such series, and how that
 * list is stored in a profile and read back. The ring is judged by its logical order, oldest
 * first, and the list by how a matching title or id replaces an entry and so changes the order.
 * The storage tests write keys to a registry file in a temporary directory, directly or through
 * save(), then load a list and compare. Damaged or missing entries must still load with bounded
 * capacities and usable units.
 */
#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegistryStore.h"
#include "qtx2gui/source/graph/PEPointBuffer.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/regopts/Persistent.h"

#include "platform/registry/RegistryTestUtil.h"
#include "support/RecordsProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// Goes through get(), so it shows the logical order with the oldest point at 0, wherever the ring
// currently starts.
std::vector<PEPoint> contents(const PEPointBuffer& b)
{
    std::vector<PEPoint> out;
    for (int i = 0; i < b.getCount(); ++i)
        out.push_back(b.get(i));
    return out;
}

const PEPoint A(1, 10), B(2, 20), C(3, 30), D(4, 40);

TEST(PEPointBuffer, PushIntoFullRingDropsOldestAndTryPushRefuses)
{
    PEPointBuffer b(3);
    EXPECT_TRUE(b.push(A));
    EXPECT_TRUE(b.push(B));
    EXPECT_TRUE(b.push(C));
    // tryPush() refuses and keeps the oldest, while push() further down gives up A to make room
    // for D.
    EXPECT_FALSE(b.tryPush(D));
    EXPECT_EQ(contents(b), (std::vector<PEPoint>{A, B, C}));
    EXPECT_TRUE(b.push(D));
    EXPECT_EQ(contents(b), (std::vector<PEPoint>{B, C, D}));
    EXPECT_EQ(b.get(0), B);
    EXPECT_EQ(b.getFree(), 0);
    // Wrapped several times, the order stays oldest first.
    for (int i = 0; i < 7; ++i)
        b.push(PEPoint(static_cast<float>(i), 0));
    EXPECT_EQ(contents(b), (std::vector<PEPoint>{PEPoint(4, 0), PEPoint(5, 0), PEPoint(6, 0)}));
}

TEST(PEPointBuffer, PopGetAndDefaults)
{
    PEPointBuffer b;
    // The second argument becomes the value that get() returns for an index holding no point.
    b.resize(2, PEPoint(-1, -1));
    EXPECT_EQ(b.get(0), PEPoint(-1, -1));
    b.push(A);
    EXPECT_EQ(b.pop(), A);
    EXPECT_EQ(b.getCount(), 0);
    // Head and tail are back at 0: two pushes fill the ring without wrapping into a stale slot.
    b.push(B);
    b.push(C);
    EXPECT_EQ(contents(b), (std::vector<PEPoint>{B, C}));
    // Index 2 equals the count and -1 lies below the range; neither is an error, and both give the
    // default set by resize().
    EXPECT_EQ(b.get(2), PEPoint(-1, -1));
    EXPECT_EQ(b.get(-1), PEPoint(-1, -1));
    // Resizing to the same capacity empties the ring too.
    b.setCapacity(2);
    EXPECT_EQ(b.getCount(), 0);

    // Without slots there is no oldest point to overwrite, so even push() has to refuse. A
    // negative capacity counts as 0.
    PEPointBuffer none(0);
    EXPECT_FALSE(none.push(A));
    EXPECT_FALSE(none.tryPush(A));
    EXPECT_EQ(none.get(0), PEPoint());
    PEPointBuffer negative(-5);
    EXPECT_EQ(negative.getCapacity(), 0);
}

TEST(PEPointBuffer, AssignmentCopiesTheHeldPoints)
{
    PEPointBuffer src(4);
    for (PEPoint p : {A, B, C, D})
        src.push(p);
    // The fifth push drops the first A and wraps the ring, so the held order no longer begins
    // where filling began. The assignment has to preserve that order and take over the capacity of
    // 4 in place of 1.
    src.push(A);
    PEPointBuffer dst(1);
    dst = src;
    EXPECT_EQ(dst.getCapacity(), 4);
    EXPECT_EQ(contents(dst), (std::vector<PEPoint>{B, C, D, A}));
}

TEST(PESubsetList, AddReplacesByTitleAndMovesItToTheEnd)
{
    PESubsetList list;
    list.addSubset("V", 10, 4, 0, 0, 1);
    list.addSubset("I", 20, 5, 0, 0, 1);
    // The second V becomes a new entry at the end with its own capacity and units, so an index
    // obtained before such a call may point at another subset afterwards.
    list.addSubset("V", 30, 7, 1, 2, 3);
    ASSERT_EQ(list.getNumSubsets(), 2);
    EXPECT_EQ(list.getSubset(0)->getTitle(), "I");
    EXPECT_EQ(list.getSubset(1)->getTitle(), "V");
    EXPECT_EQ(list.getSubset(1)->getPoints().getCapacity(), 30);
    EXPECT_EQ(list.getSubset(1)->getUnits(), 7);
    EXPECT_EQ(list.getSubset(2), nullptr);
    EXPECT_EQ(list.getSubset(-1), nullptr);
    EXPECT_TRUE(list.removeSubset("I"));
    EXPECT_FALSE(list.removeSubset("I"));
    // V is still in the list but was added without an id, so it must not be found under 0. The
    // four-argument form below is the one that sets an id.
    EXPECT_EQ(list.findById(0), nullptr);
    list.addSubset("X", 5, 4, 9);
    EXPECT_EQ(list.findById(9)->getTitle(), "X");
    list.addSubset("Y", 5, 4, 9);  // no title matched: the subset with that id goes
    EXPECT_EQ(list.findByTitle("X"), nullptr);
    EXPECT_FALSE(list.removeAt(5));
    EXPECT_TRUE(list.removeAt(0));
    EXPECT_EQ(list.getNumSubsets(), 1);
}

TEST(PESubsetList, Counts)
{
    PESubsetList list;
    EXPECT_EQ(list.getMaxCount(), 0);
    EXPECT_EQ(list.getMinCapacity(), 0);
    EXPECT_EQ(list.getMinFree(), 0);
    EXPECT_EQ(list.getNumUnitRuns(), 0);
    list.addSubset("a", 200, 4, 0, 0, 0);
    // Zero is a real capacity and must win the minimum wherever it stands, so it is tried as the
    // last entry here and as the first one after clear().
    list.addSubset("b", 0, 4, 0, 0, 0);
    EXPECT_EQ(list.getMinCapacity(), 0);
    list.clear();
    list.addSubset("b", 0, 4, 0, 0, 0);
    list.addSubset("a", 200, 4, 0, 0, 0);
    EXPECT_EQ(list.getMinCapacity(), 0);
    list.removeSubset("b");
    for (int i = 0; i < 5; ++i)
        list.getSubset(0)->getPoints().push(PEPoint());
    EXPECT_EQ(list.getMaxCount(), 5);
    EXPECT_EQ(list.getMinFree(), 195);
}

TEST(PESubsetList, UnitRuns)
{
    // A run is a stretch of neighbouring subsets with equal units, so 4, 5, 4 makes three runs
    // although two different units occur. Units 15 do not count: alone they give 0, and in front
    // of a 4 they add nothing.
    struct Case {
        std::vector<int> units;
        int runs;
    } cases[] = {{{4}, 1}, {{4, 4, 5}, 2}, {{4, 5, 4}, 3}, {{4, 5, 4, 7}, 4}, {{15}, 0}, {{15, 4}, 1}};
    for (const Case& c : cases) {
        PESubsetList list;
        // The titles must differ, since a repeated one would replace the earlier subset and
        // shorten the sequence.
        for (std::size_t i = 0; i < c.units.size(); ++i)
            list.addSubset("s" + std::to_string(i), 1, c.units[i], 0, 0, 0);
        EXPECT_EQ(list.getNumUnitRuns(), c.runs) << testing::PrintToString(c.units);
    }
}

// Points the records profile at the temporary registry file. Instance number 0 goes with the
// leading 0 of the section path that put() writes to, so the two have to agree.
class SubsetListStore : public testing::Test {
protected:
    SubsetListStore()
    {
        setInstanceNum(0);
        recordsprofile::set(&profile_);
        list_.setSection("TimeGraphSS");
    }
    // The profile set in the constructor is a member, so the shared pointer to it is cleared
    // before the members are destroyed.
    ~SubsetListStore() override { recordsprofile::set(nullptr); }

    void put(const std::string& key, int v)
    {
        // A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_TRUE(profile_.writeProfileInt("0\\TimeGraphSS", key, v));
    }
    void put(const std::string& key, const std::string& v)
    {
        ASSERT_TRUE(profile_.writeProfileString("0\\TimeGraphSS", key, v));
    }

    // Declaration order matters: the store needs the directory's path, and the profile needs the
    // store.
    TempDir dir_;
    RegistryStore store_{dir_.file("registry.reg")};
    AppProfile profile_{store_};
    PESubsetList list_;
};

TEST_F(SubsetListStore, SaveAndLoadRoundTrip)
{
    list_.addSubset("Voltage F1", 200, 4, 13560000, 0, 1);
    list_.addSubset("Current F1 H2", 150, 5, 13560000, 1, 2);
    ASSERT_TRUE(list_.save());
    EXPECT_EQ(profile_.getProfileInt("0\\TimeGraphSS", "NumSubsets", -1), 2);
    EXPECT_EQ(profile_.getProfileString("0\\TimeGraphSS", "SS1.Title"), "Current F1 H2");
    EXPECT_EQ(profile_.getProfileInt("0\\TimeGraphSS", "SS1.Capacity", -1), 150);

    PESubsetList loaded;
    loaded.setSection("TimeGraphSS");
    // Loading replaces what the list held, so this subset must be gone afterwards.
    loaded.addSubset("stale", 1, 4, 0, 0, 0);
    loaded.load();
    ASSERT_EQ(loaded.getNumSubsets(), 2);
    const PESubset* s = loaded.getSubset(1);
    EXPECT_EQ(s->getTitle(), "Current F1 H2");
    EXPECT_EQ(s->getPoints().getCapacity(), 150);
    EXPECT_EQ(s->getUnits(), 5);
    EXPECT_EQ(s->getFund(), 13560000);
    EXPECT_EQ(s->getHarm(), 1);
    EXPECT_EQ(s->getState(), 2);
}

TEST_F(SubsetListStore, LoadTakesThePreviousUnitsForUnknownOnesAndLaterTitlesReplaceEarlier)
{
    put("NumSubsets", 3);
    put("SS0.Title", "a");
    put("SS0.Units", 7);
    put("SS1.Title", "b");
    // 20 is outside the units table and "b" names no quantity, so the 7 of the series before is
    // taken; the -1 below ends up with 7 in the same way. The second "a" then removes the first,
    // which leaves b, a.
    put("SS1.Units", 20);
    put("SS2.Title", "a");
    put("SS2.Units", -1);
    list_.load();
    ASSERT_EQ(list_.getNumSubsets(), 2);
    EXPECT_EQ(list_.getSubset(0)->getTitle(), "b");
    EXPECT_EQ(list_.getSubset(0)->getUnits(), 7);
    EXPECT_EQ(list_.getSubset(1)->getTitle(), "a");
    EXPECT_EQ(list_.getSubset(1)->getUnits(), 7);
}

// A series' label is its title: units that are not stored, not stored as a number, or outside the table are
// those of the quantity the title names, so that the series draws what its label says. Only units outside the
// table of a series whose title names no quantity take the previous series' units.
TEST_F(SubsetListStore, UnitsThatCannotBeTakenAreThoseOfTheQuantityTheTitleNames)
{
    // The last field says whether load() must list the entry as out of range: a stored value that
    // cannot be used is listed, a missing one is not.
    struct Series {
        const char* title;
        std::optional<int> units;  // none: not stored
        const char* word;  // stored as a text instead, when set
        int loaded;
        bool told;
    };
    // The order of the rows matters. The Signal series with 15 gets its 7 from the Impedance row
    // just before it, whereas Voltage with -1 gets 4 from its own title and not the 5 of the row
    // above.
    const Series series[] = {
        {"13.56: 1: 1: Current", 5, nullptr, 5, false},
        {"13.56: 1: 1: Voltage", -1, nullptr, 4, true},
        {"13.56: 2: 1: Frequency", 99, nullptr, 3, true},
        {"13.56: 1: 1: Power", std::nullopt, nullptr, 8, false},
        {"13.56: 1: 1: Rel Phase", std::nullopt, "abc", 10, true},
        {"13.56: 1: 1: Impedance", 7, nullptr, 7, false},
        {"Signal 13.56: 1: 1", 15, nullptr, 7, true},
        // Not stored, and no quantity named: the first the Time Plot page offers.
        {"Signal 2.0: 1: 1", std::nullopt, nullptr, 3, false},
    };
    put("NumSubsets", static_cast<int>(std::size(series)));
    for (size_t i = 0; i < std::size(series); ++i) {
        const std::string prefix = "SS" + std::to_string(i);
        put(prefix + ".Title", series[i].title);
        if (series[i].units)
            put(prefix + ".Units", *series[i].units);
        if (series[i].word)
            put(prefix + ".Units", series[i].word);
    }
    list_.load();
    ASSERT_EQ(static_cast<int>(std::size(series)), list_.getNumSubsets());
    for (size_t i = 0; i < std::size(series); ++i) {
        SCOPED_TRACE(series[i].title);
        EXPECT_EQ(series[i].loaded, list_.getSubset(static_cast<int>(i))->getUnits());
        // Reported keys carry no section, for example SS1.Units.
        const std::string key = "SS" + std::to_string(i) + ".Units";
        const auto told = std::find_if(list_.getOutOfRange().begin(), list_.getOutOfRange().end(),
                                       [&](const OutOfRange& found) { return found.key == key; });
        EXPECT_EQ(series[i].told, told != list_.getOutOfRange().end());
    }
}

// A damaged capacity or count must not allocate a huge ring or loop for ever.
TEST_F(SubsetListStore, DamagedCapacityAndCountAreBounded)
{
    put("NumSubsets", INT_MAX);
    put("SS0.Title", "huge");
    put("SS0.Capacity", INT_MAX);
    put("SS1.Title", "negative");
    put("SS1.Capacity", -7);
    put("SS2.Title", "fine");
    // Below the bound, so this capacity must come back unchanged.
    put("SS2.Capacity", 20000);
    list_.load();
    EXPECT_EQ(list_.findByTitle("huge")->getPoints().getCapacity(), PESubsetList::MAX_STORED_CAPACITY);
    EXPECT_EQ(list_.findByTitle("negative")->getPoints().getCapacity(), 0);
    EXPECT_EQ(list_.findByTitle("fine")->getPoints().getCapacity(), 20000);
    // The missing entries all load with the empty title, which replaces itself: one more subset.
    EXPECT_EQ(list_.getNumSubsets(), 4);
}

}  // namespace
