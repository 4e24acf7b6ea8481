/*
 * Draws a ChartModel with QPainter in two stages: layout measures the texts and divides the
 * widget's area into a ChartGeometry, and paint draws from that geometry without measuring the
 * areas again. Both need the same model state and font, or texts and ticks no longer fit the space
 * set aside for them. toPixel maps data into the plot, linearly or through the Smith transform,
 * and toData maps back. Painting goes from back to front: grid and frame, series clipped to the
 * plot, annotations, then titles, legend and rows. pts_ is a scratch buffer that mapSeries fills
 * for one series and paintSeries uses up before the next.
 */
#include "qtx2gui/platform/chart/ChartRenderer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double MARGIN = 8.0;
constexpr double TICK = 4.0;
constexpr double SWATCH = 20.0;
// Beyond this many points per pixel column a monotonic series is reduced before drawing.
constexpr double DECIMATE_FACTOR = 4.0;

const QColor PALETTE[] = {
    QColor(0, 90, 200),   QColor(200, 30, 30), QColor(0, 140, 0),   QColor(170, 0, 170), QColor(230, 120, 0),
    QColor(0, 150, 160),  QColor(130, 80, 20), QColor(20, 20, 120), QColor(120, 120, 0), QColor(100, 40, 160),
    QColor(220, 80, 150), QColor(0, 100, 100), QColor(90, 90, 90),  QColor(120, 0, 0),   QColor(60, 180, 60),
};

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// A QFont is sized either in points or in pixels and reports the other as -1, so whichever is set
// gets scaled; 10 becomes 13 in both cases. layout and paintTexts share this function so that the
// title fits the height reserved for it.
QFont titleFont(const QFont& base)
{
    QFont f(base);
    f.setBold(true);
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * 1.3);
    else if (f.pixelSize() > 0)
        f.setPixelSize(f.pixelSize() * 13 / 10);
    return f;
}

// The number of decimals follows from the tick step, so all labels of an axis show the same count:
// a step of 0.5 gives one decimal, 0.05 gives two, 20 gives none. A single tick is treated as
// having a step of 1.
QString tickLabel(double v, const std::vector<double>& ticks)
{
    const double step = ticks.size() >= 2 ? ticks[1] - ticks[0] : 1.0;
    double big = 0;
    for (double t : ticks)
        big = std::max(big, std::abs(t));
    // Fixed notation would become too long here, so these labels use six significant digits.
    if (big >= 1e7 || (step > 0 && step < 1e-6))
        return QString::number(v, 'g', 6);
    int decimals = 0;
    if (step > 0 && step < 1.0)
        decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 9);
    return QString::number(v, 'f', decimals);
}

double labelsWidth(const QFontMetricsF& fm, const std::vector<double>& ticks)
{
    double w = 0;
    for (double t : ticks)
        w = std::max(w, fm.horizontalAdvance(tickLabel(t, ticks)));
    return w;
}

struct LegendEntry {
    int series;
    QString text;
};

// Series with an empty label are left out, so each entry carries its series index, from which
// paintTexts takes the colour. Labels beyond the last series are ignored.
std::vector<LegendEntry> legendEntries(const ChartModel& m)
{
    std::vector<LegendEntry> out;
    const int n = std::min(m.numSubsets(), m.props().textCount(e_cpSubsetLabels));
    for (int i = 0; i < n; ++i) {
        const std::string t = m.props().getTextAt(e_cpSubsetLabels, i);
        if (!t.empty())
            out.push_back({i, qs(t)});
    }
    return out;
}

// Counts lines by the same widths and wrap rule that paintTexts draws with; the two must change
// together or the legend outgrows its rectangle. With a width of 200, three entries of 90 need two
// lines, because the third would end at 270.
int legendLines(const std::vector<LegendEntry>& entries, const QFontMetricsF& fm, double width)
{
    if (entries.empty())
        return 0;
    int lines = 1;
    double x = 0;
    for (const LegendEntry& e : entries) {
        const double w = SWATCH + 4 + fm.horizontalAdvance(e.text) + 16;
        // The test for x > 0 lets an entry wider than the whole line stay where it is instead of
        // leaving an empty line before it.
        if (x > 0 && x + w > width) {
            ++lines;
            x = 0;
        }
        x += w;
    }
    return lines;
}

// Line types: 0 to 4 thin solid, dash, dot, dash-dot, dash-dot-dot; 5 to 9 the same of medium width;
// 10 thick solid; 11 medium solid; others thin solid.
QPen linePen(int type, const QColor& colour)
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    if (type >= 0 && type < 10)
        return QPen(colour, type < 5 ? 1 : 2, styles[type % 5]);
    if (type == 10)
        return QPen(colour, 3);
    if (type == 11)
        return QPen(colour, 2);
    return QPen(colour, 1);
}

// In the pairs 6/7, 8/9 and 10/11 the even type is the hollow form and the odd one the filled form
// of the same shape. Any other type, 0 included, is a 3 by 3 pixel square. The brush is cleared at
// the end, but the pen stays at the symbol's colour.
void drawSymbol(QPainter& p, QPointF c, int type, const QColor& colour)
{
    // Rounding the centre to a whole pixel gives every symbol of a type the same shape wherever
    // its point falls.
    const QPoint ip(static_cast<int>(std::lround(c.x())), static_cast<int>(std::lround(c.y())));
    p.setPen(colour);
    p.setBrush(colour);
    switch (type) {
    case 6:
    case 7:
        if (type == 6)
            p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPoint(ip), 3, 3);
        break;
    case 8:
    case 9: {
        if (type == 8)
            p.setBrush(Qt::NoBrush);
        const QPoint tri[3] = {ip + QPoint(0, -4), ip + QPoint(4, 3), ip + QPoint(-4, 3)};
        p.drawPolygon(tri, 3);
        break;
    }
    case 10:
    case 11: {
        if (type == 10)
            p.setBrush(Qt::NoBrush);
        const QPoint dia[4] = {ip + QPoint(0, -4), ip + QPoint(4, 0), ip + QPoint(0, 4), ip + QPoint(-4, 0)};
        p.drawPolygon(dia, 4);
        break;
    }
    default:
        p.fillRect(QRect(ip.x() - 1, ip.y() - 1, 3, 3), colour);
        break;
    }
    p.setBrush(Qt::NoBrush);
}

}  // namespace

QPointF ChartGeometry::toPixel(double dx, double dy, bool right) const
{
    if (smith) {
        // With z = dx + j dy this is the reflection coefficient (z - 1) / (z + 1) = u + j v, drawn
        // on a circle of radius r. z = 1 lands in the centre and z = 0 at the left edge.
        const double d = (dx + 1) * (dx + 1) + dy * dy;
        // The negated test catches z = -1, where the division has no result, and NaN as well.
        if (!(d > 0))
            return QPointF(plot.right(), plot.center().y());
        const double u = (dx * dx - 1 + dy * dy) / d;
        const double v = 2 * dy / d;
        const double r = plot.width() / 2;
        return QPointF(plot.center().x() + u * r, plot.center().y() - v * r);
    }
    const ChartRange& yr = right ? yRight : yLeft;
    // Pixel y grows downwards, hence the distance from the maximum. Both ranges need max above
    // min, as ChartRange promises. With x from 0 to 10 and a plot 200 wide starting at 50, x = 5
    // gives 150.
    return QPointF(plot.left() + (dx - x.min) / (x.max - x.min) * plot.width(),
                   plot.top() + (yr.max - dy) / (yr.max - yr.min) * plot.height());
}

void ChartGeometry::toData(QPointF p, double& dx, double& dy) const
{
    if (smith) {
        const double r = plot.width() / 2;
        const double u = (p.x() - plot.center().x()) / r;
        const double v = (plot.center().y() - p.y()) / r;
        // Solves toPixel for z, which is (1 + w) / (1 - w) with w = u + j v. The centre gives back
        // 1, and the top of the circle (u = 0, v = 1) gives 0 + j 1.
        const double d = (1 - u) * (1 - u) + v * v;
        // At the right edge of the circle the impedance is infinite, so a large finite value is
        // returned instead of dividing by almost zero.
        if (d < 1e-18) {
            dx = dy = 1e12;
            return;
        }
        dx = (1 - u * u - v * v) / d;
        dy = 2 * v / d;
        return;
    }
    dx = x.min + (p.x() - plot.left()) / plot.width() * (x.max - x.min);
    // The y value always belongs to the left axis, even when the chart has a right one.
    dy = yLeft.max - (p.y() - plot.top()) / plot.height() * (yLeft.max - yLeft.min);
}

QColor ChartRenderer::seriesColour(int i)
{
    constexpr int n = static_cast<int>(sizeof PALETTE / sizeof PALETTE[0]);
    // Adding n after the first remainder keeps negative indexes inside the array: -1 gives the
    // last colour. Colours repeat after 15 series.
    return PALETTE[((i % n) + n) % n];
}

QColor ChartRenderer::fromColorRef(std::uint32_t c)
{
    // Red sits in the low byte, so 0x000000FF is pure red. The top byte is ignored.
    return QColor(static_cast<int>(c & 0xff), static_cast<int>((c >> 8) & 0xff),
                  static_cast<int>((c >> 16) & 0xff));
}

ChartGeometry ChartRenderer::layout(const ChartModel& m, QSize size, const QFont& font)
{
    ChartGeometry g;
    g.size = size;
    g.smith = m.isSmith();
    const QFontMetricsF fm(font);
    const double lh = fm.height();
    g.lineHeight = lh;
    const double w = size.width();
    const double h = size.height();

    // top and bottom move towards each other as each text claims its lines, and the plot gets what
    // remains between them. A text that is empty takes no room.
    double top = MARGIN;
    if (!m.props().getText(e_cpMainTitle).empty()) {
        const double th = QFontMetricsF(titleFont(font)).height();
        g.titleRect = QRectF(0, top, w, th);
        top += th;
    }
    if (!m.props().getText(e_cpSubTitle).empty()) {
        g.subTitleRect = QRectF(0, top, w, lh);
        top += lh;
    }
    top += lh / 2;

    double bottom = h - MARGIN;
    const int rows = m.props().textCount(e_cpBottomTexts);
    if (rows > 0) {
        g.rowsRect = QRectF(MARGIN, bottom - rows * lh, std::max(0.0, w - 2 * MARGIN), rows * lh);
        bottom -= rows * lh;
    }
    // The width has to match that of legendRect, since paintTexts wraps its entries at the
    // rectangle's right edge.
    const int legend = legendLines(legendEntries(m), fm, w - 2 * MARGIN);
    if (legend > 0) {
        g.legendRect = QRectF(MARGIN, bottom - legend * lh, std::max(0.0, w - 2 * MARGIN), legend * lh);
        bottom -= legend * lh + 2;
    }

    if (g.smith) {
        // The Smith chart needs a square, centred in the remaining space. The minimum of 2 keeps
        // the radius above zero, by which toData divides.
        const double side = std::max(2.0, std::min(w - 2 * MARGIN, bottom - top));
        g.plot = QRectF((w - side) / 2, top + (bottom - top - side) / 2, side, side);
        // Axis ranges and ticks are not filled in for a Smith chart, so code that uses them has to
        // test smith first.
        return g;
    }

    // Ranges and ticks come before the plot's left and right edges, because the widths of the tick
    // labels decide where those edges lie.
    g.x = m.xRange();
    g.yLeft = m.yRange(false);
    g.rightAxis = m.hasRightAxis();
    // Without a right axis this copies the left range, so that a mapping with right set still has
    // a usable range.
    g.yRight = g.rightAxis ? m.yRange(true) : g.yLeft;
    g.xTicks = ChartModel::ticks(g.x, ChartModel::TARGET_INTERVALS);
    g.yTicks = ChartModel::ticks(g.yLeft, ChartModel::TARGET_INTERVALS);
    if (g.rightAxis)
        g.rTicks = ChartModel::ticks(g.yRight, ChartModel::TARGET_INTERVALS);

    if (!m.props().getText(e_cpXAxisLabel).empty()) {
        g.xLabelRect = QRectF(MARGIN, bottom - lh, std::max(0.0, w - 2 * MARGIN), lh);
        bottom -= lh;
    }
    // Leaves room for the tick marks and one line of numbers between the plot and the x axis
    // label.
    bottom -= lh + TICK;

    double left = MARGIN;
    if (!m.props().getText(e_cpYAxisLabel).empty())
        left += lh;
    left += labelsWidth(fm, g.yTicks) + TICK + 2;
    double right = w - MARGIN;
    if (g.rightAxis) {
        if (!m.props().getText(e_cpRightYAxisLabel).empty())
            right -= lh;
        right -= labelsWidth(fm, g.rTicks) + TICK + 2;
    } else if (!g.xTicks.empty()) {
        // paintPlotFrame centres each x label on its tick, so half of the last one may reach past
        // the plot's right edge. With a right axis, the space for its labels serves instead.
        right -= std::max(4.0, fm.horizontalAdvance(tickLabel(g.xTicks.back(), g.xTicks)) / 2);
    }
    // At least one pixel each way keeps toData from dividing by zero in a tiny widget.
    g.plot = QRectF(left, top, std::max(1.0, right - left), std::max(1.0, bottom - top));
    return g;
}

void ChartRenderer::paint(QPainter& p, const ChartModel& m, const ChartGeometry& g, const QFont& font)
{
    p.save();
    p.setFont(font);
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(g.size)), Qt::white);
    if (g.smith)
        paintSmithGrid(p, m, g, font);
    else
        paintPlotFrame(p, m, g, font);
    // The inner save limits the clip to the series; annotations and texts drawn afterwards must
    // not be cut by it.
    p.save();
    if (g.smith) {
        QPainterPath clip;
        clip.addEllipse(g.plot.adjusted(-2, -2, 2, 2));
        p.setClipPath(clip);
    } else {
        // One extra pixel on each side keeps lines that run exactly along the plot's edge visible.
        p.setClipRect(g.plot.adjusted(-1, -1, 1, 1));
    }
    paintSeries(p, m, g);
    p.restore();
    paintAnnotations(p, m, g, font);
    paintTexts(p, m, g, font);
    p.restore();
}

void ChartRenderer::paintPlotFrame(QPainter& p, const ChartModel& m, const ChartGeometry& g,
                                   const QFont& font)
{
    const QFontMetricsF fm(font);
    const QRectF& r = g.plot;
    // A pen of width 0 is cosmetic in Qt: it stays one pixel wide under any transform of the
    // painter.
    const QPen gridPen(QColor(200, 200, 200), 0, Qt::DotLine);
    const QPen axisPen(Qt::black, 0);
    const int grid = m.custom().grid;
    for (double t : g.yTicks) {
        // Only y is used, so any x inside the range would do.
        const double y = g.toPixel(g.x.min, t).y();
        if (grid & ChartCustom::e_gridY) {
            p.setPen(gridPen);
            p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        }
        p.setPen(axisPen);
        p.drawLine(QPointF(r.left() - TICK, y), QPointF(r.left(), y));
        const QString s = tickLabel(t, g.yTicks);
        p.drawText(QRectF(0, y - g.lineHeight / 2, r.left() - TICK - 2, g.lineHeight),
                   Qt::AlignRight | Qt::AlignVCenter, s);
    }
    for (double t : g.xTicks) {
        const double x = g.toPixel(t, g.yLeft.min).x();
        if (grid & ChartCustom::e_gridX) {
            p.setPen(gridPen);
            p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        }
        p.setPen(axisPen);
        p.drawLine(QPointF(x, r.bottom()), QPointF(x, r.bottom() + TICK));
        const QString s = tickLabel(t, g.xTicks);
        const double tw = fm.horizontalAdvance(s);
        p.drawText(QRectF(x - tw / 2 - 2, r.bottom() + TICK, tw + 4, g.lineHeight), Qt::AlignCenter, s);
    }
    if (g.rightAxis) {
        for (double t : g.rTicks) {
            const double y = g.toPixel(g.x.min, t, true).y();
            p.drawLine(QPointF(r.right(), y), QPointF(r.right() + TICK, y));
            // The rectangle is deliberately wider than the space left; with left alignment only
            // its start matters.
            p.drawText(QRectF(r.right() + TICK + 2, y - g.lineHeight / 2, g.size.width(), g.lineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, tickLabel(t, g.rTicks));
        }
    }
    p.setPen(axisPen);
    // Drawn after the grid so that the frame covers the ends of the grid lines.
    p.drawRect(r);

    const std::string yLabel = m.props().getText(e_cpYAxisLabel);
    if (!yLabel.empty()) {
        p.save();
        // After turning by -90 degrees, local x runs up the plot's height and local y points
        // right, so the label fills the strip of one line height that layout reserved at the left
        // margin.
        p.translate(MARGIN, r.center().y());
        p.rotate(-90);
        p.drawText(QRectF(-r.height() / 2, 0, r.height(), g.lineHeight), Qt::AlignCenter, qs(yLabel));
        p.restore();
    }
    const std::string rLabel = m.props().getText(e_cpRightYAxisLabel);
    if (g.rightAxis && !rLabel.empty()) {
        p.save();
        // Turned the other way, local y points left, and the label extends inwards from the right
        // margin over the line reserved for it.
        p.translate(g.size.width() - MARGIN, r.center().y());
        p.rotate(90);
        p.drawText(QRectF(-r.height() / 2, 0, r.height(), g.lineHeight), Qt::AlignCenter, qs(rLabel));
        p.restore();
    }
    const std::string xLabel = m.props().getText(e_cpXAxisLabel);
    if (!xLabel.empty())
        p.drawText(g.xLabelRect, Qt::AlignCenter, qs(xLabel));
}

void ChartRenderer::paintSmithGrid(QPainter& p, const ChartModel& m, const ChartGeometry& g,
                                   const QFont& font)
{
    const QRectF& sq = g.plot;
    const double radius = sq.width() / 2;
    const QPointF c = sq.center();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (m.custom().grid != ChartCustom::e_gridNone) {
        p.save();
        QPainterPath clip;
        // The reactance circles below are drawn whole; this clip cuts them down to the arcs inside
        // the chart.
        clip.addEllipse(sq);
        p.setClipPath(clip);
        p.setPen(QPen(QColor(190, 190, 190), 0));
        // Circles of constant resistance: centre r / (1 + r), radius 1 / (1 + r) in the reflection plane.
        for (double rr : {0.2, 0.5, 1.0, 2.0, 5.0}) {
            // For rr = 1 both values are 0.5, so the circle runs from the chart's centre to its
            // right edge.
            const double cu = rr / (1 + rr);
            const double rad = 1 / (1 + rr);
            p.drawEllipse(QPointF(c.x() + cu * radius, c.y()), rad * radius, rad * radius);
        }
        // Arcs of constant reactance: centre (1, 1 / x), radius 1 / |x|.
        for (double xx : {0.2, 0.5, 1.0, 2.0, 5.0, -0.2, -0.5, -1.0, -2.0, -5.0}) {
            const double rad = 1 / std::abs(xx);
            // Dividing by the signed xx puts positive reactances above the horizontal axis and
            // negative ones below it.
            p.drawEllipse(QPointF(c.x() + radius, c.y() - radius / xx), rad * radius, rad * radius);
        }
        p.restore();
        p.setPen(QColor(110, 110, 110));
        p.setFont(font);
        for (double rr : {0.2, 0.5, 1.0, 2.0, 5.0}) {
            // This is where the circle of rr crosses the horizontal axis: 1 is labelled at the
            // centre, 0.2 two thirds of the radius to its left.
            const double u = (rr - 1) / (rr + 1);
            p.drawText(QPointF(c.x() + u * radius + 2, c.y() - 3), QString::number(rr));
        }
    }
    // The axis and the outline are drawn even when the grid is switched off.
    p.setPen(QPen(Qt::black, 0));
    p.drawLine(QPointF(sq.left(), c.y()), QPointF(sq.right(), c.y()));
    p.drawEllipse(sq);
    p.setRenderHint(QPainter::Antialiasing, false);
}

void ChartRenderer::mapSeries(const ChartSeries& ser, const ChartGeometry& g, bool right,
                              const ChartModel::NullFilter& isNullPoint)
{
    // Points that are null or have no finite pixel position are dropped, not marked, so
    // paintSeries joins the neighbours on either side of a gap with a line.
    pts_.clear();
    const std::size_t n = ser.size();
    if (g.smith) {
        for (std::size_t i = 0; i < n; ++i) {
            if (isNullPoint(ser.x[i], ser.y[i]))
                continue;
            const QPointF q = g.toPixel(ser.x[i], ser.y[i]);
            if (std::isfinite(q.x()) && std::isfinite(q.y()))
                pts_.push_back(q);
        }
        return;
    }
    // The linear mapping of toPixel, with its factors taken once per series.
    const ChartRange& yr = right ? g.yRight : g.yLeft;
    // Multiplies out toPixel into offset plus value times scale. With the plot's top at 20, a
    // height of 100 and y from 0 to 10, sy is -10 and oy is 120, so y = 10 maps to 20 and y = 0 to
    // 120.
    const double sx = g.plot.width() / (g.x.max - g.x.min);
    const double ox = g.plot.left() - g.x.min * sx;
    const double sy = -g.plot.height() / (yr.max - yr.min);
    const double oy = g.plot.top() - yr.max * sy;
    // In a plot 500 pixels wide, reduction is tried above 2000 points, since it leaves at most
    // four per column.
    if (static_cast<double>(n) > DECIMATE_FACTOR * g.plot.width() &&
        mapReduced(ser, isNullPoint, ox, sx, oy, sy))
        return;
    // A failed reduction may have left points behind, which must go before the full mapping
    // starts.
    pts_.clear();
    pts_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = ser.x[i];
        const double y = ser.y[i];
        if (isNullPoint(x, y))
            continue;
        const double px = ox + x * sx;
        const double py = oy + y * sy;
        if (std::isfinite(px) && std::isfinite(py))
            pts_.emplace_back(px, py);
    }
}

// Per pixel column the first, lowest, highest and last point of the column, in their order: the polyline
// through them covers the same pixels as the one through every point. False (pts_ undefined) as soon as
// x decreases, since columns then repeat.
bool ChartRenderer::mapReduced(const ChartSeries& ser, const ChartModel::NullFilter& isNullPoint, double ox,
                               double sx, double oy, double sy)
{
    // The At members are positions in the series. They show which of the four points coincide and
    // whether the lowest or the highest came first.
    struct Column {
        long long col = 0;
        QPointF first, lo, hi, last;
        std::size_t firstAt = 0, loAt = 0, hiAt = 0, lastAt = 0;
    };
    // Writes a column's points in series order and each one only once. For pixel heights 5, 9, 2,
    // 6 at positions 10 to 13, the extremes are 11 and 12 and all four points are written; a
    // column with one point writes just that one.
    auto flush = [this](const Column& c) {
        pts_.push_back(c.first);
        const std::size_t a = std::min(c.loAt, c.hiAt);
        const std::size_t b = std::max(c.loAt, c.hiAt);
        if (a != c.firstAt && a != c.lastAt)
            pts_.push_back(a == c.loAt ? c.lo : c.hi);
        if (b != a && b != c.firstAt && b != c.lastAt)
            pts_.push_back(b == c.loAt ? c.lo : c.hi);
        if (c.lastAt != c.firstAt)
            pts_.push_back(c.last);
    };
    pts_.clear();
    Column col;
    bool open = false;
    double lastX = -std::numeric_limits<double>::infinity();
    const std::size_t n = ser.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double x = ser.x[i];
        const double y = ser.y[i];
        if (isNullPoint(x, y))
            continue;
        const double px = ox + x * sx;
        const double py = oy + y * sy;
        if (!std::isfinite(px) || !std::isfinite(py))
            continue;
        // Equal positions are allowed, so vertical runs are still reduced; only a step backwards
        // ends the attempt.
        if (px < lastX)
            return false;
        lastX = px;
        // Clamping comes before the cast, because converting a double beyond the range of long
        // long is undefined.
        const long long c = static_cast<long long>(std::floor(std::clamp(px, -1e12, 1e12)));
        const QPointF q(px, py);
        if (!open || c != col.col) {
            if (open)
                flush(col);
            col.col = c;
            col.first = col.lo = col.hi = col.last = q;
            col.firstAt = col.loAt = col.hiAt = col.lastAt = i;
            open = true;
            continue;
        }
        // lo and hi compare pixel heights, so lo is the point nearest the top of the screen. The
        // strict comparisons keep the earliest of equal points.
        if (py < col.lo.y()) {
            col.lo = q;
            col.loAt = i;
        }
        if (py > col.hi.y()) {
            col.hi = q;
            col.hiAt = i;
        }
        col.last = q;
        col.lastAt = i;
    }
    // A column is otherwise written only when the next one starts, so the last has to be written
    // here.
    if (open)
        flush(col);
    return true;
}

void ChartRenderer::paintSeries(QPainter& p, const ChartModel& m, const ChartGeometry& g)
{
    const std::vector<ChartSeries>& all = m.series();
    const int firstRight = m.firstRightSubset();
    const bool pointsOnly = m.props().getInt(e_cpPlotMethod, 0) == 2;
    const std::vector<int> pointTypes = m.props().intArray(e_cpSubsetPointTypes);
    const std::vector<int> lineTypes = m.props().intArray(e_cpSubsetLineTypes);
    const ChartModel::NullFilter isNullPoint = m.nullFilter();
    for (std::size_t s = 0; s < all.size(); ++s) {
        // Set anew for each series, because drawing a line on a Smith chart leaves antialiasing
        // on.
        p.setRenderHint(QPainter::Antialiasing, false);
        const QColor colour = seriesColour(static_cast<int>(s));
        mapSeries(all[s], g, static_cast<int>(s) >= firstRight, isNullPoint);
        if (pts_.empty())
            continue;
        // Type lists may be shorter than the number of series; the remaining series get type 0.
        const int symbol = s < pointTypes.size() ? pointTypes[s] : 0;
        // A single point makes no visible polyline, so it is drawn as a symbol even when the chart
        // shows lines.
        if (pointsOnly || pts_.size() == 1) {
            for (const QPointF& q : pts_)
                drawSymbol(p, q, symbol, colour);
            continue;
        }
        const int lineType = s < lineTypes.size() ? lineTypes[s] : 0;
        p.setPen(linePen(lineType, colour));
        p.setRenderHint(QPainter::Antialiasing, g.smith);
        p.drawPolyline(pts_.data(), static_cast<int>(pts_.size()));
        // With lines, type 0 means no symbol, whereas a points-only chart draws it as the small
        // square. On a reduced series, symbols appear only at the points that were kept.
        if (symbol != 0)
            for (const QPointF& q : pts_)
                drawSymbol(p, q, symbol, colour);
    }
}

std::vector<AnnotationLabel> ChartRenderer::annotationLabels(const ChartModel& m, const ChartGeometry& g,
                                                             const QFont& font)
{
    std::vector<AnnotationLabel> labels;
    if (g.smith)
        return labels;
    // paintAnnotations draws in bold, so the widths must be measured in bold too.
    QFont bold(font);
    bold.setBold(true);
    const QFontMetricsF fm(bold);
    // Only annotations whose point lies in the plot are drawn, and each text is kept inside the plot: a
    // text that would reach past an edge goes to the other side of its point, or along the edge.
    const QRectF area = g.plot.adjusted(-1, -1, 1, 1);
    for (const ChartAnnotation& a : m.graphAnnotations()) {
        if (a.type == 0 || !std::isfinite(a.x) || !std::isfinite(a.y))
            continue;
        // Annotations are placed against the left y axis.
        const QPointF q = g.toPixel(a.x, a.y);
        if (!area.contains(q))
            continue;
        AnnotationLabel label;
        label.annotation = a;
        label.point = q;
        label.text = qs(a.text);
        const double tw = fm.horizontalAdvance(label.text);
        const double th = fm.height();
        double left = 0;
        double baseline = 0;
        // Each type's offset clears the mark that paintAnnotations draws for it: beside the
        // triangle of 12, above the 8 pixel stem of 10, and above the line of 37, which reaches 14
        // pixels up.
        switch (a.type) {
        case 12:
            left = q.x() + 7;
            baseline = q.y() - 3;
            // For a point at 290, a text 40 wide and a plot ending at 300, the text would end at
            // 337, so it moves to the left and starts at 243.
            if (left + tw > g.plot.right() - 1)
                left = q.x() - 7 - tw;
            break;
        case 10:
            left = q.x() - tw / 2;
            baseline = q.y() - 11;
            break;
        case 37:
            left = q.x() - tw / 2;
            baseline = q.y() - 17;
            break;
        default:
            left = q.x() + 6;
            baseline = q.y() - 6;
            if (left + tw > g.plot.right() - 1)
                left = q.x() - 6 - tw;
            break;
        }
        const QRectF inside = g.plot.adjusted(1, 1, -1, -1);
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires. A text wider than the plot then starts at its left edge.
        left = std::clamp(left, inside.left(), std::max(inside.left(), inside.right() - tw));
        double top = baseline - fm.ascent();
        // Without room above the point, the text goes 3 pixels below it, or as low as the plot's
        // bottom edge permits.
        if (top < inside.top())
            top = std::min(q.y() + 3, std::max(inside.top(), inside.bottom() - th));
        top = std::clamp(top, inside.top(), std::max(inside.top(), inside.bottom() - th));
        label.textRect = QRectF(left, top, tw, th);
        labels.push_back(label);
    }
    return labels;
}

void ChartRenderer::paintAnnotations(QPainter& p, const ChartModel& m, const ChartGeometry& g,
                                     const QFont& font)
{
    QFont bold(font);
    bold.setBold(true);
    p.setFont(bold);
    const QFontMetricsF fm(bold);
    const QRectF area = g.plot.adjusted(-1, -1, 1, 1);
    for (const ChartAnnotation& a : m.xAxisAnnotations()) {
        const QColor colour = fromColorRef(a.colour);
        const double x = g.toPixel(a.x, g.yLeft.min).x();
        // These are vertical lines over a linear x axis, so a Smith chart shows none, and lines
        // outside the plot are skipped.
        if (g.smith || x < area.left() || x > area.right())
            continue;
        p.setPen(QPen(colour, 0, Qt::DashLine));
        p.drawLine(QPointF(x, g.plot.top()), QPointF(x, g.plot.bottom()));
        p.setPen(colour);
        p.drawText(QPointF(x + 3, g.plot.top() + fm.ascent() + 2), qs(a.text));
    }
    for (const AnnotationLabel& label : annotationLabels(m, g, font)) {
        const QColor colour = fromColorRef(label.annotation.colour);
        const QPointF q = label.point;
        p.setPen(colour);
        switch (label.annotation.type) {
        case 12: {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setBrush(colour);
            // The triangle stands on its tip, which touches the annotated point.
            const QPointF tri[3] = {q, q + QPointF(-5, -9), q + QPointF(5, -9)};
            p.drawPolygon(tri, 3);
            p.setBrush(Qt::NoBrush);
            p.setRenderHint(QPainter::Antialiasing, false);
            break;
        }
        case 10:
            p.drawLine(q, q + QPointF(0, -8));
            break;
        case 37:
            p.drawLine(q + QPointF(0, -3), q + QPointF(0, -14));
            break;
        default:
            drawSymbol(p, q, 6, colour);
            break;
        }
        // drawText at a point expects the baseline, while textRect holds the top, so the ascent is
        // added back.
        p.drawText(QPointF(label.textRect.left(), label.textRect.top() + fm.ascent()), label.text);
    }
    // Puts back the plain font that paintTexts expects for the subtitle, legend and rows.
    p.setFont(font);
}

void ChartRenderer::paintTexts(QPainter& p, const ChartModel& m, const ChartGeometry& g, const QFont& font)
{
    p.setPen(Qt::black);
    const std::string title = m.props().getText(e_cpMainTitle);
    if (!title.empty()) {
        p.setFont(titleFont(font));
        p.drawText(g.titleRect, Qt::AlignCenter, qs(title));
        p.setFont(font);
    }
    const std::string sub = m.props().getText(e_cpSubTitle);
    if (!sub.empty())
        p.drawText(g.subTitleRect, Qt::AlignCenter, qs(sub));

    const QFontMetricsF fm(font);
    double x = g.legendRect.left();
    double y = g.legendRect.top();
    for (const LegendEntry& e : legendEntries(m)) {
        // The width and the wrap test below repeat those of legendLines, so the entries fill
        // exactly the lines that layout counted.
        const double w = SWATCH + 4 + fm.horizontalAdvance(e.text) + 16;
        if (x > g.legendRect.left() && x + w > g.legendRect.right()) {
            x = g.legendRect.left();
            y += g.lineHeight;
        }
        p.setPen(QPen(seriesColour(e.series), 2));
        p.drawLine(QPointF(x, y + g.lineHeight / 2), QPointF(x + SWATCH, y + g.lineHeight / 2));
        p.setPen(Qt::black);
        p.drawText(QRectF(x + SWATCH + 4, y, w, g.lineHeight), Qt::AlignLeft | Qt::AlignVCenter, e.text);
        x += w;
    }

    // Each row is "left|centre|right".
    const int rows = m.props().textCount(e_cpBottomTexts);
    for (int i = 0; i < rows; ++i) {
        // A row without a bar is a single part and is drawn at the left; "a||c" leaves the centre
        // empty. Parts after the third are ignored.
        const QStringList parts = qs(m.props().getTextAt(e_cpBottomTexts, i)).split(QLatin1Char('|'));
        const QRectF line(g.rowsRect.left(), g.rowsRect.top() + i * g.lineHeight, g.rowsRect.width(),
                          g.lineHeight);
        static const Qt::Alignment align[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        for (int k = 0; k < std::min<int>(3, static_cast<int>(parts.size())); ++k)
            if (!parts[k].isEmpty())
                p.drawText(line, align[k] | Qt::AlignVCenter, parts[k]);
    }
}
