/*
 * Checks how sweep and time-domain data become plotted series: which quantity the units select,
 * how frequencies and times are scaled, and what smoothing and peak hold do to the points. An
 * object is first set up from a configuration, which creates its series; refresh() then fills that
 * series from a data block. When refresh() has no data or no series to fill, it returns null and
 * zeroes the status in the header. DataPeer sets or reads internal state directly, so smoothing
 * can be tried without a set-up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/util/Complex.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx2gui/source/graph/PEAssert.h"
#include "qtx2gui/source/spectral/SweepSubset.h"
#include "qtx2gui/source/timedomain/TdSubset.h"
#include "support/DataPeer.h"

namespace {

// Fields not set here stay 0 because the struct starts zeroed. Sweeps take x in Hz and the phase
// in degrees, time-domain data takes ns and radians.
DsPoint point(uint32_t x, double v, double i, double phase)
{
    DsPoint p{};
    p.x = x;
    p.value1 = static_cast<float>(v);
    p.value2 = static_cast<float>(i);
    p.value3 = static_cast<float>(phase);
    return p;
}

SmoothingOpts smoothing(bool on, int win, int passes)
{
    SmoothingOpts o;
    o.setEnabled(on);
    o.setWinSize(win);
    o.setNumPasses(passes);
    return o;
}

// A logarithmic sweep of that many points.
void sweepCfg(SweepCfgObj& cfg, int points)
{
    cfg.setStepMode(e_qtxStepModeLog);
    cfg.setNumPts(static_cast<uint16_t>(points));
}

std::vector<float> ys(const PESubset* p)
{
    std::vector<float> out;
    for (int i = 0; i < p->getPoints().getCount(); ++i)
        out.push_back(p->getPoints().get(i).y);
    return out;
}

}  // namespace

TEST(SweepSubset, SmoothingPasses)
{
    struct Case {
        const char* name;
        SmoothingOpts opts;
        std::vector<float> in;
        std::vector<float> out;
    };
    // Smoothing works in place, so a point sees its left neighbours already averaged: in 0, 6, 0,
    // 0 index 1 becomes 6 / 3 = 2 and index 2 becomes (2 + 0 + 0) / 3. The window narrows towards
    // the ends to stay centred, which leaves the end points as they are. With 50 on five points,
    // index 2 averages all five, (3 + 1 + 0 + 0 + 3) / 5 = 1.4, and index 3 three of them, (1.4 +
    // 0 + 3) / 3.
    const Case cases[] = {
        {"default: left neighbour already smoothed",
         smoothing(true, 1, 1),
         {0, 6, 0, 0},
         {0, 2, 2.0f / 3, 0}},
        {"off", smoothing(false, 1, 1), {0, 6, 0, 0}, {0, 6, 0, 0}},
        {"no passes", smoothing(true, 1, 0), {0, 6, 0, 0}, {0, 6, 0, 0}},
        {"window beyond half the series", smoothing(true, 50, 1), {3, 0, 0, 0, 3}, {3, 1, 1.4f, 4.4f / 3, 3}},
        {"window 0", smoothing(true, 0, 3), {1, 9, 1}, {1, 9, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SweepSubset ss;
        DataPeer::setSmoothing(ss, c.opts);
        PESubset subset("t", static_cast<int>(c.in.size()), 9, 0, 0, 1);
        for (size_t i = 0; i < c.in.size(); ++i)
            subset.getPoints().push(PEPoint(static_cast<float>(i), c.in[i]));
        ss.smooth(&subset);
        const std::vector<float> got = ys(&subset);
        ASSERT_EQ(c.out.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(c.out[i], got[i], 1e-5) << i;
    }
    SweepSubset ss;
    DataPeer::setSmoothing(ss, smoothing(true, 3, 1));
    PEPointBuffer b(10);
    for (int i = 0; i < 10; ++i)
        b.push(PEPoint(0, static_cast<float>(i * i)));
    // Window 3 narrows to 1 here, because index 1 is one step from the start; index 8 is as close
    // to the end. An index past the last point gives 0.
    EXPECT_DOUBLE_EQ((0 + 1 + 4) / 3.0, ss.smoothPoint(b, 1));
    EXPECT_DOUBLE_EQ((49 + 64 + 81) / 3.0, ss.smoothPoint(b, 8));
    EXPECT_DOUBLE_EQ(0.0, ss.smoothPoint(b, 10));
    ss.smooth(nullptr);
}

TEST(SweepSubset, UnitsTitlesAndRefresh)
{
    SweepDispData data(3);
    data.addPoint(point(2300000, 4.0, 2.0, 60.0));
    data.addPoint(point(13560000, 10.0, 1.0, -30.0));
    data.addPoint(point(20000000, 1.0, 0.0, 0.0));
    data.setStatusValue(0x80);
    // Power is compared with the values the data block holds, so the table checks which field is
    // plotted and not the formula.
    const SweepPoint p0 = data.getPoint(0);

    struct Case {
        int units;
        const char* title;
        float y0;
    };
    // Impedance is 4.0 / 2.0 = 2. Units 3, 15 and -1 plot y = 0, though 3 still has a title.
    const Case cases[] = {
        {4, "Voltage", 4.0f},
        {5, "Current", 2.0f},
        {6, "Phase", 60.0f},
        {7, "Impedance", 2.0f},
        {8, "Power", static_cast<float>(p0.power)},
        {9, "Power (dBm)", static_cast<float>(p0.powerDbm)},
        {3, "Frequency", 0.0f},
        {15, "", 0.0f},
        {-1, "", 0.0f},
    };
    SweepCfgObj cfg;
    sweepCfg(cfg, 3);
    CriticalSection lock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        SweepSubset ss;
        ss.setup(cfg, PeakLocatorOpts(), smoothing(false, 1, 1), c.units);
        ASSERT_EQ(1, ss.getSubsetList().getNumSubsets());
        const PESubset* p_ss = ss.getSubsetList().getSubset(0);
        EXPECT_EQ(c.title, p_ss->getTitle());
        EXPECT_EQ(3, p_ss->getPoints().getCapacity());
        SweepDispHeader header;
        ASSERT_EQ(p_ss, ss.refresh(&data, &lock, header));
        EXPECT_EQ(0x80u, header.status);
        EXPECT_EQ(3, p_ss->getPoints().getCount());
        // x is plotted in MHz, while getFrequencyHz() gives the exact frequency in Hz, and 0 for
        // an index past the data.
        EXPECT_FLOAT_EQ(2.3f, p_ss->getPoints().get(0).x);
        EXPECT_FLOAT_EQ(c.y0, p_ss->getPoints().get(0).y);
        EXPECT_EQ(2300000u, ss.getFrequencyHz(0));
        EXPECT_EQ(13560000u, ss.getFrequencyHz(1));
        EXPECT_EQ(0u, ss.getFrequencyHz(3));
    }

    SweepSubset none;
    SweepDispHeader header;
    // A leftover value makes the zeroing visible; without setup() there is no series to fill.
    header.status = 7;
    EXPECT_EQ(nullptr, none.refresh(&data, &lock, header));
    EXPECT_EQ(0u, header.status) << "zeroed";
    SweepSubset ss;
    ss.setup(cfg, PeakLocatorOpts(), smoothing(true, 1, 1), 4);
    header.status = 7;
    EXPECT_EQ(nullptr, ss.refresh(nullptr, &lock, header));
    EXPECT_EQ(0u, header.status);
}

TEST(SweepSubset, PeaksOnTheSmoothedTraceAndPeakHold)
{
    // Voltage and current both take these values at phase 0, so power is their square: 1 W at
    // index 2, 0.25 W at index 6 and 0.0001 W elsewhere. That is 30, about 24 and -10 dBm, so both
    // bumps clear the 3 dB threshold.
    const std::vector<double> volts = {0.01, 0.01, 1.0, 0.01, 0.01, 0.01, 0.5, 0.01, 0.01};
    SweepCfgObj cfg;
    sweepCfg(cfg, static_cast<int>(volts.size()));
    SweepSubset ss;
    ss.setup(cfg, PeakLocatorOpts(), smoothing(false, 1, 1), 8);
    EXPECT_EQ(9, DataPeer::getPeakPoints(ss).getCount()) << "sized to the trace at set-up";

    // Feeds a sweep of the same shape: f0 shifts the x values, and scale enters the power squared.
    // The peak points are updated from the series, so refresh() has to run first.
    auto feed = [&](uint32_t f0, double scale) {
        SweepDispData data(static_cast<int>(volts.size()));
        for (size_t i = 0; i < volts.size(); ++i)
            data.addPoint(
                point(f0 + static_cast<uint32_t>(i) * 1000000u, volts[i] * scale, volts[i] * scale, 0));
        SweepDispHeader h;
        ss.refresh(&data, nullptr, h);
        ss.updatePeakPoints(ss.getSubsetList().getSubset(0)->getPoints());
    };
    feed(1000000, 1.0);
    ASSERT_EQ(2, ss.getLocator().getNumPeaks());
    EXPECT_EQ(2, ss.getLocator().getPeakIndex(0));
    EXPECT_EQ(6, ss.getLocator().getPeakIndex(1));
    EXPECT_FLOAT_EQ(1.0f, DataPeer::getPeakPoints(ss).get(2).y);

    // 0.5 * 0.5 = 0.25 W stays under the held 1 W, while scale 2 gives 4 W and replaces it.
    feed(1000000, 0.5);
    EXPECT_FLOAT_EQ(1.0f, DataPeer::getPeakPoints(ss).get(2).y) << "holds the highest at the same x";
    feed(1000000, 2.0);
    EXPECT_FLOAT_EQ(4.0f, DataPeer::getPeakPoints(ss).get(2).y);
    // The held values belong to their frequencies, so a shifted sweep drops even the 4 W. Index 2
    // now lies at 5 + 2 = 7 MHz.
    feed(5000000, 0.5);
    EXPECT_FLOAT_EQ(0.25f, DataPeer::getPeakPoints(ss).get(2).y) << "restarts when the x changed";
    EXPECT_FLOAT_EQ(7.0f, DataPeer::getPeakPoints(ss).get(2).x);
}

TEST(TdSubset, UnitsPhaseInDegreesAndSeries)
{
    TdDispData data(3);
    data.addPoint(point(0, 2.0, 1.0, 4.0));
    data.addPoint(point(500, 2.0, 1.0, -PI / 2));
    data.addPoint(point(1000, 2.0, 0.5, 0.0));
    TdCfgObj cfg;
    // More than the three points in the data, so the check below shows that the capacity comes
    // from the configuration.
    cfg.setNumPts(20);

    struct Case {
        int units;
        const char* title;
        float y0;
    };
    const Case cases[] = {
        {4, "Voltage", 2.0f},
        {5, "Current", 1.0f},
        {6, "Phase", static_cast<float>(4.0 * RAD_TO_DEG)},
        {7, "Impedance", 2.0f},
        {8, "Power", static_cast<float>(2.0 * std::cos(4.0))},
        {9, "Power (dBm)", 0.0f},
        {15, "", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        TdSubset ts;
        ts.setup(cfg, c.units);
        const PESubset* p_ss = ts.getSubset(0);
        ASSERT_NE(nullptr, p_ss);
        EXPECT_EQ(c.title, p_ss->getTitle());
        EXPECT_EQ(20, p_ss->getPoints().getCapacity());
        TdDispHeader h;
        ASSERT_EQ(p_ss, ts.refresh(&data, nullptr, h, 0));
        ts.getSubsetList().getSubset(0);
        PEPoint p;
        ASSERT_TRUE(ts.getPoint(0, 0, p));
        EXPECT_FLOAT_EQ(0.0f, p.x);
        ASSERT_TRUE(ts.getPoint(0, 2, p));
        EXPECT_FLOAT_EQ(1.0f, p.x) << "1000 ns is 1 us";
    }

    // Unsmoothed: a phase beyond pi shows beyond 180 degrees.
    TdSubset ts;
    ts.setup(cfg, 6);
    DataPeer::setSmoothing(ts, smoothing(false, 1, 1));
    TdDispHeader h;
    ts.refresh(&data, nullptr, h, 0);
    PEPoint p;
    ASSERT_TRUE(ts.getPoint(0, 0, p));
    // 4.0 * 180 / pi = 229.18; wrapped to the range from -180 to 180 it would read -130.82.
    EXPECT_NEAR(229.18, p.y, 0.01);
    // One series exists, so series index 1 is refused here and by refresh() below.
    EXPECT_FALSE(ts.getPoint(1, 0, p));
    h.status = 3;
    EXPECT_EQ(nullptr, ts.refresh(&data, nullptr, h, 1));
    EXPECT_EQ(0u, h.status);
}
