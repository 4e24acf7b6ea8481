/*
 * Feeds hand-computed points through the display-side containers and compares what comes out: a
 * ring buffer, sweep and time-domain display data, a windowed average of sweeps, and name tables.
 * In the addDataset tests, raw points in radians first go into a dataset, from which addDataset
 * takes points and header values. The averaging tests skip the dataset and add points in degrees
 * straight to display data. The cases share no state with each other, but within a case the same
 * objects carry over from step to step, so the order of the checks matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/util/Complex.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdDataset.h"
#include "qtx2gui/source/graph/PEAssert.h"
#include "qtx2gui/source/graph/QuantityNames.h"
#include "qtx2gui/source/spectral/SweepAvgSet.h"
#include "qtx2gui/source/spectral/SweepDispData.h"
#include "qtx2gui/source/timedomain/TdDispData.h"
#include "support/DataPeer.h"

namespace {

// One dataset point in the dataset's own units, so the phase is in radians. The attenuations
// default to 0, which lets most tables give only the first four values.
struct Raw {
    uint32_t x;
    double v;
    double i;
    double phaseRad;
    uint8_t attnV = 0;
    uint8_t attnI = 0;
};

// Allocates exactly as many points as are given. A failing ASSERT here returns only from fill: the
// calling test goes on with a partly filled dataset and without its status and time.
template <class Dataset>
void fill(Dataset& ds, const std::vector<Raw>& points, uint32_t status = 0, uint32_t time = 0)
{
    ASSERT_TRUE(ds.allocate(static_cast<int>(points.size())));
    for (const Raw& r : points) {
        DsPoint p{};
        p.x = r.x;
        p.attnV = r.attnV;
        p.attnI = r.attnI;
        p.value1 = static_cast<float>(r.v);
        p.value2 = static_cast<float>(r.i);
        p.value3 = static_cast<float>(r.phaseRad);
        ASSERT_TRUE(ds.addPoint(&p));
    }
    ds.setStatus(status);
    ds.setTimestamp(MCT_Timestamp{20260101, time, 0});
}

// Unlike fill, this puts degrees in value3, which is what makePoint and the display data's
// addPoint expect. Passing radians here would give wrong powers without any error.
DsPoint degPoint(uint32_t x, double v, double i, double phaseDeg)
{
    DsPoint p{};
    p.x = x;
    p.value1 = static_cast<float>(v);
    p.value2 = static_cast<float>(i);
    p.value3 = static_cast<float>(phaseDeg);
    return p;
}

}  // namespace

TEST(RingBuffer, PushUntilFullThenRefuseAndFillOutside)
{
    RingBuffer<int> ring;
    EXPECT_FALSE(ring.push(1)) << "no array yet";
    // The comma operator sets the capacity before getAt runs. The second argument, -1, is the
    // value read back for an index that holds no item.
    EXPECT_EQ(-1, (ring.setCapacity(3, -1), ring.getAt(0)));
    EXPECT_TRUE(ring.push(10));
    EXPECT_TRUE(ring.push(11));
    EXPECT_TRUE(ring.push(12));
    EXPECT_TRUE(ring.isFull());
    // A full ring refuses the new item and does not overwrite the oldest, so index 0 still reads
    // 10 below.
    EXPECT_FALSE(ring.push(13));
    EXPECT_EQ(10, ring.getAt(0));
    EXPECT_EQ(12, ring.getAt(2));
    EXPECT_EQ(-1, ring.getAt(3));
    EXPECT_EQ(-1, ring.getAt(-1));
    ring.clear();
    EXPECT_EQ(0, ring.getCount());
    EXPECT_EQ(-1, ring.getAt(0));
    EXPECT_TRUE(ring.push(20));
    EXPECT_EQ(20, ring.getAt(0));
    // Capacity 0 is allowed: pushes are refused, and reads give the new fill value 7.
    ring.setCapacity(0, 7);
    EXPECT_EQ(0, ring.getCapacity());
    EXPECT_FALSE(ring.push(1));
    EXPECT_EQ(7, ring.getAt(0));
}

TEST(SweepDispData, PointQuantities)
{
    // Impedance is v / i, or 0 when the current is 0. Power is v * i * cos(phase), and powerDbm is
    // 10 * log10(power) + 30, or -60 where the power is zero or negative. The last row: 4 * 1 *
    // cos(60) = 2, which is about 33.01 dBm.
    struct Case {
        double v, i, phaseDeg;
        double impedance, power, powerDbm;
    };
    const Case cases[] = {
        {10.0, 2.0, 0.0, 5.0, 20.0, 10.0 * std::log10(20.0) + 30.0},
        {10.0, 0.0, 0.0, 0.0, 0.0, -60.0},
        {10.0, 1.0, 180.0, 10.0, -10.0, -60.0},
        {4.0, 1.0, 60.0, 4.0, 2.0, 10.0 * std::log10(2.0) + 30.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phaseDeg);
        const SweepPoint p = SweepDispData::makePoint(degPoint(1000, c.v, c.i, c.phaseDeg));
        EXPECT_EQ(1000u, p.x);
        EXPECT_NEAR(c.impedance, p.impedance, 1e-9);
        EXPECT_NEAR(c.power, p.power, 1e-6);
        EXPECT_NEAR(c.powerDbm, p.powerDbm, 1e-6);
    }
}

TEST(SweepDispData, AddDatasetConvertsPhaseFillsHeaderAndStopsWhenFull)
{
    SweepDataset a;
    // The largest attnV (3) is in the first point and the largest attnI (6) in the second, so the
    // header has to track the two maxima separately.
    fill(a, {{1000000, 1.0, 1.0, PI / 2, 3, 1}, {2000000, 2.0, 1.0, -PI / 4, 1, 6}, {3000000, 3.0, 1.0, 0.0}},
         0x80, 101010);
    SweepDispData d(4);
    // A non-zero value set beforehand, so that the 0 expected below shows that a successful add
    // resets the elapsed time.
    d.setElapsedMs(50);
    EXPECT_TRUE(d.addDataset(a));
    EXPECT_EQ(3, d.getNumPoints());
    EXPECT_EQ(0x80u, d.getStatusValue());
    EXPECT_EQ(101010u, d.getTimestamp().time);
    EXPECT_EQ(0, d.getElapsedMs());
    EXPECT_EQ(3, d.getHeader().maxAttnV);
    EXPECT_EQ(6, d.getHeader().maxAttnI);
    EXPECT_NEAR(90.0, d.getPoint(0).phase, 1e-4);
    EXPECT_NEAR(-45.0, d.getPoint(1).phase, 1e-4);

    // One point of room left: the next dataset adds one and its status; a full data refuses the next.
    SweepDataset b;
    fill(b, {{4000000, 4.0, 1.0, 0.0}, {5000000, 5.0, 1.0, 0.0}}, 0x100, 202020);
    EXPECT_TRUE(d.addDataset(b));
    EXPECT_EQ(4, d.getNumPoints());
    EXPECT_EQ(4000000u, d.getPoint(3).x);
    EXPECT_EQ(0x100u, d.getStatusValue());
    // Set again after the last successful add, which would have zeroed it; the refused add must
    // leave 40 in place.
    d.setElapsedMs(40);
    SweepDataset c;
    fill(c, {{6000000, 6.0, 1.0, 0.0}}, 0x8, 303030);
    EXPECT_FALSE(d.addDataset(c));
    EXPECT_EQ(0x100u, d.getStatusValue()) << "a full display data keeps its header";
    EXPECT_EQ(40, d.getElapsedMs());

    SweepDataset empty;
    SweepDispData e(2);
    EXPECT_FALSE(e.addDataset(empty)) << "no point added";

    // The target starts without a capacity and takes over the source's.
    SweepDispData copy;
    d.copyTo(copy);
    EXPECT_EQ(4, copy.getCapacity());
    EXPECT_EQ(4, copy.getNumPoints());
    EXPECT_DOUBLE_EQ(4.0, copy.getPoint(3).impedance);
    EXPECT_EQ(0x100u, copy.getStatusValue());
    // Copying onto itself must keep the points, so copyTo may not empty the target before reading
    // the source.
    d.copyTo(d);
    EXPECT_EQ(4, d.getNumPoints());

    d.clear();
    EXPECT_EQ(0, d.getNumPoints());
    EXPECT_EQ(0u, d.getStatusValue());
    EXPECT_EQ(0, d.getHeader().maxAttnV);
    EXPECT_EQ(0u, d.getPoint(0).x);
}

TEST(TdDispData, KeepsRadiansAndTheLastPoint)
{
    TdDataset ds;
    // The first point's power is 2 * 1 * cos(60 degrees) = 1. The second has a phase of 4.0,
    // beyond PI, and no current, for the wrap and zero-impedance checks.
    fill(ds, {{0, 2.0, 1.0, PI / 3}, {500, 3.0, 0.0, 4.0}}, 0x400000, 10);
    TdDispData d(10);
    EXPECT_TRUE(d.addDataset(ds));
    EXPECT_EQ(2, d.getNumPoints());
    EXPECT_NEAR(PI / 3, d.getPoint(0).phase, 1e-6);
    EXPECT_NEAR(1.0, d.getPoint(0).power, 1e-6);
    EXPECT_NEAR(4.0, d.getPoint(1).phase, 1e-6) << "no wrap";
    EXPECT_EQ(0.0, d.getPoint(1).impedance);
    EXPECT_EQ(500u, DataPeer::getLastPoint(d).x);
    EXPECT_EQ(0x400000u, d.getStatusValue());
    TdDispData copy;
    d.copyTo(copy);
    EXPECT_EQ(2, copy.getNumPoints());
    d.clear();
    EXPECT_EQ(0u, DataPeer::getLastPoint(d).x);
    EXPECT_EQ(0.0, DataPeer::getLastPoint(d).voltage);
}

namespace {

// A display sweep of points (x, voltage, phase in degrees), current 1, with the given status and time.
void makeSweep(SweepDispData& d, const std::vector<std::pair<double, double>>& vp, uint32_t status,
               uint32_t x0 = 1000)
{
    // The capacity matches the points exactly, so none is refused. With current 1, impedance
    // equals voltage, and at phase 0 so does power.
    d.setCapacity(static_cast<int>(vp.size()));
    uint32_t x = x0;
    for (const auto& [v, ph] : vp) {
        d.addPoint(degPoint(x++, v, 1.0, ph));
    }
    d.setStatusValue(status);
    // The status doubles as the time, so both header fields tell which sweep an average took its
    // header from.
    d.setTimestamp(MCT_Timestamp{20260101, status, 0});
}

}  // namespace

TEST(SweepAvgSet, WindowsAndTheOldestHeader)
{
    SweepAvgSet set;
    set.setCapacity(10);
    set.configure(SweepAvgParams{true, 3}, 2);
    SweepDispData out;

    set.average(out);
    EXPECT_EQ(0, out.getNumPoints()) << "nothing held";

    struct Step {
        double v;  // voltage of the new sweep
        double mean;  // mean voltage after it
        uint32_t header;  // status of the header the average carries
    };
    // Sweeps A(1), B(2), C(3), D(4), E(5) with WinSize 3: the oldest held sweep's header throughout.
    const Step steps[] = {{1, 1, 1}, {2, 1.5, 1}, {3, 2, 1}, {4, 3, 2}, {5, 4, 3}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.v);
        SweepDispData sweep;
        makeSweep(sweep, {{s.v, 0.0}, {s.v, 0.0}}, static_cast<uint32_t>(s.v));
        set.add(sweep);
        // The same output is reused in every step and must be rebuilt each time, not appended to:
        // it stays at two points.
        set.average(out);
        ASSERT_EQ(2, out.getNumPoints());
        EXPECT_DOUBLE_EQ(s.mean, out.getPoint(0).voltage);
        EXPECT_DOUBLE_EQ(s.mean, out.getPoint(1).power);
        EXPECT_EQ(s.header, out.getStatusValue());
        EXPECT_EQ(s.header, out.getTimestamp().time);
        EXPECT_EQ(0, out.getPoint(0).attnV);
    }
    set.clear();
    EXPECT_EQ(0, set.getCount());
}

TEST(SweepAvgSet, PhasesDbmAndShortSweeps)
{
    SweepAvgSet set;
    set.setCapacity(4);
    set.configure(SweepAvgParams{true, 2}, 2);
    SweepDispData a, b, out;
    // 170 and -170 degrees average to 0 here, although the directions lie around 180. The second
    // sweep lacks a second point, so a fill point of zeros takes part: (10 + 0) / 2 = 5.
    makeSweep(a, {{1.0, 170.0}, {10.0, 0.0}}, 1, 100);
    makeSweep(b, {{1.0, -170.0}}, 2, 200);
    set.add(a);
    set.add(b);
    set.average(out);
    ASSERT_EQ(2, out.getNumPoints());
    EXPECT_NEAR(0.0, out.getPoint(0).phase, 1e-9) << "plain mean of the wrapped phases";
    EXPECT_EQ(200u, out.getPoint(0).x) << "the last sweep's x";
    EXPECT_EQ(0u, out.getPoint(1).x) << "the fill point of the shorter sweep";
    EXPECT_DOUBLE_EQ(5.0, out.getPoint(1).voltage);
    // 10 * 1 is 40 dBm, and the fill point counts as 0 and not as the -60 floor, so the mean is
    // 20.
    const double dbmA = SweepDispData::makePoint(degPoint(0, 10.0, 1.0, 0.0)).powerDbm;
    EXPECT_DOUBLE_EQ(dbmA / 2.0, out.getPoint(1).powerDbm) << "plain mean of dBm values, the fill point at 0";
}

TEST(SweepAvgSet, LimitsAndEmptySets)
{
    SweepDispData sweep, out;
    makeSweep(sweep, {{1.0, 0.0}}, 1);

    SweepAvgSet big;
    // The capacity would allow 250, so the cut to 100 comes from the window's own upper limit.
    big.setCapacity(250);
    big.configure(SweepAvgParams{true, 250}, 1);
    EXPECT_EQ(100, big.getOpts().winSize);

    SweepAvgSet small;
    // Here the capacity is the tighter limit, and a window of 8 becomes 3.
    small.setCapacity(3);
    small.configure(SweepAvgParams{true, 8}, 1);
    EXPECT_EQ(3, small.getOpts().winSize);
    // Setting the capacity resets the options even when the number is unchanged, so configure has
    // to come after setCapacity.
    small.setCapacity(3);
    EXPECT_EQ(0, small.getOpts().winSize) << "options back to their defaults";

    // With no room at all, add and average must still be callable: nothing is held and the output
    // has no points.
    SweepAvgSet none;
    none.setCapacity(0);
    none.configure(SweepAvgParams{true, 5}, 1);
    none.add(sweep);
    none.average(out);
    EXPECT_EQ(0, none.getCount());
    EXPECT_EQ(0, out.getNumPoints());

    SweepAvgSet off;
    off.setCapacity(5);
    // With averaging disabled, add keeps nothing although there is room for five sweeps.
    off.configure(SweepAvgParams{false, 0}, 1);
    off.add(sweep);
    EXPECT_EQ(0, off.getCount());
}

TEST(QuantityNames, ParallelTables)
{
    // The tables are indexed by the same quantity code. Spot checks at scattered indices catch a
    // row that was inserted or dropped in one of them.
    EXPECT_STREQ("Fund", QUANTITY_TITLES[0]);
    EXPECT_STREQ("Power (dBm)", QUANTITY_TITLES[9]);
    EXPECT_STREQ("Rfl Power", QUANTITY_TITLES[14]);
    EXPECT_STREQ("F actual", QUANTITY_SHORT_NAMES[3]);
    EXPECT_STREQ("dB", QUANTITY_SHORT_NAMES[11]);
    EXPECT_STREQ("Ohms", UNIT_NAMES[7]);
    EXPECT_STREQ("", UNIT_NAMES[11]);
    // 15 is the first code past the last title checked above, at index 14; negative codes are
    // rejected too.
    EXPECT_FALSE(isQuantityCode(15));
    EXPECT_FALSE(isQuantityCode(-1));
}
