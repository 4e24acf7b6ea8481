/*
 * Drives a chart control through its numbered properties and checks what comes back: ranges,
 * stored points, pixel conversions, label rectangles, notifications and the colours in a rendered
 * image. Most tests build a control directly, set the series and point counts, then the points,
 * and read the result from the control or its model. The QtChartApi tests reach controls through
 * handles and follow how long a control lives once its handle is destroyed. The last test edits a
 * chart through the customisation dialog without running an event loop. Each test makes its own
 * controls, so no state passes between them.
 */
#include "qtx2gui/platform/chart/ChartApi.h"
#include "qtx2gui/platform/chart/ChartControl.h"
#include "qtx2gui/platform/chart/ChartCustomizeDialog.h"
#include "qtx2gui/platform/chart/ChartProps.h"
#include "qtx2gui/platform/chart/QtChartApi.h"
#include "support/PlatformPeer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The value is a whole number small enough for a float to hold exactly, so it still compares equal
// after the cast to float that the null-point test makes.
constexpr double NUL = -99999.0;

// A plot control of 640 x 480 with n series of up to p points and the null data of the graphs.
std::unique_ptr<ChartControl> makePlot(int n, int p, ChartControl::Notify notify = {})
{
    // 117 is the control id that the notification test expects back with every code.
    auto c = std::make_unique<ChartControl>(e_chartPlot, 117, nullptr, std::move(notify));
    c->resize(640, 480);
    // The counts must be set before any point: with a point count of 0, setPointValue stores
    // nothing.
    c->setInt(e_cpNumSubsets, n);
    c->setInt(e_cpNumPoints, p);
    c->setDouble(e_cpNullDataX, NUL);
    c->setDouble(e_cpNullDataY, NUL);
    return c;
}

// x and y are separate properties, so a point can exist with one of them unset; the null-point
// test relies on that by setting x alone.
void setPoint(ChartControl& c, int s, int j, float x, float y)
{
    c.setPointValue(e_cpXData, s, j, x);
    c.setPointValue(e_cpYData, s, j, y);
}

// Scale control 3 makes an axis manual and by itself freezes the range shown at that moment. The
// ends set afterwards replace that frozen range.
void manualRanges(ChartControl& c, double x0, double x1, double y0, double y1)
{
    c.setInt(e_cpXScaleControl, 3);
    c.setDouble(e_cpXMin, x0);
    c.setDouble(e_cpXMax, x1);
    c.setInt(e_cpYScaleControl, 3);
    c.setDouble(e_cpYMin, y0);
    c.setDouble(e_cpYMax, y1);
}

// Counts exact matches, so a pixel blended with the background does not count as the series
// colour.
int countColour(const QImage& image, QColor colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                ++n;
    return n;
}

double readDouble(const ChartControl& c, int id)
{
    // Starting from NaN makes a read that writes nothing fail the caller's comparison, since NaN
    // equals no number and is neither above nor below one.
    double v = std::nan("");
    c.getDoubles(id, std::span<double>(&v, 1));
    return v;
}

TEST(ChartControl, PixelToDataAndBackAreInverse)
{
    auto plot = makePlot(1, 10);
    // Uneven spans on both axes, 253 across and 0.625 up, make a pixel worth a very different
    // amount of data in x and y, so mixed-up axes or coarse rounding would show.
    manualRanges(*plot, -3.0, 250.0, -0.5, 0.125);
    auto smith = std::make_unique<ChartControl>(e_chartSmith, 121, nullptr, ChartControl::Notify());
    smith->resize(500, 400);
    for (ChartControl* c : {plot.get(), smith.get()}) {
        const QRectF area = c->geometryNow().plot;
        int checked = 0;
        for (int y = static_cast<int>(area.top()) + 1; y < area.bottom(); y += 7) {
            for (int x = static_cast<int>(area.left()) + 1; x < area.right(); x += 7) {
                // The Smith chart is round while its plot area is a rectangle, so samples outside
                // the circle, less a one-pixel margin, are left out of the round trip.
                if (c->model().isSmith() &&
                    std::hypot(x - area.center().x(), y - area.center().y()) > area.width() / 2 - 1)
                    continue;
                double dx = 0;
                double dy = 0;
                ASSERT_TRUE(c->pixelToData(QPoint(x, y), dx, dy));
                EXPECT_EQ(c->dataToPixel(dx, dy), QPoint(x, y)) << dx << ", " << dy;
                ++checked;
            }
        }
        // Guards against an empty or tiny plot area, where the loops would check next to nothing
        // and still pass. At 7-pixel steps in both directions, 1000 samples stand for about 49,000
        // pixels.
        EXPECT_GT(checked, 1000);
    }
    // From data: the value found again is within half a pixel of data units.
    double dx = 0;
    double dy = 0;
    plot->pixelToData(plot->dataToPixel(100.0, 0.0), dx, dy);
    // The tolerance is the data width of one pixel: the x range runs from -3 to 250, so 253 is
    // divided by the plot's width. The y check does the same with 0.125 - (-0.5) = 0.625.
    EXPECT_NEAR(dx, 100.0, 253.0 / plot->geometryNow().plot.width());
    EXPECT_NEAR(dy, 0.0, 0.625 / plot->geometryNow().plot.height());
}

TEST(ChartControl, APointIsDrawnAtThePixelTheConversionGives)
{
    auto c = makePlot(2, 10);
    manualRanges(*c, 0.0, 20.0, -10.0, 10.0);
    setPoint(*c, 0, 0, 7.0f, 3.5f);
    setPoint(*c, 1, 0, 13.0f, -6.0f);
    c->refresh();
    const QImage image = PlatformPeer::renderImage(*c);
    const QPoint p0 = c->dataToPixel(7.0, 3.5);
    const QPoint p1 = c->dataToPixel(13.0, -6.0);
    EXPECT_EQ(image.pixelColor(p0), ChartRenderer::seriesColour(0));
    EXPECT_EQ(image.pixelColor(p1), ChartRenderer::seriesColour(1));
    // Ten pixels to the right must not have the series colour, which shows that the mark is small
    // and that a lone point draws no line.
    EXPECT_NE(image.pixelColor(p0 + QPoint(10, 0)), ChartRenderer::seriesColour(0));
}

TEST(ChartControl, TrailingSeriesUseTheRightAxis)
{
    auto c = makePlot(2, 10);
    // The count takes series from the end: with two series and a value of 1, series 1 moves to the
    // right axis and series 0 stays on the left.
    c->setInt(e_cpRightAxisSubsets, 1);
    setPoint(*c, 0, 0, 1.0f, 0.0f);
    setPoint(*c, 0, 1, 2.0f, 0.9f);
    setPoint(*c, 1, 0, 1.5f, 400.0f);
    // The left range comes from series 0 alone: its values 0.0 and 0.9 give 0 to 1, and the 400 of
    // series 1 has no effect on it.
    EXPECT_EQ(readDouble(*c, e_cpYMin), 0.0);
    EXPECT_EQ(readDouble(*c, e_cpYMax), 1.0);
    const ChartGeometry& g = c->geometryNow();
    ASSERT_TRUE(g.rightAxis);
    EXPECT_LE(g.yRight.min, 400.0);
    EXPECT_GE(g.yRight.max, 400.0);
    // The last argument selects the right axis. The result is fractional, so it is rounded to the
    // nearest pixel before the image is sampled.
    const QPointF q = g.toPixel(1.5, 400.0, true);
    const QImage image = PlatformPeer::renderImage(*c);
    EXPECT_EQ(
        image.pixelColor(QPoint(static_cast<int>(std::lround(q.x())), static_cast<int>(std::lround(q.y())))),
        ChartRenderer::seriesColour(1));
}

TEST(ChartControl, NullPointsDrawNothing)
{
    auto c = makePlot(1, 10);
    manualRanges(*c, 0.0, 10.0, 0.0, 10.0);
    // Four ways of being null: x null, y null, both null, and a y that was never given.
    setPoint(*c, 0, 0, static_cast<float>(NUL), 5.0f);
    setPoint(*c, 0, 1, 5.0f, static_cast<float>(NUL));
    setPoint(*c, 0, 2, static_cast<float>(NUL), static_cast<float>(NUL));
    c->setPointValue(e_cpXData, 0, 3, 6.0f);  // y never set
    EXPECT_EQ(countColour(PlatformPeer::renderImage(*c), ChartRenderer::seriesColour(0)), 0);

    // One real point is drawn alone; the null points around it are skipped, not joined to it.
    setPoint(*c, 0, 4, 2.0f, 2.0f);
    const int dot = countColour(PlatformPeer::renderImage(*c), ChartRenderer::seriesColour(0));
    // The dot is nine pixels of the pure series colour. A line towards any of the null points
    // would raise the count.
    EXPECT_EQ(dot, 9);
}

// Any size, any contents: drawing and the conversions stay defined.
TEST(ChartControl, DrawsAtAnySizeAndWithBadValues)
{
    for (int type : {int(e_chartPlot), int(e_chartSmith)}) {
        for (QSize size : {QSize(1, 1), QSize(7, 5), QSize(300, 12), QSize(640, 480)}) {
            ChartControl c(type, 1, nullptr, {});
            c.resize(size);
            c.setText(e_cpMainTitle, "Title");
            c.setTextAt(e_cpBottomTexts, 3, "row||");
            c.setInt(e_cpNumSubsets, 3);
            // Nine right-axis series are asked for where three exist, so drawing has to cope with
            // a count above the number of series.
            c.setInt(e_cpRightAxisSubsets, 9);
            const float values[] = {0.0f, -1.0f, 1e30f, -1e30f, std::numeric_limits<float>::infinity()};
            for (int j = 0; j < 5; ++j) {
                // The first call pairs opposite ends of the list, so infinity meets 0 and 1e30
                // meets -1, spread over the three series. The second gives series 0 the same value
                // in x and y.
                setPoint(c, j % 3, j, values[j], values[4 - j]);
                setPoint(c, 0, j + 5, values[j], values[j]);
            }
            const double ann[1] = {std::numeric_limits<double>::quiet_NaN()};
            const int types[1] = {12};
            c.setInts(e_cpGraphAnnTypes, types);
            c.setDoubles(e_cpGraphAnnX, ann);
            c.setDoubles(e_cpGraphAnnY, ann);
            EXPECT_EQ(PlatformPeer::renderImage(c).size(), size);
            double x = 0;
            double y = 0;
            EXPECT_TRUE(c.pixelToData(QPoint(0, 0), x, y));
            // The result is ignored on purpose: the call has to return for values far beyond what
            // an int pixel can hold.
            c.dataToPixel(1e300, -1e300);
        }
    }
    ChartControl c(e_chartPlot, 1, nullptr, {});
    // Counts are clamped when they are set: too many series become MAX_SUBSETS and a negative
    // point count becomes 0. With no room for points, the value set next is dropped, and a
    // negative series index is ignored.
    c.setInt(e_cpNumSubsets, 1 << 30);
    EXPECT_EQ(c.model().numSubsets(), ChartModel::MAX_SUBSETS);
    c.setInt(e_cpNumPoints, -4);
    EXPECT_EQ(c.model().numPoints(), 0);
    c.setPointValue(e_cpXData, 0, 0, 1.0f);
    c.setPointValue(e_cpXData, -1, 0, 1.0f);
    EXPECT_EQ(c.model().series()[0].size(), 0u);
}

// Every marker and peak label is drawn whole inside the plot, at both edges and at any size: a centred label
// (types 10 and 37) slides along the edge and stays over its point, a side label (12, the rest) turns over.
TEST(ChartControl, AnnotationLabelsStayInsideThePlotAtBothEdges)
{
    struct Case {
        int type;
        double x;
        double y;
        const char* text;
    };
    const char* const shortText = "M1";
    const char* const longText = "13.560 MHz: -31.25 dBm";
    std::vector<Case> cases;
    // Four types, five x positions, three y positions and two texts give 120 cases, each run at
    // both sizes. On the range 0 to 20, the x values 0.2 and 19.8 lie just inside the edges, where
    // a centred label has to slide.
    for (int type : {10, 37, 12, 6})
        for (double x : {0.0, 0.2, 10.0, 19.8, 20.0})
            for (double y : {-10.0, 0.0, 10.0})
                for (const char* text : {shortText, longText})
                    cases.push_back({type, x, y, text});
    for (QSize size : {QSize(640, 480), QSize(260, 180)}) {
        auto c = makePlot(1, 10);
        c->resize(size);
        manualRanges(*c, 0.0, 20.0, -10.0, 10.0);
        for (const Case& k : cases) {
            const int types[1] = {k.type};
            const double xs[1] = {k.x};
            const double ys[1] = {k.y};
            // One control serves all cases: setting the arrays again replaces the previous
            // annotation, which the check for exactly one label confirms.
            c->setInts(e_cpGraphAnnTypes, types);
            c->setDoubles(e_cpGraphAnnX, xs);
            c->setDoubles(e_cpGraphAnnY, ys);
            c->setText(e_cpGraphAnnTexts, k.text);
            const std::vector<AnnotationLabel> labels = c->annotationLabelsNow();
            const QRectF plot = c->geometryNow().plot;
            const std::string where = "type " + std::to_string(k.type) + " at (" + std::to_string(k.x) +
                                      ", " + std::to_string(k.y) + ") \"" + k.text + "\", " +
                                      std::to_string(size.width()) + "x" + std::to_string(size.height());
            ASSERT_EQ(1u, labels.size()) << where;
            const QRectF r = labels[0].textRect;
            EXPECT_TRUE(plot.contains(r))
                << where << ": the label " << r.left() << ".." << r.right() << ", " << r.top() << ".."
                << r.bottom() << "; the plot " << plot.left() << ".." << plot.right() << ", " << plot.top()
                << ".." << plot.bottom();
            // A label about as wide as the plot has no room to stay near its point, so just the
            // containment check applies to it.
            if (r.width() >= plot.width() - 2)
                continue;
            const double px = labels[0].point.x();
            // The remaining checks are for the centred types; a side label stands beside its point
            // by design.
            if (k.type != 10 && k.type != 37)
                continue;
            EXPECT_LE(r.left(), px + 1.5) << where << ": the label leaves its point";
            EXPECT_GE(r.right(), px - 1.5) << where << ": the label leaves its point";
            // A label more than 1.5 pixels clear of both side edges was not pushed by either, so
            // it must be centred to within half a pixel.
            if (r.left() > plot.left() + 1.5 && r.right() < plot.right() - 1.5) {
                EXPECT_NEAR(r.center().x(), px, 0.5) << where << ": not centred on its point";
            }
        }
    }
}

TEST(ChartControl, AppendDropsTheOldestBeyondThePointCount)
{
    auto c = makePlot(2, 3);
    for (int i = 1; i <= 5; ++i) {
        const double xs[2] = {static_cast<double>(i), static_cast<double>(i)};
        const double ys[2] = {10.0 * i, -10.0 * i};
        // Each append passes one value per series, x first and then y, and the two calls together
        // make one step. With a point count of 3, five steps leave 3, 4 and 5.
        c->setDoubles(e_cpAppendX, xs);
        c->setDoubles(e_cpAppendY, ys);
    }
    // These references are read again after the next append, so they must keep showing the live
    // series and not a copy.
    const ChartSeries& s0 = c->model().series()[0];
    const ChartSeries& s1 = c->model().series()[1];
    EXPECT_EQ(s0.x, (std::vector<double>{3, 4, 5}));
    EXPECT_EQ(s0.y, (std::vector<double>{30, 40, 50}));
    EXPECT_EQ(s1.y, (std::vector<double>{-30, -40, -50}));
    // A step with a value for the first series only keeps the second aligned with an unset point.
    const double x1[1] = {6};
    const double y1[1] = {60};
    c->setDoubles(e_cpAppendX, x1);
    c->setDoubles(e_cpAppendY, y1);
    EXPECT_EQ(s0.x, (std::vector<double>{4, 5, 6}));
    // Series 1 got no value but still moved on by one step: its size stays 3 and its newest y is
    // NaN, the mark of an unset coordinate.
    EXPECT_EQ(s1.size(), 3u);
    EXPECT_TRUE(std::isnan(s1.y[2]));
}

TEST(ChartControl, RangeReadBackIsTheOneShown)
{
    auto c = makePlot(1, 10);
    setPoint(*c, 0, 0, 1.0f, 1.2f);
    setPoint(*c, 0, 1, 2.0f, 8.7f);
    // The automatic range is rounded outwards: data from 1.2 to 8.7 reads back as 0 to 10, the
    // range drawn and not the extremes of the data.
    EXPECT_EQ(readDouble(*c, e_cpYMin), 0.0);
    EXPECT_EQ(readDouble(*c, e_cpYMax), 10.0);
    // Turning manual keeps the range shown now, whatever data follows.
    c->setInt(e_cpYScaleControl, 3);
    setPoint(*c, 0, 2, 3.0f, 55.0f);
    EXPECT_EQ(readDouble(*c, e_cpYMin), 0.0);
    EXPECT_EQ(readDouble(*c, e_cpYMax), 10.0);
    // Back on automatic, the axis takes in the 55 that arrived while it was manual, and the top
    // becomes 60.
    c->setInt(e_cpYScaleControl, 0);
    EXPECT_EQ(readDouble(*c, e_cpYMax), 60.0);
    // A manual range whose ends are the wrong way round still shows a usable range.
    c->setInt(e_cpXScaleControl, 3);
    c->setDouble(e_cpXMin, 5.0);
    c->setDouble(e_cpXMax, 5.0);
    // Both ends were set to 5, an empty span; reading back must still give a maximum above the
    // minimum, or scaling would divide by zero.
    EXPECT_GT(readDouble(*c, e_cpXMax), readDouble(*c, e_cpXMin));
}

TEST(ChartControl, StoredBlockCarriesSettingsButNoData)
{
    auto c = makePlot(2, 50);
    c->setText(e_cpMainTitle, "Sweep");
    c->setText(e_cpSubTitle, "1.0 to 100.0MHz, 1.0MHz Step");
    c->setTextAt(e_cpSubsetLabels, 1, "Current");
    c->setText(e_cpYAxisLabel, "Volts");
    manualRanges(*c, 1.0, 100.0, -2.5, 7.25);
    c->setCustom(ChartCustom{ChartCustom::e_gridY});
    // From here on come the things a stored block must leave out: points, appended values,
    // annotations and bottom texts.
    setPoint(*c, 0, 0, 1.0f, 2.0f);
    const double ys[2] = {1, 2};
    c->setDoubles(e_cpAppendY, ys);
    const int types[1] = {12};
    c->setInts(e_cpGraphAnnTypes, types);
    c->setTextAt(e_cpBottomTexts, 0, "status||");
    const std::vector<std::uint8_t> block = c->storeBlock();

    // The target starts with one series and no titles, so the two series and the texts found after
    // loading can come from the block alone.
    auto d = makePlot(1, 10);
    ASSERT_TRUE(d->loadBlock(block));
    EXPECT_EQ(d->model().props().getText(e_cpMainTitle), "Sweep");
    EXPECT_EQ(d->model().props().getText(e_cpSubTitle), "1.0 to 100.0MHz, 1.0MHz Step");
    EXPECT_EQ(d->model().props().getTextAt(e_cpSubsetLabels, 1), "Current");
    EXPECT_EQ(d->model().props().getText(e_cpYAxisLabel), "Volts");
    EXPECT_EQ(readDouble(*d, e_cpXMin), 1.0);
    EXPECT_EQ(readDouble(*d, e_cpXMax), 100.0);
    EXPECT_EQ(readDouble(*d, e_cpYMin), -2.5);
    EXPECT_EQ(readDouble(*d, e_cpYMax), 7.25);
    EXPECT_EQ(d->model().custom().grid, ChartCustom::e_gridY);
    EXPECT_EQ(d->model().numSubsets(), 2);
    // The series exist after loading, as their count is a setting, but they hold no points.
    for (const ChartSeries& s : d->model().series())
        EXPECT_EQ(s.size(), 0u);
    EXPECT_TRUE(d->model().graphAnnotations().empty());
    EXPECT_EQ(d->model().props().textCount(e_cpBottomTexts), 0);
}

TEST(ChartControl, DamagedBlocksAreRefusedWholly)
{
    auto c = makePlot(1, 10);
    c->setText(e_cpMainTitle, "Keep");
    // The line break, the bar and the digits with a colon could be taken for block syntax, so this
    // label shows that texts are stored in a way that survives their own content.
    c->setText(e_cpXAxisLabel, "a\nb|c 12:x");
    // Very small and very large values are later compared for exact equality, so the block must
    // write doubles without losing digits.
    const double v[3] = {1.5, -2e-300, 3e300};
    c->setDoubles(4000, v);
    const std::vector<std::uint8_t> block = c->storeBlock();
    auto d = makePlot(1, 10);
    ASSERT_TRUE(d->loadBlock(block));
    EXPECT_EQ(d->model().props().getText(e_cpXAxisLabel), "a\nb|c 12:x");
    EXPECT_EQ(d->model().props().doubleArray(4000), (std::vector<double>{1.5, -2e-300, 3e300}));

    // Every truncation and a few corruptions fail and leave the control as it was.
    auto e = makePlot(1, 10);
    e->setText(e_cpMainTitle, "Mine");
    // n runs from an empty block to one byte short of the whole. All attempts hit the same
    // control, so the title check at the end would catch any of them that had been applied in
    // part.
    for (std::size_t n = 0; n < block.size(); ++n) {
        const std::vector<std::uint8_t> cut(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(e->loadBlock(cut)) << n;
    }
    std::vector<std::uint8_t> bad = block;
    bad[0] = 'X';
    EXPECT_FALSE(e->loadBlock(bad));
    // The record announces 99999999999 values but holds one. Loading must refuse it and not trust
    // the announced count.
    const std::string huge = "QTXCHART 1\nD 4000 99999999999 1\nE\n";
    EXPECT_FALSE(e->loadBlock(std::vector<std::uint8_t>(huge.begin(), huge.end())));
    const std::string data = "QTXCHART 1\nD 3276 1 5\nE\n";
    EXPECT_FALSE(e->loadBlock(std::vector<std::uint8_t>(data.begin(), data.end())));
    EXPECT_EQ(e->model().props().getText(e_cpMainTitle), "Mine");
}

TEST(ChartControl, NotificationsReachTheParentWithTheirCodes)
{
    // Declared before the control, so the list is destroyed after it and the callback's reference
    // stays valid for the control's whole life.
    std::vector<std::pair<int, int>> sent;
    auto c = makePlot(1, 10, [&](int id, int code) { sent.emplace_back(id, code); });
    int pos[2] = {0, 0};

    QMouseEvent move(QEvent::MouseMove, QPointF(120, 80), QPointF(120, 80), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers synchronously, so the position can be read on the next line without
    // running an event loop.
    QCoreApplication::sendEvent(c.get(), &move);
    ASSERT_TRUE(c->getInts(e_cpCursorPos, pos));
    EXPECT_EQ(pos[0], 120);
    EXPECT_EQ(pos[1], 80);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(33, 44), QPointF(33, 44), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(c.get(), &press);
    // The press updates the stored position by itself; no mouse move to (33, 44) came before it.
    ASSERT_TRUE(c->getInts(e_cpCursorPos, pos));
    EXPECT_EQ(pos[0], 33);
    EXPECT_EQ(pos[1], 44);

    // The record starts with the key's code: 0x27 for right, 0x25 for left, and the character
    // itself for letters and digits. The last element is 0x4000 for the auto-repeated key and 0
    // for the others.
    struct Key {
        int qtKey;
        bool repeat;
        std::array<int, 3> record;
    } keys[] = {
        {Qt::Key_Right, false, {0x27, 1, 0}},
        {Qt::Key_Left, true, {0x25, 1, 0x4000}},
        {Qt::Key_A, false, {'A', 1, 0}},
        {Qt::Key_2, false, {'2', 1, 0}},
    };
    for (const Key& k : keys) {
        QKeyEvent e(QEvent::KeyPress, k.qtKey, Qt::NoModifier, QString(), k.repeat);
        QCoreApplication::sendEvent(c.get(), &e);
        std::array<int, 3> rec{};
        ASSERT_TRUE(c->getInts(e_cpKeyRecord, rec));
        EXPECT_EQ(rec, k.record) << k.qtKey;
    }
    // This key has no code to report, so it must send nothing: seven events after the move and
    // press would otherwise not fit the list below, which ends with four key entries.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Launch0, Qt::NoModifier);
    QCoreApplication::sendEvent(c.get(), &other);

    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{
                        {117, e_chartNotifyMouseMove},
                        {117, e_chartNotifyRightClick},
                        {117, e_chartNotifyKeyDown},
                        {117, e_chartNotifyKeyDown},
                        {117, e_chartNotifyKeyDown},
                        {117, e_chartNotifyKeyDown},
                    }));
}

TEST(QtChartApi, HandlesNameLiveChildControls)
{
    QtChartApi api;
    QWidget parent;
    parent.resize(800, 600);
    std::vector<int> codes;
    const ChartParent p{&parent, [&](int, int code) { codes.push_back(code); }};
    // An unknown chart type yields handle 0, the value that stands for no control.
    EXPECT_EQ(api.create(999, ChartRect{0, 0, 10, 10}, p, 1), 0u);
    // The rectangle gives edges, not a size: 10 to 410 and 20 to 320 become a control of 400 x 300
    // at (10, 20).
    const ChartHandle h = api.create(e_chartPlot, ChartRect{10, 20, 410, 320}, p, 115);
    ASSERT_NE(h, 0u);
    ChartControl* c = api.control(h);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->parentWidget(), &parent);
    EXPECT_EQ(c->geometry(), QRect(10, 20, 400, 300));
    EXPECT_EQ(c->controlId(), 115);

    api.setInt(h, e_cpNumSubsets, 1);
    api.setDouble(h, e_cpNullDataX, -5.0);
    double v = 0;
    EXPECT_TRUE(api.getDoubles(h, e_cpNullDataX, std::span<double>(&v, 1)));
    EXPECT_EQ(v, -5.0);
    int px = 0;
    int py = 0;
    EXPECT_TRUE(api.dataToPixel(h, 0.5, 0.5, px, py));
    double x = 0;
    double y = 0;
    EXPECT_TRUE(api.pixelToData(h, px, py, x, y));
    api.moveWindow(h, 0, 0, 200, 100, true);
    EXPECT_EQ(c->geometry(), QRect(0, 0, 200, 100));
    std::vector<std::uint8_t> block;
    EXPECT_TRUE(api.storeProps(h, block));
    EXPECT_TRUE(api.loadProps(h, block));

    const ChartHandle h2 = api.create(e_chartSmith, ChartRect{0, 0, 100, 100}, p, 121);
    // The control is deleted behind the api's back. The handle must notice: it is no longer a
    // window, reads return false and writes do nothing.
    delete api.control(h2);  // its parent window let it go
    EXPECT_FALSE(api.isWindow(h2));
    EXPECT_FALSE(api.getDoubles(h2, e_cpNullDataX, std::span<double>(&v, 1)));
    EXPECT_FALSE(api.storeProps(h2, block));
    api.setInt(h2, e_cpNumSubsets, 3);  // nothing to do, no crash

    api.destroy(h);
    EXPECT_FALSE(api.isWindow(h));
    // destroy takes the control out of its parent at once; no events have been processed in
    // between.
    EXPECT_TRUE(parent.children().isEmpty());
}

// A graph rebuilds its chart from the chart's own right-click notification (a popup command): the old
// control leaves its place at once and goes when its handler has returned; the new one takes the place.
TEST(QtChartApi, AControlDestroyedInsideItsOwnHandlerGoesAfterIt)
{
    QtChartApi api;
    QWidget parent;
    parent.resize(800, 600);
    ChartHandle h = 0;
    ChartHandle rebuilt = 0;
    // A QPointer turns null when its object is deleted, so it tells whether the control still
    // exists after its handle has gone.
    QPointer<ChartControl> old;
    // The parent record is filled in steps because its callback uses the record itself, by
    // reference, to create the second control.
    ChartParent p;
    p.widget = &parent;
    p.notify = [&](int, int code) {
        // The second condition lets the rebuild happen once, even if the new control were to send
        // a right click too.
        if (code != e_chartNotifyRightClick || rebuilt != 0)
            return;
        api.destroy(h);
        // The handle dies at once while the object lives on, hidden and without its old parent,
        // because its own event code is still on the call stack.
        EXPECT_FALSE(api.isWindow(h));
        ASSERT_FALSE(old.isNull());
        EXPECT_TRUE(old->isHidden());
        EXPECT_NE(old->parentWidget(), &parent);
        rebuilt = api.create(e_chartPlot, ChartRect{10, 20, 410, 320}, p, 115);
    };
    h = api.create(e_chartPlot, ChartRect{10, 20, 410, 320}, p, 115);
    old = api.control(h);
    ASSERT_NE(old, nullptr);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(33, 44), QPointF(33, 44), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(old.data(), &press);
    ASSERT_NE(rebuilt, 0u);
    // No event loop runs here, so the pending deletion has to be delivered by hand before the
    // pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    ChartControl* now = api.control(rebuilt);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->parentWidget(), &parent);
    EXPECT_EQ(now->geometry(), QRect(10, 20, 400, 300));
    // One child is left, the new control; the old one had already given up its place.
    EXPECT_EQ(parent.children().size(), 1);
}

// The customisation dialog is the chart's own handler too: a rebuild while it is open leaves the old
// control until the dialog has closed, and the dialog is no child of the control.
TEST(QtChartApi, AControlDestroyedWhileItsCustomizeDialogIsOpenGoesAfterIt)
{
    QtChartApi api;
    QWidget parent;
    parent.resize(800, 600);
    const ChartParent p{&parent, {}};
    const ChartHandle h = api.create(e_chartPlot, ChartRect{0, 0, 400, 300}, p, 115);
    QPointer<ChartControl> old = api.control(h);
    ASSERT_NE(old, nullptr);
    bool ran = false;
    // customize blocks in the dialog's own event loop, so the timer is set up first and fires
    // inside that loop, while the dialog is open.
    QTimer::singleShot(0, [&] {
        ran = true;
        auto* dialog = qobject_cast<ChartCustomizeDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(old.isNull() ? old->isAncestorOf(dialog) : false);
        api.destroy(h);
        EXPECT_FALSE(api.isWindow(h));
        // Closing the dialog lets customize return to the old control, whose handle is already
        // dead.
        dialog->reject();
    });
    api.customize(h);
    // Shows that the checks inside the timer callback really ran.
    EXPECT_TRUE(ran);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(parent.children().isEmpty());
}

TEST(ChartCustomizeDialog, EditsTitlesRangesAndGrid)
{
    auto c = makePlot(1, 10);
    c->setText(e_cpMainTitle, "Time Plot (TRK)");
    setPoint(*c, 0, 0, 1.0f, 3.0f);
    setPoint(*c, 0, 1, 9.0f, 4.0f);
    ChartCustomizeDialog dialog;
    dialog.loadFrom(*c);
    // The fields are found by object name, so these names are part of what the dialog must keep.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("title")->text(), QString("Time Plot (TRK)"));
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("yManual")->isChecked());
    EXPECT_EQ(dialog.findChild<QDoubleSpinBox*>("yMax")->value(), readDouble(*c, e_cpYMax));

    dialog.findChild<QLineEdit*>("title")->setText("Mine");
    dialog.findChild<QCheckBox*>("yManual")->setChecked(true);
    dialog.findChild<QDoubleSpinBox*>("yMin")->setValue(-1.0);
    // With a minimum of -1, a maximum of -2 is the wrong way round. validate returns a message for
    // it, and an empty string once the maximum is 2.
    dialog.findChild<QDoubleSpinBox*>("yMax")->setValue(-2.0);
    EXPECT_FALSE(dialog.validate().isEmpty());
    dialog.findChild<QDoubleSpinBox*>("yMax")->setValue(2.0);
    EXPECT_TRUE(dialog.validate().isEmpty());
    QComboBox* grid = dialog.findChild<QComboBox*>("grid");
    // The entry is picked by the grid value stored with it, so the order of the list may change.
    grid->setCurrentIndex(grid->findData(ChartCustom::e_gridNone));
    dialog.applyTo(*c);
    EXPECT_EQ(c->model().props().getText(e_cpMainTitle), "Mine");
    EXPECT_EQ(readDouble(*c, e_cpYMin), -1.0);
    EXPECT_EQ(readDouble(*c, e_cpYMax), 2.0);
    EXPECT_EQ(c->model().custom().grid, ChartCustom::e_gridNone);
    // Only the y axis was ticked as manual, so applying the dialog must leave the x axis on 0,
    // automatic.
    EXPECT_EQ(c->model().props().getInt(e_cpXScaleControl, -1), 0);
}

}  // namespace
