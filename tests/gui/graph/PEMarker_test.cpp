/*
 * Checks chart annotations, from the single object up to the pair of movable markers placed on
 * plotted data. The list holds annotations by pointer up to a set capacity, and apply() turns them
 * into parallel arrays that FakeChart logs as text, so both values and call order are compared.
 * The marker tests share a fixture with one series of 100 points and a clock set by hand, which
 * makes the key repeat speed exact. Steps within a test build on each other: point index, enabled
 * flag and repeat timer carry over.
 */
#include "gui/graph/FakeChart.h"

#include "qtx2gui/source/graph/PEAnnotation.h"
#include "qtx2gui/source/graph/PEAnnotationList.h"
#include "qtx2gui/source/graph/PEMarkerPair.h"
#include "qtx2gui/source/graph/PESubsetList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

TEST(PEAnnotation, TextIsCutAndCopiesTakeWhatTheyShould)
{
    PEAnnotation a(37, 1.0f, 2.0f, std::string(60, 't').c_str(), 5);
    EXPECT_EQ(a.getText(), std::string(47, 't'));
    // A null text is ignored rather than clearing the old one.
    a.setText(nullptr);
    EXPECT_EQ(a.getText(), std::string(47, 't'));
    // A cut never splits a UTF-8 sequence: 46 ASCII characters and a 2-byte one keep 46.
    a.setText((std::string(46, 'a') + "\xC2\xB5").c_str());
    EXPECT_EQ(a.getText(), std::string(46, 'a'));

    PEAnnotation b;
    b.setColour(9);
    // In the base class copy() takes type and position but leaves the colour: a has 5, b keeps its
    // 9.
    b.copy(a);
    EXPECT_EQ(b.getType(), 37);
    EXPECT_EQ(b.getPos(), PEPoint(1, 2));
    EXPECT_EQ(b.getColour(), 9u);

    PEGraphAnnotation g(12, 3.0f, 4.0f, "M1", 220);
    g.setPointIndex(17);
    g.setEnabled(false);
    PEGraphAnnotation full;
    full.copy(g);
    EXPECT_EQ(full.getText(), "M1");
    EXPECT_EQ(full.getColour(), 220u);
    EXPECT_EQ(full.getPointIndex(), 17);
    EXPECT_FALSE(full.isEnabled());
    // Assignment takes position, colour, point index and the enabled flag; type and text stay.
    PEGraphAnnotation assigned(37, 0.0f, 0.0f, "peak", 1);
    assigned = g;
    EXPECT_EQ(assigned.getType(), 37);
    EXPECT_EQ(assigned.getText(), "peak");
    EXPECT_EQ(assigned.getPos(), PEPoint(3, 4));
    EXPECT_EQ(assigned.getColour(), 220u);
    EXPECT_EQ(assigned.getPointIndex(), 17);
    EXPECT_FALSE(assigned.isEnabled());

    EXPECT_EQ(PEMarker().getType(), 12);
    EXPECT_FALSE(PEMarker().isEnabled());
    EXPECT_EQ(PEMarker(PEPoint(), "M", 0, false).getType(), 10);
}

TEST(PEAnnotationList, BoundedRingOfBorrowedAnnotations)
{
    PEGraphAnnotationList list;
    PEGraphAnnotation a(37);
    EXPECT_FALSE(list.add(&a));  // no storage yet
    list.setCapacity(2);
    PEGraphAnnotation b(37);
    PEGraphAnnotation c(37);
    EXPECT_TRUE(list.add(&a));
    EXPECT_TRUE(list.add(&b));
    // A full list refuses the newcomer and keeps what it has, unlike PEPointBuffer::push, which
    // drops the oldest.
    EXPECT_FALSE(list.add(&c));
    EXPECT_FALSE(list.add(static_cast<PEGraphAnnotation*>(nullptr)));
    EXPECT_EQ(list.getLength(), 2);
    EXPECT_EQ(list.item(0), &a);
    EXPECT_EQ(list.item(1), &b);
    EXPECT_EQ(list.item(2), nullptr);
    PEAnnotation plain;
    // Emptied first, so that the refusal below comes from the kind of annotation and not from a
    // full list.
    list.clear();
    EXPECT_FALSE(list.add(&plain));  // not a graph annotation
    EXPECT_EQ(list.getLength(), 0);
}

TEST(PEAnnotationList, ApplyWritesTheArraysInOrder)
{
    FakeChart chart;
    const ChartHandle h = chart.create(e_chartPlot, ChartRect{}, ChartParent{}, 117);
    chart.log.clear();

    // The list stores bare pointers, so anns has to own the objects while the list is in use.
    // Growing the vector moves the unique_ptrs and not the annotations, so the added addresses
    // stay valid.
    std::vector<std::unique_ptr<PEGraphAnnotation>> anns;
    PEGraphAnnotationList list;
    list.setCapacity(6);
    for (int i = 0; i < 5; ++i) {
        anns.push_back(std::make_unique<PEGraphAnnotation>(37, static_cast<float>(i),
                                                           static_cast<float>(10 * i),
                                                           ("p" + std::to_string(i)).c_str(), 100 + i));
        list.add(anns.back().get());
    }
    // A disabled annotation keeps its place in the arrays, or later entries would no longer line
    // up: its text becomes a blank and its type 0, while colour 102 and position 2, 20 are still
    // written.
    anns[2]->setEnabled(false);
    list.apply(chart, h);
    // The first value fits the capacity, not the number held: 6 slots give 6 * 49 = 294 with five
    // annotations present, and the x axis list below with one slot gives 49.
    EXPECT_EQ(chart.log,
              (Log{"int 3242 294", "text 3293 p0\tp1\t \tp3\tp4", "ints 3236 100 101 102 103 104",
                   "ints 3246 37 37 0 37 37", "doubles 3291 0 1 2 3 4", "doubles 3292 0 10 20 30 40"}));

    chart.log.clear();
    list.apply(chart, 0);
    PEXAxisAnnotationList empty;
    empty.apply(chart, h);
    EXPECT_TRUE(chart.log.empty());

    PEXAxisAnnotationList xAxis;
    xAxis.setCapacity(1);
    PEAnnotation at(1, 7.5f, 0.0f, "x", 3);
    xAxis.add(&at);
    xAxis.apply(chart, h);
    EXPECT_EQ(chart.log, (Log{"int 3243 49", "text 3298 x", "ints 3237 3", "doubles 3297 7.5"}));
}

class MarkerPairTest : public testing::Test {
protected:
    class FakeTimer : public PEKeyTimer {
    public:
        // Keeps a reference to the fixture's clock, so a test moves time by assigning now_.
        // Because now_ is declared before pair_, it outlives the timer that pair_ owns.
        explicit FakeTimer(double& now) : now_(now) {}
        void start() override { start_ = now_; }
        double elapsedMs() const override { return now_ - start_; }

    private:
        double& now_;
        double start_ = 0;
    };

    MarkerPairTest()
    {
        pair_.setKeyTimer(std::make_unique<FakeTimer>(now_));
        // Room for 200 points but 100 pushed, so a limit wrongly taken from the capacity shows up.
        // Point i lies at x = 10 + i and y = i % 7, for example (50, 5) at index 40.
        PESubset* s = list_.addSubset("sweep", 200, 4, 0, 0, 0);
        for (int i = 0; i < 100; ++i)
            s->getPoints().push(PEPoint(static_cast<float>(10 + i), static_cast<float>(i % 7)));
    }

    int index() const { return pair_.getSelMarker()->getPointIndex(); }

    double now_ = 0;
    PEMarkerPair pair_;
    PESubsetList list_;
};

TEST_F(MarkerPairTest, CreatedDisabledWithTheirTextsAndColours)
{
    ASSERT_EQ(pair_.getNumMarkers(), 2);
    EXPECT_EQ(pair_.getMarker(0)->getText(), "M1");
    EXPECT_EQ(pair_.getMarker(1)->getText(), "M2");
    EXPECT_EQ(pair_.getMarker(0)->getColour(), 220u);
    EXPECT_EQ(pair_.getMarker(1)->getColour(), 0u);
    EXPECT_EQ(pair_.getMarker(0)->getType(), 12);
    EXPECT_FALSE(pair_.getMarker(0)->isEnabled());
    EXPECT_FALSE(pair_.getMarker(1)->isEnabled());
    // Marker 0 is selected from the start although it is still disabled, so selecting it again can
    // be a visible change.
    EXPECT_EQ(pair_.getSelMarker(), pair_.getMarker(0));
    EXPECT_EQ(pair_.getMarker(2), nullptr);
}

// Selecting the marker that is already selected still enables or recolours it; the graph must redraw.
TEST_F(MarkerPairTest, SelectionReportsEveryVisibleChange)
{
    EXPECT_TRUE(pair_.selectMarker(0));  // same index, but it was disabled
    EXPECT_TRUE(pair_.getMarker(0)->isEnabled());
    EXPECT_FALSE(pair_.selectMarker(0));  // nothing changed
    // Changed without going through the pair: selectMarker() has to look at the marker's actual
    // colour, not just at the index, to put 220 back and report it.
    pair_.getMarker(0)->setColour(0);
    EXPECT_TRUE(pair_.selectMarker(0));  // recoloured
    EXPECT_EQ(pair_.getMarker(0)->getColour(), 220u);

    EXPECT_TRUE(pair_.selectMarker(1));
    EXPECT_EQ(pair_.getSelMarker(), pair_.getMarker(1));
    EXPECT_TRUE(pair_.getMarker(1)->isEnabled());
    EXPECT_EQ(pair_.getMarker(1)->getColour(), 220u);
    EXPECT_EQ(pair_.getMarker(0)->getColour(), 0u);
    EXPECT_FALSE(pair_.selectMarker(2));
    EXPECT_FALSE(pair_.selectMarker(-1));
    EXPECT_EQ(pair_.getSelMarker(), pair_.getMarker(1));
}

TEST_F(MarkerPairTest, PlacementOnTheData)
{
    PEMarker* m = pair_.getMarker(0);
    // The nearest point by x wins and a tie goes to the higher index: 10.5 lies halfway between
    // indices 0 and 1 and gives 1, while 49.7 is 0.3 away from index 40. Beyond either end the
    // marker stays on the end point.
    struct Case {
        float x;
        int index;
    } cases[] = {{-5.0f, 0},  {10.0f, 0},  {10.5f, 1},   {10.4f, 0},  {10.6f, 1},
                 {50.0f, 40}, {49.7f, 40}, {109.0f, 99}, {500.0f, 99}};
    for (const Case& c : cases) {
        pair_.moveMarkerTo(m, PEPoint(c.x, 0), &list_);
        EXPECT_EQ(m->getPointIndex(), c.index) << c.x;
        EXPECT_EQ(m->getPos(), list_.getSubset(0)->getPoints().get(c.index)) << c.x;
    }

    // The series holds 100 points with last index 99, so 100 and 101 lie past the data but within
    // the capacity of 200. A capacity of 1 has room for index 0 alone, so both markers share it.
    pair_.placeFirstBuild(&list_);
    EXPECT_EQ(pair_.getMarker(0)->getPointIndex(), 100);
    EXPECT_EQ(pair_.getMarker(1)->getPointIndex(), 101);
    PESubsetList one;
    one.addSubset("one", 1, 4, 0, 0, 0);
    pair_.placeFirstBuild(&one);
    EXPECT_EQ(pair_.getMarker(0)->getPointIndex(), 0);
    EXPECT_EQ(pair_.getMarker(1)->getPointIndex(), 0);

    // New data: enabled markers below the point count take the point at their index.
    PESubsetList two;
    // Same x but different y, so the marker's y tells which subset it came from. With one point in
    // each, index 0, left by the placement above, is the sole one below the count.
    two.addSubset("a", 10, 4, 0, 0, 0)->getPoints().push(PEPoint(1, 5));
    two.addSubset("b", 10, 4, 0, 0, 0)->getPoints().push(PEPoint(1, 9));
    pair_.selectMarker(0);
    // A position found in neither subset, so moving the disabled marker by mistake would be
    // noticed.
    pair_.getMarker(1)->setPos(PEPoint(42, 42));
    pair_.placeOnData(&two, false);
    EXPECT_EQ(pair_.getMarker(0)->getPos(), PEPoint(1, 5));
    EXPECT_EQ(pair_.getMarker(1)->getPos(), PEPoint(42, 42));  // disabled
    pair_.placeOnData(&two, true);
    EXPECT_EQ(pair_.getMarker(0)->getPos(), PEPoint(1, 9));  // the last subset's point stays
}

TEST_F(MarkerPairTest, ArrowKeysStepAndSpeedUpWhileHeld)
{
    EXPECT_FALSE(pair_.moveSelMarker(PEMarkerPair::KEY_RIGHT, false, &list_));  // disabled
    pair_.selectMarker(0);
    pair_.getSelMarker()->setPointIndex(0);
    // The return value says whether the marker moved, and at index 0 there is no room to the left.
    EXPECT_FALSE(pair_.moveSelMarker(PEMarkerPair::KEY_LEFT, false, &list_));
    EXPECT_TRUE(pair_.moveSelMarker(PEMarkerPair::KEY_RIGHT, false, &list_));
    EXPECT_EQ(index(), 1);
    EXPECT_EQ(pair_.getSelMarker()->getPos(), PEPoint(11, 1));

    // Held: the first repeat starts the timer; steps stay 1 for the first second.
    EXPECT_TRUE(pair_.moveSelMarker(PEMarkerPair::KEY_RIGHT, true, &list_));
    EXPECT_EQ(index(), 2);
    now_ = 1000;
    EXPECT_TRUE(pair_.moveSelMarker(PEMarkerPair::KEY_RIGHT, true, &list_));
    EXPECT_EQ(index(), 3);
    now_ = 1500;
    // After the first second the step grows with the time held, one point per 100 ms: 1500 ms
    // gives 15, so 3 + 15 = 18.
    EXPECT_TRUE(pair_.moveSelMarker(PEMarkerPair::KEY_RIGHT, true, &list_));
    EXPECT_EQ(index(), 18);
    now_ = 9000;
    // 9000 ms give a step of 90, which would lead from 18 to 108.
    EXPECT_TRUE(pair_.moveSelMarker(PEMarkerPair::KEY_RIGHT, true, &list_));
    EXPECT_EQ(index(), 99);  // stops at the last point
    EXPECT_FALSE(pair_.moveSelMarker(PEMarkerPair::KEY_RIGHT, true, &list_));
    // Turning round while repeating does not restart the timer: the step is still 90, and 99 - 90
    // = 9.
    EXPECT_TRUE(pair_.moveSelMarker(PEMarkerPair::KEY_LEFT, true, &list_));
    EXPECT_EQ(index(), 9);

    // A key that is not a repeat resets: the next repeat starts the timer again.
    EXPECT_TRUE(pair_.moveSelMarker(PEMarkerPair::KEY_LEFT, false, &list_));
    EXPECT_EQ(index(), 8);
    EXPECT_TRUE(pair_.moveSelMarker(PEMarkerPair::KEY_LEFT, true, &list_));
    EXPECT_EQ(index(), 7);
    // 500 ms since the restart at 9000, so the step is still 1. At 11000 it is 20, more than the 6
    // points left, and the marker stops at 0.
    now_ = 9500;
    EXPECT_TRUE(pair_.moveSelMarker(PEMarkerPair::KEY_LEFT, true, &list_));
    EXPECT_EQ(index(), 6);
    now_ = 11000;
    EXPECT_TRUE(pair_.moveSelMarker(PEMarkerPair::KEY_LEFT, true, &list_));
    EXPECT_EQ(index(), 0);
}

TEST_F(MarkerPairTest, OtherKeysJumpWhereToldAndResetTheRepeat)
{
    pair_.selectMarker(0);
    pair_.getSelMarker()->setPointIndex(50);
    // The callback turns a key into a target index; a negative result means the key has no target.
    const PEMarkerPair::KeyJump jump = [](int key) { return key == PEMarkerPair::KEY_UP ? 40 : -1; };
    EXPECT_TRUE(pair_.moveSelMarker(PEMarkerPair::KEY_UP, false, &list_, jump));
    EXPECT_EQ(index(), 40);
    EXPECT_FALSE(pair_.moveSelMarker(PEMarkerPair::KEY_UP, false, &list_, jump));  // already there
    EXPECT_FALSE(pair_.moveSelMarker('P', false, &list_, jump));
    EXPECT_FALSE(pair_.moveSelMarker('P', false, &list_));

    // Repeat state: right held past a second, then Down resets it, so the next repeat steps by 1.
    pair_.moveSelMarker(PEMarkerPair::KEY_RIGHT, true, &list_);
    // The first repeat went from 40 to 41 and started the timer at 0. 3000 ms later the step is
    // 30, which gives 71.
    now_ = 3000;
    pair_.moveSelMarker(PEMarkerPair::KEY_RIGHT, true, &list_);
    EXPECT_EQ(index(), 71);
    pair_.moveSelMarker(PEMarkerPair::KEY_DOWN, false, &list_);
    // Without the reset the 3000 ms would still count, and this repeat would run to the last point
    // instead of 72.
    pair_.moveSelMarker(PEMarkerPair::KEY_RIGHT, true, &list_);
    EXPECT_EQ(index(), 72);

    PESubsetList empty;
    EXPECT_FALSE(pair_.moveSelMarker(PEMarkerPair::KEY_RIGHT, false, &empty));
    EXPECT_FALSE(pair_.moveSelMarker(PEMarkerPair::KEY_RIGHT, false, nullptr));
}

TEST_F(MarkerPairTest, Readout)
{
    PEGraphAnnotationList gphAnn;
    gphAnn.setCapacity(2);
    gphAnn.add(pair_.getMarker(0));
    gphAnn.add(pair_.getMarker(1));
    pair_.getMarker(0)->setPos(PEPoint(12.5f, 5.0f));
    pair_.getMarker(1)->setPos(PEPoint(100.0f, 2.0f));
    // The difference row needs both markers enabled and is the first y minus the second, 5.0 - 2.0
    // = 3.0.
    struct Case {
        bool on1;
        bool on2;
        std::string row1;
        std::string row2;
    } cases[] = {
        {false, false, "||", "||"},
        {true, false, "||", "M1: (12.5,5.0)||"},
        {false, true, "||", "M2: (100.0,2.0)||"},
        {true, true, "M1 - M2: (3.0)||", "M1: (12.5,5.0), M2: (100.0,2.0)||"},
    };
    FakeChart chart;
    const ChartHandle h = chart.create(e_chartPlot, ChartRect{}, ChartParent{}, 117);
    for (const Case& c : cases) {
        pair_.getMarker(0)->setEnabled(c.on1);
        pair_.getMarker(1)->setEnabled(c.on2);
        chart.log.clear();
        PEMarkerPair::writeReadout(chart, h, gphAnn, "status||");
        EXPECT_EQ(chart.log,
                  (Log{"text 2631[0] status||", "text 2631[1] " + c.row1, "text 2631[2] " + c.row2}))
            << c.on1 << c.on2;
    }
    pair_.getMarker(0)->setPos(PEPoint(1.23456f, 0.5f));
    pair_.getMarker(1)->setEnabled(false);
    // Coordinates show one to three decimals: 1.23456 is rounded to 1.235, and 5 reads 5.0 in the
    // table above. Index 1 here is the row that writeReadout() puts at 2, because the status text
    // comes first there.
    EXPECT_EQ(PEMarkerPair::readoutRows(gphAnn)[1], "M1: (1.235,0.5)||");
}

}  // namespace
