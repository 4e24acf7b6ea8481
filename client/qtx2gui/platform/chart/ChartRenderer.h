#pragma once

#include "qtx2gui/platform/chart/ChartModel.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <vector>

class QPainter;

// Where everything of one chart lies for one size and one model state, and the mapping between pixels
// and data that drawing and the pixel conversions share.
struct ChartGeometry {
    QSize size;
    bool smith = false;
    bool rightAxis = false;
    QRectF plot;  // the plot area; for a Smith chart the square around the unit circle
    ChartRange x;
    ChartRange yLeft;
    ChartRange yRight;
    std::vector<double> xTicks;
    std::vector<double> yTicks;
    std::vector<double> rTicks;
    double lineHeight = 0;
    QRectF titleRect;
    QRectF subTitleRect;
    QRectF legendRect;
    QRectF xLabelRect;
    QRectF rowsRect;

    // Data (left or right y axis; for a Smith chart a normalised impedance r + jx) to pixel coordinates.
    QPointF toPixel(double x, double y, bool right = false) const;
    // Pixel coordinates to data on the left y axis (for a Smith chart the normalised impedance).
    void toData(QPointF p, double& x, double& y) const;
};

// Where the text of one graph annotation is drawn: inside the plot area, next to its point.
struct AnnotationLabel {
    ChartAnnotation annotation;
    QPointF point;
    QString text;
    QRectF textRect;
};

// Lays out and draws a chart model with QPainter. It keeps scratch buffers between draws, so one
// renderer serves one control.
class ChartRenderer {
public:
    static ChartGeometry layout(const ChartModel& model, QSize size, const QFont& font);
    void paint(QPainter& p, const ChartModel& model, const ChartGeometry& g, const QFont& font);
    // The graph annotations drawn at this geometry, each with its text's place.
    static std::vector<AnnotationLabel> annotationLabels(const ChartModel& model, const ChartGeometry& g,
                                                         const QFont& font);

    // The colour series i is drawn in.
    static QColor seriesColour(int i);
    // COLORREF (0x00BBGGRR) to a colour.
    static QColor fromColorRef(std::uint32_t c);

private:
    void paintPlotFrame(QPainter& p, const ChartModel& model, const ChartGeometry& g, const QFont& font);
    void paintSmithGrid(QPainter& p, const ChartModel& model, const ChartGeometry& g, const QFont& font);
    void paintSeries(QPainter& p, const ChartModel& model, const ChartGeometry& g);
    void paintAnnotations(QPainter& p, const ChartModel& model, const ChartGeometry& g, const QFont& font);
    void paintTexts(QPainter& p, const ChartModel& model, const ChartGeometry& g, const QFont& font);
    // Fills the scratch buffer with the pixels of the series' drawn points, reduced per pixel column when
    // there are many more points than columns.
    void mapSeries(const ChartSeries& ser, const ChartGeometry& g, bool right,
                   const ChartModel::NullFilter& isNullPoint);
    bool mapReduced(const ChartSeries& ser, const ChartModel::NullFilter& isNullPoint, double ox, double sx,
                    double oy, double sy);

    std::vector<QPointF> pts_;
};
