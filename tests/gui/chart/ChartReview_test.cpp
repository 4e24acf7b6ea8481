/*
 * Sets up two charts property by property, draws each into an image and checks that the PNG could
 * be saved. Both go through the same order: size, texts and counts, then the points one by one,
 * then a refresh before the rendering. The curves are computed from formulas, so the pictures come
 * out from the same data on each run. The only drawing result checked by number is where the Smith
 * chart places one known point.
 */
#include "qtx2gui/platform/chart/ChartControl.h"
#include "qtx2gui/platform/chart/ChartProps.h"
#include "support/PlatformPeer.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Renders a plot and a Smith chart as the graphs set them up into PNG files of the working folder
// (the build's tests folder), for a person to look at.
TEST(ChartReview, RendersAPlotWithMarkersAndASmithChartWithATrace)
{
    ChartControl plot(e_chartPlot, 117, nullptr, {});
    plot.resize(800, 520);
    const int n = 3;
    const int p = 201;
    plot.setInt(e_cpNumSubsets, n);
    plot.setInt(e_cpNumPoints, p);
    plot.setDouble(e_cpNullDataX, -99999.0);
    plot.setDouble(e_cpNullDataY, -99999.0);
    plot.setText(e_cpMainTitle, "Voltage Sweep");
    plot.setText(e_cpSubTitle, "1.0 to 100.0MHz, 0.5MHz Step");
    plot.setText(e_cpXAxisLabel, "Frequency (MHz)");
    plot.setText(e_cpYAxisLabel, "Volts");
    plot.setText(e_cpRightYAxisLabel, "Amps");
    plot.setInt(e_cpRightAxisSubsets, 1);
    const char* titles[n] = {"Voltage F1", "Voltage F2", "Current F1"};
    for (int s = 0; s < n; ++s)
        plot.setTextAt(e_cpSubsetLabels, s, titles[s]);
    plot.setInt(e_cpXScaleControl, 3);
    plot.setDouble(e_cpXMin, 1.0);
    plot.setDouble(e_cpXMax, 100.0);
    for (int j = 0; j < p; ++j) {
        // The 201 points span the x scale set above: j = 0 gives 1.0 and j = 200 gives 1 + 0.5 *
        // 200 * 0.99 = 100.
        const float x = 1.0f + 0.5f * static_cast<float>(j) * 99.0f / 100.0f;
        for (int s = 0; s < n; ++s) {
            // A bell curve centred at 30, 50 and 70 for subsets 0, 1 and 2, falling to 1/e at a
            // distance of 4.
            const double peak = std::exp(-std::pow((x - 30.0 - 20.0 * s) / 4.0, 2.0));
            const float y = s == 2 ? static_cast<float>(0.02 + 0.5 * peak)
                                   : static_cast<float>(1.0 + 3.0 * peak + 0.3 * std::sin(x / 3.0 + s));
            plot.setPointValue(e_cpXData, s, j, x);
            // The last ten points of each subset, j = 191 to 200, carry the null value set for y
            // above, while their x stays real.
            plot.setPointValue(e_cpYData, s, j, j > 190 ? -99999.0f : y);
        }
    }
    // The annotation arrays and the tab-separated texts run in parallel, so their order must
    // match. Entries 2 and 3 repeat the positions of entries 0 and 1 with another type and colour,
    // and take the x values as their text.
    const int types[4] = {12, 12, 37, 37};
    const int colours[4] = {220, 0, 0x00804000, 0x00804000};
    const double xs[4] = {30.2, 50.0, 30.2, 50.0};
    plot.setInts(e_cpGraphAnnTypes, types);
    plot.setInts(e_cpGraphAnnColours, colours);
    plot.setDoubles(e_cpGraphAnnX, xs);
    double ys[4];
    for (int i = 0; i < 4; ++i) {
        const double x = xs[i];
        // Repeats the curve formula of subset i % 2 so that the marks lie on the curves; i = 1 at
        // x = 50 gives about 3.72. A change to one formula needs the same change in the other.
        ys[i] = 1.0 + 3.0 * std::exp(-std::pow((x - 30.0 - 20.0 * (i % 2)) / 4.0, 2.0)) +
                0.3 * std::sin(x / 3.0 + (i % 2));
    }
    plot.setDoubles(e_cpGraphAnnY, ys);
    plot.setText(e_cpGraphAnnTexts, "M1\tM2\t30.2\t50.0");
    plot.setTextAt(e_cpBottomTexts, 0, "(10:11:12:345) Elapsed (ms): 1500    Transient(s): 0  AGC: Yes||");
    plot.setTextAt(e_cpBottomTexts, 1, "M1 - M2: (0.2)||");
    plot.setTextAt(e_cpBottomTexts, 2, "M1: (30.2,4.1), M2: (50.0,3.9)||");
    plot.refresh();
    const QImage plotImage = PlatformPeer::renderImage(plot);
    EXPECT_TRUE(plotImage.save(QDir::current().filePath("chart_review_plot.png")));

    ChartControl smith(e_chartSmith, 121, nullptr, {});
    smith.resize(600, 560);
    smith.setText(e_cpMainTitle, "Smith Chart - Normalized to 50 Ohms");
    smith.setInt(e_cpNumSubsets, 2);
    smith.setInt(e_cpNumPoints, 100);
    smith.setTextAt(e_cpSubsetLabels, 0, "Impedance F1");
    smith.setTextAt(e_cpSubsetLabels, 1, "Impedance F2");
    const int lines[2] = {11, 11};
    smith.setInts(e_cpSubsetLineTypes, lines);
    for (int j = 0; j < 100; ++j) {
        // Dividing by 99 makes t reach exactly 1 at the last point. Subset 0 then runs from (0.3,
        // -1.0) to (1.8, 1.2), and subset 1 makes almost a full turn of radius 0.6 around (1, 0).
        const double t = j / 99.0;
        smith.setPointValue(e_cpXData, 0, j, static_cast<float>(0.3 + 1.5 * t));
        smith.setPointValue(e_cpYData, 0, j, static_cast<float>(-1.0 + 2.2 * t));
        smith.setPointValue(e_cpXData, 1, j, static_cast<float>(1.0 + 0.6 * std::cos(6.28 * t)));
        smith.setPointValue(e_cpYData, 1, j, static_cast<float>(0.6 * std::sin(6.28 * t)));
    }
    smith.refresh();
    const QImage smithImage = PlatformPeer::renderImage(smith);
    EXPECT_TRUE(smithImage.save(QDir::current().filePath("chart_review_smith.png")));

    // The matched point (z = 1) lies at the centre of the circle.
    const QPoint centre = smith.dataToPixel(1.0, 0.0);
    const QPointF expected = smith.geometryNow().plot.center();
    // The pixel position is in whole numbers and the centre may be fractional, hence the tolerance
    // of one pixel.
    EXPECT_NEAR(centre.x(), expected.x(), 1.0);
    EXPECT_NEAR(centre.y(), expected.y(), 1.0);
}

}  // namespace
