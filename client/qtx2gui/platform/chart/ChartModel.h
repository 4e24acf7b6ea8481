#pragma once

#include "qtx2gui/platform/chart/ChartProps.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One series of a chart: x and y per point; NaN marks a value never set.
struct ChartSeries {
    std::vector<double> x;
    std::vector<double> y;

    std::size_t size() const { return x.size(); }
};

// An annotation as the control draws it. Colour is a COLORREF (0x00BBGGRR).
struct ChartAnnotation {
    int type = 0;
    double x = 0;
    double y = 0;
    std::string text;
    std::uint32_t colour = 0;
};

// A data range of an axis (min < max).
struct ChartRange {
    double min = 0;
    double max = 1;

    bool operator==(const ChartRange&) const = default;
};

// The contents of one chart control without its window: the properties it was given, what they mean for
// the series, the annotations, the ranges shown, and the stored block. Property writes outside the
// meaningful ranges are clamped or ignored; nothing here throws for bad input.
class ChartModel {
public:
    static constexpr int DEFAULT_SUBSETS = 1;
    static constexpr int DEFAULT_POINTS = 100;
    // Bounds that keep a bad property value from allocating without limit.
    static constexpr int MAX_SUBSETS = 4096;
    static constexpr int MAX_POINTS = 10000000;
    // Intervals an automatic range is divided into.
    static constexpr int TARGET_INTERVALS = 6;

    explicit ChartModel(int objectType);

    int objectType() const { return objectType_; }
    bool isSmith() const;

    void setInts(int id, std::span<const int> values);
    void setDoubles(int id, std::span<const double> values);
    void setText(int id, std::string text);
    void setTextAt(int id, int index, std::string text);
    // e_cpXData or e_cpYData of one point; a point beyond the series' end extends it with unset points.
    void setPointValue(int id, int subset, int point, float value);
    // The ranges shown are read back through e_cpXMin/e_cpXMax/e_cpYMin/e_cpYMax.
    bool getInts(int id, std::span<int> values) const;
    bool getDoubles(int id, std::span<double> values) const;

    // Input state read back as properties (cursor position, key record); not part of the block.
    void setCursorPos(int x, int y);
    void setKeyRecord(int virtualKey, int repeatCount, int flags);

    const ChartPropertyStore& props() const { return props_; }
    const ChartCustom& custom() const { return custom_; }
    void setCustom(const ChartCustom& custom);

    int numSubsets() const { return static_cast<int>(series_.size()); }
    int numPoints() const { return numPoints_; }
    const std::vector<ChartSeries>& series() const { return series_; }
    // Series from this index on are drawn against the right y axis (numSubsets() when there is none).
    int firstRightSubset() const;
    bool hasRightAxis() const { return firstRightSubset() < numSubsets(); }

    // Tells the points that are not drawn: unset, or equal (as a float) to a null-data value that was set.
    struct NullFilter {
        bool hasX = false;
        bool hasY = false;
        float x = 0;
        float y = 0;

        bool operator()(double px, double py) const
        {
            return px != px || py != py || (hasX && static_cast<float>(px) == x) ||
                   (hasY && static_cast<float>(py) == y);
        }
    };
    NullFilter nullFilter() const;
    bool isNull(double x, double y) const { return nullFilter()(x, y); }

    // The ranges shown: manual ends as set, automatic ends rounded out to whole steps.
    ChartRange xRange() const;
    ChartRange yRange(bool right) const;

    std::vector<ChartAnnotation> graphAnnotations() const;
    std::vector<ChartAnnotation> xAxisAnnotations() const;

    std::vector<std::uint8_t> storeBlock() const { return props_.storeBlock(custom_); }
    // Applies the block's properties over the current ones; false (nothing changed) for a bad block.
    bool loadBlock(std::span<const std::uint8_t> block);

    // Increments on every change; views cache derived values against it.
    std::uint64_t version() const { return version_; }

    // A step of 1, 2 or 5 times a power of ten near span / intervals.
    static double niceStep(double span, int intervals);
    // [lo, hi] widened to whole steps; an empty or invalid span is widened around its value.
    static ChartRange niceRange(double lo, double hi, int intervals);
    // The multiples of the step inside the range.
    static std::vector<double> ticks(const ChartRange& r, int intervals);

private:
    void setScaleControl(int id, std::span<const int> values);
    void applyNumSubsets(int n);
    void applyNumPoints(int n);
    void appendStep(std::span<const double> ys);
    ChartRange axisRange(int controlId, int minId, int maxId, double autoLo, double autoHi,
                         bool haveData) const;
    // The extent of the drawn points of one series.
    struct Extent {
        bool any = false;
        double xlo = 0;
        double xhi = 0;
        double ylo = 0;
        double yhi = 0;
    };
    // The extents of all series, computed once per version.
    const std::vector<Extent>& extents() const;
    void dataExtent(bool xAxis, int first, int last, double& lo, double& hi, bool& any) const;

    int objectType_;
    ChartPropertyStore props_;
    ChartCustom custom_;
    std::vector<ChartSeries> series_;
    int numPoints_ = DEFAULT_POINTS;
    std::vector<double> pendingAppendX_;
    std::uint64_t version_ = 0;
    mutable std::vector<Extent> extents_;
    mutable std::uint64_t extentsVersion_ = ~std::uint64_t{0};
};
