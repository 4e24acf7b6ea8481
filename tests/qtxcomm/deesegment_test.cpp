/*
 * Exercises DeeSegment, a name with five float parameters and a probe flag, and DeeSegmentList,
 * which keeps probe segments ahead of the others and stores itself in the profile section
 * DeeSegList. The list tests run on a ProfileTest fixture, so one list can save, a second can
 * load, and stored keys can be read or planted in between. segment() builds inputs that differ
 * only in name, flag and loss, and namesOf() turns a list into text so that one comparison checks
 * order, names and flags together.
 */
#include "qtx2gui/qtxcomm/DeeSegment.h"
#include "qtx2gui/qtxcomm/DeeSegmentList.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qtxcomm/regopts/RegOptsTestUtil.h"

namespace {

class DeeSegmentListTest : public ProfileTest {};

// Two calls with the same name, flag and loss give equal segments, so a test can rebuild the
// expected value. The fixed values differ from the defaults (Z0 50, Vp 1), so a parameter lost in
// saving shows up.
DeeSegment segment(const char* name, bool probe, float loss = 0.5f)
{
    DeeSegParams params;
    params.Loss = loss;
    params.Resv = 0.25f;
    params.Len = 1.5f;
    params.Z0 = 75.0f;
    params.Vp = 0.66f;
    return DeeSegment(params, name, probe);
}

// A probe segment's name gets the suffix "(p)", so a wrong flag fails the comparison just as a
// wrong name or order does.
std::vector<std::string> namesOf(DeeSegmentList& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.getCount(); ++i) {
        names.push_back(list.get(i)->getName() + (list.get(i)->isProbe() ? "(p)" : ""));
    }
    return names;
}

}  // namespace

TEST(DeeSegment, EqualityCoversEveryMember)
{
    const DeeSegment a = segment("Cable1", false);
    EXPECT_TRUE(a == segment("Cable1", false));
    EXPECT_TRUE(a != segment("cable1", false));
    EXPECT_TRUE(a != segment("Cable1", true));
    EXPECT_TRUE(a != segment("Cable1", false, 0.6f));
    // NaN is unequal to itself, so a segment that holds one is not even equal to itself. This pins
    // a comparison of the floats by value, not by their bytes.
    DeeSegment nan = segment("N", false, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(nan == nan);

    const DeeSegment defaults;
    EXPECT_EQ(0.0f, defaults.getParams()->Loss);
    EXPECT_EQ(50.0f, defaults.getParams()->Z0);
    EXPECT_EQ(1.0f, defaults.getParams()->Vp);
    EXPECT_EQ("", defaults.getName());
    EXPECT_FALSE(defaults.isProbe());
    // The copy has its own parameters: setting Len to 9 through its pointer must leave the 1.5 in
    // a.
    DeeSegment edited = a;
    edited.getParams()->Len = 9.0f;
    EXPECT_EQ(9.0f, edited.getParams()->Len);
    EXPECT_EQ(1.5f, a.getParams()->Len);
}

TEST_F(DeeSegmentListTest, ProbeSegmentsComeFirstAndRoundTrip)
{
    DeeSegmentList list;
    list.add(segment("C1", false, 0.1f));
    list.add(segment("P1", true));
    list.add(segment("C2", false));
    list.setDirection(true);
    EXPECT_EQ((std::vector<std::string>{"P1(p)", "C1", "C2"}), namesOf(list));
    // Three segments take the positions 0 to 2, so 3 is the first index past the end.
    EXPECT_EQ(nullptr, list.get(3));
    EXPECT_EQ(nullptr, list.get(-1));
    ASSERT_TRUE(list.save());

    const std::string s = section("DeeSegList");
    // Two keys for the list and seven for each segment make 2 + 3 x 7 = 23 names. Comparing the
    // full set also catches a key that should not be there. Stored numbers start at 1, list
    // positions at 0.
    std::vector<std::string> names = {"Direction", "NumSegments"};
    for (int n = 1; n <= 3; ++n) {
        for (const char* suffix : {".Name", ".IsProbe", ".Loss", ".Resv", ".Len", ".Z0", ".Vp"}) {
            names.push_back("Seg" + std::to_string(n) + suffix);
        }
    }
    EXPECT_EQ(sorted(names), storedNames(s));
    EXPECT_EQ("P1", storedText(s, "Seg1.Name"));
    EXPECT_EQ(1, storedInt(s, "Seg1.IsProbe"));
    EXPECT_EQ("C1", storedText(s, "Seg2.Name"));
    EXPECT_EQ("0.100000", storedText(s, "Seg2.Loss"));
    EXPECT_EQ("0.660000", storedText(s, "Seg2.Vp"));
    EXPECT_EQ("C2", storedText(s, "Seg3.Name"));
    EXPECT_EQ(3, storedInt(s, "NumSegments"));
    EXPECT_EQ(1, storedInt(s, "Direction"));

    DeeSegmentList loaded;
    // load() must replace the contents; if it appended, the count would be 4.
    loaded.add(segment("stale", false));
    loaded.load();
    EXPECT_TRUE(loaded.getDirection());
    ASSERT_EQ(3, loaded.getCount());
    EXPECT_EQ(1, loaded.getProbeCount());
    EXPECT_TRUE(*loaded.get(0) == segment("P1", true));
    EXPECT_TRUE(*loaded.get(1) == segment("C1", false, 0.1f));
    EXPECT_EQ(0.1f, loaded.get(1)->getParams()->Loss);
    EXPECT_TRUE(*loaded.get(2) == segment("C2", false));
}

TEST_F(DeeSegmentListTest, FindAndRemoveSearchProbeSegmentsFirst)
{
    DeeSegmentList list;
    list.add(segment("Cable1", false, 1.0f));
    list.add(segment("Shared", false, 2.0f));
    // This one is added last but found first, because the search goes through the probe segments
    // before the others. The losses 2 and 3 differ as well.
    list.add(segment("Shared", true, 3.0f));
    EXPECT_EQ(nullptr, list.find("cable1"));
    EXPECT_EQ(1.0f, list.find("Cable1")->getParams()->Loss);
    EXPECT_TRUE(list.find("Shared")->isProbe());
    EXPECT_EQ(nullptr, list.find(nullptr));

    // Each call takes out one segment: first the probe, then the other one, and the third call
    // finds nothing.
    EXPECT_TRUE(list.remove("Shared"));
    EXPECT_EQ((std::vector<std::string>{"Cable1", "Shared"}), namesOf(list));
    EXPECT_TRUE(list.remove("Shared"));
    EXPECT_FALSE(list.remove("Shared"));
    EXPECT_FALSE(list.remove(nullptr));
    EXPECT_EQ((std::vector<std::string>{"Cable1"}), namesOf(list));

    list.add(segment("P1", true));
    list.add(segment("P2", true));
    list.clearProbeSegments();
    EXPECT_EQ((std::vector<std::string>{"Cable1"}), namesOf(list));
    list.clear();
    EXPECT_EQ(0, list.getCount());
}

TEST_F(DeeSegmentListTest, StoredSegmentsLoadWithTheirDefaults)
{
    const std::string s = section("DeeSegList");
    // Seg1 has no flag, loss, Z0 or Vp and the list has no Direction, so loading must supply the
    // defaults.
    putInt(s, "NumSegments", 2);
    putText(s, "Seg1.Name", "Bare");
    putText(s, "Seg1.Len", "2.5");
    putText(s, "Seg2.Name", "Probe");
    // The flag is stored as 3, not 1, and still loads as a probe, which moves Seg2 ahead of Seg1.
    putInt(s, "Seg2.IsProbe", 3);
    DeeSegmentList list;
    list.load();
    EXPECT_FALSE(list.getDirection());
    EXPECT_EQ((std::vector<std::string>{"Probe(p)", "Bare"}), namesOf(list));
    const DeeSegParams* p = list.find("Bare")->getParams();
    EXPECT_EQ(0.0f, p->Loss);
    EXPECT_EQ(2.5f, p->Len);
    EXPECT_EQ(50.0f, p->Z0);
    EXPECT_EQ(1.0f, p->Vp);
}

TEST_F(DeeSegmentListTest, OldSegmentKeysStayUnreadAndADamagedCountMakesNothingUp)
{
    DeeSegmentList four;
    for (const char* name : {"A", "B", "C", "D"}) {
        four.add(segment(name, false));
    }
    ASSERT_TRUE(four.save());
    // Saving two segments over four leaves Seg3 and Seg4 in the section; only NumSegments keeps
    // them from loading.
    DeeSegmentList two;
    two.add(segment("X", false));
    two.add(segment("Y", false));
    ASSERT_TRUE(two.save());
    EXPECT_EQ("C", storedText(section("DeeSegList"), "Seg3.Name"));
    EXPECT_EQ("D", storedText(section("DeeSegList"), "Seg4.Name"));
    DeeSegmentList loaded;
    loaded.load();
    EXPECT_EQ((std::vector<std::string>{"X", "Y"}), namesOf(loaded));

    // A count far beyond the stored segments: the stored ones load, no empty ones are made up.
    putInt(section("DeeSegList"), "NumSegments", 2000000000);
    // C and D come back because the count now covers their numbers. The list ends at the last
    // stored number, 4.
    loaded.load();
    EXPECT_EQ((std::vector<std::string>{"X", "Y", "C", "D"}), namesOf(loaded));
    // A gap in the numbers still gives its (default) segment.
    for (const char* suffix : {".Name", ".IsProbe", ".Loss", ".Resv", ".Len", ".Z0", ".Vp"}) {
        ASSERT_TRUE(profile_.deleteProfileValue(section("DeeSegList"), std::string("Seg3") + suffix));
    }
    loaded.load();
    EXPECT_EQ((std::vector<std::string>{"X", "Y", "", "D"}), namesOf(loaded));
    EXPECT_EQ(50.0f, loaded.get(2)->getParams()->Z0);
}

TEST_F(DeeSegmentListTest, RemovalByPositionTakesThatSegmentEvenWhenNamesRepeat)
{
    DeeSegmentList list;
    list.add(segment("Seg 1", false));
    list.add(segment("Seg 1", true));
    list.add(segment("Seg 10", false));
    list.add(segment("Seg 1", false, 0.75f));
    // The positions are now 0 for the probe, then "Seg 1", "Seg 10" and the "Seg 1" with loss 0.75
    // at 3, so 4 is the first index refused at the top.
    EXPECT_FALSE(list.removeAt(-1));
    EXPECT_FALSE(list.removeAt(4));
    ASSERT_TRUE(list.removeAt(3));  // the second user "Seg 1", not the probe's nor the first
    EXPECT_EQ((std::vector<std::string>{"Seg 1(p)", "Seg 1", "Seg 10"}), namesOf(list));
    // The loss of 0.5 tells that the first user segment stayed and the one with 0.75 went.
    EXPECT_EQ(0.5f, list.get(1)->getParams()->Loss);
    ASSERT_TRUE(list.removeAt(0));
    EXPECT_EQ((std::vector<std::string>{"Seg 1", "Seg 10"}), namesOf(list));
    EXPECT_EQ(0, list.getProbeCount());
}
