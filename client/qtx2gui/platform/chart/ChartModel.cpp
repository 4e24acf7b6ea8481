/*
 * Keeps a chart's properties and data series and derives axis ranges, tick positions and
 * annotations from them. Setters put values into the property store, and some ids also act: counts
 * resize the series, appended values add points, and a scale control fixes axis ends. A version
 * counter rises with changes that can alter the picture; extents() uses it to know when its cached
 * limits are stale, and the chart control does the same for its geometry. Ranges go from extents()
 * through dataExtent to axisRange, where manual ends replace automatic ones. Appended x values
 * must be set before the y values that consume them.
 */
#include "qtx2gui/platform/chart/ChartModel.h"

#include "qtx2gui/platform/chart/ChartApi.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Marks a coordinate that has no value. As NaN is not finite, extents() skips such a point.
constexpr double UNSET = std::numeric_limits<double>::quiet_NaN();
// Bounds the loop in ticks(), so that a range far wider than its step cannot produce an endless
// list.
constexpr int MAX_TICKS = 200;

// Empty fields are kept so that each text stays at the index of its annotation: "a\t\tb" gives
// "a", "" and "b". An empty string gives no fields at all, not one empty field.
std::vector<std::string> splitTabs(const std::string& s)
{
    std::vector<std::string> out;
    if (s.empty())
        return out;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = s.find('\t', start);
        out.push_back(s.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return out;
}

}  // namespace

ChartModel::ChartModel(int objectType) : objectType_(objectType), series_(DEFAULT_SUBSETS) {}

bool ChartModel::isSmith() const
{
    return objectType_ == e_chartSmith;
}

void ChartModel::setInts(int id, std::span<const int> values)
{
    // An empty array has no control value to compare with the old one, so it goes through the
    // plain path below.
    if (!values.empty() && (id == e_cpXScaleControl || id == e_cpYScaleControl)) {
        setScaleControl(id, values);
        return;
    }
    ++version_;
    props_.setInts(id, values);
    if (values.empty())
        return;
    // The store keeps the number as given, while the series use a clamped one; getInts and
    // getDoubles report the clamped count.
    if (id == e_cpNumSubsets)
        applyNumSubsets(values[0]);
    else if (id == e_cpNumPoints)
        applyNumPoints(values[0]);
}

// An end that turns manual keeps the value it shows now until the caller sets another.
void ChartModel::setScaleControl(int id, std::span<const int> values)
{
    const bool xAxis = id == e_cpXScaleControl;
    // The range must be read before the new control value is stored, or the end that turns manual
    // would be taken from the limit kept in the store instead of the one on display.
    const ChartRange shown = xAxis ? xRange() : yRange(false);
    const int before = props_.getInt(id, 0);
    ++version_;
    props_.setInts(id, values);
    // Only bits that go from 0 to 1 count: with 1 before and 3 now, turned is 2, so the maximum is
    // filled in and a minimum that was already manual stays.
    const int turned = values[0] & ~before;
    if (turned & 1)
        props_.setDoubles(xAxis ? e_cpXMin : e_cpYMin, std::span<const double>(&shown.min, 1));
    if (turned & 2)
        props_.setDoubles(xAxis ? e_cpXMax : e_cpYMax, std::span<const double>(&shown.max, 1));
}

void ChartModel::setDoubles(int id, std::span<const double> values)
{
    ++version_;
    // These ids have effects that live in setInts, so doubles are converted and sent there.
    // Clamping comes first because casting a double outside the range of int is undefined; NaN and
    // infinities become 0.
    if (id == e_cpNumSubsets || id == e_cpNumPoints || id == e_cpXScaleControl || id == e_cpYScaleControl) {
        std::vector<int> ints;
        for (double d : values)
            ints.push_back(std::isfinite(d) ? static_cast<int>(std::clamp(d, -1e9, 1e9)) : 0);
        setInts(id, ints);
        return;
    }
    props_.setDoubles(id, values);
    // Held back until the next e_cpAppendY, which uses the values and clears them. A second
    // e_cpAppendX before that replaces the first.
    if (id == e_cpAppendX)
        pendingAppendX_.assign(values.begin(), values.end());
    else if (id == e_cpAppendY)
        appendStep(values);
}

void ChartModel::setText(int id, std::string text)
{
    ++version_;
    props_.setText(id, std::move(text));
}

void ChartModel::setTextAt(int id, int index, std::string text)
{
    ++version_;
    props_.setTextAt(id, index, std::move(text));
}

// Writes one coordinate of one point. Other ids and indexes outside the current counts are
// ignored, without raising the version, so both counts must be set before the points.
void ChartModel::setPointValue(int id, int subset, int point, float value)
{
    if (id != e_cpXData && id != e_cpYData)
        return;
    if (subset < 0 || subset >= numSubsets() || point < 0 || point >= numPoints_)
        return;
    ++version_;
    ChartSeries& s = series_[static_cast<std::size_t>(subset)];
    const auto need = static_cast<std::size_t>(point) + 1;
    // Both arrays grow together to keep x and y the same length. The new places hold NaN, so a
    // point with only one coordinate written yet does not affect the ranges.
    if (s.x.size() < need) {
        s.x.resize(need, UNSET);
        s.y.resize(need, UNSET);
    }
    (id == e_cpXData ? s.x : s.y)[static_cast<std::size_t>(point)] = value;
}

bool ChartModel::getInts(int id, std::span<int> values) const
{
    if (values.size() == 1 && id == e_cpNumSubsets) {
        values[0] = numSubsets();
        return true;
    }
    if (values.size() == 1 && id == e_cpNumPoints) {
        values[0] = numPoints_;
        return true;
    }
    // Gives the limits in effect, rounded to the nearest integer. The clamp to 2e9 keeps the
    // result inside a 32-bit int.
    if (id == e_cpXMin || id == e_cpXMax || id == e_cpYMin || id == e_cpYMax) {
        double d[1];
        if (values.size() != 1 || !getDoubles(id, d))
            return false;
        values[0] = static_cast<int>(std::lround(std::clamp(d[0], -2e9, 2e9)));
        return true;
    }
    return props_.getInts(id, values);
}

bool ChartModel::getDoubles(int id, std::span<double> values) const
{
    // Answers with the limits the axis has now, also when they are automatic and the store holds
    // none or old ones. The y limits are those of the left axis.
    if (values.size() == 1 && (id == e_cpXMin || id == e_cpXMax || id == e_cpYMin || id == e_cpYMax)) {
        ChartRange r = (id == e_cpXMin || id == e_cpXMax) ? xRange() : yRange(false);
        values[0] = (id == e_cpXMin || id == e_cpYMin) ? r.min : r.max;
        return true;
    }
    if (values.size() == 1 && (id == e_cpNumSubsets || id == e_cpNumPoints)) {
        values[0] = id == e_cpNumSubsets ? numSubsets() : numPoints_;
        return true;
    }
    return props_.getDoubles(id, values);
}

// Leaves version_ alone: the cursor position does not change the picture, and raising the version
// on every mouse move would discard the cached extents and the control's geometry. setKeyRecord
// does the same.
void ChartModel::setCursorPos(int x, int y)
{
    const int v[2] = {x, y};
    props_.setInts(e_cpCursorPos, v);
}

void ChartModel::setKeyRecord(int virtualKey, int repeatCount, int flags)
{
    const int v[3] = {virtualKey, repeatCount, flags};
    props_.setInts(e_cpKeyRecord, v);
}

void ChartModel::setCustom(const ChartCustom& custom)
{
    ++version_;
    custom_ = custom;
}

// Series from this index on belong to the right axis, which takes the last ones. With 4 series and
// a property value of 1 the result is 3; a value of 6 gives 0, so all are on the right. A result
// equal to the series count means none is.
int ChartModel::firstRightSubset() const
{
    if (isSmith())
        return numSubsets();
    const int r = props_.getInt(e_cpRightAxisSubsets, 0);
    if (r <= 0)
        return numSubsets();
    return std::max(0, numSubsets() - r);
}

// A marker that is not in the store leaves its has flag unset. The markers are narrowed to float,
// the precision in which setPointValue receives its values.
ChartModel::NullFilter ChartModel::nullFilter() const
{
    NullFilter f;
    double v = 0;
    if (props_.getDoubles(e_cpNullDataX, std::span<double>(&v, 1))) {
        f.hasX = true;
        f.x = static_cast<float>(v);
    }
    if (props_.getDoubles(e_cpNullDataY, std::span<double>(&v, 1))) {
        f.hasY = true;
        f.y = static_cast<float>(v);
    }
    return f;
}

// Finds the limits of each series once per version, as several range queries usually follow one
// change. Any new setter that touches the data or the null markers must therefore raise version_,
// or old limits would be returned.
const std::vector<ChartModel::Extent>& ChartModel::extents() const
{
    if (extentsVersion_ == version_)
        return extents_;
    const NullFilter isNullPoint = nullFilter();
    extents_.assign(series_.size(), Extent());
    for (std::size_t s = 0; s < series_.size(); ++s) {
        const ChartSeries& ser = series_[s];
        Extent& e = extents_[s];
        // Starting from reversed infinities lets the first usable point set all four limits. A
        // series without one keeps them, with any left false.
        e.xlo = e.ylo = std::numeric_limits<double>::infinity();
        e.xhi = e.yhi = -std::numeric_limits<double>::infinity();
        const std::size_t n = ser.size();
        for (std::size_t i = 0; i < n; ++i) {
            const double x = ser.x[i];
            const double y = ser.y[i];
            if (isNullPoint(x, y) || !std::isfinite(x) || !std::isfinite(y))
                continue;
            e.xlo = std::min(e.xlo, x);
            e.xhi = std::max(e.xhi, x);
            e.ylo = std::min(e.ylo, y);
            e.yhi = std::max(e.yhi, y);
            e.any = true;
        }
    }
    extentsVersion_ = version_;
    return extents_;
}

// Joins the limits of series first up to, but not including, last. Without usable points lo is
// +infinity and hi is -infinity, so callers must look at any before using them.
void ChartModel::dataExtent(bool xAxis, int first, int last, double& lo, double& hi, bool& any) const
{
    const std::vector<Extent>& all = extents();
    lo = std::numeric_limits<double>::infinity();
    hi = -lo;
    any = false;
    for (int s = first; s < last; ++s) {
        const Extent& e = all[static_cast<std::size_t>(s)];
        if (!e.any)
            continue;
        lo = std::min(lo, xAxis ? e.xlo : e.ylo);
        hi = std::max(hi, xAxis ? e.xhi : e.yhi);
        any = true;
    }
}

ChartRange ChartModel::axisRange(int controlId, int minId, int maxId, double autoLo, double autoHi,
                                 bool haveData) const
{
    // The automatic range, or 0 to 1 without data, is the starting point, so an end that is not
    // manual keeps its automatic value.
    ChartRange r = haveData ? niceRange(autoLo, autoHi, TARGET_INTERVALS) : ChartRange{0.0, 1.0};
    const int control = props_.getInt(controlId, 0);
    if (control & 1) {
        const double v = props_.getDouble(minId, r.min);
        if (std::isfinite(v))
            r.min = v;
    }
    if (control & 2) {
        const double v = props_.getDouble(maxId, r.max);
        if (std::isfinite(v))
            r.max = v;
    }
    // Manual ends can meet or cross: an automatic minimum of 0 with a manual maximum of -5 becomes
    // 0 to 1. The minimum wins, and layouts do not get a zero or negative width from such input.
    if (!(r.max > r.min))
        r.max = r.min + 1.0;
    return r;
}

ChartRange ChartModel::xRange() const
{
    double lo = 0;
    double hi = 0;
    bool any = false;
    // The x axis is shared, so series on the right y axis count as well.
    dataExtent(true, 0, numSubsets(), lo, hi, any);
    return axisRange(e_cpXScaleControl, e_cpXMin, e_cpXMax, lo, hi, any);
}

ChartRange ChartModel::yRange(bool right) const
{
    const int split = firstRightSubset();
    double lo = 0;
    double hi = 0;
    bool any = false;
    // The right axis is purely automatic; the scale control and the stored limits apply to the
    // left one only.
    if (right) {
        dataExtent(false, split, numSubsets(), lo, hi, any);
        return any ? niceRange(lo, hi, TARGET_INTERVALS) : ChartRange{0.0, 1.0};
    }
    dataExtent(false, 0, split, lo, hi, any);
    return axisRange(e_cpYScaleControl, e_cpYMin, e_cpYMax, lo, hi, any);
}

std::vector<ChartAnnotation> ChartModel::graphAnnotations() const
{
    const std::vector<int> types = props_.intArray(e_cpGraphAnnTypes);
    const std::vector<double> xs = props_.doubleArray(e_cpGraphAnnX);
    const std::vector<double> ys = props_.doubleArray(e_cpGraphAnnY);
    const std::vector<int> colours = props_.intArray(e_cpGraphAnnColours);
    const std::vector<std::string> texts = splitTabs(props_.getText(e_cpGraphAnnTexts));
    // Type, x and y are required, so the shortest of these arrays sets the count. Missing colours
    // become 0 and missing texts stay empty.
    const std::size_t n = std::min({types.size(), xs.size(), ys.size()});
    std::vector<ChartAnnotation> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i].type = types[i];
        out[i].x = xs[i];
        out[i].y = ys[i];
        out[i].colour = i < colours.size() ? static_cast<std::uint32_t>(colours[i]) : 0u;
        if (i < texts.size())
            out[i].text = texts[i];
    }
    return out;
}

std::vector<ChartAnnotation> ChartModel::xAxisAnnotations() const
{
    const std::vector<double> xs = props_.doubleArray(e_cpXAxisAnnX);
    const std::vector<int> colours = props_.intArray(e_cpXAxisAnnColours);
    const std::vector<std::string> texts = splitTabs(props_.getText(e_cpXAxisAnnTexts));
    std::vector<ChartAnnotation> out(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        // Axis annotations have no type array, so they share a fixed type, and only x gives their
        // place.
        out[i].type = 1;
        out[i].x = xs[i];
        out[i].colour = i < colours.size() ? static_cast<std::uint32_t>(colours[i]) : 0u;
        if (i < texts.size())
            out[i].text = texts[i];
    }
    return out;
}

bool ChartModel::loadBlock(std::span<const std::uint8_t> block)
{
    // Parsing into temporaries first means that a rejected block leaves the model as it was.
    ChartPropertyStore parsed;
    ChartCustom custom;
    if (!ChartPropertyStore::parseBlock(block, parsed, custom))
        return false;
    // Goes through the setters rather than replacing the store, so that counts and scale controls
    // take effect. Properties that the block does not contain keep their present values.
    for (const auto& [id, v] : parsed.all()) {
        switch (v.kind) {
        case ChartPropValue::e_ints:
            setInts(id, v.ints);
            break;
        case ChartPropValue::e_doubles:
            setDoubles(id, v.doubles);
            break;
        case ChartPropValue::e_text:
            setText(id, v.text);
            break;
        case ChartPropValue::e_texts:
            for (const auto& [index, text] : v.texts)
                setTextAt(id, index, text);
            break;
        }
    }
    setCustom(custom);
    return true;
}

void ChartModel::applyNumSubsets(int n)
{
    // Shrinking drops the last series with their points; growing adds empty ones.
    series_.resize(static_cast<std::size_t>(std::clamp(n, 0, MAX_SUBSETS)));
}

void ChartModel::applyNumPoints(int n)
{
    numPoints_ = std::clamp(n, 0, MAX_POINTS);
    // A lower count cuts points off the end of each series. A higher one only raises the limit;
    // points appear when they are written or appended.
    for (ChartSeries& s : series_) {
        if (s.size() > static_cast<std::size_t>(numPoints_)) {
            s.x.resize(static_cast<std::size_t>(numPoints_));
            s.y.resize(static_cast<std::size_t>(numPoints_));
        }
    }
}

// One value per series is one step; a longer array holds several steps, series by series.
void ChartModel::appendStep(std::span<const double> ys)
{
    const std::size_t n = series_.size();
    if (n == 0 || ys.empty()) {
        pendingAppendX_.clear();
        return;
    }
    // With 2 series, 6 values make 3 steps: series 0 takes values 0 to 2 and series 1 takes 3 to
    // 5. A seventh value would be left unused by the integer division.
    const std::size_t steps = ys.size() <= n ? 1 : ys.size() / n;
    for (std::size_t s = 0; s < n; ++s) {
        ChartSeries& ser = series_[s];
        for (std::size_t j = 0; j < steps; ++j) {
            const std::size_t k = steps == 1 ? s : s * steps + j;
            double y = k < ys.size() ? ys[k] : UNSET;
            // Without a pending x value the point's index in its series serves as x.
            double x = k < pendingAppendX_.size() ? pendingAppendX_[k] : static_cast<double>(ser.size());
            // A series that got no value in this step still receives an unset point, which keeps
            // all series advancing together.
            if (steps == 1 && s >= ys.size())
                x = y = UNSET;
            ser.x.push_back(x);
            ser.y.push_back(y);
        }
        const std::size_t limit = static_cast<std::size_t>(numPoints_);
        // The point count acts as a sliding window: with a limit of 100 and 103 points, the 3
        // oldest are removed from the front.
        if (ser.size() > limit) {
            const auto drop = static_cast<std::ptrdiff_t>(ser.size() - limit);
            ser.x.erase(ser.x.begin(), ser.x.begin() + drop);
            ser.y.erase(ser.y.begin(), ser.y.begin() + drop);
        }
    }
    pendingAppendX_.clear();
}

// Rounds span / intervals up to 1, 2, 5 or 10 times a power of ten. A span of 0.9 in 5 intervals
// gives 0.18, which is 1.8 times 0.1, so the step is 0.2. Unusable input gives 1.
double ChartModel::niceStep(double span, int intervals)
{
    if (!(span > 0) || !std::isfinite(span) || intervals < 1)
        return 1.0;
    const double raw = span / intervals;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / mag;
    const double nice = f <= 1.0 ? 1.0 : f <= 2.0 ? 2.0 : f <= 5.0 ? 5.0 : 10.0;
    return nice * mag;
}

ChartRange ChartModel::niceRange(double lo, double hi, int intervals)
{
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return {0.0, 1.0};
    if (hi < lo)
        std::swap(lo, hi);
    // Data that is practically constant has no span to divide, so it is widened by a tenth of its
    // value, or by 1 around zero. For 50 and 5 intervals this gives 45 to 55, a step of 2 and
    // finally 44 to 56.
    if (hi - lo <= std::max(std::abs(lo), std::abs(hi)) * 1e-12) {
        const double d = lo == 0 ? 1.0 : std::abs(lo) * 0.1;
        lo -= d;
        hi += d;
    }
    const double step = niceStep(hi - lo, intervals);
    ChartRange r{std::floor(lo / step) * step, std::ceil(hi / step) * step};
    if (!(r.max > r.min))
        r.max = r.min + step;
    return r;
}

// Lists the multiples of the step inside the range, which need not start on one: 1 to 9 with 5
// intervals has step 2 and gives 2, 4, 6 and 8. The small tolerance keeps a tick at either end
// that rounding has pushed just outside.
std::vector<double> ChartModel::ticks(const ChartRange& r, int intervals)
{
    std::vector<double> out;
    const double step = niceStep(r.max - r.min, intervals);
    const double eps = step * 1e-9;
    double k = std::ceil((r.min - eps) / step);
    for (int i = 0; i < MAX_TICKS; ++i, k += 1.0) {
        // Multiplying afresh avoids the rounding error that repeated addition would build up.
        double t = k * step;
        if (t > r.max + eps)
            break;
        // Turns a tiny remainder or a negative zero into plain 0, so that a label made from it
        // shows no stray sign or exponent.
        if (std::abs(t) < eps)
            t = 0.0;
        out.push_back(t);
    }
    return out;
}
