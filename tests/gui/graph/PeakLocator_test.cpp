/*
 * Checks how peaks are found in a trace, how watts are converted to dBm, and how the limits on
 * count and threshold apply. Two helpers turn a list of heights into a point buffer and read the
 * found indices back. One locator serves all rows of the table, so peaks left over from an earlier
 * locate() would be noticed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qtx2gui/source/graph/PEPointBuffer.h"
#include "qtx2gui/source/spectral/PeakLocator.h"

namespace {

PEPointBuffer trace(const std::vector<double>& ys)
{
    PEPointBuffer b(static_cast<int>(ys.size()));
    for (size_t i = 0; i < ys.size(); ++i)
        b.push(PEPoint(static_cast<float>(i), static_cast<float>(ys[i])));
    return b;
}

std::vector<int> peaksOf(PeakLocator& loc)
{
    std::vector<int> out;
    for (int i = 0; i < loc.getNumPeaks(); ++i)
        out.push_back(loc.getPeakIndex(i));
    return out;
}

}  // namespace

// Traces in dBm (units 9) with the default threshold of 3 dB; peaks listed highest first.
TEST(PeakLocator, Traces)
{
    struct Case {
        const char* name;
        std::vector<double> ys;
        std::vector<int> peaks;
    };
    // A bump has to rise by more than 3, so 0, 3, 0 gives nothing. A trace that ends before
    // falling far enough reports its last point: 0, 10, 9 gives index 2 and not the maximum at 1.
    const Case cases[] = {
        {"empty", {}, {}},
        {"single point", {5}, {0}},
        {"flat", {2, 2, 2, 2}, {}},
        {"one bump", {0, 5, 0}, {1}},
        {"rise of exactly T", {0, 3, 0}, {}},
        {"monotonic rise", {0, 2, 4, 6, 8}, {4}},
        {"starts high", {10, 0}, {0}},
        {"falling flank at the end", {0, 4, 20, 8}, {2}},
        {"open peak at the end", {0, 10, 9}, {2}},
        {"slow rise to the end", {0, 4, 6}, {2}},
        {"two bumps sorted", {0, 5, 0, 9, 0}, {3, 1}},
        {"equal heights keep order", {0, 7, 0, 7, 0}, {1, 3}},
    };
    PeakLocator loc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = loc.locate(trace(c.ys), 9);
        EXPECT_EQ(static_cast<int>(c.peaks.size()), n);
        EXPECT_EQ(c.peaks, peaksOf(loc));
        EXPECT_EQ(9, loc.getUnits());
    }
}

TEST(PeakLocator, WattsTracesAndLimits)
{
    PeakLocator loc;
    // Watts: 0.001 W is 0 dBm, 0.01 W 10 dBm; a non-positive value is -60 dBm.
    EXPECT_EQ(1, loc.locate(trace({-1.0, 0.01, 0.0}), 8));
    EXPECT_EQ(1, loc.getPeakIndex(0));
    EXPECT_DOUBLE_EQ(-60.0, PeakLocator::convert(-1.0, 8));
    // Units 9 are dBm already, so the value passes through unchanged.
    EXPECT_DOUBLE_EQ(-1.0, PeakLocator::convert(-1.0, 9));

    // Fifteen bumps at the odd indices with heights 10 to 24; the default limit keeps ten, so peak
    // number 10 is already past the end.
    std::vector<double> ys;
    for (int i = 0; i < 15; ++i) {
        ys.push_back(0);
        ys.push_back(10 + i);
    }
    ys.push_back(0);
    EXPECT_EQ(10, loc.locate(trace(ys), 9));
    EXPECT_EQ(29, loc.getPeakIndex(0)) << "the highest first";
    EXPECT_EQ(-1, loc.getPeakIndex(10));
    EXPECT_EQ(-1, loc.getPeakIndex(-1));

    PeakLocatorOpts opts;
    opts.setNumPeaks(3);
    opts.setPeakThreshold(20.0);
    loc.setOpts(opts);
    EXPECT_EQ(0, loc.getNumPeaks()) << "setOpts resets";
    EXPECT_EQ(4, loc.getUnits());
    EXPECT_EQ(3, loc.locate(trace(ys), 9)) << "four bumps rise by more than 20, NumPeaks 3";
    EXPECT_EQ(29, loc.getPeakIndex(0));
}
